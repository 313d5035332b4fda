// Wave texture: seeded wave centres on a sphere (or circle) of radius
// `mSize`, each with its own wavelength and phase weight.

#include "vrx/devices/Resources/Procedural/WaveTexture.h"

#include <cmath>
#include <new>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

namespace {

constexpr double kTwoPi = 6.283185307179586;

float Length(const vec3<float>& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

WaveTexture::WaveTexture()
    : TwoColorTextureFunction(L"Wave", eVolume, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}) {
    InitializeWaveData();
}

void WaveTexture::Size(float size) {
    mSize = size;
    InitializeWaveData();
}

void WaveTexture::Count(int count) {
    if (count > 0) mCount = count;
    InitializeWaveData();
}

void WaveTexture::Seed(int seed) {
    mSeed = seed;
    InitializeWaveData();
}

void WaveTexture::WaveLengthMin(float length) {
    if (length > 0.0f) mWaveLengthMin = length;
    InitializeWaveData();
}

void WaveTexture::WaveLengthMax(float length) {
    if (length > 0.0f) mWaveLengthMax = length;
    InitializeWaveData();
}

void WaveTexture::Distribution(DistributionType distribution) {
    mDistribution = distribution;
    InitializeWaveData();
}

void WaveTexture::InitializeWaveData() {
    mWaves.Clear();
    Rand15 random(static_cast<uint32_t>(mSeed));
    const auto component = [&random] { return static_cast<float>(random.Next()) / 16384.0f - 1.0f; };
    for (int i = 0; i < mCount; ++i) {
        vec3<float> h;
        h.x = component();
        h.y = mDistribution == 0 ? component() : 0.0f;
        h.z = component();
        const float t = static_cast<float>(random.Next()) / 32768.0f;
        const float length = Length(h);
        // A direction of length 0 leaves the centre at the origin.
        const float scale = length > 0.0f ? mSize / length : 0.0f;
        PerWaveData wave;
        wave.centre = {h.x * scale, h.y * scale, h.z * scale};
        wave.wavelength = mWaveLengthMin + t * (mWaveLengthMax - mWaveLengthMin);
        wave.weight = std::sqrt(mWaveLengthMax / wave.wavelength);
        bool appended = false;
        try {
            appended = mWaves.Append(wave);
        } catch (const std::bad_alloc&) {
            appended = false;
        }
        (void)appended;  // a wave the list cannot hold is skipped
    }
}

float WaveTexture::Swave(const vec3<float>& q, float weight) const {
    return static_cast<float>((std::sin((Length(q) - weight * mPhase) * kTwoPi) + 1.0) / 2.0);
}

float WaveTexture::WaveFactor(const vec3<float>& q) const {
    const int n = mCount < 1 ? 1 : mCount;
    const int records = n < mWaves.Count() ? n : mWaves.Count();
    double sum = 0.0;
    for (int i = 0; i < records; ++i) {
        const PerWaveData& wave = mWaves[i];
        const vec3<float> d{q.x - wave.centre.x, q.y - wave.centre.y, q.z - wave.centre.z};
        const double distance = Length(d) / wave.wavelength;
        const double s = std::sin((distance - static_cast<double>(wave.weight) * mPhase) * kTwoPi);
        sum += (s + 1.0) / 2.0 * wave.wavelength / mWaveLengthMax;
    }
    return static_cast<float>(sum * mAmplitude / n);
}

vec4<float> WaveTexture::Evaluate(const vec3<float>& p) const {
    const float m = WaveFactor(TransformPoint(mTransform, p));
    return BlendFunctions(mColor1, mColor2, p, m, 0.0f, 1.0f, true, true);
}

bool WaveTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Wave_");
    builder.Add(mSize);
    builder.Add(L"_");
    builder.Add(mCount);
    for (float value : {mWaveLengthMin, mWaveLengthMax, mAmplitude, mPhase}) {
        builder.Add(L"_");
        builder.Add(value);
    }
    builder.Add(L"_");
    builder.Add(mDistribution);
    builder.Add(L"_");
    builder.Add(mSeed);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
