#pragma once
// Graphic schemes: the fragment instances (lights, environments, ambient,
// transparency, ambient occlusion) every material drawn under the scheme
// receives, in a canonical order named by an interned composite key; light
// sets that restrict a scheme to some of its lights for multi-pass lighting,
// and the process-wide table of light-set lists.

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "vrx/devices/effects/FragmentInstance.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class FragmentGraph;
class MaterialInstance;
class GraphicScheme;

// Sorted-table indices of a scheme, with the ranges of its shadowed and
// native lights (positions within the set).
class LightSet : public VRX::Objects::_ArrayList<int, VRX::Objects::NoLifetime> {
public:
    // Sorts the indices and counts the lights by shadower.
    void SortIndices(GraphicScheme& scheme);
    int ShadowedStart = 0;
    int ShadowedCount = 0;
    int NativeStart = 0;
    int NativeCount = 0;
};

// Owns its sets.
class LightSetList : public VRX::Objects::_ArrayList<LightSet*, VRX::Objects::NoLifetime> {
public:
    LightSetList() = default;
    LightSetList(const LightSetList&) = delete;
    LightSetList& operator=(const LightSetList&) = delete;
    ~LightSetList() override { ClearAllLightSets(); }
    void ClearAllLightSets();
};

struct UStringPair {
    VRX::Objects::UString* first = nullptr;
    VRX::Objects::UString* second = nullptr;
    bool operator<(const UStringPair& o) const {
        return first != o.first ? first < o.first : second < o.second;
    }
    bool operator==(const UStringPair& o) const { return first == o.first && second == o.second; }
};

struct UStringPairHasher {
    unsigned int operator()(const UStringPair& pair) const;
};

// Light-set lists by (scheme composite key, fragment effect instance key);
// lists are kept until RemoveAllLightSets. Guarded by its own lock.
class LightSetCache {
public:
    ~LightSetCache() { RemoveAllLightSets(); }
    LightSetList* Find(const UStringPair& key) const;
    // Stores the list (owned) unless the key has one; answers the stored one.
    LightSetList* Add(const UStringPair& key, LightSetList* list);
    void RemoveAllLightSets();
    int Count() const;

private:
    mutable std::mutex mMutex;
    std::map<UStringPair, LightSetList*> mLists;
};

