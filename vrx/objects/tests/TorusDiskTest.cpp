// Tori and disks: frames, sampling, connectivity, curves, model matrices and
// the torus sphere tests.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/Disk.h"
#include "vrx/objects/surfaces/Torus.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {


}  // namespace

TEST(Torus, ConstructionAndModelMatrix) {
    Torus<float> d;
    EXPECT_EQ(d.MajorRadius(), 0.0f);
    vrxtest::ExpectNear(d.Center(), 0, 0, 0);
    EXPECT_EQ(d.Name(), nullptr);
    EXPECT_EQ(d.LatitudeNumber(), 32);
    Torus<double> t(vec3<double>{1, 2, 3}, -3, -1);
    EXPECT_EQ(t.MajorRadius(), 3.0);
    EXPECT_EQ(t.MinorRadius(), 1.0);
    auto m = t.ModelMatrix();
    EXPECT_EQ(m(0, 0), 1.0);
    EXPECT_EQ(m(3, 2), 3.0);
    Torus<double> x(vec3<double>{}, 3, 1, {1, 0, 0});
    m = x.ModelMatrix();
    const double want[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), want[r][c], 1e-12);
    Torus<double> down(vec3<double>{}, 3, 1, {0, 0, -1});
    EXPECT_EQ(down.ModelMatrix()(2, 2), 1.0);
    vrxtest::ExpectNear(t.EvaluatePosition(VRX::vec2<double>{0, 0}), 5, 2, 3);
    vrxtest::ExpectNear(t.EvaluatePosition(VRX::vec2<double>{0, 0.25}), 4, 2, 4);
    SBox3 box = Torus<float>(vec3<float>{}, 3, 1).BoundingBox();
    vrxtest::ExpectNear(box.mMin, -4, -4, -1);
    vrxtest::ExpectNear(box.mMax, 4, 4, 1);
}

TEST(Torus, SamplingOnTheSurfaceWithOutwardNormals) {
    Torus<float> t(vec3<float>{1, 1, 1}, 3, 1, {0, 1, 1});
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    vb.AddPosition(vec3<float>{});
    ListOfInts c = vrxtest::UV(32, 32);
    ASSERT_TRUE(t.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 1 + 1024);
    vrxtest::ExpectIndicesBelow(ib, vb.Count(), 1);
    const vec3<float> a{0, float(1 / std::sqrt(2.0)), float(1 / std::sqrt(2.0))};
    for (int i = 1; i < vb.Count(); ++i) {
        const auto p = vb.At(i);  // relative to the centre
        const float f = p.x * a.x + p.y * a.y + p.z * a.z;
        const vec3<float> g{p.x - f * a.x, p.y - f * a.y, p.z - f * a.z};
        const float rho = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        EXPECT_NEAR(std::hypot(rho - 3.0f, f), 1.0f, 1e-4) << i;
        const auto n = vb.normals[size_t(i)];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-4);
    }
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(vb.At(1 + r * 32).x, vb.At(1 + r * 32 + 31).x);
        EXPECT_EQ(vb.At(1 + r * 32).z, vb.At(1 + r * 32 + 31).z);
    }
    vrxtest::Builders small;
    ListOfInts zero = vrxtest::UV(0, 0);
    t.SamplePoints(&small.vb, &small.ib, zero, nullptr);
    EXPECT_EQ(small.vb.Count(), 9);
}

TEST(Torus, Connectivity) {
    Torus<float> t(vec3<float>{}, 3, 1);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->TessellateMode(kTessellateLines);
    vrxtest::Builders b;
    ListOfInts c = vrxtest::UV(3, 3);
    t.SamplePoints(&b.vb, &b.ib, c, ctx);
    EXPECT_EQ(b.ib.PrimitiveType(), kLineList);
    EXPECT_EQ(vrxtest::Indices(b.ib), (std::vector<unsigned>{0, 1, 0, 4, 0, 3, 1, 2, 1, 5, 1, 4, 5, 2, 3, 4, 3, 7, 3, 6,
                                                             6, 7, 4, 5, 4, 8, 4, 7, 8, 5, 7, 8}));
    ctx->TessellateMode(kTessellateTriangles);
    ctx->IsLeftHanded(true);
    vrxtest::Builders tri;
    t.SamplePoints(&tri.vb, &tri.ib, c, ctx);
    auto idx = vrxtest::Indices(tri.ib);
    EXPECT_EQ(std::vector<unsigned>(idx.begin(), idx.begin() + 6), (std::vector<unsigned>{0, 3, 4, 0, 4, 1}));
}

TEST(Torus, CurvesAndSphereTests) {
    Torus<double> t(vec3<double>{}, 3, 1);
    AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
    t.GetSampleCurves(*curves, -3);
    EXPECT_EQ(curves->Count(), 8);
    EXPECT_TRUE(t.Intersect(Sphere<double>(vec3<double>{3, 0, 1.4}, 0.5)));
    EXPECT_FALSE(t.Intersect(Sphere<double>(vec3<double>{3, 0, 1.6}, 0.5)));
    EXPECT_TRUE(t.ContainedIn(Sphere<double>(vec3<double>{0.1, 0, 0}, 4.2)));
    EXPECT_FALSE(t.ContainedIn(Sphere<double>(vec3<double>{0.1, 0, 0}, 4)));
    // A sphere on the axis measures to the major circle, not the centre.
    EXPECT_FALSE(t.Intersect(Sphere<double>(vec3<double>{0, 0, 0}, 1.5)));
    EXPECT_TRUE(t.Intersect(Sphere<double>(vec3<double>{0, 0, 1}, std::sqrt(10.0) - 1 + 1e-9)));
    EXPECT_FALSE(t.ContainedIn(Sphere<double>(vec3<double>{}, 3.9)));
}

