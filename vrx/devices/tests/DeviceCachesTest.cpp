// The constant-buffer cache, the query pool and the per-thread device
// contexts of a device.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ConstantsCache.h"
#include "vrx/devices/caches/DeviceContextCache.h"
#include "vrx/devices/caches/QueryCache.h"

namespace devtest {
namespace {

using cgtest::TestQuery;

TEST(ConstantsCacheGroups, NamesTable) {
    const std::string long1000 = "_VRX_SCENE_" + std::string(989, 'x');
    struct Case {
        std::string name;
        int group;
    } const cases[] = {
        {"_VRX_SCENE_Lights", 1},
        {"_vrx_frame_Time", 0},
        {"_VRX_FRAMELOC_View_2", 2},
        {"_VRX_EFFECT_Params", 3},
        {"_VRX_OBJ_World", 4},
        {"_VRX_CUSTOM_a_b_c", 5},
        {"_VRX_OBJ", -1},          // nothing after the group name
        {"VRXSCENE", -1},          // no underscore at all
        {"_VRX_UNKNOWN_x", -1},
        {"", -1},
        {long1000, 1},
        {"_VRX_SCENE_\xc3\xa9t\xc3\xa9", 1},
        {"_VRX_SCENEX_a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(ConstantsCache::UpdateGroupOf(c.name.c_str()), c.group);
    }
    EXPECT_EQ(ConstantsCache::UpdateGroupOf(nullptr), -1);
}

class ConstantsCacheTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        cache = device->CacheManager()->Constants();
        ASSERT_NE(cache, nullptr);
    }
    ConstantsCache* cache = nullptr;
};

TEST_F(ConstantsCacheTest, OneBufferPerNameCountedByReferences) {
    const int live = AConstantBuffer::CurObjectCount();
    AConstantBuffer* scene = cache->AcquireInternal("_VRX_SCENE_Lights");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->UpdateGroup(), AConstantBuffer::eScene);
    EXPECT_EQ(scene->Name(), Intern(L"_VRX_SCENE_Lights"));
    EXPECT_EQ(scene->RefCount(), 2);
    EXPECT_EQ(cache->AcquireInternal("_VRX_SCENE_Lights"), scene);
    EXPECT_EQ(scene->RefCount(), 3);
    EXPECT_EQ(cache->Find(Intern(L"_VRX_SCENE_Lights")->HashCode()), scene);
    EXPECT_EQ(cache->AcquireInternal("_VRX_OBJ"), nullptr);
    EXPECT_EQ(cache->Count(), 0);  // buffers are not in the resource list

    cache->Release(scene);
    cache->Release(scene);
    EXPECT_EQ(scene->RefCount(), 1);
    EXPECT_EQ(cache->BufferCount(), 1);
    cache->Release(scene);  // held only by the map: removed and destroyed
    EXPECT_EQ(cache->BufferCount(), 0);
    EXPECT_EQ(AConstantBuffer::CurObjectCount(), live);
}

TEST_F(ConstantsCacheTest, NamesSharingAHashKeepTheirOwnBuffers) {
    // "Aa" and "BB" hash alike (h = h x 31 + c).
    ASSERT_EQ(Intern(L"_VRX_OBJ_Aa")->HashCode(), Intern(L"_VRX_OBJ_BB")->HashCode());
    AConstantBuffer* a = cache->AcquireInternal("_VRX_OBJ_Aa");
    AConstantBuffer* b = cache->AcquireInternal("_VRX_OBJ_BB");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->Name(), Intern(L"_VRX_OBJ_BB"));
    cache->Release(a);
    cache->Release(b);
    EXPECT_EQ(cache->BufferCount(), 2);
}

TEST_F(ConstantsCacheTest, NonAsciiNameLeavesAgain) {
    const int live = AConstantBuffer::CurObjectCount();
    const char* name = "_VRX_EFFECT_\xc3\xa9\xff";
    AConstantBuffer* buffer = cache->AcquireInternal(name);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(cache->AcquireInternal(name), buffer);
    cache->Release(buffer);
    cache->Release(buffer);
    cache->Release(buffer);
    EXPECT_EQ(cache->BufferCount(), 0);
    EXPECT_EQ(AConstantBuffer::CurObjectCount(), live);
}

