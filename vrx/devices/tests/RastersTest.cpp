// Rasters and simple textures: sizes, level-of-detail classes, borrowed
// devices and paging to the texture cache's private folder.

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/TextureCache.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;
using cgtest::TestTexture;

std::string Narrowed(const KString& text) {
    return fs::path(text.ToChars()).string();
}

TEST(RasterSizes, MipLevelsAndLevelOfDetailClasses) {
    struct Mip {
        int w, h, d, levels;
    };
    for (const Mip& c : std::vector<Mip>{{1, 1, 1, 1}, {1024, 512, 1, 11}, {0, 0, 0, 0}, {5, 300, 2, 9},
                                         {1025, 1, 1, 11}, {2047, 1, 1, 11}, {-5, -1, -9, 0}, {0x7fffffff, 1, 1, 31}})
        EXPECT_EQ(ASimpleTexture::CalcMipLevels(c.w, c.h, c.d), c.levels) << c.w << "x" << c.h << "x" << c.d;
    struct Lod {
        int size, lod;
    };
    for (const Lod& c : std::vector<Lod>{{0, 0}, {-7, 0}, {1, 0}, {3, 1}, {1024, 10}, {2047, 10}, {32768, 15},
                                         {65535, 15}, {0x7fffffff, 15}})
        EXPECT_EQ(ARenderTexture::SizeToLOD(c.size), c.lod) << c.size;
}

class RastersTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        cache = TextureCacheOf(device);
        ASSERT_NE(cache, nullptr);
        ASSERT_FALSE(cache->CacheFolder().IsEmpty());
    }
    // A texture of `bytes` distinct pixel bytes.
    AutoPtr<TestTexture> Filled(int width, int height) {
        AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, width, height, 1, 1));
        t->mPixels.resize(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < t->mPixels.size(); ++i) t->mPixels[i] = static_cast<unsigned char>(i * 7 + 3);
        return t;
    }
    TextureCache* cache = nullptr;
};

TEST_F(RastersTest, ComputeSizeCountsEveryLevelAsTheDeviceStoresIt) {
    AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 256, 256, 1, 9));
    EXPECT_EQ(t->ComputeSize(), 4 * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1));
    EXPECT_EQ(t->SizeInMemory(0), 349524);
    EXPECT_EQ(t->SizeInMemory(2), 349524);
    EXPECT_EQ(t->SizeInMemory(1), 0);
    EXPECT_EQ(t->SizeInMemory(3), 0);  // nothing paged yet

    t->mFormat = EFORMAT_X1_UNORM;  // four bits a texel
    t->mMipLevels = 1;
    EXPECT_EQ(t->ComputeSize(), 32768);
    t->ArraySlices(6);  // a cube
    EXPECT_EQ(t->ComputeSize(), 6 * 32768);

    // A format the device does not store natively has no size.
    device->mConvertor.mAllNative = false;
    t->mFormat = EFORMAT_R8G8B8A8_UNORM;
    EXPECT_EQ(t->ComputeSize(), 0);
    device->mConvertor.mNative.insert(EFORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(t->ComputeSize(), 6 * 65536 * 4);

    // Sizes past 2 GiB are computed in 64 bits and clamped when reported.
    AutoPtr<TestTexture> huge(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 65536, 65536, 1, 1));
    EXPECT_EQ(huge->ComputeSize(), 65536LL * 65536 * 4);
    EXPECT_EQ(huge->SizeInMemory(0), 0x7fffffff);

    RecordingErrors errors;
    EXPECT_EQ(t->SizeInMemory(7), 0);
    EXPECT_EQ(errors.Count(L"Invalid memory scope for ASimpleTexture"), 1);
}

