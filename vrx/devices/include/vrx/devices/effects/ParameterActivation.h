#pragma once
// Parameter activation: the device-side target on which values are handed
// to a compiled effect, and the generic activation functions that read one
// value of a parameter from a value block and pass it to the target.

#include "vrx/devices/effects/Parameter.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class IBaseRaster;
struct ActivationLight;

class IParameterActivationTarget : public VRX::Objects::HeapOperators {
public:
    using P = const AParameter&;
    virtual ~IParameterActivationTarget() = default;

    virtual void ActivateBool(P parameter, const bool& value) = 0;
    virtual void ActivateBoolArray(P parameter, const bool* values, unsigned int count) = 0;
    virtual void ActivateInt(P parameter, const int& value) = 0;
    virtual void ActivateIntArray(P parameter, const int* values, unsigned int count) = 0;
    virtual void ActivateInt2(P, const vec2<int>&) {}
    virtual void ActivateInt2Array(P, const vec2<int>*, unsigned int) {}
    virtual void ActivateInt3(P, const vec3<int>&) {}
    virtual void ActivateInt3Array(P, const vec3<int>*, unsigned int) {}
    virtual void ActivateInt4(P, const vec4<int>&) {}
    virtual void ActivateInt4Array(P, const vec4<int>*, unsigned int) {}
    virtual void ActivateFloat(P parameter, const float& value) = 0;
    virtual void ActivateFloatArray(P parameter, const float* values, unsigned int count) = 0;
    virtual void ActivateFloat2(P parameter, const vec2<float>& value) = 0;
    virtual void ActivateFloat2Array(P parameter, const vec2<float>* values, unsigned int count) = 0;
    virtual void ActivateFloat3(P parameter, const vec3<float>& value) = 0;
    virtual void ActivateFloat3Array(P parameter, const vec3<float>* values, unsigned int count) = 0;
    virtual void ActivateCBFloat3Array(P, const vec3<float>*, unsigned int) {}
    virtual void ActivateFloat4(P parameter, const vec4<float>& value) = 0;
    virtual void ActivateFloat4Array(P parameter, const vec4<float>* values, unsigned int count) = 0;
    virtual void ActivateMatrix(P parameter, const mat4<float>& value) = 0;
    virtual void ActivateMatrixArray(P parameter, const mat4<float>* values, unsigned int count) = 0;
    virtual void ActivateTexture(P parameter, IBaseRaster* texture, bool linearizeSRGB, bool multiSampled) = 0;
    virtual void ActivateTextureArray(P parameter, IBaseRaster** textures, bool* linearizeSRGB, bool* multiSampled,
                                      int count) = 0;
    virtual void ActivateSampler(P parameter, ASamplerState* sampler) = 0;
    virtual void ActivateLightArray(P parameter, ActivationLight* lights, unsigned int count) = 0;
    virtual void ActivateStruct(P parameter, void* data, unsigned int offset, unsigned int size) = 0;
    virtual void ActivateBufferSRV(P, IBuffer*) {}
    virtual void ActivateBufferUAV(P, IBuffer*) {}
};

#define VRX_ACTIVATION(Name)                                                                                       \
    void Name(ADrawContext& context, const AParameter*& parameter, const ParameterValues* values, int index, \
              IParameterActivationTarget* target)
VRX_ACTIVATION(ActivateParameterBool);
VRX_ACTIVATION(ActivateParameterBoolArray);
VRX_ACTIVATION(ActivateParameterInt);
VRX_ACTIVATION(ActivateParameterIntArray);
VRX_ACTIVATION(ActivateParameterInt2);
VRX_ACTIVATION(ActivateParameterInt3);
VRX_ACTIVATION(ActivateParameterInt4);
VRX_ACTIVATION(ActivateParameterInt2Array);
VRX_ACTIVATION(ActivateParameterInt3Array);
VRX_ACTIVATION(ActivateParameterInt4Array);
VRX_ACTIVATION(ActivateParameterFloat);
VRX_ACTIVATION(ActivateParameterFloatArray);
VRX_ACTIVATION(ActivateParameterFloat2);
VRX_ACTIVATION(ActivateParameterFloat3);
VRX_ACTIVATION(ActivateParameterFloat4);
VRX_ACTIVATION(ActivateParameterFloat2Array);
VRX_ACTIVATION(ActivateParameterFloat3Array);
VRX_ACTIVATION(ActivateParameterFloat4Array);
VRX_ACTIVATION(ActivateParameterMatrix);
VRX_ACTIVATION(ActivateParameterMatrixArray);
VRX_ACTIVATION(ActivateParameterTexture);
VRX_ACTIVATION(ActivateParameterTextureArray);
VRX_ACTIVATION(ActivateParameterSampler);
VRX_ACTIVATION(ActivateParameterStruct);
VRX_ACTIVATION(ActivateParameterBufferSRV);
VRX_ACTIVATION(ActivateParameterBufferUAV);
#undef VRX_ACTIVATION

// Most textures one texture-array activation hands over.
constexpr int kMaxActivatedTextures = 16;

}  // namespace VRX::Devices
