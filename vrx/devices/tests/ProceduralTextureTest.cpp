// Procedural baking: texture types, the domain-to-texture matrix, the texel
// centres of planes, volumes and cube faces, the cache key, and the failures
// (formats, devices, domains) with nothing written outside the texels.

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"
#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/Parameter.h"
#include "vrx/devices/effects/ParameterValues.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/StringBuilder.h"

namespace devtest {
namespace {

using cgtest::TestTexture;
using VRX::mat4;
using VRX::Objects::Box3;

// Answers the point it is evaluated at as the colour (x, y, z, 1) and counts
// its evaluations; one optional sub-function.
class PointFunction : public ATextureFunction {
public:
    explicit PointFunction(int dimension = 0, bool tileable = false, bool keyable = true)
        : ATextureFunction(L"Noise", dimension), mTileable(tileable), mKeyable(keyable) {}
    ~PointFunction() override {
        if (mSub) ReleaseSubTexture(mSub);
    }
    vec4<float> Evaluate(const vec3<float>& p) const override {
        ++mEvaluations;
        if (mNaN) return {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf("")};
        return {p.x, p.y, p.z, 1.0f};
    }
    bool IsTileable() const override { return mTileable; }
    int SubTextureCount() const override { return mSub ? 1 : 0; }
    ATextureFunction* SubTextureFunction(int i) const override { return i == 0 ? mSub : nullptr; }
    bool CreateKey(VRX::Objects::StringBuilder& b) const override {
        b.Add(L"Point_");
        return ATextureFunction::CreateKey(b) && mKeyable;
    }
    void Sub(ATextureFunction* f) { AssignSubTexture(mSub, f); }
    mutable std::atomic<int> mEvaluations{0};
    bool mTileable, mKeyable;
    bool mNaN = false;
    ATextureFunction* mSub = nullptr;
};

class ProceduralTextureTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        device->TestCaps().SupportAll(true);
        device->mConfig.mTextureGuardBytes = 64;
        device->mConfig.mTextureRowPadding = 12;
    }
    // Data baking `f` at the size in 32-bit float RGBA, one mip level.
    std::unique_ptr<ProceduralTextureData> Data(ATextureFunction* f, vec3<int> size,
                                                EFormat format = EFORMAT_R32G32B32A32_FLOAT) {
        auto data = std::make_unique<ProceduralTextureData>(f, size, 0, true, format);
        data->mMipLevels = 1;
        return data;
    }
    static TestTexture* Made(ASimpleTexture* t) { return static_cast<TestTexture*>(t); }
    // The RGBA float texel (x, y) of face/slice `layer`.
    static vec4<float> Texel(ASimpleTexture* t, int x, int y, int layer = 0) {
        TestTexture* tt = Made(t);
        const size_t row = static_cast<size_t>(tt->mWidth) * 16 + static_cast<size_t>(tt->mRowPadding);
        const size_t at = static_cast<size_t>(tt->mGuard) + row * static_cast<size_t>(tt->mHeight * layer + y) +
                          static_cast<size_t>(x) * 16;
        vec4<float> c;
        std::memcpy(&c, tt->mPixels.data() + at, 16);
        return c;
    }
    // True when every guard and padding byte still holds 0xCD.
    static bool GuardsIntact(ASimpleTexture* t, int layers) {
        TestTexture* tt = Made(t);
        const size_t texel = static_cast<size_t>(AFormatConvertor::BitsPerPixel(tt->mFormat) / 8);
        const size_t data = static_cast<size_t>(tt->mWidth) * texel;
        const size_t row = data + static_cast<size_t>(tt->mRowPadding);
        const auto& p = tt->mPixels;
        for (size_t i = 0; i < static_cast<size_t>(tt->mGuard); ++i)
            if (p[i] != 0xCD || p[p.size() - 1 - i] != 0xCD) return false;
        for (size_t r = 0; r < static_cast<size_t>(tt->mHeight * layers); ++r)
            for (size_t b = data; b < row; ++b)
                if (p[static_cast<size_t>(tt->mGuard) + r * row + b] != 0xCD) return false;
        return true;
    }
    std::string LastNewTexture() const {
        std::string last;
        for (const std::string& call : device->Calls())
            if (call.rfind("NewTexture", 0) == 0) last = call;
        return last;
    }
};

