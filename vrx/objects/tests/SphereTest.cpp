// Spheres: construction, sampling, model matrix, curves and the tests; the
// circle and arc tests against spheres.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/Sphere.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {


}  // namespace

TEST(Sphere, ConstructionBoxAndEvaluation) {
    AutoPtr<Sphere<float>> s(new Sphere<float>());
    EXPECT_EQ(s->Radius(), 1.0f);
    SBox3 b = s->BoundingBox();
    vrxtest::ExpectNear(b.mMin, -1, -1, -1);
    vrxtest::ExpectNear(b.mMax, 1, 1, 1);
    EXPECT_EQ(b.mRadius, -1.0);
    EXPECT_EQ(s->Name(), Sphere<float>::InterfaceID());
    EXPECT_EQ(Sphere<double>(vec3<double>{}, -2).Radius(), 2.0);
    s->Radius(-2);
    EXPECT_EQ(s->Radius(), 2.0f);
    Sphere<double> d(vec3<double>{1, 2, 3}, 2);
    vrxtest::ExpectNear(d.EvaluatePosition(VRX::vec2<double>{0, 0}), 1, 2, 5);
    vrxtest::ExpectNear(d.EvaluatePosition(VRX::vec2<double>{0.25, 0.5}), 1, 4, 3);
    ListOfPoints3D<double> der;
    der.Append({});
    d.EvaluatePosition(VRX::vec2<double>{0.1, 0.1}, 2, der);
    EXPECT_EQ(der.Count(), 0);
    EXPECT_EQ(d.GetInterface(Surface<double>::InterfaceID()), static_cast<IBaseInterface*>(&d));
}

TEST(Sphere, SamplesAGridWithPolesAndAnExactSeam) {
    Sphere<float> s(vec3<float>{1, 2, 3}, 2);
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    ListOfInts c = vrxtest::UV(32, 32);
    ASSERT_TRUE(s.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 1024);
    // Relative to the centre (the geometry offset).
    for (int i = 0; i < 32; ++i) {
        vrxtest::ExpectNear(vb.At(i), 0, 0, 2);
        vrxtest::ExpectNear(vb.At(992 + i), 0, 0, -2);
    }
    for (int j = 0; j < 32; ++j) {
        EXPECT_EQ(vb.At(j * 32 + 31).x, vb.At(j * 32).x);
        EXPECT_EQ(vb.At(j * 32 + 31).y, vb.At(j * 32).y);
    }
    for (int i = 0; i < vb.Count(); ++i) {
        const auto p = vb.At(i), n = vb.normals[i];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2, 1e-5);
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-5);
        EXPECT_NEAR(n.x * p.x + n.y * p.y + n.z * p.z, 2, 1e-5);  // outward
    }
    EXPECT_EQ(ib.Count(), 31 * 31 * 6);
    vrxtest::ExpectIndicesBelow(ib, vb.Count());
}

TEST(Sphere, SmallCountsHalfIntervalAndNonEmptyBuilders) {
    Sphere<double> s;
    vrxtest::Builders b;
    ListOfInts zero = vrxtest::UV(0, -5);
    s.SamplePoints(&b.vb, &b.ib, zero, nullptr);
    ASSERT_EQ(b.vb.Count(), 9);
    vrxtest::ExpectNear(b.vb.At(4), -1, 0, 0);  // theta pi/2, phi pi
    // Indices count from the vertices already in the builder.
    const int before = b.vb.Count();
    const int indicesBefore = b.ib.Count();
    s.SamplePoints(&b.vb, &b.ib, zero, nullptr);
    for (int i = indicesBefore; i < b.ib.Count(); ++i) EXPECT_GE(int(b.ib.GetAt(i)), before);
    vrxtest::ExpectIndicesBelow(b.ib, b.vb.Count());
    // Half the U interval: no seam, last column at phi = pi.
    s.IntervalU(ParamInterval<double>(0, 0.5, 0, 1));
    vrxtest::Builders h;
    ListOfInts c = vrxtest::UV(5, 3);
    s.SamplePoints(&h.vb, &h.ib, c, nullptr);
    vrxtest::ExpectNear(h.vb.At(5 + 4), -1, 0, 0);
}

