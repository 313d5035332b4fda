// The render target cache: targets lent out and handed back, matched on
// every property that makes two targets interchangeable, swap chains matched
// by window, failures that cache nothing, and ageing out after four frames.

#include <gtest/gtest.h>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/TargetCache.h"

namespace devtest {
namespace {

using VRX::Objects::EFORMAT_B8G8R8A8;
using VRX::Objects::EFORMAT_B8G8R8X8;
using VRX::Objects::EFORMAT_D24S8;

class TargetCacheTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
        cache = TargetCacheOf(device);
        ASSERT_NE(cache, nullptr);
    }
    // A 256 by 256 colour target in the format as given.
    ATarget* Plain(int quality = 0, int layers = 1, bool secondUsage = false, EAccessFlags access = 0) {
        return cache->AcquireTarget(256, 256, EFORMAT_B8G8R8A8, 1, quality, layers, true, access, true,
                                    secondUsage, false, false);
    }
    TargetCache* cache = nullptr;
};

TEST_F(TargetCacheTest, IsADeviceCacheWithItsNameAndAgeLimit) {
    DevCacheManager* manager = device->CacheManager();
    EXPECT_EQ(manager->Targets(), cache);
    EXPECT_EQ(manager->ResourceCache(Intern(L"TargetCache")), cache);
    EXPECT_EQ(cache->AgeLimit(), 4);
    EXPECT_TRUE(cache->TakesOwnership());
}

TEST_F(TargetCacheTest, ReleasedTargetIsLentAgain) {
    ATarget* first = Plain();
    ATarget* second = Plain();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->InUse());
    EXPECT_EQ(device->CountCalls("NewTarget"), 2);
    EXPECT_EQ(device->Calls().back(), "NewTarget 256x256 kind 3 format " + std::to_string(EFORMAT_B8G8R8A8) +
                                          " layers 1 usage 1 access 0 samples 1 quality 0");

    ReleaseTargetToCache(first);
    EXPECT_FALSE(first->InUse());
    EXPECT_EQ(Plain(), first);
    EXPECT_EQ(device->CountCalls("NewTarget"), 2);
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_EQ(first->RefCount(), 1);  // the cache's reference; callers borrow
}

TEST_F(TargetCacheTest, AnyDifferenceMakesANewTarget) {
    struct Case {
        const char* what;
        int quality, layers;
        bool secondUsage;
        EAccessFlags access;
    } const cases[] = {
        {"quality", 1, 1, false, 0},
        {"layers", 0, 2, false, 0},
        {"second usage", 0, 1, true, 0},
        {"access flags", 0, 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ATarget* base = Plain();
        ASSERT_NE(base, nullptr);
        ReleaseTargetToCache(base);
        ATarget* other = Plain(c.quality, c.layers, c.secondUsage, c.access);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, base);
        EXPECT_EQ(Plain(), base);  // the base is still free for its own kind
        ReleaseTargetToCache(base);
        ReleaseTargetToCache(other);
    }
    // A request with access flags never reuses, not even its own kind.
    ATarget* withAccess = Plain(0, 1, false, 2);
    ReleaseTargetToCache(withAccess);
    EXPECT_NE(Plain(0, 1, false, 2), withAccess);
    // The second usage reaches the device as usage 0x40, the third adds 0x80.
    device->ClearCalls();
    cache->AcquireTarget(8, 8, EFORMAT_B8G8R8A8, 1, 0, 1, true, 0, true, true, false, true);
    EXPECT_NE(device->Calls().back().find("usage 192"), std::string::npos);
}

TEST_F(TargetCacheTest, DepthStencilFormatsMakeDepthBuffers) {
    ATarget* depth = cache->AcquireTarget(64, 32, EFORMAT_D24S8, 1, 0, 1, false, 0, true, false, true, false);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(device->CountCalls("NewDepthStencil"), 1);
    EXPECT_EQ(device->CountCalls("NewTarget"), 0);
    EXPECT_TRUE(depth->Pageable());  // as the device made it
    ReleaseTargetToCache(depth);
    // A colour target takes its pageable flag from each request.
    ATarget* colour = cache->AcquireTarget(64, 32, EFORMAT_B8G8R8A8, 1, 0, 1, false, 0, true, false, true, false);
    EXPECT_TRUE(colour->Pageable());
    ReleaseTargetToCache(colour);
    EXPECT_EQ(cache->AcquireTarget(64, 32, EFORMAT_B8G8R8A8, 1, 0, 1, false, 0, true, false, false, false), colour);
    EXPECT_FALSE(colour->Pageable());
}

