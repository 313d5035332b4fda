#include "vrx/devices/system/DDSFiles.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include "vrx/objects/OS.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

constexpr uint32_t kFourCCDX10 = MakeFourCC('D', 'X', '1', '0');

// Conversions a legacy layout would need; any of them refuses the file.
enum : uint32_t {
    CONV_FLAGS_NONE = 0,
    CONV_FLAGS_NOALPHA = 0x1,
    CONV_FLAGS_SWIZZLE = 0x4,
    CONV_FLAGS_888 = 0x20,
    CONV_FLAGS_565 = 0x40,
    CONV_FLAGS_5551 = 0x80,
    CONV_FLAGS_4444 = 0x100,
    CONV_FLAGS_44 = 0x200,
    CONV_FLAGS_332 = 0x400,
    CONV_FLAGS_8332 = 0x800,
    CONV_FLAGS_PAL8 = 0x1000,
    CONV_FLAGS_A8P8 = 0x2000,
    CONV_FLAGS_DX10_PAL = 0x4000,
};

// Legacy layout codes of the writer (the Direct3D 9 format numbers).
enum : uint32_t {
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_L8 = 50,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
};

constexpr DDS_PIXELFORMAT FourCC(uint32_t code) { return {32, DDPF_FOURCC, code, 0, 0, 0, 0, 0}; }
constexpr DDS_PIXELFORMAT Masks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {32, flags, 0, bits, r, g, b, a};
}

struct LegacyDDS {
    DXGI_FORMAT format;
    uint32_t convFlags;
    DDS_PIXELFORMAT ddpf;
};

const LegacyDDS g_LegacyDDSMap[] = {
    {71, CONV_FLAGS_NONE, FourCC(MakeFourCC('D', 'X', 'T', '1'))},
    {74, CONV_FLAGS_NONE, FourCC(MakeFourCC('D', 'X', 'T', '3'))},
    {77, CONV_FLAGS_NONE, FourCC(MakeFourCC('D', 'X', 'T', '5'))},
    {74, CONV_FLAGS_NONE, FourCC(MakeFourCC('D', 'X', 'T', '2'))},
    {77, CONV_FLAGS_NONE, FourCC(MakeFourCC('D', 'X', 'T', '4'))},
    {80, CONV_FLAGS_NONE, FourCC(MakeFourCC('B', 'C', '4', 'U'))},
    {81, CONV_FLAGS_NONE, FourCC(MakeFourCC('B', 'C', '4', 'S'))},
    {83, CONV_FLAGS_NONE, FourCC(MakeFourCC('B', 'C', '5', 'U'))},
    {84, CONV_FLAGS_NONE, FourCC(MakeFourCC('B', 'C', '5', 'S'))},
    {80, CONV_FLAGS_NONE, FourCC(MakeFourCC('A', 'T', 'I', '1'))},
    {83, CONV_FLAGS_NONE, FourCC(MakeFourCC('A', 'T', 'I', '2'))},
    {68, CONV_FLAGS_NONE, FourCC(MakeFourCC('R', 'G', 'B', 'G'))},
    {69, CONV_FLAGS_NONE, FourCC(MakeFourCC('G', 'R', 'G', 'B'))},
    {87, CONV_FLAGS_NONE, Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)},
    {88, CONV_FLAGS_NONE, Masks(DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0)},
    {28, CONV_FLAGS_NONE, Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)},
    {28, CONV_FLAGS_NOALPHA, Masks(DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0)},
    {35, CONV_FLAGS_NONE, Masks(DDPF_RGB, 32, 0x0000FFFF, 0xFFFF0000, 0, 0)},
    {24, CONV_FLAGS_SWIZZLE, Masks(DDPF_RGB, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000)},
    {24, CONV_FLAGS_NONE, Masks(DDPF_RGB, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000)},
    {28, CONV_FLAGS_888, Masks(DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0)},
    {85, CONV_FLAGS_565, Masks(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0)},
    {86, CONV_FLAGS_5551, Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000)},
    {86, CONV_FLAGS_5551 | CONV_FLAGS_NOALPHA, Masks(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0)},
    {28, CONV_FLAGS_8332, Masks(DDPF_RGB, 16, 0x00E0, 0x001C, 0x0003, 0xFF00)},
    {85, CONV_FLAGS_332, Masks(DDPF_RGB, 8, 0xE0, 0x1C, 0x03, 0)},
    {61, CONV_FLAGS_NONE, Masks(DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0)},
    {56, CONV_FLAGS_NONE, Masks(DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0)},
    {49, CONV_FLAGS_NONE, Masks(DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0x00FF, 0, 0, 0xFF00)},
    {65, CONV_FLAGS_NONE, Masks(DDPF_ALPHA, 8, 0, 0, 0, 0xFF)},
    {11, CONV_FLAGS_NONE, FourCC(36)},
    {13, CONV_FLAGS_NONE, FourCC(110)},
    {54, CONV_FLAGS_NONE, FourCC(111)},
    {34, CONV_FLAGS_NONE, FourCC(112)},
    {10, CONV_FLAGS_NONE, FourCC(113)},
    {41, CONV_FLAGS_NONE, FourCC(114)},
    {16, CONV_FLAGS_NONE, FourCC(115)},
    {2, CONV_FLAGS_NONE, FourCC(116)},
    {41, CONV_FLAGS_NONE, Masks(DDPF_RGB, 32, 0xFFFFFFFF, 0, 0, 0)},
    {28, CONV_FLAGS_PAL8, {32, DDPF_PALETTEINDEXED8, 0, 16, 0, 0, 0, 0}},
    {28, CONV_FLAGS_PAL8, {32, DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0}},
    {28, CONV_FLAGS_4444, Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000)},
    {28, CONV_FLAGS_4444 | CONV_FLAGS_NOALPHA, Masks(DDPF_RGB, 16, 0x0F00, 0x00F0, 0x000F, 0)},
    {28, CONV_FLAGS_44, Masks(DDPF_LUMINANCE, 8, 0x0F, 0, 0, 0xF0)},
};
static_assert(sizeof(g_LegacyDDSMap) / sizeof(g_LegacyDDSMap[0]) == 44);