TEST_F(RastersTest, BytesPerTexelAsTheDeviceReportsIt) {
    EXPECT_EQ(DeviceBytesPerTexel(device, EFORMAT_R8G8B8A8_UNORM), 4);
    EXPECT_EQ(DeviceBytesPerTexel(device, EFORMAT_X1_UNORM), -1);  // block compressed
    EXPECT_EQ(DeviceBytesPerTexel(device, static_cast<EFormat>(80)), -1);
    EXPECT_EQ(DeviceBytesPerTexel(device, static_cast<EFormat>(-3)), -1);
    EXPECT_EQ(DeviceBytesPerTexel(nullptr, EFORMAT_R8G8B8A8_UNORM), 0);
    device->mConvertor.mAllNative = false;
    EXPECT_EQ(DeviceBytesPerTexel(device, EFORMAT_R8G8B8A8_UNORM), 0);
}

TEST_F(RastersTest, PageFilesAreUniqueInThePrivateFolder) {
    AutoPtr<TestTexture> a(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 4, 4));
    AutoPtr<TestTexture> b(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 4, 4));
    const std::string folder = Narrowed(cache->CacheFolder());
    const std::string pa = Narrowed(a->PageFile());
    EXPECT_EQ(pa.rfind(folder + "SimpleTexture", 0), 0u) << pa;
    EXPECT_EQ(pa.substr(pa.size() - 4), ".dds");
    EXPECT_NE(pa, Narrowed(b->PageFile()));
    // A texture without a device never names a page file.
    AutoPtr<TestTexture> loose(new TestTexture(nullptr, EFORMAT_R8G8B8A8_UNORM, 4, 4));
    EXPECT_TRUE(loose->PageFile().IsEmpty());
    EXPECT_FALSE(loose->PageToDisk());
    EXPECT_TRUE(loose->Resident());

    // Textures made on many threads at once still get distinct numbers.
    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> names(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 1, 1));
                names[i].push_back(Narrowed(t->PageFile()));
            }
        });
    for (auto& t : threads) t.join();
    std::set<std::string> unique;
    for (const auto& list : names) unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), 400u);
}

TEST_F(RastersTest, PagingRoundTripsThePixels) {
    AutoPtr<TestTexture> t = Filled(8, 4);
    const std::vector<unsigned char> original = t->mPixels;
    const std::string page = Narrowed(t->PageFile());
    t->Name(Intern(L"kept name"));
    t->mFileName = Intern(L"/images/kept.png");

    ASSERT_TRUE(t->PageToDisk());
    EXPECT_FALSE(t->Resident());
    EXPECT_TRUE(t->mPixels.empty());
    EXPECT_EQ(t->mDisposals, 1);
    EXPECT_TRUE(fs::exists(page));
    EXPECT_EQ(t->SizeInMemory(2), 0);
    EXPECT_EQ(t->SizeInMemory(3), 8 * 4 * 4);
    EXPECT_EQ(t->SizeInMemory(0), 8 * 4 * 4);
    EXPECT_TRUE(t->PageToDisk());  // already paged: nothing more
    EXPECT_EQ(t->mDisposals, 1);

    ASSERT_TRUE(t->Activate());
    EXPECT_TRUE(t->Resident());
    EXPECT_EQ(t->mPixels, original);
    EXPECT_EQ(t->Name(), Intern(L"kept name"));
    EXPECT_EQ(t->mFileName, Intern(L"/images/kept.png"));
    EXPECT_TRUE(t->Activate());  // resident: no second load
    EXPECT_EQ(t->mLoads, 1);

    // The page file goes with the texture.
    t = nullptr;
    EXPECT_FALSE(fs::exists(page));
}