TEST_F(TargetCacheTest, FailuresCacheNothing) {
    // Multisample types outside 1 to 16 never reach the device.
    for (int type : {-1, 0, 17}) {
        EXPECT_EQ(cache->AcquireTarget(16, 16, EFORMAT_B8G8R8A8, type, 0, 1, true, 0, true, false, false, false),
                  nullptr);
    }
    EXPECT_EQ(device->CountCalls("New"), 0);

    device->mConfig.mFailCreations = true;
    EXPECT_EQ(Plain(), nullptr);
    EXPECT_EQ(AcquirePresentableTarget(device, this, 8, 8, EFORMAT_B8G8R8A8, 1, 0, true, false), nullptr);
    device->mConfig.mFailCreations = false;

    // A target the device could not create is destroyed (LeakSanitizer
    // would see it otherwise) and not cached.
    device->mConfig.mCreatedTargetState = 0;
    EXPECT_EQ(Plain(), nullptr);
    EXPECT_EQ(AcquirePresentableTarget(device, this, 8, 8, EFORMAT_B8G8R8A8, 1, 0, true, false), nullptr);
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(TargetCacheTest, CompatibleFormatIsTheOneMatchedAndStored) {
    device->TestCaps().SupportAll(false);
    device->TestCaps().Support(EFORMAT_B8G8R8A8);
    const EFormat answered = device->Caps().GetCompatibleFormat(EFORMAT_B8G8R8X8, eUsageRenderTarget, 1, 0);
    ASSERT_NE(answered, EFORMAT_B8G8R8X8);
    ATarget* target =
        cache->AcquireTarget(32, 32, EFORMAT_B8G8R8X8, 1, 0, 1, true, 0, false, false, false, false);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Format(), answered);
    ReleaseTargetToCache(target);
    EXPECT_EQ(cache->AcquireTarget(32, 32, EFORMAT_B8G8R8X8, 1, 0, 1, true, 0, false, false, false, false), target);
    ReleaseTargetToCache(target);
    EXPECT_EQ(cache->AcquireTarget(32, 32, answered, 1, 0, 1, true, 0, true, false, false, false), target);
}

TEST_F(TargetCacheTest, SwapChainsAreMatchedByWindow) {
    int windowA = 0, windowB = 0;
    ATarget* chain = AcquirePresentableTarget(device, &windowA, 100, 50, EFORMAT_B8G8R8A8, 1, 0, true, true);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->BitmapType(), 2);
    EXPECT_TRUE(chain->Pageable());
    ReleaseTargetToCache(chain);
    EXPECT_NE(AcquirePresentableTarget(device, &windowB, 100, 50, EFORMAT_B8G8R8A8, 1, 0, true, false), chain);
    // An offscreen request of the same size never answers a swap chain.
    ATarget* offscreen = cache->AcquireTarget(100, 50, EFORMAT_B8G8R8A8, 1, 0, 1, true, 0, true, false, false, false);
    EXPECT_NE(offscreen, chain);
    EXPECT_EQ(AcquirePresentableTarget(device, &windowA, 100, 50, EFORMAT_B8G8R8A8, 1, true, false), chain);
    EXPECT_FALSE(chain->Pageable());

    // From creation parameters: window, size (the two counts), format and samples.
    ACreationParameters parameters(&windowA, Intern(L"RecordingDevice"));
    parameters.mCount1 = 100;
    parameters.mCount2 = 50;
    ReleaseTargetToCache(chain);
    EXPECT_EQ(AcquirePresentableTarget(device, &parameters, true, false), chain);
    parameters.mCount1 = 101;
    ATarget* wider = AcquirePresentableTarget(device, &parameters, true, false);
    ASSERT_NE(wider, nullptr);
    EXPECT_NE(wider, chain);
    EXPECT_EQ(wider->Width(), 101);
}

TEST_F(TargetCacheTest, UnshareableSwapChainIsNeverLentAgain) {
    int window = 0;
    ATarget* chain = cache->AcquirePresentableTarget(&window, 64, 64, EFORMAT_B8G8R8A8, 1, 0, true, false, false);
    ASSERT_NE(chain, nullptr);
    cache->ReleaseToCache(chain);
    ATarget* next = cache->AcquirePresentableTarget(&window, 64, 64, EFORMAT_B8G8R8A8, 1, 0, true, false, true);
    EXPECT_NE(next, chain);
    // Handed back through itself, the unshareable swap chain leaves the cache.
    EXPECT_EQ(cache->Count(), 2);
    chain->ReleaseToCache();
    EXPECT_EQ(cache->Count(), 1);
    // A shareable one handed back through itself stays and is lent again.
    next->ReleaseToCache();
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->AcquirePresentableTarget(&window, 64, 64, EFORMAT_B8G8R8A8, 1, 0, true, false, true), next);
}

TEST_F(TargetCacheTest, FreeTargetLeavesAfterFourFrames) {
    ATarget* kept = Plain();
    ATarget* held = Plain();
    ATarget* borrowed = Plain();
    ASSERT_TRUE(kept && held && borrowed);
    for (ATarget* t : {kept, held, borrowed}) t->FrameStamp(10);
    ReleaseTargetToCache(kept);
    ReleaseTargetToCache(borrowed);
    borrowed->AddRef();  // someone else still holds it
    Sys::FrameStamp(14);
    cache->FreeCrawl(10, cache->AgeLimit());
    EXPECT_EQ(cache->Count(), 3);
    Sys::FrameStamp(15);
    cache->FreeCrawl(10, cache->AgeLimit());
    EXPECT_EQ(cache->Count(), 2);  // the in-use and the referenced targets stay
    // (the freed one is destroyed: only the survivors can be asked about)
    EXPECT_TRUE(cache->Contains(static_cast<ICacheableResource*>(held)));
    EXPECT_TRUE(cache->Contains(static_cast<ICacheableResource*>(borrowed)));
    borrowed->ReleaseRef();
}

}  // namespace
}  // namespace devtest
