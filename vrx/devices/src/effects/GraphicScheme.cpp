#include "vrx/devices/effects/GraphicScheme.h"

#include <cstdlib>
#include <string>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Objects;

namespace VRX::Devices {

LightSetCache GraphicScheme::sLightSetTable;

namespace {

LightInstance* AsLight(AFragmentInstance* instance) {
    return instance ? static_cast<LightInstance*>(instance->GetInterface(LightInstance::InterfaceID())) : nullptr;
}

bool IsEnvironment(AFragmentInstance* instance) {
    return instance && instance->GetInterface(EnvironmentInstance::InterfaceID()) != nullptr;
}

UString* AmbientName() {
    static UString* name = Intern(L"ambientIn");
    return name;
}

AFragment* FragmentFromFactory(const wchar_t* name) {
    // A missing prototype is not an error here: the scheme goes without.
    ClassFactory* factory = ObjModel::Factory();
    IClone* made = factory && factory->Contains(Intern(name)) ? factory->Create(Intern(name)) : nullptr;
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (made && !fragment) delete made;
    return fragment;
}

}  // namespace

// ---------------------------------------------------------------- light sets

int sort_int(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x == y ? 0 : (x > y ? 1 : -1);
}

int sort_fragment_instance(const void* a, const void* b) {
    AFragmentInstance* x = *static_cast<AFragmentInstance* const*>(a);
    AFragmentInstance* y = *static_cast<AFragmentInstance* const*>(b);
    if (!x || !y) return x == y ? 0 : (x ? -1 : 1);
    const bool ex = IsEnvironment(x), ey = IsEnvironment(y);
    if (ex != ey) return ex ? -1 : 1;
    if (ex) {
        LightInstance* lx = AsLight(x);
        LightInstance* ly = AsLight(y);
        if ((lx != nullptr) != (ly != nullptr)) return lx ? -1 : 1;
        if (lx) {
            const bool sx = lx->Shadower() != nullptr, sy = ly->Shadower() != nullptr;
            if (sx != sy) return sx ? -1 : 1;
        }
    }
    UString* kx = x->Key(-1, *ADrawContext::EmptyGraphicScheme());
    UString* ky = y->Key(-1, *ADrawContext::EmptyGraphicScheme());
    if (kx == ky) return 0;
    return kx < ky ? -1 : 1;
}

void LightSet::SortIndices(GraphicScheme& scheme) {
    if (Count() > 1) std::qsort(Items(), static_cast<size_t>(Count()), sizeof(int), sort_int);
    ShadowedStart = ShadowedCount = NativeStart = NativeCount = 0;
    const auto& table = scheme.GetSortedInstanceTable();
    for (int k = 0; k < Count(); ++k) {
        const int index = (*this)[k];
        // Indices past the table name nothing.
        if (index < 0 || index >= table.Count()) continue;
        LightInstance* light = AsLight(table[index]);
        if (!light) continue;
        if (light->Shadower()) {
            if (ShadowedCount++ == 0) ShadowedStart = k;
        } else if (NativeCount++ == 0) {
            NativeStart = k;
        }
    }
}

void LightSetList::ClearAllLightSets() {
    for (int i = 0; i < Count(); ++i) delete (*this)[i];
    Clear();
}

unsigned int UStringPairHasher::operator()(const UStringPair& pair) const {
    unsigned int h = pair.first ? 37u * pair.first->HashCode() + 31487u : 31487u;
    return h + (pair.second ? pair.second->HashCode() : 0u);
}

LightSetList* LightSetCache::Find(const UStringPair& key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mLists.find(key);
    return it == mLists.end() ? nullptr : it->second;
}

LightSetList* LightSetCache::Add(const UStringPair& key, LightSetList* list) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto [it, added] = mLists.emplace(key, list);
    if (!added && it->second != list) delete list;
    return it->second;
}

void LightSetCache::RemoveAllLightSets() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& entry : mLists) delete entry.second;
    mLists.clear();
}

int LightSetCache::Count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mLists.size());
}

// ---------------------------------------------------------------- scheme

GraphicScheme::GraphicScheme() : mCompositeKey(Intern(L"")), mActivateCompositeKey(Intern(L"")) {
    AFragmentInstance* ambient = CreateAmbientShader();
    if (ambient && !AddInstance(ambient)) ARefCounted::DeleteObject(ambient);
}

