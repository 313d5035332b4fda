// Solid smoke texture.

#include "vrx/devices/Resources/Procedural/SmokeTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

SmokeTexture::SmokeTexture()
    : TwoColorTextureFunction(L"Smoke", eVolume, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}) {
    InitNoise();
    Rand15 random(34147);
    for (int k = 0; k < kMaxOctaves; ++k)
        for (int axis = 0; axis < 3; ++axis)
            mOffsets[axis][k] = static_cast<float>(random.Next()) / 16384.0f - 1.0f;
}

float SmokeTexture::OctaveSum(float x, float y, float z) const {
    const float s = mSize == 0.0f ? 1.0f : mSize;
    const vec3<float> t = TransformPoint(mTransform, {x, y, z});
    vec3<float> q{t.x / s, t.y / s, t.z / s};
    float sum = 0.0f, d = 1.0f, w = 1.0f;
    for (int k = 0; k < kMaxOctaves && static_cast<float>(k) < mOctaves; ++k) {
        const float shift = mPhase * d;
        sum += std::fabs(Noise3D({q.x + shift * mOffsets[0][k], q.y + shift * mOffsets[1][k],
                                  q.z + shift * mOffsets[2][k]})) /
               w;
        q = {q.x * 2.0f, q.y * 2.0f, q.z * 2.0f};
        d *= 2.4f;
        w *= 2.0f;
    }
    return sum;
}

float SmokeTexture::SmokeFactor(float x, float y, float z) const {
    const float sum = OctaveSum(x, y, z);
    return sum > 1.0f ? 1.0f : std::pow(sum, mExponent);
}

vec4<float> SmokeTexture::Evaluate(const vec3<float>& p) const {
    const float sum = OctaveSum(p.x, p.y, p.z);
    if (sum > 1.0f) return mColor2->Evaluate(p);
    const float m = std::pow(sum, mExponent);
    return BlendFunctions(mColor1, mColor2, p, m, 0.0f, 1.0f, true, true);
}

bool SmokeTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Smoke_");
    for (float value : {mSize, mOctaves, mExponent, mPhase}) {
        builder.Add(value);
        builder.Add(L"_");
    }
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