TEST_F(RastersTest, PagingFailuresLeaveTheStateUnchanged) {
    AutoPtr<TestTexture> t = Filled(4, 4);
    const std::vector<unsigned char> original = t->mPixels;

    // A failing save keeps the texture resident with its pixels.
    t->mFailSave = true;
    EXPECT_FALSE(t->PageToDisk());
    EXPECT_TRUE(t->Resident());
    EXPECT_EQ(t->mPixels, original);
    EXPECT_EQ(t->mDisposals, 0);
    t->mFailSave = false;

    // A missing page file: false, still paged, nothing loaded.
    ASSERT_TRUE(t->PageToDisk());
    fs::remove(Narrowed(t->PageFile()));
    EXPECT_FALSE(t->Activate());
    EXPECT_FALSE(t->Resident());
    EXPECT_EQ(t->mLoads, 0);

    // A throwing load: one warning, false, and the pool mutex is free again
    // (another thread can activate afterwards).
    t->Resident(true);
    t->mPixels = original;
    ASSERT_TRUE(t->PageToDisk());
    t->mThrowLoad = true;
    {
        RecordingErrors errors;
        EXPECT_FALSE(t->Activate());
        EXPECT_EQ(errors.Count(L"Failed to activate texture"), 1);
    }
    EXPECT_FALSE(t->Resident());
    t->mThrowLoad = false;
    bool activated = false;
    std::thread other([&] { activated = t->Activate(); });
    other.join();
    EXPECT_TRUE(activated);
    EXPECT_EQ(t->mPixels, original);
}

TEST_F(RastersTest, ManyThreadsActivatingOneTextureLoadItOnce) {
    AutoPtr<TestTexture> t = Filled(16, 16);
    const std::vector<unsigned char> original = t->mPixels;
    ASSERT_TRUE(t->PageToDisk());
    std::vector<std::thread> threads;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] { succeeded += t->Activate() ? 1 : 0; });
    for (auto& th : threads) th.join();
    EXPECT_EQ(succeeded, 16);
    EXPECT_EQ(t->mLoads, 1);
    EXPECT_EQ(t->mPixels, original);
}

TEST_F(RastersTest, NestedBorrowsRestoreTheMostRecentDevice) {
    AutoPtr<RecordingVirtualDevice> second(new RecordingVirtualDevice(Intern(L"second")));
    AutoPtr<RecordingVirtualDevice> third(new RecordingVirtualDevice(Intern(L"third")));
    const int firstRefs = device->RefCount(), secondRefs = second->RefCount(), thirdRefs = third->RefCount();
    {
        AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
        const int owned = device->RefCount();
        EXPECT_EQ(t->PopDevice(), device);  // nothing pushed: unchanged
        EXPECT_EQ(t->VirtualDevice(), device);

        t->PushDevice(second);
        t->PushDevice(third);
        EXPECT_EQ(t->VirtualDevice(), third);
        EXPECT_EQ(second->RefCount(), secondRefs + 1);
        EXPECT_EQ(third->RefCount(), thirdRefs + 1);

        EXPECT_EQ(t->PopDevice(), third);
        EXPECT_EQ(t->VirtualDevice(), second);
        EXPECT_EQ(third->RefCount(), thirdRefs);
        EXPECT_EQ(second->RefCount(), secondRefs + 1);
        EXPECT_EQ(t->PopDevice(), second);
        EXPECT_EQ(t->VirtualDevice(), device);
        EXPECT_EQ(second->RefCount(), secondRefs);
        EXPECT_EQ(device->RefCount(), owned);

        // Borrows still outstanding are given back by the destructor.
        t->PushDevice(second);
        t->PushDevice(third);
    }
    EXPECT_EQ(device->RefCount(), firstRefs);
    EXPECT_EQ(second->RefCount(), secondRefs);
    EXPECT_EQ(third->RefCount(), thirdRefs);
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

using cgtest::TestTarget;

class TargetsTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
    }
    // The last texture the device was asked to make, as "NewTexture ..." text.
    std::string LastNewTexture() const {
        std::string last;
        for (const std::string& call : device->Calls())
            if (call.rfind("NewTexture", 0) == 0) last = call;
        return last;
    }
};

