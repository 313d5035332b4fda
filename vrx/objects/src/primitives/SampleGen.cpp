// Sample generators.

#include "vrx/objects/primitives/SampleGen.h"

#include <cmath>

#include "vrx/objects/UString.h"

namespace VRX::Objects {

UString* ISampleGenerator::mCategory = nullptr;

double RadicalInverse(long long v, int base) {
    if (v < 1 || (base != 2 && base != 3)) return 0.0;
    double sum = 0.0, f = base == 2 ? 0.5 : 1.0 / 3.0;
    while (v > 0) {
        sum += double(v % base) * f;
        f = base == 2 ? f / 2.0 : f * 0.3333333333333333;
        v /= base;
    }
    return sum;
}

ASampleGenerator::ASampleGenerator() : mRandom(nullptr), mSeeds{}, mSeedCount(0), mTotalSampleCount(0) {}

// A clone owns its own random generator, in the source's state.
ASampleGenerator::ASampleGenerator(const ASampleGenerator& other)
    : ISampleGenerator(other),
      HeapOperators(other),
      mRandom(other.mRandom ? other.mRandom->CloneGenerator() : nullptr),
      mSeedCount(other.mSeedCount),
      mTotalSampleCount(other.mTotalSampleCount) {
    for (int i = 0; i < kMaxSeeds; ++i) mSeeds[i] = other.mSeeds[i];
}

ASampleGenerator::~ASampleGenerator() {
    delete mRandom;
}

void ASampleGenerator::OwnRandomGenerator() {
    mRandom = new RandomGeneratorDMC16();
    if (mRandom) mSeedCount = mRandom->GetSeeds(kMaxSeeds, mSeeds);
}

void ASampleGenerator::SetSeeds(int count, unsigned int* seeds) {
    if (count < 0 || !seeds) count = 0;
    if (count > kMaxSeeds) count = kMaxSeeds;
    mSeedCount = count;
    for (int i = 0; i < count; ++i) mSeeds[i] = seeds[i];
    if (mRandom) mRandom->SetSeeds(count, count > 0 ? seeds : nullptr);
}

int ASampleGenerator::GetSeeds(int count, unsigned int* out) const {
    const int n = mRandom ? mRandom->GetSeeds(0, nullptr) : 0;
    if (count > 0 && out) {
        const int copy = count < n ? count : n;
        for (int i = 0; i < copy && i < kMaxSeeds; ++i) out[i] = mSeeds[i];
    }
    return n;
}

void ASampleGenerator::Reset() {
    if (mRandom) mRandom->SetSeeds(mSeedCount, mSeeds);
}

float ASampleGenerator::Offset(float amount, int draws) const {
    if (!mRandom || draws < 1) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < draws; ++i) sum += static_cast<float>(mRandom->Random());
    return (sum / static_cast<float>(draws) - 0.5f) * amount;
}

#define VRX_SAMPLER_CLONE(Class)                \
    IClone* Class::Clone() const {              \
        return static_cast<IClone*>(new Class(*this)); \
    }

// ---- UniformSampler1 ------------------------------------------------------

UniformSampler1::UniformSampler1() {
    Name(Intern(L"UniformSampler1"));
}
VRX_SAMPLER_CLONE(UniformSampler1)

void UniformSampler1::Reset() {
    mCounter = -1.0f;
    mIndex = -1;
}

bool UniformSampler1::NextSample(float* out) {
    const long long n = mTotalSampleCount;
    if (mIndex + 1 >= n) {
        mIndex = n;  // stays exhausted
        return false;
    }
    ++mIndex;
    mCounter += 1.0f;
    if (!out) return true;
    if (n > 2)
        out[0] = static_cast<float>(mIndex) / static_cast<float>(n - 1);
    else
        out[0] = mIndex == 0 ? 0.0f : 1.0f;
    return true;
}

// ---- JitteredSampler1 -----------------------------------------------------

JitteredSampler1::JitteredSampler1() {
    Name(Intern(L"JitteredSampler1"));
    OwnRandomGenerator();
}
VRX_SAMPLER_CLONE(JitteredSampler1)

void JitteredSampler1::Reset() {
    mSampleIndex = -1;
    ASampleGenerator::Reset();
}

bool JitteredSampler1::NextSample(float* out) {
    if (mSampleIndex >= mTotalSampleCount - 1 || mSampleIndex == 0x7fffffff) return false;
    ++mSampleIndex;
    const float n = static_cast<float>(mTotalSampleCount);
    const float v = (static_cast<float>(mSampleIndex) + 0.5f) / n + Jitter();
    if (out) out[0] = v;
    return true;
}

