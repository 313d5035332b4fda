// Solid noise texture.

#include "vrx/devices/Resources/Procedural/NoiseTexture.h"

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

NoiseTexture::NoiseTexture()
    : TwoColorTextureFunction(L"Noise", eVolume, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}) {
    InitNoise();
}

float NoiseTexture::NoiseFactor(const vec3<float>& p) const {
    const vec3<float> t = TransformPoint(mTransform, p);
    const vec3<float> q{t.x / mSize, t.y / mSize, t.z / mSize};
    float n;
    switch (mNoiseType) {
        case eRegular:
            n = (Noise4D(q, mPhase) + 1.0f) / 2.0f;
            break;
        case eFractal:
            n = (NoiseSum4D(q, mPhase, mLevels, false) + 1.0f) / 2.0f;
            break;
        case eTurbulence:
            n = NoiseSum4D(q, mPhase, mLevels, true);
            break;
        default:
            n = 0.0f;
            break;
    }
    if (mLow != mHigh) {
        if (n < mLow)
            n = 0.0f;
        else if (n > mHigh)
            n = 1.0f;
        else
            n = (n - mLow) / (mHigh - mLow);
    }
    return n;
}

vec4<float> NoiseTexture::Evaluate(const vec3<float>& p) const {
    const float m = NoiseFactor(p);
    return Mix(mColor1->Evaluate(p), mColor2->Evaluate(p), m);
}

bool NoiseTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Noise_");
    builder.Add(mNoiseType);
    for (float value : {mSize, mLow, mHigh, mLevels, mPhase}) {
        builder.Add(L"_");
        builder.Add(value);
    }
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