TEST(Sphere, ModelMatrixCarriesTheReference) {
    AutoPtr<Sphere<float>> unit(new Sphere<float>());
    AutoPtr<Sphere<float>> s(new Sphere<float>(vec3<float>{4, 5, 6}, 3));
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    EXPECT_TRUE(s->RealizeModelMatrix(m, nullptr, nullptr));
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->Offset({1, 1, 1});
    ctx->mOffsetActive = true;
    s->RealizeModelMatrix(m, unit, ctx);
    EXPECT_EQ(m->mMatrix[0], 3.0f);
    EXPECT_EQ(m->mMatrix[10], 3.0f);
    EXPECT_EQ(m->mMatrix[12], 3.0f);
    EXPECT_EQ(m->mMatrix[14], 5.0f);
    // Mapped reference samples equal this sphere's own samples.
    vrxtest::Builders ref, own;
    ListOfInts c = vrxtest::UV(8, 6);
    unit->SamplePoints(&ref.vb, &ref.ib, c, nullptr);
    s->SamplePoints(&own.vb, &own.ib, c, ctx);
    ASSERT_EQ(ref.vb.Count(), own.vb.Count());
    for (int i = 0; i < ref.vb.Count(); ++i) {
        vrxtest::ExpectNear(vrxtest::Transformed(*m, ref.vb.At(i)), own.vb.At(i), 1e-5);
    }
    // A zero-radius reference gives the identity rather than infinity.
    AutoPtr<Sphere<float>> point(new Sphere<float>(vec3<float>{}, 0));
    s->RealizeModelMatrix(m, point, ctx);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    EXPECT_EQ(m->mMatrix[12], 0.0f);
}

TEST(Sphere, SampleCurves) {
    Sphere<double> s(vec3<double>{0, 0, 1}, 3);
    AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
    AutoPtr<Circle<double>> old(new Circle<double>());
    curves->Append(old.Get());
    s.GetSampleCurves(*curves, 0);
    ASSERT_EQ(curves->Count(), 1);
    EXPECT_EQ(old->RefCount(), 1);
    vrxtest::ExpectNear(static_cast<Circle<double>*>((*curves)[0])->Norm(), 0, 1, 0);
    s.GetSampleCurves(*curves, 2);
    ASSERT_EQ(curves->Count(), 4);
    auto* lat = static_cast<Circle<double>*>((*curves)[0]);
    EXPECT_NEAR(lat->Center().z, 1 + 1, 1e-9);
    EXPECT_NEAR(lat->Radius(), std::sqrt(8.0 / 9.0) * 3, 1e-9);
    vrxtest::ExpectNear(static_cast<Circle<double>*>((*curves)[3])->Norm(), -1, 0, 0, 1e-6);
    s.GetSampleCurves(*curves, -4);
    EXPECT_EQ(curves->Count(), 1);
}

TEST(Sphere, RayTest) {
    Sphere<float> s(vec3<float>{0, 0, 0}, 2);
    float t0 = -9, t1 = -9;
    EXPECT_TRUE(s.Intersect(Ray<float>(vec3<float>{-5, 0, 0}, vec3<float>{1, 0, 0}), t0, t1));
    EXPECT_FLOAT_EQ(t0, 3);
    EXPECT_FLOAT_EQ(t1, 7);
    EXPECT_TRUE(s.Intersect(Ray<float>(vec3<float>{0, 0, 0}, vec3<float>{0, 1, 0}), t0, t1));
    EXPECT_FLOAT_EQ(t0, -2);
    EXPECT_FALSE(s.Intersect(Ray<float>(vec3<float>{5, 0, 0}, vec3<float>{1, 0, 0}), t0, t1));
    EXPECT_FLOAT_EQ(t1, -3);
    t0 = t1 = 42;
    EXPECT_FALSE(s.Intersect(Ray<float>(vec3<float>{-5, 2, 0}, vec3<float>{1, 0, 0}), t0, t1));
    EXPECT_EQ(t0, 42);
    EXPECT_FALSE(s.Intersect(Ray<float>(vec3<float>{-5, 0, 0}, vec3<float>{0, 0, 0}), t0, t1) && t0 != 42);
}

TEST(Sphere, RayTestAgainstMarching) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int i = 0; i < 500; ++i) {
        Sphere<double> s(vec3<double>{u(rng), u(rng), u(rng)}, std::fabs(u(rng)) + 0.1);
        Ray<double> ray(vec3<double>{u(rng), u(rng), u(rng)}, vec3<double>{u(rng), u(rng), u(rng)});
        double t0 = 0, t1 = 0;
        const bool hit = s.Intersect(ray, t0, t1);
        bool inside = false, margin = false;
        for (double t = 0; t < 20; t += 0.005) {
            const vec3<double> p = ray.PointAtDistance(t);
            const double dx = p.x - s.Center().x, dy = p.y - s.Center().y, dz = p.z - s.Center().z;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            inside |= d < s.Radius() - 1e-3;
            margin |= d < s.Radius() + 1e-3;
        }
        EXPECT_TRUE(!inside || hit) << i;
        EXPECT_TRUE(margin || !hit) << i;
    }
}

