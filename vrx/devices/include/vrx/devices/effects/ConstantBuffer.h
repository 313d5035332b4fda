#pragma once
// A constant buffer shared by the effects of a device: a named block of shader
// parameters in one update group. The effects subsystem adds the parameter map
// and applying the parameters through the parameter target.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// Applies constant buffers' parameters to a device; the device installs one in
// its constant-buffer cache.
class IParameterTarget : public VRX::Objects::IDelete {
public:
    ~IParameterTarget() override = default;
};

class AConstantBuffer : public VRX::Objects::ARefCounted,
                        public VRX::Objects::NetObjectCountImpl<AConstantBuffer> {
public:
    // How often the buffer's values change.
    enum eUpdateFrequency : int {
        eFrame = 0,
        eScene = 1,
        eFrameLocal = 2,
        eEffect = 3,
        eObject = 4,
        eCustom = 5,
    };

    // The name is interned as wide text converted from `name` in the current
    // locale (bytes it cannot convert are taken one by one).
    AConstantBuffer(const char* name, eUpdateFrequency group);
    ~AConstantBuffer() override = default;

    VRX::Objects::UString* Name() const { return mName; }
    eUpdateFrequency UpdateGroup() const { return mGroup; }
    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<AConstantBuffer>::NetObjectCount(); }

    // Interned wide form of a narrow name, as the constructor makes it.
    static VRX::Objects::UString* InternName(const char* name);

    IParameterTarget* mParameterTarget = nullptr;

private:
    VRX::Objects::UString* mName;
    eUpdateFrequency mGroup;
};

}  // namespace VRX::Devices
