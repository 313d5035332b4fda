#include "vrx/devices/Utilities/ImageHandlerHelper.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec4;

namespace {

// sRGB decoding of c in [0, 1].
double SRGBToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

struct GammaTable {
    uint32_t entries[256];
    GammaTable() {
        for (int i = 0; i < 256; ++i) entries[i] = static_cast<uint32_t>(std::floor(SRGBToLinear(i / 255.0) * 4095));
        entries[255] = 4095;
    }
};

// Bytes per pixel of a format that is not block-compressed; 0 otherwise.
int PixelBytes(EFormat format) {
    if (format < 0 || format >= AFormatConvertor::kFormatCount || AFormatConvertor::IsBlockCompressed(format)) return 0;
    return AFormatConvertor::BitsPerPixel(format) / 8;
}

// An image of the given size, pitch and pixel bytes that the pointer can hold.
bool ValidImage(const void* data, vec2<int> size, int pitch, int pixelBytes) {
    return data && pixelBytes > 0 && size.x > 0 && size.y > 0 &&
           static_cast<int64_t>(pitch) >= static_cast<int64_t>(size.x) * pixelBytes;
}

bool CopyableChannels(EFormat format) {
    const EImageChannelDataType type = GetImageChannelDataType(format);
    if (type == eChannelUInt8 || type == eChannelFloat32) return true;
    Sys::Warning(L"Currently not supported");
    return false;
}

// Encodes a linear value back to sRGB.
float LinearToSRGB(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 0.41666666f) - 0.055f; }

// Average of `channels` bytes at the start of each pixel (pixelBytes apart).
vec4<float> AverageBytes(const ImageDescription& description, const void* data, bool linear, int pixelBytes,
                         int channels) {
    vec4<float> result{0, 0, 0, 0};
    const int w = description.mWidth, h = description.mHeight;
    if (!ValidImage(data, vec2<int>{w, h}, description.mRowPitch, pixelBytes)) return result;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    float values[3] = {0, 0, 0};
    for (int c = 0; c < channels; ++c) {
        if (!linear) {
            uint64_t sum = 0;
            for (int y = 0; y < h; ++y) {
                const unsigned char* row = bytes + static_cast<ptrdiff_t>(y) * description.mRowPitch;
                for (int x = 0; x < w; ++x) sum += row[x * pixelBytes + c];
            }
            values[c] = static_cast<float>(static_cast<double>(sum) / (static_cast<double>(pixels) * 255));
            continue;
        }
        double value;
        if (pixels <= 0x100000) {
            uint64_t sum = 0;
            for (int y = 0; y < h; ++y) {
                const unsigned char* row = bytes + static_cast<ptrdiff_t>(y) * description.mRowPitch;
                for (int x = 0; x < w; ++x) sum += gammaCorrectionMap[row[x * pixelBytes + c]];
            }
            value = static_cast<double>(sum) / (static_cast<double>(pixels) * 4095);
        } else {
            uint64_t sum = 0;
            for (int y = 0; y < h; ++y) {
                const unsigned char* row = bytes + static_cast<ptrdiff_t>(y) * description.mRowPitch;
                uint64_t rowSum = 0;
                for (int x = 0; x < w; ++x) rowSum += gammaCorrectionMap[row[x * pixelBytes + c]];
                sum += static_cast<uint64_t>(static_cast<float>(rowSum) / static_cast<float>(w) + 0.5f);
            }
            value = static_cast<double>(sum) / (static_cast<double>(h) * 4095);
        }
        values[c] = LinearToSRGB(static_cast<float>(value));
    }
    if (channels == 1) return vec4<float>{values[0], values[0], values[0], 0};
    return vec4<float>{values[0], values[1], values[2], 0};
}

template <class T>
T* NewArray(size_t count) {
    return new (std::nothrow) T[count > 0 ? count : 1];
}

}  // namespace

namespace {
const GammaTable& Gamma() {
    static const GammaTable table;
    return table;
}
}  // namespace

const uint32_t (&gammaCorrectionMap)[256] = Gamma().entries;

// ---------------------------------------------------------------------------
// Resampling

