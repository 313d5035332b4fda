#pragma once
// Constant buffers: named groups of effect parameters that change at the
// same rate and go to the device together. The device's constants cache
// makes one per buffer name and gives it the device's value setter.

#include <map>

#include "vrx/devices/effects/Parameter.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// The device's value setter: one operation per value type, each given the
// parameter and a pointer to its value. The device installs one in its
// constants cache.
class IParameterTarget : public VRX::Objects::IDelete {
public:
    ~IParameterTarget() override = default;
    virtual void SetBool(AParameter*, const bool*) {}
    virtual void SetInt(AParameter*, const int*) {}
    virtual void SetFloat(AParameter*, const float*) {}
    virtual void SetFloat2(AParameter*, const vec2<float>*) {}
    virtual void SetFloat3(AParameter*, const vec3<float>*) {}
    virtual void SetFloat4(AParameter*, const vec4<float>*) {}
    virtual void SetMatrix(AParameter*, const mat4<float>*) {}
    virtual void SetInt2(AParameter*, const vec2<int>*) {}
    virtual void SetInt3(AParameter*, const vec3<int>*) {}
    virtual void SetInt4(AParameter*, const vec4<int>*) {}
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
    // locale (bytes it cannot convert are taken one by one); null stays null.
    AConstantBuffer(const char* name, eUpdateFrequency frequency);
    AConstantBuffer(const AConstantBuffer&) = delete;
    AConstantBuffer& operator=(const AConstantBuffer&) = delete;
    // Releases the parameters in key order.
    ~AConstantBuffer() override;

    VRX::Objects::UString* Name() const { return mName; }
    eUpdateFrequency GetFrequency() const { return mFrequency; }
    eUpdateFrequency UpdateGroup() const { return mFrequency; }
    // Live buffers (a diagnostic the caches' tests use).
    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<AConstantBuffer>::NetObjectCount(); }

    // Stores the parameter (one reference) under the hash of its name;
    // a parameter of a name already stored is ignored. Names of equal hash
    // are both kept.
    void Add(AParameter* parameter);
    // By name; names of equal hash are told apart by their text.
    AParameter* Get(const char* name) const;
    AParameter* Get(VRX::Objects::UString* name) const;
    // The first parameter stored under the key, or null.
    AParameter* Find(unsigned int key) const;
    // Hands the dirty single-value parameters of the plain types to the
    // value setter, in key order. The dirty flags stay.
    void Apply();
    int Count() const { return static_cast<int>(mParameters.size()); }

    // Interned wide form of a narrow name, as the constructor makes it.
    static VRX::Objects::UString* InternName(const char* name);
    // The hash of a name: h = 31 h + c over its characters.
    static unsigned int KeyOf(VRX::Objects::UString* name);

    IParameterTarget* mSetter = nullptr;  // not owned

private:
    std::multimap<unsigned int, AParameter*> mParameters;
    VRX::Objects::UString* mName;
    eUpdateFrequency mFrequency;
    unsigned long long mReserved = 0;
};

}  // namespace VRX::Devices
