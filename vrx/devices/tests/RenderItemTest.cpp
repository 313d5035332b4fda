// Render items: initial values, the lazily computed sort key, flags and
// callbacks, copies and clones with their attachments, reset, and drawing
// with the context's clipping planes and draw method.

#include <thread>
#include <vector>

#include "DrawTestSupport.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/geometry/GeometryHelper.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace devtest {
namespace {

using RenderItemTest = DrawFixture;

AutoPtr<XPlaneSet<float>> Planes(int n) {
    std::vector<XPlane<float>> planes;
    for (int i = 0; i < n; ++i) planes.emplace_back(1.0f, 0.0f, 0.0f, static_cast<float>(i));
    return AutoPtr<XPlaneSet<float>>(new XPlaneSet<float>(n, planes.data()));
}

// Owned attachment data, with and without a way to copy it.
struct OwnedData : IDelete {
    explicit OwnedData(int* live) : mLive(live) { ++*mLive; }
    ~OwnedData() override { --*mLive; }
    int* mLive;
};
struct ClonableData : OwnedData, IClone {
    using OwnedData::OwnedData;
    IClone* Clone() const override { return new ClonableData(mLive); }
};

// Planes and draws the context saw while its draw method ran.
struct Seen {
    static inline APlaneSetBase* planes = nullptr;
    static inline int planeCount = -1;
    static inline int draws = 0;
    static inline const EffectInstance* passInstance = nullptr;
    static void Reset() {
        planes = nullptr;
        planeCount = -1;
        draws = 0;
        passInstance = nullptr;
    }
    static void Method(ADrawContext& c) {
        ++draws;
        planes = c.ClippingPlanes();
        planeCount = planes ? planes->mPlaneCount : 0;
    }
    static void Pass(ADrawContext&, const EffectInstance& i) { passInstance = &i; }
};

TEST_F(RenderItemTest, NewItemsStartWithTheirOwnIdentityAndDefaults) {
    AutoPtr<RenderItem> a(new RenderItem());
    AutoPtr<RenderItem> b(new RenderItem());
    EXPECT_EQ(b->ObjectID(), a->ObjectID() + 1);
    EXPECT_EQ(a->SubMaterialID(), 0xFFFF);
    EXPECT_EQ(a->SubRenderIndex(), 0);
    EXPECT_EQ(a->StyleID(), 0);
    ASSERT_NE(a->WorldMatrix(), nullptr);
    EXPECT_NE(a->WorldMatrix(), SharedMatrix::Identity());
    EXPECT_NE(a->WorldMatrix(), b->WorldMatrix());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a->WorldMatrix()->Matrix()[i], (i % 5 == 0) ? 1.0f : 0.0f);
    EXPECT_EQ(a->RenderGeometry(), nullptr);
    EXPECT_EQ(a->EffectInst(), nullptr);
    EXPECT_EQ(a->ClippingPlanes(), nullptr);
    EXPECT_TRUE(a->NeedsMissingChannels());
    EXPECT_EQ(a->DrawMethodCB(), &DrawManager::StdDraw);
    EXPECT_EQ(a->DrawPassCB(), &DrawManager::StdDrawPass);
    EXPECT_EQ(a->Flags(), 0u);
    EXPECT_EQ(a->CurObjectCount(), VRX::Objects::NetObjectCountImpl<RenderItem>::NetObjectCount());
    EXPECT_EQ(a->ClassName(), Intern(L"RenderItem"));
    EXPECT_EQ(a->GetInterface(Intern(L"RenderItem")), static_cast<IBaseInterface*>(a.Get()));
    EXPECT_EQ(a->GetInterface(Intern(L"VRX.Devices.IRenderItem")), static_cast<IBaseInterface*>(a.Get()));
    EXPECT_EQ(a->GetInterface(Intern(L"SimpleMesh")), nullptr);
}