TEST(Sphere, SphereAndPlaneTests) {
    Sphere<float> big(vec3<float>{}, 2), small(vec3<float>{0.5f, 0, 0}, 1);
    EXPECT_EQ(big.Intersect(big), 3);
    EXPECT_EQ(big.Intersect(small), 2);
    EXPECT_EQ(small.Intersect(big), 3);
    EXPECT_EQ(big.Intersect(Sphere<float>(vec3<float>{3, 0, 0}, 1)), 1);
    EXPECT_EQ(big.Intersect(Sphere<float>(vec3<float>{3.5f, 0, 0}, 1)), 0);
    EXPECT_TRUE(big.Intersect(XPlane<float>(0, 0, 1, -2)));
    EXPECT_FALSE(big.Intersect(XPlane<float>(0, 0, 1, -2.01f)));
}

TEST(Sphere, BoxTests) {
    Sphere<double> s(vec3<double>{0, 0, 0}, 1);
    SBox3 touching({1, -5, -5}, {3, 5, 5}), apart({1.01, -5, -5}, {3, 5, 5}), tight({-1, -1, -1}, {1, 1, 1}),
        empty;
    EXPECT_TRUE(s.Intersect(touching));
    EXPECT_FALSE(s.Intersect(apart));
    EXPECT_FALSE(s.Intersect(empty));
    EXPECT_TRUE(s.ContainedIn(tight));
    SBox3 inner({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    EXPECT_FALSE(s.ContainedIn(inner));
    EXPECT_TRUE(s.Contain(inner));
    const double c = 1 / std::sqrt(3.0);
    SBox3 onSphere({-c, -c, -c}, {c, c, c});
    EXPECT_FALSE(s.Contain(onSphere));
    // Against dense sampling of the box.
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        Sphere<double> q(vec3<double>{u(rng), u(rng), u(rng)}, std::fabs(u(rng)) / 2 + 0.05);
        const double x = u(rng), y = u(rng), z = u(rng);
        SBox3 box({x, y, z}, {x + std::fabs(u(rng)), y + std::fabs(u(rng)), z + std::fabs(u(rng))});
        double best = 1e30;
        for (int a = 0; a <= 40; ++a)
            for (int b = 0; b <= 40; ++b)
                for (int k = 0; k <= 40; ++k) {
                    const double px = box.mMin.x + (box.mMax.x - box.mMin.x) * a / 40,
                                 py = box.mMin.y + (box.mMax.y - box.mMin.y) * b / 40,
                                 pz = box.mMin.z + (box.mMax.z - box.mMin.z) * k / 40;
                    const double dx = px - q.Center().x, dy = py - q.Center().y, dz = pz - q.Center().z;
                    best = std::fmin(best, std::sqrt(dx * dx + dy * dy + dz * dz));
                }
        const double step = std::sqrt(3.0) * 4 / 40;
        EXPECT_TRUE(!(best < q.Radius()) || q.Intersect(box)) << i;
        EXPECT_TRUE(!(best > q.Radius() + step) || !q.Intersect(box)) << i;
    }
}

TEST(Sphere, UprightCylinderTests) {
    Sphere<float> s(vec3<float>{3, 0, 0}, 1);
    EXPECT_TRUE(s.Intersect(1.0f, 2.0f));
    EXPECT_FALSE(s.Intersect(1.0f, 1.9f));
    EXPECT_FALSE(s.ContainedIn(0.9f, 4.5f));
    EXPECT_FALSE(s.ContainedIn(1.0f, 3.9f));
    EXPECT_TRUE(s.ContainedIn(1.0f, 4.0f));
    Sphere<float> above(vec3<float>{0, 0, 3}, 1);
    EXPECT_TRUE(above.Intersect(2.0f, 1.0f));
    EXPECT_FALSE(above.Intersect(1.9f, 1.0f));
}

TEST(CurvesAgainstSpheres, CircleAndArcCodes) {
    Circle<double> c(vec3<double>{}, 2, vec3<double>{0, 0, 1});
    EXPECT_EQ(c.Intersect(Sphere<double>(vec3<double>{0, 0, 5}, 1)), 0);
    EXPECT_EQ(c.Intersect(Sphere<double>(vec3<double>{2, 0, 0}, 1)), 1);
    EXPECT_EQ(c.Intersect(Sphere<double>(vec3<double>{0, 0, 0.5}, 1)), 2);
    EXPECT_EQ(c.Intersect(Sphere<double>(vec3<double>{}, 5)), 3);
    CircleArc<float> arc(vec3<float>{}, vec3<float>{1, 0, 0}, vec3<float>{0, 0, 1}, 1.0f, 0.0f, 1.5f);
    EXPECT_EQ(arc.Intersect(Sphere<float>(vec3<float>{0, 0, 3}, 1)), 0);
    EXPECT_EQ(arc.Intersect(Sphere<float>(vec3<float>{}, 3)), 3);
    EXPECT_EQ(arc.Intersect(Sphere<float>(vec3<float>{1, 0, 0}, 0.5f)), 1);
}