TEST_F(ConstantsCacheTest, BuffersGetTheParameterTargetAndForeignBuffersAreLeftAlone) {
    struct Target : IParameterTarget {
        void Delete() override { delete this; }
    };
    auto* target = new Target;
    cache->ParameterTarget(target);
    AConstantBuffer* buffer = cache->AcquireInternal("_VRX_CUSTOM_x");
    EXPECT_EQ(buffer->mSetter, target);
    // A buffer made elsewhere under the same name is not the cache's.
    auto* stranger = new AConstantBuffer("_VRX_CUSTOM_x", AConstantBuffer::eCustom);
    stranger->AddRef();
    cache->Release(stranger);
    EXPECT_EQ(stranger->RefCount(), 1);
    EXPECT_EQ(cache->BufferCount(), 1);
    stranger->ReleaseRef();
    cache->Release(buffer);
}

class QueryCacheTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        pool = device->CacheManager()->Queries();
        ASSERT_NE(pool, nullptr);
    }
    QueryCache* pool = nullptr;
};

TEST_F(QueryCacheTest, PoolGrowsThirtyTwoAtATime) {
    ADeviceQuery* first = pool->Acquire();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool->Capacity(), 32);
    EXPECT_EQ(device->CountCalls("NewQuery 9"), 32);
    EXPECT_EQ(first->CacheIndex(), 31);  // the last one made
    EXPECT_EQ(first->QueryType(), 9);
    for (int i = 1; i < 33; ++i) ASSERT_NE(pool->Acquire(), nullptr);
    EXPECT_EQ(pool->Capacity(), 64);
    EXPECT_EQ(pool->Count(), 64);
    EXPECT_EQ(first->RefCount(), 1);  // borrowed: the pool's reference only
}

TEST_F(QueryCacheTest, AQueryIsNeverLentTwice) {
    ADeviceQuery* query = pool->Acquire();
    const int free = pool->FreeCount();
    query->ReleaseToCache();
    EXPECT_EQ(pool->FreeCount(), free + 1);
    pool->Release(query);  // released twice: ignored
    EXPECT_EQ(pool->FreeCount(), free + 1);
    EXPECT_EQ(pool->Acquire(), query);
    EXPECT_NE(pool->Acquire(), query);

    // A query of another pool is refused.
    AutoPtr<TestQuery> stranger(new TestQuery(device, 9));
    pool->Release(stranger.Get());
    EXPECT_NE(pool->Acquire(), stranger.Get());
    pool->Release(nullptr);
}

TEST_F(QueryCacheTest, AddingAndRemovingAreRefused) {
    RecordingErrors errors;
    ADeviceQuery* query = pool->Acquire();
    EXPECT_FALSE(pool->Remove(query));
    EXPECT_FALSE(pool->RemoveAt(0));
    EXPECT_FALSE(pool->Add(query));
    EXPECT_EQ(errors.Count(L"can't remove from query cache"), 2);
    EXPECT_EQ(errors.Count(L"can't add to query cache"), 1);
    EXPECT_EQ(pool->Capacity(), 32);
}

TEST_F(QueryCacheTest, DeviceWithoutQueriesLendsNone) {
    device->mConfig.mFailCreations = true;
    EXPECT_EQ(pool->Acquire(), nullptr);
    EXPECT_EQ(pool->Capacity(), 0);
}

TEST_F(QueryCacheTest, OcclusionIsReadFromTheFirstReadyQueryWithAClient) {
    auto* a = static_cast<TestQuery*>(pool->Acquire());
    auto* b = static_cast<TestQuery*>(pool->Acquire());
    ADeviceQuery* found = nullptr;
    int result = -1;
    EXPECT_FALSE(pool->CheckForOcclusion(&found, &result, false));  // no client yet
    EXPECT_EQ(result, 0);
    int client = 0;
    a->Client(&client);
    b->Client(&client);
    a->mReady = false;
    b->mResult = 77;
    EXPECT_TRUE(pool->CheckForOcclusion(&found, &result, true));
    EXPECT_EQ(found, b);
    EXPECT_EQ(result, 77);
    // Null outputs are refused.
    EXPECT_FALSE(pool->CheckForOcclusion(nullptr, &result, false));
    EXPECT_FALSE(pool->CheckForOcclusion(&found, nullptr, false));
    a->Client(nullptr);
    b->Client(nullptr);
}

