#pragma once
// A solid texture that colours space by the distance to randomly scattered
// feature points (Worley's cellular basis): three colours ramped by the
// nearest distance or by the gap between the two nearest, optionally summed
// over octaves. Distances are squared Euclidean distances throughout.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Devices {

// Added to every point before the cellular lattice is consulted.
extern const vec3<float> ptOffset;

class CellularTexture : public TwoColorTextureFunction {
public:
    CellularTexture();
    ~CellularTexture() override;

    int SubTextureCount() const override { return 3; }
    ATextureFunction* SubTextureFunction(int index) const override;
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    void Size(float size) { mSize = size; }
    bool Color3(ATextureFunction* function) { return AssignSubTexture(mColor3, function); }

    // The n (1 or 2) nearest squared feature distances around q, ascending,
    // and in ids[0] the id of the nearest point.
    void CellFunction(const vec3<float>& q, int n, float* distances, int* ids) const;
    // The octave sum of CellFunction at frequencies ratio^k, each octave's
    // distances divided by its frequency; a fractional last octave is weighted.
    void FractalCellFunction(const vec3<float>& q, float iterations, float ratio, int n, float* distances,
                             int* ids) const;

    // Builds the process-wide tables once (also done by the constructor).
    static void InitializeTables();
    // Cumulative Poisson distribution with mean 3 (point counts per cube).
    static float pointProbs[9];
    // Draws of the 15-bit generator seeded with 1, divided by 32767.
    static float randTable[10000];
    static bool cellularInitialized;

    float mVariation = 0.0f;
    float mVariationOffset = 1.0f;
    float mSize = 1.0f;
    float mSpread = 0.5f;
    float mLowToMid = 0.5f;
    float mMidToHigh = 0.5f;
    float mLow = 0.0f;
    float mMid = 0.5f;
    float mHigh = 1.0f;
    int mType = 0;
    bool mFractal = false;
    float mIterations = 3.0f;
    float mRoughness = 0.0f;
    ATextureFunction* mColor3;
};

// Inserts the feature points of the lattice cube (ix, iy, iz) into the sorted
// list of the n nearest squared distances to q (with their ids).
void CellDistance(const vec3<float>& q, int ix, int iy, int iz, int n, float* distances, bool* filled,
                  int* ids);

}  // namespace VRX::Devices