// The writer's legacy layouts by pixel format: the layout code and the
// pixel format written (a numeric FourCC where the layout has no masks).
struct WriterFormat {
    EFormat format;
    uint32_t code;
    DDS_PIXELFORMAT ddpf;
};

const WriterFormat formatArr[] = {
    {EFORMAT_X1_UNORM, MakeFourCC('D', 'X', 'T', '1'), FourCC(MakeFourCC('D', 'X', 'T', '1'))},
    {EFORMAT_X2_UNORM, MakeFourCC('D', 'X', 'T', '2'), FourCC(MakeFourCC('D', 'X', 'T', '2'))},
    {EFORMAT_X2_UNORM_PREALPHA, MakeFourCC('D', 'X', 'T', '3'), FourCC(MakeFourCC('D', 'X', 'T', '3'))},
    {EFORMAT_X3_UNORM, MakeFourCC('D', 'X', 'T', '4'), FourCC(MakeFourCC('D', 'X', 'T', '4'))},
    {EFORMAT_X3_UNORM_PREALPHA, MakeFourCC('D', 'X', 'T', '5'), FourCC(MakeFourCC('D', 'X', 'T', '5'))},
    {EFORMAT_L8, D3DFMT_L8, Masks(DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0)},
    {EFORMAT_R16_FLOAT, D3DFMT_R16F, Masks(DDPF_RGB, 16, 0xFFFF, 0, 0, 0)},
    {EFORMAT_B5G5R5A1, D3DFMT_A1R5G5B5, Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000)},
    {EFORMAT_B5G6R5, D3DFMT_R5G6B5, Masks(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0)},
    {EFORMAT_R32_FLOAT, D3DFMT_R32F, FourCC(D3DFMT_R32F)},
    {EFORMAT_R16G16_FLOAT, D3DFMT_G16R16F, FourCC(D3DFMT_G16R16F)},
    // Written as the two-channel 16-bit mask layout the reader loads back.
    {EFORMAT_R16G16_UNORM, D3DFMT_G16R16, Masks(DDPF_RGB, 32, 0x0000FFFF, 0xFFFF0000, 0, 0)},
    {EFORMAT_R8G8B8A8_UNORM, D3DFMT_A8B8G8R8,
     Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)},
    {EFORMAT_R10G10B10A2_UNORM, D3DFMT_A2R10G10B10,
     Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000)},
    {EFORMAT_B8G8R8A8, D3DFMT_A8R8G8B8,
     Masks(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)},
    {EFORMAT_B8G8R8X8, D3DFMT_X8R8G8B8, Masks(DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0)},
    {EFORMAT_R8G8B8X8, D3DFMT_X8B8G8R8, Masks(DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0)},
    {EFORMAT_R32G32_FLOAT, D3DFMT_G32R32F, FourCC(D3DFMT_G32R32F)},
    {EFORMAT_R16G16B16A16_FLOAT, D3DFMT_A16B16G16R16F, FourCC(D3DFMT_A16B16G16R16F)},
    {EFORMAT_R16G16B16A16_UNORM, D3DFMT_A16B16G16R16, FourCC(D3DFMT_A16B16G16R16)},
    {EFORMAT_R32G32B32A32_FLOAT, D3DFMT_A32B32G32R32F, FourCC(D3DFMT_A32B32G32R32F)},
    // Written with the DX10 header; the luminance layout rides along.
    {EFORMAT_R8_UNORM, kFourCCDX10, Masks(DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0)},
};