GraphicScheme::GraphicScheme(const GraphicScheme& other)
    : ARefCounted(other),
      IPlugInObject(other.Name()),
      AAttachable(other),
      NetObjectCountImpl(other),
      mCompositeKey(other.mCompositeKey),
      mActivateCompositeKey(other.mActivateCompositeKey),
      mDirty(other.mDirty),
      mSeparateLights(other.mSeparateLights),
      mActiveLightSet(other.mActiveLightSet),
      mNativeStart(other.mNativeStart),
      mNativeCount(other.mNativeCount),
      mShadowedStart(other.mShadowedStart),
      mShadowedCount(other.mShadowedCount),
      mOITMode(other.mOITMode),
      mShadowsEnabled(other.mShadowsEnabled),
      mKeysChanged(other.mKeysChanged),
      mSSAOTargets(other.mSSAOTargets) {
    for (int i = 0; i < other.mInstances.Count(); ++i) {
        AFragmentInstance* source = other.mInstances[i];
        auto* clone = static_cast<AFragmentInstance*>(source->Clone());
        mInstances.Append(clone);
        if (LightInstance* light = AsLight(clone)) mLights.Append(light);
        if (clone->TargetInputName() == AmbientName()) HoldReference(mAmbient, clone);
        // The copy's transparency and ambient-occlusion instances are its
        // own clones, so that its later mode changes replace members.
        if (source == other.mOITInstance) HoldReference(mOITInstance, static_cast<OITInstance*>(clone));
        if (source == other.mSSAOInstance) HoldReference(mSSAOInstance, static_cast<SSAOTargetInstance*>(clone));
    }
}

GraphicScheme::~GraphicScheme() {
    HoldReference(mOITInstance, static_cast<OITInstance*>(nullptr));
    HoldReference(mSSAOInstance, static_cast<SSAOTargetInstance*>(nullptr));
    HoldReference(mNullLight, static_cast<AFragment*>(nullptr));
    HoldReference(mNullShadowIrradiance, static_cast<AFragment*>(nullptr));
    HoldReference(mAmbient, static_cast<AFragmentInstance*>(nullptr));
    mLights.Clear();
    mInstances.Clear();
}

UString* GraphicScheme::InterfaceID() {
    static UString* id = Intern(L"GraphicScheme");
    return id;
}

IBaseInterface* GraphicScheme::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

AFragmentInstance* GraphicScheme::CreateAmbientShader() {
    AFragment* fragment = FragmentFromFactory(L"ambientShader");
    if (!fragment) return nullptr;
    auto* ambient = new EnvironmentInstance();
    ambient->ShaderFragment(fragment);
    ambient->TargetInputName(AmbientName());
    ambient->Name(Intern(L"ambientShader"));
    return ambient;
}

void GraphicScheme::Changed() {
    mDirty = true;
    mSorted_ = false;
    mActiveLightSet = nullptr;
}

bool GraphicScheme::AddInstance(AFragmentInstance* instance) { return AddInstance(instance, mInstances.Count()); }

bool GraphicScheme::AddInstance(AFragmentInstance* instance, int index) {
    if (!instance || mInstances.IndexOf(instance) >= 0 || index < 0 || index > mInstances.Count()) return false;
    const bool ambient = instance->TargetInputName() == AmbientName();
    if (ambient && mAmbient) return false;
    if (ambient) HoldReference(mAmbient, instance);
    mInstances.Insert(index, instance);
    if (LightInstance* light = AsLight(instance)) {
        // Before the first light that follows the new instance.
        int at = mLights.Count();
        for (int i = index + 1; i < mInstances.Count(); ++i) {
            if (LightInstance* next = AsLight(mInstances[i])) {
                at = mLights.IndexOf(next);
                break;
            }
        }
        mLights.Insert(at, light);
    }
    Changed();
    return true;
}

bool GraphicScheme::RemoveInstance(AFragmentInstance* instance) {
    const int at = instance ? mInstances.IndexOf(instance) : -1;
    if (at < 0) return false;
    instance->AddRef();
    if (instance == mAmbient) HoldReference(mAmbient, static_cast<AFragmentInstance*>(nullptr));
    if (LightInstance* light = AsLight(instance)) mLights.Remove(light);
    mInstances.RemoveAt(at);
    Changed();
    instance->ReleaseRef();
    return true;
}

