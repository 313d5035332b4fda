// NURBS curves, points on curves, adaptive sampling and cubic interpolation.

#include "vrx/objects/primitives/NurbsCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/BezierCurve.h"

using namespace VRX;
using namespace VRX::Objects;
using vrxtest::Builders;

namespace {

template <class T>
class NurbsCurveTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NurbsCurveTest, Precisions);

template <class T>
void ExpectNear(const vec3<T>& a, const vec3<T>& b, double tol = 1e-5) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

template <class T>
AutoPtr<NurbsCurve<T>> Make(int p, std::vector<vec3<T>> pts, std::vector<T> knots, std::vector<T> w = {}) {
    return AutoPtr<NurbsCurve<T>>(new NurbsCurve<T>(p, int(pts.size()), pts.data(), int(knots.size()), knots.data(),
                                                    !w.empty(), w.empty() ? nullptr : w.data(), T(1e-6)));
}

// A full circle of radius 2 as a periodic-free rational quadratic (9 points).
template <class T>
AutoPtr<NurbsCurve<T>> Circle2() {
    const T h = T(std::sqrt(0.5));
    std::vector<vec3<T>> p = {{2, 0, 0},  {2, 2, 0},   {0, 2, 0},  {-2, 2, 0}, {-2, 0, 0},
                              {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
    std::vector<T> w = {1, h, 1, h, 1, h, 1, h, 1};
    std::vector<T> k = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    return Make<T>(2, p, k, w);
}

TYPED_TEST(NurbsCurveTest, ShapeAndIdentity) {
    using T = TypeParam;
    std::vector<vec3<T>> pts(4, vec3<T>{1, 2, 3});
    auto open = Make<T>(3, pts, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_TRUE(open->IsValid());
    EXPECT_FALSE(open->IsPeriodic());
    EXPECT_TRUE(open->IsClamped());
    EXPECT_EQ(open->GetInterface(NurbsCurve<T>::InterfaceID()), open.Get());
    EXPECT_EQ(open->ClassName(), Intern(sizeof(T) == 4 ? L"NurbsCurve<float>" : L"NurbsCurve<double>"));
    std::vector<vec3<T>> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    auto periodic = Make<T>(2, five, {0, 1, 2, 3, 4, 5});  // one knot more than points
    EXPECT_TRUE(periodic->IsPeriodic());
    EXPECT_EQ(periodic->NumControlPoints(), 6);
    ExpectNear(periodic->ControlPoints()[5], five[0]);  // the extra point copies point 0
    auto same = Make<T>(2, five, {0, 1, 2, 3, 4});
    EXPECT_TRUE(same->IsPeriodic());
}

TYPED_TEST(NurbsCurveTest, RefusedInputEvaluatesToNothing) {
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    std::vector<vec3<T>> four = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    struct Bad {
        int p;
        std::vector<T> knots;
        std::vector<T> w;
    };
    const Bad bads[] = {
        {0, {0, 0, 0, 0, 1}, {}},                 // degree 0
        {-1, {0, 1, 2}, {}},                      // negative degree
        {3, {0, 0, 0, 0, 1, 1, 1}, {}},           // count fits no shape
        {2, {0, 0, 1, 0.5, 1, 1, 1}, {}},         // unsorted
        {2, {0, 0, 0, nan, 1, 1, 1}, {}},         // NaN knot
        {2, {0, 0, 0, 0, 0, 0, 0}, {}},           // empty domain
        {2, {0, 0, 0, 0.5, 1, 1, 1}, {1, 0, 1, 1}},   // zero weight
        {2, {0, 0, 0, 0.5, 1, 1, 1}, {1, -2, 1, 1}},  // negative weight
        {20, {0, 1, 2}, {}},                      // too few points for the degree
    };
    for (const Bad& b : bads) {
        auto c = Make<T>(b.p, four, b.knots, b.w);
        EXPECT_FALSE(c->IsValid());
        ExpectNear(c->EvaluatePosition(T(0.5)), {0, 0, 0});
        ListOfPoints3D<T> d;
        ExpectNear(c->EvaluatePosition(T(0.5), 2, d), {0, 0, 0});
        EXPECT_TRUE(c->BoundingBox().IsEmpty());
        Builders bl;
        ListOfInts counts;
        EXPECT_FALSE(c->SamplePoints(&bl.vb, &bl.ib, counts, nullptr));
        EXPECT_EQ(bl.vb.Count(), 0);
    }
    std::vector<vec3<T>> withNan = four;
    withNan[2].y = nan;
    EXPECT_FALSE((Make<T>(2, withNan, {0, 0, 0, 0.5, 1, 1, 1})->IsValid()));
}

TYPED_TEST(NurbsCurveTest, ClampedCubicMatchesBezierAndMethodsAgree) {
    using T = TypeParam;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-4, 4);
    for (int trial = 0; trial < 10; ++trial) {
        std::vector<vec3<T>> p(4);
        for (auto& q : p) q = {T(u(rng)), T(u(rng)), T(u(rng))};
        auto c = Make<T>(3, p, {0, 0, 0, 0, 1, 1, 1, 1});
        AutoPtr<BezierCurve<T>> bz(new BezierCurve<T>(3, p.data()));
        for (T t : {T(0), T(0.2), T(0.5), T(0.9), T(1)}) {
            const vec3<T> ref = bz->Position(t);
            ExpectNear(c->EvaluatePosition(t), ref, 1e-4);
            vec3<T> d[3];
            ExpectNear(c->EvalPntDerivInPowerBasis(t, 3, d, nullptr), ref, 1e-4);
            ExpectNear(d[0], bz->PositionD(t), 1e-3);
            ExpectNear(d[1], bz->PositionDD(t), 1e-2);
            ExpectNear(c->EvalPntInForwardDiffBasis(t), ref, 1e-3);
            PointOnCurve<T> poc(*c, t);
            ExpectNear(poc.Point(), ref, 1e-4);
            ExpectNear(poc.Deriv(1), bz->PositionD(t), 1e-3);
        }
    }
}

TYPED_TEST(NurbsCurveTest, EndParameterUsesTheLastSpan) {
    using T = TypeParam;
    std::vector<vec3<T>> p(6);
    for (int i = 0; i < 6; ++i) p[i] = {T(i), T(i * i % 5), T(0)};
    auto c = Make<T>(3, p, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    const T u = c->IntervalParam(T(3));
    if (sizeof(T) == 8)
        EXPECT_EQ(u, T(3 - 1e-8));
    else
        EXPECT_EQ(u, T(2.5));
    ExpectNear(c->EvaluatePosition(T(3)), p[5], 1e-4);
    EXPECT_EQ(c->CurrentEvaluator()->mSpanStart, T(2));
    ExpectNear(c->EvaluatePosition(T(0)), p[0], 1e-5);
    // Beyond the end the last polynomial piece is extrapolated.
    const vec3<T> beyond = c->EvaluatePosition(T(3.5));
    EXPECT_TRUE(std::isfinite(beyond.x));
}

TYPED_TEST(NurbsCurveTest, PeriodicWrap) {
    using T = TypeParam;
    std::vector<vec3<T>> p = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    auto c = Make<T>(2, p, {0, 1, 2, 3, 4});  // five knots: periodic over [0, 4]
    ASSERT_TRUE(c->IsPeriodic());
    ExpectNear(c->EvaluatePosition(T(5)), c->EvaluatePosition(T(1)), 1e-5);
    ExpectNear(c->EvaluatePosition(T(-1)), c->EvaluatePosition(T(3)), 1e-5);
    EXPECT_EQ(c->BringParamToBounds(T(4)), T(4));
    EXPECT_NEAR(c->BringParamToBounds(T(4e12)), 0.0, 4.0);
    const T inf = std::numeric_limits<T>::infinity();
    EXPECT_EQ(c->BringParamToBounds(inf), inf);  // ends
    const vec3<T> q = c->EvaluatePosition(T(1e30));
    (void)q;
    // The closed curve is continuous across the seam.
    ExpectNear(c->EvaluatePosition(T(0)), c->EvaluatePosition(T(3.99999)), 1e-3);
}

TYPED_TEST(NurbsCurveTest, RationalCircleBoxCurvatureAndSingularity) {
    using T = TypeParam;
    auto c = Circle2<T>();
    ASSERT_TRUE(c->IsValid());
    for (T t : {T(0.3), T(1.5), T(2.7), T(3.9)}) {
        const vec3<T> p = c->EvaluatePosition(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-4);
        PointOnCurve<T> poc(*c, t);
        T k = 0;
        ASSERT_TRUE(poc.Curvature(k));
        EXPECT_NEAR(k, 0.5, 1e-3);
        EXPECT_FALSE(poc.IsSingular());
    }
    const SBox3 box = c->BoundingBox();
    EXPECT_NEAR(box.mMax.x, 2.0, 1e-6);
    EXPECT_NEAR(box.mMin.y, -2.0, 1e-6);
    // All weights 2: the same box as the plain curve.
    std::vector<vec3<T>> p = {{0, 0, 0}, {1, 3, 0}, {2, -1, 5}};
    auto plain = Make<T>(2, p, {0, 0, 0, 1, 1, 1});
    auto twice = Make<T>(2, p, {0, 0, 0, 1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(plain->BoundingBox().mMax.z, twice->BoundingBox().mMax.z);
    ExpectNear(plain->EvaluatePosition(T(0.3)), twice->EvaluatePosition(T(0.3)), 1e-5);
    // A cusp from coincident control points.
    std::vector<vec3<T>> cusp = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}};
    auto cc = Make<T>(2, cusp, {0, 0, 0, 1, 2, 2, 2});
    PointOnCurve<T> at(*cc, T(1));
    EXPECT_TRUE(at.IsSingular());
    T k = 99;
    EXPECT_FALSE(at.Curvature(k));
    EXPECT_EQ(k, T(99));
}

TYPED_TEST(NurbsCurveTest, KnotsSpansAndMultiplicity) {
    using T = TypeParam;
    std::vector<vec3<T>> p(6);
    for (int i = 0; i < 6; ++i) p[i] = {T(i), T(0), T(0)};
    auto c = Make<T>(3, p, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2});
    EXPECT_EQ(c->MultiplicityAt(4), 2);
    EXPECT_EQ(c->MultiplicityAt(0), 4);
    EvalDataNurbCrv<T> e(3, 4, false, false);
    c->SetCurrentDataLeft(T(1), e);
    // Loaded the span [0, 1): control points 0 to 3, with its own bounds.
    T col[4];
    e.GetColumn(0, 0, 0, 0, col);
    EXPECT_EQ(col[0], T(0));
    EXPECT_EQ(e.mSpanStart, T(0));
    EXPECT_EQ(e.mSpanEnd, T(1));
    EXPECT_EQ(e.mCurrentInterval, 3);
    c->SetCurrentData(T(1), e);
    e.GetColumn(0, 0, 0, 0, col);
    EXPECT_EQ(col[0], T(2));
    ParamInterval<T> iv;
    EXPECT_EQ(c->GetIntervalIndex(4, T(1.5), iv), 5);
    EXPECT_EQ(iv.Lower(), T(1));
    EXPECT_EQ(iv.Upper(), T(2));
    std::vector<T> k0 = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    AutoPtr<NurbsCurve<T>> zeroTol(new NurbsCurve<T>(3, 6, p.data(), 10, k0.data(), false, nullptr, T(0)));
    EXPECT_EQ(zeroTol->MultiplicityAt(0), 0);
    EXPECT_FALSE(zeroTol->IsClamped());
}

TYPED_TEST(NurbsCurveTest, PointOnCurveCopiesAndEquality) {
    using T = TypeParam;
    auto c = Circle2<T>();
    auto d = Circle2<T>();
    PointOnCurve<T> a(*c, T(0.5));
    a.Point();
    ASSERT_NE(a.Data().mEvaluator, nullptr);
    PointOnCurve<T> b(a);
    EXPECT_EQ(b.Data().mEvaluator, nullptr);
    EXPECT_TRUE(b.Data().PointIsComputed());
    b.Deriv(2);
    EXPECT_NE(b.Data().mEvaluator, nullptr);
    EXPECT_NE(b.Data().mEvaluator, a.Data().mEvaluator);
    EXPECT_TRUE(a.IsEqualTo(b));
    PointOnCurve<T> other(*d, T(0.5));
    EXPECT_TRUE(a.IsEqualTo(other));
    other.SetParameter(T(0.7));
    EXPECT_FALSE(a.IsEqualTo(other));
    b = other;
    EXPECT_EQ(b.Parameter(), T(0.7));
    PointOnCurve<T> none;
    ExpectNear(none.Point(), {0, 0, 0});
}

TYPED_TEST(NurbsCurveTest, AdaptiveSamplingMeetsTheTolerance) {
    using T = TypeParam;
    // A straight line at constant speed: only its ends.
    std::vector<vec3<T>> line = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    auto straight = Make<T>(1, line, {0, 0, 1, 2, 3, 3});
    Builders b;
    ListOfInts counts;
    ASSERT_TRUE(straight->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(b.vb.Count(), 2);
    EXPECT_TRUE(straight->MultiEvalMode());

    auto circle = Circle2<T>();
    for (int lod : {0, 15}) {
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->GeomLOD(lod);
        ctx->Offset(vec3<double>{1000, 0, 0});
        ctx->mOffsetActive = true;
        Builders s;
        ASSERT_TRUE(circle->SamplePoints(&s.vb, &s.ib, counts, ctx.Get()));
        const double tol = 4.0 * 5e-4 * (lod == 15 ? 0.25 : 2.0);
        ASSERT_GT(s.vb.Count(), 8);
        ExpectNear(s.vb.At(0), vec3<float>{2, 0, 0}, 1e-5);  // no offset subtracted
        for (int i = 0; i + 1 < s.vb.Count(); ++i) {
            const vec3<float> a = s.vb.At(i), e = s.vb.At(i + 1);
            const float mx = (a.x + e.x) / 2, my = (a.y + e.y) / 2;
            EXPECT_NEAR(2.0 - std::hypot(mx, my), 0.0, tol * 1.01);
        }
    }
    // A narrowed interval writes only its part, in order.
    circle->Interval().LowerUpper(T(1), T(2));
    Builders part;
    ASSERT_TRUE(circle->SamplePoints(&part.vb, &part.ib, counts, nullptr));
    ExpectNear(part.vb.At(0), vec3<float>{0, 2, 0}, 1e-5);
    ExpectNear(part.vb.At(part.vb.Count() - 1), vec3<float>{-2, 0, 0}, 1e-5);

    // A closed degenerate curve (all points equal) ends at the floor tolerance.
    std::vector<vec3<T>> dot(4, vec3<T>{1, 1, 1});
    auto point = Make<T>(3, dot, {0, 0, 0, 0, 1, 1, 1, 1});
    Builders one;
    ASSERT_TRUE(point->SamplePoints(&one.vb, &one.ib, counts, nullptr));
    EXPECT_EQ(one.vb.Count(), 2);
}

TYPED_TEST(NurbsCurveTest, CubicInterpolation) {
    using T = TypeParam;
    struct Case {
        std::vector<vec3<T>> q;
        KnotParameterization spacing;
        bool d0, d1;
    };
    const vec3<T> D0{1, 2, 0}, D1{0, -1, 3};
    const std::vector<vec3<T>> line4 = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const std::vector<vec3<T>> wavy = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 0}, {6, 0, -1}, {7, 1, 0}};
    const std::vector<vec3<T>> two = {{0, 0, 0}, {3, 0, 0}};
    const Case cases[] = {
        {line4, kChordLength, false, false}, {wavy, kChordLength, false, false}, {wavy, kCentripetal, true, false},
        {wavy, kUniform, false, true},       {wavy, kChordLength, true, true},   {two, kChordLength, false, false},
        {two, kChordLength, true, false},    {two, kChordLength, false, true},   {two, kUniform, true, true},
    };
    for (const Case& c : cases) {
        const int n = int(c.q.size());
        AutoPtr<NurbsCurve<T>> curve(
            new NurbsCurve<T>(n, c.q.data(), c.spacing, c.d0 ? &D0 : nullptr, c.d1 ? &D1 : nullptr, T(1e-6)));
        ASSERT_TRUE(curve->IsValid());
        EXPECT_EQ(curve->NumControlPoints(), n + 2);
        EXPECT_EQ(curve->NumKnots(), n + 6);
        const T* U = curve->Knots();
        for (int i = 0; i < n; ++i) {
            const T t = i == 0 ? T(0) : U[3 + i];
            ExpectNear(curve->EvaluatePosition(t), c.q[i], 2e-4);
        }
        const T total = U[n + 2];
        ListOfPoints3D<T> d;
        if (c.d0) {
            curve->EvaluatePosition(T(0), 1, d);
            ExpectNear(d[0], D0, 2e-3);
        }
        if (c.d1) {
            curve->EvaluatePosition(total, 1, d);
            ExpectNear(d[0], D1, 2e-3);
        }
        if (!c.d0 && !(n == 2 && c.d1)) {  // natural start: no second derivative
            curve->EvaluatePosition(T(0), 2, d);
            ExpectNear(d[1], {0, 0, 0}, 2e-3);
        }
        if (c.spacing == kUniform) {
            EXPECT_EQ(total, T(n - 1));
        }
    }
    // Line, chord length: knots 0,0,0,0,1,2,3,3,3,3.
    AutoPtr<NurbsCurve<T>> l(new NurbsCurve<T>(4, line4.data(), kChordLength, nullptr, nullptr, T(1e-6)));
    const T expect[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(l->Knots()[i], expect[i], 1e-6);
    // Two points, no tangents: the straight segment's thirds.
    AutoPtr<NurbsCurve<T>> s(new NurbsCurve<T>(2, two.data(), kChordLength, nullptr, nullptr, T(1e-6)));
    ExpectNear(s->ControlPoints()[1], {1, 0, 0});
    ExpectNear(s->ControlPoints()[2], {2, 0, 0});
    // Centripetal spacing of points 4 apart gives steps of 2.
    const std::vector<vec3<T>> far = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}};
    AutoPtr<NurbsCurve<T>> cp(new NurbsCurve<T>(3, far.data(), kCentripetal, nullptr, nullptr, T(1e-6)));
    EXPECT_NEAR(cp->Knots()[4], 2, 1e-6);
    EXPECT_NEAR(cp->Knots()[5], 4, 1e-6);
    // Refused: one point, repeated points with chord spacing.
    AutoPtr<NurbsCurve<T>> one(new NurbsCurve<T>(1, two.data(), kChordLength, nullptr, nullptr, T(1e-6)));
    EXPECT_FALSE(one->IsValid());
    const std::vector<vec3<T>> rep = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    AutoPtr<NurbsCurve<T>> r(new NurbsCurve<T>(4, rep.data(), kChordLength, nullptr, nullptr, T(1e-6)));
    EXPECT_FALSE(r->IsValid());
    AutoPtr<NurbsCurve<T>> ru(new NurbsCurve<T>(4, rep.data(), kUniform, nullptr, nullptr, T(1e-6)));
    EXPECT_TRUE(ru->IsValid());
}

