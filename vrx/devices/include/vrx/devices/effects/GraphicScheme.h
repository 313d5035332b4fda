#pragma once
// Graphic schemes: the lighting context of fragment-built effects (light
// and environment fragments, shadows, transparency) under a composite key.

#include "vrx/devices/effects/Fragment.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class FragmentGraph;
class MaterialInstance;

class GraphicScheme : public VRX::Objects::ARefCounted {
public:
    explicit GraphicScheme(VRX::Objects::UString* compositeKey = nullptr) : mCompositeKey(compositeKey) {}
    // The scheme's interned composite key, empty when it has none.
    VRX::Objects::UString* ActivateCompositeKey();
    // Connects the scheme's fragments to the material's shader fragment,
    // lists the inputs it connected and answers the root fragment (here the
    // material's fragment: this scheme has no fragments of its own).
    virtual AFragment* ConnectFragments(MaterialInstance* instance,
                                        VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& connected);
    // Disconnects the listed inputs, from the last to the first.
    virtual void DisconnectFragments(FragmentGraph* graph,
                                     VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& connected);

private:
    VRX::Objects::UString* mCompositeKey;
};

}  // namespace VRX::Devices