const WriterFormat* WriterRow(EFormat format) {
    for (const WriterFormat& row : formatArr)
        if (row.format == format) return &row;
    return nullptr;
}

uint64_t SatMul(uint64_t a, uint64_t b) {
    uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? UINT64_MAX : out;
}
uint64_t SatAdd(uint64_t a, uint64_t b) {
    uint64_t out;
    return __builtin_add_overflow(a, b, &out) ? UINT64_MAX : out;
}

// (value + divisor - 1) / divisor without overflow.
uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return value / divisor + (value % divisor != 0); }
uint64_t AtLeastOne(uint64_t value) { return value > 1 ? value : 1; }

int BitLength(uint64_t value) {
    int bits = 0;
    for (; value; value >>= 1) ++bits;
    return bits;
}

bool IsCubeType(ETextureType type) { return type == eTextureCube; }

}  // namespace

// ---------------------------------------------------------------------------
// Format tables

bool DDSFormatTables::mStaticTablesReady = false;
DXGI_FORMAT DDSFormatTables::mSupportTable[80] = {};
EFormat DDSFormatTables::mDeviceToVRXTable[100] = {};

void DDSFormatTables::InitStaticTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Pair {
            EFormat format;
            DXGI_FORMAT dxgi;
        };
        static const Pair pairs[] = {
            {EFORMAT_D24S8, 45}, {EFORMAT_D24X8, 45}, {EFORMAT_D32_FLOAT, 40}, {EFORMAT_R24G8, 46},
            {EFORMAT_R24X8, 46}, {EFORMAT_X1_UNORM, 71}, {EFORMAT_X1_UNORM_SRGB, 72}, {EFORMAT_X2_UNORM, 74},
            {EFORMAT_X2_UNORM_PREALPHA, 74}, {EFORMAT_X2_UNORM_SRGB, 75}, {EFORMAT_X3_UNORM, 77},
            {EFORMAT_X3_UNORM_PREALPHA, 77}, {EFORMAT_X3_UNORM_SRGB, 78}, {EFORMAT_X4_UNORM, 80},
            {EFORMAT_X4_SNORM, 81}, {EFORMAT_X5_UNORM, 83}, {EFORMAT_X5_SNORM, 84}, {EFORMAT_R9G9B9E5_FLOAT, 67},
            {EFORMAT_R1_UNORM, 66}, {EFORMAT_A8, 65}, {EFORMAT_R8_UNORM, 61}, {EFORMAT_R8_SNORM, 63},
            {EFORMAT_R8_UINT, 62}, {EFORMAT_R8_SINT, 64}, {EFORMAT_R16_FLOAT, 54}, {EFORMAT_R16_UNORM, 56},
            {EFORMAT_R16_SNORM, 58}, {EFORMAT_R16_UINT, 57}, {EFORMAT_R16_SINT, 59}, {EFORMAT_R8G8_UNORM, 49},
            {EFORMAT_R8G8_SNORM, 51}, {EFORMAT_R8G8_UINT, 50}, {EFORMAT_R8G8_SINT, 52}, {EFORMAT_B5G5R5A1, 86},
            {EFORMAT_B5G6R5, 85}, {EFORMAT_R32_FLOAT, 41}, {EFORMAT_R32_UINT, 42}, {EFORMAT_R32_SINT, 43},
            {EFORMAT_R16G16_FLOAT, 34}, {EFORMAT_R16G16_UNORM, 35}, {EFORMAT_R16G16_SNORM, 37},
            {EFORMAT_R16G16_UINT, 36}, {EFORMAT_R16G16_SINT, 38}, {EFORMAT_R8G8B8A8_UNORM, 28},
            {EFORMAT_R8G8B8A8_SNORM, 31}, {EFORMAT_R8G8B8A8_UINT, 30}, {EFORMAT_R8G8B8A8_SINT, 32},
            {EFORMAT_R10G10B10A2_UNORM, 24}, {EFORMAT_R10G10B10A2_UINT, 25}, {EFORMAT_B8G8R8A8, 87},
            {EFORMAT_B8G8R8X8, 88}, {EFORMAT_R32G32_FLOAT, 16}, {EFORMAT_R32G32_UINT, 17},
            {EFORMAT_R32G32_SINT, 18}, {EFORMAT_R16G16B16A16_FLOAT, 10}, {EFORMAT_R16G16B16A16_UNORM, 11},
            {EFORMAT_R16G16B16A16_SNORM, 13}, {EFORMAT_R16G16B16A16_UINT, 12}, {EFORMAT_R16G16B16A16_SINT, 14},
            {EFORMAT_R32G32B32_FLOAT, 6}, {EFORMAT_R32G32B32_UINT, 7}, {EFORMAT_R32G32B32_SINT, 8},
            {EFORMAT_R32G32B32A32_FLOAT, 2}, {EFORMAT_R32G32B32A32_UINT, 3}, {EFORMAT_R32G32B32A32_SINT, 4},
        };
        for (const Pair& p : pairs) mSupportTable[p.format] = p.dxgi;
        // The inverse; the lowest pixel format of a DXGI number wins.
        for (int f = 79; f >= 1; --f)
            if (mSupportTable[f] != 0 && mSupportTable[f] < 100) mDeviceToVRXTable[mSupportTable[f]] = static_cast<EFormat>(f);
        __atomic_store_n(&mStaticTablesReady, true, __ATOMIC_RELEASE);
    });
}

