#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"

#include <mutex>

#include "vrx/objects/UString.h"

namespace VRX::Devices {

namespace {

struct Row {
    const wchar_t* name;
    unsigned char r, g, b, a;
    int kind;
    unsigned char bpp;
};

constexpr Row kRows[AFormatConvertor::kFormatCount] = {
    {L"EFORMAT_UNKNOWN", 0, 0, 0, 0, 255, 0},
    {L"EFORMAT_D24S8", 24, 8, 0, 0, 4, 32},
    {L"EFORMAT_D24X8", 24, 0, 0, 0, 4, 32},
    {L"EFORMAT_D32_FLOAT", 32, 0, 0, 0, 1, 32},
    {L"EFORMAT_R24G8", 24, 8, 0, 0, 0, 32},
    {L"EFORMAT_R24X8", 24, 0, 0, 0, 0, 32},
    {L"EFORMAT_X1_UNORM", 8, 0, 0, 0, 6, 4},
    {L"EFORMAT_X1_UNORM_SRGB", 8, 0, 0, 0, 6, 4},
    {L"EFORMAT_X2_UNORM", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X2_UNORM_SRGB", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X2_UNORM_PREALPHA", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X3_UNORM", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X3_UNORM_SRGB", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X3_UNORM_PREALPHA", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X4_UNORM", 8, 0, 0, 0, 6, 4},
    {L"EFORMAT_X4_SNORM", 8, 0, 0, 0, 6, 4},
    {L"EFORMAT_X5_UNORM", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_X5_SNORM", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_R9G9B9E5_FLOAT", 9, 9, 9, 5, 0, 32},
    {L"EFORMAT_R1_UNORM", 1, 0, 0, 0, 4, 8},
    {L"EFORMAT_A8", 0, 0, 0, 8, 4, 8},
    {L"EFORMAT_R8_UNORM", 8, 0, 0, 0, 4, 8},
    {L"EFORMAT_R8_SNORM", 8, 0, 0, 0, 5, 8},
    {L"EFORMAT_R8_UINT", 8, 0, 0, 0, 2, 8},
    {L"EFORMAT_R8_SINT", 8, 0, 0, 0, 3, 8},
    {L"EFORMAT_L8", 8, 8, 8, 0, 4, 8},
    {L"EFORMAT_R16_FLOAT", 16, 0, 0, 0, 1, 16},
    {L"EFORMAT_R16_UNORM", 16, 0, 0, 0, 4, 16},
    {L"EFORMAT_R16_SNORM", 16, 0, 0, 0, 5, 16},
    {L"EFORMAT_R16_UINT", 16, 0, 0, 0, 2, 16},
    {L"EFORMAT_R16_SINT", 16, 0, 0, 0, 3, 16},
    {L"EFORMAT_L16", 16, 16, 16, 16, 4, 16},
    {L"EFORMAT_R8G8_UNORM", 8, 8, 0, 0, 4, 16},
    {L"EFORMAT_R8G8_SNORM", 8, 8, 0, 0, 5, 16},
    {L"EFORMAT_R8G8_UINT", 8, 8, 0, 0, 2, 16},
    {L"EFORMAT_R8G8_SINT", 8, 8, 0, 0, 3, 16},
    {L"EFORMAT_B5G5R5A1", 5, 5, 5, 1, 4, 16},
    {L"EFORMAT_B5G6R5", 5, 6, 5, 0, 4, 16},
    {L"EFORMAT_R32_FLOAT", 32, 0, 0, 0, 1, 32},
    {L"EFORMAT_R32_UINT", 32, 0, 0, 0, 2, 32},
    {L"EFORMAT_R32_SINT", 32, 0, 0, 0, 3, 32},
    {L"EFORMAT_R16G16_FLOAT", 16, 16, 0, 0, 1, 32},
    {L"EFORMAT_R16G16_UNORM", 16, 16, 0, 0, 4, 32},
    {L"EFORMAT_R16G16_SNORM", 16, 16, 0, 0, 5, 32},
    {L"EFORMAT_R16G16_UINT", 16, 16, 0, 0, 2, 32},
    {L"EFORMAT_R16G16_SINT", 16, 16, 0, 0, 3, 32},
    {L"EFORMAT_R8G8B8A8_UNORM", 8, 8, 8, 8, 4, 32},
    {L"EFORMAT_R8G8B8A8_SNORM", 8, 8, 8, 8, 5, 32},
    {L"EFORMAT_R8G8B8A8_UINT", 8, 8, 8, 8, 2, 32},
    {L"EFORMAT_R8G8B8A8_SINT", 8, 8, 8, 8, 3, 32},
    {L"EFORMAT_R10G10B10A2_UNORM", 10, 10, 10, 2, 4, 32},
    {L"EFORMAT_R10G10B10A2_UINT", 10, 10, 10, 2, 2, 32},
    {L"EFORMAT_B8G8R8A8", 8, 8, 8, 8, 4, 32},
    {L"EFORMAT_B8G8R8X8", 8, 8, 8, 0, 4, 32},
    {L"EFORMAT_R8G8B8X8", 8, 8, 8, 0, 4, 32},
    {L"EFORMAT_R32G32_FLOAT", 32, 32, 0, 0, 1, 64},
    {L"EFORMAT_R32G32_UINT", 32, 32, 0, 0, 2, 64},
    {L"EFORMAT_R32G32_SINT", 32, 32, 0, 0, 3, 64},
    {L"EFORMAT_R16G16B16A16_FLOAT", 16, 16, 16, 16, 1, 64},
    {L"EFORMAT_R16G16B16A16_UNORM", 16, 16, 16, 16, 4, 64},
    {L"EFORMAT_R16G16B16A16_SNORM", 16, 16, 16, 16, 5, 64},
    {L"EFORMAT_R16G16B16A16_UINT", 16, 16, 16, 16, 2, 64},
    {L"EFORMAT_R16G16B16A16_SINT", 16, 16, 16, 16, 3, 64},
    {L"EFORMAT_R32G32B32_FLOAT", 32, 32, 32, 0, 1, 96},
    {L"EFORMAT_R32G32B32_UINT", 32, 32, 32, 0, 1, 96},
    {L"EFORMAT_R32G32B32_SINT", 32, 32, 32, 0, 1, 96},
    {L"EFORMAT_R32G32B32A32_FLOAT", 32, 32, 32, 32, 1, 128},
    {L"EFORMAT_R32G32B32A32_UINT", 32, 32, 32, 32, 2, 128},
    {L"EFORMAT_R32G32B32A32_SINT", 32, 32, 32, 32, 3, 128},
    {L"EFORMAT_A8B8G8R8", 8, 8, 8, 8, 4, 32},
    {L"EFORMAT_R8G8B8", 8, 8, 8, 0, 4, 24},
    {L"EFORMAT_D16", 16, 0, 0, 0, 4, 16},
    {L"EFORMAT_D24", 24, 0, 0, 0, 4, 24},
    {L"EFORMAT_BC6H_TYPELESS", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_BC6H_UF16", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_BC6H_SF16", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_BC7_TYPELESS", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_BC7_UNORM", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_BC7_UNORM_SRGB", 8, 0, 0, 0, 6, 8},
    {L"EFORMAT_DONTCARE", 0, 0, 0, 0, 0, 0},
};

FormatInfo gTable[AFormatConvertor::kFormatCount];
std::once_flag gTableOnce;

void BuildTable() {
    for (int i = 0; i < AFormatConvertor::kFormatCount; ++i) {
        const Row& r = kRows[i];
        gTable[i] = FormatInfo{VRX::Objects::Intern(r.name), {r.r, r.g, r.b, r.a}, r.kind, r.bpp};
    }
}

}  // namespace

const FormatInfo* AFormatConvertor::FormatsTable(int format) {
    std::call_once(gTableOnce, BuildTable);
    if (format < 0 || format >= kFormatCount) format = 0;
    return &gTable[format];
}

int AFormatConvertor::BitsPerPixel(int format) {
    if (format < 0 || format >= kFormatCount) return 0;
    return kRows[format].bpp;
}

}  // namespace VRX::Devices