TEST(NurbsCurveFuzzTest, SeededBadInputAlwaysReturnsFiniteOrRefused) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> deg(-1, 8), cnt(0, 12), pick(0, 9);
    std::uniform_real_distribution<double> val(-5, 5);
    for (int trial = 0; trial < 400; ++trial) {
        const int p = deg(rng), n = cnt(rng);
        int m;
        switch (pick(rng) % 4) {
            case 0: m = n + p + 1; break;
            case 1: m = n + 1; break;
            case 2: m = n; break;
            default: m = cnt(rng);
        }
        if (m < 0) m = 0;
        std::vector<vec3<double>> pts(n + 1);
        for (auto& q : pts) q = {val(rng), val(rng), val(rng)};
        std::vector<double> knots(m + 1), w(n + 1);
        for (int i = 0; i < m; ++i) knots[i] = pick(rng) < 8 ? double(i / 2) : (pick(rng) < 5 ? NAN : val(rng));
        for (auto& x : w) x = pick(rng) == 0 ? 0.0 : pick(rng) == 1 ? -1.0 : 1.0 + val(rng) * 0.1;
        const bool rational = pick(rng) < 5;
        AutoPtr<NurbsCurve<double>> c(new NurbsCurve<double>(p, n, pts.data(), m, knots.data(), rational, w.data(), 1e-6));
        Builders b;
        ListOfInts counts;
        const bool sampled = c->SamplePoints(&b.vb, &b.ib, counts, nullptr);
        EXPECT_EQ(sampled, c->IsValid());
        for (int i = 0; i < b.vb.Count(); ++i) EXPECT_TRUE(std::isfinite(b.vb.At(i).x));
        for (double t : {-1.0, 0.0, 0.5, 3.0, 1e300}) {
            const vec3<double> q = c->EvaluatePosition(t);
            if (!c->IsValid()) {
                EXPECT_EQ(q.x, 0.0);
            }
        }
    }
}

}  // namespace
