// The curve base: intervals, the level-of-detail rule, sharing, the point
// samplers and the position buffer builder.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/LineSegment.h"

using namespace VRX::Objects;
using VRX::vec3;

TEST(ParamInterval, ClampingAndComparison) {
    ParamInterval<float> a(0.2f, 0.8f, 0.0f, 1.0f);
    EXPECT_EQ(a.Lower(), 0.2f);
    EXPECT_EQ(a.Upper(), 0.8f);
    ParamInterval<float> b(-1.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_TRUE(b == ParamInterval<float>());
    ParamInterval<double> c;
    c.Lower(-5);
    EXPECT_EQ(c.Lower(), 0.0);
    c.Upper(0.5);
    EXPECT_EQ(c.Upper(), 0.5);
    EXPECT_TRUE(c.IsPartial());
    c.Min(0.25);
    EXPECT_EQ(c.Lower(), 0.25);
    c.Max(0.4);
    EXPECT_EQ(c.Upper(), 0.4);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[1], 0.4);
    ParamInterval<double> n(0.0, 1.0);
    ParamInterval<double> m(NAN, 1.0, 0.0, 1.0);
    EXPECT_TRUE(n != m);
    ParamInterval<double> nanInterval(0.0, 1.0, 0.0, 1.0);
    nanInterval.LowerUpper(VRX::vec2<double>{0.5, NAN});
    EXPECT_TRUE(nanInterval.IsPartial());
    EXPECT_FALSE(nanInterval == nanInterval);
}

TEST(Curve, ActiveSamplingCountFollowsTheLevelOfDetail) {
    AutoPtr<LineSegment<float>> line(new LineSegment<float>());
    EXPECT_EQ(line->SamplingCount(), 64);
    EXPECT_EQ(line->PrimitiveType(nullptr), kLineStrip);
    line->Fillable(true);
    EXPECT_EQ(line->PrimitiveType(nullptr), kTriangleList);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    struct Case {
        int count, level, expected;
    } cases[] = {{64, 15, 128}, {64, 12, 128}, {64, 11, 64}, {64, 8, 64}, {64, 7, 32}, {64, 4, 32},
                 {64, 3, 16},   {64, 0, 16},   {3, 0, 0},    {INT_MAX, 15, INT_MAX}, {-7, 15, -14}};
    ListOfInts counts;
    for (const auto& c : cases) {
        line->SamplingCount(c.count);
        ctx->GeomLOD(c.level);
        EXPECT_TRUE(line->ActiveSamplingCount(counts, ctx.Get()));
        ASSERT_EQ(counts.Count(), 1);
        EXPECT_EQ(counts[0], c.expected) << c.count << " at " << c.level;
    }
    line->SamplingCount(64);
    EXPECT_TRUE(line->ActiveSamplingCount(counts, nullptr));  // a null context is level 15
    EXPECT_EQ(counts[0], 128);
    line->IsFixedSamplingCount(true);
    ctx->GeomLOD(0);
    line->ActiveSamplingCount(counts, ctx.Get());
    EXPECT_EQ(counts[0], 64);
}

TEST(Curve, SamplersScaleCountsAndGiveAbsolutePoints) {
    AutoPtr<Circle<double>> c(new Circle<double>(vec3<double>{100, 0, 0}, 1.0, vec3<double>{0, 0, 1}));
    c->SamplingCount(63);
    vrxtest::RecordingVertexBuilder vb;
    SimpleIndexBufferBuilder ib(4);
    EXPECT_TRUE(c->GetSamplePoints(&vb, &ib, 0.5f, vec3<double>{100, 0, 0}));
    EXPECT_EQ(vb.Count(), 31);
    EXPECT_FLOAT_EQ(vb.At(0).x, 1.0f);  // relative to the given offset
    vrxtest::RecordingVertexBuilder none;
    EXPECT_FALSE(c->GetSamplePoints(&none, &ib, NAN, vec3<double>{}));
    EXPECT_FALSE(c->GetSamplePoints(&none, &ib, 1e30f, vec3<double>{}));
    EXPECT_EQ(none.Count(), 0);
    ListOfPoints3D<double> pts;
    pts.Append(vec3<double>{5, 5, 5});
    EXPECT_TRUE(c->GetSamplePoints(5, pts, nullptr));
    ASSERT_EQ(pts.Count(), 5);
    EXPECT_NEAR(pts[0].x, 101.0, 1e-6);  // absolute, not relative to the centre
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    EXPECT_TRUE(c->GetSamplePoints(5, pts, ctx.Get()));
    EXPECT_NEAR(pts[0].x, 1.0, 1e-6);  // relative to the circle's own offset
}

TEST(PositionBufferBuilder, OverwritesThenAppendsAndStaysInsideItsList) {
    ListOfPoints3D<double> list;
    PositionBufferBuilder<double> b(list);
    EXPECT_EQ(b.CurrentVertex(), -1);
    EXPECT_EQ(b.GetVertexFormat()->FormatBits(true), 1);
    for (int i = 0; i < 6; ++i) b.AddPosition(float(i), 0.0f, 0.0f);
    EXPECT_EQ(b.CurrentVertex(), 5);
    vec3<float> p[3] = {{50, 0, 0}, {60, 0, 0}, {70, 0, 0}};
    b.SetPositions(5, 3, p);
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list[5].x, 50.0);
    EXPECT_EQ(list[7].x, 70.0);
    float xyz[6] = {1, 2, 3, 4, 5, 6};
    b.AddPositions(2, xyz);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list[9].z, 6.0);
    // Bad positions and data change nothing.
    b.SetPositions(-1, 3, p);
    b.SetPositions(0, 3, nullptr);
    b.AddPositions(3, nullptr);
    b.SetVertices(-4, 1, xyz);
    b.CurrentVertex(1000);
    b.Position(vec3<float>{9, 9, 9});
    EXPECT_EQ(b.Position().x, 0.0f);
    b.CurrentVertex(-5);
    b.Position(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(list.Count(), 10);
    b.CurrentVertex(2);
    b.Position(vec3<float>{9, 9, 9});
    EXPECT_EQ(list[2].y, 9.0);
    EXPECT_EQ(b.Normal().x, 0.0f);
    EXPECT_EQ(b.Color().w, 0.0f);
    b.Clear();
    EXPECT_EQ(b.VertexCount(), 0);
}

class CurveSharing : public vrxtest::SharedUnitPrimitives {};

TEST_F(CurveSharing, IntervalMustMatchTheSharedCurve) {
    AutoPtr<Circle<float>> c(new Circle<float>(vec3<float>{1, 2, 3}, 2.0f, vec3<float>{0, 0, 1}));
    EXPECT_TRUE(c->IsSharable());
    c->Interval().Upper(0.5f);
    EXPECT_FALSE(c->IsSharable());
    AutoPtr<Circle<float>> degenerate(new Circle<float>(vec3<float>{}, 1.0f, vec3<float>{0, 0, 0}));
    EXPECT_FALSE(degenerate->IsSharable());  // unnamed
}