void GraphicScheme::RemoveAllInstances() {
    HoldReference(mAmbient, static_cast<AFragmentInstance*>(nullptr));
    mLights.Clear();
    mInstances.Clear();
    Changed();
}

bool GraphicScheme::SortFragmentInstances() {
    if (mSorted_) return true;
    mSorted.Clear();
    for (int i = 0; i < mInstances.Count(); ++i) {
        LightInstance* light = AsLight(mInstances[i]);
        if (light && !light->Enabled()) continue;
        mSorted.Append(mInstances[i]);
    }
    if (mSeparateLights) {
        if (mSorted.Count() > 1)
            std::qsort(mSorted.Items(), static_cast<size_t>(mSorted.Count()), sizeof(AFragmentInstance*),
                       sort_fragment_instance);
        mShadowedCount = mNativeCount = 0;
        for (int i = 0; i < mSorted.Count(); ++i) {
            LightInstance* light = AsLight(mSorted[i]);
            if (!light) continue;
            if (light->Shadower()) {
                if (mShadowedCount++ == 0) mShadowedStart = i;
            } else if (mNativeCount++ == 0) {
                mNativeStart = i;
            }
        }
    } else {
        mNativeCount = mLights.Count();
        if (mLights.Count() > 0 && mLights[0]->Shadower()) {
            mShadowedCount = 1;
            mShadowedStart = 0;
            mNativeStart = 1;
            mNativeCount -= 1;
        } else {
            mShadowedCount = 0;
            mNativeStart = 0;
        }
    }
    AssignUniqueIDs();
    mSorted_ = true;
    return false;
}

void GraphicScheme::AssignUniqueIDs() {
    UniqueIDGenerator generator;
    mIdentifiers.Clear();
    mIdentifierStarts.assign(static_cast<size_t>(mSorted.Count()), 0);
    if (mAmbient) mAmbient->UniqueID(generator, mIdentifiers);
    for (int i = 0; i < mSorted.Count(); ++i) {
        if (mSorted[i] == mAmbient) continue;
        mIdentifierStarts[static_cast<size_t>(i)] = mIdentifiers.Count();
        mSorted[i]->UniqueID(generator, mIdentifiers);
    }
}

void GraphicScheme::UpdateCompositeKey(int frameCount) {
    if (mKeyStamp >= frameCount && !mKeysChanged) return;
    if (!mDirty) {
        for (int i = 0; i < mInstances.Count(); ++i)
            if (mInstances[i]->ChangeStamp() > mKeyStamp) {
                Changed();
                break;
            }
    }
    if (SortFragmentInstances()) AssignUniqueIDs();
    if (mDirty || mKeysChanged) {
        std::wstring key;
        for (int i = 0; i < mSorted.Count(); ++i) {
            UString* part = mSorted[i]->Key(frameCount, *this);
            if (!key.empty()) key += L"_";
            key += part ? part->Text() : L"";
        }
        mCompositeKey = Intern(key.c_str());
        mDirty = false;
        mKeysChanged = false;
    }
    mKeyStamp = frameCount;
}

void GraphicScheme::UpdateActivateCompositeKey(int frameCount) {
    UpdateCompositeKey(frameCount);
    if (!mActiveLightSet) {
        mActivateCompositeKey = mCompositeKey;
        return;
    }
    std::wstring key;
    for (int k = 0; k < mActiveLightSet->Count(); ++k) {
        const int index = (*mActiveLightSet)[k];
        if (index < 0 || index >= mSorted.Count()) continue;
        UString* part = mSorted[index]->Key(frameCount, *this);
        if (!key.empty()) key += L"_";
        key += (part ? part->Text() : L"") + std::to_wstring(index);
    }
    mActivateCompositeKey = Intern(key.c_str());
}

template <class F>
void GraphicScheme::ForEachActiveRow(F&& f) {
    if (mActiveLightSet) {
        for (int k = 0; k < mActiveLightSet->Count(); ++k) {
            const int index = (*mActiveLightSet)[k];
            if (index >= 0 && index < mSorted.Count() && mSorted[index]) f(index);
        }
    } else {
        for (int i = 0; i < mSorted.Count(); ++i)
            if (mSorted[i]) f(i);
    }
}