bool ImageHandlerHelper::ResampleImage(const void* source, vec2<int> sourceSize, int sourcePitch, EFormat format,
                                       EImageFilterType filter, void*& target, vec2<int> targetSize, int targetPitch) {
    const int pixelBytes = PixelBytes(format);
    if (pixelBytes < 1) return false;
    const EImageChannelDataType type = GetImageChannelDataType(format);
    if (type != eChannelUInt8 && type != eChannelFloat32) {
        if (type != eChannelUnsupported) Sys::Warning(L"Currently not supported");
        return false;
    }
    if (!ValidImage(source, sourceSize, sourcePitch, pixelBytes) ||
        !ValidImage(target, targetSize, targetPitch, pixelBytes))
        return false;
    if (sourceSize.x == targetSize.x && sourceSize.y == targetSize.y) return false;
    ScaleResampler scale;
    if (sourceSize.x < 4 || sourceSize.y < 4)
        return scale.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch);
    if (filter == eImageFilterNearest) {
        NearestNeighborResampler nearest;
        return nearest.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch);
    }
    const double sx = static_cast<double>(targetSize.x) / sourceSize.x;
    const double sy = static_cast<double>(targetSize.y) / sourceSize.y;
    const int minWidth = sx < 1 ? (2 * sourceSize.x / targetSize.x) * 6 + 9 : 21;
    const int minHeight = sy < 1 ? (2 * sourceSize.y / targetSize.y) * 6 + 9 : 21;
    if ((sourceSize.x >= minWidth && sourceSize.y >= minHeight) || (targetSize.x >= 100 && targetSize.y >= 100)) {
        if (sx > 0.38 && sx < 1.5 && sy > 0.38 && sy < 1.5)
            return scale.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize,
                                    targetPitch);
        if (filter == eImageFilterMitchell) {
            MitchellResampler mitchell;
            return mitchell.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize,
                                       targetPitch);
        }
        BILINEARResampler bilinear;
        return bilinear.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch);
    }
    return scale.Resampling(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch);
}

// ---------------------------------------------------------------------------
// Copies and orientation

bool ImageHandlerHelper::Past(const void* source, EFormat format, vec2<int> sourceSize, int sourcePitch, int sourceX,
                              int sourceY, int width, int height, void*& target, vec2<int> targetSize,
                              int targetPitch, int targetX, int targetY) {
    if (!CopyableChannels(format)) return false;
    const int pixelBytes = PixelBytes(format);
    if (!ValidImage(source, sourceSize, sourcePitch, pixelBytes) ||
        !ValidImage(target, targetSize, targetPitch, pixelBytes))
        return false;
    // The rectangle must lie inside both images.
    auto inside = [](int at, int length, int size) {
        return at >= 0 && length >= 0 && static_cast<int64_t>(at) + length <= size;
    };
    if (!inside(sourceX, width, sourceSize.x) || !inside(sourceY, height, sourceSize.y) ||
        !inside(targetX, width, targetSize.x) || !inside(targetY, height, targetSize.y))
        return false;
    const auto* from = static_cast<const unsigned char*>(source);
    auto* to = static_cast<unsigned char*>(target);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
    for (int y = 0; y < height; ++y)
        std::memmove(to + static_cast<ptrdiff_t>(targetY + y) * targetPitch + static_cast<ptrdiff_t>(targetX) * pixelBytes,
                     from + static_cast<ptrdiff_t>(sourceY + y) * sourcePitch +
                         static_cast<ptrdiff_t>(sourceX) * pixelBytes,
                     rowBytes);
    return true;
}

bool ImageHandlerHelper::ConvertDataOrientation(const void* source, vec2<int> size, int pitch, EFormat format,
                                                EDataOrientation from, EDataOrientation to, void*& target) {
    if (!CopyableChannels(format)) return false;
    const int pixelBytes = PixelBytes(format);
    if (!ValidImage(source, size, pitch, pixelBytes) || !target || source == target) return false;
    const int change = (static_cast<int>(from) ^ static_cast<int>(to)) & 3;
    const bool mirror = (change & 1) != 0, reverse = (change & 2) != 0;
    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(target);
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* row = in + static_cast<ptrdiff_t>(reverse ? size.y - 1 - y : y) * pitch;
        unsigned char* dest = out + static_cast<ptrdiff_t>(y) * pitch;
        if (!mirror) {
            std::memcpy(dest, row, static_cast<size_t>(size.x) * static_cast<size_t>(pixelBytes));
            continue;
        }
        for (int x = 0; x < size.x; ++x)
            std::memcpy(dest + static_cast<ptrdiff_t>(x) * pixelBytes,
                        row + static_cast<ptrdiff_t>(size.x - 1 - x) * pixelBytes, static_cast<size_t>(pixelBytes));
    }
    return true;
}

