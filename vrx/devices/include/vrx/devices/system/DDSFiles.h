#pragma once
// DDS texture files of the texture cache and of paged textures: the writer
// builds the 124-byte header (and the DX10 extension where a format has no
// legacy layout) and writes the whole image; the reader checks a file, reports
// its size, format and kind and reads it level by level, all faces of a level
// at once.
//
// Pixel formats map to DXGI numbers through mSupportTable; a file loads as
// the lowest EFormat of its DXGI number. Legacy layouts that would need a
// conversion are refused.
//
// The reader trusts nothing in a file: mip counts are bounded by the largest
// dimension's bit length, sizes are 64-bit and must lie inside the file, and
// every refusal closes the file.

#include <cstdint>
#include <cstdio>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/objects/DataStreams.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/TextureEnums.h"

namespace VRX::Devices {

using DXGI_FORMAT = unsigned int;

constexpr uint32_t kDDSMagic = 0x20534444;  // "DDS "
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// Header flags.
enum : uint32_t {
    DDSD_CAPS = 0x1,
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_MIPMAPCOUNT = 0x20000,
    DDSD_LINEARSIZE = 0x80000,
    DDSD_DEPTH = 0x800000,
};
// Pixel-format flags.
enum : uint32_t {
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_PALETTEINDEXED8 = 0x20,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
};
// Caps.
enum : uint32_t {
    DDSCAPS_COMPLEX = 0x8,
    DDSCAPS_TEXTURE = 0x1000,
    DDSCAPS_MIPMAP = 0x400000,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_CUBEMAP_ALLFACES = 0xFE00,
    DDSCAPS2_VOLUME = 0x200000,
};
// ComputePitch flags.
enum : uint32_t {
    CP_FLAGS_LEGACY_DWORD = 0x1,
    CP_FLAGS_24BPP = 0x10000,
    CP_FLAGS_16BPP = 0x20000,
    CP_FLAGS_8BPP = 0x40000,
};

struct DDS_PIXELFORMAT {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount;
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwABitMask;
};

struct DDS_HEADER {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    uint32_t dwPitchOrLinearSize;
    uint32_t dwDepth;
    uint32_t dwMipMapCount;
    uint32_t dwReserved1[11];
    DDS_PIXELFORMAT ddspf;
    uint32_t dwCaps;
    uint32_t dwCaps2;
    uint32_t dwCaps3;
    uint32_t dwCaps4;
    uint32_t dwReserved2;
};

struct DDS_HEADER_DXT10 {
    uint32_t dxgiFormat;
    uint32_t resourceDimension;
    uint32_t miscFlag;
    uint32_t arraySize;
    uint32_t miscFlags2;
};

static_assert(sizeof(DDS_PIXELFORMAT) == 32);
static_assert(sizeof(DDS_HEADER) == 124);
static_assert(sizeof(DDS_HEADER_DXT10) == 20);

bool IsCompressed(DXGI_FORMAT format);
bool IsPacked(DXGI_FORMAT format);
// Bits per pixel of a DXGI format; 0 outside 1..99.
uint64_t BitsPerPixel(DXGI_FORMAT format);
// Row and slice pitch of a width x height image.
void ComputePitch(DXGI_FORMAT format, uint64_t width, uint64_t height, uint64_t& rowPitch, uint64_t& slicePitch,
                  uint32_t flags);
// The DXGI format of a legacy pixel format (0 when no row matches) and the
// conversion its row needs (0: none).
DXGI_FORMAT _GetDXGIFormat(const DDS_PIXELFORMAT& pixelFormat, uint32_t flags, uint32_t* conversionFlags);
DXGI_FORMAT VRXFormatToDXGIFormat(VRX::Objects::EFormat format);
// The writer's layout code: a block FourCC, "DX10" (isDX10 set) or a legacy layout code.
uint32_t VRXFormatToDDSFormat(VRX::Objects::EFormat format, bool& isDX10);

// The format tables, built once.
struct DDSFormatTables {
    static void InitStaticTables();
    static bool mStaticTablesReady;
    static DXGI_FORMAT mSupportTable[80];
    static VRX::Objects::EFormat mDeviceToVRXTable[100];
};

// What a file's headers say, checked against the file's length.
struct DDSHeaderInfo {
    DDS_HEADER header;
    DDS_HEADER_DXT10 dx10;
    bool hasDX10;
    DXGI_FORMAT dxgiFormat;
    VRX::Objects::EFormat format;
    uint32_t mipLevels;
    uint32_t depth;
    ETextureType textureType;
    uint64_t faceSize;
};

// Parses the magic and headers at the start of a file of `fileSize` bytes
// given in `bytes` (`size` of them, at least what the headers take): false
// for a wrong magic, short headers, a format that does not load or sizes
// beyond the file. `headerBytes` is where the image data starts.
bool ParseDDSHeader(const unsigned char* bytes, size_t size, uint64_t fileSize, DDSHeaderInfo& info,
                    size_t& headerBytes);

class DDSReader {
public:
    DDSReader() = default;
    ~DDSReader();
    DDSReader(const DDSReader&) = delete;
    DDSReader& operator=(const DDSReader&) = delete;

    bool Load(const VRX::Objects::KString& path);
    int Width() const { return static_cast<int>(mHeader.dwWidth); }
    int Height() const { return static_cast<int>(mHeader.dwHeight); }
    int Depth() const;
    int Mipmaps() const;
    ETextureType TextureType() const;
    VRX::Objects::EFormat Format() const;
    bool IsCompatibleWithFormat(VRX::Objects::EFormat format) const;
    bool SkipMipLevel(int level);
    // The level at the current position, every face; null when no file is
    // open, the dimensions are below 1 or the file ends early.
    VRX::Objects::MemoryArrayWrapper<void, unsigned char>* Load(ImageDescription& description, int width,
                                                                 int height, int depth);
    uint64_t FaceSize() const { return mFaceSize; }

private:
    void Close();

    FILE* mFile = nullptr;
    DDS_HEADER mHeader = {};
    DDS_HEADER_DXT10 mHeaderDX10 = {};
    bool mHasDX10 = false;
    uint64_t mFaceSize = 0;
    DXGI_FORMAT mDXGIFormat = 0;
    uint32_t mMipLevels = 1;
    uint32_t mDepth = 1;
    ETextureType mTextureType = VRX::Objects::eTexture2D;
    VRX::Objects::EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
};

class DDSWriter {
public:
    bool Construct(ETextureType type, VRX::Objects::EFormat format, int width, int height, int depth, int mipCount,
                   int dataSize, int pitch);
    bool Write(const VRX::Objects::KString& path, void* data);

    DDS_HEADER mHeader;
    DDS_HEADER_DXT10 mHeaderDX10;
    bool mDX10;
    bool mHeaderBuilt;
    uint32_t mDataSize;
};

}  // namespace VRX::Devices
