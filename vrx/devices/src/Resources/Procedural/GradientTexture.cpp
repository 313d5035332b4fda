// Gradient ramp: shapes, thresholded noise and the colour-stop lookup.

#include "vrx/devices/Resources/Procedural/GradientTexture.h"

#include <cmath>
#include <cstdlib>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

const float GradientTexture::KNOTS[6] = {0.0f, 0.0f, 0.4f, 0.6f, 1.0f, 1.0f};

GradientTexture::GradientTexture() : ATextureFunction(L"Gradient", eTwoDimensional) {
    InitNoise();
}

bool GradientTexture::AddFlag(float position, const vec4<float>& colour, int interpolation) {
    if (!(position >= 0.0f && position <= 1.0f) || interpolation == 0) return false;
    return mFlags.Append(Flag{mFlags.Count(), position, colour, interpolation, eLinear, 0.0f});
}

int GradientTexture::CompareFlags(const void* a, const void* b) {
    const Flag& x = *static_cast<const Flag*>(a);
    const Flag& y = *static_cast<const Flag*>(b);
    if (x.position < y.position) return -1;
    if (x.position > y.position) return 1;
    return x.id - y.id;
}

void GradientTexture::StartEvaluationImp(const vec2<int>&, AVirtualDevice&) {
    const int count = mFlags.Count();
    if (count > 1) std::qsort(mFlags.Items(), static_cast<size_t>(count), sizeof(Flag), CompareFlags);
    for (int i = 0; i + 1 < count; ++i) {
        Flag& flag = mFlags[i];
        const float span = mFlags[i + 1].position - flag.position;
        flag.inverseSpan = span > 0.0f ? 1.0f / span : 0.0f;
        flag.effectiveInterpolation = mInterpolation != 0 ? mInterpolation : flag.interpolation;
    }
    mNoiseSmoothWidth = (mNoiseHigh - mNoiseLow) * mNoiseSmooth * 0.5f;
}

float GradientTexture::ComputeGradient(const vec2<float>& uv) const {
    const float u = uv.x, v = uv.y;
    float t;
    switch (mGradientType) {
        case 0:
            t = v > 0.0f ? (u * u / v) * v : u;
            break;
        case 1:
            t = std::fmin(std::fmax(2.0f * std::fabs(u - 0.5f), 2.0f * std::fabs(v - 0.5f)), 1.0f);
            break;
        case 2:
            t = std::sqrt((u - v) * (u - v) + (v - u) * (v - u));
            break;
        case 7:
            if (u > 0.0f) {
                t = v / u;
                if (t > 1.0f && v > 0.0f) t = u / v;
                t = std::fmin(t, 1.0f);
            } else {
                t = u;
            }
            break;
        case 8: {
            const float dx = u - 0.5f, dy = v - 0.5f;
            t = std::fmin(2.0f * std::sqrt(dx * dx + dy * dy), 1.0f);
            break;
        }
        case 9: {
            const float dx = u - 0.5f, dy = v - 0.5f;
            const float length = std::sqrt(dx * dx + dy * dy);
            float a = length == 0.0f ? dy : std::acos(dy / length);
            if (dx > 0.0f) a = 6.2831855f - a;
            t = std::fmin(a / 6.2831855f, 1.0f);
            break;
        }
        case 10: {
            const float length = std::sqrt(u * u + v * v);
            const float a = length == 0.0f ? v : std::acos(v / length);
            t = std::fmin(a / 1.5707964f, 1.0f);
            break;
        }
        case 11: {
            const float m = std::fmin(2.0f * std::fabs(u - 0.5f), 2.0f * std::fabs(v - 0.5f));
            t = m < 1.0f ? 1.0f - m : 0.0f;
            break;
        }
        default:
            t = u;
            break;
    }
    return t;
}

float GradientTexture::ComputeNoise(const vec2<float>& ab) const {
    const vec3<float> q{ab.x, ab.y, mNoisePhase};
    float n;
    switch (mNoiseType) {
        case 0:
            n = Noise3D(q);
            break;
        case 1:
            n = NoiseSum3D(q, mNoiseLevels, false);
            break;
        case 2:
            n = NoiseSum3D(q, mNoiseLevels, true);
            break;
        default:
            n = 0.0f;
            break;
    }
    const float e = (n + 1.0f) / 2.0f;
    const float lo = mNoiseLow, hi = mNoiseHigh, w = mNoiseSmoothWidth;
    float value;
    if (e <= lo - w) {
        value = lo;
    } else if (e >= hi + w) {
        value = hi;
    } else if (e >= lo + w && e <= hi - w) {
        value = e;
    } else if (e > lo - w && e < lo + w) {
        const float s = (e - (lo - w)) / (2.0f * w);
        value = lo + s * s * w;
    } else {
        const float s = (hi + w - e) / (2.0f * w);
        value = hi - s * s * w;
    }
    return 2.0f * value - 1.0f;
}

vec4<float> GradientTexture::ComputeColor(float t) const {
    const int count = mFlags.Count();
    if (count == 0) return kTransparentBlack;
    if (t < mFlags[0].position) return mFlags[0].colour;
    if (t >= mFlags[count - 1].position) return mFlags[count - 1].colour;
    for (int i = 0; i + 1 < count; ++i) {
        const Flag& a = mFlags[i];
        const Flag& b = mFlags[i + 1];
        if (!(a.position <= t && t < b.position)) continue;
        float s = (t - a.position) * a.inverseSpan;
        switch (a.effectiveInterpolation) {
            case eEase:
                s = std::pow(s, std::log(0.35f) / std::log(0.5f));
                break;
            case eSmooth:
                s = spline(s, 6, KNOTS);
                break;
            case eEaseOut:
                s = std::pow(s, std::log(0.65f) / std::log(0.5f));
                break;
            case eSolid:
                return a.colour;
            default:
                break;
        }
        return Mix(a.colour, b.colour, s);
    }
    // Flags not yet sorted by a bake: the last stop.
    return mFlags[count - 1].colour;
}

vec4<float> GradientTexture::Evaluate(const vec3<float>& p) const {
    vec2<float> uv = TexCoords(mTransform, p);
    if (!WrapCoordinate(uv.x, mRepeatX) || !WrapCoordinate(uv.y, mRepeatY)) return kTransparentBlack;
    float t = ComputeGradient(uv);
    if (mNoiseAmount > 0.0f)
        t +=
            mNoiseAmount * ComputeNoise({uv.x * 20.0f / mNoiseSize + 1.0f, uv.y * 20.0f / mNoiseSize + 1.0f});
    return ComputeColor(Clamp01(t));
}

bool GradientTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Gradient_");
    builder.Add(mGradientType);
    builder.Add(L"_");
    builder.Add(mInterpolation);
    builder.Add(L"_");
    builder.Add(mNoiseType);
    for (float value : {mNoiseAmount, mNoiseSize, mNoiseLow, mNoiseHigh, mNoiseSmooth, mNoiseSmoothWidth,
                        mNoiseLevels, mNoisePhase}) {
        builder.Add(L"_");
        builder.Add(value);
    }
    for (int i = 0; i < mFlags.Count(); ++i) {
        const Flag& flag = mFlags[i];
        builder.Add(L"(");
        builder.Add(flag.id);
        builder.Add(L"_");
        builder.Add(flag.position);
        builder.Add(L"_");
        builder.Add(flag.colour);
        builder.Add(L"_");
        builder.Add(flag.interpolation);
        builder.Add(L"_");
        builder.Add(flag.effectiveInterpolation);
        builder.Add(L"_");
        builder.Add(flag.inverseSpan);
        builder.Add(L")");
    }
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
