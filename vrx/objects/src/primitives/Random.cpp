// The multiply-with-carry random generator.

#include "vrx/objects/primitives/Random.h"

#include <new>

namespace VRX::Objects {

void RandomGeneratorDMC16::SetSeeds(int count, unsigned int* seeds) {
    if (count <= 0 || !seeds) {
        mSeed1 = kDefaultSeed1;
        mSeed2 = kDefaultSeed2;
        return;
    }
    mSeed1 = seeds[0];
    if (count >= 2) mSeed2 = seeds[1];
}

int RandomGeneratorDMC16::GetSeeds(int count, unsigned int* seeds) const {
    if (count > 0 && seeds) {
        seeds[0] = mSeed1;
        if (count >= 2) seeds[1] = mSeed2;
    }
    return 2;
}

unsigned int RandomGeneratorDMC16::RandomInt() {
    mSeed1 = 18000u * (mSeed1 & 0xFFFFu) + (mSeed1 >> 16);
    mSeed2 = 30903u * (mSeed2 & 0xFFFFu) + (mSeed2 >> 16);
    return (mSeed1 << 16) | (mSeed2 & 0xFFFFu);
}

ARandomGenerator* RandomGeneratorDMC16::CloneGenerator() const {
    RandomGeneratorDMC16* copy = new RandomGeneratorDMC16();
    if (copy) *copy = *this;
    return copy;
}

}  // namespace VRX::Objects
