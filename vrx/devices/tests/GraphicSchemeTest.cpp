// Graphic schemes, light sets and the light-set table.

#include "DevicesTestSupport.h"
#include "vrx/devices/effects/GraphicScheme.h"

namespace devtest {
namespace {

template <class T>
AutoPtr<T> Named(const wchar_t* name) {
    AutoPtr<T> instance(new T());
    instance->Name(Intern(name));
    return instance;
}

std::wstring Text(UString* s) { return s && s->Text() ? s->Text() : L""; }

TEST(GraphicSchemeTest, MembershipRules) {
    GraphicScheme scheme;
    EXPECT_EQ(scheme.InstanceCount(), 0);  // no "ambientShader" prototype here
    EXPECT_EQ(Text(scheme.CompositeKey()), L"");
    auto a = Named<LightInstance>(L"a"), b = Named<LightInstance>(L"b"), c = Named<LightInstance>(L"c");
    auto env = Named<EnvironmentInstance>(L"env");
    EXPECT_TRUE(scheme.AddInstance(a));
    EXPECT_FALSE(scheme.AddInstance(a));
    EXPECT_EQ(scheme.LightCount(), 1);
    EXPECT_TRUE(scheme.AddInstance(env));
    EXPECT_TRUE(scheme.AddInstance(b, 2));  // == count: appends
    EXPECT_FALSE(scheme.AddInstance(c, 4));
    EXPECT_FALSE(scheme.AddInstance(c, -1));
    EXPECT_TRUE(scheme.AddInstance(c, 0));
    EXPECT_EQ(scheme.Light(0), c.Get());
    EXPECT_EQ(scheme.Light(2), b.Get());
    EXPECT_EQ(a->RefCount(), 2);

    auto ambient = Named<EnvironmentInstance>(L"amb");
    ambient->TargetInputName(Intern(L"ambientIn"));
    auto second = Named<EnvironmentInstance>(L"amb2");
    second->TargetInputName(Intern(L"ambientIn"));
    EXPECT_TRUE(scheme.AddInstance(ambient));
    EXPECT_FALSE(scheme.AddInstance(second));
    EXPECT_EQ(scheme.AmbientInstance(), ambient.Get());
    EXPECT_TRUE(scheme.RemoveInstance(ambient));
    EXPECT_EQ(scheme.AmbientInstance(), nullptr);
    EXPECT_FALSE(scheme.RemoveInstance(ambient));
    EXPECT_TRUE(scheme.RemoveInstance(a));
    EXPECT_EQ(scheme.LightCount(), 2);
    EXPECT_EQ(a->RefCount(), 1);
    scheme.RemoveAllInstances();
    EXPECT_EQ(scheme.InstanceCount(), 0);
    EXPECT_EQ(scheme.LightCount(), 0);
}

TEST(GraphicSchemeTest, CompositeKeyOncePerFrame) {
    GraphicScheme scheme;
    auto a = Named<LightInstance>(L"a");
    auto b = Named<EnvironmentInstance>(L"b");
    scheme.AddInstance(a);
    scheme.UpdateCompositeKey(5);
    EXPECT_EQ(Text(scheme.CompositeKey()), L"a");
    scheme.AddInstance(b);
    scheme.UpdateCompositeKey(5);
    EXPECT_EQ(Text(scheme.CompositeKey()), L"a");
    scheme.UpdateCompositeKey(6);
    EXPECT_EQ(Text(scheme.CompositeKey()), L"a_b");
    a->Enabled(false);  // left out of the table and the key, still a light
    scheme.RemoveInstance(b);
    scheme.AddInstance(b);
    scheme.UpdateCompositeKey(7);
    EXPECT_EQ(Text(scheme.CompositeKey()), L"b");
    EXPECT_EQ(scheme.NativeLightCount(), 1);

    // Identifiers are unique per base name.
    auto twin = Named<EnvironmentInstance>(L"b");
    scheme.AddInstance(twin);
    scheme.SortFragmentInstances();
    ASSERT_EQ(scheme.UniqueIdentifiers().Count(), 2);
    EXPECT_EQ(Text(scheme.UniqueIdentifiers()[1]), L"b1");
}

TEST(GraphicSchemeTest, SeparateLightsSortShadowedFirst) {
    GraphicScheme scheme;
    scheme.SeparateLights(true);
    auto env = Named<EnvironmentInstance>(L"env");
    auto native = Named<LightInstance>(L"native");
    auto shadowed = Named<LightInstance>(L"shadowed");
    shadowed->Shadower(Named<AFragmentInstance>(L"caster"));
    scheme.AddInstance(env);
    scheme.AddInstance(native);
    scheme.AddInstance(shadowed);
    scheme.OITMode(eOITLinkedList);
    const auto& table = scheme.GetSortedInstanceTable();
    EXPECT_FALSE(scheme.SortFragmentInstances());
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table[0], shadowed.Get());
    EXPECT_EQ(table[1], native.Get());
    EXPECT_EQ(table[2], env.Get());
    EXPECT_EQ(scheme.ShadowedLightStart(), 0);
    EXPECT_EQ(scheme.ShadowedLightCount(), 1);
    EXPECT_EQ(scheme.NativeLightStart(), 1);
    EXPECT_EQ(scheme.NativeLightCount(), 1);
    EXPECT_EQ(scheme.GetActivatedLight(1), native.Get());
    EXPECT_EQ(scheme.GetActivatedLight(2), nullptr);
    EXPECT_EQ(scheme.GetActivatedLight(-1), nullptr);
    EXPECT_EQ(scheme.GetActivatedShadowedLight(0), shadowed.Get());

