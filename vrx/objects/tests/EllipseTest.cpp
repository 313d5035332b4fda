// The ellipse engine, elliptical arcs and ellipses.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Objects;
using VRX::vec3;

using vrxtest::ExpectNear;

TEST(EllipseArc, DefaultArcSamplesByArcType) {
    struct Case {
        EArcType type;
        int vertices;
    } cases[] = {{kArcOpen, 64}, {kArcPie, 66}, {kArcChord, 65}};
    for (const auto& c : cases) {
        AutoPtr<EllipseArc<float>> arc(new EllipseArc<float>());
        arc->ArcType(c.type);
        vrxtest::Builders b;
        ListOfInts counts = vrxtest::Counts(64);
        EXPECT_TRUE(arc->SamplePoints(&b.vb, &b.ib, counts, nullptr));
        ASSERT_EQ(b.vb.Count(), c.vertices);
        EXPECT_EQ(b.ib.PrimitiveType(), kLineStrip);
        EXPECT_EQ(b.ib.Count(), 0);
        const auto all = b.vb.All();
        if (c.type == kArcPie) {
            ExpectNear(all.front(), -100, 0, 0);  // the centre, relative to the start point
            ExpectNear(all.back(), -100, 0, 0);
            ExpectNear(all[1], 0, 0, 0);
        } else {
            ExpectNear(all.front(), 0, 0, 0);
            ExpectNear(all.back(), 0, 0, 0, 1e-3);
        }
        if (c.type == kArcChord) {
            EXPECT_EQ(all.back().x, all.front().x);
        }
    }
}

TEST(EllipseArc, CountsInvalidTypeAndFilling) {
    vrxtest::RecordingErrorHandler errors;
    AutoPtr<EllipseArc<double>> arc(
        new EllipseArc<double>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 0, M_PI / 2, kArcOpen));
    vrxtest::Builders one;
    ListOfInts c1 = vrxtest::Counts(1);
    EXPECT_FALSE(arc->SamplePoints(&one.vb, &one.ib, c1, nullptr));
    ListOfInts empty;
    EXPECT_FALSE(arc->SamplePoints(&one.vb, &one.ib, empty, nullptr));
    EXPECT_EQ(one.vb.Count(), 0);
    vrxtest::Builders two;
    ListOfInts c2 = vrxtest::Counts(2);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->mOffsetActive = true;
    EXPECT_TRUE(arc->SamplePoints(&two.vb, &two.ib, c2, ctx.Get()));
    ASSERT_EQ(two.vb.Count(), 2);
    ExpectNear(two.vb.At(0), 2, 0, 0);
    ExpectNear(two.vb.At(1), 0, 1, 0);
    arc->Fillable(true);
    EXPECT_FALSE(arc->Fillable());
    EXPECT_EQ(arc->PrimitiveType(nullptr), kLineStrip);
    EXPECT_EQ(errors.Count(L"Cannot fill opened ellipse arc."), 1);
    arc->ArcType(EArcType(7));
    vrxtest::Builders bad;
    ListOfInts c8 = vrxtest::Counts(8);
    EXPECT_TRUE(arc->SamplePoints(&bad.vb, &bad.ib, c8, nullptr));
    EXPECT_EQ(bad.vb.Count(), 0);
    EXPECT_EQ(bad.ib.PrimitiveType(), kLineStrip);
    EXPECT_EQ(errors.Count(L"Arc Type is invalid."), 1);
    arc->Fillable(true);  // a non-open type accepts filling
    EXPECT_TRUE(arc->Fillable());
}

