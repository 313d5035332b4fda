#pragma once
// A gradient ramp: the texture coordinates pass through one of a dozen
// shapes to a parameter t in 0..1, optionally disturbed by thresholded
// noise, and t is looked up in a list of colour stops ("flags") with a
// per-segment interpolation curve.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

class GradientTexture : public ATextureFunction {
public:
    enum EInterpolation { eEase = 1, eSmooth = 2, eEaseOut = 3, eLinear = 4, eSolid = 5 };

    struct Flag {
        int id;
        float position;
        vec4<float> colour;
        int interpolation;
        int effectiveInterpolation;
        float inverseSpan;
    };

    // Knots of the smooth interpolation's spline.
    static const float KNOTS[6];

    GradientTexture();

    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;
    // Sorts the flags by position and fills their spans and curves.
    void StartEvaluationImp(const vec2<int>& size, AVirtualDevice& device) override;

    // Appends a colour stop; false (nothing added) for a position outside
    // 0..1 or not a number, interpolation 0, or a list that cannot grow.
    bool AddFlag(float position, const vec4<float>& colour, int interpolation);
    static int CompareFlags(const void* a, const void* b);

    float ComputeGradient(const vec2<float>& uv) const;
    float ComputeNoise(const vec2<float>& ab) const;
    vec4<float> ComputeColor(float t) const;

    int mGradientType = 4;
    int mInterpolation = 4;
    VRX::Objects::_ArrayList<Flag> mFlags;
    int mNoiseType = 0;
    float mNoiseAmount = 0.0f;
    float mNoiseSize = 1.0f;
    float mNoiseLow = 0.0f;
    float mNoiseHigh = 1.0f;
    float mNoiseSmooth = 0.0f;
    float mNoiseSmoothWidth = 0.0f;
    float mNoiseLevels = 4.0f;
    float mNoisePhase = 0.0f;
};

}  // namespace VRX::Devices
