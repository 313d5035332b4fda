// Shader stage sets and stage instances: flags, composite keys, default
// instances, copies, and the chaining of stage fragments into a material.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ShaderGenTestSupport.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"

namespace {

using namespace sgtest;
using T = AParameter::EType;

AutoPtr<ShaderStageInstance> Instance(EShaderType type, const wchar_t* name) {
    AutoPtr<ShaderStageInstance> i(new ShaderStageInstance());
    i->StageType(type);
    i->Name(Intern(name));
    return i;
}

std::wstring Key(ShaderStageSet& set, int stamp) {
    set.UpdateCompositeKey(stamp);
    return set.CompositeKey()->Text();
}

TEST(ShaderStageSet, FlagsFilterStages) {
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eVertexShader), 1u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eGeometryShader), 2u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(ePixelShader), 0u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eHullShader), 4u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eDomainShader), 4u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eHullConstantShader), 0u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(ePositionShader), 8u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(eAllShaders), 0u);
    EXPECT_EQ(ShaderStageSet::ShaderTypeToFlag(static_cast<EShaderType>(-1)), 0u);

    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    auto vertex = Instance(eVertexShader, L"v");
    auto pixel = Instance(ePixelShader, L"p");
    set->AddInstance(vertex.Get());
    set->AddInstance(pixel.Get());
    FragmentInstanceList found;
    set->GetStageInstances(eVertexShader, found);
    EXPECT_EQ(found.Count(), 0) << "no stage enabled";
    EXPECT_EQ(Key(*set, 1), L"");
    set->FlagWord(0xF);
    set->GetStageInstances(eVertexShader, found);
    set->GetStageInstances(ePixelShader, found);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found[0], vertex.Get());
    EXPECT_EQ(Key(*set, 2), L"UseVertexShader_v");
}

TEST(ShaderStageSet, InstancesAreHeldOnce) {
    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    auto a = Instance(eVertexShader, L"a");
    const int refs = a->RefCount();
    EXPECT_TRUE(set->AddInstance(a.Get()));
    EXPECT_FALSE(set->AddInstance(a.Get()));
    EXPECT_FALSE(set->AddInstance(nullptr));
    EXPECT_EQ(a->RefCount(), refs + 1);
    auto b = Instance(eGeometryShader, L"b");
    auto c = Instance(eVertexShader, L"c");
    set->AddInstance(b.Get());
    set->AddInstance(c.Get());
    EXPECT_TRUE(set->RemoveInstance(b.Get()));
    EXPECT_FALSE(set->RemoveInstance(b.Get()));
    ASSERT_EQ(set->InstanceCount(), 2);
    EXPECT_EQ(set->InstanceAt(0), a.Get());
    EXPECT_EQ(set->InstanceAt(1), c.Get());
    set->RemoveAllInstances();
    EXPECT_EQ(set->InstanceCount(), 0);
    EXPECT_EQ(a->RefCount(), refs);
}

TEST(ShaderStageSet, CompositeKeyRebuildsOncePerStamp) {
    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    set->FlagWord(ShaderStageSet::kVertexStage | ShaderStageSet::kTessellationStage);
    auto tangent = Instance(eVertexShader, L"tangent");
    auto domain = Instance(eDomainShader, L"domain");
    auto hull = Instance(eHullShader, L"hull");
    auto geometry = Instance(eGeometryShader, L"geometry");
    for (auto* i : {tangent.Get(), domain.Get(), hull.Get(), geometry.Get()}) set->AddInstance(i);
    EXPECT_EQ(Key(*set, 5), L"UseVertexShader_tangent_UseTessellationShader_hull_domain");
    // Same stamp and smaller stamps do nothing, even after a change.
    set->FlagWord(ShaderStageSet::kGeometryStage);
    EXPECT_EQ(Key(*set, 5), L"UseVertexShader_tangent_UseTessellationShader_hull_domain");
    EXPECT_EQ(Key(*set, 3), L"UseVertexShader_tangent_UseTessellationShader_hull_domain");
    // A change of the flags alone rebuilds at the next greater stamp.
    EXPECT_EQ(Key(*set, 6), L"UseGeometryShader_geometry");
    // An enabled instance with a newer change stamp rebuilds.
    geometry->Name(Intern(L"geometry2"));
    EXPECT_EQ(Key(*set, 7), L"UseGeometryShader_geometry") << "nothing says the instance changed";
    geometry->ChangeStamp(8);
    EXPECT_EQ(Key(*set, 9), L"UseGeometryShader_geometry2");
    set->FlagWord(0);
    EXPECT_EQ(Key(*set, 10), L"");
}

