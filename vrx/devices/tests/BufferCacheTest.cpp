// The buffer, vertex-format, shader-stage-set and effect-instance caches of a
// device's cache manager.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"

namespace devtest {
namespace {

class BufferCaches : public DeviceFixture {
protected:
    DevCacheManager* Manager() const { return device->CacheManager(); }
    FormatCache* Formats() const { return Manager()->Formats(); }
    BufferCache* Buffers() const { return Manager()->Buffers(); }
};

// A two-stream format: position and normal in stream 0, a texture coordinate in stream 1.
AutoPtr<VertexFormat> TwoStreams() {
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->AddField(VertexField(0, 2, 0, 0, nullptr));
    f->AddField(VertexField(1, 2, 3, 0, nullptr));
    VertexField uv(2, 1, 0, 0, nullptr);
    uv.mStream = 1;
    f->AddField(uv);
    return f;
}

TEST_F(BufferCaches, FormatsByCodeAreSharedAndWarnBeyondTheDeviceLimit) {
    RecordingErrors errors;
    AVertexFormat* a = Formats()->Acquire(EVertexFormat(0x10003));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Formats()->Acquire(EVertexFormat(0x10003)), a);
    EXPECT_EQ(a->BoundDevice(), device);
    EXPECT_EQ(a->Owner(), Formats());
    EXPECT_EQ(Formats()->IndexOf(EVertexFormat(0x10003)), 0);
    EXPECT_TRUE(errors.messages.empty());

    // Slot 8 is beyond the recording device's 8 sets: warned, still cached.
    AVertexFormat* far = Formats()->Acquire(EVertexFormat(0x1 | (0x10000 << 8)));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(errors.Count(L"texture coordinate index is too large"), 1);
    EXPECT_EQ(Formats()->Count(), 2);

    // A negative limit shifts by nothing: every set is too large.
    device->TestCaps().mMaxTexCoords = -3;
    Formats()->Acquire(EVertexFormat(0x10001));
    EXPECT_EQ(errors.Count(L"texture coordinate index is too large"), 2);
    device->TestCaps().mMaxTexCoords = 8;

    // A format built field by field never answers a code look-up.
    AutoPtr<VertexFormat> built(new VertexFormat());
    built->AddField(VertexField(0, 2, 0, 0, nullptr));
    AVertexFormat* byValue = Formats()->Acquire(built.Get());
    EXPECT_NE(byValue, built.Get());
    EXPECT_NE(Formats()->Acquire(EVertexFormat(0x1)), byValue);
}

TEST_F(BufferCaches, FormatsByValueNameAndStream) {
    AutoPtr<VertexFormat> two = TwoStreams();
    AVertexFormat* cached = Formats()->Acquire(two.Get());
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached, two.Get());
    EXPECT_EQ(Formats()->Acquire(two.Get()), cached);
    AutoPtr<VertexFormat> again = TwoStreams();
    EXPECT_EQ(Formats()->Acquire(again.Get()), cached);
    EXPECT_EQ(Formats()->Count(), 1);