bool ImageHandlerHelper::ConvertDataOrientation(const ImageDescription& description, const void* data,
                                                EDataOrientation from, EDataOrientation to, void*& target) {
    return ConvertDataOrientation(data, vec2<int>{description.mWidth, description.mHeight}, description.mRowPitch,
                                  description.mFormat, from, to, target);
}

// ---------------------------------------------------------------------------
// Alpha

bool ImageHandlerHelper::GetColorBeforeAlphaPremultiplied(const ImageDescription& description, void* data) {
    switch (description.mFormat) {
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_B8G8R8A8: return GetColorBeforeAlphaPremultipliedR8G8B8A8(description, data);
        // The fourth byte is padding, not alpha: nothing was premultiplied.
        case EFORMAT_B8G8R8X8:
        case EFORMAT_R8G8B8X8: return true;
        default: return false;
    }
}

bool ImageHandlerHelper::GetColorBeforeAlphaPremultipliedR8G8B8A8(const ImageDescription& description, void* data) {
    const int pixelBytes = PixelBytes(description.mFormat);
    if (GetImageChannelDataType(description.mFormat) != eChannelUInt8 || pixelBytes < 4) {
        Sys::Warning(L"Currently not supported format in GetColorBeforeAlphaPremultipliedR8G8B8A8");
        return false;
    }
    if (!ValidImage(data, vec2<int>{description.mWidth, description.mHeight}, description.mRowPitch, pixelBytes))
        return false;
    auto* bytes = static_cast<unsigned char*>(data);
    for (int y = 0; y < description.mHeight; ++y) {
        unsigned char* row = bytes + static_cast<ptrdiff_t>(y) * description.mRowPitch;
        for (int x = 0; x < description.mWidth; ++x) {
            unsigned char* p = row + static_cast<ptrdiff_t>(x) * pixelBytes;
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : static_cast<unsigned char>(p[c] * 255u / a > 255 ? 255 : p[c] * 255u / a);
        }
    }
    return true;
}

bool ImageHandlerHelper::GetAlphaInfor(const ImageDescription& description, const void* data, bool& hasZeroAlpha,
                                       bool& hasPartialAlpha) {
    switch (description.mFormat) {
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_R8G8B8A8_UINT:
        case EFORMAT_B8G8R8A8: return GetAlphaInforR8G8B8A8(description, data, hasZeroAlpha, hasPartialAlpha);
        default: return false;
    }
}

