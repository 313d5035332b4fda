// The primitive base and context, the shared cache lookup and the iterators.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Objects;
using VRX::vec3;

using Thing = vrxtest::TestPrimitive;

class PrimitiveFramework : public vrxtest::StartedObjModel {};

TEST_F(PrimitiveFramework, UnnamedPrimitiveHasNoSharedPrimitive) {
    UString* name = Intern(L"FrameworkThing");
    PrimitiveCache::mInstance->Add(name, AutoPtr<APrimitive>(new Thing(name)));
    AutoPtr<APrimitive> p(new Thing());
    EXPECT_EQ(p->SharedPrimitive(true), nullptr);
    EXPECT_FALSE(p->IsSharable());
    AutoPtr<APrimitive> named(new Thing(name));
    APrimitive* shared = named->SharedPrimitive(false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->RefCount(), 2);  // the cache and the field
    EXPECT_EQ(named->SharedPrimitive(false), shared);
    EXPECT_TRUE(named->IsSharable());
    // A copy takes its own reference on the shared primitive.
    {
        Thing copy(static_cast<const Thing&>(*named.Get()));
        EXPECT_EQ(shared->RefCount(), 3);
    }
    EXPECT_EQ(shared->RefCount(), 2);
}

TEST_F(PrimitiveFramework, GlobalSharableSettingAffectsNewPrimitivesOnly) {
    UString* name = Intern(L"FrameworkThing2");
    PrimitiveCache::mInstance->Add(name, AutoPtr<APrimitive>(new Thing(name)));
    GlobalPrimitiveSetting::mIsSharable = false;
    AutoPtr<APrimitive> p(new Thing(name));
    GlobalPrimitiveSetting::mIsSharable = true;
    EXPECT_FALSE(p->IsSharable());
    p->SetSharable(true);
    EXPECT_TRUE(p->IsSharable());
}

TEST(PrimitiveCacheLifecycle, LookupBeforeStartCreatesEmptyCacheAndRestartDropsTheOldEntry) {
    while (ObjModel::InitCount() > 0) ObjModel::Release();
    ASSERT_EQ(PrimitiveCache::mInstance, nullptr);
    AutoPtr<APrimitive> c(new Circle<float>());
    EXPECT_EQ(c->SharedPrimitive(true), nullptr);
    EXPECT_NE(PrimitiveCache::mInstance, nullptr);
    PrimitiveCache::mInstance->Add(Circle<float>::InterfaceID(), AutoPtr<APrimitive>(new Circle<float>()));
    ObjModel::Initialize();  // fills the existing cache
    APrimitive* shared = c->SharedPrimitive(true);
    ASSERT_NE(shared, nullptr);
    AutoPtr<APrimitive> keep(shared);
    ObjModel::Release();
    EXPECT_EQ(PrimitiveCache::mInstance, nullptr);
    EXPECT_EQ(shared->RefCount(), 2);  // the field and keep
    EXPECT_EQ(c->SharedPrimitive(false), shared);
    EXPECT_EQ(c->SharedPrimitive(true), nullptr);  // the field drops its reference
    EXPECT_EQ(shared->RefCount(), 1);
    delete PrimitiveCache::mInstance;
    PrimitiveCache::mInstance = nullptr;
}

TEST(PrimitiveCacheLifecycle, ConcurrentFirstLookupsMakeOneCache) {
    while (ObjModel::InitCount() > 0) ObjModel::Release();
    ASSERT_EQ(PrimitiveCache::mInstance, nullptr);
    std::vector<std::thread> threads;
    std::vector<PrimitiveCache*> seen(8);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] {
        AutoPtr<APrimitive> c(new Circle<double>());
        c->SharedPrimitive(true);
        seen[i] = PrimitiveCache::mInstance;
    });
    for (auto& t : threads) t.join();
    for (PrimitiveCache* p : seen) EXPECT_EQ(p, seen[0]);
    delete PrimitiveCache::mInstance;
    PrimitiveCache::mInstance = nullptr;
}

TEST(PrimitiveContext, DefaultsOffsetAndClone) {
    AutoPtr<APrimitive> p(new Thing());
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    EXPECT_EQ(ctx->GeomLOD(), 15);
    EXPECT_EQ(ctx->TessellateMode(), kTessellateTriangles);
    EXPECT_TRUE(ctx->IsLeftHanded());
    EXPECT_FALSE(ctx->mOffsetActive);
    ctx->Offset(vec3<double>{1e9, 0, 0});
    EXPECT_EQ(p->ActiveGeometryOffset(nullptr).x, 7.0);
    EXPECT_EQ(p->ActiveGeometryOffset(ctx.Get()).x, 7.0);  // offset not active
    ctx->mOffsetActive = true;
    EXPECT_EQ(p->ActiveGeometryOffset(ctx.Get()).x, 1e9);
    ctx->ActivePrimitive(p.Get());
    EXPECT_EQ(p->RefCount(), 2);
    ctx->TessellateMode(kTessellateLines);
    ctx->GeomLOD(3);
    ctx->IsLeftHanded(false);
    AutoPtr<APrimitiveContext> copy(static_cast<APrimitiveContext*>(ctx->Clone()));
    EXPECT_EQ(p->RefCount(), 3);
    EXPECT_EQ(copy->Offset().x, 1e9);
    EXPECT_EQ(copy->GeomLOD(), 3);
    EXPECT_EQ(copy->TessellateMode(), kTessellateLines);
    EXPECT_FALSE(copy->IsLeftHanded());
    EXPECT_TRUE(copy->mOffsetActive);
    EXPECT_EQ(copy->RefCount(), 1);
    ctx->ActivePrimitive(nullptr);
    EXPECT_EQ(p->RefCount(), 2);
    GlobalPrimitiveSetting::mIsLeftHanded = false;
    AutoPtr<APrimitiveContext> right(new APrimitiveContext());
    GlobalPrimitiveSetting::mIsLeftHanded = true;
    EXPECT_FALSE(right->IsLeftHanded());
}

TEST(PrimitiveBase, IdentityModelMatrixAndIterator) {
    AutoPtr<APrimitive> p(new Thing());
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    m->mMatrix.m[3] = 5;
    EXPECT_TRUE(p->RealizeModelMatrix(m.Get(), nullptr, nullptr));
    EXPECT_EQ(m->mMatrix.m[3], 0.0f);
    EXPECT_EQ(m->mMatrix.m[15], 1.0f);
    EXPECT_EQ(p->GetInterface(APrimitive::InterfaceID()), static_cast<IBaseInterface*>(p.Get()));
    EXPECT_EQ(p->GetInterface(ARefCounted::InterfaceID()), static_cast<IBaseInterface*>(p.Get()));
    AutoPtr<SinglePrimitiveIterator> it(new SinglePrimitiveIterator(p.Get()));
    EXPECT_EQ(it->Next(), p.Get());
    EXPECT_EQ(it->Next(), nullptr);
    it->Reset();
    EXPECT_EQ(it->Next(), p.Get());
    EXPECT_EQ(it->CurObjectCount(), 0);
}
