#pragma once
// The render-effect interface as the virtual device drives it. The effects
// subsystem completes it.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVertexFormat;
class EffectInstance;
class ShaderStageSet;

// Reference counted: effect caches hold one reference per entry.
class IRenderEffect : public VRX::Objects::ARefCounted {
public:
    ~IRenderEffect() override = default;
    // Ends the effect's current activation.
    virtual bool Terminate() = 0;
    // The vertex format the effect needs, or null.
    virtual AVertexFormat* RequiredVertexFormat(EffectInstance* instance, ShaderStageSet* stages) = 0;
};

}  // namespace VRX::Devices
