// Marble veins: a band index from noise plus a linear ramp along x, taken
// modulo 17, picks a light body, dark veins or a graded band.

#include "vrx/devices/Resources/Procedural/MarbleTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

MarbleTexture::MarbleTexture()
    : TwoColorTextureFunction(L"Marble", eVolume, {0.2f, 0.2f, 0.1f, 1.0f}, {0.82f, 0.82f, 0.6f, 1.0f}) {
    InitNoise();
}

float MarbleTexture::MarbleFactor(const vec3<float>& q) const {
    const float b =
        7.0f * ClippedNoise({q.x / 100.0f, q.y / 200.0f, q.z / 200.0f}) + (q.x + 10000.0f) * mVeinWidth;
    const int whole = TruncCell(b);
    const int k = whole % 17;
    if (k <= 3) return 0.7f + 0.2f * ClippedNoise({q.x / 70.0f, q.y / 50.0f, q.z / 50.0f});
    const float c = ClippedNoise({q.x / 100.0f, q.y / 100.0f, q.x / 100.0f});
    if (k >= 9 && k <= 11) return (c + 1.0f) * 0.2f;
    const float w = b - 17.0f * static_cast<float>(whole / 17);
    return std::fabs(w - 10.5f) * 0.1538462f * 0.3f + 0.4f + 0.2f * c;
}

vec4<float> MarbleTexture::Evaluate(const vec3<float>& p) const {
    const float s = mSize == 0.0f ? 5e6f : 500.0f / mSize;
    const vec3<float> t = TransformPoint(mTransform, p);
    const float m = MarbleFactor({t.x * s, t.y * s, t.z * s});
    return BlendFunctions(mColor1, mColor2, p, m, 0.0005f, 0.9995f, false, true);
}

bool MarbleTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Marble_");
    builder.Add(mVeinWidth);
    builder.Add(L"_");
    builder.Add(mSize);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
