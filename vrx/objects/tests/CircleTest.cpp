// Circles and circular arcs.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Objects;
using VRX::vec3;

using vrxtest::ExpectNear;

TEST(Circle, SamplesInTheSamplingFrameAndClosesExactly) {
    struct Case {
        vec3<float> normal;
        float y1;
    } cases[] = {{{0, 0, 1}, 2}, {{0, 0, -1}, -2}};
    for (const auto& c : cases) {
        AutoPtr<Circle<float>> circle(new Circle<float>({1, 2, 3}, 2.0f, c.normal));
        vrxtest::Builders b;
        ListOfInts counts = vrxtest::Counts(5);
        EXPECT_TRUE(circle->SamplePoints(&b.vb, &b.ib, counts, nullptr));
        ASSERT_EQ(b.vb.Count(), 5);
        ExpectNear(b.vb.At(0), 2, 0, 0);
        ExpectNear(b.vb.At(1), 0, c.y1, 0);
        ExpectNear(b.vb.At(2), -2, 0, 0);
        ExpectNear(b.vb.At(3), 0, -c.y1, 0);
        EXPECT_EQ(b.vb.At(4).x, b.vb.At(0).x);
        EXPECT_EQ(b.vb.At(4).y, b.vb.At(0).y);
        EXPECT_EQ(b.ib.PrimitiveType(), kLineStrip);
        ExpectNear(circle->EvaluatePosition(0.25f), vec3<float>{1, 4, 3});  // the evaluation frame is not mirrored
    }
}

TEST(Circle, SmallRadiusCountsAndSetters) {
    AutoPtr<Circle<double>> c(new Circle<double>({1, 1, 1}, 1e-7, {0, 0, 1}));
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(4);
    EXPECT_TRUE(c->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(b.vb.Count(), 4);
    EXPECT_EQ(b.ib.PrimitiveType(), EPrimitiveType(0));
    ListOfInts zero = vrxtest::Counts(0);
    vrxtest::Builders z;
    EXPECT_FALSE(c->SamplePoints(&z.vb, &z.ib, zero, nullptr));
    c->Radius(-2);
    EXPECT_EQ(c->Radius(), 2.0);
    c->Norm(vec3<double>{0, 0, 0});
    EXPECT_EQ(c->Norm().z, 1.0);
    c->Norm(vec3<double>{0, 3, 0});
    EXPECT_EQ(c->Norm().y, 1.0);
    vrxtest::Builders one;
    ListOfInts c1 = vrxtest::Counts(1);
    EXPECT_TRUE(c->SamplePoints(&one.vb, &one.ib, c1, nullptr));
    EXPECT_EQ(one.vb.Count(), 1);
    // A zero normal keeps the default geometry and no name.
    Circle<float> degenerate({5, 0, 0}, 3.0f, {0, 0, 1e-7f});
    EXPECT_EQ(degenerate.Radius(), 0.5f);
    EXPECT_EQ(degenerate.Norm().z, 1.0f);
    EXPECT_EQ(degenerate.Name(), nullptr);
    EXPECT_EQ(Circle<float>().Name(), Circle<float>::InterfaceID());
}

TEST(Circle, BoundingBoxes) {
    Circle<float> x({1, 2, 3}, 2.0f, {1, 0, 0});
    SBox3 b = x.BoundingBox();
    EXPECT_EQ(b.mMin.x, 1.0);
    EXPECT_EQ(b.mMax.y, 4.0);
    EXPECT_EQ(b.mMin.z, 1.0);
    EXPECT_EQ(b.mRadius, -1.0);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int k = 0; k < 50; ++k) {
        const vec3<double> n{u(rng), u(rng), u(rng)};
        Circle<double> c({u(rng), u(rng), u(rng)}, 3.0, n);
        const SBox3 box = c.BoundingBox();
        ListOfPoints3D<double> pts;
        c.GetSamplePoints(720, pts, nullptr);
        SBox3 sampled;
        sampled.IncludePoints(pts.Count(), pts.Items());
        for (int a = 0; a < 3; ++a) {
            const double lo = a == 0 ? box.mMin.x : a == 1 ? box.mMin.y : box.mMin.z;
            const double slo = a == 0 ? sampled.mMin.x : a == 1 ? sampled.mMin.y : sampled.mMin.z;
            EXPECT_LE(lo, slo + 1e-6);  // samples pass through float
            EXPECT_NEAR(lo, slo, 1e-3);  // the box touches the samples
        }
    }
}

class CircleSharing : public vrxtest::SharedUnitPrimitives {};