bool GraphicScheme::IsInstanceActivated(AFragmentInstance* instance) {
    SortFragmentInstances();
    const int index = mSorted.IndexOf(instance);
    if (index < 0) return false;
    return !mActiveLightSet || mActiveLightSet->IndexOf(index) >= 0;
}

int GraphicScheme::NativeLightCount() {
    SortFragmentInstances();
    return mNativeCount;
}
int GraphicScheme::ShadowedLightCount() {
    SortFragmentInstances();
    return mShadowedCount;
}
int GraphicScheme::NativeLightStart() {
    SortFragmentInstances();
    return mNativeStart;
}
int GraphicScheme::ShadowedLightStart() {
    SortFragmentInstances();
    return mShadowedStart;
}

AFragmentInstance* GraphicScheme::GetActivatedShadowedLight(int i) {
    SortFragmentInstances();
    if (i < 0) return nullptr;
    if (mActiveLightSet) {
        if (i >= mActiveLightSet->ShadowedCount) return nullptr;
        const int at = mActiveLightSet->ShadowedStart + i;
        if (at >= mActiveLightSet->Count()) return nullptr;
        const int index = (*mActiveLightSet)[at];
        return index >= 0 && index < mSorted.Count() ? mSorted[index] : nullptr;
    }
    if (mSeparateLights)
        return i < mShadowedCount && mShadowedStart + i < mSorted.Count() ? mSorted[mShadowedStart + i] : nullptr;
    return i < mShadowedCount && mShadowedStart + i < mLights.Count() ? mLights[mShadowedStart + i] : nullptr;
}

AFragmentInstance* GraphicScheme::GetActivatedNativeLight(int i) {
    SortFragmentInstances();
    if (i < 0) return nullptr;
    if (mActiveLightSet) {
        if (i >= mActiveLightSet->NativeCount) return nullptr;
        const int at = mActiveLightSet->NativeStart + i;
        if (at >= mActiveLightSet->Count()) return nullptr;
        const int index = (*mActiveLightSet)[at];
        return index >= 0 && index < mSorted.Count() ? mSorted[index] : nullptr;
    }
    if (mSeparateLights)
        return i < mNativeCount && mNativeStart + i < mSorted.Count() ? mSorted[mNativeStart + i] : nullptr;
    return i < mNativeCount && mNativeStart + i < mLights.Count() ? mLights[mNativeStart + i] : nullptr;
}

AFragmentInstance* GraphicScheme::GetActivatedLight(int i) {
    SortFragmentInstances();
    if (i < 0) return nullptr;
    if (mActiveLightSet) {
        LightSet& set = *mActiveLightSet;
        if (i >= set.ShadowedCount + set.NativeCount) return nullptr;
        const int at = (set.ShadowedCount > 0 ? set.ShadowedStart : set.NativeStart) + i;
        if (at >= set.Count()) return nullptr;
        const int index = set[at];
        return index >= 0 && index < mSorted.Count() ? mSorted[index] : nullptr;
    }
    if (mSeparateLights) {
        if (i >= mShadowedCount + mNativeCount) return nullptr;
        const int at = (mShadowedCount > 0 ? mShadowedStart : mNativeStart) + i;
        return at < mSorted.Count() ? mSorted[at] : nullptr;
    }
    return i < mLights.Count() ? mLights[i] : nullptr;
}

void GraphicScheme::ConnectNullLight(AFragment* root, const wchar_t* name, AFragment*& nullLight) {
    InParameter* input = root->Input(Intern(name));
    if (!input || input->Connection()) return;
    if (!nullLight) {
        AFragment* made = FragmentFromFactory(L"nullLight");
        if (!made) return;
        HoldReference(nullLight, made);
    }
    if (nullLight->OutputCount() > 0) FragmentGraph::Connect(nullLight->Output(0), input);
}

AFragment* GraphicScheme::ConnectFragments(MaterialInstance* material, InputList& connected) {
    SortFragmentInstances();
    AFragment* root = material ? material->ShaderFragment() : nullptr;
    AFragment* original = root;
    if (root)
        if (InParameter* selector = root->Input(Intern(L"environmentSelector"))) selector->AsInt(0);
    AAttachable attachments;
    ForEachActiveRow([&](int i) {
        const int start = mIdentifierStarts[static_cast<size_t>(i)];
        UString* const* identifiers = mIdentifiers.Items() ? mIdentifiers.Items() + start : nullptr;
        mSorted[i]->ConnectToGraph(root, material, attachments, connected, identifiers, *this);
    });
    if (original) {
        ConnectNullLight(original, L"light0", mNullLight);
        ConnectNullLight(original, L"shadowIrradiance", mNullShadowIrradiance);
    }
    return root;
}

