#include "vrx/devices/shadergen/ShaderStageSet.h"

#include <string>
#include <vector>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/devices/shadergen/ShaderStage.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

ShaderStageInstance* AsStageInstance(AFragmentInstance* instance) { return dynamic_cast<ShaderStageInstance*>(instance); }

UString* GPUStageName() {
    static UString* const name = Intern(L"GPUStage");
    return name;
}

}  // namespace

ShaderStageSet::ShaderStageSet(const ShaderStageSet& other)
    : IDeviceResource(other), IClone(), AFlags(), NetObjectCountImpl<ShaderStageSet>(),
      mCompositeKey(other.mCompositeKey), mKeyDirty(other.mKeyDirty) {
    mFlagWord = other.mFlagWord;
    for (int i = 0; i < other.mInstances.Count(); ++i) {
        AFragmentInstance* source = other.mInstances[i];
        if (!source) continue;
        auto* copy = dynamic_cast<AFragmentInstance*>(source->Clone());
        if (copy) mInstances.Append(copy);
    }
}

ShaderStageSet::~ShaderStageSet() { mInstances.Clear(); }

UString* ShaderStageSet::InterfaceID() {
    static UString* const id = Intern(L"ShaderStageSet");
    return id;
}

IBaseInterface* ShaderStageSet::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<IDeviceResource*>(this);
    return IDeviceResource::GetInterface(name);
}

AResourceCache* ShaderStageSet::Owner() const { return nullptr; }

int ShaderStageSet::SizeInMemory(EMemoryScope) const {
    return static_cast<int>(sizeof(ShaderStageSet) + sizeof(ShaderStageInstance) * mInstances.Count());
}

unsigned int ShaderStageSet::ShaderTypeToFlag(EShaderType type) {
    static const unsigned int kFlags[8] = {kVertexStage, kGeometryStage, 0, kTessellationStage, kTessellationStage,
                                           0, 0, kPositionStage};
    return type >= 1 && type <= 8 ? kFlags[type - 1] : 0;
}

bool ShaderStageSet::AddInstance(AFragmentInstance* instance) {
    if (!instance || mInstances.IndexOf(instance) >= 0) return false;
    mInstances.Append(instance);
    mKeyDirty = true;
    return true;
}

bool ShaderStageSet::RemoveInstance(AFragmentInstance* instance) {
    const int index = instance ? mInstances.IndexOf(instance) : -1;
    if (index < 0) return false;
    mInstances.RemoveAt(index);
    mKeyDirty = true;
    return true;
}

void ShaderStageSet::RemoveAllInstances() {
    mInstances.Clear();
    mKeyDirty = true;
}

void ShaderStageSet::GetStageInstances(EShaderType type, FragmentInstanceList& into) const {
    const unsigned int flag = ShaderTypeToFlag(type);
    if (!(flag & mFlagWord)) return;
    for (int i = 0; i < mInstances.Count(); ++i) {
        ShaderStageInstance* stage = AsStageInstance(mInstances[i]);
        if (stage && stage->StageType() == type) into.Append(stage);
    }
}

void ShaderStageSet::GetStageFragments(EShaderType type, FragmentList& into) const {
    FragmentInstanceList instances;
    GetStageInstances(type, instances);
    for (int i = 0; i < instances.Count(); ++i) into.Append(instances[i]->ShaderFragment());
}

void ShaderStageSet::UpdateCompositeKey(int stamp) {
    if (stamp <= mKeyLevel) return;
    if (mFlagWord != mKeyFlags) mKeyDirty = true;
    if (!mKeyDirty) {
        for (int i = 0; i < mInstances.Count() && !mKeyDirty; ++i) {
            ShaderStageInstance* stage = AsStageInstance(mInstances[i]);
            if (stage && stage->ChangeStamp() > mKeyLevel && (ShaderTypeToFlag(stage->StageType()) & mFlagWord))
                mKeyDirty = true;
        }
        if (!mKeyDirty) {
            mKeyLevel = stamp;
            return;
        }
    }
    static const struct Group {
        const wchar_t* word;
        EShaderType first;
        EShaderType second;
    } kGroups[4] = {{L"UseVertexShader", eVertexShader, eShaderNone},
                    {L"UseGeometryShader", eGeometryShader, eShaderNone},
                    {L"UseTessellationShader", eHullShader, eDomainShader},
                    {L"UsePositionShader", ePositionShader, eShaderNone}};
    const GraphicScheme& scheme = *ADrawContext::EmptyGraphicScheme();
    // One look at each instance; the groups then walk the enabled ones.
    std::vector<ShaderStageInstance*> stages;
    stages.reserve(static_cast<size_t>(mInstances.Count()));
    for (int i = 0; i < mInstances.Count(); ++i) {
        ShaderStageInstance* stage = AsStageInstance(mInstances[i]);
        if (stage && (ShaderTypeToFlag(stage->StageType()) & mFlagWord)) stages.push_back(stage);
    }
    std::wstring key;
    key.reserve(256);
    for (const Group& g : kGroups) {
        bool opened = false;
        for (EShaderType type : {g.first, g.second}) {
            if (type == eShaderNone) continue;
            for (ShaderStageInstance* stage : stages) {
                if (stage->StageType() != type) continue;
                if (!opened) {
                    if (!key.empty()) key += L'_';
                    key += g.word;
                    opened = true;
                }
                key += L'_';
                UString* part = stage->Key(stamp, scheme);
                if (part) key.append(part->Text(), static_cast<size_t>(part->Length()));
            }
        }
    }
    mCompositeKey = Intern(key.c_str());
    mKeyDirty = false;
    mKeyFlags = mFlagWord;
    mKeyLevel = stamp;
}