TEST_F(TargetsTest, SizesCountSamplesAndPagedTargetsOnlyInScopeZero) {
    AutoPtr<TestTarget> t(new TestTarget(device, EFORMAT_B8G8R8A8, 1024, 768, 4));
    EXPECT_EQ(t->SizeInMemory(0), 1024 * 768 * 4 * 4);
    EXPECT_EQ(t->SizeInMemory(2), 1024 * 768 * 4 * 4);
    EXPECT_EQ(t->SizeInMemory(1), 0);
    EXPECT_EQ(t->SizeInMemory(3), 0);
    t->Resident(false);
    EXPECT_EQ(t->SizeInMemory(0), 1024 * 768 * 4 * 4);
    EXPECT_EQ(t->SizeInMemory(2), 0);
    RecordingErrors errors;
    EXPECT_EQ(t->SizeInMemory(9), 0);
    EXPECT_EQ(errors.Count(L"Invalid memory scope for ATarget"), 1);
}

TEST_F(TargetsTest, HandedOutOrLockedTargetsAreNeverOverAge) {
    AutoPtr<TestTarget> t(new TestTarget(device, EFORMAT_B8G8R8A8, 8, 8));
    t->FrameStamp(0);
    EXPECT_FALSE(t->IsOverAge(1000, 10));  // handed out
    t->mFlags &= ~IBaseRaster::kInUse;
    EXPECT_TRUE(t->IsOverAge(1000, 10));
    EXPECT_FALSE(t->IsOverAge(10, 10));
    t->State(kResourceStateKeep);
    EXPECT_FALSE(t->IsOverAge(1000, 10));
}

TEST_F(TargetsTest, PagingKeepsThePixelsInABackupTextureAndBringsThemBack) {
    AutoPtr<TestTarget> t(new TestTarget(device, EFORMAT_D24S8, 16, 8));
    device->ClearCalls();
    ASSERT_TRUE(t->PageToDisk());
    EXPECT_FALSE(t->Resident());
    EXPECT_EQ(t->mDisposals, 1);
    ASSERT_NE(t->Backup(), nullptr);
    EXPECT_EQ(t->Backup()->Format(), EFORMAT_R24G8);  // a depth target backs up in its colour layout
    EXPECT_FALSE(t->Backup()->Resident());
    EXPECT_EQ(t->State() & kResourceStateKeep, 0);
    EXPECT_NE(LastNewTexture().find("16x8"), std::string::npos) << LastNewTexture();
    EXPECT_TRUE(t->PageToDisk());  // already paged

    device->ClearCalls();
    ASSERT_TRUE(t->Activate());
    EXPECT_TRUE(t->Resident());
    EXPECT_EQ(t->Backup(), nullptr);
    EXPECT_EQ(device->Calls(), std::vector<std::string>{"CopyRaster"});
    EXPECT_TRUE(t->Activate());
}

TEST_F(TargetsTest, FailedPagingOrReactivationKeepsTheState) {
    AutoPtr<TestTarget> t(new TestTarget(device, EFORMAT_B8G8R8A8, 8, 8));
    device->mFailCopyRaster = true;
    EXPECT_FALSE(t->PageToDisk());
    EXPECT_TRUE(t->Resident());
    EXPECT_EQ(t->Backup(), nullptr);
    EXPECT_EQ(t->mDisposals, 0);
    EXPECT_EQ(t->State() & kResourceStateKeep, 0);
    device->mFailCopyRaster = false;

    ASSERT_TRUE(t->PageToDisk());
    t->mRestoreAnswer = false;
    EXPECT_FALSE(t->Activate());
    EXPECT_FALSE(t->Resident());
    ASSERT_NE(t->Backup(), nullptr);  // kept for the next try
    EXPECT_EQ(t->Backup()->State() & kResourceStateKeep, 0);
    t->mRestoreAnswer = true;
    device->mFailCopyRaster = true;
    EXPECT_FALSE(t->Activate());  // restored, but the copy back failed
    EXPECT_TRUE(t->Resident());
    device->mFailCopyRaster = false;

    // A target without its backup cannot come back.
    AutoPtr<TestTarget> lost(new TestTarget(device, EFORMAT_B8G8R8A8, 8, 8));
    lost->Resident(false);
    EXPECT_FALSE(lost->Activate());
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST_F(RastersTest, SubTexturesHoldTheirParentAndMapItsPixels) {
    AutoPtr<TestTexture> t = Filled(4, 2);
    EXPECT_EQ(t->SubTextureCount(), 1);
    EXPECT_EQ(t->SubTexture(1), nullptr);
    EXPECT_EQ(t->SubTexture(-1), nullptr);
    AMappableRaster* sub = t->SubTexture(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->ParentTexture(), t.Get());
    EXPECT_EQ(t->RefCount(), 2);
    int row = 0, slice = 0;
    auto* texels = static_cast<unsigned char*>(sub->Map(0, row, slice));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(row, 16);
    EXPECT_EQ(slice, 32);
    EXPECT_EQ(texels[5], t->mPixels[5]);
    sub->UnMap();
    sub->Delete();
    EXPECT_EQ(t->RefCount(), 1);
}

}  // namespace
}  // namespace devtest