DXGI_FORMAT VRXFormatToDXGIFormat(EFormat format) {
    DDSFormatTables::InitStaticTables();
    return format >= 0 && format < 80 ? DDSFormatTables::mSupportTable[format] : 0;
}

uint32_t VRXFormatToDDSFormat(EFormat format, bool& isDX10) {
    const WriterFormat* row = WriterRow(format);
    isDX10 = !row || row->code == kFourCCDX10;
    return isDX10 ? kFourCCDX10 : row->code;
}

// ---------------------------------------------------------------------------
// Pitches

bool IsCompressed(DXGI_FORMAT format) { return (format >= 70 && format <= 84) || (format >= 94 && format <= 99); }
bool IsPacked(DXGI_FORMAT format) { return format == 68 || format == 69; }

uint64_t BitsPerPixel(DXGI_FORMAT f) {
    if (f < 1 || f > 99) return 0;
    if (f <= 4) return 128;
    if (f <= 8) return 96;
    if (f <= 22) return 64;
    if (f <= 47) return 32;
    if (f <= 59) return 16;
    if (f <= 65) return 8;
    if (f == 66) return 1;
    if (f <= 69) return 32;
    if (f <= 72) return 4;
    if (f <= 78) return 8;
    if (f <= 81) return 4;
    if (f <= 84) return 8;
    if (f <= 86) return 16;
    if (f <= 93) return 32;
    return 8;
}

