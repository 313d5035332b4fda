#pragma once
// Materials as the effect cache compiles them: a material instance with its
// shader fragment, the fragment-effect instance whose key names a compiled
// variant, and the graphic scheme whose fragments (lights, shadows and the
// like) are connected to the material's for the compile. Only what the
// effect cache uses is here; the effects and materials subsystems complete
// them.

#include <map>
#include <string>

#include "vrx/devices/effects/Fragment.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class FragmentGraph;

// The selector values of a fragment-effect instance, by interned parameter
// name.
class SelectorValues {
public:
    void Set(VRX::Objects::UString* parameter, int value) { mValues[parameter] = value; }
    // The value, or the fallback when the parameter has none.
    int Get(VRX::Objects::UString* parameter, int fallback = 0) const;
    // A text naming every value, in a stable order.
    std::wstring Text() const;

private:
    std::map<VRX::Objects::UString*, int> mValues;
};

class MaterialInstance : public VRX::Objects::ARefCounted {
public:
    explicit MaterialInstance(VRX::Objects::UString* name = nullptr) : mName(name) {}
    ~MaterialInstance() override;
    VRX::Objects::UString* Name() const { return mName; }

    // Applies the selector parameters of the values to the instance.
    virtual void SetSelectors(SelectorValues& values);
    // The shader fragment (one reference), or null.
    AFragment* ShaderFragment() const { return mShaderFragment; }
    void ShaderFragment(AFragment* fragment);
    // Whether the values ask for instanced and for multi-draw shaders
    // ("Instanced" and "MultiDraw" not zero).
    bool InstancedFlag(SelectorValues& values) const;
    bool MultiDrawFlag(SelectorValues& values) const;
    // Replacements for the compilers' instancing fragments (one reference
    // each, null for the compilers' defaults): 0 position, 1 normal, 2 vector.
    AFragment* InstancingFragment(int which) const;
    void InstancingFragment(int which, AFragment* fragment);

private:
    VRX::Objects::UString* mName;
    AFragment* mShaderFragment = nullptr;
    AFragment* mInstancing[3] = {};
};

class AFragmentEffectInstance {
public:
    // The interned key of this instance for the material, made of the
    // material's name, the revision and the values. With a device the
    // plane-clipping flag is first taken from the device's capabilities.
    VRX::Objects::UString* Key(int revision, MaterialInstance& instance, AVirtualDevice* device) const;
    SelectorValues& Values() const { return mValues; }
    bool PlaneClipping() const { return mPlaneClipping; }

private:
    mutable SelectorValues mValues;
    mutable bool mPlaneClipping = false;
};


}  // namespace VRX::Devices
