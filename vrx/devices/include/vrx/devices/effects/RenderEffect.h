#pragma once
// The render-effect interface as the virtual device and the effect cache
// drive it. The effects subsystem completes it.

#include <vector>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AVirtualDevice;
class AVertexFormat;
class EffectInstance;
class ShaderStageSet;
class EffectHashKey;
class EffectBufferHashKey;

// Reference counted: effect caches hold one reference per entry.
class IRenderEffect : public VRX::Objects::ARefCounted {
public:
    IRenderEffect() = default;
    IRenderEffect(const IRenderEffect&) = delete;
    IRenderEffect& operator=(const IRenderEffect&) = delete;
    ~IRenderEffect() override;

    // Ends the effect's current activation.
    virtual bool Terminate() = 0;
    // The vertex format the effect needs, or null.
    virtual AVertexFormat* RequiredVertexFormat(EffectInstance* instance, ShaderStageSet* stages) = 0;

    virtual VRX::Objects::UString* Name() const { return mName; }
    virtual void Name(VRX::Objects::UString* name) { mName = name; }
    // The key the effect is cached under: the effect keeps its own copy
    // (a buffer key's copy owns its bytes). Null until one is set.
    virtual void SetHashKey(const EffectHashKey& key);
    virtual const EffectHashKey* GetHashKey() const { return mHashKey; }
    virtual void SetBufferHashKey(const EffectBufferHashKey& key);
    virtual const EffectBufferHashKey* GetBufferHashKey() const { return mBufferHashKey; }
    // A new effect of the same kind for the device, or null.
    virtual IRenderEffect* CloneEffect(AVirtualDevice& device) = 0;
    virtual AVirtualDevice* VirtualDevice() const = 0;

private:
    VRX::Objects::UString* mName = nullptr;
    EffectHashKey* mHashKey = nullptr;              // owned
    EffectBufferHashKey* mBufferHashKey = nullptr;  // owned
};

// An effect made from an effect file or source text, with named techniques.
class AFXEffect : public IRenderEffect {
public:
    // The interned technique names, in index order.
    virtual const std::vector<VRX::Objects::UString*>& Techniques() const = 0;
    virtual unsigned int GetActiveTechnique() const = 0;
    // False for an index the effect does not have.
    virtual bool SetTechnique(unsigned int index) = 0;
};

}  // namespace VRX::Devices
