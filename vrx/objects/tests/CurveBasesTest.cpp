// Bernstein and B-spline bases, Bezier, B-spline and rational B-spline curves.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/BezierCurve.h"
#include "vrx/objects/primitives/RationalBSplineCurve.h"

using namespace VRX;
using namespace VRX::Objects;
using vrxtest::Builders;

namespace {

template <class T>
class CurveBasesTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(CurveBasesTest, Precisions);

template <class T>
void ExpectNear(const vec3<T>& a, const vec3<T>& b, double tol = 1e-5) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Textbook de Casteljau, in double.
vec3<double> DeCasteljau(std::vector<vec3<double>> p, double t) {
    for (size_t r = 1; r < p.size(); ++r)
        for (size_t i = 0; i + r < p.size(); ++i)
            p[i] = {p[i].x * (1 - t) + p[i + 1].x * t, p[i].y * (1 - t) + p[i + 1].y * t,
                    p[i].z * (1 - t) + p[i + 1].z * t};
    return p[0];
}

TYPED_TEST(CurveBasesTest, FactorialsBinomialsAndRangeRefusals) {
    using CS = CurveSegment<TypeParam>;
    EXPECT_EQ(CS::Factrl(7), TypeParam(5040));
    EXPECT_GE(CS::FactrlHighestIndex(), 7);
    EXPECT_EQ(CS::Factrl(5), TypeParam(120));
    EXPECT_EQ(CS::Ni(4, 2), TypeParam(6));
    for (int n : {0, 5, 32}) {
        EXPECT_EQ(CS::Ni(n, 0), TypeParam(1));
        EXPECT_NEAR(CS::Ni(n, n), 1.0, 1e-6);
    }
    // Outside 0 <= i <= n <= 32: 0 and nothing written.
    for (auto [n, i] : {std::pair{33, 0}, {3, 4}, {3, -1}, {-1, 0}}) {
        EXPECT_EQ(CS::Factrl(n > 32 ? n : -1), TypeParam(0));
        EXPECT_EQ(CS::Ni(n, i), TypeParam(0));
        EXPECT_EQ(CS::BersteinBasis(n, i, TypeParam(0.5)), TypeParam(0));
        TypeParam v = 42, d = 43;
        CS::BersteinBasis(n, i, TypeParam(0.5), &v, &d, nullptr, nullptr);
        EXPECT_EQ(v, TypeParam(42));
        EXPECT_EQ(d, TypeParam(43));
    }
}

TEST(CurveBasesFactorialTest, ConcurrentFirstUseFillsTheTableOnce) {
    std::vector<std::thread> threads;
    std::vector<double> results(8);
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([k, &results] { results[k] = CurveSegment<double>::Factrl(20 + k % 4); });
    for (auto& t : threads) t.join();
    // The product chain entry k = entry k - 1 times k, in double.
    std::vector<double> chain(33, 1.0);
    for (int k = 1; k <= 32; ++k) chain[k] = chain[k - 1] * k;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(results[k], chain[20 + k % 4]);
    EXPECT_EQ(CurveSegment<double>::Factrl(32), chain[32]);
}

TYPED_TEST(CurveBasesTest, BernsteinValuesAndDerivatives) {
    using T = TypeParam;
    using CS = CurveSegment<T>;
    EXPECT_EQ(CS::BersteinBasis(3, 0, T(0)), T(1));
    EXPECT_EQ(CS::BersteinBasis(3, 3, T(1)), T(1));
    EXPECT_NEAR(CS::BersteinBasis(3, 1, T(0.5)), 0.375, 1e-7);
    for (T t : {T(0), T(0.3), T(1)}) EXPECT_EQ(CS::BersteinBasis(0, 0, t), T(1));
    struct Case {
        T t;
        T d[4];
    };
    const Case cases[] = {{T(0), {-3, 3, 0, 0}}, {T(1), {0, 0, -3, 3}}, {T(0.5), {-0.75, -0.75, 0.75, 0.75}}};
    for (const Case& c : cases)
        for (int i = 0; i <= 3; ++i) {
            T v = -1, d1 = -1, d2 = 77;
            CS::BersteinBasis(3, i, c.t, &v, &d1, &d2, nullptr);
            EXPECT_NEAR(d1, c.d[i], 1e-5) << "t " << c.t << " i " << i;
            EXPECT_EQ(d2, T(77));
            EXPECT_EQ(v, CS::BersteinBasis(3, i, c.t));
        }
    // Partition of unity and derivative against finite differences, degree 7.
    for (T t : {T(0.1), T(0.45), T(0.8)}) {
        double sum = 0;
        for (int i = 0; i <= 7; ++i) {
            sum += CS::BersteinBasis(7, i, t);
            T d1 = 0;
            CS::BersteinBasis(7, i, t, nullptr, &d1, nullptr, nullptr);
            const T h = T(1e-3);
            const double fd = (double(CS::BersteinBasis(7, i, t + h)) - CS::BersteinBasis(7, i, t - h)) / (2 * h);
            EXPECT_NEAR(d1, fd, 2e-3);
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);
    }
}

TYPED_TEST(CurveBasesTest, QuadraticBezier) {
    using T = TypeParam;
    const vec3<T> p[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    AutoPtr<BezierCurve<T>> c(new BezierCurve<T>(2, p));
    ASSERT_TRUE(c->IsValid());
    EXPECT_EQ(c->ClassName(), Intern(sizeof(T) == 4 ? L"BezierCurve<float>" : L"BezierCurve<double>"));
    EXPECT_EQ(c->GetInterface(CurveSegment<T>::InterfaceID()), c.Get());
    ExpectNear(c->Position(T(0.5)), {1, 1, 0});
    ExpectNear(c->PositionD(T(0)), {2, 4, 0});
    ExpectNear(c->PositionD(T(1)), {2, -4, 0});
    ExpectNear(c->Tangent(T(0.5)), {2, 0, 0});
    ExpectNear(c->PositionDD(T(0.3)), {0, -8, 0});
    ExpectNear(c->PositionDDD(T(0.3)), {0, 0, 0});
    // At the apex: |C'| = 2, |C' x C''| = 16, curvature 16 / 8.
    EXPECT_NEAR(c->Curvature(T(0.5)), 2.0, 1e-5);
    ExpectNear(c->Binormal(T(0.5)), {0, 0, -16});
    ExpectNear(c->Normal(T(0.5)), {0, 32, 0});
    ListOfPoints3D<T> d;
    c->EvaluatePosition(T(0.5), 2, d);
    ASSERT_EQ(d.Count(), 2);
    ExpectNear(d[1], {0, -8, 0});
    ExpectNear(vec3<T>{T(c->GeometryOffset().x), 0, 0}, {0, 0, 0});

    c->Interval().LowerUpper(T(0), T(0.5));
    ExpectNear(c->Position(T(0.75)), {0, 0, 0});
    ExpectNear(c->PositionD(T(0.75)), {0, 0, 0});
    const SBox3 box = c->BoundingBox();
    EXPECT_EQ(box.mMax.y, 2.0);
    EXPECT_EQ(box.mMax.x, 2.0);
}

TYPED_TEST(CurveBasesTest, BezierMatchesDeCasteljau) {
    using T = TypeParam;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int degree : {1, 3, 6, 12}) {
        std::vector<vec3<T>> p(degree + 1);
        std::vector<vec3<double>> pd(degree + 1);
        for (int i = 0; i <= degree; ++i) {
            p[i] = {T(u(rng)), T(u(rng)), T(u(rng))};
            pd[i] = {double(p[i].x), double(p[i].y), double(p[i].z)};
        }
        AutoPtr<BezierCurve<T>> c(new BezierCurve<T>(degree, p.data()));
        for (double t : {0.0, 0.21, 0.5, 0.77, 1.0}) {
            const vec3<double> ref = DeCasteljau(pd, t);
            const vec3<T> got = c->Position(T(t));
            ExpectNear(vec3<double>{got.x, got.y, got.z}, ref, sizeof(T) == 4 ? 2e-3 : 1e-9);
        }
    }
}

TYPED_TEST(CurveBasesTest, BezierSamplingAndRefusal) {
    using T = TypeParam;
    const vec3<T> p[4] = {{1, 1, 1}, {2, 3, 1}, {4, 3, 1}, {5, 1, 1}};
    AutoPtr<BezierCurve<T>> c(new BezierCurve<T>(3, p));
    for (int m : {0, 1, 64}) {
        Builders b;
        ListOfInts counts;
        counts.Append(m);
        EXPECT_TRUE(c->SamplePoints(&b.vb, &b.ib, counts, nullptr));
        EXPECT_EQ(b.ib.PrimitiveType(), kLineStrip);
        ASSERT_EQ(b.vb.Count(), m);
        if (m > 0) ExpectNear(b.vb.At(0), vec3<float>{0, 0, 0});
        if (m > 1) {
            EXPECT_EQ(b.vb.At(m - 1).x, 4.0f);
        }
    }
    // Degrees 0 to 32 are served, others (and null points) refused.
    std::vector<vec3<T>> many(41, vec3<T>{1, 2, 3});
    for (int degree = -1; degree <= 40; ++degree) {
        AutoPtr<BezierCurve<T>> b(new BezierCurve<T>(degree, many.data()));
        const bool ok = degree >= 0 && degree <= 32;
        EXPECT_EQ(b->IsValid(), ok) << degree;
        if (ok) {
            ExpectNear(b->Position(T(0.4)), {1, 2, 3}, 1e-3);
            continue;
        }
        ExpectNear(b->Position(T(0.4)), {0, 0, 0});
        EXPECT_TRUE(b->BoundingBox().IsEmpty());
        Builders bb;
        ListOfInts counts;
        counts.Append(8);
        EXPECT_FALSE(b->SamplePoints(&bb.vb, &bb.ib, counts, nullptr));
        EXPECT_EQ(bb.vb.Count(), 0);
    }
    AutoPtr<BezierCurve<T>> none(new BezierCurve<T>(2, nullptr));
    EXPECT_FALSE(none->IsValid());
}

TYPED_TEST(CurveBasesTest, KnotVectorsAndBasisValues) {
    using T = TypeParam;
    using B = BSplineCurve<T>;
    const vec3<T> p[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    AutoPtr<B> open(new B(2, p, 4, typename B::EBSplineType(0)));
    AutoPtr<B> periodic(new B(2, p, 4, typename B::EBSplineType(1)));
    const T openKnots[] = {0, 0, 0, 1, 2, 2, 2};
    for (int j = 1; j <= 7; ++j) {
        EXPECT_EQ(open->Knots()[j], openKnots[j - 1]);
        EXPECT_EQ(periodic->Knots()[j], T(j - 1));
    }
    struct Case {
        bool periodic;
        T t;
        T v[4];
    };
    const Case values[] = {
        {false, 0, {1, 0, 0, 0}},      {false, 0.5, {0.25, 0.625, 0.125, 0}}, {false, 1, {0, 0.5, 0.5, 0}},
        {false, 2, {0, 0, 0, 1}},      {true, 2, {0.5, 0.5, 0, 0}},           {true, 2.5, {0.125, 0.75, 0.125, 0}},
        {true, 4, {0, 0, 0.5, 0.5}},
    };
    for (const Case& c : values) {
        T out[5] = {};
        B::Basis(3, c.t, 4, (c.periodic ? periodic : open)->Knots(), out);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i + 1], c.v[i], 1e-6) << c.t << " " << i;
    }
    struct DCase {
        T t;
        T d1[4];
        bool hasD2;
        T d2[4];
    };
    const DCase derivs[] = {
        {0, {-2, 2, 0, 0}, false, {}},
        {0.5, {-1, 0.5, 0.5, 0}, true, {2, -3, 1, 0}},
        {1.5, {0, -0.5, -0.5, 1}, true, {0, 1, -3, 2}},
        {2, {0, 0, -2, 2}, false, {}},
    };
    for (const DCase& c : derivs) {
        T d1[8] = {}, d2[8] = {};
        B::Basis(3, c.t, 4, open->Knots(), nullptr, 0, d1, 8, d2, 8);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(d1[i + 1], c.d1[i], 1e-6) << c.t << " " << i;
            if (c.hasD2) {
                EXPECT_NEAR(d2[i + 1], c.d2[i], 1e-6) << c.t << " " << i;
            }
        }
    }
    // Capacity n + k is one too small: untouched.
    T small[7] = {9, 9, 9, 9, 9, 9, 9};
    B::Basis(3, T(0.5), 4, open->Knots(), small, 7, nullptr, 0, nullptr, 0);
    for (T v : small) EXPECT_EQ(v, T(9));
    // Oversized requests write nothing.
    std::vector<T> knots(100, T(0)), out(100, T(5));
    for (int i = 0; i < 100; ++i) knots[i] = T(i);
    B::Basis(4, T(3), 70, knots.data(), out.data());
    EXPECT_EQ(out[1], T(5));
    B::Basis(4, T(3), 60, knots.data(), out.data());
    EXPECT_NE(out[1], T(5));
}