void ComputePitch(DXGI_FORMAT format, uint64_t width, uint64_t height, uint64_t& rowPitch, uint64_t& slicePitch,
                  uint32_t flags) {
    if (IsCompressed(format)) {
        const bool eight = format == 70 || format == 71 || format == 72 || format == 79 || format == 80 || format == 81;
        const uint64_t blocksWide = AtLeastOne(CeilDiv(width, 4));
        const uint64_t blocksHigh = AtLeastOne(CeilDiv(height, 4));
        rowPitch = SatMul(eight ? 8 : 16, blocksWide);
        slicePitch = SatMul(rowPitch, blocksHigh);
        return;
    }
    if (IsPacked(format)) {
        rowPitch = SatMul(CeilDiv(width, 2), 4);
        slicePitch = SatMul(rowPitch, height);
        return;
    }
    uint64_t bits = flags & CP_FLAGS_24BPP   ? 24
                    : flags & CP_FLAGS_16BPP ? 16
                    : flags & CP_FLAGS_8BPP  ? 8
                                             : BitsPerPixel(format);
    const uint64_t rowBits = SatMul(width, bits);
    if (flags & CP_FLAGS_LEGACY_DWORD)
        rowPitch = SatMul(CeilDiv(rowBits, 32), 4);
    else
        rowPitch = CeilDiv(rowBits, 8);
    slicePitch = SatMul(rowPitch, height);
}

