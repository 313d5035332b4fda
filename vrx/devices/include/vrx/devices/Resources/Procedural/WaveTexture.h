#pragma once
// Solid waves: circular sine waves radiating from a few seeded random
// centres, like ripples on water, blending two colour functions by their
// normalised sum. Equal parameters always draw the same waves.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

class WaveTexture : public TwoColorTextureFunction {
public:
    // 0: centres in three dimensions; any other value: in the plane y = 0.
    using DistributionType = int;

    struct PerWaveData {
        vec3<float> centre;
        float wavelength;
        float weight;
    };
    using PerWaveDataList = VRX::Objects::_ArrayList<PerWaveData>;

    WaveTexture();

    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    // Each setter redraws the waves.
    void Size(float size);
    // Ignored unless greater than 0.
    void Count(int count);
    void Seed(int seed);
    // Ignored unless greater than 0.
    void WaveLengthMin(float length);
    void WaveLengthMax(float length);
    void Distribution(DistributionType distribution);

    // Redraws the wave records from the seed.
    void InitializeWaveData();
    // The normalised wave sum at q.
    float WaveFactor(const vec3<float>& q) const;
    // One wave about the origin.
    float Swave(const vec3<float>& q, float weight) const;

    int mCount = 3;
    float mSize = 1.0f;
    float mWaveLengthMin = 0.5f;
    float mWaveLengthMax = 0.5f;
    float mAmplitude = 1.0f;
    float mPhase = 0.0f;
    DistributionType mDistribution = 0;
    int mSeed = 30159;
    PerWaveDataList mWaves;
};

}  // namespace VRX::Devices
