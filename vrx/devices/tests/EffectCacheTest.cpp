// The effect cache of a device: factory effects made once per key, device
// clones answered from the device's maps, failures answered by the error
// effect, removal and the counterpart of an effect on another device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/EffectCache.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/effects/FragmentCompilers.h"

namespace devtest {
namespace {

using cgtest::TestFXEffect;
using testing_vrx::AddIn;
using testing_vrx::AddOut;
using testing_vrx::Named;

class EffectCacheTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        cache = device->CacheManager()->Effects();
        ASSERT_NE(cache, nullptr);
        liveBefore = TestFXEffect::mLive;
    }
    AVirtualDevice* SecondDevice() {
        ACreationParameters parameters(nullptr, Intern(L"RecordingDevice"));
        return Sys::CreateVirtualDevice(&parameters);
    }
    int Created(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : device->Calls()) n += call.rfind(prefix, 0) == 0;
        return n;
    }
    EffectCache* cache = nullptr;
    int liveBefore = 0;
};

TEST_F(EffectCacheTest, FileEffectsAreMadeOncePerKeyAndClonedPerDevice) {
    UString* name = Intern(L"Shaded.fx");
    IRenderEffect* first = cache->Acquire(name, KString(L"/fx/shaded.fx"), nullptr, nullptr, 0, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->Acquire(name, KString(L"/elsewhere.fx"), nullptr, nullptr, 0, device), first);
    EXPECT_EQ(Created("NewFXEffect file"), 1);
    EXPECT_EQ(cache->Count(), 1);
    IRenderEffect* factory = cache->Find(name, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(factory, first);  // the factory effect itself is never answered
    EXPECT_EQ(first->VirtualDevice(), device);
    ASSERT_NE(first->GetHashKey(), nullptr);
    EXPECT_EQ(first->GetHashKey()->Name(), name);

    AVirtualDevice* other = SecondDevice();
    ASSERT_NE(other, nullptr);
    IRenderEffect* elsewhere = cache->Acquire(name, KString(L"/fx/shaded.fx"), nullptr, nullptr, 0, other);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere, first);
    EXPECT_EQ(elsewhere->VirtualDevice(), other);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->Acquire(first, other), elsewhere);
    EXPECT_EQ(cache->Acquire(first, device), first);
    EXPECT_EQ(cache->Acquire(first, nullptr), nullptr);
}

TEST_F(EffectCacheTest, TechniquesAndFailuresGiveTheErrorEffect) {
    UString* name = Intern(L"Tech.fx");
    UString* main = Intern(L"Main");
    UString* missing = Intern(L"Missing");
    device->mConfig.mEffectTechniques = {L"Other", L"Main"};
    auto* fx = dynamic_cast<AFXEffect*>(cache->Acquire(name, KString(L"a.fx"), main, nullptr, 0, nullptr));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetActiveTechnique(), 1u);  // the clone took the factory's technique

    // Without an error effect every failure answers null and caches nothing.
    EXPECT_EQ(cache->Acquire(name, KString(L"a.fx"), missing, nullptr, 0, nullptr), nullptr);
    device->mConfig.mFailEffects = true;
    EXPECT_EQ(cache->Acquire(Intern(L"Broken.fx"), KString(L"b.fx"), nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 1);

    AutoPtr<TestFXEffect> error(new TestFXEffect(device, {}));
    cache->ErrorEffect(error.Get());
    EXPECT_EQ(cache->ErrorEffect(), error.Get());
    EXPECT_EQ(cache->Acquire(Intern(L"Broken.fx"), KString(L"b.fx"), nullptr, nullptr, 0, nullptr), error.Get());
    device->mConfig.mFailEffects = false;
    EXPECT_EQ(cache->Acquire(name, KString(L"a.fx"), missing, nullptr, 0, nullptr), error.Get());
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(TestFXEffect::mLive, liveBefore + 3);  // factory, clone, error effect

    // An error effect of another device is ignored.
    AutoPtr<TestFXEffect> foreign(new TestFXEffect(nullptr, {}));
    cache->ErrorEffect(foreign.Get());
    EXPECT_EQ(cache->ErrorEffect(), error.Get());
    cache->ErrorEffect(nullptr);
    EXPECT_EQ(cache->ErrorEffect(), nullptr);
}