#include "vrx/devices/Resources/Bitmaps/LODTexture.h"
#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"

namespace devtest {
namespace {

TEST_F(RastersTest, ClassesAnswerTheirOwnAndTheirBasesIdentifiers) {
    AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    for (const wchar_t* id : {L"VRX.Devices.ASimpleTexture", L"VRX.Devices.ARenderTexture",
                              L"VRX.Devices.IBaseRaster"})
        EXPECT_EQ(t->GetInterface(Intern(id)), static_cast<IBaseInterface*>(static_cast<IBaseRaster*>(t.Get())))
            << KString(id).ToChars();
    EXPECT_EQ(t->GetInterface(Intern(L"VRX.Devices.LODTexture")), nullptr);
    EXPECT_EQ(t->ClassName(), Intern(L"VRX.Devices.ASimpleTexture"));
    EXPECT_EQ(t->BitmapType(), eBitmapTexture);

    ParameterDependencyInfo info(7);
    EXPECT_EQ(info.GetInterface(Intern(L"ParameterDependencyInfo")), &info);
    EXPECT_EQ(info.GetInterface(Intern(L"VRX.Devices.IBaseRaster")), nullptr);
    EXPECT_EQ(info.ClassName(), Intern(L"ParameterDependencyInfo"));
}

TEST_F(RastersTest, MatchesIgnoresOnlyTheOtherRastersInUseBit) {
    AutoPtr<TestTexture> a(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 64, 32, 4));
    AutoPtr<TestTexture> b(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 64, 32, 1));
    a->mFlags = b->mFlags = IBaseRaster::kShareable;
    a->mMultiSampleType = 4;  // depth, samples and quality are not compared
    EXPECT_TRUE(a->Matches(*b));
    b->mFlags |= IBaseRaster::kInUse;
    EXPECT_TRUE(a->Matches(*b));
    EXPECT_FALSE(b->Matches(*a));  // this raster's own in-use bit counts
    b->mFlags = IBaseRaster::kShareable;
    b->mWidth = 65;
    EXPECT_FALSE(a->Matches(*b));

    struct Case {
        int w, h;
        EFormat format;
        IBaseRaster::EFlags flags;
        bool match;
    };
    for (const Case& c : std::vector<Case>{{64, 32, EFORMAT_R8G8B8A8_UNORM, IBaseRaster::kShareable, true},
                                           {64, 32, EFORMAT_R8G8B8A8_UNORM, 0, false},
                                           {32, 64, EFORMAT_R8G8B8A8_UNORM, IBaseRaster::kShareable, false},
                                           {64, 32, EFORMAT_B8G8R8A8, IBaseRaster::kShareable, false}})
        EXPECT_EQ(a->Matches(c.w, c.h, c.format, c.flags), c.match) << c.w << "x" << c.h << " " << c.flags;
}

