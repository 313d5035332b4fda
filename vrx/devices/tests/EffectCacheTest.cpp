// The effect cache of a device: factory effects made once per key, device
// clones answered from the device's maps, failures answered by the error
// effect, removal and the counterpart of an effect on another device.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/EffectCache.h"

namespace devtest {
namespace {

using cgtest::TestFXEffect;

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
    AutoPtr<AFragment> fragment(new AFragment(Intern(L"Lambert")));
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

}  // namespace
}  // namespace devtest