TEST_F(QueryCacheTest, ShrinkingDropsTheLastSlots) {
    pool->Capacity(device, 5);
    EXPECT_EQ(pool->Capacity(), 5);
    EXPECT_EQ(pool->FreeCount(), 5);
    pool->Capacity(device, 2);
    EXPECT_EQ(pool->Capacity(), 2);
    EXPECT_EQ(pool->FreeCount(), 2);
}

TEST_F(DeviceFixture, ContextsOnlyForDx11Devices) {
    DeviceContextCache* contexts = device->CacheManager()->DeviceContexts();
    ASSERT_NE(contexts, nullptr);
    EXPECT_EQ(contexts->Acquire(), nullptr);
    EXPECT_EQ(contexts->Count(), 0);
    EXPECT_EQ(device->CountCalls("NewDeviceContext"), 0);
}

class Dx11Contexts : public StartedSystem {
protected:
    void SetUp() override {
        StartedSystem::SetUp();
        ASSERT_TRUE(RecordingVirtualDevice::Register(VirtualDeviceNames::VirtualDeviceDx11()));
        ACreationParameters parameters(nullptr, VirtualDeviceNames::VirtualDeviceDx11());
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
        ASSERT_NE(device, nullptr);
    }
    RecordingVirtualDevice* device = nullptr;
};

TEST_F(Dx11Contexts, EachThreadGetsItsOwnNumberedContext) {
    DeviceContextCache* contexts = device->CacheManager()->DeviceContexts();
    AVirtualDevice* mine = contexts->Acquire();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(contexts->Acquire(), mine);
    AVirtualDevice* theirs = nullptr;
    AVirtualDevice* theirsAgain = nullptr;
    std::thread other([&] {
        theirs = contexts->Acquire();
        theirsAgain = contexts->Acquire();
    });
    other.join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirsAgain, theirs);
    EXPECT_EQ(static_cast<RecordingVirtualDevice*>(mine)->mContextNumber, 1);
    EXPECT_EQ(static_cast<RecordingVirtualDevice*>(theirs)->mContextNumber, 2);
    EXPECT_EQ(mine->RealDevice(), device);
    EXPECT_EQ(contexts->Count(), 2);

    contexts->FlushAll(4);
    contexts->FlushAll(0);
    for (AVirtualDevice* c : {mine, theirs}) {
        auto* recorded = static_cast<RecordingVirtualDevice*>(c);
        EXPECT_EQ(recorded->CountCalls("FinishCommands 2"), 1);
        EXPECT_EQ(recorded->CountCalls("FinishCommands 1"), 1);
    }
}

TEST_F(DeviceFixture, DeviceCacheListInOrder) {
    DevCacheManager* manager = device->CacheManager();
    // The device's thirteen caches in list order.
    const wchar_t* const expected[] = {L"BufferCache",         L"FormatCache",        L"SamplerStateCache",
                                       L"RenderStateCache",    L"ShaderStageSetCache", L"QueryCache",
                                       L"TargetCache",         L"TextureCache",        L"EffectCache",
                                       L"EffectInstanceCache",
                                       L"DeviceContextCache",  L"ConstantsCache"};
    const int n = static_cast<int>(sizeof expected / sizeof expected[0]);
    // The device's second stage-set cache shares the first one's name.
    ASSERT_EQ(manager->ResourceCacheCount(), n + 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(manager->IndexOfCache(Intern(expected[i])), i) << i;
    EXPECT_EQ(manager->ResourceCache(n), static_cast<AResourceCache*>(manager->DeviceShaderStageSets()));
    EXPECT_NE(manager->DeviceShaderStageSets(), manager->ShaderStageSets());
}

}  // namespace
}  // namespace devtest