TEST(ShaderStageSet, CompositeKeysTellSetsApart) {
    // Sets of many instances with long names: every different flag word or
    // instance list gives a different key.
    std::set<std::wstring> keys;
    int made = 0;
    const std::wstring longName(300, L'n');
    for (unsigned flags = 1; flags < 16; ++flags) {
        for (int variant = 0; variant < 4; ++variant) {
            AutoPtr<ShaderStageSet> set(new ShaderStageSet());
            set->FlagWord(flags);
            for (EShaderType type : {eVertexShader, eGeometryShader, eHullShader, eDomainShader, ePositionShader}) {
                if (!(ShaderStageSet::ShaderTypeToFlag(type) & flags)) continue;
                for (int k = 0; k <= variant; ++k) {
                    std::wstring name = longName + L"_" + std::to_wstring(type) + L"_" + std::to_wstring(k);
                    auto i = Instance(type, name.c_str());
                    set->AddInstance(i.Get());
                }
            }
            keys.insert(Key(*set, 1));
            ++made;
        }
    }
    EXPECT_EQ(static_cast<int>(keys.size()), made);
    EXPECT_EQ(keys.count(L""), 0u);
}

TEST(ShaderStageSet, CopiesKeepKeyFlagsAndClonedInstances) {
    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    set->FlagWord(ShaderStageSet::kVertexStage);
    auto v = Instance(eVertexShader, L"skin");
    set->AddInstance(v.Get());
    set->UpdateCompositeKey(1);
    AutoPtr<ShaderStageSet> copy(static_cast<ShaderStageSet*>(set->Clone()));
    EXPECT_EQ(copy->CompositeKey(), set->CompositeKey());
    EXPECT_EQ(copy->FlagWord(), set->FlagWord()) << "a copy without flags would key stages it does not enable";
    ASSERT_EQ(copy->InstanceCount(), 1);
    EXPECT_NE(copy->InstanceAt(0), v.Get());
    auto* cloned = dynamic_cast<ShaderStageInstance*>(copy->InstanceAt(0));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->StageType(), eVertexShader);
    EXPECT_EQ(copy->Name(), nullptr);
    copy->UpdateCompositeKey(0);
    EXPECT_EQ(copy->CompositeKey(), set->CompositeKey()) << "what the set cache does with its clone";
    EXPECT_EQ(cloned->SuperClass(), Intern(L"ShaderStage"));
    EXPECT_EQ(cloned->ClassName(), Intern(L"ShaderStageInstance"));
    EXPECT_EQ(copy->SizeInMemory(0), set->SizeInMemory(0));
    EXPECT_GT(copy->SizeInMemory(0), static_cast<int>(sizeof(ShaderStageSet)));
}

class StageFragments : public ::testing::Test {
protected:
    void SetUp() override { RegisterFixtures(); }
};

TEST_F(StageFragments, DefaultInstancesReplaceTheOldOnes) {
    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    auto position = Instance(ePositionShader, L"position");
    auto oldTangent = Instance(eVertexShader, L"old");
    set->AddInstance(position.Get());
    set->AddInstance(oldTangent.Get());
    set->FlagWord(ShaderStageSet::kVertexStage | ShaderStageSet::kTessellationStage);
    set->SetupDefaultInstances();
    ASSERT_EQ(set->InstanceCount(), 4);
    EXPECT_EQ(set->InstanceAt(0), position.Get());
    const wchar_t* expected[3] = {L"tangentBitangent", L"PNHullShader", L"PNDomainShader"};
    for (int i = 0; i < 3; ++i) {
        AFragment* f = set->InstanceAt(i + 1)->ShaderFragment();
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->Name(), Intern(expected[i]));
    }
    FragmentList fragments;
    set->GetStageFragments(eHullShader, fragments);
    ASSERT_EQ(fragments.Count(), 1);
    EXPECT_EQ(fragments[0]->Name(), Intern(L"PNHullShader"));
    EXPECT_EQ(ShaderStageSet::CreateDefaultFragmentInstance(eGeometryShader), nullptr);
    AutoPtr<ShaderStageInstance> made(ShaderStageSet::CreateDefaultFragmentInstance(eDomainShader));
    EXPECT_EQ(made->StageType(), eDomainShader);
}

