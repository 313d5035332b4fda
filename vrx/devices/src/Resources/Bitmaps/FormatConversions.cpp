// Conversions of floating-point colours into the bytes of a pixel format.
// Normalized channels and half floats truncate (no rounding): stored textures
// and cache keys rely on these exact bytes.

#include <cstdint>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace VRX::Objects;

unsigned AFormatConvertor::FloatToUInt(float value, short bits) {
    // `!(value > 0)` also catches NaN.
    if (!(value > 0.0f) || bits <= 0 || bits > 32) return 0;
    const uint32_t maximum = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    if (value > 1.0f) return maximum;
    const double scaled = static_cast<double>(maximum) * static_cast<double>(value);
    return static_cast<unsigned>(static_cast<uint64_t>(scaled) & maximum);
}

namespace {

void Put16(char* out, unsigned value) {
    out[0] = static_cast<char>(value & 0xFFu);
    out[1] = static_cast<char>((value >> 8) & 0xFFu);
}

void Put32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

void PutFloat(char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(out, bits);
}

unsigned Norm(float value, short bits) { return AFormatConvertor::FloatToUInt(value, bits); }

// Writes the first `count` components, each `size` bytes, that fit wholly into
// `len` bytes.
template <class Writer>
void PutComponents(const float* components, int count, unsigned size, char* out, unsigned len, Writer write) {
    for (int i = 0; i < count && (static_cast<unsigned>(i) + 1u) * size <= len; ++i)
        write(out + i * size, components[i]);
}

// Texel size in bytes of the formats that always write their whole texel, 0
// for the formats that honour `len` or have no conversion.
unsigned WholeTexelSize(EFormat format) {
    switch (format) {
        case EFORMAT_A8:
        case EFORMAT_R8_UNORM:
            return 1;
        case EFORMAT_R16_FLOAT:
        case EFORMAT_B5G5R5A1:
        case EFORMAT_B5G6R5:
            return 2;
        case EFORMAT_R16G16_FLOAT:
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_R10G10B10A2_UNORM:
        case EFORMAT_B8G8R8A8:
        case EFORMAT_B8G8R8X8:
            return 4;
        case EFORMAT_R16G16B16A16_FLOAT:
            return 8;
        default:
            return 0;
    }
}

// The formats that write only the components fitting within `len`.
bool HonoursLength(EFormat format) {
    switch (format) {
        case EFORMAT_R16_UNORM:
        case EFORMAT_L16:
        case EFORMAT_R32_FLOAT:
        case EFORMAT_R16G16_UNORM:
        case EFORMAT_R32G32_FLOAT:
        case EFORMAT_R16G16B16A16_UNORM:
        case EFORMAT_R32G32B32A32_FLOAT:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool AFormatConvertor::FloatToFormat(VRX::vec4<float>& colour, EFormat format, char* out, unsigned len) {
    const float c[4] = {colour.x, colour.y, colour.z, colour.w};
    const auto half = [](char* o, float v) { Put16(o, Float32ToFloat16(v)); };
    const auto unorm16 = [](char* o, float v) { Put16(o, Norm(v, 16)); };
    const auto float32 = [](char* o, float v) { PutFloat(o, v); };

    const unsigned whole = WholeTexelSize(format);
    if (whole == 0 && !HonoursLength(format)) {
        ObjModel::Error(L"Currently not supported");
        return false;
    }
    if (whole != 0 && (out == nullptr || len < whole)) {
        ObjModel::Error(L"Buffer too small for the texel");
        return false;
    }
    if (out == nullptr && len != 0) {
        ObjModel::Error(L"Null texel buffer");
        return false;
    }
    switch (format) {
        case EFORMAT_A8:
            out[0] = static_cast<char>(Norm(c[3], 8));
            return true;
        case EFORMAT_R8_UNORM:
            out[0] = static_cast<char>(Norm(c[0], 8));
            return true;
        case EFORMAT_R16_FLOAT:
            half(out, c[0]);
            return true;
        case EFORMAT_R16_UNORM:
        case EFORMAT_L16:
            PutComponents(c, 1, 2, out, len, unorm16);
            return true;
        case EFORMAT_B5G5R5A1: {
            // A NaN alpha compares unequal to 0 and sets the bit too.
            const unsigned a = c[3] != 0.0f ? 1u : 0u;
            Put16(out, Norm(c[2], 5) | (Norm(c[1], 5) << 5) | (Norm(c[0], 5) << 10) | (a << 15));
            return true;
        }
        case EFORMAT_B5G6R5:
            Put16(out, Norm(c[2], 5) | (Norm(c[1], 6) << 5) | (Norm(c[0], 5) << 11));
            return true;
        case EFORMAT_R32_FLOAT:
            PutComponents(c, 1, 4, out, len, float32);
            return true;
        case EFORMAT_R16G16_FLOAT:
            half(out, c[0]);
            half(out + 2, c[1]);
            return true;
        case EFORMAT_R16G16_UNORM:
            PutComponents(c, 2, 2, out, len, unorm16);
            return true;
        case EFORMAT_R8G8B8A8_UNORM:
            for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(Norm(c[i], 8));
            return true;
        case EFORMAT_R10G10B10A2_UNORM:
            Put32(out, Norm(c[0], 10) | (Norm(c[1], 10) << 10) | (Norm(c[2], 10) << 20) |
                           (static_cast<uint32_t>(Norm(c[3], 2)) << 30));
            return true;
        case EFORMAT_B8G8R8A8:
        case EFORMAT_B8G8R8X8:
            out[0] = static_cast<char>(Norm(c[2], 8));
            out[1] = static_cast<char>(Norm(c[1], 8));
            out[2] = static_cast<char>(Norm(c[0], 8));
            out[3] = format == EFORMAT_B8G8R8A8 ? static_cast<char>(Norm(c[3], 8)) : 0;
            return true;
        case EFORMAT_R32G32_FLOAT:
            PutComponents(c, 2, 4, out, len, float32);
            return true;
        case EFORMAT_R16G16B16A16_FLOAT:
            for (int i = 0; i < 4; ++i) half(out + 2 * i, c[i]);
            return true;
        case EFORMAT_R16G16B16A16_UNORM:
            PutComponents(c, 4, 2, out, len, unorm16);
            return true;
        case EFORMAT_R32G32B32A32_FLOAT:
            PutComponents(c, 4, 4, out, len, float32);
            return true;
        default:
            ObjModel::Error(L"Currently not supported");
            return false;
    }
}

}  // namespace VRX::Devices