TEST_F(RenderItemTest, FlagsCallbacksAndChannelValidation) {
    AutoPtr<RenderItem> it(new RenderItem());
    struct Row {
        void (RenderItem::*set)(bool);
        bool (RenderItem::*get)() const;
        unsigned int bit;
    };
    const Row rows[] = {{&RenderItem::IgnoreParentTransform, &RenderItem::IgnoreParentTransform, 0x01},
                        {&RenderItem::IgnoreDCClippingPlanes, &RenderItem::IgnoreDCClippingPlanes, 0x04},
                        {&RenderItem::RenderHidden, &RenderItem::RenderHidden, 0x08},
                        {&RenderItem::Unselectable, &RenderItem::Unselectable, 0x10}};
    for (const Row& r : rows) {
        ((*it).*r.set)(true);
        EXPECT_TRUE(((*it).*r.get)());
        EXPECT_EQ(it->Flags(), r.bit);
        ((*it).*r.set)(false);
        EXPECT_EQ(it->Flags(), 0u);
    }

    it->ValidateMissingChannels();
    EXPECT_FALSE(it->NeedsMissingChannels());
    it->RenderGeometry(nullptr);  // the same (absent) geometry again
    EXPECT_TRUE(it->NeedsMissingChannels());
    it->ValidateMissingChannels();
    it->EffectInst(nullptr);
    EXPECT_TRUE(it->NeedsMissingChannels());

    it->DrawMethodCB(&Seen::Method);
    it->DrawPassCB(&Seen::Pass);
    EXPECT_EQ(it->DrawMethodCB(), &Seen::Method);
    EXPECT_EQ(it->DrawPassCB(), &Seen::Pass);
    it->DrawMethodCB(nullptr);
    it->DrawPassCB(nullptr);
    EXPECT_EQ(it->DrawMethodCB(), &DrawManager::StdDraw);
    EXPECT_EQ(it->DrawPassCB(), &DrawManager::StdDrawPass);
}

TEST_F(RenderItemTest, SortKeyCarriesTheLowByteOfTheInstanceAddress) {
    for (int n = 0; n <= 32; ++n) EXPECT_EQ(AItemKey::gMasks[n], (n == 0 ? 0ull : (~0ull >> (64 - n)))) << n;
    AutoPtr<RenderItem> it(new RenderItem());
    EXPECT_EQ(it->SortKey(), 0u);
    it->EffectInst(instance.Get());
    const std::uint64_t expected = (reinterpret_cast<std::uintptr_t>(instance.Get()) & 0xFFu) << 45;
    EXPECT_EQ(it->SortKey(), expected);
    EXPECT_EQ(it->SortKey() & ~(0xFFull << 45), 0u);
    // A new instance drops the key; the next read recomputes it.
    AutoPtr<EffectInstance> other(effect->NewInstance());
    it->EffectInst(other.Get());
    EXPECT_EQ(it->SortKey(), (reinterpret_cast<std::uintptr_t>(other.Get()) & 0xFFu) << 45);
    AItemKey key(7);
    key.MakeSortKey(nullptr);
    EXPECT_EQ(key.mKey, 7u);

    // Several drawing threads may compute the key at once.
    it->EffectInst(instance.Get());
    std::vector<std::thread> threads;
    std::vector<std::uint64_t> seen(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t]() {
            for (int i = 0; i < 1000; ++i) seen[t] = it->SortKey();
        });
    for (auto& t : threads) t.join();
    for (auto k : seen) EXPECT_EQ(k, expected);
}

TEST_F(RenderItemTest, SettersHoldOneReference) {
    AutoPtr<RenderItem> it(new RenderItem());
    AutoPtr<XPlaneSet<float>> planes = Planes(2);
    AutoPtr<SharedMatrix> world(new SharedMatrix());
    const int g = geometry->RefCount(), i = instance->RefCount();
    it->RenderGeometry(geometry.Get());
    it->RenderGeometry(geometry.Get());
    it->EffectInst(instance.Get());
    it->ClippingPlanes(planes.Get());
    it->WorldMatrix(world.Get());
    EXPECT_EQ(geometry->RefCount(), g + 1);
    EXPECT_EQ(instance->RefCount(), i + 1);
    EXPECT_EQ(planes->RefCount(), 2);
    EXPECT_EQ(world->RefCount(), 2);
    it = nullptr;
    EXPECT_EQ(geometry->RefCount(), g);
    EXPECT_EQ(instance->RefCount(), i);
    EXPECT_EQ(planes->RefCount(), 1);
    EXPECT_EQ(world->RefCount(), 1);
}