TYPED_TEST(CurveBasesTest, BasisSumsToOneAndDerivativesMatchDifferences) {
    using T = TypeParam;
    using B = BSplineCurve<T>;
    std::vector<vec3<T>> p(9);
    for (int type : {0, 1}) {
        for (int degree : {1, 2, 3, 5}) {
            AutoPtr<B> c(new B(degree, p.data(), 9, typename B::EBSplineType(type)));
            const int n = 9, k = degree + 1;
            const T* x = c->Knots();
            const double a = x[k], b = x[n + 1];
            for (double f : {0.13, 0.53, 0.91}) {
                const T t = T(a + f * (b - a));
                T v[80] = {}, d1[80] = {}, d2[80] = {};
                B::Basis(k, t, n, x, v, 80, d1, 80, d2, 80);
                double sum = 0;
                const T h = T(sizeof(T) == 4 ? 1e-2 : 1e-5);
                T vp[80] = {}, vm[80] = {}, dp[80] = {}, dm[80] = {};
                B::Basis(k, t + h, n, x, vp, 80, dp, 80, nullptr, 0);
                B::Basis(k, t - h, n, x, vm, 80, dm, 80, nullptr, 0);
                for (int i = 1; i <= n; ++i) {
                    sum += v[i];
                    EXPECT_NEAR(d1[i], (double(vp[i]) - vm[i]) / (2 * h), 2e-2);
                    if (degree >= 3) {
                        EXPECT_NEAR(d2[i], (double(dp[i]) - dm[i]) / (2 * h), 5e-2);
                    }
                }
                EXPECT_NEAR(sum, 1.0, 1e-5);
            }
        }
    }
}