TEST_F(EffectCacheTest, SourcesAreKeyedByTheirBytesAndTechnique) {
    RecordingErrors errors;
    const std::string text = "technique Main {}";
    const std::string copy = text;
    IRenderEffect* a = cache->Acquire(text.data(), static_cast<unsigned int>(text.size()), nullptr, nullptr, 0,
                                      nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->Acquire(copy.data(), static_cast<unsigned int>(copy.size()), nullptr, nullptr, 0, nullptr), a);
    ASSERT_NE(a->GetBufferHashKey(), nullptr);
    EXPECT_NE(a->GetBufferHashKey()->Data(), reinterpret_cast<const unsigned char*>(text.data()));
    EXPECT_EQ(cache->Find(copy.data(), static_cast<unsigned int>(copy.size()), nullptr, nullptr, 0, nullptr), a);

    IRenderEffect* other = cache->Acquire(text.data(), static_cast<unsigned int>(text.size()), Intern(L"Nope"),
                                          nullptr, 0, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    EXPECT_EQ(errors.Count(L"Unable to find the specified technique."), 1);
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->Acquire(nullptr, 4, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(cache->Acquire(text.data(), 0, nullptr, nullptr, 0, nullptr), nullptr);

    // Removal: the device's clone and the factory entry both go.
    EXPECT_TRUE(cache->RemoveEffect(copy.data(), static_cast<unsigned int>(copy.size()), nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(cache->Find(text.data(), static_cast<unsigned int>(text.size()), nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_FALSE(cache->RemoveEffect(nullptr, 3, nullptr, nullptr, 0, nullptr));
}

TEST_F(EffectCacheTest, NamesRemovalAndClearing) {
    // No stock effect is part of this library yet: every name answers null.
    for (const wchar_t* stock : {L"Stock_Solid", L"Stock_SolidT", L"Stock_Line", L"Unknown"})
        EXPECT_EQ(cache->Acquire(Intern(stock), nullptr), nullptr) << stock;
    EXPECT_EQ(cache->Acquire(Intern(L""), nullptr), nullptr);
    EXPECT_EQ(cache->Acquire(static_cast<UString*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 0);

    // An effect made elsewhere: registered in the factory and cloned for its device.
    UString* name = Intern(L"Made");
    EffectHashKey key(name, nullptr, nullptr, 0, kEffectKeyVariant);
    IRenderEffect* made = new TestFXEffect(device, {Intern(L"Main")});
    IRenderEffect* registered = made;
    EXPECT_TRUE(cache->Add(&registered, key));
    EXPECT_NE(registered, made);
    EXPECT_EQ(cache->Acquire(name, nullptr), registered);  // found in the device map
    EXPECT_EQ(cache->Find(name, nullptr, nullptr, 0, nullptr), made);

    // A key only the factory holds is removed without touching the device map.
    UString* factoryOnly = Intern(L"FactoryOnly");
    EffectHashKey onlyKey(factoryOnly, nullptr, nullptr, 0, kEffectKeyVariant);
    IRenderEffect* kept = new TestFXEffect(device, {});
    EXPECT_TRUE(cache->AddToFactory(&kept, onlyKey));
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_TRUE(cache->RemoveEffect(factoryOnly, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(cache->Acquire(name, nullptr), registered);
    EXPECT_FALSE(cache->RemoveEffect(factoryOnly, nullptr, nullptr, 0, nullptr));
    EXPECT_FALSE(cache->RemoveEffect(Intern(L""), nullptr, nullptr, 0, nullptr));

    cache->ClearCacheAndFactory();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(cache->Find(name, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(TestFXEffect::mLive, liveBefore);
}

TEST_F(EffectCacheTest, FragmentEffectsAndTheDeviceFunctions) {
    AutoPtr<AFragment> fragment(Named(new AFragment(), L"Lambert"));
    auto* effect = dynamic_cast<AFragmentEffect*>(cache->Acquire(fragment.Get(), nullptr, nullptr));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Name(), Intern(L"Lambert"));
    EXPECT_EQ(effect->Fragment(0), fragment.Get());
    EXPECT_EQ(effect->Fragment(1), nullptr);
    EXPECT_EQ(effect->VirtualDevice(), device);
    EXPECT_EQ(cache->Acquire(fragment.Get(), Intern(L"Lambert"), device), effect);
    IRenderEffect* renamed = cache->Acquire(fragment.Get(), Intern(L"Other"), nullptr);
    EXPECT_NE(renamed, effect);
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_EQ(fragment->RefCount(), 5);  // ours, two factory effects, two clones
    EXPECT_EQ(cache->Acquire(static_cast<AFragment*>(nullptr), Intern(L"X"), nullptr), nullptr);
    AutoPtr<AFragment> unnamed(new AFragment());
    EXPECT_EQ(cache->Acquire(unnamed.Get(), nullptr, nullptr), nullptr);

    // The device functions reach the cache of the device's caches.
    UString* name = Intern(L"Through.fx");
    IRenderEffect* viaDevice = AcquireEffect(device, name, KString(L"t.fx"), nullptr, nullptr, 0);
    ASSERT_NE(viaDevice, nullptr);
    EXPECT_EQ(cache->Acquire(name, KString(L"t.fx"), nullptr, nullptr, 0, nullptr), viaDevice);
    EXPECT_EQ(AcquireEffect(device, name), viaDevice);
    const char text[] = "fx text";
    EXPECT_EQ(AcquireEffect(device, text, 7, nullptr, nullptr, 0),
              cache->Acquire(text, 7, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(AcquireEffect(nullptr, name), nullptr);
    cache->ClearCacheAndFactory();
    EXPECT_EQ(fragment->RefCount(), 1);
}

TEST_F(EffectCacheTest, KeyProxiesForwardAndTakeTheirKeyOutOfTheFactory) {
    using KeyProxy = EffectCache::EffectKeyResourceProxy;
    using BufferProxy = EffectCache::EffectBufferKeyResourceProxy;
    const int proxiesBefore = KeyProxy::CurObjectCount();
    UString* name = Intern(L"Proxied.fx");
    ASSERT_NE(cache->Acquire(name, KString(L"p.fx"), nullptr, nullptr, 0, nullptr), nullptr);
    const char text[] = "proxied source";
    ASSERT_NE(cache->Acquire(text, sizeof text, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 2);

    AutoPtr<cgtest::TestResource> resource(new cgtest::TestResource(device, Intern(L"wrapped")));
    resource->mOwner = cache;
    {
        AutoPtr<KeyProxy> proxy(new KeyProxy(resource.Get(), EffectHashKey(name, nullptr, nullptr, 0, 255)));
        EXPECT_EQ(KeyProxy::CurObjectCount(), proxiesBefore + 1);
        EXPECT_EQ(proxy->Name(), Intern(L"wrapped"));
        EXPECT_EQ(proxy->SizeInMemory(0), 64);
        EXPECT_EQ(proxy->Owner(), static_cast<AResourceCache*>(cache));
        EXPECT_TRUE(proxy->OnDeviceLost());
        EXPECT_EQ(resource->mLostCalls, 1);
        EXPECT_EQ(resource->RefCount(), 2);
        EXPECT_NE(proxy->GetInterface(EffectCache::DeviceResourceProxy::InterfaceID()), nullptr);
        EXPECT_NE(proxy->GetInterface(KeyProxy::InterfaceID()), nullptr);
        EXPECT_EQ(proxy->ClassName(), Intern(L"VRX.Devices.EffectCache.EffectKeyResourceProxy"));
    }
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->Find(name, nullptr, nullptr, 0, nullptr), nullptr);
    {
        AutoPtr<BufferProxy> proxy(
            new BufferProxy(resource.Get(), EffectBufferHashKey(text, sizeof text, nullptr, nullptr, 0, 255, true)));
    }
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(resource->RefCount(), 1);
    resource->mOwner = nullptr;
    EXPECT_EQ(KeyProxy::CurObjectCount(), proxiesBefore);
}

// The compiled-file look-up: an effect already made, else the precompiled
// file beside the resolved path (under the device's subfolder of a folder),
// else the source file with the macros.
TEST_F(EffectCacheTest, CompiledFileLookUp) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "effcacheXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root(pattern);
    const std::wstring wroot = root.wstring() + L"/";
    KStringA macroName("LIGHTS");
    KStringA macroValue("4");
    _ArrayList<ShaderMacro> macros;
    macros.Append(ShaderMacro{&macroName, &macroValue});
    _ArrayList<ShaderMacro> none;
    UString* key = Intern(L"Main");

    // A name the device cannot resolve answers null and makes nothing.
    UString* plain = Intern((wroot + L"plain.fx").c_str());
    EXPECT_EQ(AcquireEffect(device, plain, macros, key, nullptr), nullptr);
    EXPECT_EQ(Created("ResolveEffectFileName"), 1);
    EXPECT_EQ(Created("NewFXEffect"), 0);

    device->mConfig.mResolveEffectFiles = true;
    device->mConfig.mEffectTechniques = {L"Main"};
    // No precompiled file: the source file with the macros.
    IRenderEffect* source = AcquireEffect(device, plain, macros, key, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Created("NewFXEffect file " + root.string() + "/plain.fx macros 1"), 1);
    // Made already: the factory answers and nothing new is made.
    device->ClearCalls();
    EXPECT_EQ(AcquireEffect(device, plain, macros, key, nullptr), cache->Find(plain, key, macros.Count() ? &macros[0] : nullptr, 1, nullptr));
    EXPECT_EQ(Created("ResolveEffectFileName"), 0);
    EXPECT_EQ(Created("NewFXEffect"), 0);

    // A precompiled file beside the source is made without macros.
    std::ofstream(root / "pre.fxo") << "compiled";
    UString* pre = Intern((wroot + L"pre.fx").c_str());
    ASSERT_NE(AcquireEffect(device, pre, none, key, nullptr), nullptr);
    EXPECT_EQ(Created("NewFXEffect file " + root.string() + "/pre.fxo macros 0"), 1);
    EXPECT_NE(cache->Find(pre, key, nullptr, 0, nullptr), nullptr);

    // Under a folder: the device's own subfolder is searched.
    std::string sub;
    for (const wchar_t* c = device->Name()->Text(); *c; ++c) sub += static_cast<char>(*c);
    fs::create_directories(root / sub);
    std::ofstream(root / sub / "folded.fxo") << "compiled";
    UString* folded = Intern(L"folded.fx");
    device->ClearCalls();
    ASSERT_NE(AcquireEffect(device, folded, none, nullptr, Intern(wroot.c_str())), nullptr);
    EXPECT_EQ(Created("NewFXEffect file " + root.string() + "/" + sub + "/folded.fxo macros 0"), 1);
    // A technique the effect lacks gives the error effect (none here).
    EXPECT_EQ(AcquireEffect(device, Intern(L"other.fx"), none, Intern(L"Absent"), Intern(wroot.c_str())), nullptr);
    EXPECT_EQ(AcquireEffect(device, static_cast<UString*>(nullptr), none, nullptr, nullptr), nullptr);
    EXPECT_EQ(AcquireEffect(nullptr, plain, none, nullptr, nullptr), nullptr);
    fs::remove_all(root);
}

// collectNames saves each non-sharable input once per traversal, walking
// upstream from the last input to the first and entering each fragment once
// (diamonds and cycles included).
TEST(EffectCacheNames, CollectNamesWalksUpstreamOncePerTraversal) {
    AutoPtr<AFragment> root(Named(new AFragment(), L"Root"));
    AutoPtr<AFragment> mid(Named(new AFragment(), L"Mid"));
    AutoPtr<AFragment> leaf(Named(new AFragment(), L"Leaf"));
    InParameter* a = AddIn(root.Get(), L"a");
    InParameter* b = AddIn(root.Get(), L"b");
    InParameter* x = AddIn(mid.Get(), L"x");
    InParameter* y = AddIn(leaf.Get(), L"y");
    OutParameter* rootOut = AddOut(root.Get(), L"out");
    OutParameter* midOut = AddOut(mid.Get(), L"out");
    OutParameter* leafOut0 = AddOut(leaf.Get(), L"out0");
    OutParameter* leafOut1 = AddOut(leaf.Get(), L"out1");
    a->IsNotSharableParam(true);
    x->IsNotSharableParam(true);
    y->IsNotSharableParam(true);
    a->Connection(midOut);
    b->Connection(leafOut0);
    x->Connection(leafOut1);   // the leaf is reached twice
    y->Connection(rootOut);    // and the graph closes on the root

    _ArrayList<OriginalName> names;
    collectNames(root.Get(), 7001, names);
    ASSERT_EQ(names.Count(), 3);
    const InParameter* expected[] = {y, a, x};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i].mParameter, expected[i]) << i;
        EXPECT_EQ(names[i].mName, expected[i]->Name()) << i;
    }
    EXPECT_EQ(leafOut0->TraversalID(), 7001);
    EXPECT_EQ(leafOut1->TraversalID(), 7001);

    // The same traversal enters no marked fragment again; a new one does.
    _ArrayList<OriginalName> again;
    collectNames(mid.Get(), 7001, again);
    EXPECT_EQ(again.Count(), 1);  // x alone: the leaf is marked
    _ArrayList<OriginalName> fresh;
    collectNames(mid.Get(), 7002, fresh);
    EXPECT_EQ(fresh.Count(), 3);  // x, y, then a through the root
    collectNames(nullptr, 7003, fresh);
    EXPECT_EQ(fresh.Count(), 3);
}

// A scheme that connects a light fragment to the material's and, when
// disconnecting after the compile, finds the material's non-sharable input
// renamed as a compiler would leave it.
class LightingScheme : public GraphicScheme {
public:
    // The scheme's key is the name of its one instance.
    explicit LightingScheme(UString* key) : light(Named(new AFragment(), L"Light")) {
        AddOut(light.Get(), L"out");
        auto* named = new AFragmentInstance();
        named->Name(key);
        AddInstance(named);
        UpdateActivateCompositeKey(0);
    }
    AFragment* ConnectFragments(MaterialInstance* instance,
                                _ArrayList<InParameter*, NoLifetime>& connected) override {
        AFragment* root = instance->ShaderFragment();
        InParameter* input = root->Input(0);
        FragmentGraph::Connect(light->Output(0), input);
        connected.Append(input);
        ++connects;
        return root;
    }
    void DisconnectFragments(FragmentGraph* graph, _ArrayList<InParameter*, NoLifetime>& connected) override {
        EXPECT_EQ(graph->FragmentCount(), 2);  // the material's and the light
        connected[0]->Name(Intern(L"renamed"));
        connected[0]->IsNotSharableParam(false);
        GraphicScheme::DisconnectFragments(graph, connected);
    }
    AutoPtr<AFragment> light;
    int connects = 0;
};

class MaterialEffectTest : public EffectCacheTest {
protected:
    void SetUp() override {
        EffectCacheTest::SetUp();
        version = Sys::mfragmentCompilerVersion;
        shader = Named(new AFragment(), L"Phong");
        AddOut(shader.Get(), L"out");
        diffuse = AddIn(shader.Get(), L"diffuse");
        diffuse->IsNotSharableParam(true);
        material = new MaterialInstance(Intern(L"Plastic"));
        material->ShaderFragment(shader.Get());
    }
    void TearDown() override {
        Sys::mfragmentCompilerVersion = version;
        EffectCacheTest::TearDown();
    }
    int version = 1;
    AutoPtr<AFragment> shader;
    InParameter* diffuse = nullptr;
    AutoPtr<MaterialInstance> material;
    AFragmentEffectInstance effectInstance;
};

TEST_F(MaterialEffectTest, FailedCompilesAreCachedOnlyAsTheErrorEffect) {
    for (int v : {1, 0}) {
        SCOPED_TRACE(v);
        Sys::mfragmentCompilerVersion = v;
        cache->ClearCacheAndFactory();
        cache->ErrorEffect(nullptr);
        RecordingErrors errors;
        LightingScheme scheme(Intern(L"Lit"));
        // No error effect: null on every call, a compile each time, nothing cached.
        EXPECT_EQ(cache->Acquire(material.Get(), effectInstance, &scheme, nullptr, nullptr), nullptr);
        EXPECT_EQ(cache->Acquire(material.Get(), effectInstance, &scheme, nullptr, nullptr), nullptr);
        EXPECT_EQ(scheme.connects, 2);
        EXPECT_EQ(errors.Count(L"Fragment compiler errors."), 2);
        EXPECT_EQ(cache->Count(), 0);
        // The compile renamed nothing for good and left nothing connected.
        EXPECT_EQ(diffuse->Name(), Intern(L"diffuse"));
        EXPECT_TRUE(diffuse->IsNotSharableParam());
        EXPECT_EQ(diffuse->Connection(), nullptr);

        // With an error effect: its clone is cached under the material's key.
        AutoPtr<TestFXEffect> error(new TestFXEffect(device, {}));
        cache->ErrorEffect(error.Get());
        IRenderEffect* first = cache->Acquire(material.Get(), effectInstance, &scheme, nullptr, nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, error.Get());
        EXPECT_EQ(cache->Acquire(material.Get(), effectInstance, &scheme, nullptr, device), first);
        EXPECT_EQ(scheme.connects, 3);  // the second call compiled nothing
        EXPECT_EQ(cache->Count(), 1);
        UString* instanceKey = effectInstance.Key(0, *material, device);
        EXPECT_EQ(cache->Find(Intern(L"Lit"), instanceKey, nullptr, 0, nullptr), error.Get());
        ASSERT_NE(first->GetHashKey(), nullptr);
        EXPECT_EQ(first->GetHashKey()->Name(), Intern(L"Lit"));

        // Another light-setup revision is another key.
        device->LightSetupRevision(1);
        EXPECT_NE(cache->Acquire(material.Get(), effectInstance, &scheme, nullptr, nullptr), nullptr);
        EXPECT_EQ(cache->Count(), 2);
        device->LightSetupRevision(0);
        cache->ClearCacheAndFactory();
        cache->ErrorEffect(nullptr);
    }
}

TEST_F(MaterialEffectTest, KeysRefusalsAndCompilerVersions) {
    RecordingErrors errors;
    AutoPtr<TestFXEffect> error(new TestFXEffect(device, {}));
    cache->ErrorEffect(error.Get());
    GraphicScheme plain;  // no key: the instance key is made without the device

    // A stage set with stages extends the scheme key.
    AutoPtr<ShaderStageSet> stages(new ShaderStageSet());
    stages->FlagWord(ShaderStageSet::kVertexStage);
    AutoPtr<ShaderStageInstance> vertex(new ShaderStageInstance());
    vertex->StageType(eVertexShader);
    vertex->Name(Intern(L"skin"));
    stages->AddInstance(vertex.Get());
    ASSERT_NE(cache->Acquire(material.Get(), effectInstance, &plain, stages.Get(), nullptr), nullptr);
    stages->UpdateCompositeKey(0);
    UString* joined = Intern((std::wstring(L"_") + stages->CompositeKey()->Text()).c_str());
    EXPECT_NE(cache->Find(joined, effectInstance.Key(0, *material, nullptr), nullptr, 0, nullptr), nullptr);
    // An empty stage set leaves the scheme key alone.
    AutoPtr<ShaderStageSet> empty(new ShaderStageSet());
    ASSERT_NE(cache->Acquire(material.Get(), effectInstance, &plain, empty.Get(), nullptr), nullptr);
    EXPECT_NE(cache->Find(Intern(L""), effectInstance.Key(0, *material, nullptr), nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 2);

    // Values are part of the instance key.
    AFragmentEffectInstance instanced;
    instanced.Values().Set(Intern(L"Instanced"), 1);
    ASSERT_NE(cache->Acquire(material.Get(), instanced, &plain, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache->Count(), 3);

    // Refused: no shader fragment, no material, no scheme, an unknown compiler.
    AutoPtr<MaterialInstance> bare(new MaterialInstance(Intern(L"Bare")));
    EXPECT_EQ(cache->Acquire(bare.Get(), effectInstance, &plain, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache->Acquire(nullptr, effectInstance, &plain, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache->Acquire(material.Get(), effectInstance, nullptr, nullptr, nullptr), nullptr);
    Sys::mfragmentCompilerVersion = 2;
    AFragmentEffectInstance other;
    other.Values().Set(Intern(L"MultiDraw"), 1);
    EXPECT_EQ(cache->Acquire(material.Get(), other, &plain, nullptr, nullptr), nullptr);
    EXPECT_EQ(errors.Count(L"Unknown fragment compiler version."), 1);
    EXPECT_EQ(cache->Count(), 3);
    EXPECT_EQ(AcquireEffect(device, material.Get(), effectInstance, &plain),
              cache->Acquire(material.Get(), effectInstance, &plain, nullptr, nullptr));
    cache->ClearCacheAndFactory();
    cache->ErrorEffect(nullptr);
}

}  // namespace
}  // namespace devtest