TEST_F(RastersTest, AlphaFactsFollowTheAlphaFlagUntilSet) {
    AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    EXPECT_TRUE(t->HasAlpha());
    EXPECT_TRUE(t->HasZeroAlpha());
    EXPECT_TRUE(t->HasTransparentAlpha());
    EXPECT_TRUE(t->FirstRowIsTopOfImage());
    t->HasAlpha(false);
    EXPECT_FALSE(t->HasZeroAlpha());
    t->HasZeroAlpha(true);
    t->HasTransparentAlpha(false);
    t->HasAlpha(true);
    EXPECT_TRUE(t->HasZeroAlpha());
    EXPECT_FALSE(t->HasTransparentAlpha());
    t->HasZeroAlpha(false);
    EXPECT_FALSE(t->HasZeroAlpha());
    EXPECT_EQ(t->mAverageColor.x, -999.0f);
    EXPECT_EQ(t->mDataGenerator, nullptr);
}

TEST_F(RastersTest, CachedTexturesKeepTheirName) {
    AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    t->Name(Intern(L"first"));
    EXPECT_EQ(t->Name(), Intern(L"first"));
    ASSERT_TRUE(cache->Add(t));
    t->Name(Intern(L"second"));
    EXPECT_EQ(t->Name(), Intern(L"first"));
    EXPECT_EQ(t->Owner(), cache);
    AutoPtr<TestTexture> loose(new TestTexture(nullptr, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    EXPECT_EQ(loose->Owner(), nullptr);
    EXPECT_TRUE(loose->PageFile().IsEmpty());
}

TEST_F(RastersTest, CopiesCloneTheDescriptionAndShareTheCompanion) {
    AutoPtr<LODTexture> original(new LODTexture(device));
    original->Desc(new ATextureDesc(128, 64, EFORMAT_R32_FLOAT));
    AutoPtr<ARefCounted> companion(new ARefCounted);
    original->Companion(companion);
    original->HasZeroAlpha(false);
    original->FirstRowIsTopOfImage(false);
    original->mResizeMethod = 2;
    const int descs = ATextureDesc::CurObjectCount();
    {
        AutoPtr<LODTexture> copy(new LODTexture(*original));
        ASSERT_NE(copy->Desc(), nullptr);
        EXPECT_NE(copy->Desc(), original->Desc());
        EXPECT_EQ(ATextureDesc::CurObjectCount(), descs + 1);
        EXPECT_EQ(copy->Desc()->mWidth, 128);
        EXPECT_EQ(copy->Desc()->mResourceType, Intern(L"surface"));
        EXPECT_EQ(copy->Companion(), companion.Get());
        EXPECT_EQ(companion->RefCount(), 3);
        EXPECT_FALSE(copy->HasZeroAlpha());
        EXPECT_FALSE(copy->FirstRowIsTopOfImage());
        EXPECT_EQ(copy->mResizeMethod, 2);
        EXPECT_EQ(copy->PushedDevices(), 0);
    }
    EXPECT_EQ(ATextureDesc::CurObjectCount(), descs);
    EXPECT_EQ(companion->RefCount(), 2);
    original = nullptr;
    EXPECT_EQ(companion->RefCount(), 1);

    ATextureDesc plain;
    EXPECT_EQ(plain.mFormat, EFORMAT_UNKNOWN);
    EXPECT_EQ(plain.mWidth + plain.mHeight + plain.mDepth, 3);
    EXPECT_EQ(plain.mResourceType, nullptr);
    std::unique_ptr<ATextureDesc> cloned(static_cast<ATextureDesc*>(ATextureDesc(4, 5, EFORMAT_R8_UNORM).Clone()));
    EXPECT_EQ(cloned->mHeight, 5);
    EXPECT_EQ(cloned->mDepth, 1);
    EXPECT_EQ(cloned->mFormat, EFORMAT_R8_UNORM);
}

}  // namespace
}  // namespace devtest