ShaderStageInstance* ShaderStageSet::CreateDefaultFragmentInstance(EShaderType type) {
    const wchar_t* name = type == eVertexShader  ? L"tangentBitangent"
                          : type == eHullShader   ? L"PNHullShader"
                          : type == eDomainShader ? L"PNDomainShader"
                                                  : nullptr;
    if (!name) return nullptr;
    auto* instance = new ShaderStageInstance();
    ClassFactory* factory = ObjModel::Factory();
    UString* id = Intern(name);
    IClone* made = factory && factory->Contains(id) ? factory->Create(id) : nullptr;
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (made && !fragment) delete made;
    instance->ShaderFragment(fragment);
    instance->StageType(type);
    return instance;
}

void ShaderStageSet::SetupDefaultInstances() {
    mKeyDirty = true;
    for (int i = mInstances.Count() - 1; i >= 0; --i) {
        ShaderStageInstance* stage = AsStageInstance(mInstances[i]);
        if (stage && (stage->StageType() == eVertexShader || stage->StageType() == eHullShader ||
                      stage->StageType() == eDomainShader))
            mInstances.RemoveAt(i);
    }
    if (mFlagWord & kVertexStage) mInstances.Append(CreateDefaultFragmentInstance(eVertexShader));
    if (mFlagWord & kTessellationStage) {
        mInstances.Append(CreateDefaultFragmentInstance(eHullShader));
        mInstances.Append(CreateDefaultFragmentInstance(eDomainShader));
    }
}

AFragment* ShaderStageSet::ConnectFragments(MaterialInstance* material, InputList& connected) {
    AFragment* root = material ? material->ShaderFragment() : nullptr;
    if (!root) return nullptr;
    InParameter* stageInput = root->Input(GPUStageName());
    if (mFlagWord == 0) return root;
    AAttachable links;
    if (stageInput) links.AddRefCountedAttachment(GPUStageName(), stageInput);
    AutoPtr<GraphicScheme> scheme(new GraphicScheme());
    AParameterSet inputs(root->Inputs());
    static const EShaderType kOrder[5] = {eVertexShader, ePositionShader, eGeometryShader, eDomainShader,
                                          eHullShader};
    FragmentInstanceList instances;
    for (EShaderType type : kOrder) {
        if (!(ShaderTypeToFlag(type) & mFlagWord)) continue;
        instances.Clear();
        GetStageInstances(type, instances);
        if (instances.Count() == 0) continue;
        AFragmentInstance* instance = instances[0];
        AFragment* fragment = instance->ShaderFragment();
        if (!fragment) continue;
        static UString* const tangent = Intern(L"tangentBitangent");
        if (fragment->Name() == tangent && !HasTangentInput(&inputs)) continue;
        instance->ConnectToGraph(root, material, links, connected, nullptr, *scheme);
    }
    links.ReleaseAttachments();
    return root;
}

void ShaderStageSet::DisconnectFragments(AFragment* fragment, InputList& connected) {
    // The links include inputs of the stage clones, which leave the graph
    // first: they are held until they are disconnected.
    std::vector<AutoPtr<InParameter>> held;
    for (int i = 0; i < connected.Count(); ++i) held.emplace_back(connected[i]);
    if (auto* graph = dynamic_cast<FragmentGraph*>(fragment)) graph->RemoveDisconnectedFragments(connected);
    for (int i = connected.Count() - 1; i >= 0; --i)
        if (connected[i]) FragmentGraph::Disconnect(connected[i]);
}

// ---------------------------------------------------------------- instance

ShaderStageInstance::ShaderStageInstance(const ShaderStageInstance& other)
    : AFragmentInstance(other), NetObjectCountImpl<ShaderStageInstance>(), mStageType(other.mStageType) {}

UString* ShaderStageInstance::InterfaceID() {
    static UString* const id = Intern(L"ShaderStageInstance");
    return id;
}

IBaseInterface* ShaderStageInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return AFragmentInstance::GetInterface(id);
}

UString* ShaderStageInstance::SuperClass() const {
    static UString* const name = Intern(L"ShaderStage");
    return name;
}

bool ShaderStageInstance::ConnectToGraph(AFragment*&, MaterialInstance* material, AAttachable& links,
                                         _ArrayList<InParameter*, NoLifetime>& connected, UString* const*,
                                         const GraphicScheme&) {
    auto* target = dynamic_cast<FragmentGraph*>(material ? material->ShaderFragment() : nullptr);
    auto* shade = dynamic_cast<ShadeFragment*>(mShaderFragment);
    auto* link = dynamic_cast<InParameter*>(links.GetAttachmentRefCountedData(GPUStageName()));
    if (!target || !shade || !link) return false;
    auto* clone = dynamic_cast<ShadeFragment*>(shade->Clone());
    OutParameter* out = clone ? clone->Output(GPUStageName()) : nullptr;
    if (!out) {
        delete clone;
        return false;
    }
    AutoPtr<ShadeFragment> hold(clone);
    FragmentGraph::Connect(out, link);
    connected.Append(link);
    target->AddFragment(clone);
    if (InParameter* next = clone->Input(GPUStageName())) links.SetRefCountedAttachment(GPUStageName(), next);
    return true;
}

}  // namespace VRX::Devices
