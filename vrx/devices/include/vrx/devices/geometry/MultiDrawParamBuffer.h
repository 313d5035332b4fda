#pragma once
// The per-draw matrices of a multi-draw geometry, attached to the geometry
// under the buffer's interface id. The render-geometry subsystem provides
// the buffers; system parameters only find and ask them.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class ADrawContext;
class AParameter;
class IParameterActivationTarget;

class MultiDrawParamBuffer : public VRX::Objects::ARefCounted {
public:
    // The interned "MultiDrawParamBuffer".
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override {
        return id == InterfaceID() ? this : ARefCounted::GetInterface(id);
    }
    // Activates, by the parameter's semantic, the matrices of every draw.
    virtual void ActivateParameter(ADrawContext& context, const AParameter& parameter,
                                   IParameterActivationTarget* target) = 0;
};

}  // namespace VRX::Devices
