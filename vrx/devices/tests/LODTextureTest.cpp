// Level-of-detail textures: the closest-level map and its tie rules, level
// bookkeeping with its references, ageing, and levels made through the
// texture cache from a PNG file.

#include <filesystem>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/Resources/Bitmaps/LODTexture.h"
#include "vrx/devices/caches/TextureCache.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;
using cgtest::PngImageHandler;
using cgtest::TestTexture;

class LODTextureTest : public DeviceFixture {
protected:
    AutoPtr<TestTexture> Level(int lod) {
        AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 1 << lod, 1 << lod));
        t->mLOD = lod;
        return t;
    }
};

TEST_F(LODTextureTest, ClosestLevelsAndTheirTies) {
    AutoPtr<LODTexture> lod(new LODTexture(device));
    EXPECT_EQ(lod->AsLODTexture(), lod.Get());
    EXPECT_EQ(lod->GetInterface(LODTexture::InterfaceID()), static_cast<IBaseInterface*>(lod.Get()));
    {
        RecordingErrors errors;
        EXPECT_EQ(lod->TextureByLOD(3), nullptr);  // empty: no report
        EXPECT_EQ(lod->IndexOfClosest(3), -1);
        EXPECT_TRUE(errors.messages.empty());
        EXPECT_EQ(lod->IndexOfLOD(3), -1);  // empty: reported
        EXPECT_EQ(errors.Count(L"bad lod"), 1);
    }
    AutoPtr<TestTexture> four = Level(4), eight = Level(8), six = Level(6);
    ASSERT_TRUE(lod->AddLOD(four));
    ASSERT_TRUE(lod->AddLOD(eight));
    ASSERT_TRUE(lod->AddLOD(six));
    EXPECT_EQ(four->RefCount(), 2);
    EXPECT_EQ(lod->SizeInMemory(0), 4 * (16 * 16 + 256 * 256 + 64 * 64));
    const std::vector<int> expected{0, 0, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(lod->IndexOfClosest(i), expected[i]) << i;
    EXPECT_EQ(lod->IndexOfClosest(16), -1);
    EXPECT_EQ(lod->IndexOfClosest(-1), -1);
    EXPECT_EQ(lod->IndexOfBest(), 1);
    EXPECT_EQ(lod->BestTexture(), eight.Get());
    EXPECT_EQ(lod->IndexOfLOD(5), -1);
    EXPECT_EQ(lod->IndexOfLOD(6), 2);
    EXPECT_EQ(lod->ClosestLODValue(7), 8);
    EXPECT_EQ(lod->ComputeClosestLODIndex(5), 0);
    EXPECT_EQ((*lod)[2], six.Get());
    EXPECT_EQ(lod->TextureByIndex(3), nullptr);
    {
        RecordingErrors errors;
        EXPECT_EQ(lod->ClosestLODValue(16), -1);
        EXPECT_EQ(lod->IndexOfLOD(-1), -1);
        EXPECT_EQ(errors.Count(L"bad lod"), 2);
    }

    // Removing the first level recomputes the map on the next query.
    ASSERT_TRUE(lod->RemoveLOD(four));
    EXPECT_EQ(four->RefCount(), 1);
    EXPECT_FALSE(lod->RemoveLOD(four));
    EXPECT_FALSE(lod->RemoveLOD(nullptr));
    EXPECT_EQ(lod->IndexOfClosest(0), 1);  // six, now at index 1
    EXPECT_EQ(lod->IndexOfClosest(7), 0);  // eight, now first
    EXPECT_FALSE(lod->RemoveLODAt(2));
    EXPECT_FALSE(lod->RemoveLODAt(-1));

    // A copy shares the levels with a reference of its own.
    {
        AutoPtr<LODTexture> copy(new LODTexture(*lod));
        EXPECT_EQ(copy->LODCount(), 2);
        EXPECT_EQ(eight->RefCount(), 3);
        EXPECT_EQ(copy->IndexOfClosest(0), 1);
    }
    EXPECT_EQ(eight->RefCount(), 2);
    lod->DisposeResource();
    EXPECT_EQ(lod->LODCount(), 0);
    EXPECT_EQ(eight->RefCount(), 1);
    EXPECT_EQ(six->RefCount(), 1);
}

TEST_F(LODTextureTest, SixteenLevelsAtMostAndOldOnesLeave) {
    AutoPtr<LODTexture> lod(new LODTexture(device));
    std::vector<AutoPtr<TestTexture>> levels;
    for (int i = 0; i < 17; ++i) levels.push_back(Level(i % 16));
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(lod->AddLOD(levels[i]));
    EXPECT_FALSE(lod->AddLOD(levels[16]));
    EXPECT_EQ(levels[16]->RefCount(), 1);
    EXPECT_FALSE(lod->AddLOD(nullptr));
    EXPECT_EQ(lod->SizeInMemory(2), 0x7fffffff);  // summed in 64 bits and clamped, never wrapped

    // Every other level is old: the walk removes each of them.
    for (int i = 0; i < 16; ++i) levels[i]->FrameStamp(i % 2 ? 0 : 100);
    EXPECT_FALSE(lod->DisposeOld(100, 10, 0.0f, 0.0f));
    EXPECT_EQ(lod->LODCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lod->TextureByIndex(i)->mLOD, 2 * i);

    lod->StampLOD(5, 777);  // closest to 5 is 4 (earlier than 6)
    EXPECT_EQ(levels[4]->FrameStamp(), 777);
    EXPECT_EQ(levels[6]->FrameStamp(), 100);
    EXPECT_EQ(lod->FrameStamp(), 777);
}

TEST_F(LODTextureTest, MissingLevelsComeFromTheTextureCache) {
    device->TestCaps().SupportAll(true);
    Sys::ImageHandler(new PngImageHandler);
    char pattern[] = "/tmp/lodtexXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/image.png";
    ASSERT_TRUE(PngImageHandler::WritePng(path, 8, 8, std::vector<unsigned char>(8 * 8 * 4, 200)));
    const KString file(fs::path(path).wstring().c_str());
    {
        // Without a key nothing can be made.
        AutoPtr<LODTexture> keyless(new LODTexture(device));
        RecordingErrors errors;
        EXPECT_FALSE(keyless->CreateTextureLOD(3));
        EXPECT_EQ(errors.Count(L"bad lod"), 1);  // the empty texture's look-up
        EXPECT_EQ(errors.Count(L"bad texture create"), 0);
    }
    AutoPtr<LODTexture> lod(new LODTexture(device, file, Intern(file.ToChars())));
    AutoPtr<ARenderTexture> made = lod->CreateTextureLOD(2);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->mLOD, 2);
    EXPECT_EQ(made->Width(), 4);
    EXPECT_EQ(lod->LODCount(), 1);
    device->ClearCalls();
    // A level already held is answered without the cache.
    EXPECT_EQ(lod->CreateTextureLOD(2).Get(), made.Get());
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(lod->LODCount(), 1);

    AutoPtr<LODTexture> missing(new LODTexture(device, KString(L"/no/such.png"), Intern(L"/no/such.png")));
    {
        RecordingErrors errors;
        EXPECT_FALSE(missing->CreateTextureLOD(4));
        EXPECT_EQ(errors.Count(L"bad texture create"), 1);
    }
    EXPECT_EQ(missing->LODCount(), 0);
    made = nullptr;
    lod = nullptr;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace devtest
