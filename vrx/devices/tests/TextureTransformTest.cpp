// Texture placement matrices and the sRGB-to-linear conversion.

#include <gtest/gtest.h>

#include <cmath>

#include "vrx/devices/Resources/Bitmaps/TextureTransform.h"

namespace {

using namespace VRX::Devices;
using VRX::mat4;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

void ExpectRows(const mat4<float>& m, const float (&rows)[16]) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], rows[i], 1e-6f) << "element " << i;
}

// Applies m to the row vector (x, y, 0, 1).
vec2<float> Apply(const mat4<float>& m, float x, float y) {
    return {x * m(0, 0) + y * m(1, 0) + m(3, 0), x * m(0, 1) + y * m(1, 1) + m(3, 1)};
}

constexpr float kQuarter = 1.5707963267948966f;

TEST(TextureTransform, TwoDimensionalPlacement) {
    ExpectRows(BuildTextureTransform(vec2<float>{0, 0}, vec3<float>{}, vec2<float>{1, 1}, vec3<float>{}),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ExpectRows(BuildTextureTransform(vec2<float>{0.1f, 0.2f}, vec3<float>{}, vec2<float>{2, 3}, vec3<float>{}),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, -0.2f, -0.6f, 0, 1});
    ExpectRows(BuildTextureTransform(vec2<float>{}, vec3<float>{}, vec2<float>{2, 3}, vec3<float>{0.5f, 0.5f, 0}),
               {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, -0.5f, -1.0f, 0, 1});
    const mat4<float> turn =
        BuildTextureTransform(vec2<float>{}, vec3<float>{0, 0, kQuarter}, vec2<float>{1, 1}, vec3<float>{0.5f, 0.5f, 0});
    ExpectRows(turn, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    // The pivot stays put; without a pivot (1, 0) turns to (0, 1).
    const vec2<float> pivot = Apply(turn, 0.5f, 0.5f);
    EXPECT_NEAR(pivot.x, 0.5f, 1e-6f);
    EXPECT_NEAR(pivot.y, 0.5f, 1e-6f);
    const vec2<float> q = Apply(
        BuildTextureTransform(vec2<float>{}, vec3<float>{0, 0, kQuarter}, vec2<float>{1, 1}, vec3<float>{}), 1, 0);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
}

TEST(TextureTransform, ThreeDimensionalPlacement) {
    ExpectRows(BuildTextureTransform(vec3<float>{0.1f, 0.2f, 0.3f}, vec3<float>{}, vec3<float>{1, 1, 1}),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0.3f, 1});
    // Offset first, then rotation about the origin, then scale.
    const mat4<float> m = BuildTextureTransform(vec3<float>{1, 0, 0}, vec3<float>{0, 0, kQuarter}, vec3<float>{2, 2, 2});
    const vec2<float> p = Apply(m, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
}

TEST(SRGBToLinear, TransferFunction) {
    EXPECT_DOUBLE_EQ(SRGBToLinear(0.04045), 0.04045 / 12.92);
    EXPECT_DOUBLE_EQ(SRGBToLinear(1.0), 1.0);
    EXPECT_NEAR(SRGBToLinear(0.5), 0.214041, 1e-6);
    EXPECT_DOUBLE_EQ(SRGBToLinear(-0.5), -0.5 / 12.92);
    const float half = 0.5f;
    EXPECT_EQ(SRGBToLinear(half),
              static_cast<float>(std::pow(static_cast<double>((0.5f + 0.055f) / 1.055f), 2.4000000953674316)));
    const vec4<float> c = SRGBToLinear(vec4<float>{0.5f, 1.0f, 0.0f, 0.5f});
    EXPECT_NEAR(c.x, 0.214041f, 1e-6f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_EQ(c.z, 0.0f);
    EXPECT_EQ(c.w, 0.5f);
    const vec4<double> d = SRGBToLinear(vec4<double>{0.5, 0.5, 0.5, 0.5});
    EXPECT_NEAR(d.x, 0.214041, 1e-6);
    EXPECT_EQ(d.w, 0.5);
    const vec3<float> e = SRGBToLinear(vec3<float>{0.5f, 0.5f, 0.5f});
    EXPECT_EQ(e.z, SRGBToLinear(half));
}

}  // namespace