class GraphicScheme : public VRX::Objects::ARefCounted,
                      public VRX::Objects::IPlugInObject,
                      public VRX::Objects::AAttachable,
                      public VRX::Objects::NetObjectCountImpl<GraphicScheme> {
public:
    using UString = VRX::Objects::UString;
    using InputList = VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>;
    using InstanceTable = VRX::Objects::_ArrayList<AFragmentInstance*, VRX::Objects::NoLifetime>;

    GraphicScheme();
    GraphicScheme(const GraphicScheme& other);
    GraphicScheme& operator=(const GraphicScheme&) = delete;
    ~GraphicScheme() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return NetObjectCount(); }
    VRX::Objects::IClone* Clone() const override { return new GraphicScheme(*this); }

    // The ambient environment instance from the "ambientShader" prototype,
    // or null.
    static AFragmentInstance* CreateAmbientShader();

    bool AddInstance(AFragmentInstance* instance);
    bool AddInstance(AFragmentInstance* instance, int index);
    bool RemoveInstance(AFragmentInstance* instance);
    void RemoveAllInstances();
    int InstanceCount() const { return mInstances.Count(); }
    AFragmentInstance* Instance(int i) const { return i >= 0 && i < mInstances.Count() ? mInstances[i] : nullptr; }
    int LightCount() const { return mLights.Count(); }
    LightInstance* Light(int i) const { return i >= 0 && i < mLights.Count() ? mLights[i] : nullptr; }
    AFragmentInstance* AmbientInstance() const { return mAmbient; }

    // True when the table was already current.
    bool SortFragmentInstances();
    void AssignUniqueIDs();
    void UpdateCompositeKey(int frameCount);
    void UpdateActivateCompositeKey(int frameCount);
    UString* CompositeKey() const { return mCompositeKey; }
    UString* ActivateCompositeKey() const { return mActivateCompositeKey; }
    const InstanceTable& GetSortedInstanceTable() const { return mSorted; }
    int GetSortedIndex(AFragmentInstance* instance) const { return mSorted.IndexOf(instance); }
    const VRX::Objects::ListOfPUStrings& UniqueIdentifiers() const { return mIdentifiers; }
    bool IsInstanceActivated(AFragmentInstance* instance);
    int NativeLightCount();
    int ShadowedLightCount();
    int NativeLightStart();
    int ShadowedLightStart();
    AFragmentInstance* GetActivatedLight(int i);
    AFragmentInstance* GetActivatedNativeLight(int i);
    AFragmentInstance* GetActivatedShadowedLight(int i);

    // Connects the instances into the material's graph and answers the root
    // to compile; DisconnectFragments undoes it.
    virtual AFragment* ConnectFragments(MaterialInstance* material, InputList& connected);
    virtual void DisconnectFragments(FragmentGraph* graph, InputList& connected);
    virtual void DefineCBs(EffectEx* effect);
    virtual void Activate(ADrawContext& context, EffectEx* effect, bool force);

    void OITMode(EOITMode mode);
    EOITMode OITMode() const { return mOITMode; }
    void SSAOTargets(bool on);
    bool SSAOTargets() const { return mSSAOTargets; }
    bool ShadowsEnabled() const { return mShadowsEnabled; }
    void ShadowsEnabled(bool on);
    bool SeparateLights() const { return mSeparateLights; }
    void SeparateLights(bool on) { mSeparateLights = on; }
    bool KeysChanged() const { return mKeysChanged; }
    void KeysChanged(bool on) { mKeysChanged = on; }
    bool Dirty() const { return mDirty; }
    LightSet* ActiveLightSet() const { return mActiveLightSet; }
    void ActiveLightSet(LightSet* set) { mActiveLightSet = set; }

    static LightSetCache sLightSetTable;
    static void ClearLightSetTable() { sLightSetTable.RemoveAllLightSets(); }

private:
    void Changed();
    // The rows that take part: the active light set's, else the whole table.
    template <class F>
    void ForEachActiveRow(F&& f);
    void ConnectNullLight(AFragment* root, const wchar_t* input, AFragment*& nullLight);

    VRX::Objects::_ArrayList<AFragmentInstance*, VRX::Objects::RefCountedLifetime> mInstances;
    VRX::Objects::_ArrayList<LightInstance*, VRX::Objects::NoLifetime> mLights;
    AFragmentInstance* mAmbient = nullptr;      // one reference
    AFragment* mNullLight = nullptr;            // one reference
    AFragment* mNullShadowIrradiance = nullptr;  // one reference
    UString* mCompositeKey;
    UString* mActivateCompositeKey;
    int mKeyStamp = -1;
    bool mDirty = false;
    bool mSeparateLights = false;
    InstanceTable mSorted;
    VRX::Objects::ListOfPUStrings mIdentifiers;
    std::vector<int> mIdentifierStarts;
    bool mSorted_ = false;
    LightSet* mActiveLightSet = nullptr;
    int mNativeStart = 0;
    int mNativeCount = 0;
    int mShadowedStart = 0;
    int mShadowedCount = 0;
    EOITMode mOITMode = eOITNone;
    OITInstance* mOITInstance = nullptr;  // one reference
    bool mShadowsEnabled = true;
    bool mKeysChanged = false;
    SSAOTargetInstance* mSSAOInstance = nullptr;  // one reference
    bool mSSAOTargets = false;
};

int sort_fragment_instance(const void* a, const void* b);
int sort_int(const void* a, const void* b);

}  // namespace VRX::Devices

namespace VRX::Utilities {
// The feature level the scheme's transparency mode needs.
int OITRequiredFeatureLevel(VRX::Devices::GraphicScheme& scheme);
}  // namespace VRX::Utilities