DXGI_FORMAT _GetDXGIFormat(const DDS_PIXELFORMAT& pf, uint32_t, uint32_t* conversionFlags) {
    for (const LegacyDDS& row : g_LegacyDDSMap) {
        if (!(pf.dwFlags & row.ddpf.dwFlags)) continue;
        bool match;
        if (row.ddpf.dwFlags & DDPF_FOURCC)
            match = pf.dwFourCC == row.ddpf.dwFourCC;
        else if (row.ddpf.dwFlags & DDPF_PALETTEINDEXED8)
            match = pf.dwRGBBitCount == row.ddpf.dwRGBBitCount;
        else
            match = pf.dwRGBBitCount == row.ddpf.dwRGBBitCount && pf.dwRBitMask == row.ddpf.dwRBitMask &&
                    pf.dwGBitMask == row.ddpf.dwGBitMask && pf.dwBBitMask == row.ddpf.dwBBitMask &&
                    pf.dwABitMask == row.ddpf.dwABitMask;
        if (match) {
            if (conversionFlags) *conversionFlags = row.convFlags;
            return row.format;
        }
    }
    if (conversionFlags) *conversionFlags = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Header parsing

bool ParseDDSHeader(const unsigned char* bytes, size_t size, uint64_t fileSize, DDSHeaderInfo& info,
                    size_t& headerBytes) {
    DDSFormatTables::InitStaticTables();
    std::memset(&info, 0, sizeof info);
    headerBytes = 0;
    constexpr size_t kBase = 4 + sizeof(DDS_HEADER);
    if (!bytes || size < kBase) return false;
    uint32_t magic;
    std::memcpy(&magic, bytes, 4);
    if (magic != kDDSMagic) return false;
    std::memcpy(&info.header, bytes + 4, sizeof(DDS_HEADER));
    const DDS_HEADER& h = info.header;
    headerBytes = kBase;
    info.hasDX10 = h.ddspf.dwFourCC == kFourCCDX10;
    if (info.hasDX10) {
        if (size < kBase + sizeof(DDS_HEADER_DXT10)) return false;
        std::memcpy(&info.dx10, bytes + kBase, sizeof(DDS_HEADER_DXT10));
        headerBytes += sizeof(DDS_HEADER_DXT10);
    }
    if (info.hasDX10) {
        info.dxgiFormat = info.dx10.dxgiFormat;
    } else {
        uint32_t conversion = 0;
        info.dxgiFormat = _GetDXGIFormat(h.ddspf, 0, &conversion);
        if (conversion != 0) return false;
    }
    if (info.dxgiFormat >= 100) return false;
    info.format = DDSFormatTables::mDeviceToVRXTable[info.dxgiFormat];
    if (info.format == EFORMAT_UNKNOWN) return false;

    const bool volume = info.hasDX10 ? info.dx10.resourceDimension == 4 : (h.dwFlags & DDSD_DEPTH) != 0;
    // A volume that records no depth holds one slice.
    info.depth = volume && h.dwDepth > 0 ? h.dwDepth : 1;
    // At most one level per bit of the largest dimension.
    uint32_t levels = (h.dwFlags & DDSD_MIPMAPCOUNT) && h.dwMipMapCount > 1 ? h.dwMipMapCount : 1;
    uint64_t largest = h.dwWidth > h.dwHeight ? h.dwWidth : h.dwHeight;
    if (info.depth > largest) largest = info.depth;
    const uint32_t bound = static_cast<uint32_t>(BitLength(largest) > 0 ? BitLength(largest) : 1);
    info.mipLevels = levels < bound ? levels : bound;

    if (volume && h.dwDepth > 1)
        info.textureType = eTextureVolume;
    else if (h.dwCaps2 & DDSCAPS2_CUBEMAP)
        info.textureType = eTextureCube;
    else if (info.hasDX10)
        info.textureType = info.dx10.resourceDimension == 4   ? eTextureVolume
                           : info.dx10.resourceDimension == 3 ? eTexture2D
                                                              : static_cast<ETextureType>(1);
    else
        info.textureType = h.dwWidth > 1 && h.dwHeight == 1 ? static_cast<ETextureType>(1) : eTexture2D;

    uint64_t w = h.dwWidth, hh = h.dwHeight, d = info.depth, total = 0;
    for (uint32_t level = 0; level < info.mipLevels; ++level) {
        uint64_t row = 0, slice = 0;
        ComputePitch(info.dxgiFormat, w, hh, row, slice, 0);
        total = SatAdd(total, SatMul(d, slice));
        w = AtLeastOne(w / 2);
        hh = AtLeastOne(hh / 2);
        d = AtLeastOne(d / 2);
    }
    info.faceSize = total;
    // The image data must be inside the file: six faces of a cube, the
    // first slice otherwise.
    const uint64_t faces = IsCubeType(info.textureType) ? 6 : 1;
    if (fileSize < headerBytes || SatMul(faces, total) > fileSize - headerBytes) return false;
    return true;
}

// ---------------------------------------------------------------------------
// DDSReader

DDSReader::~DDSReader() { Close(); }

void DDSReader::Close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

bool DDSReader::Load(const KString& path) {
    Close();
    DDSFormatTables::InitStaticTables();
    if (OS::ufopen(&mFile, path, "rb") != 0 || !mFile) {
        mFile = nullptr;
        return false;
    }
    unsigned char bytes[4 + sizeof(DDS_HEADER) + sizeof(DDS_HEADER_DXT10)];
    const size_t got = std::fread(bytes, 1, sizeof bytes, mFile);
    uint64_t fileSize = 0;
    if (std::fseek(mFile, 0, SEEK_END) == 0) {
        const long end = std::ftell(mFile);
        fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    DDSHeaderInfo info;
    size_t headerBytes = 0;
    if (!ParseDDSHeader(bytes, got, fileSize, info, headerBytes) ||
        std::fseek(mFile, static_cast<long>(headerBytes), SEEK_SET) != 0) {
        Close();
        return false;
    }
    mHeader = info.header;
    mHeaderDX10 = info.dx10;
    mHasDX10 = info.hasDX10;
    mFaceSize = info.faceSize;
    mDXGIFormat = info.dxgiFormat;
    mMipLevels = info.mipLevels;
    mDepth = info.depth;
    mTextureType = info.textureType;
    mFormat = info.format;
    return true;
}

int DDSReader::Depth() const { return static_cast<int>(mDepth); }
int DDSReader::Mipmaps() const { return static_cast<int>(mMipLevels); }
ETextureType DDSReader::TextureType() const { return mTextureType; }
EFormat DDSReader::Format() const { return mFormat; }

bool DDSReader::IsCompatibleWithFormat(EFormat format) const {
    if (mFormat == EFORMAT_UNKNOWN) return false;
    return format == mFormat || (mDXGIFormat != 0 && VRXFormatToDXGIFormat(format) == mDXGIFormat);
}

bool DDSReader::SkipMipLevel(int level) {
    if (!mFile || level < 0 || level > 31) return true;
    const uint64_t w0 = mHeader.dwWidth >> level, h0 = mHeader.dwHeight >> level;
    const uint64_t d = AtLeastOne(mDepth >> level);
    uint64_t row = 0, slice = 0;
    ComputePitch(mDXGIFormat, AtLeastOne(w0), AtLeastOne(h0), row, slice, 0);
    const uint64_t size = SatMul(d, slice);
    if (size <= static_cast<uint64_t>(LONG_MAX)) std::fseek(mFile, static_cast<long>(size), SEEK_CUR);
    return true;
}

MemoryArrayWrapper<void, unsigned char>* DDSReader::Load(ImageDescription& description, int width, int height,
                                                          int depth) {
    if (!mFile || width < 1 || height < 1 || depth < 1) return nullptr;
    description.mWidth = width;
    description.mHeight = height;
    description.mDepth = depth;
    description.mTextureType = mTextureType;
    if (description.mFormat == EFORMAT_UNKNOWN) description.mFormat = mFormat;
    uint64_t row = 0, slice = 0;
    ComputePitch(mDXGIFormat, static_cast<uint64_t>(width), static_cast<uint64_t>(height), row, slice, 0);
    const uint64_t imageSize = SatMul(static_cast<uint64_t>(depth), slice);
    const uint64_t faces = IsCubeType(mTextureType) ? 6 : 1;
    const long start = std::ftell(mFile);
    long end = -1;
    if (start >= 0 && std::fseek(mFile, 0, SEEK_END) == 0) end = std::ftell(mFile);
    if (start < 0 || end < start || std::fseek(mFile, start, SEEK_SET) != 0) return nullptr;
    // Every face of the level must be inside the file before memory is taken.
    const uint64_t last = SatAdd(SatMul(faces - 1, mFaceSize), imageSize);
    if (row > INT_MAX || imageSize > INT_MAX || last > static_cast<uint64_t>(end - start)) return nullptr;
    description.mRowPitch = static_cast<int>(row);
    description.mFaceSize = static_cast<int>(imageSize);
    const size_t total = static_cast<size_t>(faces * imageSize);
    auto* buffer = new (std::nothrow) unsigned char[total > 0 ? total : 1];
    if (!buffer) return nullptr;
    long next = start + static_cast<long>(imageSize);
    bool complete = true;
    for (uint64_t face = 0; face < faces && complete; ++face) {
        complete = std::fread(buffer + face * imageSize, 1, static_cast<size_t>(imageSize), mFile) == imageSize;
        if (face == 0) next = std::ftell(mFile);
        if (complete && face + 1 < faces)
            complete = std::fseek(mFile, static_cast<long>(mFaceSize - imageSize), SEEK_CUR) == 0;
    }
    std::fseek(mFile, next, SEEK_SET);
    if (!complete) {
        delete[] buffer;
        return nullptr;
    }
    return new MemoryArrayWrapper<void, unsigned char>(buffer, total);
}

// ---------------------------------------------------------------------------
// DDSWriter

bool DDSWriter::Construct(ETextureType type, EFormat format, int width, int height, int depth, int mipCount,
                          int dataSize, int pitch) {
    DDSFormatTables::InitStaticTables();
    const uint32_t code = VRXFormatToDDSFormat(format, mDX10);
    std::memset(&mHeader, 0, sizeof mHeader);
    std::memset(&mHeaderDX10, 0, sizeof mHeaderDX10);
    mDataSize = static_cast<uint32_t>(dataSize);
    mHeader.dwSize = sizeof(DDS_HEADER);
    mHeader.dwHeight = static_cast<uint32_t>(height);
    mHeader.dwWidth = static_cast<uint32_t>(width);
    mHeader.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    const bool dxt = code == MakeFourCC('D', 'X', 'T', '1') || code == MakeFourCC('D', 'X', 'T', '2') ||
                     code == MakeFourCC('D', 'X', 'T', '3') || code == MakeFourCC('D', 'X', 'T', '4') ||
                     code == MakeFourCC('D', 'X', 'T', '5');
    if (dxt) {
        mHeader.dwFlags |= DDSD_LINEARSIZE;
        mHeader.dwPitchOrLinearSize = static_cast<uint32_t>(dataSize);
    } else if (pitch != 0) {
        mHeader.dwFlags |= DDSD_PITCH;
        mHeader.dwPitchOrLinearSize = static_cast<uint32_t>(pitch);
    }
    if (depth != 1) {
        mHeader.dwFlags |= DDSD_DEPTH;
        mHeader.dwDepth = static_cast<uint32_t>(depth);
    }
    if (mipCount != 1) {
        mHeader.dwFlags |= DDSD_MIPMAPCOUNT;
        mHeader.dwMipMapCount = static_cast<uint32_t>(mipCount);
    }
    mHeader.dwFlags |= DDSD_PIXELFORMAT;
    mHeader.ddspf.dwSize = sizeof(DDS_PIXELFORMAT);
    if (dxt) {
        mHeader.ddspf.dwFlags = DDPF_FOURCC;
        mHeader.ddspf.dwFourCC = code;
    } else {
        if (mDX10) {
            mHeader.ddspf.dwFlags = DDPF_FOURCC;
            mHeader.ddspf.dwFourCC = kFourCCDX10;
            mHeaderDX10.dxgiFormat = VRXFormatToDXGIFormat(format);
            mHeaderDX10.arraySize = 1;
        }
        const WriterFormat* row = WriterRow(format);
        if (row) {
            mHeader.ddspf.dwFlags |= row->ddpf.dwFlags;
            if (!mDX10) mHeader.ddspf.dwFourCC = row->ddpf.dwFourCC;
            mHeader.ddspf.dwRGBBitCount = row->ddpf.dwRGBBitCount;
            mHeader.ddspf.dwRBitMask = row->ddpf.dwRBitMask;
            mHeader.ddspf.dwGBitMask = row->ddpf.dwGBitMask;
            mHeader.ddspf.dwBBitMask = row->ddpf.dwBBitMask;
            mHeader.ddspf.dwABitMask = row->ddpf.dwABitMask;
        }
    }
    mHeader.dwCaps = DDSCAPS_TEXTURE;
    if (mHeader.dwFlags & DDSD_MIPMAPCOUNT) mHeader.dwCaps |= DDSCAPS_MIPMAP;
    switch (static_cast<int>(type)) {
        case 1: mHeaderDX10.resourceDimension = 2; break;
        case 3: mHeaderDX10.resourceDimension = 3; break;
        case 5:
            mHeader.dwCaps |= DDSCAPS_COMPLEX;
            mHeader.dwCaps2 |= DDSCAPS2_CUBEMAP_ALLFACES;
            mHeaderDX10.resourceDimension = 3;
            mHeaderDX10.miscFlag = 4;
            mHeaderDX10.arraySize = 6;
            break;
        case 6:
            mHeader.dwCaps |= DDSCAPS_COMPLEX;
            mHeader.dwCaps2 |= DDSCAPS2_VOLUME;
            mHeaderDX10.resourceDimension = 4;
            break;
        default: break;
    }
    mHeaderBuilt = true;
    return true;
}

bool DDSWriter::Write(const KString& path, void* data) {
    if (!mHeaderBuilt || (!data && mDataSize > 0)) return false;
    FILE* file = nullptr;
    if (OS::ufopen(&file, path, "wb") != 0 || !file) return false;
    const uint32_t magic = kDDSMagic;
    bool complete = std::fwrite(&magic, 4, 1, file) == 1 && std::fwrite(&mHeader, sizeof mHeader, 1, file) == 1;
    if (complete && mDX10) complete = std::fwrite(&mHeaderDX10, sizeof mHeaderDX10, 1, file) == 1;
    if (complete && mDataSize > 0) complete = std::fwrite(data, 1, mDataSize, file) == mDataSize;
    complete = std::fclose(file) == 0 && complete;
    return complete;
}

}  // namespace VRX::Devices
