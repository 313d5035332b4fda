#pragma once
// Sample filters, registered as prototypes of category "Filter1" under their
// filter names. The filter weights come with the views subsystem.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class ASampleFilter1 : public VRX::Objects::ARefCounted, public VRX::Objects::IPlugInObject {
public:
    ASampleFilter1(VRX::Objects::UString* name, float parameter)
        : IPlugInObject(name), mParameter(parameter) {}
    VRX::Objects::UString* SuperClass() const override;
    float Parameter() const { return mParameter; }

protected:
    float mParameter;
};

#define VRX_SAMPLE_FILTER(Class)                                                                 \
    class Class : public ASampleFilter1 {                                                        \
    public:                                                                                      \
        Class(VRX::Objects::UString* name, float parameter) : ASampleFilter1(name, parameter) {} \
        VRX::Objects::IClone* Clone() const override { return new Class(*this); }                \
    };
VRX_SAMPLE_FILTER(PointFilter1)
VRX_SAMPLE_FILTER(BoxFilter1)
VRX_SAMPLE_FILTER(CatmullRomFilter1)
VRX_SAMPLE_FILTER(CookVariableFilter1)
VRX_SAMPLE_FILTER(CubicFilter1)
VRX_SAMPLE_FILTER(GaussVariableFilter1)
VRX_SAMPLE_FILTER(LinearFilter1)
VRX_SAMPLE_FILTER(MitNetFilter1)
VRX_SAMPLE_FILTER(QuadraticFilter1)
VRX_SAMPLE_FILTER(SharpQuadraticFilter1)
VRX_SAMPLE_FILTER(BlendVariableFilter1)
#undef VRX_SAMPLE_FILTER

}  // namespace VRX::Devices