    LightSet set;
    set.Append(1);
    set.Append(0);
    set.Append(9);  // past the table: skipped
    scheme.ActiveLightSet(&set);
    set.SortIndices(scheme);
    EXPECT_EQ(set[0], 0);
    EXPECT_EQ(set.ShadowedCount, 1);
    EXPECT_EQ(set.NativeCount, 1);
    EXPECT_EQ(set.NativeStart, 1);
    EXPECT_EQ(scheme.GetActivatedLight(1), native.Get());
    EXPECT_EQ(scheme.GetActivatedLight(2), nullptr);
    scheme.UpdateActivateCompositeKey(1);
    const std::wstring shadowKey = Text(shadowed->Key(1, scheme));
    EXPECT_EQ(Text(scheme.ActivateCompositeKey()), shadowKey + L"0_native1");
    EXPECT_FALSE(scheme.IsInstanceActivated(env));
    EXPECT_TRUE(scheme.IsInstanceActivated(native));
}

TEST(GraphicSchemeTest, TransparencyAndOcclusionInstances) {
    GraphicScheme scheme;
    scheme.OITMode(eOITLinkedList);
    EXPECT_EQ(scheme.InstanceCount(), 1);
    scheme.OITMode(eOITLinkedList);
    EXPECT_EQ(scheme.InstanceCount(), 1);
    EXPECT_EQ(Text(scheme.Instance(0)->TargetInputName()), L"linkedListInColor");
    EXPECT_EQ(VRX::Utilities::OITRequiredFeatureLevel(scheme), 50);
    scheme.OITMode(eOITNone);
    EXPECT_EQ(scheme.InstanceCount(), 0);
    EXPECT_EQ(VRX::Utilities::OITRequiredFeatureLevel(scheme), 5);
    for (int mode : {1, 2, 3, 4, 5, 7}) {
        scheme.OITMode(static_cast<EOITMode>(mode));
        EXPECT_EQ(VRX::Utilities::OITRequiredFeatureLevel(scheme), 20);
    }
    scheme.OITMode(eOITWeightedProduct16);
    EXPECT_EQ(VRX::Utilities::OITRequiredFeatureLevel(scheme), 21);
    scheme.SSAOTargets(true);
    scheme.SSAOTargets(true);
    EXPECT_EQ(scheme.InstanceCount(), 2);

    // A copy holds clones and refers to its own transparency instance: its
    // mode change replaces its member and leaves the source alone.
    AutoPtr<GraphicScheme> copy(static_cast<GraphicScheme*>(scheme.Clone()));
    EXPECT_EQ(copy->InstanceCount(), 2);
    EXPECT_NE(copy->Instance(0), scheme.Instance(0));
    copy->OITMode(eOITNone);
    EXPECT_EQ(copy->InstanceCount(), 1);
    copy->SSAOTargets(false);
    EXPECT_EQ(copy->InstanceCount(), 0);
    EXPECT_EQ(scheme.InstanceCount(), 2);
    scheme.SSAOTargets(false);
    EXPECT_EQ(scheme.InstanceCount(), 1);
}

TEST(GraphicSchemeTest, LightSetTable) {
    EXPECT_EQ(UStringPairHasher()(UStringPair{}), 31487u);
    GraphicScheme::ClearLightSetTable();
    UStringPair key{Intern(L"scheme"), Intern(L"instance")};
    auto* list = new LightSetList();
    list->Append(new LightSet());
    EXPECT_EQ(GraphicScheme::sLightSetTable.Add(key, list), list);
    EXPECT_EQ(GraphicScheme::sLightSetTable.Find(key), list);
    auto* other = new LightSetList();
    EXPECT_EQ(GraphicScheme::sLightSetTable.Add(key, other), list);  // kept; the other is freed
    GraphicScheme::ClearLightSetTable();
    EXPECT_EQ(GraphicScheme::sLightSetTable.Count(), 0);
}

}  // namespace
}  // namespace devtest