// ---- UniformSampler2 ------------------------------------------------------

UniformSampler2::UniformSampler2() {
    Name(Intern(L"UniformSampler2"));
}
VRX_SAMPLER_CLONE(UniformSampler2)

void UniformSampler2::ResetGrid() {
    const float root = std::sqrt(static_cast<float>(mTotalSampleCount > 0 ? mTotalSampleCount : 0));
    int g = static_cast<int>(std::roundf(root));
    if (g < 1) g = 1;
    mGridSize = g;
    mStep = 1.0f / static_cast<float>(g);
    mX = -0.5f / static_cast<float>(g);
    mY = 0.5f / static_cast<float>(g);
}

bool UniformSampler2::Advance() {
    mX += mStep;
    if (mX > 1.0f) {
        mX = mGridSize > 0 ? 0.5f / static_cast<float>(mGridSize) : 0.0f;
        mY += mStep;
        if (mY > 1.0f) return false;
    }
    return true;
}

void UniformSampler2::Reset() {
    ResetGrid();
}

bool UniformSampler2::NextSample(float* out) {
    if (!Advance()) return false;
    if (out) {
        out[0] = mX;
        out[1] = mY;
    }
    return true;
}

// ---- RandomSampler2 -------------------------------------------------------

RandomSampler2::RandomSampler2() {
    Name(Intern(L"RandomSampler2"));
    OwnRandomGenerator();
}
VRX_SAMPLER_CLONE(RandomSampler2)

void RandomSampler2::Reset() {
    mSampleIndex = -1;
    ASampleGenerator::Reset();
}

bool RandomSampler2::NextSample(float* out) {
    if (mSampleIndex >= mTotalSampleCount - 1 || mSampleIndex == 0x7fffffff) return false;
    ++mSampleIndex;
    const float x = Jitter();
    const float y = Jitter();
    if (out) {
        out[0] = x;
        out[1] = y;
    }
    return true;
}

// ---- JitteredSampler2 -----------------------------------------------------

JitteredSampler2::JitteredSampler2() {
    Name(Intern(L"JitteredSampler2"));
    OwnRandomGenerator();
}
VRX_SAMPLER_CLONE(JitteredSampler2)

void JitteredSampler2::Reset() {
    ResetGrid();
    ASampleGenerator::Reset();
}

bool JitteredSampler2::NextSample(float* out) {
    if (!Advance()) return false;
    const float x = mX + Jitter();
    const float y = mY + Jitter();
    if (out) {
        out[0] = x;
        out[1] = y;
    }
    return true;
}

// ---- HammersleySampler2 ---------------------------------------------------

HammersleySampler2::HammersleySampler2() {
    Name(Intern(L"HammersleySampler2"));
}
VRX_SAMPLER_CLONE(HammersleySampler2)

void HammersleySampler2::Reset() {
    if (mTotalSampleCount <= 0) mTotalSampleCount = 1;
    mStep = 1.0f / static_cast<float>(mTotalSampleCount);
    mX = -0.5f * mStep;
    mSequenceIndex = static_cast<int>(mSeeds[0]);
}

bool HammersleySampler2::NextSample(float* out) {
    mX += mStep;
    if (mX > 1.0f) return false;
    const long long j = mSequenceIndex;
    mSequenceIndex = j + 1;
    if (out) {
        out[0] = mX;
        out[1] = j >= 0 ? static_cast<float>(RadicalInverse(j + 1, 2)) : 0.0f;
    }
    return true;
}

// ---- HaltonSampler2 -------------------------------------------------------

HaltonSampler2::HaltonSampler2() {
    Name(Intern(L"HaltonSampler2"));
}
VRX_SAMPLER_CLONE(HaltonSampler2)

void HaltonSampler2::Reset() {
    if (mTotalSampleCount <= 0) mTotalSampleCount = 1;
    mSequenceIndex = static_cast<int>(mSeeds[0]);
}

bool HaltonSampler2::NextSample(float* out) {
    const long long j = mSequenceIndex;
    if (j >= mTotalSampleCount) return false;
    mSequenceIndex = j + 1;
    if (out) {
        if (j < 0) {
            out[0] = out[1] = 0.0f;
        } else {
            out[0] = static_cast<float>(RadicalInverse(j + 1, 2));
            out[1] = static_cast<float>(RadicalInverse(j + 1, 3));
        }
    }
    return true;
}

}  // namespace VRX::Objects