void GraphicScheme::DisconnectFragments(FragmentGraph* graph, InputList& connected) {
    if (graph) graph->RemoveDisconnectedFragments(connected);
    for (int i = connected.Count() - 1; i >= 0; --i) FragmentGraph::Disconnect(connected[i]);
    connected.Clear();
}

void GraphicScheme::DefineCBs(EffectEx* effect) {
    SortFragmentInstances();
    for (int i = 0; i < mSorted.Count(); ++i) {
        UString* const* cursor = mIdentifiers.Items() ? mIdentifiers.Items() + mIdentifierStarts[static_cast<size_t>(i)]
                                                      : nullptr;
        mSorted[i]->DefineCBs(effect, cursor);
    }
}

void GraphicScheme::Activate(ADrawContext& context, EffectEx* effect, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    const int frame = device ? static_cast<int>(device->SceneCounter()) : 0;
    vec3<float> ambient{0, 0, 0};
    bool refresh = false;
    SortFragmentInstances();
    ForEachActiveRow([&](int i) {
        AFragmentInstance* row = mSorted[i];
        if (row == mAmbient) return;
        if (LightInstance* light = AsLight(row)) {
            const vec3<float>& a = light->LightProperties().mAmbient;
            ambient.x += a.x;
            ambient.y += a.y;
            ambient.z += a.z;
            if (mAmbient && mAmbient->ActivationStamp() != frame && mAmbient->ActivationStamp() < light->ChangeStamp())
                refresh = true;
        }
        UString* const* cursor = mIdentifiers.Items() ? mIdentifiers.Items() + mIdentifierStarts[static_cast<size_t>(i)]
                                                      : nullptr;
        row->Activate(context, effect, cursor, force);
    });
    if (!mAmbient) return;
    if (refresh) {
        for (int s = 0; s < mAmbient->ParameterSetCount(); ++s) {
            AParameter* p = mAmbient->Parameters(s)[AmbientName()];
            if (p && p->Type() == AParameter::Color) {
                p->AsFloat3(ambient);
                break;
            }
        }
        mAmbient->ChangeStamp(frame);
    }
    UString* const* cursor = mIdentifiers.Items();
    mAmbient->Activate(context, effect, cursor, force);
}

void GraphicScheme::OITMode(EOITMode mode) {
    mOITMode = mode;
    if (mOITInstance && mOITInstance->OITMode() == mode) return;
    if (mOITInstance) {
        RemoveInstance(mOITInstance);
        HoldReference(mOITInstance, static_cast<OITInstance*>(nullptr));
    }
    if (mode < eOITWeightedAverage || mode > eOITWeightedProduct16) return;
    auto* instance = new OITInstance();
    instance->OITMode(mode);
    HoldReference(mOITInstance, instance);
    AddInstance(instance);
}

void GraphicScheme::SSAOTargets(bool on) {
    if (mSSAOTargets == on) return;
    mSSAOTargets = on;
    Changed();
    if (on) {
        if (!mSSAOInstance) {
            auto* instance = new SSAOTargetInstance();
            instance->ShaderFragment(FragmentFromFactory(L"SSAOMRTPixelOutput"));
            HoldReference(mSSAOInstance, instance);
        }
        AddInstance(mSSAOInstance);
    } else if (mSSAOInstance) {
        RemoveInstance(mSSAOInstance);
        HoldReference(mSSAOInstance, static_cast<SSAOTargetInstance*>(nullptr));
    }
}

void GraphicScheme::ShadowsEnabled(bool on) {
    if (on != mShadowsEnabled) mKeysChanged = true;
    mShadowsEnabled = on;
}

}  // namespace VRX::Devices

namespace VRX::Utilities {

int OITRequiredFeatureLevel(VRX::Devices::GraphicScheme& scheme) {
    switch (scheme.OITMode()) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7: return 20;
        case 6: return 50;
        case 8: return 21;
        default: return 5;
    }
}

}  // namespace VRX::Utilities
