// The stock shared primitives in a started object model.

#include <gtest/gtest.h>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/Box.h"
#include "vrx/objects/surfaces/Disk.h"
#include "vrx/objects/surfaces/TruncatedCone.h"

using namespace VRX::Objects;
using VRX::vec3;

class StockPrimitives : public vrxtest::StartedObjModel {};

TEST_F(StockPrimitives, TheCacheHoldsSixteenUnitPrimitives) {
    auto* cache = PrimitiveCache::mInstance;
    ASSERT_NE(cache, nullptr);
    UString* names[] = {Box<float>::InterfaceID(),          Box<double>::InterfaceID(),
                        Sphere<float>::InterfaceID(),       Sphere<double>::InterfaceID(),
                        Cylinder<float>::InterfaceID(),     Cylinder<double>::InterfaceID(),
                        Cone<float>::InterfaceID(),         Cone<double>::InterfaceID(),
                        Circle<float>::InterfaceID(),       Circle<double>::InterfaceID(),
                        Disk<float>::InterfaceID(),         Disk<double>::InterfaceID(),
                        BoundedPlane<float>::InterfaceID(), BoundedPlane<double>::InterfaceID(),
                        Ellipse<float>::InterfaceID(),      Ellipse<double>::InterfaceID()};
    for (UString* n : names) {
        APrimitive* p = cache->Lookup(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Name(), n);
    }
    auto* sphere = static_cast<Sphere<double>*>(cache->Lookup(Sphere<double>::InterfaceID()));
    EXPECT_EQ(sphere->Radius(), 1.0);
    EXPECT_EQ(sphere->SamplingCountU(), 32);
    auto* cyl = static_cast<Cylinder<float>*>(cache->Lookup(Cylinder<float>::InterfaceID()));
    EXPECT_EQ(cyl->Radius(), 1.0f);
    EXPECT_EQ(cyl->Height(), 1.0f);
    EXPECT_EQ(cyl->SamplingCountV(), 4);
    vrxtest::ExpectNear(cyl->HeightDir(), 0, 0, 1);
    auto* disk = static_cast<Disk<float>*>(cache->Lookup(Disk<float>::InterfaceID()));
    EXPECT_EQ(disk->SamplingCountV(), 12);
    // Initializing again adds nothing twice.
    const int before = cache->Count();
    EXPECT_GE(before, 16);
    cache->Initialize();
    EXPECT_EQ(cache->Count(), before);
}

TEST_F(StockPrimitives, SharablePrimitivesReproduceTheirSamplesThroughTheStockOnes) {
    AutoPtr<Sphere<float>> s(new Sphere<float>(vec3<float>{1, 2, 3}, 2.5f));
    AutoPtr<Cylinder<float>> c(new Cylinder<float>(vec3<float>{1, 0, 0}, {0, 1, 1}, 3, 0.5f));
    AutoPtr<Cone<float>> k(new Cone<float>(vec3<float>{0, 1, 0}, {1, 0, 0}, 2, 1.5f));
    AutoPtr<Disk<float>> d(new Disk<float>(vec3<float>{0, 0, 4}, 2, {0, 1, 0}));
    AutoPtr<BoundedPlane<float>> p(new BoundedPlane<float>(vec3<float>{1, 1, 1}, {2, 0, 0}, {0, 0, 3}, {0, -1, 0}));
    AutoPtr<Box<float>> b(new Box<float>(vec3<float>{2, 2, 2}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 1, 2, 3));
    Surface<float>* surfaces[] = {s, c, k, d, p};
    for (Surface<float>* surface : surfaces) {
        ASSERT_TRUE(surface->IsSharable()) << surface->Name();
        auto* shared = static_cast<Surface<float>*>(surface->SharedPrimitive(false));
        AutoPtr<SharedMatrix> m(new SharedMatrix());
        surface->RealizeModelMatrix(m, shared, nullptr);
        vrxtest::Builders own, ref;
        ListOfInts counts = vrxtest::UV(12, 5);
        surface->SamplePoints(&own.vb, &own.ib, counts, nullptr);
        shared->SamplePoints(&ref.vb, &ref.ib, counts, nullptr);
        ASSERT_EQ(own.vb.Count(), ref.vb.Count());
        for (int i = 0; i < own.vb.Count(); ++i) {
            vrxtest::ExpectNear(vrxtest::Transformed(*m, ref.vb.At(i)), own.vb.At(i), 1e-4);
        }
    }
    ASSERT_TRUE(b->IsSharable());
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    b->RealizeModelMatrix(m, b->SharedPrimitive(false), nullptr);
    EXPECT_FLOAT_EQ(m->mMatrix[1], 1);
    EXPECT_FLOAT_EQ(m->mMatrix[4], -2);
    EXPECT_FLOAT_EQ(m->mMatrix[10], 3);
    // A circle renamed away from its class finds no stock primitive.
    AutoPtr<Circle<float>> circle(new Circle<float>(vec3<float>{}, 2, vec3<float>{0, 0, 1}));
    EXPECT_NE(circle->SharedPrimitive(true), nullptr);
    circle->Name(Intern(L"NotAStockCircle"));
    EXPECT_EQ(circle->SharedPrimitive(true), nullptr);
}
