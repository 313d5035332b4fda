#include "vrx/devices/Utilities/ImageResampler.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

using namespace VRX::Objects;
using VRX::vec2;

namespace {

// Checks shared by every resampler: channel type first (its warning), then
// pointers, sizes, pitches and the pixel size.
bool Acceptable(const void* source, vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                EImageChannelDataType type, void* target, vec2<int> targetSize, int targetPitch) {
    if (type != eChannelUInt8 && type != eChannelFloat32) {
        Sys::Warning(L"Currently not supported");
        return false;
    }
    if (!source || !target || pixelBytes < 1 || (type == eChannelFloat32 && pixelBytes % 4 != 0)) return false;
    if (sourceSize.x < 1 || sourceSize.y < 1 || targetSize.x < 1 || targetSize.y < 1) return false;
    return static_cast<int64_t>(sourcePitch) >= static_cast<int64_t>(sourceSize.x) * pixelBytes &&
           static_cast<int64_t>(targetPitch) >= static_cast<int64_t>(targetSize.x) * pixelBytes;
}

const unsigned char* Pixel(const void* image, int pitch, int pixelBytes, int x, int y) {
    return static_cast<const unsigned char*>(image) + static_cast<ptrdiff_t>(y) * pitch +
           static_cast<ptrdiff_t>(x) * pixelBytes;
}
unsigned char* Pixel(void* image, int pitch, int pixelBytes, int x, int y) {
    return static_cast<unsigned char*>(image) + static_cast<ptrdiff_t>(y) * pitch +
           static_cast<ptrdiff_t>(x) * pixelBytes;
}

float FloatAt(const unsigned char* p, int channel) {
    float v;
    std::memcpy(&v, p + channel * 4, 4);
    return v;
}
void FloatTo(unsigned char* p, int channel, float v) { std::memcpy(p + channel * 4, &v, 4); }

// 16.16 step of the fixed-point paths: 65536 / max(1, n - 1).
int64_t FixedStep(int n) { return 65536 / (n - 1 > 1 ? n - 1 : 1); }

// Source index of a fixed-point position, at most size - 1.
int FixedIndex(int64_t i, int64_t step, int size) {
    const int64_t index = (i * step * size) >> 16;
    return index < size - 1 ? static_cast<int>(index) : size - 1;
}

}  // namespace

EImageChannelDataType GetImageChannelDataType(EFormat format) {
    switch (format) {
        case EFORMAT_D32_FLOAT:
        case EFORMAT_R32_FLOAT:
        case EFORMAT_R32G32_FLOAT:
        case EFORMAT_R32G32B32_FLOAT:
        case EFORMAT_R32G32B32_UINT:
        case EFORMAT_R32G32B32_SINT:
        case EFORMAT_R32G32B32A32_FLOAT: return eChannelFloat32;
        case EFORMAT_R1_UNORM:
        case EFORMAT_A8:
        case EFORMAT_R8_UNORM:
        case EFORMAT_R8_UINT:
        case EFORMAT_L8:
        case EFORMAT_R8G8_UNORM:
        case EFORMAT_R8G8_UINT:
        case EFORMAT_R8G8B8A8_UNORM:
        case EFORMAT_R8G8B8A8_UINT:
        case EFORMAT_B8G8R8A8:
        case EFORMAT_B8G8R8X8:
        case EFORMAT_R8G8B8X8:
        case EFORMAT_A8B8G8R8:
        case EFORMAT_R8G8B8: return eChannelUInt8;
        case EFORMAT_R8_SNORM:
        case EFORMAT_R8_SINT:
        case EFORMAT_R8G8_SNORM:
        case EFORMAT_R8G8_SINT:
        case EFORMAT_R8G8B8A8_SNORM:
        case EFORMAT_R8G8B8A8_SINT: return eChannelSInt8;
        case EFORMAT_R16_FLOAT:
        case EFORMAT_R16G16_FLOAT:
        case EFORMAT_R16G16B16A16_FLOAT: return eChannelFloat16;
        case EFORMAT_R16_UNORM:
        case EFORMAT_R16_UINT:
        case EFORMAT_L16:
        case EFORMAT_R16G16_UNORM:
        case EFORMAT_R16G16_UINT:
        case EFORMAT_R16G16B16A16_UNORM:
        case EFORMAT_R16G16B16A16_UINT: return eChannelUInt16;
        case EFORMAT_R16_SNORM:
        case EFORMAT_R16_SINT:
        case EFORMAT_R16G16_SNORM:
        case EFORMAT_R16G16_SINT:
        case EFORMAT_R16G16B16A16_SNORM:
        case EFORMAT_R16G16B16A16_SINT: return eChannelSInt16;
        case EFORMAT_R32_UINT:
        case EFORMAT_R32G32_UINT:
        case EFORMAT_R32G32B32A32_UINT: return eChannelUInt32;
        case EFORMAT_R32_SINT:
        case EFORMAT_R32G32_SINT:
        case EFORMAT_R32G32B32A32_SINT: return eChannelSInt32;
        default: Sys::Warning(L"Raster format not supported"); return eChannelUnsupported;
    }
}