    AVertexFormat* second = Formats()->Acquire(two.Get(), 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->FieldCount(), 1);
    EXPECT_EQ(second->Field(0).mUsage, 2);
    EXPECT_EQ(second->Field(0).mStream, 0);
    EXPECT_EQ(Formats()->Acquire(two.Get(), 2), nullptr);
    EXPECT_EQ(Formats()->Acquire(two.Get(), -1), nullptr);
    AVertexFormat* first = Formats()->Acquire(two.Get(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FieldCount(), 2);

    // Merging the two streams back gives the cached two-stream format.
    AVertexFormat* parts[] = {first, second};
    EXPECT_EQ(Formats()->Acquire(parts, 2), cached);
    AVertexFormat* withNull[] = {first, nullptr};
    EXPECT_EQ(Formats()->Acquire(withNull, 2), nullptr);
    EXPECT_EQ(Formats()->Acquire(parts, 0), nullptr);

    // A name wins over the fields.
    AutoPtr<VertexFormat> named(new VertexFormat(0x1));
    named->Name(Intern(L"Layout"));
    AVertexFormat* namedCached = Formats()->Acquire(named.Get());
    EXPECT_EQ(namedCached->Name(), Intern(L"Layout"));
    AutoPtr<VertexFormat> other(new VertexFormat(0x3));
    other->Name(Intern(L"Layout"));
    EXPECT_EQ(Formats()->Acquire(other.Get()), namedCached);
    EXPECT_EQ(Formats()->Acquire(Intern(L"Layout")), namedCached);
    EXPECT_EQ(Formats()->Acquire(Intern(L"None")), nullptr);
    EXPECT_EQ(Formats()->Acquire(static_cast<AVertexFormat*>(nullptr)), nullptr);
}

TEST_F(BufferCaches, BuffersAreRegisteredUntilTheirLastRelease) {
    RecordingErrors errors;
    AVertexFormat* format = Formats()->Acquire(EVertexFormat(0x3));  // 6 floats
    const int before = Buffers()->Count();
    std::vector<float> data(6 * 10, 1.5f);
    VertexBuffer* vb = Buffers()->Acquire(format, 10, 100, data.data(), 1, 0, kBufferStateSystem, false);
    ASSERT_NE(vb, nullptr);
    vb->AddRef();
    EXPECT_EQ(vb->Floats(), 100);
    EXPECT_EQ(reinterpret_cast<const float*>(vb->Data())[59], 1.5f);
    EXPECT_EQ(reinterpret_cast<const float*>(vb->Data())[60], 0.0f);
    EXPECT_EQ(vb->Format(), format);
    EXPECT_EQ(Buffers()->Count(), before + 1);
    EXPECT_TRUE(Buffers()->Contains(static_cast<ICacheableResource*>(vb)));

    EXPECT_FALSE(Buffers()->Add(vb));
    EXPECT_EQ(errors.Count(L"Attempting to add existing resource again to the cache."), 1);

    AIndexBuffer* ib = Buffers()->Acquire(7, 1, false, nullptr, 0, 0, kBufferStateSystem, true);
    ib->AddRef();
    EXPECT_EQ(ib->ByteSize(), 28);
    EXPECT_EQ(ib->DualBuffered(), Buffers()->DualBufferMode());
    AIndexBuffer* bad = Buffers()->Acquire(5, 2, false, nullptr, 0, 0, kBufferStateSystem, false);
    bad->AddRef();
    EXPECT_EQ(bad->ByteSize(), 0);

    VertexBuffer* client = Buffers()->AcquireClientVertexBuffer();
    client->AddRef();
    EXPECT_EQ(client->BufferState(), kBufferStateClient);
    EXPECT_EQ(client->Access(), 1);
    EXPECT_TRUE(client->DualBuffered());
    AIndexBuffer* clientIndices = Buffers()->AcquireClientIndexBuffer();
    clientIndices->AddRef();
    EXPECT_EQ(Buffers()->Count(), before + 5);

    for (IBuffer* b : std::initializer_list<IBuffer*>{vb, ib, bad, client, clientIndices}) b->ReleaseRef();
    EXPECT_EQ(Buffers()->Count(), before);

    // A format with two streams makes no single buffer.
    AutoPtr<VertexFormat> two = TwoStreams();
    EXPECT_EQ(Buffers()->Acquire(two.Get(), 4, 0, nullptr, 0, 0, 0, false), nullptr);
    // A buffer bound to another cache's device is refused.
    AutoPtr<ACacheManager> system(new ACacheManager(nullptr));
    AutoPtr<VertexBuffer> foreign(Buffers()->AcquireClientVertexBuffer());
    EXPECT_FALSE(system->Buffers()->Add(foreign.Get()));
    EXPECT_EQ(errors.Count(L"Bad owner."), 1);
    EXPECT_EQ(system->Buffers()->AcquireClientVertexBuffer(), nullptr);
}

TEST_F(BufferCaches, MultiStreamBuffersAndMerges) {
    AutoPtr<VertexFormat> two = TwoStreams();
    std::vector<float> positions(6 * 4, 2.0f), uvs(2 * 4, 3.0f);
    const void* data[] = {positions.data(), uvs.data()};
    AutoPtr<AVertexBuffer> set(Buffers()->Acquire(two.Get(), 4, 0, 0, kBufferStateSystem, data, false));
    ASSERT_NE(set.Get(), nullptr);
    EXPECT_EQ(set->StreamCount(), 2);
    auto* s = static_cast<VertexBufferSet*>(set.Get());
    auto* uvStream = static_cast<VertexBuffer*>(s->Stream(1));
    ASSERT_NE(uvStream, nullptr);
    EXPECT_EQ(uvStream->Floats(), 8);
    EXPECT_EQ(reinterpret_cast<const float*>(uvStream->Data())[7], 3.0f);
    EXPECT_EQ(uvStream->Format()->FieldCount(), 1);

    // A single-stream format goes to the single-stream form.
    AVertexFormat* p = Formats()->Acquire(EVertexFormat(0x1));
    AVertexFormat* n = Formats()->Acquire(EVertexFormat(0x2));
    AutoPtr<AVertexBuffer> single(Buffers()->Acquire(p, 100, 0, 0, 0, static_cast<const void**>(nullptr), false));
    EXPECT_EQ(single->StreamCount(), 1);

    AutoPtr<VertexBuffer> a(Buffers()->Acquire(p, 100, 0, nullptr, 0, 0, kBufferStateSystem, false));
    AutoPtr<VertexBuffer> b(Buffers()->Acquire(n, 100, 0, nullptr, 0, 0, kBufferStateSystem, false));
    AVertexBuffer* pair[] = {a.Get(), b.Get()};
    AutoPtr<VertexBufferSet> merged(Buffers()->Acquire(pair, 2));
    ASSERT_NE(merged.Get(), nullptr);
    EXPECT_EQ(merged->StreamCount(), 2);
    EXPECT_EQ(merged->Format()->StreamCount(), 2);
    EXPECT_EQ(merged->Stream(0), a.Get());

    b->State(3);
    EXPECT_EQ(Buffers()->Acquire(pair, 2), nullptr);
    AVertexBuffer* withSet[] = {a.Get(), merged.Get()};
    EXPECT_EQ(Buffers()->Acquire(withSet, 2), nullptr);
    EXPECT_EQ(Buffers()->Acquire(pair, 0), nullptr);
    EXPECT_EQ(Buffers()->Acquire(static_cast<AVertexBuffer**>(nullptr), 2), nullptr);
}

TEST_F(BufferCaches, DeviceFunctionsReachTheFormatCache) {
    AVertexFormat* code = AcquireFormat(device, EVertexFormat(0x3));
    EXPECT_EQ(code, Formats()->Acquire(EVertexFormat(0x3)));
    AutoPtr<VertexFormat> two = TwoStreams();
    AVertexFormat* cached = AcquireFormat(device, two.Get());
    EXPECT_EQ(cached, Formats()->Acquire(two.Get()));
    AVertexFormat* stream = AcquireFormat(device, two.Get(), 1);
    EXPECT_EQ(stream, Formats()->Acquire(two.Get(), 1));
    AVertexFormat* parts[] = {code, stream};
    EXPECT_EQ(AcquireFormat(device, parts, 2), Formats()->Acquire(parts, 2));
    EXPECT_EQ(AcquireFormat(device, Intern(L"Nameless")), nullptr);
    EXPECT_EQ(AcquireFormat(nullptr, EVertexFormat(0x3)), nullptr);
}

TEST_F(BufferCaches, ShaderStageSetsByKey) {
    ShaderStageSetCache* sets = Manager()->DeviceShaderStageSets();
    ShaderStageSet* a = sets->Acquire(Intern(L"KeyA"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->InstanceCount(), 0);
    EXPECT_EQ(sets->Acquire(Intern(L"KeyA")), a);
    EXPECT_NE(sets->Acquire(Intern(L"KeyB")), a);
    EXPECT_EQ(sets->IndexOf(Intern(L"KeyA")), 0);
    EXPECT_EQ(sets->IndexOf(static_cast<UString*>(nullptr)), -1);

    AutoPtr<ShaderStageSet> mine(new ShaderStageSet());
    mine->FlagWord(ShaderStageSet::kVertexStage | ShaderStageSet::kGeometryStage);
    for (auto [type, name] : {std::pair{eVertexShader, L"vtx"}, std::pair{eGeometryShader, L"geo"}}) {
        AutoPtr<ShaderStageInstance> instance(new ShaderStageInstance());
        instance->StageType(type);
        instance->Name(Intern(name));
        mine->AddInstance(instance.Get());
    }
    ShaderStageSet* cached = sets->Acquire(mine.Get());
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached, mine.Get());
    EXPECT_EQ(cached->Name(), Intern(L"UseVertexShader_vtx_UseGeometryShader_geo"));
    mine->UpdateCompositeKey(0);
    EXPECT_EQ(sets->Acquire(mine.Get()), cached);
    EXPECT_EQ(sets->Acquire(cached), cached);
    EXPECT_EQ(sets->Count(), 3);
    EXPECT_EQ(Manager()->ShaderStageSets()->Count(), 0);
}

TEST_F(BufferCaches, EffectInstancesByValueAndName) {
    EffectInstanceCache* cache = Manager()->EffectInstances();
    AutoPtr<cgtest::TestEffect> alphaEffect = AlphaEffect();
    const int live = EffectInstance::mNetObjectCount;
    {
        AutoPtr<EffectInstance> mine = AlphaInstance(*alphaEffect, 0.5f);
        mine->Name(Intern(L"half"));
        AutoPtr<EffectInstance> cached = cache->Acquire(mine.Get());
        ASSERT_TRUE(cached);
        EXPECT_NE(cached.Get(), mine.Get());
        EXPECT_EQ(cached->Name(), Intern(L"half"));
        EXPECT_EQ(cache->Count(), 1);

        AutoPtr<EffectInstance> equal = AlphaInstance(*alphaEffect, 0.5f);
        AutoPtr<EffectInstance> again = cache->Acquire(equal.Get());
        EXPECT_EQ(again.Get(), cached.Get());
        EXPECT_EQ(cache->Acquire(Intern(L"half")).Get(), cached.Get());
        EXPECT_FALSE(cache->Acquire(Intern(L"none")));

        // Another value under a taken name is answered but stays uncached.
        AutoPtr<EffectInstance> clash = AlphaInstance(*alphaEffect, 0.25f);
        clash->Name(Intern(L"half"));
        AutoPtr<EffectInstance> outside = cache->Acquire(clash.Get());
        ASSERT_TRUE(outside);
        EXPECT_EQ(cache->Count(), 1);
        EXPECT_EQ(cache->IndexOf(clash.Get()), -1);
    }
    // The last release of a cached instance leaves the cache.
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(EffectInstance::mNetObjectCount, live);
}

}  // namespace
}  // namespace devtest