TEST_F(CircleSharing, ModelMatrixRows) {
    AutoPtr<Circle<float>> c(new Circle<float>({1, 2, 3}, 3.0f, {0, 0, 1}));
    APrimitive* shared = c->SharedPrimitive(true);
    ASSERT_NE(shared, nullptr);
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    EXPECT_TRUE(c->RealizeModelMatrix(m.Get(), shared, nullptr));
    const float expected[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m->mMatrix.m[i], expected[i]) << i;
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->mOffsetActive = true;
    ctx->Offset(vec3<double>{1, 1, 1});
    c->RealizeModelMatrix(m.Get(), shared, ctx.Get());
    EXPECT_FLOAT_EQ(m->mMatrix.m[12], 0.0f);
    EXPECT_FLOAT_EQ(m->mMatrix.m[13], 1.0f);
    EXPECT_FLOAT_EQ(m->mMatrix.m[14], 2.0f);
    c->RealizeModelMatrix(m.Get(), PrimitiveCache::mInstance->Lookup(Ellipse<float>::InterfaceID()), nullptr);
    EXPECT_FLOAT_EQ(m->mMatrix.m[0], 1.0f);
    // A shared circle of radius 0 gives the identity, not a division by 0.
    AutoPtr<Circle<float>> flat(new Circle<float>({0, 0, 0}, 0.0f, {0, 0, 1}));
    c->RealizeModelMatrix(m.Get(), flat.Get(), nullptr);
    for (float e : m->mMatrix.m) EXPECT_TRUE(std::isfinite(e));
    EXPECT_FLOAT_EQ(m->mMatrix.m[0], 1.0f);
}

TEST_F(CircleSharing, ModelMatrixTimesSharedSamplesGivesOwnSamples) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int k = 0; k < 40; ++k) {
        AutoPtr<Circle<double>> c(new Circle<double>({u(rng), u(rng), u(rng)}, std::fabs(u(rng)) + 0.1,
                                                     {u(rng), u(rng), u(rng)}));
        APrimitive* shared = c->SharedPrimitive(true);
        ASSERT_NE(shared, nullptr);
        AutoPtr<SharedMatrix> m(new SharedMatrix());
        c->RealizeModelMatrix(m.Get(), shared, nullptr);
        ListOfInts counts = vrxtest::Counts(12);
        vrxtest::Builders mine, unit;
        c->SamplePoints(&mine.vb, &mine.ib, counts, nullptr);
        shared->SamplePoints(&unit.vb, &unit.ib, counts, nullptr);
        const float* a = m->mMatrix.m;
        for (int i = 0; i < 12; ++i) {
            const vec3<float> v = unit.vb.At(i), w = mine.vb.At(i);
            EXPECT_NEAR(v.x * a[0] + v.y * a[4] + v.z * a[8] + a[12], w.x, 1e-4);
            EXPECT_NEAR(v.x * a[1] + v.y * a[5] + v.z * a[9] + a[13], w.y, 1e-4);
            EXPECT_NEAR(v.x * a[2] + v.y * a[6] + v.z * a[10] + a[14], w.z, 1e-4);
        }
    }
}

TEST(Circle, QueriesAndRotation) {
    Circle<double> c({1, 1, 0}, 2.0, {0, 0, 1});
    vec3<double> r;
    c.ClosestPointTo({1, 1, 0}, r);
    ExpectNear(r, vec3<double>{3, 1, 0});
    c.ClosestPointTo({1, 5, 0}, r);
    ExpectNear(r, vec3<double>{1, 3, 0});
    Circle<double> a({0, 0, 0}, 1.0, {0, 0, 1}), far({3, 0, 0}, 1.0, {0, 1, 0}), near({1.5, 0, 0}, 1.0, {0, 0, 1});
    EXPECT_EQ(a.Intersect(far), 0);
    EXPECT_EQ(a.Intersect(near), 1);
    Circle<double> big({0.5, 0, 0}, 3.0, {0, 0, 1});
    EXPECT_EQ(a.Intersect(big), 3);
    EXPECT_EQ(big.Intersect(a), 2);
    ListOfPoints3D<double> d;
    const vec3<double> p = c.EvaluatePosition(0.25, 3, d);
    ExpectNear(p, vec3<double>{1, 3, 0});
    ASSERT_EQ(d.Count(), 2);
    ExpectNear(d[1], vec3<double>{0, -2, 0});
    ExpectNear(d[0], vec3<double>{2, 0, 0});  // normal x (centre - p)
    for (auto n : {vec3<double>{1, 0, 0}, vec3<double>{0.3, -0.5, 0.8}, vec3<double>{0, 0, -1}}) {
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / len, n.y / len, n.z / len};
        ADevMatrix m;
        Circle<double>::ComputeRotationMatrix(n, m);
        EXPECT_TRUE(m.IsOrthogonal());
        Circle<double> tilted({0, 0, 0}, 1.0, n);
        // Row-vector convention: the local point (cos, sin, 0) times m.
        const vec3<double> e = tilted.EvaluatePosition(0.125);
        const double cs = std::cos(M_PI / 4), sn = std::sin(M_PI / 4);
        EXPECT_NEAR(cs * m.m[0] + sn * m.m[4], e.x, 1e-6);
        EXPECT_NEAR(cs * m.m[2] + sn * m.m[6], e.z, 1e-6);
        EXPECT_NEAR(e.x * n.x + e.y * n.y + e.z * n.z, 0.0, 1e-6);  // in the plane
    }
}