bool ImageHandlerHelper::GetAlphaInforR8G8B8A8(const ImageDescription& description, const void* data,
                                               bool& hasZeroAlpha, bool& hasPartialAlpha) {
    hasZeroAlpha = hasPartialAlpha = false;
    if (!ValidImage(data, vec2<int>{description.mWidth, description.mHeight}, description.mRowPitch, 4)) return true;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int y = 0; y < description.mHeight; ++y) {
        const unsigned char* row = bytes + static_cast<ptrdiff_t>(y) * description.mRowPitch;
        for (int x = 0; x < description.mWidth && !(hasZeroAlpha && hasPartialAlpha); ++x) {
            const unsigned char a = row[x * 4 + 3];
            if (a == 0) hasZeroAlpha = true;
            else if (a < 255) hasPartialAlpha = true;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Averages

vec4<float> ImageHandlerHelper::GetAverageColor2D(const ImageDescription& description, const void* data, bool linear) {
    switch (description.mFormat) {
        case EFORMAT_L8: return GetAverageColor2DL8(description, data, linear);
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_R8G8B8X8: return GetAverageColor2DR8G8B8A8(description, data, linear);
        case EFORMAT_B8G8R8A8:
        case EFORMAT_B8G8R8X8: {
            vec4<float> c = GetAverageColor2DR8G8B8A8(description, data, linear);
            return vec4<float>{c.z, c.y, c.x, c.w};
        }
        default: return vec4<float>{0, 0, 0, 0};
    }
}

vec4<float> ImageHandlerHelper::GetAverageColor2DR8G8B8A8(const ImageDescription& description, const void* data,
                                                          bool linear) {
    return AverageBytes(description, data, linear, 4, 3);
}

vec4<float> ImageHandlerHelper::GetAverageColor2DL8(const ImageDescription& description, const void* data,
                                                    bool linear) {
    return AverageBytes(description, data, linear, 1, 1);
}

// ---------------------------------------------------------------------------
// Buffer conversions

unsigned short* ImageHandlerHelper::GrayToR16(unsigned char* gray, int count) {
    if (!gray || count < 0) return nullptr;
    auto* out = NewArray<unsigned short>(static_cast<size_t>(count));
    if (out)
        for (int i = 0; i < count; ++i) out[i] = gray[i];
    return out;
}

unsigned int* ImageHandlerHelper::GrayToR16G16(unsigned char* gray, int count) {
    if (!gray || count < 0) return nullptr;
    auto* out = NewArray<unsigned int>(static_cast<size_t>(count));
    if (out)
        for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned>(gray[i]) | static_cast<unsigned>(gray[i]) << 16;
    return out;
}

unsigned char* ImageHandlerHelper::GrayToRGB(unsigned char* gray, int count) { return GrayToRGBA(gray, count); }

unsigned char* ImageHandlerHelper::GrayToRGBA(unsigned char* gray, int count) {
    if (!gray || count < 0) return nullptr;
    auto* out = NewArray<unsigned char>(static_cast<size_t>(count) * 4);
    if (out)
        for (int i = 0; i < count; ++i) {
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = gray[i];
            out[i * 4 + 3] = 255;
        }
    return out;
}

unsigned short* ImageHandlerHelper::GrayToRGB16(unsigned char* gray, int count, bool alpha) {
    if (!gray || count < 0) return nullptr;
    auto* out = NewArray<unsigned short>(static_cast<size_t>(count));
    if (out)
        for (int i = 0; i < count; ++i) {
            const unsigned c = static_cast<unsigned>(static_cast<float>(gray[i]) / 255.0f * 31.0f);
            out[i] = static_cast<unsigned short>(alpha ? (c | c << 5 | c << 10 | 0x8000u) : (c | c << 6 | c << 11));
        }
    return out;
}

float* ImageHandlerHelper::RGBToRGB32F(void* bytes, int count) {
    if (!bytes || count < 0) return nullptr;
    const auto* in = static_cast<const unsigned char*>(bytes);
    auto* out = NewArray<float>(static_cast<size_t>(count));
    if (out)
        for (int i = 0; i < count; ++i) out[i] = in[i] / 255.0f;
    return out;
}

unsigned char* ImageHandlerHelper::RGBToRGBA(unsigned char* rgb, int count) {
    if (!rgb || count < 0) return nullptr;
    const int pixels = count / 3;
    auto* out = NewArray<unsigned char>(static_cast<size_t>(pixels) * 4);
    if (out)
        for (int i = 0; i < pixels; ++i) {
            std::memcpy(out + i * 4, rgb + i * 3, 3);
            out[i * 4 + 3] = 255;
        }
    return out;
}

unsigned char* ImageHandlerHelper::BGRAToRGBA(unsigned char* bgra, int count) {
    if (!bgra || count < 0) return nullptr;
    const int pixels = count / 4;
    auto* out = NewArray<unsigned char>(static_cast<size_t>(pixels) * 4);
    if (out)
        for (int i = 0; i < pixels; ++i) {
            out[i * 4] = bgra[i * 4 + 2];
            out[i * 4 + 1] = bgra[i * 4 + 1];
            out[i * 4 + 2] = bgra[i * 4];
            out[i * 4 + 3] = bgra[i * 4 + 3];
        }
    return out;
}

float* ImageHandlerHelper::BGRAToRGBA32F(unsigned char* bgra, int count) {
    if (!bgra || count < 0) return nullptr;
    const int pixels = count / 4;
    auto* out = NewArray<float>(static_cast<size_t>(pixels) * 4);
    if (out)
        for (int i = 0; i < pixels; ++i) {
            out[i * 4] = bgra[i * 4 + 2] / 255.0f;
            out[i * 4 + 1] = bgra[i * 4 + 1] / 255.0f;
            out[i * 4 + 2] = bgra[i * 4] / 255.0f;
            out[i * 4 + 3] = bgra[i * 4 + 3] / 255.0f;
        }
    return out;
}

unsigned int* ImageHandlerHelper::R16ToR16G16(unsigned short* values, int count) {
    if (!values || count < 0) return nullptr;
    const int n = count / 2;
    auto* out = NewArray<unsigned int>(static_cast<size_t>(n));
    if (out)
        for (int i = 0; i < n; ++i) out[i] = values[i];
    return out;
}

unsigned char* ImageHandlerHelper::Gray16ToRGB(unsigned short* values, int count) {
    if (!values || count < 0) return nullptr;
    const int n = count / 2;
    auto* out = NewArray<unsigned char>(static_cast<size_t>(n) * 4);
    if (out)
        for (int i = 0; i < n; ++i) {
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = static_cast<unsigned char>(values[i] / 256);
            out[i * 4 + 3] = 255;
        }
    return out;
}

}  // namespace VRX::Devices