TEST_F(ProceduralTextureTest, TileableBakesMapOnePeriodWithTexelCentres) {
    AutoPtr<PointFunction> f(new PointFunction(0, true));
    auto data = Data(f, {256, 256, 1});
    mat4<float> m = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *data, m);
    ASSERT_NE(t.Get(), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], mat4<float>::Identity().m[i]) << i;
    EXPECT_EQ(LastNewTexture(), "NewTexture 3 256x256");
    EXPECT_EQ(Made(t)->mCreationAccess, 2);
    EXPECT_EQ(f->mEvaluations, 256 * 256);
    const vec4<float> first = Texel(t, 0, 0);
    EXPECT_FLOAT_EQ(first.x, 1.0f / 512);
    EXPECT_FLOAT_EQ(first.y, 1.0f - 1.0f / 512);
    EXPECT_FLOAT_EQ(first.z, 0.5f);
    const vec4<float> last = Texel(t, 255, 255);
    EXPECT_FLOAT_EQ(last.x, 1.0f - 1.0f / 512);
    EXPECT_FLOAT_EQ(last.y, 1.0f / 512);
    EXPECT_TRUE(GuardsIntact(t, 1));
    EXPECT_EQ(Made(t)->mMipBuilds, 0);
}

TEST_F(ProceduralTextureTest, CubeFacesLookAlongTheirDirections) {
    AutoPtr<PointFunction> f(new PointFunction(ATextureFunction::eCube));
    auto data = Data(f, {8, 3, 5});
    mat4<float> m = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *data, m);
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_EQ(LastNewTexture(), "NewTexture 5 8x8");
    EXPECT_EQ(device->CountCalls("FinishCommands 2"), 6);
    const float s = 1.0f / 8;
    struct Expect {
        int face;
        vec3<float> dir;
    };
    for (const Expect& e : std::vector<Expect>{{0, {1, 1 - s, 1 - s}},
                                               {1, {-1, 1 - s, -1 + s}},
                                               {2, {-1 + s, 1, -1 + s}},
                                               {3, {-1 + s, -1, 1 - s}},
                                               {4, {-1 + s, 1 - s, 1}},
                                               {5, {1 - s, 1 - s, -1}}}) {
        const vec4<float> c = Texel(t, 0, 0, e.face);
        EXPECT_FLOAT_EQ(c.x, e.dir.x) << e.face;
        EXPECT_FLOAT_EQ(c.y, e.dir.y) << e.face;
        EXPECT_FLOAT_EQ(c.z, e.dir.z) << e.face;
    }
    EXPECT_TRUE(GuardsIntact(t, 6));
}

TEST_F(ProceduralTextureTest, VolumesNeedDepthAndAZExtent) {
    struct Case {
        vec3<int> size;
        float zMax;
        std::string made;
    };
    for (const Case& c : std::vector<Case>{{{4, 4, 4}, 8.0f, "NewTexture 6 4x4"},
                                           {{4, 4, 1}, 8.0f, "NewTexture 3 4x4"},
                                           {{4, 4, 4}, 0.0f, "NewTexture 3 4x4"}}) {
        AutoPtr<PointFunction> f(new PointFunction(ATextureFunction::eVolume, false, false));
        auto data = Data(f, c.size);
        data->mDomainMin = {0, 0, 0};
        data->mDomainMax = {4, 4, c.zMax};
        mat4<float> m = mat4<float>::Identity();
        AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *data, m);
        ASSERT_NE(t.Get(), nullptr);
        EXPECT_EQ(LastNewTexture(), c.made);
        if (c.made[11] == '6') {
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(Texel(t, 0, 0, k).z, 1.0f + 2.0f * k) << k;
            EXPECT_TRUE(GuardsIntact(t, 4));
        } else {
            EXPECT_FLOAT_EQ(Texel(t, 0, 0).z, c.zMax / 2);
        }
    }
}