TEST(CircleArc, ThreePointArcsAndDegenerateInput) {
    CircleArc<float> arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    ExpectNear(arc.Center(), vec3<float>{0, 0, 0});
    EXPECT_NEAR(arc.Radius(), 1.0f, 1e-6);
    ExpectNear(arc.Norm(), vec3<float>{0, 0, 1});
    EXPECT_NEAR(arc.EndAngle(), M_PI, 1e-6);
    CircleArc<float> reverse({-1, 0, 0}, {0, 1, 0}, {1, 0, 0});
    ExpectNear(reverse.Norm(), vec3<float>{0, 0, -1});
    CircleArc<double> three({2, 0, 0}, {0, 2, 0}, {0, -2, 0});  // the long way round
    EXPECT_NEAR(three.EndAngle(), 1.5 * M_PI, 1e-6);
    Circle<double> through({2, 0, 0}, {0, 2, 0}, {0, -2, 0});
    EXPECT_NEAR(through.Radius(), 2.0, 1e-12);
    CircleArc<float> collinear({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(collinear.Radius(), 1.0f);  // the default arc
    EXPECT_EQ(collinear.Geometry().MajorAxis().z, 1.0f);
    Circle<float> line({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(line.Radius(), 0.5f);
    CircleArc<float> atCentre({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, 1.0f);
    EXPECT_EQ(atCentre.Geometry().Center().x, 0.0f);
    CircleArc<float> outOfPlane({0, 0, 0}, {1, 0, 1}, {0, 0, 1}, 1.0f);
    EXPECT_EQ(outOfPlane.Geometry().MajorAxis().z, 1.0f);
    CircleArc<float> ok({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, float(M_PI));
    EXPECT_EQ(ok.Radius(), 2.0f);
    ExpectNear(ok.EndPoint(), vec3<float>{-2, 0, 0});
    ok.Axes({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(ok.Radius(), 2.0f);
    ok.Axes({0, 0, 1}, {0, 3, 0});
    EXPECT_EQ(ok.Radius(), 3.0f);
    ExpectNear(ok.StartPoint(), vec3<float>{0, 3, 0});
}

TEST(CircleArc, SamplingFillingAndEvaluation) {
    vrxtest::RecordingErrorHandler errors;
    AutoPtr<CircleArc<double>> arc(new CircleArc<double>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.0, 0.0, M_PI / 2));
    arc->Interval().Lower(0.5);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->mOffsetActive = true;
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(3);
    EXPECT_TRUE(arc->SamplePoints(&b.vb, &b.ib, counts, ctx.Get()));
    ASSERT_EQ(b.vb.Count(), 3);
    ExpectNear(b.vb.At(0), std::cos(M_PI / 4), std::sin(M_PI / 4), 0);
    ExpectNear(b.vb.At(2), 0, 1, 0);
    arc->Fillable(true);
    EXPECT_FALSE(arc->Fillable());
    EXPECT_EQ(errors.Count(L"Cannot fill opened circular arc."), 1);
    arc->ArcType(kArcPie);
    arc->Fillable(true);
    EXPECT_TRUE(arc->Fillable());
    ExpectNear(arc->EvaluatePosition(0.5), vec3<double>{-1, 0, 0});  // once round the full circle
    ListOfPoints3D<double> d;
    arc->EvaluatePosition(0.25, 1, d);
    EXPECT_EQ(d.Count(), 2);
    arc->ArcType(EArcType(9));
    vrxtest::Builders bad;
    EXPECT_TRUE(arc->SamplePoints(&bad.vb, &bad.ib, counts, nullptr));
    EXPECT_EQ(errors.Count(L"Arc Type is invalid."), 1);
}

TEST(CircleArc, ClosestPointsAndIntersections) {
    CircleArc<double> arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.0, 0.0, M_PI / 2);
    vec3<double> r;
    arc.ClosestPointTo({0, 0, 0}, r);
    ExpectNear(r, vec3<double>{1, 0, 0});
    arc.ClosestPointTo({1, 1, 0}, r);
    ExpectNear(r, vec3<double>{std::sqrt(0.5), std::sqrt(0.5), 0});
    arc.ClosestPointTo({-1, 0.2, 0}, r);  // nearer the end
    ExpectNear(r, vec3<double>{0, 1, 0}, 1e-6);
    arc.ClosestPointTo({0.2, -1, 0}, r);  // nearer the start
    ExpectNear(r, vec3<double>{1, 0, 0});
    struct Case {
        vec3<double> centre;
        double radius;
        int expected;
    } cases[] = {
        {{5, 0, 0}, 1, 0},         // apart
        {{0, 0, 0}, 3, 3},         // the arc inside the circle
        {{0, 0, 0}, 0.5, 0},       // the circle inside the arc's circle
        {{1, 1, 0}, 0.8, 1},       // crossing the arc
        {{-1, -1, 0}, 0.8, 0},     // crossing the arc's circle away from the arc
    };
    for (const auto& c : cases) EXPECT_EQ(arc.Intersect(Circle<double>(c.centre, c.radius, {0, 0, 1})), c.expected);
}

TEST(CircleArc, HugeAndNonFiniteAnglesEnd) {
    const double angles[] = {1e30, -1e30, INFINITY, -INFINITY, NAN, 4e9};
    for (double a : angles)
        for (double e : angles) {
            AutoPtr<CircleArc<float>> arc(
                new CircleArc<float>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.0f, float(a), float(e)));
            arc->ArcType(kArcChord);
            vrxtest::Builders b;
            ListOfInts counts = vrxtest::Counts(8);
            arc->SamplePoints(&b.vb, &b.ib, counts, nullptr);
            for (const auto& v : b.vb.All()) EXPECT_TRUE(std::isfinite(v.x));
            vec3<float> r;
            arc->ClosestPointTo({0.3f, -0.7f, 0}, r);
            arc->Intersect(Circle<float>({0.5f, 0, 0}, 1.0f, {0, 0, 1}));
            arc->BoundingBox();
            AutoPtr<Circle<double>> c(new Circle<double>({0, 0, 0}, 1.0, {0, 0, 1}));
            c->Interval(ParamInterval<double>(-1e300, 1e300));
            c->Interval().LowerUpper(a, e);
            vrxtest::Builders cb;
            c->SamplePoints(&cb.vb, &cb.ib, counts, nullptr);
            for (const auto& v : cb.vb.All()) EXPECT_TRUE(std::isfinite(v.x));
        }
}

TEST(CircleProperties, FloatAndDoubleAgreeAndSamplesLieOnTheCircle) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-10, 10), r(0.1, 8);
    for (int k = 0; k < 100; ++k) {
        const vec3<double> c{u(rng), u(rng), u(rng)}, n{u(rng), u(rng), u(rng)};
        const double radius = r(rng);
        AutoPtr<Circle<double>> d(new Circle<double>(c, radius, n));
        AutoPtr<Circle<float>> f(new Circle<float>({float(c.x), float(c.y), float(c.z)}, float(radius),
                                                   {float(n.x), float(n.y), float(n.z)}));
        const float lo = float(k % 5) / 10.0f;
        d->Interval().LowerUpper(lo, 1.0);
        f->Interval().LowerUpper(lo, 1.0f);
        ListOfInts counts = vrxtest::Counts(20);
        vrxtest::Builders bd, bf;
        d->SamplePoints(&bd.vb, &bd.ib, counts, nullptr);
        f->SamplePoints(&bf.vb, &bf.ib, counts, nullptr);
        ASSERT_EQ(bd.vb.Count(), 20);
        ASSERT_EQ(bf.vb.Count(), 20);
        const SBox3 box = d->BoundingBox();
        const vec3<double> unit = d->Norm();
        for (int i = 0; i < 20; ++i) {
            const vec3<float> p = bd.vb.At(i);  // relative to the centre
            vrxtest::ExpectNear(p, bf.vb.At(i), 1e-5 * (20 + radius) * 10);
            EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), radius, 1e-5 * radius * 10);
            EXPECT_NEAR(p.x * unit.x + p.y * unit.y + p.z * unit.z, 0.0, 1e-4);
            const vec3<double> absolute{p.x + c.x, p.y + c.y, p.z + c.z};
            EXPECT_TRUE(box.IsPointInEnlargedBox(absolute, 1e-4));
        }
    }
}
