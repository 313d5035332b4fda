#pragma once
// The pixel formats of the graphics system and their description table.
// EFormat values are the row numbers of the table (0 to 79).

#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {

class UString;

enum EFormat : int {
    EFORMAT_UNKNOWN = 0,
    EFORMAT_D24S8,
    EFORMAT_D24X8,
    EFORMAT_D32_FLOAT,
    EFORMAT_R24G8,
    EFORMAT_R24X8,
    EFORMAT_X1_UNORM,
    EFORMAT_X1_UNORM_SRGB,
    EFORMAT_X2_UNORM,
    EFORMAT_X2_UNORM_SRGB,
    EFORMAT_X2_UNORM_PREALPHA,
    EFORMAT_X3_UNORM,
    EFORMAT_X3_UNORM_SRGB,
    EFORMAT_X3_UNORM_PREALPHA,
    EFORMAT_X4_UNORM,
    EFORMAT_X4_SNORM,
    EFORMAT_X5_UNORM,
    EFORMAT_X5_SNORM,
    EFORMAT_R9G9B9E5_FLOAT,
    EFORMAT_R1_UNORM,
    EFORMAT_A8,
    EFORMAT_R8_UNORM,
    EFORMAT_R8_SNORM,
    EFORMAT_R8_UINT,
    EFORMAT_R8_SINT,
    EFORMAT_L8,
    EFORMAT_R16_FLOAT,
    EFORMAT_R16_UNORM,
    EFORMAT_R16_SNORM,
    EFORMAT_R16_UINT,
    EFORMAT_R16_SINT,
    EFORMAT_L16,
    EFORMAT_R8G8_UNORM,
    EFORMAT_R8G8_SNORM,
    EFORMAT_R8G8_UINT,
    EFORMAT_R8G8_SINT,
    EFORMAT_B5G5R5A1,
    EFORMAT_B5G6R5,
    EFORMAT_R32_FLOAT,
    EFORMAT_R32_UINT,
    EFORMAT_R32_SINT,
    EFORMAT_R16G16_FLOAT,
    EFORMAT_R16G16_UNORM,
    EFORMAT_R16G16_SNORM,
    EFORMAT_R16G16_UINT,
    EFORMAT_R16G16_SINT,
    EFORMAT_R8G8B8A8_UNORM,
    EFORMAT_R8G8B8A8_SNORM,
    EFORMAT_R8G8B8A8_UINT,
    EFORMAT_R8G8B8A8_SINT,
    EFORMAT_R10G10B10A2_UNORM,
    EFORMAT_R10G10B10A2_UINT,
    EFORMAT_B8G8R8A8,
    EFORMAT_B8G8R8X8,
    EFORMAT_R8G8B8X8,
    EFORMAT_R32G32_FLOAT,
    EFORMAT_R32G32_UINT,
    EFORMAT_R32G32_SINT,
    EFORMAT_R16G16B16A16_FLOAT,
    EFORMAT_R16G16B16A16_UNORM,
    EFORMAT_R16G16B16A16_SNORM,
    EFORMAT_R16G16B16A16_UINT,
    EFORMAT_R16G16B16A16_SINT,
    EFORMAT_R32G32B32_FLOAT,
    EFORMAT_R32G32B32_UINT,
    EFORMAT_R32G32B32_SINT,
    EFORMAT_R32G32B32A32_FLOAT,
    EFORMAT_R32G32B32A32_UINT,
    EFORMAT_R32G32B32A32_SINT,
    EFORMAT_A8B8G8R8,
    EFORMAT_R8G8B8,
    EFORMAT_D16,
    EFORMAT_D24,
    EFORMAT_BC6H_TYPELESS,
    EFORMAT_BC6H_UF16,
    EFORMAT_BC6H_SF16,
    EFORMAT_BC7_TYPELESS,
    EFORMAT_BC7_UNORM,
    EFORMAT_BC7_UNORM_SRGB,
    EFORMAT_DONTCARE,
};

}  // namespace VRX::Objects

namespace VRX::Devices {

using VRX::Objects::EFormat;

// One row of the format table.
struct FormatInfo {
    VRX::Objects::UString* name;
    unsigned char bits[4];
    int kind;  // 0 other, 1 float, 2 uint, 3 sint, 4 unorm, 5 snorm, 6 block compressed, 255 unknown
    unsigned char bitsPerPixel;
};

// The description table of the formats; each device adds which formats it
// stores natively. The conversions into texel bytes come with the textures.
class AFormatConvertor : public VRX::Objects::HeapOperators,
                         public VRX::Objects::NetObjectCountImpl<AFormatConvertor> {
public:
    static constexpr int kFormatCount = 80;
    virtual ~AFormatConvertor() = default;
    virtual bool IsNativeFormat(EFormat format) const = 0;

    // The row of a format (0 to 79), built once on first use; callers test
    // for a value above 79 before asking.
    static const FormatInfo* FormatsTable(int format);
    // Bits per texel of a format, 0 for values outside the table.
    static int BitsPerPixel(int format);
    static bool IsDepthFormat(int format) { return format >= 1 && format <= 3; }
    static bool IsBlockCompressed(int format) {
        return (format >= 6 && format <= 17) || (format >= 73 && format <= 78);
    }
};

}  // namespace VRX::Devices