TEST_F(ProceduralTextureTest, DomainIsShortenedByTexelsPerUnitAndFoldedIntoTheMatrix) {
    AutoPtr<PointFunction> f(new PointFunction);
    f->mTransform(3, 0) = 5.0f;  // the root transform moves into the matrix
    auto data = std::make_unique<ProceduralTextureData>(f, vec3<int>{256, 16, 1}, 64, false, EFORMAT_R32G32B32A32_FLOAT);
    data->mMipLevels = 1;
    data->mDomainMin = {0, 0, 0};
    data->mDomainMax = {10, 10, 0};
    mat4<float> m = mat4<float>::Identity();
    m(0, 0) = 2.0f;
    AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *data, m);
    ASSERT_NE(t.Get(), nullptr);
    // x: extent 10 limited to 256 / 64 = 4; y: 16 / 64 = 0.25; z flat.
    EXPECT_FLOAT_EQ(m(0, 0), 2.0f / 4);
    EXPECT_FLOAT_EQ(m(1, 1), 4.0f);
    EXPECT_FLOAT_EQ(m(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(m(3, 0), 5.0f / 4);  // T then D: the translation is scaled too
    EXPECT_EQ(f->mTransform(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(Texel(t, 255, 0).x, 4.0f - 4.0f / 512);
}

TEST_F(ProceduralTextureTest, RemovingTheRootTransformChangesTheWholeTree) {
    AutoPtr<PointFunction> root(new PointFunction);
    AutoPtr<PointFunction> sub(new PointFunction);
    root->Sub(sub);
    root->mTransform(0, 0) = 2.0f;
    root->mTransform(3, 1) = 4.0f;
    sub->mTransform(3, 2) = 1.0f;
    RemoveTransform(root, root->mTransform);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(root->mTransform.m[i], mat4<float>::Identity().m[i]) << i;
    // T^-1 x S: rows of the inverse (scale 1/2, translation -4 on y) times S.
    EXPECT_FLOAT_EQ(sub->mTransform(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(sub->mTransform(3, 1), -4.0f);
    EXPECT_FLOAT_EQ(sub->mTransform(3, 2), 1.0f);
    mat4<float> singular{};
    RemoveTransform(sub, singular);
    EXPECT_FALSE(std::isfinite(sub->mTransform(0, 0)));
}

TEST_F(ProceduralTextureTest, KeyedBakesAreCachedAndNotEvaluatedAgain) {
    AutoPtr<PointFunction> f(new PointFunction(0, true));
    auto data = Data(f, {16, 16, 1}, EFORMAT_B8G8R8A8);
    data->mMipLevels = 0;
    mat4<float> m = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> first = BuildProceduralTexture(*device, *data, m);
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(Made(first)->mMipBuilds, 1);
    const std::wstring name = first->Name()->Text();
    EXPECT_NE(name.find(L"_EFORMAT_B8G8R8A8_{16,16}_( 0.000000, 0.000000, 0.000000 )_( 1.000000, 1.000000, "
                        L"1.000000 )_VD"),
              std::wstring::npos)
        << KString(name.c_str()).ToChars();
    EXPECT_EQ(name.rfind(L"Point_", 0), 0u);
    const int evaluations = f->mEvaluations;
    AutoPtr<ASimpleTexture> second = BuildProceduralTexture(*device, *data, m);
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(f->mEvaluations, evaluations);

    // A function that cannot be keyed is baked every time.
    AutoPtr<PointFunction> loose(new PointFunction(0, true, false));
    auto looseData = Data(loose, {4, 4, 1});
    AutoPtr<ASimpleTexture> a = BuildProceduralTexture(*device, *looseData, m);
    AutoPtr<ASimpleTexture> b = BuildProceduralTexture(*device, *looseData, m);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(loose->mEvaluations, 32);
}

TEST_F(ProceduralTextureTest, FailuresWarnOnceAndAnswerNull) {
    RecordingErrors errors;
    AutoPtr<PointFunction> f(new PointFunction(0, true));

    // A format the device cannot provide: the matrix is multiplied anyway.
    // (The capabilities remember their answer for the format.)
    device->TestCaps().SupportAll(false);
    AutoPtr<PointFunction> spread(new PointFunction);
    auto refused = Data(spread, {4, 4, 1}, EFORMAT_R16G16_UNORM);
    refused->mDomainMax = {2, 2, 0};
    mat4<float> m = mat4<float>::Identity();
    m(3, 0) = 7.0f;
    EXPECT_EQ(BuildProceduralTexture(*device, *refused, m).Get(), nullptr);
    EXPECT_EQ(errors.Count(L"Unable to find a raster format to generate a 2D procedural texture."), 1);
    EXPECT_EQ(m(3, 0), 3.5f);
    m(3, 0) = 7.0f;
    device->TestCaps().SupportAll(true);

    // The device refuses the texture.
    device->mConfig.mTextureCode = 3;
    AutoPtr<PointFunction> cube(new PointFunction(ATextureFunction::eCube));
    auto noTexture = Data(cube, {4, 4, 1});
    EXPECT_EQ(BuildProceduralTexture(*device, *noTexture, m).Get(), nullptr);
    EXPECT_EQ(errors.Count(L"Unable to acquire texture resource to generate a cube procedural texture."), 1);
    device->mConfig.mTextureCode = 0;

    // A block-compressed format is refused once, not once per texel, and
    // the unfilled texture does not stay in the cache under the key.
    auto block = Data(f, {8, 8, 1}, EFORMAT_X1_UNORM);
    const size_t before = errors.messages.size();
    EXPECT_EQ(BuildProceduralTexture(*device, *block, m).Get(), nullptr);
    EXPECT_EQ(errors.messages.size(), before + 1);
    EXPECT_EQ(f->mEvaluations, 0);
    device->ClearCalls();
    EXPECT_EQ(BuildProceduralTexture(*device, *block, m).Get(), nullptr);
    EXPECT_EQ(device->CountCalls("NewTexture"), 1);

    // A domain that is not a number.
    auto nanDomain = Data(f, {2, 2, 1});
    f->mTileable = false;
    nanDomain->mDomainMax = {std::nanf(""), 1, 1};
    mat4<float> n = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *nanDomain, n);
    EXPECT_EQ(errors.Count(L"Invalid scale factor"), 1);
    EXPECT_EQ(n(0, 0), 1.0f);
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_TRUE(GuardsIntact(t, 1));
}

TEST_F(ProceduralTextureTest, OddSizesAndValuesStayInsideTheTexels) {
    struct Case {
        vec3<int> size;
        int texelsPerUnit;
        EFormat format;
        bool nan;
    };
    for (const Case& c : std::vector<Case>{{{1, 1, 1}, 0, EFORMAT_R8G8B8A8_UNORM, false},
                                           {{1, 1, 1}, 0, EFORMAT_R16G16B16A16_FLOAT, true},
                                           {{3, 7, 1}, 0x7fffffff, EFORMAT_R8_UNORM, true},
                                           {{5, 2, 1}, 1, EFORMAT_R32_FLOAT, false},
                                           {{9, 3, 1}, 0, EFORMAT_B5G6R5, true}}) {
        AutoPtr<PointFunction> f(new PointFunction(0, false, false));
        f->mNaN = c.nan;
        auto data = std::make_unique<ProceduralTextureData>(f, c.size, c.texelsPerUnit, true, c.format);
        data->mMipLevels = 1;
        mat4<float> m = mat4<float>::Identity();
        AutoPtr<ASimpleTexture> t = BuildProceduralTexture(*device, *data, m);
        ASSERT_NE(t.Get(), nullptr) << c.format;
        EXPECT_EQ(f->mEvaluations, c.size.x * c.size.y) << c.format;
        EXPECT_TRUE(GuardsIntact(t, 1)) << c.format;
    }
}

TEST_F(ProceduralTextureTest, FillRefusesWhatItCannotWrite) {
    RecordingErrors errors;
    AutoPtr<PointFunction> plane(new PointFunction), cube(new PointFunction(ATextureFunction::eCube));
    AutoPtr<TestTexture> t(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    AMappableRaster* raster = t->SubTexture(0);
    ASSERT_NE(raster, nullptr);
    const vec3<float> lo{0, 0, 0}, hi{1, 1, 1};
    EXPECT_FALSE(raster->Fill(nullptr, lo, hi));
    EXPECT_FALSE(raster->Fill(cube, lo, hi));
    EXPECT_FALSE(raster->FillCube(plane, 0));
    for (int face : {-1, 6}) EXPECT_FALSE(raster->FillCube(cube, face));
    EXPECT_FALSE(raster->Fill(plane, lo, hi));  // no pixels: the map fails
    EXPECT_EQ(errors.Count(L"Unable to map texture for writing in AMappableRaster.Fill()."), 1);
    EXPECT_EQ(plane->mEvaluations, 0);
    raster->Delete();

    // A format the device does not store natively has no texel size to write.
    AutoPtr<TestTexture> foreign(new TestTexture(device, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    foreign->mPixels.assign(16, 0xCD);
    device->mConvertor.mAllNative = false;
    AMappableRaster* foreignRaster = foreign->SubTexture(0);
    ASSERT_NE(foreignRaster, nullptr);
    const size_t before = errors.messages.size();
    EXPECT_FALSE(foreignRaster->Fill(plane, lo, hi));
    EXPECT_EQ(errors.messages.size(), before + 1);
    foreignRaster->Delete();
    device->mConvertor.mAllNative = true;
    EXPECT_EQ(foreign->mPixels, std::vector<unsigned char>(16, 0xCD));

    // A texture of no device: nothing to prepare the bake with.
    AutoPtr<TestTexture> loose(new TestTexture(nullptr, EFORMAT_R8G8B8A8_UNORM, 2, 2));
    loose->mPixels.assign(16, 0);
    AMappableRaster* looseRaster = loose->SubTexture(0);
    ASSERT_NE(looseRaster, nullptr);
    EXPECT_FALSE(looseRaster->Fill(plane, lo, hi));
    EXPECT_FALSE(looseRaster->FillCube(cube, 0));
    looseRaster->Delete();
    EXPECT_EQ(plane->mEvaluations, 0);
}

TEST_F(ProceduralTextureTest, InstancesTakeTheBakeAndTheirMatrixOnce) {
    AutoPtr<PointFunction> f(new PointFunction);
    AutoPtr<TextureInstance> plain(new TextureInstance);
    plain->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), Data(f, {4, 4, 1}).release());
    BuildProceduralTexture(*device, plain, nullptr, nullptr, vec3<int>{8, 2, 1});
    ASSERT_NE(plain->TheTexture(), nullptr);
    EXPECT_EQ(plain->TheTexture()->Width(), 8);
    EXPECT_NE(plain->GetAttachmentIDeleteData(ProceduralTextureData::InterfaceID()), nullptr);
    EXPECT_EQ(plain->mTransform(0, 0), 1.0f);

    AutoPtr<TextureInstance> bound(new TextureInstance);
    auto data = Data(f, {4, 4, 1});
    data->mDomainMax = {2, 4, 1};
    bound->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), data.release());
    bound->AddIDeleteAttachment(ParameterDependencyInfo::InterfaceID(), new ParameterDependencyInfo(3));
    bound->mDirty = false;
    BuildProceduralTexture(*device, bound, nullptr, nullptr, vec3<int>{0, 4, 1});  // size not set: kept
    ASSERT_NE(bound->TheTexture(), nullptr);
    EXPECT_EQ(bound->TheTexture()->Width(), 4);
    EXPECT_TRUE(bound->mDirty);
    EXPECT_FLOAT_EQ(bound->mTransform(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(bound->mTransform(1, 1), 0.25f);
    EXPECT_EQ(bound->GetAttachmentIDeleteData(ProceduralTextureData::InterfaceID()), nullptr);
    IBaseRaster* baked = bound->TheTexture();
    BuildProceduralTexture(*device, bound, nullptr, nullptr, vec3<int>{4, 4, 1});  // nothing left to bake
    EXPECT_EQ(bound->TheTexture(), baked);
}

// A geometry whose texture coordinates span a given box.
class DomainGeometry : public IRenderGeom {
public:
    DomainGeometry(vec3<float> min, vec3<float> max) : mMin(min), mMax(max) {}
    int CurObjectCount() const override { return 0; }
    UString* Name() const override { return nullptr; }
    void Name(UString*) override {}
    EPrimitiveType PrimitiveType() const override { return EPrimitiveType(4); }
    void PrimitiveType(EPrimitiveType) override {}
    int PrimitiveCount() const override { return 0; }
    int VertexCount() override { return 0; }
    int SizeInMemory(EMemoryScope) override { return 0; }
    void StampSubResource(int, int) override {}
    bool Draw(ADrawContext&, int, int, int) override { return false; }
    bool Draw(ADrawContext&, int) override { return false; }
    AVertexFormat* VertexFormat() override { return nullptr; }
    const Box3& ModelBox() override { return mBox; }
    void ModelBox(const Box3&) override {}
    bool GetTextureDomain(vec3<float>& min, vec3<float>& max) override {
        min = mMin;
        max = mMax;
        return true;
    }
    vec3<float> mMin, mMax;
    Box3 mBox;
};

TEST_F(ProceduralTextureTest, AGeometryGivesTheDomainOfTheBake) {
    AutoPtr<PointFunction> f(new PointFunction);
    AutoPtr<TextureInstance> instance(new TextureInstance);
    instance->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), Data(f, {4, 4, 1}).release());
    instance->AddIDeleteAttachment(ParameterDependencyInfo::InterfaceID(), new ParameterDependencyInfo(0));
    AutoPtr<DomainGeometry> geometry(new DomainGeometry({-2, 1, 0}, {2, 3, 0}));
    BuildProceduralTexture(*device, instance, geometry, nullptr, vec3<int>{0, 0, 0});
    ASSERT_NE(instance->TheTexture(), nullptr);
    EXPECT_FLOAT_EQ(instance->mTransform(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(instance->mTransform(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(instance->mTransform(3, 0), 0.5f);
    EXPECT_FLOAT_EQ(instance->mTransform(3, 1), -0.5f);
    const vec4<float> first = Texel(static_cast<ASimpleTexture*>(instance->TheTexture()), 0, 0);
    EXPECT_FLOAT_EQ(first.x, -1.5f);
    EXPECT_FLOAT_EQ(first.y, 2.75f);
}

TEST_F(ProceduralTextureTest, TheMatrixGoesIntoTheRecordedEffectParameter) {
    AutoPtr<cgtest::TestEffect> effect(new cgtest::TestEffect(nullptr));
    effect->AddParameter(*new AParameter(Intern(L"alpha"), 0.0f, true, false));
    effect->AddParameter(*new AParameter(Intern(L"textureMatrix"), AParameter::Float4x4, 0, AParameter::SubNone));
    AutoPtr<EffectInstance> values(effect->NewInstance());
    ASSERT_NE(values->Values(), nullptr);
    AutoPtr<PointFunction> f(new PointFunction);
    AutoPtr<TextureInstance> instance(new TextureInstance);
    auto data = Data(f, {4, 4, 1});
    data->mDomainMax = {2, 4, 1};
    instance->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), data.release());
    instance->AddIDeleteAttachment(ParameterDependencyInfo::InterfaceID(), new ParameterDependencyInfo(1));
    BuildProceduralTexture(*device, instance, nullptr, values, vec3<int>{0, 0, 0});
    const mat4<float>* stored = values->Values()->AsMatrix(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(stored->m[0], 0.5f);
    EXPECT_FLOAT_EQ(stored->m[5], 0.25f);
    EXPECT_FALSE(values->Values()->HasValue(0));

    // An index outside the effect's parameters writes nothing.
    AutoPtr<TextureInstance> stray(new TextureInstance);
    stray->AddIDeleteAttachment(ProceduralTextureData::InterfaceID(), Data(f, {4, 4, 1}).release());
    stray->AddIDeleteAttachment(ParameterDependencyInfo::InterfaceID(), new ParameterDependencyInfo(9));
    AutoPtr<EffectInstance> other(effect->NewInstance());
    BuildProceduralTexture(*device, stray, nullptr, other, vec3<int>{0, 0, 0});
    EXPECT_NE(stray->TheTexture(), nullptr);
    EXPECT_FALSE(other->Values()->HasValue(0));
    EXPECT_FALSE(other->Values()->HasValue(1));
}

TEST_F(ProceduralTextureTest, ConcurrentBakesOfOneTreeAreSerialised) {
    AutoPtr<PointFunction> root(new PointFunction(0, false, false));
    AutoPtr<PointFunction> sub(new PointFunction);
    root->Sub(sub);
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto data = Data(root, {8, 8, 1});
            mat4<float> m = mat4<float>::Identity();
            if (BuildProceduralTexture(*device, *data, m)) ++made;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(made, 8);
    EXPECT_EQ(root->mEvaluations, 8 * 64);
}

}  // namespace
}  // namespace devtest