TEST_F(RenderItemTest, ClonesShareObjectsAndCopyAttachmentsSafely) {
    int live = 0;
    AutoPtr<XPlaneSet<float>> planes = Planes(1);
    AutoPtr<RenderItem> source = MakeItem();
    source->ClippingPlanes(planes.Get());
    source->SubMaterialID(3);
    source->SubRenderIndex(-2);
    source->StyleID(9);
    source->Unselectable(true);
    source->DrawMethodCB(&Seen::Method);
    source->ConsolidatedGeom(reinterpret_cast<ConsolidationItem*>(source.Get()));
    AutoPtr<SharedMatrix> counted(new SharedMatrix());
    int plain = 0;
    source->AddRefCountedAttachment(Intern(L"first"), counted.Get());
    source->AddIDeleteAttachment(Intern(L"owned"), new OwnedData(&live));
    source->AddIDeleteAttachment(Intern(L"clonable"), new ClonableData(&live));
    source->AddVoidAttachment(Intern(L"plain"), &plain);
    const std::uint64_t key = source->SortKey();

    AutoPtr<RenderItem> clone(dynamic_cast<RenderItem*>(source->Clone()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ObjectID(), source->ObjectID());
    EXPECT_EQ(clone->WorldMatrix(), source->WorldMatrix());
    EXPECT_EQ(clone->WorldMatrix()->RefCount(), 2);
    EXPECT_EQ(clone->RenderGeometry(), geometry.Get());
    EXPECT_EQ(clone->EffectInst(), instance.Get());
    EXPECT_EQ(clone->ClippingPlanes(), planes.Get());
    EXPECT_EQ(planes->RefCount(), 3);
    EXPECT_EQ(clone->ConsolidatedGeom(), nullptr);
    EXPECT_EQ(clone->SubMaterialID(), 3);
    EXPECT_EQ(clone->SubRenderIndex(), -2);
    EXPECT_EQ(clone->StyleID(), 9);
    EXPECT_TRUE(clone->Unselectable());
    EXPECT_EQ(clone->DrawMethodCB(), &Seen::Method);
    EXPECT_EQ(clone->SortKey(), key);
    // Counted data shared, owned data copied when it can be (never shared:
    // both items delete what they own), plain pointers shared, order kept.
    EXPECT_EQ(clone->GetAttachmentRefCountedData(Intern(L"first")), counted.Get());
    EXPECT_EQ(counted->RefCount(), 3);
    EXPECT_EQ(clone->GetAttachmentIDeleteData(Intern(L"owned")), nullptr);
    auto* copied = clone->GetAttachmentIDeleteData(Intern(L"clonable"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source->GetAttachmentIDeleteData(Intern(L"clonable")));
    EXPECT_EQ(clone->GetAttachmentVoidData(Intern(L"plain")), &plain);
    std::vector<UString*> names;
    for (auto* a = clone->Attachments(); a; a = a->Next()) names.push_back(a->Name());
    EXPECT_EQ(names, (std::vector<UString*>{Intern(L"plain"), Intern(L"clonable"), Intern(L"first")}));
    EXPECT_EQ(live, 3);
    source = nullptr;
    EXPECT_EQ(live, 1);
    clone = nullptr;
    EXPECT_EQ(live, 0);
    EXPECT_EQ(counted->RefCount(), 1);
    EXPECT_EQ(planes->RefCount(), 1);
}

TEST_F(RenderItemTest, ResetKeepsIdentityConsolidationAndAttachments) {
    AutoPtr<RenderItem> it = MakeItem();
    const int id = it->ObjectID();
    AutoPtr<SharedMatrix> texture(new SharedMatrix());
    it->TextureMatrix(texture.Get());
    it->ClippingPlanes(Planes(1).Get());
    it->SubMaterialID(4);
    it->RenderHidden(true);
    it->DrawPassCB(&Seen::Pass);
    int marker = 0;
    it->ConsolidatedGeom(reinterpret_cast<ConsolidationItem*>(&marker));
    it->Reset();
    EXPECT_EQ(it->WorldMatrix(), SharedMatrix::Identity());
    EXPECT_EQ(it->ClippingPlanes(), nullptr);
    EXPECT_EQ(it->RenderGeometry(), nullptr);
    EXPECT_EQ(it->EffectInst(), nullptr);
    EXPECT_EQ(it->SortKey(), 0u);
    EXPECT_EQ(it->SubMaterialID(), 0xFFFF);
    EXPECT_EQ(it->Flags(), 0u);
    EXPECT_EQ(it->DrawPassCB(), &DrawManager::StdDrawPass);
    EXPECT_EQ(it->ObjectID(), id);
    EXPECT_NE(it->ConsolidatedGeom(), nullptr);
    EXPECT_EQ(it->TextureMatrix(), nullptr);  // flag cleared, attachment kept
    EXPECT_EQ(it->GetAttachmentRefCountedData(ARefCounted::InterfaceID()), texture.Get());

    AutoPtr<RenderItem> bare(new RenderItem());
    bare->WorldMatrix(nullptr);
    bare->Reset();
    EXPECT_EQ(bare->WorldMatrix(), nullptr);
}

TEST_F(RenderItemTest, ShaderStageSetAndTextureMatrixAttachments) {
    AutoPtr<RenderItem> it(new RenderItem());
    AutoPtr<ShaderStageSet> a(new ShaderStageSet()), b(new ShaderStageSet());
    it->LocalShaderStageSet(a.Get());
    EXPECT_EQ(it->LocalShaderStageSet(), a.Get());
    EXPECT_EQ(it->Flags(), RenderItem::kHasShaderStageSet);
    it->LocalShaderStageSet(b.Get());
    EXPECT_EQ(it->LocalShaderStageSet(), b.Get());
    EXPECT_EQ(a->RefCount(), 1);
    it->LocalShaderStageSet(nullptr);
    EXPECT_EQ(it->LocalShaderStageSet(), nullptr);
    EXPECT_EQ(it->GetAttachment(ShaderStageSet::InterfaceID()), nullptr);
    EXPECT_EQ(b->RefCount(), 1);

    AutoPtr<SharedMatrix> m1(new SharedMatrix()), m2(new SharedMatrix());
    it->TextureMatrix(nullptr);
    EXPECT_EQ(it->GetAttachment(ARefCounted::InterfaceID()), nullptr);
    it->TextureMatrix(m1.Get());
    EXPECT_EQ(it->TextureMatrix(), m1.Get());
    it->TextureMatrix(m2.Get());
    EXPECT_EQ(it->TextureMatrix(), m2.Get());
    EXPECT_EQ(m1->RefCount(), 1);
    it->TextureMatrix(nullptr);
    EXPECT_EQ(it->TextureMatrix(), nullptr);
    EXPECT_EQ(it->Flags() & RenderItem::kHasTextureMatrix, 0u);
    EXPECT_EQ(m2->RefCount(), 1);
}

TEST_F(RenderItemTest, DrawCombinesOrReplacesTheContextPlanesAndRestoresThem) {
    AutoPtr<XPlaneSet<float>> contextPlanes = Planes(2);
    AutoPtr<XPlaneSet<float>> itemPlanes = Planes(3);
    struct Case {
        bool itemHasPlanes;
        bool ignore;
        int seenCount;  // planes the draw method saw (0: none)
        bool seesContextSet;
    };
    const Case cases[] = {{false, false, 2, true}, {false, true, 0, false}, {true, false, 5, false},
                          {true, true, 3, false}};
    for (const Case& c : cases) {
        context->ClippingPlanes(contextPlanes.Get());
        AutoPtr<RenderItem> it(new RenderItem());
        it->DrawMethodCB(&Seen::Method);
        if (c.itemHasPlanes) it->ClippingPlanes(itemPlanes.Get());
        it->IgnoreDCClippingPlanes(c.ignore);
        Seen::Reset();
        it->Draw(*context, true);
        EXPECT_EQ(Seen::draws, 1);
        EXPECT_EQ(Seen::planeCount, c.seenCount) << c.itemHasPlanes << c.ignore;
        EXPECT_EQ(Seen::planes == contextPlanes.Get(), c.seesContextSet);
        EXPECT_EQ(context->ClippingPlanes(), contextPlanes.Get());
        EXPECT_EQ(context->RenderItem(), it.Get());
        context->SetRenderItem(nullptr);
    }
    EXPECT_EQ(contextPlanes->RefCount(), 3);  // ours, the context's set and its single-precision view
    EXPECT_EQ(itemPlanes->RefCount(), 1);
}

TEST_F(RenderItemTest, DrawMethodComesFromTheContext) {
    AutoPtr<RenderItem> current(new RenderItem()), other(new RenderItem());
    current->DrawMethodCB(&Seen::Method);
    Seen::Reset();
    // Without making it current, an item draws with the current item's method.
    other->Draw(*context, false);
    EXPECT_EQ(Seen::draws, 0);
    current->Draw(*context, true);
    EXPECT_EQ(Seen::draws, 1);
    EXPECT_TRUE(context->IsSet(4));
    other->Draw(*context, false);
    EXPECT_EQ(Seen::draws, 2);
    // An override of the context wins once the cache is dropped.
    context->Invalidate(ADrawContext::kChangeDrawMethod);
    context->mDrawMethodOverride = [](ADrawContext&) { Seen::draws += 100; };
    other->Draw(*context, false);
    EXPECT_EQ(Seen::draws, 102);
    EXPECT_FALSE(context->IsSet(4));
    context->mDrawMethodOverride = nullptr;
}

TEST_F(RenderItemTest, DrawPassMakesTheItemCurrentAndCallsItsPassMethod) {
    AutoPtr<RenderItem> it(new RenderItem());
    it->DrawPassCB(&Seen::Pass);
    Seen::Reset();
    context->mCacheFlags.fetch_or(0x17);
    it->DrawPass(*context, *instance);
    EXPECT_EQ(Seen::passInstance, instance.Get());
    EXPECT_EQ(context->RenderItem(), it.Get());
    EXPECT_TRUE(context->IsSet(0));
    EXPECT_FALSE(context->IsSet(1));
    EXPECT_FALSE(context->IsSet(2));
}

TEST_F(RenderItemTest, ExtractRenderItemClonesTheItemOverTheExtractedMesh) {
    std::vector<float> positions(18);
    for (int i = 0; i < 6; ++i) positions[i * 3] = static_cast<float>(i);
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
    AutoPtr<VertexBuffer> vb(
        new VertexBuffer(format, 6, 0, positions.data(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<SimpleMesh> mesh(new SimpleMesh(static_cast<EPrimitiveType>(5), vb, nullptr, nullptr));
    AutoPtr<RenderItem> source(new RenderItem());
    source->RenderGeometry(mesh.Get());
    source->SubMaterialID(2);
    int items[] = {1, 2};
    AutoPtr<RenderItem> made(GeometryHelper::ExtractRenderItem(device, source.Get(), items, 2, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ObjectID(), source->ObjectID());
    EXPECT_EQ(made->SubMaterialID(), 2);
    auto* extracted = dynamic_cast<SimpleMesh*>(made->RenderGeometry());
    ASSERT_NE(extracted, nullptr);
    EXPECT_NE(extracted, mesh.Get());
    EXPECT_EQ(extracted->PrimitiveCount(), 2);
    EXPECT_EQ(source->RenderGeometry(), mesh.Get());

    EXPECT_EQ(GeometryHelper::ExtractRenderItem(device, source.Get(), items, 0, 0), nullptr);
    EXPECT_EQ(GeometryHelper::ExtractRenderItem(device, nullptr, items, 2, 0), nullptr);
    AutoPtr<RenderItem> empty(new RenderItem());
    EXPECT_EQ(GeometryHelper::ExtractRenderItem(device, empty.Get(), items, 2, 0), nullptr);
    empty->RenderGeometry(geometry.Get());  // not a simple mesh
    EXPECT_EQ(GeometryHelper::ExtractRenderItem(device, empty.Get(), items, 2, 0), nullptr);
}

}  // namespace
}  // namespace devtest
