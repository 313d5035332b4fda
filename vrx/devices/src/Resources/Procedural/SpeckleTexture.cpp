// Solid speckle texture.

#include "vrx/devices/Resources/Procedural/SpeckleTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

namespace {

// Past this many octaves the frequency leaves float range and every further
// octave adds exactly 0: a huge count stops there instead of looping.
constexpr int kMaxSpeckleOctaves = 160;

}  // namespace

SpeckleTexture::SpeckleTexture()
    : TwoColorTextureFunction(L"Speckle", eVolume, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}) {
    InitNoise();
}

void SpeckleTexture::Size(float size) {
    mSize = size < 1.5f ? 1.5f : size;
}

float SpeckleTexture::SpeckleFactor(const vec3<float>& q) const {
    float sum = 0.0f, f = 1.0f;
    const int octaves = mOctaves < kMaxSpeckleOctaves ? mOctaves : kMaxSpeckleOctaves;
    for (int k = 0; k < octaves; ++k) {
        sum += ClippedNoise({q.x * f, q.y * f, q.z * f}) / f;
        f *= 2.0f;
    }
    return sum;
}

vec4<float> SpeckleTexture::Evaluate(const vec3<float>& p) const {
    if (mOctaves < 1) return mColor1->Evaluate(p);
    const float s = mSize == 0.0f ? 1e5f : 10.0f / mSize;
    const vec3<float> t = TransformPoint(mTransform, p);
    const float m = SpeckleFactor({t.x * s, t.y * s, t.z * s});
    return BlendFunctions(mColor1, mColor2, p, m, 0.0f, 1.0f, true, true);
}

bool SpeckleTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Speckle_");
    builder.Add(mSize);
    builder.Add(L"_");
    builder.Add(mOctaves);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