TEST(EllipseArcImp, ConstructionNormalisesAndReducesAngles) {
    const double pi = M_PI;
    struct Case {
        double s, e, expectS, expectE;
    } cases[] = {
        {0, 2 * pi, 0, 6.2831854820251465},
        {pi, 0, pi, 6.2831854820251465},
        {3 * pi, pi, pi, pi + 6.2831854820251465},
        {-pi / 2, pi / 2, -pi / 2, pi / 2},
    };
    for (const auto& c : cases) {
        EllipseArcImp<double> e({0, 0, 0}, {2, 0, 0}, {0, -3, 0}, -2, -1, c.s, c.e, kArcOpen);
        EXPECT_NEAR(e.StartAngle(), c.expectS, 1e-9);
        EXPECT_NEAR(e.EndAngle(), c.expectE, 1e-6);
        EXPECT_EQ(e.MajorRadius(), 2.0);
        EXPECT_EQ(e.MinorAxis().y, -1.0);
    }
    // Non-perpendicular axes keep everything as given.
    EllipseArcImp<float> skew({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, -2, -1, 10, 20, kArcOpen);
    EXPECT_EQ(skew.MajorRadius(), -2.0f);
    EXPECT_EQ(skew.StartAngle(), 10.0f);
    EllipseArcImp<float> e;
    e.Angles(1.0f, 0.5f);
    EXPECT_GE(e.EndAngle(), 1.0f);
    e.StartAngle(10.0f);
    EXPECT_LT(e.EndAngle(), 10.0f);  // the start alone can leave the end below
    e.EndAngle(0.0f);
    EXPECT_GE(e.EndAngle(), 10.0f);
    EXPECT_LT(e.EndAngle(), 10.0f + 6.3f);
    e.Axes({1, 1, 0}, {1, 0, 0});  // not perpendicular: ignored
    EXPECT_EQ(e.MajorAxis().x, 1.0f);
    e.Radii(-3, -4);
    EXPECT_EQ(e.MinorRadius(), 4.0f);
}

TEST(EllipseArcImp, HugeAndNonFiniteAnglesEnd) {
    const float angles[] = {1e30f, -1e30f, INFINITY, -INFINITY, NAN, 3e9f, -7e7f};
    for (float a : angles)
        for (float b : angles) {
            EllipseArcImp<float> e({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, a, b, kArcChord);
            e.EndAngle(b);
            e.Angles(a, b);
            e.IsWithinBounds(vec3<float>{0, 1, 0});
            e.BoundingBox();
            vrxtest::Builders out;
            ListOfInts counts = vrxtest::Counts(16);
            e.SamplePoints(&out.vb, &out.ib, counts, nullptr, false);
            for (const auto& v : out.vb.All()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            EllipseArcImp<double> d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, double(a), double(b), kArcOpen);
            d.Angles(double(a), double(b));
            d.BoundingBox();
        }
}

TEST(EllipseArcImp, BoundingBoxes) {
    EllipseArcImp<float> quarter({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, float(M_PI / 2), kArcOpen);
    SBox3 b = quarter.BoundingBox();
    EXPECT_NEAR(b.mMin.x, 0, 1e-6);
    EXPECT_NEAR(b.mMin.y, 0, 1e-6);
    EXPECT_NEAR(b.mMax.x, 1, 1e-6);
    EXPECT_NEAR(b.mMax.y, 1, 1e-6);
    EXPECT_EQ(b.mMin.z, 0.0);
    EXPECT_EQ(b.mMax.z, 0.0);
    EllipseImp<double> whole({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, 1, kArcOpen);  // every extreme counts
    b = whole.BoundingBox();
    EXPECT_NEAR(b.mMin.x, -1, 1e-12);
    EXPECT_NEAR(b.mMin.y, -1, 1e-12);
    EXPECT_NEAR(b.mMax.y, 1, 1e-12);
    // A tilted ellipse: the box holds its samples and touches them.
    EllipseImp<double> tilted({1, 2, 3}, {1, 1, 0}, {-1, 1, 1}, 5, 2, 0, 6.2831854820251465, kArcOpen);
    b = tilted.BoundingBox();
    ListOfInts counts = vrxtest::Counts(2000);
    vrxtest::Builders s;
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->mOffsetActive = true;
    tilted.SamplePoints(&s.vb, &s.ib, counts, ctx.Get(), true);
    SBox3 sampled;
    for (const auto& v : s.vb.All()) {
        EXPECT_TRUE(b.IsPointInEnlargedBox(v, 1e-4));
        sampled.IncludePoints(1, &v);
    }
    EXPECT_NEAR(sampled.mMin.x, b.mMin.x, 1e-3);
    EXPECT_NEAR(sampled.mMax.z, b.mMax.z, 1e-3);
}

TEST(Ellipse, IntervalDecidesClosingAndStart) {
    AutoPtr<Ellipse<float>> e(new Ellipse<float>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1));
    EXPECT_EQ(e->Name(), Ellipse<float>::InterfaceID());
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->mOffsetActive = true;
    ListOfInts counts = vrxtest::Counts(9);
    vrxtest::Builders full;
    e->SamplePoints(&full.vb, &full.ib, counts, ctx.Get());
    ASSERT_EQ(full.vb.Count(), 9);
    EXPECT_EQ(full.vb.At(8).x, full.vb.At(0).x);
    EXPECT_EQ(full.vb.At(8).y, full.vb.At(0).y);
    e->Interval().Upper(0.5f);
    vrxtest::Builders half;
    e->SamplePoints(&half.vb, &half.ib, counts, ctx.Get());
    ExpectNear(half.vb.At(8), -2, 0, 0);
    e->Interval(ParamInterval<float>(0.25f, 1.25f));
    vrxtest::Builders shifted;
    e->SamplePoints(&shifted.vb, &shifted.ib, counts, ctx.Get());
    ExpectNear(shifted.vb.At(0), 0, 1, 0);
    EXPECT_EQ(shifted.vb.At(8).y, shifted.vb.At(0).y);
    EXPECT_EQ(e->EvaluatePosition(0.3f).x, 0.0f);
    e->Fillable(true);
    EXPECT_TRUE(e->Fillable());
}

class EllipseSharing : public vrxtest::SharedUnitPrimitives {};

TEST_F(EllipseSharing, ModelMatrixCarriesTheSharedSamplesOntoThisEllipse) {
    for (auto centre : {vec3<double>{0, 0, 0}, vec3<double>{5, -2, 7}}) {
        AutoPtr<Ellipse<double>> e(new Ellipse<double>(centre, {0, 1, 0}, {0, 0, 1}, 4, 3));
        ASSERT_TRUE(e->IsSharable());
        APrimitive* shared = e->SharedPrimitive(false);
        AutoPtr<SharedMatrix> m(new SharedMatrix());
        ASSERT_TRUE(e->RealizeModelMatrix(m.Get(), shared, nullptr));
        ListOfInts counts = vrxtest::Counts(16);
        vrxtest::Builders mine, unit;
        e->SamplePoints(&mine.vb, &mine.ib, counts, nullptr);
        shared->SamplePoints(&unit.vb, &unit.ib, counts, nullptr);
        ASSERT_EQ(mine.vb.Count(), unit.vb.Count());
        const float* a = m->mMatrix.m;
        for (int i = 0; i < unit.vb.Count(); ++i) {
            const vec3<float> v = unit.vb.At(i);
            const vec3<float> w = mine.vb.At(i);
            EXPECT_NEAR(v.x * a[0] + v.y * a[4] + v.z * a[8] + a[12], w.x, 1e-4);
            EXPECT_NEAR(v.x * a[1] + v.y * a[5] + v.z * a[9] + a[13], w.y, 1e-4);
            EXPECT_NEAR(v.x * a[2] + v.y * a[6] + v.z * a[10] + a[14], w.z, 1e-4);
        }
    }
    AutoPtr<Ellipse<float>> f(new Ellipse<float>());
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    m->mMatrix.m[1] = 3;
    f->RealizeModelMatrix(m.Get(), PrimitiveCache::mInstance->Lookup(Circle<float>::InterfaceID()), nullptr);
    EXPECT_EQ(m->mMatrix.m[1], 0.0f);  // another class: the identity
}

TEST(EllipseProperties, FloatAndDoubleAgreeAndSamplesLieOnTheCurve) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10, 10), r(0.1, 8), ang(-7, 7);
    for (int k = 0; k < 100; ++k) {
        const vec3<double> c{u(rng), u(rng), u(rng)};
        vec3<double> major{u(rng), u(rng), u(rng)};
        const vec3<double> helper{u(rng), u(rng), u(rng)};
        vec3<double> minor{major.y * helper.z - major.z * helper.y, major.z * helper.x - major.x * helper.z,
                           major.x * helper.y - major.y * helper.x};
        // Unit axes, so that both precisions see them perpendicular within 1e-6.
        const double lm = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
        const double ln = std::sqrt(minor.x * minor.x + minor.y * minor.y + minor.z * minor.z);
        major = {major.x / lm, major.y / lm, major.z / lm};
        minor = {minor.x / ln, minor.y / ln, minor.z / ln};
        const double ra = r(rng), rb = r(rng), s = ang(rng), e = ang(rng);
        const EArcType type = EArcType(k % 3);
        AutoPtr<EllipseArc<double>> d(new EllipseArc<double>(c, major, minor, ra, rb, s, e, type));
        AutoPtr<EllipseArc<float>> f(new EllipseArc<float>(
            {float(c.x), float(c.y), float(c.z)}, {float(major.x), float(major.y), float(major.z)},
            {float(minor.x), float(minor.y), float(minor.z)}, float(ra), float(rb), float(s), float(e), type));
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->mOffsetActive = true;
        ListOfInts counts = vrxtest::Counts(24);
        vrxtest::Builders bd, bf;
        d->SamplePoints(&bd.vb, &bd.ib, counts, ctx.Get());
        f->SamplePoints(&bf.vb, &bf.ib, counts, ctx.Get());
        ASSERT_EQ(bd.vb.Count(), bf.vb.Count());
        const double size = 20 + ra + rb;
        const SBox3 box = d->BoundingBox();
        const auto& g = d->Imp();
        for (int i = 0; i < bd.vb.Count(); ++i) {
            const vec3<float> p = bd.vb.At(i), q = bf.vb.At(i);
            EXPECT_NEAR(p.x, q.x, 1e-5 * size * 10);
            EXPECT_NEAR(p.y, q.y, 1e-5 * size * 10);
            // The box bounds the arc itself: a pie's centre may lie outside it.
            const bool pieCentre = type == kArcPie && (i == 0 || i == bd.vb.Count() - 1);
            if (!pieCentre) {
                EXPECT_TRUE(box.IsPointInEnlargedBox(p, 1e-3 * size)) << k << " sample " << i;
            }
            // On the ellipse (or the centre of a pie).
            const vec3<double> dp{p.x - c.x, p.y - c.y, p.z - c.z};
            const double x = (dp.x * g.MajorAxis().x + dp.y * g.MajorAxis().y + dp.z * g.MajorAxis().z) / ra;
            const double y = (dp.x * g.MinorAxis().x + dp.y * g.MinorAxis().y + dp.z * g.MinorAxis().z) / rb;
            const bool centre = std::fabs(x) < 1e-3 && std::fabs(y) < 1e-3;
            if (!centre) {
                EXPECT_NEAR(x * x + y * y, 1.0, 1e-3);
            }
        }
    }
}
