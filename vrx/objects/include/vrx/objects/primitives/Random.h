#pragma once
// Pluggable random number generators: ARandomGenerator, and Marsaglia's
// multiply-with-carry generator of two 16-bit lag-1 streams (multipliers
// 18000 and 30903).

#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {

class ARandomGenerator {
public:
    virtual ~ARandomGenerator() = default;
    virtual void SetSeeds(int count, unsigned int* seeds) = 0;
    virtual int GetSeeds(int count, unsigned int* seeds) const = 0;
    virtual unsigned int RandomInt() = 0;
    // A value in [0, 1).
    virtual double Random() = 0;
    // A new generator of the same kind and state (owned by the caller).
    virtual ARandomGenerator* CloneGenerator() const = 0;
};

class RandomGeneratorDMC16 : public ARandomGenerator, public HeapOperators {
public:
    static constexpr unsigned int kDefaultSeed1 = 0x1f123bb5u;
    static constexpr unsigned int kDefaultSeed2 = 0x159a55e5u;

    // A count of 0 or less, or null seeds, restore the default pair.
    void SetSeeds(int count, unsigned int* seeds) override;
    // Writes up to two seeds; always answers 2.
    int GetSeeds(int count, unsigned int* seeds) const override;
    unsigned int RandomInt() override;
    double Random() override { return RandomInt() * 2.3283064365386963e-10; }
    ARandomGenerator* CloneGenerator() const override;

private:
    unsigned int mSeed1 = kDefaultSeed1;
    unsigned int mSeed2 = kDefaultSeed2;
};

}  // namespace VRX::Objects