// ---------------------------------------------------------------------------
// Scale

bool ScaleResampler::Resampling(const void* source, vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                                EImageChannelDataType type, void*& target, vec2<int> targetSize, int targetPitch) {
    if (!Acceptable(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch)) return false;
    const double sx = static_cast<double>(sourceSize.x) / targetSize.x;
    const double sy = static_cast<double>(sourceSize.y) / targetSize.y;
    for (int y = 0; y < targetSize.y; ++y) {
        double fy = std::floor(y * sy + 0.5);
        const int row = fy < 0 ? 0 : fy > sourceSize.y - 1 ? sourceSize.y - 1 : static_cast<int>(fy);
        for (int x = 0; x < targetSize.x; ++x) {
            double fx = std::floor(x * sx + 0.5);
            const int column = fx < 0 ? 0 : fx > sourceSize.x - 1 ? sourceSize.x - 1 : static_cast<int>(fx);
            std::memcpy(Pixel(target, targetPitch, pixelBytes, x, y),
                        Pixel(source, sourcePitch, pixelBytes, column, row), static_cast<size_t>(pixelBytes));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Nearest neighbour

bool NearestNeighborResampler::Resampling(const void* source, vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                                          EImageChannelDataType type, void*& target, vec2<int> targetSize,
                                          int targetPitch) {
    if (!Acceptable(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch)) return false;
    const int64_t rowStep = FixedStep(targetSize.y), columnStep = FixedStep(targetSize.x);
    for (int y = 0; y < targetSize.y; ++y) {
        int row;
        if (type == eChannelFloat32) {
            row = static_cast<int>(static_cast<float>(y) / static_cast<float>(targetSize.y) *
                                   static_cast<float>(sourceSize.y));
            if (row > sourceSize.y - 1) row = sourceSize.y - 1;
        } else {
            row = FixedIndex(y, rowStep, sourceSize.y);
        }
        for (int x = 0; x < targetSize.x; ++x) {
            int column;
            if (type == eChannelFloat32) {
                column = static_cast<int>(static_cast<float>(x) / static_cast<float>(targetSize.x) *
                                          static_cast<float>(sourceSize.x));
                if (column > sourceSize.x - 1) column = sourceSize.x - 1;
            } else {
                column = FixedIndex(x, columnStep, sourceSize.x);
            }
            std::memcpy(Pixel(target, targetPitch, pixelBytes, x, y),
                        Pixel(source, sourcePitch, pixelBytes, column, row), static_cast<size_t>(pixelBytes));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bilinear

bool BILINEARResampler::Resampling(const void* source, vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                                   EImageChannelDataType type, void*& target, vec2<int> targetSize, int targetPitch) {
    if (!Acceptable(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch)) return false;
    const int sw = sourceSize.x, sh = sourceSize.y;
    if (type == eChannelFloat32) {
        const int channels = pixelBytes / 4;
        for (int y = 0; y < targetSize.y; ++y) {
            const float v = static_cast<float>(y) / static_cast<float>(targetSize.y);
            int y0 = static_cast<int>(v * static_cast<float>(sh));
            if (y0 > sh - 1) y0 = sh - 1;
            const float fy = std::fmod(v, 1.0f / static_cast<float>(sh)) * static_cast<float>(sh);
            const int y1 = y0 + 1 < sh - 1 ? y0 + 1 : sh - 1;
            for (int x = 0; x < targetSize.x; ++x) {
                const float u = static_cast<float>(x) / static_cast<float>(targetSize.x);
                int x0 = static_cast<int>(u * static_cast<float>(sw));
                if (x0 > sw - 1) x0 = sw - 1;
                const float fx = std::fmod(u, 1.0f / static_cast<float>(sw)) * static_cast<float>(sw);
                const int x1 = x0 + 1 < sw - 1 ? x0 + 1 : sw - 1;
                const unsigned char* p00 = Pixel(source, sourcePitch, pixelBytes, x0, y0);
                const unsigned char* p01 = Pixel(source, sourcePitch, pixelBytes, x1, y0);
                const unsigned char* p10 = Pixel(source, sourcePitch, pixelBytes, x0, y1);
                const unsigned char* p11 = Pixel(source, sourcePitch, pixelBytes, x1, y1);
                unsigned char* out = Pixel(target, targetPitch, pixelBytes, x, y);
                for (int c = 0; c < channels; ++c)
                    FloatTo(out, c,
                            FloatAt(p11, c) * fx * fy + FloatAt(p10, c) * (1 - fx) * fy +
                                FloatAt(p01, c) * fx * (1 - fy) + FloatAt(p00, c) * (1 - fx) * (1 - fy));
            }
        }
        return true;
    }
    const int64_t rowStep = FixedStep(targetSize.y), columnStep = FixedStep(targetSize.x);
    for (int y = 0; y < targetSize.y; ++y) {
        const int y0 = FixedIndex(y, rowStep, sh);
        const int y1 = y0 + 1 < sh - 1 ? y0 + 1 : sh - 1;
        const unsigned wy = static_cast<unsigned>((static_cast<int64_t>(y) * rowStep * sh >> 8) & 255);
        for (int x = 0; x < targetSize.x; ++x) {
            const int x0 = FixedIndex(x, columnStep, sw);
            const int x1 = x0 + 1 < sw - 1 ? x0 + 1 : sw - 1;
            const unsigned wx = static_cast<unsigned>((static_cast<int64_t>(x) * columnStep * sw >> 8) & 255);
            const unsigned char* p00 = Pixel(source, sourcePitch, pixelBytes, x0, y0);
            const unsigned char* p01 = Pixel(source, sourcePitch, pixelBytes, x1, y0);
            const unsigned char* p10 = Pixel(source, sourcePitch, pixelBytes, x0, y1);
            const unsigned char* p11 = Pixel(source, sourcePitch, pixelBytes, x1, y1);
            unsigned char* out = Pixel(target, targetPitch, pixelBytes, x, y);
            for (int c = 0; c < pixelBytes; ++c)
                out[c] = static_cast<unsigned char>(
                    ((255 - wy) * (p00[c] * (255 - wx) + p01[c] * wx) + wy * (p10[c] * (255 - wx) + p11[c] * wx)) >>
                    16);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Mitchell

double MitchellResampler::Filter(double x) {
    const double t = std::fabs(x);
    if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6;
    if (t < 2) return (-7.0 / 3.0 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6;
    return 0;
}

void MitchellResampler::ResampleContributers(int sourceCount, int targetCount, ContributerList*& lists,
                                             Contributer*& contributors) {
    const double scale = static_cast<double>(targetCount) / sourceCount;
    const double support = sourceCount < 2 ? sourceCount : 2;
    // Taps per target pixel: every integer in [left, right] at most.
    const int perTarget = scale < 1 ? static_cast<int>(support / scale) * 2 + 3 : static_cast<int>(support) * 2 + 3;
    lists = new ContributerList[targetCount];
    contributors = new Contributer[static_cast<size_t>(targetCount) * static_cast<size_t>(perTarget)];
    for (int i = 0; i < targetCount; ++i) {
        ContributerList& list = lists[i];
        list.mContributers = contributors + static_cast<size_t>(i) * static_cast<size_t>(perTarget);
        list.mCount = 0;
        const double centre = i / scale;
        int left, right;
        if (scale < 1) {
            const double width = support / scale;
            left = static_cast<int>(centre - width);
            right = static_cast<int>(width + centre);
        } else {
            left = static_cast<int>(centre - support + 1);
            right = static_cast<int>(support + centre);
        }
        for (int j = left; j <= right && list.mCount < perTarget; ++j) {
            const double weight = scale < 1 ? Filter((centre - j) * scale) * scale : Filter(centre - j);
            if (weight == 0) continue;
            int index = j < 0 ? -j : j >= sourceCount ? 2 * sourceCount - 1 - j : j;
            if (index < 0) index = 0;
            if (index > sourceCount - 1) index = sourceCount - 1;
            list.mContributers[list.mCount++] = Contributer{static_cast<float>(weight), index};
        }
    }
}

namespace {

// One pass of the Mitchell filter along rows (horizontal) or columns.
// Columns are filtered a whole target row at a time (every column of the
// source rows a tap names), which walks memory row by row.
template <bool isFloat>
void MitchellPass(const unsigned char* source, int sourcePitch, unsigned char* target, int targetPitch, int lines,
                  int targetCount, int sourceCount, bool horizontal, int pixelBytes) {
    ContributerList* lists = nullptr;
    Contributer* taps = nullptr;
    MitchellResampler::ResampleContributers(sourceCount, targetCount, lists, taps);
    const int channels = isFloat ? pixelBytes / 4 : pixelBytes;
    auto store = [](unsigned char* out, int c, double sum) {
        if constexpr (isFloat) {
            FloatTo(out, c, static_cast<float>(sum));
        } else {
            const double rounded = std::trunc(sum + 0.5);
            out[c] = static_cast<unsigned char>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
        }
    };
    auto value = [](const unsigned char* p, int c) -> double {
        if constexpr (isFloat) return FloatAt(p, c);
        return p[c];
    };
    const size_t rowValues = static_cast<size_t>(lines) * static_cast<size_t>(channels);
    std::vector<double> sums(horizontal ? static_cast<size_t>(channels) : rowValues);
    for (int i = 0, line = 0; horizontal ? line < lines : i < targetCount;) {
        std::fill(sums.begin(), sums.end(), 0.0);
        if (horizontal) {
            const unsigned char* row = source + static_cast<ptrdiff_t>(line) * sourcePitch;
            for (int k = 0; k < lists[i].mCount; ++k) {
                const Contributer& tap = lists[i].mContributers[k];
                const unsigned char* p = row + static_cast<ptrdiff_t>(tap.mPixel) * pixelBytes;
                for (int c = 0; c < channels; ++c) sums[static_cast<size_t>(c)] += value(p, c) * tap.mWeight;
            }
            unsigned char* out = Pixel(target, targetPitch, pixelBytes, i, line);
            for (int c = 0; c < channels; ++c) store(out, c, sums[static_cast<size_t>(c)]);
            if (++i == targetCount) {
                i = 0;
                ++line;
            }
        } else {
            for (int k = 0; k < lists[i].mCount; ++k) {
                const Contributer& tap = lists[i].mContributers[k];
                const unsigned char* row = source + static_cast<ptrdiff_t>(tap.mPixel) * sourcePitch;
                for (int x = 0; x < lines; ++x) {
                    const unsigned char* p = row + static_cast<ptrdiff_t>(x) * pixelBytes;
                    double* sum = &sums[static_cast<size_t>(x) * static_cast<size_t>(channels)];
                    for (int c = 0; c < channels; ++c) sum[c] += value(p, c) * tap.mWeight;
                }
            }
            for (int x = 0; x < lines; ++x) {
                unsigned char* out = Pixel(target, targetPitch, pixelBytes, x, i);
                for (int c = 0; c < channels; ++c)
                    store(out, c, sums[static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
            }
            ++i;
        }
    }
    delete[] lists;
    delete[] taps;
}

}  // namespace

bool MitchellResampler::Resampling(const void* source, vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                                   EImageChannelDataType type, void*& target, vec2<int> targetSize, int targetPitch) {
    if (!Acceptable(source, sourceSize, sourcePitch, pixelBytes, type, target, targetSize, targetPitch)) return false;
    // Rows first into a temporary of target width and source height.
    std::vector<unsigned char> temporary(static_cast<size_t>(targetPitch) * static_cast<size_t>(sourceSize.y));
    auto pass = type == eChannelFloat32 ? &MitchellPass<true> : &MitchellPass<false>;
    pass(static_cast<const unsigned char*>(source), sourcePitch, temporary.data(), targetPitch, sourceSize.y,
         targetSize.x, sourceSize.x, true, pixelBytes);
    pass(temporary.data(), targetPitch, static_cast<unsigned char*>(target), targetPitch, targetSize.x, targetSize.y,
         sourceSize.y, false, pixelBytes);
    return true;
}

}  // namespace VRX::Devices
