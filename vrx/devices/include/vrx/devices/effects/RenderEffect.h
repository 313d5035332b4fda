#pragma once
// The render-effect interface as the virtual device drives it. The effects
// subsystem completes it.

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVertexFormat;
class EffectInstance;
class ShaderStageSet;

class IRenderEffect {
public:
    virtual ~IRenderEffect() = default;
    // Ends the effect's current activation.
    virtual bool Terminate() = 0;
    // The vertex format the effect needs, or null.
    virtual AVertexFormat* RequiredVertexFormat(EffectInstance* instance, ShaderStageSet* stages) = 0;
};

}  // namespace VRX::Devices
