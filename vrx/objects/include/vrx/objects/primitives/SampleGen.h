#pragma once
// Sample generators: sequences of sample positions in [0, 1] or the unit
// square, one per NextSample call, for sample-point sets and jittered
// patterns. Named prototypes (their names interned at construction) that
// consumers clone. Usual cycle: TotalSampleCount(n), Reset(), then
// NextSample until it answers false.

#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Random.h"

namespace VRX::Objects {

class ISampleGenerator : public IPlugInObject, public AAttachable {
public:
    // The samplers' category: none.
    static UString* mCategory;
};

class ASampleGenerator : public ISampleGenerator, public HeapOperators {
public:
    static constexpr int kMaxSeeds = 4;

    ASampleGenerator();
    ASampleGenerator(const ASampleGenerator& other);
    ASampleGenerator& operator=(const ASampleGenerator&) = delete;
    ~ASampleGenerator() override;

    UString* SuperClass() const override { return mCategory; }
    virtual void Delete() = 0;
    virtual ARandomGenerator* RandomGenerator() const { return mRandom; }
    // Replaces the pointer; the previous generator is not deleted here (the
    // sampler deletes the one it holds when it is destroyed).
    virtual void RandomGenerator(ARandomGenerator* generator) { mRandom = generator; }
    virtual int Dimension() const = 0;
    // Keeps at most 4 seeds; a negative count or null seeds count as none.
    virtual void SetSeeds(int count, unsigned int* seeds);
    virtual int GetSeeds(int count, unsigned int* out) const;
    virtual void Reset();
    virtual int TotalSampleCount() const { return mTotalSampleCount; }
    virtual void TotalSampleCount(int n) { mTotalSampleCount = n; }
    virtual bool NextSample(float* out) = 0;
    IClone* Clone() const override = 0;

protected:
    // Creates the own multiply-with-carry generator and stores its seeds.
    void OwnRandomGenerator();
    // ((u1 + ... + um) / m - 0.5) * amount, summed in single precision.
    float Offset(float amount, int draws) const;

    ARandomGenerator* mRandom;
    unsigned int mSeeds[kMaxSeeds];
    int mSeedCount;
    int mTotalSampleCount;
};

#define VRX_SAMPLER_COMMON(Class)                          \
    Class();                                               \
    Class(const Class& other) = default;                   \
    void Delete() override { delete this; }                \
    IClone* Clone() const override;                        \
    void Reset() override;                                 \
    bool NextSample(float* out) override;

class UniformSampler1 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(UniformSampler1)
    int Dimension() const override { return 1; }

private:
    float mCounter = -1.0f;
    // The sample index beside the float counter: a float stops counting at
    // 2^24, the index ends the sequence after n samples however large n is.
    long long mIndex = -1;
};

class JitteredSampler1 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(JitteredSampler1)
    int Dimension() const override { return 1; }
    float Jitter() const { return Offset(mJitterAmount, mDrawsPerJitter); }

private:
    float mJitterAmount = 1.0f;
    int mDrawsPerJitter = 1;
    int mSampleIndex = -1;
};

class UniformSampler2 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(UniformSampler2)
    int Dimension() const override { return 2; }

protected:
    void ResetGrid();
    bool Advance();

    int mGridSize = 0;
    float mStep = 0.0f, mX = 0.0f, mY = 0.0f;
};

class RandomSampler2 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(RandomSampler2)
    int Dimension() const override { return 2; }
    float Jitter() const { return Offset(mJitterAmount, mDrawsPerJitter) + 0.5f; }

private:
    float mJitterAmount = 1.0f;
    int mDrawsPerJitter = 1;
    int mSampleIndex = -1;
};

class JitteredSampler2 : public UniformSampler2 {
public:
    VRX_SAMPLER_COMMON(JitteredSampler2)
    float Jitter() const { return Offset(mJitterAmount, mDrawsPerJitter) * mStep; }

private:
    float mJitterAmount = 1.0f;
    int mDrawsPerJitter = 1;
};

class HammersleySampler2 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(HammersleySampler2)
    int Dimension() const override { return 2; }

private:
    float mStep = 0.0f, mX = 0.0f;
    long long mSequenceIndex = 0;
};

class HaltonSampler2 : public ASampleGenerator {
public:
    VRX_SAMPLER_COMMON(HaltonSampler2)
    int Dimension() const override { return 2; }

private:
    long long mSequenceIndex = 0;
};

#undef VRX_SAMPLER_COMMON

// The radical inverse of v >= 1 in base 2 or 3 (0 for v < 1).
double RadicalInverse(long long v, int base);

}  // namespace VRX::Objects
