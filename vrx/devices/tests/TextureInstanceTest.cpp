// Texture instances: references on the raster and sampler state, value
// equality, level-of-detail rasters and sampler states from a draw context.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <limits>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/LODTexture.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "testing/vrx/PngImageHandler.h"

namespace devtest {
namespace {

using cgtest::TestTexture;

class TextureInstanceTest : public DeviceFixture {
protected:
    AutoPtr<TestTexture> NewTexture() {
        return AutoPtr<TestTexture>(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 4, 4));
    }
};

TEST_F(TextureInstanceTest, HoldsOneReferenceOnItsRasterAndSamplerState) {
    AutoPtr<TestTexture> a = NewTexture(), b = NewTexture();
    AutoPtr<ASamplerState> state(new ASamplerState(device));
    const int live = TextureInstance::NetObjectCount();
    {
        AutoPtr<TextureInstance> instance(TextureInstance::CreateFromRaster(a));
        EXPECT_EQ(instance->RefCount(), 1);
        EXPECT_EQ(TextureInstance::NetObjectCount(), live + 1);
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_EQ(instance->SamplerState(), nullptr);
        EXPECT_EQ(instance->GetInterface(Intern(L"TextureInstance")), instance->GetInterface(Intern(L"ARefCounted")));
        EXPECT_EQ(instance->ClassName(), Intern(L"TextureInstance"));

        instance->mDirty = false;
        instance->TheTexture(a);  // the raster already held: nothing changes
        EXPECT_FALSE(instance->mDirty);
        EXPECT_EQ(a->RefCount(), 2);
        instance->TheTexture(b);
        EXPECT_TRUE(instance->mDirty);
        EXPECT_EQ(a->RefCount(), 1);
        EXPECT_EQ(b->RefCount(), 2);

        instance->mDirty = false;
        instance->SamplerState(state);
        EXPECT_TRUE(instance->mDirty);
        EXPECT_EQ(state->RefCount(), 2);
        instance->mDirty = false;
        instance->SamplerState(state);
        EXPECT_FALSE(instance->mDirty);

        b->Name(Intern(L"bricks"));
        EXPECT_EQ(instance->Name(), Intern(L"bricks"));
        instance->TheTexture(nullptr);
        EXPECT_EQ(instance->Name(), nullptr);
        EXPECT_EQ(instance->TheTextureByLOD(3), nullptr);
        instance->TheTexture(b);
    }
    EXPECT_EQ(TextureInstance::NetObjectCount(), live);
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(state->RefCount(), 1);
}

TEST_F(TextureInstanceTest, ClonesShareTheRasterCopyTheValuesAndLeaveTheAttachments) {
    AutoPtr<TestTexture> t = NewTexture();
    AutoPtr<TextureInstance> original(new TextureInstance(t));
    original->mColorScale = {1.0f, 0.5f, 0.25f};
    original->mInvert = true;
    original->mUserIndex = 3;
    original->mTransform(3, 0) = 2.0f;
    original->mDirty = false;
    original->AddRefCountedAttachment(Intern(L"note"), new ARefCounted);
    AutoPtr<TextureInstance> copy(static_cast<TextureInstance*>(original->Clone()));
    EXPECT_EQ(copy->TheTexture(), t.Get());
    EXPECT_EQ(t->RefCount(), 3);
    EXPECT_TRUE(copy->mDirty);
    EXPECT_EQ(copy->GetAttachmentRefCountedData(Intern(L"note")), nullptr);
    EXPECT_TRUE(copy->ValueEquals(original));
    EXPECT_TRUE(original->ValueEquals(copy));
}

TEST_F(TextureInstanceTest, ValueEqualityComparesEveryValueAsFloats) {
    AutoPtr<TestTexture> t = NewTexture(), other = NewTexture();
    AutoPtr<TextureInstance> base(new TextureInstance(t));
    EXPECT_FALSE(base->ValueEquals(nullptr));
    EXPECT_TRUE(AutoPtr<TextureInstance>(new TextureInstance)->ValueEquals(AutoPtr<TextureInstance>(new TextureInstance)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Change {
        const char* what;
        void (*apply)(TextureInstance&, IBaseRaster*);
        bool equal;
    };
    const Change changes[] = {
        {"nothing", [](TextureInstance&, IBaseRaster*) {}, true},
        {"transform element", [](TextureInstance& i, IBaseRaster*) { i.mTransform(2, 1) = 0.5f; }, false},
        {"minus zero", [](TextureInstance& i, IBaseRaster*) { i.mTransform(0, 1) = -0.0f; }, true},
        {"colour scale", [](TextureInstance& i, IBaseRaster*) { i.mColorScale.z = 0.9f; }, false},
        {"invert", [](TextureInstance& i, IBaseRaster*) { i.mInvert = true; }, false},
        {"raster", [](TextureInstance& i, IBaseRaster* r) { i.TheTexture(r); }, false},
        {"user value", [](TextureInstance& i, IBaseRaster*) { i.mUserValue = 9; }, false},
        {"user flags", [](TextureInstance& i, IBaseRaster*) { i.mUserFlags = 1; }, false},
        {"dirty flag", [](TextureInstance& i, IBaseRaster*) { i.mDirty = !i.mDirty; }, true},
    };
    for (const Change& c : changes) {
        AutoPtr<TextureInstance> changed(static_cast<TextureInstance*>(base->Clone()));
        c.apply(*changed, other);
        EXPECT_EQ(base->ValueEquals(changed), c.equal) << c.what;
    }
    base->mTransform(1, 1) = nan;
    AutoPtr<TextureInstance> clone(static_cast<TextureInstance*>(base->Clone()));
    EXPECT_FALSE(base->ValueEquals(clone));
    EXPECT_FALSE(base->ValueEquals(base));
}

TEST_F(TextureInstanceTest, LevelOfDetailRastersAnswerTheirClosestLevel) {
    AutoPtr<LODTexture> lod(new LODTexture(device));
    AutoPtr<TestTexture> small = NewTexture(), large = NewTexture();
    small->mLOD = 2;
    large->mLOD = 9;
    ASSERT_TRUE(lod->AddLOD(small));
    ASSERT_TRUE(lod->AddLOD(large));
    AutoPtr<TextureInstance> instance(new TextureInstance(lod));
    EXPECT_EQ(instance->TheTextureByLOD(1), small.Get());
    EXPECT_EQ(instance->TheTextureByLOD(8), large.Get());
    AutoPtr<TextureInstance> plain(new TextureInstance(small));
    for (int level : {-1, 0, 7, 15, 99}) EXPECT_EQ(plain->TheTextureByLOD(level), small.Get()) << level;
}

TEST_F(TextureInstanceTest, DrawContextInstancesShareTheDevicesCachedSamplerState) {
    AutoPtr<TestTexture> t = NewTexture();
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    AutoPtr<TextureInstance> a(TextureInstance::CreateFromRaster(*context, t, ETextureFilter(2), ETextureAddress(3)));
    AutoPtr<TextureInstance> b(TextureInstance::CreateFromRaster(*context, t, ETextureFilter(2), ETextureAddress(3)));
    AutoPtr<TextureInstance> c(TextureInstance::CreateFromRaster(*context, t, ETextureFilter(1), ETextureAddress(3)));
    ASSERT_NE(a->SamplerState(), nullptr);
    EXPECT_EQ(a->SamplerState(), b->SamplerState());
    EXPECT_NE(a->SamplerState(), c->SamplerState());
    EXPECT_EQ(a->SamplerState()->Filters, 2);
    EXPECT_EQ(a->SamplerState()->AddressU, 3);
    EXPECT_EQ(a->SamplerState()->AddressW, 3);
    EXPECT_EQ(a->TheTexture(), t.Get());
    AutoPtr<ADrawContext> detached(new ADrawContext(nullptr));
    AutoPtr<TextureInstance> none(TextureInstance::CreateFromRaster(*detached, t, ETextureFilter(2), ETextureAddress(3)));
    EXPECT_EQ(none->SamplerState(), nullptr);
}

TEST_F(TextureInstanceTest, AverageColoursAreScaledAndInverted) {
    AutoPtr<TextureInstance> empty(new TextureInstance);
    const vec4<float> none = empty->GetTextureAverageColor(*device, false);
    EXPECT_EQ(std::vector<float>({none.x, none.y, none.z, none.w}), std::vector<float>({1, 1, 1, 1}));

    AutoPtr<TestTexture> t = NewTexture();
    t->mAverageColor = {0.2f, 0.4f, 0.6f, 0.5f};  // measured before
    AutoPtr<TextureInstance> instance(new TextureInstance(t));
    instance->mColorScale = {1.0f, 0.5f, 1.0f};
    instance->mInvert = true;
    const vec4<float> c = instance->GetTextureAverageColor(*device, false);
    EXPECT_FLOAT_EQ(c.x, 0.8f);
    EXPECT_FLOAT_EQ(c.y, 0.8f);
    EXPECT_FLOAT_EQ(c.z, 0.4f);
    EXPECT_FLOAT_EQ(c.w, 0.5f);
    EXPECT_EQ(t->RefCount(), 2);

    // A target has no average colour of its own.
    AutoPtr<cgtest::TestTarget> target(new cgtest::TestTarget(device, EFORMAT_R8G8B8A8_UNORM, 4, 4));
    AutoPtr<TextureInstance> onTarget(new TextureInstance(target));
    EXPECT_FLOAT_EQ(onTarget->GetTextureAverageColor(*device, false).y, 1.0f);
}

TEST_F(TextureInstanceTest, ProceduralInstancesAreBakedToBeMeasured) {
    device->TestCaps().SupportAll(true);
    Sys::ImageHandler(new cgtest::PngImageHandler);  // owned by the system from here
    AutoPtr<ConstantTexture> constant(new ConstantTexture({0.2f, 0.4f, 0.6f, 1.0f}));
    auto* data = new ProceduralTextureData(constant, {4, 4, 1}, 0, true, EFORMAT_R8G8B8A8_UNORM);
    data->mMipLevels = 1;
    data->mReadable = true;
    AutoPtr<TextureInstance> instance(new TextureInstance);
    instance->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), data);
    instance->mColorScale = {2.0f, 1.0f, 1.0f};
    const vec4<float> c = instance->GetTextureAverageColor(*device, false);
    EXPECT_EQ(device->CountCalls("NewTexture 3 4x4"), 1);
    EXPECT_NEAR(c.x, 0.4f, 0.01f);
    EXPECT_NEAR(c.y, 0.4f, 0.01f);
    EXPECT_NEAR(c.z, 0.6f, 0.01f);
    EXPECT_NEAR(c.w, 1.0f, 0.01f);
    EXPECT_EQ(instance->TheTexture(), nullptr);  // measured, not installed
}

TEST_F(TextureInstanceTest, LevelOfDetailRastersAreMeasuredOnTheirImage) {
    device->TestCaps().SupportAll(true);
    auto* images = new cgtest::PngImageHandler;
    Sys::ImageHandler(images);  // owned by the system from here
    char folder[] = "/tmp/texinstXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/grey.png";
    ASSERT_TRUE(cgtest::PngImageHandler::WritePng(path, 4, 4, std::vector<unsigned char>(64, 102)));
    AutoPtr<LODTexture> lod(new LODTexture(device, KString(std::wstring(path.begin(), path.end()).c_str()),
                                           Intern(L"grey")));
    AutoPtr<TextureInstance> instance(new TextureInstance(lod));
    const vec4<float> c = instance->GetTextureAverageColor(*device, false);
    EXPECT_EQ(images->mLoads, 1);
    EXPECT_NEAR(c.x, 0.4f, 0.01f);
    EXPECT_NEAR(c.w, 0.4f, 0.01f);
    AutoPtr<LODTexture> missing(new LODTexture(device, KString(L"/no/such/image.png"), Intern(L"none")));
    AutoPtr<TextureInstance> lost(new TextureInstance(missing));
    EXPECT_FLOAT_EQ(lost->GetTextureAverageColor(*device, false).x, 1.0f);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace devtest
