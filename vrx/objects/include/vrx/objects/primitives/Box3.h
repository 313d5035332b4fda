#pragma once
// Box3: a single-precision box of six floats, minimum x, y, z then maximum
// x, y, z, as model boxes of render geometry are stored.

namespace VRX::Objects {

struct Box3 {
    float mMin[3] = {2.0e30f, 2.0e30f, 2.0e30f};
    float mMax[3] = {-2.0e30f, -2.0e30f, -2.0e30f};
    // Empty while the minimum x is above 1e30 and the maximum x below -1e30.
    bool IsEmpty() const { return mMin[0] > 1e30f && mMax[0] < -1e30f; }
    void MakeEmpty() { *this = Box3(); }
    void Include(float x, float y, float z) {
        const float p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            if (p[i] < mMin[i]) mMin[i] = p[i];
            if (p[i] > mMax[i]) mMax[i] = p[i];
        }
    }
};

}  // namespace VRX::Objects
