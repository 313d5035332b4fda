// Wood rings: distance from the x axis of a noise-displaced point, with a
// ring profile that rises over 0.8 of the ring and falls over the last 0.17.

#include "vrx/devices/Resources/Procedural/WoodTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

WoodTexture::WoodTexture()
    : TwoColorTextureFunction(L"Wood", eVolume, {0.79f, 0.69f, 0.27f, 1.0f}, {0.51f, 0.32f, 0.05f, 1.0f}) {}

float WoodTexture::WoodNoise(float t) const {
    double a = std::fmod(static_cast<double>(t), 20.0);
    if (a < 0.0) a += 20.0;
    if (std::isnan(a)) a = 0.0;  // t infinite or not a number
    int i = static_cast<int>(a);
    // A tiny negative remainder plus 20 rounds to 20: stay on the last cell,
    // whose upper neighbour (index 20) repeats cell 0.
    if (i > 19) i = 19;
    const double f = a - i;
    const double g0 = gNoiseGenerator[i][0][0];
    const double g1 = gNoiseGenerator[i + 1][0][0];
    return static_cast<float>((g0 + f * (g1 - g0)) / 32768.0);
}

float WoodTexture::WoodSmoothStep(float edge0, float edge1, float x) const {
    if (x <= edge0) return 0.0f;
    if (x >= edge1) return 1.0f;
    return SmoothStep((x - edge0) / (edge1 - edge0));
}

float WoodTexture::WoodFactor(float x, float y, float z, float thickness) const {
    const float xs = x / thickness, ys = y / thickness, zs = z / thickness;
    const float x1 = xs + mRadialNoise * WoodNoise(xs);
    const float y1 = ys + mRadialNoise * WoodNoise(ys);
    const float z1 = zs + mRadialNoise * WoodNoise(zs);
    const float r = std::sqrt(y1 * y1 + z1 * z1);
    const float a = x1 * 0.25f;
    const float j = std::fmod(r + WoodNoise(r) + mAxialNoise * WoodNoise(a), 1.0f);
    return WoodSmoothStep(0.0f, 0.8f, j) - WoodSmoothStep(0.83f, 1.0f, j);
}

vec4<float> WoodTexture::Evaluate(const vec3<float>& p) const {
    const vec3<float> q = TransformPoint(mTransform, p);
    const float t = mThickness == 0.0f ? 0.0001f : mThickness;
    const float m = WoodFactor(q.x, q.y, q.z, t);
    return BlendFunctions(mColor1, mColor2, p, m, 0.0005f, 0.9995f, false, true);
}

bool WoodTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Wood_");
    builder.Add(mThickness);
    builder.Add(L"_");
    builder.Add(mRadialNoise);
    builder.Add(L"_");
    builder.Add(mAxialNoise);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
