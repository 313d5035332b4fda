// Environment-image shapes and the conversion of cube crosses into six faces,
// checked against a plain walk over the cross written out here.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "vrx/devices/caches/TextureCache.h"

namespace {

using VRX::Devices::ETextureType;
using VRX::Devices::TextureCache;
using Convertor = TextureCache::EnvMapConvertor;

TEST(EnvMapShapes, ClassesByRatioAndType) {
    struct Case {
        int width, height, type, expected;
    } const cases[] = {
        {768, 1024, 3, 4},  {1024, 768, 3, 5}, {1025, 768, 3, 5}, {2048, 1024, 3, 3}, {4096, 1024, 3, 2},
        {512, 512, 3, 1},   {800, 600, 5, 6},  {800, 601, 3, 5},  {700, 600, 3, 7},  {512, 512, 6, 7},
        {512, 0, 3, 7},     {0, 0, 5, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureCache::GetEnvMapType(c.width, c.height, static_cast<ETextureType>(c.type)), c.expected)
            << c.width << "x" << c.height << " type " << c.type;
}

TEST(CubeCross, UnconvertedShapes) {
    const unsigned char pixels[64] = {};
    const void* out = &out;
    EXPECT_EQ(Convertor::ConvertBuffer(pixels, 4, 8, 4, &out, false), 3);
    EXPECT_EQ(out, pixels);
    EXPECT_EQ(Convertor::ConvertBuffer(pixels, 4, 4, 4, &out, false), 1);
    EXPECT_EQ(out, pixels);
    // Within 1% of 4:3 but not exact: left as it is.
    EXPECT_EQ(Convertor::ConvertBuffer(pixels, 4, 1025, 768, &out, false), 7);
    EXPECT_EQ(out, nullptr);
    // 0xAAAAAAAC x 3 wraps to 4 = 1 x 4 in 32 bits: no cross, nothing allocated.
    EXPECT_EQ(Convertor::ConvertBuffer(pixels, 4, 0xAAAAAAACu, 1, &out, false), 7);
}

// Where output pixel (r, c) of a face comes from inside its e by e source
// face, by the walk's name.
enum class Walk { Straight, HalfTurn, MirrorX, MirrorY, Transposed, AntiTransposed };

void SourceOf(Walk walk, int e, int r, int c, int& y, int& x) {
    switch (walk) {
        case Walk::Straight: y = r, x = c; break;
        case Walk::HalfTurn: y = e - 1 - r, x = e - 1 - c; break;
        case Walk::MirrorX: y = r, x = e - 1 - c; break;
        case Walk::MirrorY: y = e - 1 - r, x = c; break;
        case Walk::Transposed: y = c, x = r; break;
        case Walk::AntiTransposed: y = e - 1 - c, x = e - 1 - r; break;
    }
}

struct Layout {
    bool horizontal, zUp;
    int face[6];  // source face of each output slot
    int column[6], row[6];  // of each output slot's source face
    Walk walk[6];
};

const Layout kLayouts[] = {
    {true, false, {0, 1, 2, 3, 4, 5}, {1, 1, 0, 2, 1, 3}, {0, 2, 1, 1, 1, 1},
     {Walk::Straight, Walk::Straight, Walk::Straight, Walk::Straight, Walk::Straight, Walk::HalfTurn}},
    {false, false, {0, 1, 2, 3, 4, 5}, {0, 2, 1, 1, 1, 1}, {1, 1, 0, 2, 1, 3},
     {Walk::MirrorX, Walk::MirrorX, Walk::MirrorX, Walk::MirrorX, Walk::MirrorX, Walk::MirrorY}},
    // z-up: slots take faces 1, 0, 4, 5, 2, 3; faces 0 and 1 walk with their steps swapped.
    {false, true, {1, 0, 4, 5, 2, 3}, {2, 0, 1, 1, 1, 1}, {1, 1, 1, 3, 0, 2},
     {Walk::Transposed, Walk::AntiTransposed, Walk::MirrorY, Walk::MirrorY, Walk::MirrorY, Walk::MirrorX}},
    {true, true, {1, 0, 4, 5, 2, 3}, {1, 1, 1, 3, 0, 2}, {2, 0, 1, 1, 1, 1},
     {Walk::Transposed, Walk::Transposed, Walk::Straight, Walk::HalfTurn, Walk::Straight, Walk::Straight}},
};

TEST(CubeCross, FacesMatchAPlainWalk) {
    std::mt19937 random(125);
    for (const Layout& layout : kLayouts) {
        for (unsigned pixelSize : {1u, 2u, 3u, 4u, 8u, 12u, 16u}) {
            const int e = 1 + static_cast<int>(random() % 9);
            const int width = layout.horizontal ? 4 * e : 3 * e;
            const int height = layout.horizontal ? 3 * e : 4 * e;
            std::vector<unsigned char> cross(static_cast<size_t>(width) * height * pixelSize);
            for (auto& b : cross) b = static_cast<unsigned char>(random());
            const void* out = nullptr;
            ASSERT_EQ(Convertor::ConvertBuffer(cross.data(), pixelSize, width, height, &out, layout.zUp), 6);
            const auto* faces = static_cast<const unsigned char*>(out);
            for (int slot = 0; slot < 6; ++slot)
                for (int r = 0; r < e; ++r)
                    for (int c = 0; c < e; ++c) {
                        int y, x;
                        SourceOf(layout.walk[slot], e, r, c, y, x);
                        const size_t source = (static_cast<size_t>(layout.row[slot] * e + y) * width +
                                               static_cast<size_t>(layout.column[slot] * e + x)) * pixelSize;
                        const size_t target = ((static_cast<size_t>(slot) * e + r) * e + c) * pixelSize;
                        ASSERT_EQ(std::memcmp(faces + target, cross.data() + source, pixelSize), 0)
                            << "layout " << layout.horizontal << layout.zUp << " slot " << slot << " r " << r
                            << " c " << c;
                    }
            delete[] faces;
        }
    }
}

TEST(CubeCross, ZeroPixelSizeIsNotConverted) {
    const unsigned char pixels[12] = {};
    const void* out = &out;
    EXPECT_EQ(Convertor::ConvertBuffer(pixels, 0, 4, 3, &out, false), 7);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