// A material graph whose surface fragment has the "GPUStage" input the
// stage fragments chain in front of, and optionally tangent inputs.
struct Material {
    AutoPtr<FragmentGraph> graph{new FragmentGraph()};
    AutoPtr<MaterialInstance> instance{new MaterialInstance(Intern(L"mat"))};
    explicit Material(bool tangents) {
        auto* surface = new ShadeFragment();
        surface->Name(Intern(L"surface"));
        surface->FragmentType(eFragmentSurface);
        surface->Inputs().Add(new InParameter(surface, Intern(L"GPUStage"), T::Float, 0));
        if (tangents) surface->Inputs().Add(new InParameter(surface, Intern(L"Tw"), T::Float3, 0));
        surface->Outputs().Add(new OutParameter(surface, Intern(L"color"), T::Float4, 0));
        graph->AddGraph(surface->Output(0), false);
        instance->ShaderFragment(graph.Get());
    }
    ~Material() { graph->Clear(); }
};

TEST_F(StageFragments, ConnectAndDisconnectLeaveTheMaterialAsItWas) {
    for (bool tangents : {true, false}) {
        SCOPED_TRACE(tangents ? "with tangents" : "without tangents");
        Material material(tangents);
        AutoPtr<ShaderStageSet> set(new ShaderStageSet());
        set->FlagWord(ShaderStageSet::kVertexStage | ShaderStageSet::kTessellationStage);
        set->SetupDefaultInstances();
        const int members = material.graph->FragmentCount();
        InParameter* gpu = material.graph->Input(Intern(L"GPUStage"));
        ASSERT_NE(gpu, nullptr);
        for (int pass = 0; pass < 3; ++pass) {
            ShaderStageSet::InputList connected;
            EXPECT_EQ(set->ConnectFragments(material.instance.Get(), connected), material.graph.Get());
            // Vertex (when the material reads tangents), then domain, then
            // hull: the first connected stage sits nearest the material.
            const int stages = tangents ? 3 : 2;
            ASSERT_EQ(connected.Count(), stages);
            EXPECT_EQ(connected[0], gpu);
            EXPECT_EQ(material.graph->FragmentCount(), members + stages);
            ASSERT_NE(gpu->Connection(), nullptr);
            EXPECT_EQ(gpu->Connection()->Parent()->Name(), Intern(tangents ? L"tangentBitangent" : L"PNDomainShader"));
            set->DisconnectFragments(material.graph.Get(), connected);
            EXPECT_EQ(gpu->Connection(), nullptr);
            EXPECT_EQ(material.graph->FragmentCount(), members) << "no stage clone stays behind, pass " << pass;
        }
    }
}

TEST_F(StageFragments, NothingToConnect) {
    Material material(true);
    AutoPtr<ShaderStageSet> set(new ShaderStageSet());
    ShaderStageSet::InputList connected;
    EXPECT_EQ(set->ConnectFragments(material.instance.Get(), connected), material.graph.Get());
    EXPECT_EQ(connected.Count(), 0);
    EXPECT_EQ(set->ConnectFragments(nullptr, connected), nullptr);
    // An instance without fragment or of a non-graph material connects nothing.
    auto bare = Instance(eVertexShader, L"bare");
    set->FlagWord(ShaderStageSet::kVertexStage);
    set->AddInstance(bare.Get());
    set->ConnectFragments(material.instance.Get(), connected);
    EXPECT_EQ(connected.Count(), 0);
    AutoPtr<MaterialInstance> plain(new MaterialInstance(Intern(L"plain")));
    AutoPtr<ShadeFragment> lone(new ShadeFragment());
    plain->ShaderFragment(lone.Get());
    AutoPtr<ShaderStageInstance> tangent(ShaderStageSet::CreateDefaultFragmentInstance(eVertexShader));
    AFragment* root = lone.Get();
    AAttachable links;
    AutoPtr<GraphicScheme> scheme(new GraphicScheme());
    EXPECT_FALSE(tangent->ConnectToGraph(root, plain.Get(), links, connected, nullptr, *scheme));
}

}  // namespace
