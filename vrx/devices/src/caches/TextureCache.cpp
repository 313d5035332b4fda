#include "vrx/devices/caches/TextureCache.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

using namespace VRX::Objects;

namespace VRX::Devices {

TextureCache::TextureCache(AVirtualDevice* device) : ResourceHashCache(device) {
    Name(Intern(L"TextureCache"));
}

EEnvMapType TextureCache::GetEnvMapType(int width, int height, ETextureType type) {
    if (type == eTextureCube) return eEnvMapCube;
    if (type != eTexture2D || height == 0) return eEnvMapOther;
    const float x = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(x - 0.75f) < 0.0075f) return eEnvMapVerticalCross;
    if (std::fabs(x - 4.0f / 3.0f) < 0.013333334f) return eEnvMapHorizontalCross;
    if (std::fabs(x - 2.0f) < 0.02f) return eEnvMapTwoToOne;
    if (std::fabs(x - 4.0f) < 0.04f) return eEnvMapFourToOne;
    if (std::fabs(x - 1.0f) < 0.01f) return eEnvMapSquare;
    return eEnvMapOther;
}

TextureCache::EnvMapConvertor::Tables TextureCache::EnvMapConvertor::Init(bool zUp, bool horizontal) {
    // Corners (x, y): top-left (0, 0), top-right (1, 0), bottom-left (0, 1),
    // bottom-right (1, 1); steps +x (1, 0), -x (-1, 0), +y (0, 1), -y (0, -1).
    constexpr Walk kTopLeftXY{0, 0, 1, 0, 0, 1};
    constexpr Walk kBottomRightBack{1, 1, -1, 0, 0, -1};
    constexpr Walk kTopRightMirror{1, 0, -1, 0, 0, 1};
    constexpr Walk kBottomLeftUp{0, 1, 1, 0, 0, -1};
    Tables t{};
    const int zUpOrder[6] = {1, 0, 4, 5, 2, 3};
    for (int i = 0; i < 6; ++i) t.faceOrder[i] = zUp ? zUpOrder[i] : i;
    // Faces 0 to 4 share a walk; face 5 has its own.
    auto place = [&t](int facesPerRow, const int (&columns)[6], const int (&rows)[6], Walk walk, Walk last) {
        t.facesPerRow = facesPerRow;
        for (int i = 0; i < 6; ++i) {
            t.faceColumn[i] = columns[i];
            t.faceRow[i] = rows[i];
            t.walks[i] = i < 5 ? walk : last;
        }
    };
    if (horizontal) {
        place(4, {1, 1, 0, 2, 1, 3}, {0, 2, 1, 1, 1, 1}, kTopLeftXY, kBottomRightBack);
    } else {
        place(3, {0, 2, 1, 1, 1, 1}, {1, 1, 0, 2, 1, 3}, kTopRightMirror, kBottomLeftUp);
        if (zUp) {
            const Walk zUpWalks[6] = {kBottomRightBack, kTopLeftXY, kBottomLeftUp,
                                      kTopRightMirror,  kBottomLeftUp, kBottomLeftUp};
            for (int i = 0; i < 6; ++i) t.walks[i] = zUpWalks[i];
        }
    }
    return t;
}

namespace {

// One output row: `count` pixels of N bytes, `stride` bytes apart in the source.
template <size_t N>
void CopyPixels(const unsigned char* from, ptrdiff_t stride, size_t count, unsigned char* to) {
    for (size_t i = 0; i < count; ++i, from += stride, to += N) std::memcpy(to, from, N);
}

void CopyPixels(const unsigned char* from, ptrdiff_t stride, size_t count, size_t pixelSize, unsigned char* to) {
    switch (pixelSize) {
        case 1: return CopyPixels<1>(from, stride, count, to);
        case 2: return CopyPixels<2>(from, stride, count, to);
        case 4: return CopyPixels<4>(from, stride, count, to);
        case 8: return CopyPixels<8>(from, stride, count, to);
        case 16: return CopyPixels<16>(from, stride, count, to);
        default:
            for (size_t i = 0; i < count; ++i, from += stride, to += pixelSize) std::memcpy(to, from, pixelSize);
    }
}

}  // namespace

void TextureCache::EnvMapConvertor::ConvertCrossFace(const unsigned char* face, size_t rowBytes, size_t pixelSize,
                                                     size_t e, int startX, int startY, int innerX, int innerY,
                                                     int outerX, int outerY, unsigned char* out) {
    const ptrdiff_t last = static_cast<ptrdiff_t>(e) - 1;
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(rowBytes), pixel = static_cast<ptrdiff_t>(pixelSize);
    const unsigned char* row = face + (startY ? last : 0) * pitch + (startX ? last : 0) * pixel;
    const ptrdiff_t inner = innerY * pitch + innerX * pixel;
    const ptrdiff_t outer = outerY * pitch + outerX * pixel;
    const size_t outRow = e * pixelSize;
    for (size_t r = 0; r < e; ++r, row += outer, out += outRow) {
        if (inner == pixel)
            std::memcpy(out, row, outRow);  // a source row read left to right
        else
            CopyPixels(row, inner, e, pixelSize, out);
    }
}

int TextureCache::EnvMapConvertor::ConvertBuffer(const void* pixels, unsigned pixelSize, unsigned width,
                                                 unsigned height, const void** out, bool zUp) {
    if (!out) return eEnvMapOther;
    const uint64_t w = width, h = height;
    if (w == 2 * h) {
        *out = pixels;
        return eEnvMapTwoToOne;
    }
    if (w == h) {
        *out = pixels;
        return eEnvMapSquare;
    }
    *out = nullptr;
    bool horizontal;
    if (w * 4 == h * 3)
        horizontal = false;
    else if (w * 3 == h * 4)
        horizontal = true;
    else
        return eEnvMapOther;
    if (!pixels || pixelSize == 0) return eEnvMapOther;
    const Tables t = Init(zUp, horizontal);
    const uint64_t e = horizontal ? w / 4 : h / 4;
    const uint64_t faceBytes = e * e * pixelSize;
    const uint64_t rowBytes = e * static_cast<uint64_t>(t.facesPerRow) * pixelSize;
    if (e == 0 || faceBytes > (SIZE_MAX / 6)) return eEnvMapOther;
    auto* faces = new (std::nothrow) unsigned char[static_cast<size_t>(faceBytes * 6)];
    if (!faces) return eEnvMapOther;
    const auto* cross = static_cast<const unsigned char*>(pixels);
    for (int i = 0; i < 6; ++i) {
        const int f = t.faceOrder[i];
        const unsigned char* face = cross + static_cast<size_t>(t.faceRow[f] * e) * rowBytes +
                                    static_cast<size_t>(t.faceColumn[f] * e) * pixelSize;
        const Walk& walk = t.walks[f];
        const bool swap = zUp && f <= 1;
        ConvertCrossFace(face, static_cast<size_t>(rowBytes), pixelSize, static_cast<size_t>(e), walk.startX,
                         walk.startY, swap ? walk.bx : walk.ax, swap ? walk.by : walk.ay, swap ? walk.ax : walk.bx,
                         swap ? walk.ay : walk.by, faces + static_cast<size_t>(faceBytes) * static_cast<size_t>(i));
    }
    *out = faces;
    return eEnvMapCube;
}

}  // namespace VRX::Devices