TEST(Disk, ConstructionAndEvaluation) {
    Disk<float> d;
    EXPECT_EQ(d.Radius(), 0.5f);
    d.Radius(-2);
    EXPECT_EQ(d.Radius(), 2.0f);
    d.Norm({0, 0, 1e-7f});
    vrxtest::ExpectNear(d.Norm(), 0, 0, 1);
    d.Norm({0, 2, 0});
    vrxtest::ExpectNear(d.Norm(), 0, 1, 0);
    EXPECT_EQ(d.Name(), Disk<float>::InterfaceID());
    Disk<double> u(vec3<double>{1, 1, 1}, 2, {0, 0, 1});
    for (double s : {0.0, 0.3, 0.9}) vrxtest::ExpectNear(u.EvaluatePosition(VRX::vec2<double>{s, 0}), 1, 1, 1);
    const auto rim = u.EvaluatePosition(VRX::vec2<double>{0.3, 1});
    EXPECT_NEAR(std::hypot(rim.x - 1, rim.y - 1), 2, 1e-9);
    ListOfPoints3D<double> der;
    der.Append({});
    u.EvaluatePosition(VRX::vec2<double>{0.3, 0.5}, 1, der);
    EXPECT_EQ(der.Count(), 3);
    u.EvaluatePosition(VRX::vec2<double>{0.3, 0.5}, 0, der);
    EXPECT_EQ(der.Count(), 3);
}

TEST(Disk, SamplesRings) {
    Disk<float> d(vec3<float>{1, 2, 3}, 1, {0, 0, 1});
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    vb.AddPosition(vec3<float>{});
    ListOfInts c = vrxtest::UV(32, 12);
    ASSERT_TRUE(d.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 1 + 384);
    for (int i = 1; i <= 32; ++i) vrxtest::ExpectNear(vb.At(i), 0, 0, 0);
    for (int i = 1 + 11 * 32; i < vb.Count(); ++i) {
        EXPECT_NEAR(std::hypot(vb.At(i).x, vb.At(i).y), 1, 1e-5);
        vrxtest::ExpectNear(vb.normals[size_t(i)], 0, 0, 1);
    }
    vrxtest::ExpectIndicesBelow(ib, vb.Count(), 1);
    vrxtest::Builders small;
    ListOfInts zero = vrxtest::UV(0, 0);
    d.SamplePoints(&small.vb, &small.ib, zero, nullptr);
    EXPECT_EQ(small.vb.Count(), 6);
    d.IntervalU(ParamInterval<float>(0, 0.5f, 0, 1));
    vrxtest::Builders half;
    ListOfInts c8 = vrxtest::UV(8, 2);
    d.SamplePoints(&half.vb, &half.ib, c8, nullptr);
    for (int i = 0; i < half.vb.Count(); ++i) EXPECT_GE(half.vb.At(i).y, -1e-6);
    AutoPtr<ListOfCurves<float>> curves(new ListOfCurves<float>());
    d.GetSampleCurves(*curves, 0);
    d.GetSampleCurves(*curves, 0);
    ASSERT_EQ(curves->Count(), 1);
    EXPECT_EQ(static_cast<Circle<float>*>((*curves)[0])->Radius(), 1.0f);
}

TEST(Disk, ModelMatrix) {
    AutoPtr<Disk<float>> unit(new Disk<float>(vec3<float>{}, 1, {0, 0, 1}));
    AutoPtr<Disk<float>> d(new Disk<float>(vec3<float>{4, 5, 6}, 3, {0, 0, 1}));
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    d->RealizeModelMatrix(m, unit, nullptr);
    EXPECT_FLOAT_EQ(m->mMatrix[0], 3);
    EXPECT_FLOAT_EQ(m->mMatrix[5], 3);
    EXPECT_FLOAT_EQ(m->mMatrix[10], 1);
    AutoPtr<Disk<float>> x(new Disk<float>(vec3<float>{}, 3, {1, 0, 0}));
    x->RealizeModelMatrix(m, unit, nullptr);
    EXPECT_NEAR(m->mMatrix[1], 3, 1e-6);
    EXPECT_NEAR(m->mMatrix[6], 3, 1e-6);
    EXPECT_NEAR(m->mMatrix[8], 1, 1e-6);
    // Mapped reference samples land on this disk's own samples.
    vrxtest::Builders a, b;
    ListOfInts c = vrxtest::UV(16, 3);
    unit->SamplePoints(&a.vb, &a.ib, c, nullptr);
    x->SamplePoints(&b.vb, &b.ib, c, nullptr);
    for (int i = 0; i < a.vb.Count(); ++i) {
        vrxtest::ExpectNear(vrxtest::Transformed(*m, a.vb.At(i)), b.vb.At(i), 1e-5);
    }
    d->RealizeModelMatrix(m, nullptr, nullptr);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    AutoPtr<Disk<float>> zero(new Disk<float>(vec3<float>{}, 0, {0, 0, 1}));
    d->RealizeModelMatrix(m, zero, nullptr);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
}
