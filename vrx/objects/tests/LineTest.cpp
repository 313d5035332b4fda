// Straight-line mathematics, line segments, rays, infinite lines and points.

#include <gtest/gtest.h>

#include <cmath>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/Point.h"

using namespace VRX::Objects;
using VRX::vec3;

TEST(Linear, DirectionsAreNormalisedOrKeptZero) {
    Linear<double> l(vec3<double>{1, 1, 1}, vec3<double>{0, 3, 4});
    EXPECT_DOUBLE_EQ(l.Direction().y, 0.6);
    EXPECT_DOUBLE_EQ(l.Direction().z, 0.8);
    l.Direction(vec3<double>{0, 0, 0});
    EXPECT_EQ(l.Direction().z, 0.0);
    EXPECT_EQ(l.PointAtDistance(5).x, 1.0);
    double t = 9;
    l.ClosestPointTo(vec3<double>{4, 5, 6}, t);
    EXPECT_EQ(t, 0.0);
    Linear<float> f;
    EXPECT_EQ(f.Direction().z, 1.0f);
    f.Direction(vec3<float>{NAN, 0, 0});
    EXPECT_TRUE(std::isnan(f.Direction().x));  // NaN counts as not zero: normalised to NaN
}

TEST(Linear, NearestPointsOfTwoLines) {
    struct Case {
        vec3<double> o1, d1, o2, d2;
        double s, t;
    } cases[] = {
        // perpendicular: s = -d1.(o1 - o2), t = d2.(o1 - o2)
        {{0, 0, 0}, {1, 0, 0}, {3, 2, 5}, {0, 1, 0}, 3, -2},
        // parallel and antiparallel: s = 0, t = projection of o1
        {{0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {1, 0, 0}, 0, -5},
        {{0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {-1, 0, 0}, 0, 5},
        // zero direction on either side
        {{2, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, 2},
        {{0, 0, 0}, {1, 0, 0}, {4, 3, 0}, {0, 0, 0}, 4, 0},
        // skew lines
        {{0, 0, 0}, {1, 1, 0}, {0, 2, 1}, {1, -1, 0}, std::sqrt(2.0), std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        Linear<double> a(c.o1, c.d1), b(c.o2, c.d2);
        double s = -1, t = -1;
        a.ClosestPointTo(b, s, t);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(t, c.t, 1e-9);
    }
}

TEST(RayAndXLine, NotSampledUnboundedAndNearestPoints) {
    AutoPtr<Ray<float>> r(new Ray<float>(vec3<float>{0, 0, 0}, vec3<float>{2, 0, 0}));
    EXPECT_EQ(r->Direction().x, 1.0f);
    const SBox3 box = r->BoundingBox();
    EXPECT_EQ(box.mMax.x, 6981463572480.0);
    EXPECT_EQ(box.mMin.z, -6981463572480.0);
    EXPECT_EQ(box.mRadius, -1.0);
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(8);
    EXPECT_FALSE(r->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(b.vb.Count(), 0);
    EXPECT_EQ(r->EvaluatePosition(-2.0f).x, -2.0f);
    // The other ray's origin lies behind: parameters written, result false.
    Ray<float> behind(vec3<float>{-5, 1, 0}, vec3<float>{0, -1, 0});
    float s = 9, t = 9;
    EXPECT_FALSE(r->ClosestPointTo(behind, s, t));
    EXPECT_FLOAT_EQ(s, -5.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    AutoPtr<XLine<float>> x(new XLine<float>(vec3<float>{0, 0, 0}, vec3<float>{1, 0, 0}));
    EXPECT_TRUE(x->ClosestPointTo(behind, s, t));
    Ray<float> away(vec3<float>{-5, 1, 0}, vec3<float>{0, 1, 0});
    EXPECT_FALSE(x->ClosestPointTo(away, s, t));
    EXPECT_EQ(x->ClassName(), XLine<float>::InterfaceID());
    EXPECT_EQ(x->GeometryOffset().x, 0.0);
    // A copy takes origin and direction only.
    r->SamplingCount(5);
    Ray<float> copy(*r);
    EXPECT_EQ(copy.SamplingCount(), 64);
    EXPECT_EQ(copy.Direction().x, 1.0f);
}

TEST(LineSegment, IntervalSelectsThePieceWhileQueriesUseTheWholeSegment) {
    AutoPtr<LineSegment<double>> seg(new LineSegment<double>(vec3<double>{0, 0, 0}, vec3<double>{4, 0, 0}));
    seg->Interval().LowerUpper(0.25, 0.75);
    const SBox3 box = seg->BoundingBox();
    EXPECT_EQ(box.mMin.x, 1.0);
    EXPECT_EQ(box.mMax.x, 3.0);
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(100);
    EXPECT_TRUE(seg->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    ASSERT_EQ(b.vb.Count(), 2);
    EXPECT_EQ(b.vb.At(0).x, 1.0f);  // relative to the start (the geometry offset)
    EXPECT_EQ(b.vb.At(1).x, 3.0f);
    vrxtest::Builders abs;
    EXPECT_TRUE(seg->SamplePointsAbsolute(&abs.vb, &abs.ib, counts, nullptr));
    EXPECT_EQ(abs.ib.PrimitiveType(), kLineStrip);
    double t = -1;
    EXPECT_TRUE(seg->ClosestPointTo(vec3<double>{4, 3, 0}, t));
    EXPECT_EQ(t, 1.0);
    EXPECT_FALSE(seg->ClosestPointTo(vec3<double>{5, 3, 0}, t));
    LineSegment<double> zero(vec3<double>{1, 1, 1}, vec3<double>{1, 1, 1});
    EXPECT_TRUE(zero.ClosestPointTo(vec3<double>{7, 7, 7}, t));
    EXPECT_EQ(t, 0.0);
    double s = -1;
    EXPECT_FALSE(zero.ClosestPointTo(Ray<double>(vec3<double>{1, 0, 0}, vec3<double>{0, 1, 0}), s, t));
    // Against a ray crossing the middle of the drawn piece.
    Ray<double> pick(vec3<double>{2, -5, 0}, vec3<double>{0, 1, 0});
    EXPECT_TRUE(seg->ClosestPointTo(pick, s, t));
    EXPECT_NEAR(s, 0.5, 1e-12);
    EXPECT_NEAR(t, 5.0, 1e-12);
    ListOfPoints3D<double> d;
    d.Append(vec3<double>{9, 9, 9});
    seg->EvaluatePosition(0.5, 0, d);
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(seg->EvaluatePosition(0.5, 3, d).x, 2.0);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d[0].x, 4.0);
}

TEST(Point, BoxOffsetEqualityAndCopies) {
    AutoPtr<Point<float>> p(new Point<float>(1, 2, 3));
    const SBox3 box = p->BoundingBox();
    EXPECT_EQ(box.mMin.y, 2.0);
    EXPECT_EQ(box.mMax.z, 3.0);
    EXPECT_EQ(box.mRadius, -1.0);
    EXPECT_EQ(p->GeometryOffset().z, 3.0);
    EXPECT_EQ(p->PrimitiveType(nullptr), kPointList);
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(3);
    EXPECT_FALSE(p->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(counts[0], 3);
    EXPECT_TRUE(p->ActiveSamplingCount(counts, nullptr));
    EXPECT_EQ(counts.Count(), 1);
    EXPECT_EQ(Point<float>().Position().x, 0.0f);  // starts at the origin
    Point<double> a(1.0, 0, 0), b1(1.0 + 1e-6, 0, 0), b2(1.0 + 5e-7, 0, 0);
    EXPECT_FALSE(a == b1);
    EXPECT_TRUE(a == b2);
    p->Name(Intern(L"named point"));
    Point<float> copy(*p);
    EXPECT_EQ(copy.Name(), nullptr);
    EXPECT_EQ(copy.Position().y, 2.0f);
}

TEST(PointArray, GrowthBoxOffsetAndClone) {
    AutoPtr<PointArray<double>> a(new PointArray<double>());
    EXPECT_EQ(a->GeometryOffset().x, 0.0);
    EXPECT_TRUE(a->BoundingBox().IsEmpty());
    const int before = Point<double>::NetObjectCount();
    a->AddPoint(1, 5, 0);
    EXPECT_EQ(a->Capacity(), 2);
    EXPECT_EQ(Point<double>::NetObjectCount(), before + 2);  // every slot holds a point
    a->AddPoint(-2, 3, 4);
    a->AddPoint(0, 9, -1);
    EXPECT_EQ(a->Capacity(), 6);
    const SBox3 box = a->BoundingBox();
    EXPECT_EQ(box.mMin.x, -2.0);
    EXPECT_EQ(box.mMin.z, -1.0);
    EXPECT_EQ(box.mMax.y, 9.0);
    EXPECT_EQ(box.mMax.z, 4.0);
    EXPECT_EQ(a->GeometryOffset().y, 5.0);
    const vec3<double> more[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    a->AddPoints(4, more);
    EXPECT_EQ(a->Capacity(), 14);
    a->AddPoints(-3, more);
    EXPECT_EQ(a->Count(), 7);
    a->Name(Intern(L"cloud"));
    IClone* c = a->Clone();
    auto* copy = static_cast<PointArray<double>*>(static_cast<PointArray<double>::List*>(c));
    AutoPtr<PointArray<double>> held(copy);
    EXPECT_EQ(copy->Count(), 7);
    EXPECT_EQ(copy->Capacity(), 14);
    EXPECT_EQ(copy->Name(), a->Name());
    EXPECT_EQ((*copy)[1].Position().x, -2.0);
}