TYPED_TEST(CurveBasesTest, SingleSpanClampedBSplineIsTheBezier) {
    using T = TypeParam;
    const vec3<T> p[4] = {{0, 0, 0}, {1, 3, 2}, {3, 3, -1}, {4, 0, 1}};
    AutoPtr<BSplineCurve<T>> bs(new BSplineCurve<T>(3, p, 4, typename BSplineCurve<T>::EBSplineType(0)));
    AutoPtr<BezierCurve<T>> bz(new BezierCurve<T>(3, p));
    for (T t : {T(0), T(0.25), T(0.6), T(1)}) {
        ExpectNear(bs->Position(t), bz->Position(t), 1e-4);
        ExpectNear(bs->PositionD(t), bz->PositionD(t), 1e-3);
        if (t > T(0) && t < T(1)) {
            ExpectNear(bs->PositionDD(t), bz->PositionDD(t), 1e-3);
            EXPECT_NEAR(bs->Curvature(t), bz->Curvature(t), 1e-4);
        }
    }
}

TYPED_TEST(CurveBasesTest, BSplineSamplingAndRefusals) {
    using T = TypeParam;
    using B = BSplineCurve<T>;
    const vec3<T> p[6] = {{1, 0, 0}, {2, 2, 0}, {3, -1, 0}, {4, 2, 0}, {5, 0, 1}, {7, 1, 0}};
    AutoPtr<B> c(new B(3, p, 6, typename B::EBSplineType(0)));
    Builders b;
    ListOfInts counts;
    counts.Append(64);
    ASSERT_TRUE(c->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    ASSERT_EQ(b.vb.Count(), 64);
    ExpectNear(b.vb.At(0), vec3<float>{0, 0, 0});
    ExpectNear(b.vb.At(63), vec3<float>{6, 1, 0}, 1e-5);
    c->Interval().LowerUpper(T(0), T(0.5));
    Builders half;
    ASSERT_TRUE(c->SamplePoints(&half.vb, &half.ib, counts, nullptr));
    const vec3<T> mid = c->Position(T(1.5));
    ExpectNear(half.vb.At(63), vec3<float>{float(mid.x - 1), float(mid.y), float(mid.z)}, 1e-4);
    Builders none;
    ListOfInts zero;
    zero.Append(0);
    none.ib.SetPrimitiveType(kPointList);
    EXPECT_TRUE(c->SamplePoints(&none.vb, &none.ib, zero, nullptr));
    EXPECT_EQ(none.ib.PrimitiveType(), kLineStrip);
    ListOfPoints3D<T> d;
    c->EvaluatePosition(T(1), 2, d);
    EXPECT_EQ(d.Count(), 2);

    // Bad shapes: count below the order, types outside 0 to 2, n + k > 72.
    std::vector<vec3<T>> many(41, vec3<T>{1, 1, 1});
    struct Bad {
        int degree, count, type;
    };
    const Bad bads[] = {{3, 3, 0}, {2, 4, 3}, {2, 4, -1}, {-1, 4, 0}, {40, 40, 0}};
    for (const Bad& bad : bads) {
        AutoPtr<B> r(new B(bad.degree, many.data(), bad.count, typename B::EBSplineType(bad.type)));
        EXPECT_FALSE(r->IsValid());
        ExpectNear(r->Position(T(0.5)), {0, 0, 0});
        ExpectNear(r->PositionD(T(0.5)), {0, 0, 0});
        EXPECT_TRUE(r->BoundingBox().IsEmpty());
        Builders bb;
        EXPECT_FALSE(r->SamplePoints(&bb.vb, &bb.ib, counts, nullptr));
    }
    for (int n = 1; n <= 40; ++n)
        for (int type = -1; type <= 3; ++type) {
            AutoPtr<B> r(new B(3, many.data(), n, typename B::EBSplineType(type)));
            EXPECT_EQ(r->IsValid(), n >= 4 && type >= 0 && type <= 2);
            const vec3<T> q = r->Position(T(0.7));
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        }
}

TYPED_TEST(CurveBasesTest, EndTangentConstructorStartsAlongTheTangent) {
    using T = TypeParam;
    using B = BSplineCurve<T>;
    const vec3<T> data[3] = {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}};
    AutoPtr<B> c(new B(3, data, 3, typename B::EBSplineType(0), vec3<T>{3, 0, 0}, vec3<T>{0, -3, 0}));
    ASSERT_TRUE(c->IsValid());
    EXPECT_EQ(c->GetNumberControlPoints(), 5);
    EXPECT_EQ(c->NumberDataPoints(), 3);
    ExpectNear(c->Position(c->Knots()[4]), data[0]);
    ExpectNear(c->Position(c->Knots()[6]), data[2]);
    ExpectNear(c->PositionD(c->Knots()[4]), {3, 0, 0}, 1e-4);
    ExpectNear(c->PositionD(c->Knots()[6]), {0, -3, 0}, 1e-4);
}

