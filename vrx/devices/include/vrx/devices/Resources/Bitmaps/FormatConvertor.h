#pragma once
// The pixel formats of the graphics system and their description table.
// EFormat values are the row numbers of the table (0 to 79).

#include <cstdint>
#include <cstring>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Vec.h"
#include "vrx/objects/TextureEnums.h"

namespace VRX::Objects {

class UString;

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

// The description table of the formats and the conversions of floating-point
// colours into texel bytes; each device adds which formats it stores natively.
class AFormatConvertor : public VRX::Objects::HeapOperators,
                         public VRX::Objects::NetObjectCountImpl<AFormatConvertor> {
public:
    static constexpr int kFormatCount = 80;
    virtual ~AFormatConvertor() = default;
    virtual bool IsNativeFormat(EFormat format) const = 0;

    // The row of a format (0 to 79), built once on first use; callers test
    // for a value above 79 before asking (anything outside the table answers
    // the EFORMAT_UNKNOWN row rather than reading past it).
    static const FormatInfo* FormatsTable(int format);
    // Bits per texel of a format, 0 for values outside the table.
    static int BitsPerPixel(int format);
    static bool IsDepthFormat(int format) { return format >= 1 && format <= 3; }
    static bool IsBlockCompressed(int format) {
        return (format >= 6 && format <= 17) || (format >= 73 && format <= 78);
    }

    // A value in [0, 1] as an unsigned integer of `bits` bits, truncated; 0 for
    // values at or below 0, NaN, or more than 32 bits; the maximum above 1.
    static unsigned FloatToUInt(float value, short bits);
    // The half-precision pattern of a float, truncating the mantissa (inline:
    // it runs once per component of every baked texel).
    static unsigned short Float32ToFloat16(float value);
    // Writes one texel of `colour` (red, green, blue, alpha) in `format` into
    // the `len` bytes at `out`. False, with an error report and nothing
    // written, for a format without a conversion or a `len` too small for a
    // format that always writes its whole texel.
    static bool FloatToFormat(VRX::vec4<float>& colour, EFormat format, char* out, unsigned len);
};

inline unsigned short AFormatConvertor::Float32ToFloat16(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (exponent < 103) return static_cast<unsigned short>(sign);
    if (exponent == 255) {
        if (mantissa == 0) return static_cast<unsigned short>(sign | 0x7C00u);
        return static_cast<unsigned short>(sign | 0x7C00u | 0x200u | ((bits >> 13) & 0x1FFu));
    }
    if (magnitude >= 0x477FE001u) return static_cast<unsigned short>(sign | 0x7C00u);
    if (magnitude > 0x387FFFFFu)
        return static_cast<unsigned short>(sign | ((exponent - 112u) << 10) | (mantissa >> 13));
    return static_cast<unsigned short>(sign | ((mantissa | 0x800000u) >> (126u - exponent)));
}

}  // namespace VRX::Devices