TYPED_TEST(CurveBasesTest, RationalBasisAndCurve) {
    using T = TypeParam;
    using R = RationalBSplineCurve<T>;
    const T knots[] = {0, 0, 0, 0, 1, 1, 1};
    const T w[] = {1, 2, 1};
    T r[4] = {};
    R::RationalBasis(3, T(0.5), 3, knots, w, r);
    EXPECT_NEAR(r[1], 1.0 / 6, 1e-6);
    EXPECT_NEAR(r[2], 2.0 / 3, 1e-6);
    EXPECT_NEAR(r[3], 1.0 / 6, 1e-6);
    const T zero[] = {0, 0, 0};
    T dr[4] = {7, 7, 7, 7};
    R::RationalBasis(3, T(0.5), 3, knots, zero, r);
    R::RationalBasis(3, T(0.5), 3, knots, zero, dr, nullptr);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r[i], T(0));
        EXPECT_EQ(dr[i], T(0));
    }

    // A quarter circle: weights 1, sqrt(2)/2, 1.
    const vec3<T> p[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const T q[3] = {1, T(std::sqrt(0.5)), 1};
    AutoPtr<R> arc(new R(2, p, q, 3, typename R::EBSplineType(0)));
    ASSERT_TRUE(arc->IsValid());
    for (T t : {T(0.1), T(0.5), T(0.9)}) {
        const vec3<T> pos = arc->Position(t);
        EXPECT_NEAR(std::hypot(pos.x, pos.y), 1.0, 1e-5);
        const T h = T(1e-3);
        const vec3<T> up = arc->Position(t + h), dn = arc->Position(t - h);
        const vec3<T> fd{(up.x - dn.x) / (2 * h), (up.y - dn.y) / (2 * h), (up.z - dn.z) / (2 * h)};
        ExpectNear(arc->PositionD(t), fd, 2e-3);
        EXPECT_NEAR(arc->Curvature(t), 1.0, 2e-3);
    }
    ListOfPoints3D<T> d;
    arc->EvaluatePosition(T(0.5), 2, d);
    EXPECT_EQ(d.Count(), 1);

    // Unit weights reproduce the B-spline.
    const vec3<T> pts[5] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 2, 0}, {4, 0, 0}};
    AutoPtr<R> unit(new R(2, pts, 5, typename R::EBSplineType(0)));
    AutoPtr<BSplineCurve<T>> plain(new BSplineCurve<T>(2, pts, 5, typename BSplineCurve<T>::EBSplineType(0)));
    for (T t : {T(0), T(0.7), T(2.2), T(3)}) {
        ExpectNear(unit->Position(t), plain->Position(t), 1e-5);
        ExpectNear(unit->PositionD(t), plain->PositionD(t), 1e-4);
    }
    Builders a, b;
    ListOfInts counts;
    counts.Append(16);
    a.ib.SetPrimitiveType(kPointList);
    ASSERT_TRUE(unit->SamplePoints(&a.vb, &a.ib, counts, nullptr));
    ASSERT_TRUE(plain->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(a.ib.PrimitiveType(), kLineStrip);
    ASSERT_EQ(a.vb.Count(), 16);
    for (int i = 0; i < 16; ++i) ExpectNear(a.vb.At(i), b.vb.At(i), 1e-5);

    const T more[6] = {5, 5, 5, 5, 5, 5};
    unit->SetPointsWeight(more, 6);
    EXPECT_EQ(unit->Weights()[0], T(1));
    unit->SetPointsWeight(more, 2);
    EXPECT_EQ(unit->Weights()[1], T(5));
    EXPECT_EQ(unit->Weights()[2], T(1));
}

}  // namespace
