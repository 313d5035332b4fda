// The NURBS span evaluator: loading, basis functions, de Boor, power basis,
// forward differences, knot insertion and removal.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vrx/objects/primitives/NurbsCurveUtils.h"

using namespace VRX::Objects;

namespace {

template <class T>
class NurbsEvaluatorTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NurbsEvaluatorTest, Precisions);

// Textbook Cox-de Boor basis N(i, p) on a global knot vector, in double.
double CoxDeBoor(const std::vector<double>& U, int i, int p, double t) {
    if (p == 0) return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    double a = 0, b = 0;
    if (U[i + p] != U[i]) a = (t - U[i]) / (U[i + p] - U[i]) * CoxDeBoor(U, i, p - 1, t);
    if (U[i + p + 1] != U[i + 1]) b = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * CoxDeBoor(U, i + 1, p - 1, t);
    return a + b;
}

TYPED_TEST(NurbsEvaluatorTest, LinearSpan) {
    using T = TypeParam;
    const T knots[] = {0, 1, 3, 4};
    const T pts[] = {1, 2, 3, 5, 6, 7, 9, 9, 9};
    EvalDataNurbCrv<T> ev(3, 2, false, false);
    ev.SetNurbCurrentData(knots, pts, nullptr, 0, 3);  // span [1, 3): points 0 and 1
    EXPECT_NEAR(ev.EvalBasicFunction(0, T(1.5)), (3 - 1.5) / 2, 1e-6);
    EXPECT_NEAR(ev.EvalBasicFunction(1, T(1.5)), (1.5 - 1) / 2, 1e-6);
    ev.DeBoorEvalPointFromColumn(0, T(2));
    T p[3], w = 5;
    ev.GetDeBoorPoint(p, &w);
    EXPECT_NEAR(p[0], 3, 1e-6);
    EXPECT_NEAR(p[1], 4, 1e-6);
    EXPECT_EQ(w, T(1));
}

TYPED_TEST(NurbsEvaluatorTest, RandomCurvesAgreeAcrossMethods) {
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 2e-3 : 1e-9;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-5, 5), wt(0.5, 2.0);
    for (int trial = 0; trial < 40; ++trial) {
        const int degree = 1 + trial % 5, k = degree + 1, n = k + trial % 4;
        const bool rational = trial % 2 == 1;
        // Clamped knots with increasing inner values.
        std::vector<double> U(n + k);
        for (int i = 0; i < n + k; ++i) U[i] = i < k ? 0.0 : i >= n ? double(n - k + 1) : double(i - k + 1);
        std::vector<T> knots(U.begin(), U.end()), pts(3 * n), wts(n);
        std::vector<double> ptsD(3 * n), wD(n);
        for (int i = 0; i < n; ++i) {
            wts[i] = rational ? T(wt(rng)) : T(1);
            wD[i] = wts[i];
            for (int c = 0; c < 3; ++c) {
                const T v = T(coord(rng));
                pts[3 * i + c] = rational ? T(v * wts[i]) : v;
                ptsD[3 * i + c] = v;
            }
        }
        EvalDataNurbCrv<T> ev(rational ? 4 : 3, k, false, rational);
        for (int span = degree; span < n; ++span) {
            ev.SetNurbCurrentData(knots.data(), pts.data(), wts.data(), span - degree, n + k - 1);
            for (double f : {0.0, 0.3, 0.8}) {
                const double t = U[span] + f * (U[span + 1] - U[span]);
                // Reference from the textbook basis.
                double ref[3] = {}, W = 0;
                double bsum = 0;
                for (int i = 0; i < n; ++i) {
                    const double b = CoxDeBoor(U, i, degree, t) * wD[i];
                    W += b;
                    for (int c = 0; c < 3; ++c) ref[c] += b * ptsD[3 * i + c];
                }
                for (int j = 0; j < k; ++j) bsum += ev.EvalBasicFunction(j, T(t));
                EXPECT_NEAR(bsum, 1.0, tol);
                T canon[3], deboor[3], horner[3], fwd[3];
                T wc = 0, wd = 0;
                ev.GetCannonEvaledPoint(T(t), canon, &wc);
                ev.DeBoorEvalPointFromColumn(0, T(t));
                ev.GetDeBoorPoint(deboor, &wd);
                ev.EvalPowerBasis(T(U[span]));
                ev.PowerBasisEvaluator(0, T(t), horner);
                ev.EvalForwardDiffBasis(T(U[span]));
                ev.EvalForwardDiffsAtOrigin(T((t - U[span]) / degree));
                ev.EvalPntInForwardDiffBasis(degree, fwd, rational);
                for (int c = 0; c < 3; ++c) {
                    const double r = ref[c] / W;
                    EXPECT_NEAR(canon[c], r, tol * 10);
                    EXPECT_NEAR(deboor[c], r, tol * 10);
                    EXPECT_NEAR(horner[c], r, tol * 10);
                    EXPECT_NEAR(fwd[c], r, tol * 100);
                }
                if (rational) {
                    EXPECT_NEAR(wc, wd, tol);
                }
                ev.SetNurbCurrentData(knots.data(), pts.data(), wts.data(), span - degree, n + k - 1);
            }
        }
    }
}

TYPED_TEST(NurbsEvaluatorTest, DerivativeByDifferencingMatchesPolynomial) {
    using T = TypeParam;
    // Cubic Bezier span 0, 1, 3, 7: P(t) = t^3 + 3t^2 + 3t ... coefficients 0, 3, 3, 1.
    const T knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const T pts[] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 7, 0, 0};
    EvalDataNurbCrv<T> ev(3, 4, false, false);
    for (T t : {T(0.25), T(1.5), T(-0.5)}) {
        ev.SetNurbCurrentData(knots, pts, nullptr, 0, 7);
        ev.DeBoorEvalDerivFromColumn(0);
        ev.DeBoorEvalPointFromColumn(1, t);
        T out[3];
        ev.GetColumn(3, 3, 0, 0, out);
        EXPECT_NEAR(out[0], 3 + 6 * t + 3 * t * t, 1e-4) << t;
    }
}

TYPED_TEST(NurbsEvaluatorTest, PowerBasisOfACubicSpan) {
    using T = TypeParam;
    const T knots[] = {0, 0, 0, 0, 1, 1, 1};
    const T pts[] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 7, 0, 0};
    EvalDataNurbCrv<T> ev(3, 4, false, false);
    ev.SetNurbCurrentData(knots, pts, nullptr, 0, 6);
    ev.EvalPowerBasis(T(0));
    EXPECT_TRUE(ev.mPowerBasisValid);
    int degree = 0;
    T* coeffs = nullptr;
    ev.GetCoordPolynomial(0, degree, coeffs);
    ASSERT_NE(coeffs, nullptr);
    EXPECT_EQ(degree, 3);
    const T expect[] = {0, 3, 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(coeffs[i], expect[i], 1e-6);
    T out[3];
    ev.EvalHornerInPowerBasis(T(1), 0, out);
    EXPECT_NEAR(out[0], 7, 1e-5);
    ev.EvalHornerInPowerBasis(T(1), 1, out);
    EXPECT_NEAR(out[0], 12, 1e-5);
    ev.EvalHornerInPowerBasis(T(0), 2, out);  // at the origin: 2! a_2
    EXPECT_NEAR(out[0], 6, 1e-6);
    EXPECT_NEAR(ev.D2UpperBound(T(1)), 12, 1e-5);

    ev.EvalForwardDiffBasis(T(0));
    ev.EvalForwardDiffsAtOrigin(T(1) / T(3));
    ev.EvalPntInForwardDiffBasis(3, out, false);
    EXPECT_NEAR(out[0], 7, 1e-4);
    ev.EvalPntInForwardDiffBasis(0, out, false);
    EXPECT_NEAR(out[0], 0, 1e-6);
    T before = 42;
    ev.EvalPntInForwardDiffBasis(-1, &before, false);
    EXPECT_EQ(before, T(42));

    // Back to the control points.
    ev.SetNurbCurrentData(knots, pts, nullptr, 0, 6);
    ev.EvalPowerBasis(T(0.25));
    ev.PowerBasisToControlPoints(T(0.25));
    T col[4];
    ev.GetColumn(0, 0, 0, 0, col);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(col[i], pts[3 * i], 1e-4);
}

TYPED_TEST(NurbsEvaluatorTest, D2UpperBoundTable) {
    using T = TypeParam;
    // Cubic a = (0, 0, -3, 0.5): |2a2| = 6, |2a2 + 6 a3 s| = |-6 + 3| = 3 at s = 1.
    const T knots[] = {0, 0, 0, 0, 1, 1, 1};
    // Control values of t^3/2 - 3 t^2 on the Bezier span: b = (0, 0, -1, -2.5).
    const T pts[] = {0, 0, 0, 0, 0, 0, -1, 0, 0, -2.5, 0, 0};
    EvalDataNurbCrv<T> ev(3, 4, false, false);
    ev.SetNurbCurrentData(knots, pts, nullptr, 0, 6);
    ev.EvalPowerBasis(T(0));
    EXPECT_NEAR(ev.D2UpperBound(T(1)), 6, 1e-5);
}

TYPED_TEST(NurbsEvaluatorTest, RationalQuarterCircle) {
    using T = TypeParam;
    const T h = T(std::sqrt(0.5));
    const T knots[] = {0, 0, 0, 1, 1, 1};
    const T pts[] = {1, 0, 0, h, h, 0, 0, 1, 0};  // homogeneous (w x, w y, w z)
    const T wts[] = {1, h, 1};
    EvalDataNurbCrv<T> ev(4, 3, false, true);
    ev.SetNurbCurrentData(knots, pts, wts, 0, 5);
    ev.EvalPowerBasis(T(0));
    T p[3], point[3], derivs[9], w = 0;
    ev.PowerBasisEvaluator(0, T(0.5), p);
    EXPECT_NEAR(p[0], std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(p[1], std::sqrt(0.5), 1e-5);
    ev.EvalPntDerivInPowerBasis(T(0.5), 3, point, derivs, true, &w);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(point[c], p[c], 1e-6);
    for (int m = 1; m <= 3; ++m) {
        T dm[3];
        ev.PowerBasisEvaluator(m, T(0.5), dm);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(dm[c], derivs[(m - 1) * 3 + c], 1e-3 * (1 + std::fabs(dm[c])));
    }
    // The first derivative is tangent to the circle.
    EXPECT_NEAR(derivs[0] * point[0] + derivs[1] * point[1], 0, 1e-4);
    T untouched[3] = {9, 9, 9};
    ev.PowerBasisEvaluator(4, T(0.5), untouched);
    ev.PowerBasisEvaluator(-1, T(0.5), untouched);
    EXPECT_EQ(untouched[0], T(9));
    ev.HornerEvaluator(T(0.3), 3);
    ev.HornerEvaluator(T(0.3), 1);
    EXPECT_EQ(ev.mCachedOrder, 1);
    // Unit weights: the same as the plain curve.
    const T unitW[] = {1, 1, 1};
    const T plainPts[] = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    EvalDataNurbCrv<T> r(4, 3, false, true), plain(3, 3, false, false);
    r.SetNurbCurrentData(knots, plainPts, unitW, 0, 5);
    plain.SetNurbCurrentData(knots, plainPts, nullptr, 0, 5);
    r.DeBoorEvalPointFromColumn(0, T(0.3));
    plain.DeBoorEvalPointFromColumn(0, T(0.3));
    T a[3], b[3];
    r.GetDeBoorPoint(a, nullptr);
    plain.GetDeBoorPoint(b, nullptr);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 1e-6);
}

TYPED_TEST(NurbsEvaluatorTest, PeriodicSpanAtTheStartWraps) {
    using T = TypeParam;
    // Periodic cubic over 6 points: seven knots 0 .. 6, period 6.
    std::vector<T> knots(7);
    for (int i = 0; i < 7; ++i) knots[i] = T(i);
    std::vector<T> pts(3 * 6);
    for (int i = 0; i < 6; ++i) pts[3 * i] = T(10 * i);
    EvalDataNurbCrv<T> ev(3, 4, true, false);
    ev.SetNurbCurrentData(knots.data(), pts.data(), nullptr, -3, 6);
    T row[4];
    ev.GetColumn(0, 0, 0, 0, row);
    EXPECT_EQ(row[0], T(30));
    EXPECT_EQ(row[1], T(40));
    EXPECT_EQ(row[2], T(50));
    EXPECT_EQ(row[3], T(0));
    EXPECT_EQ(ev.mKnots[0], T(3 - 6));
    EXPECT_EQ(ev.mKnots[6], T(3));
    EXPECT_EQ(ev.mKnots[3], T(0));
}

TYPED_TEST(NurbsEvaluatorTest, InsertAndRemoveAKnot) {
    using T = TypeParam;
    const T knots[] = {0, 0, 0, 1, 1, 1};
    T pts[4] = {0, 2, 4, 99};
    EvalDataNurbCrv<T> ev(3, 3, false, false);
    // One coordinate per point would need dimension 1; use x of 3-vectors.
    T p3[12] = {0, 0, 0, 2, 0, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(ev.InsertKnot(knots, p3, nullptr, 0, 1, 5, T(0.5)), 1);
    const T inserted[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p3[3 * i], inserted[i], 1e-6);
    EXPECT_EQ(ev.mCurrentInterval, -1);
    (void)pts;

    const T withKnot[] = {0, 0, 0, 0.5, 1, 1, 1};
    T copy[12];
    std::copy(p3, p3 + 12, copy);
    EXPECT_EQ(ev.RemoveKnot(withKnot, copy, nullptr, 0, 1, 6, T(0.5), T(1e-6), T(1e-6)), 1);
    const T restored[] = {0, 2, 4};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(copy[3 * i], restored[i], 1e-5);

    std::copy(p3, p3 + 12, copy);
    copy[6] = T(3.5);
    T before[12];
    std::copy(copy, copy + 12, before);
    EXPECT_EQ(ev.RemoveKnot(withKnot, copy, nullptr, 0, 1, 6, T(0.5), T(1e-6), T(1e-6)), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(copy[i], before[i]);
    EXPECT_EQ(ev.RemoveKnot(withKnot, copy, nullptr, 0, 1, 6, T(0.5), T(1e-6), T(1)), 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(copy[3 * i], restored[i], 1e-5);

    // times 0 writes the span back; out-of-range times write nothing.
    T same[9] = {0, 0, 0, 2, 0, 0, 4, 0, 0};
    EXPECT_EQ(ev.InsertKnot(knots, same, nullptr, 0, 0, 5, T(0.5)), 0);
    EXPECT_EQ(same[3], T(2));
    for (int times : {-1, 3, 7}) {
        T keep[9] = {0, 0, 0, 2, 0, 0, 4, 0, 0};
        EXPECT_EQ(ev.InsertKnot(knots, keep, nullptr, 0, times, 5, T(0.5)), 0);
        EXPECT_EQ(ev.RemoveKnot(knots, keep, nullptr, 0, times, 5, T(0.5), T(0), T(1)), 0);
        EXPECT_EQ(keep[3], T(2));
    }
}

TYPED_TEST(NurbsEvaluatorTest, InsertionKeepsARandomCurve) {
    using T = TypeParam;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-3, 3);
    const int k = 4, n = 6;
    std::vector<T> knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    std::vector<T> pts(3 * (n + 2));
    for (int i = 0; i < 3 * n; ++i) pts[i] = T(coord(rng));
    // Insert t = 1.5 twice into span [1, 2) (index 4, first control point 1).
    const T t = T(1.5);
    std::vector<T> grown(pts);
    // Move the points after the span up by two places, as the caller must.
    for (int i = n - 1; i >= 1 + k; --i)
        for (int c = 0; c < 3; ++c) grown[3 * (i + 2) + c] = pts[3 * i + c];
    EvalDataNurbCrv<T> ev(3, k, false, false);
    EXPECT_EQ(ev.InsertKnot(knots.data(), grown.data(), nullptr, 1, 2, 9, t), 2);
    std::vector<T> newKnots = {0, 0, 0, 0, 1, 1.5, 1.5, 2, 3, 3, 3, 3};
    EvalDataNurbCrv<T> a(3, k, false, false), b(3, k, false, false);
    for (double s : {0.2, 1.2, 1.7, 2.6}) {
        const int span = s < 1 ? 3 : s < 2 ? 4 : 5;
        a.SetNurbCurrentData(knots.data(), pts.data(), nullptr, span - 3, 9);
        a.DeBoorEvalPointFromColumn(0, T(s));
        const int span2 = s < 1 ? 3 : s < 1.5 ? 4 : s < 2 ? 6 : 7;
        b.SetNurbCurrentData(newKnots.data(), grown.data(), nullptr, span2 - 3, 11);
        b.DeBoorEvalPointFromColumn(0, T(s));
        T pa[3], pb[3];
        a.GetDeBoorPoint(pa, nullptr);
        b.GetDeBoorPoint(pb, nullptr);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pa[c], pb[c], 1e-4) << s;
    }
    // Removing both again restores the points.
    EXPECT_EQ(ev.RemoveKnot(newKnots.data(), grown.data(), nullptr, 1, 2, 11, t, T(1e-6), T(1e-3)), 2);
    for (int i = 1; i < 1 + k; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(grown[3 * i + c], pts[3 * i + c], 1e-3);
}

TEST(NurbsEvaluatorShapeTest, RefusedShapesDoNothing) {
    for (auto [d, k] : {std::pair{2, 3}, {5, 3}, {3, 1}, {4, 0}, {3, -2}}) {
        EvalDataNurbCrv<double> ev(d, k, false, false);
        EXPECT_FALSE(ev.IsValid());
        const double knots[] = {0, 0, 1, 1};
        const double pts[] = {1, 2, 3, 4, 5, 6};
        ev.SetNurbCurrentData(knots, pts, nullptr, 0, 3);
        EXPECT_EQ(ev.EvalBasicFunction(0, 0.5), 0.0);
        double out[4] = {7, 7, 7, 7};
        ev.DeBoorEvalPointFromColumn(0, 0.5);
        ev.GetDeBoorPoint(out, nullptr);
        ev.EvalPowerBasis(0.0);
        ev.PowerBasisEvaluator(0, 0.5, out);
        EXPECT_EQ(out[0], 7.0);
    }
    // Orders above the power-basis limit keep de Boor but refuse the power basis.
    const int k = EvalDataNurbCrv<double>::kMaxPowerOrder + 1;
    EvalDataNurbCrv<double> big(3, k, false, false);
    std::vector<double> knots(2 * k, 0.0), pts(3 * k, 1.0);
    for (int i = k; i < 2 * k; ++i) knots[i] = 1.0;
    big.SetNurbCurrentData(knots.data(), pts.data(), nullptr, 0, 2 * k - 1);
    big.EvalPowerBasis(0.0);
    EXPECT_FALSE(big.mPowerBasisValid);
    big.DeBoorEvalPointFromColumn(0, 0.5);
    double p[3];
    big.GetDeBoorPoint(p, nullptr);
    EXPECT_NEAR(p[0], 1.0, 1e-9);
}

}  // namespace

namespace {

TEST(NurbsEvaluatorTableTest, RowsColumnsDiagonalsAndColumnCopies) {
    // Quadratic span, three points (x, y, z) = (i, 10 i, 100 i).
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const double pts[] = {0, 0, 0, 1, 10, 100, 2, 20, 200};
    EvalDataNurbCrv<double> e(3, 3, false, false);
    e.SetNurbCurrentData(knots, pts, nullptr, 0, 5);
    e.DeBoorEvalPointFromColumn(0, 0.5);
    double col[9];
    e.GetColumn(0, 1, 0, 1, col);  // rows 1 and 2, coordinates x and y
    EXPECT_EQ(col[0], 1);
    EXPECT_EQ(col[1], 10);
    EXPECT_EQ(col[2], 2);
    EXPECT_EQ(col[3], 20);
    double row[3], rev[3];
    e.GetRow(2, 0, 0, row);
    e.GetRowReverse(2, 0, 0, rev);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(row[j], rev[2 - j]);
    double diag[3], diagRev[3];
    e.GetDiagonal(2, 2, diag);
    e.GetDiagonalReverse(2, 2, diagRev);
    EXPECT_EQ(diag[0], 0);
    EXPECT_NEAR(diag[2], 100, 1e-12);  // the z value at t = 0.5
    for (int i = 0; i < 3; ++i) EXPECT_EQ(diag[i], diagRev[2 - i]);
    double in[3] = {7, 8, 9};
    e.SetColumn(1, 0, 2, 2, in);
    e.GetColumn(1, 0, 2, 2, col);
    EXPECT_EQ(col[2], 9);
    double untouched[3] = {5, 5, 5};
    e.GetColumn(1, 0, 2, 1, untouched);  // c1 < c0: nothing
    EXPECT_EQ(untouched[0], 5);

    // Copy from a larger, rational evaluator: bounds clamp to the common
    // dimension, rows beyond the smaller order... here this one is smaller.
    EvalDataNurbCrv<double> big(4, 4, false, true);
    const double k4[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double p4[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    const double w4[] = {1, 1, 1, 1};
    big.SetNurbCurrentData(k4, p4, w4, 0, 7);
    e.SetColumn(0, 0, big, -3, 9);
    e.GetColumn(0, 0, 0, 2, col);
    EXPECT_EQ(col[0], 1);
    EXPECT_EQ(col[3], 2);
    EXPECT_EQ(col[8], 3);
    // Copy into the larger one: its extra row becomes 0.
    big.SetColumn(0, 0, e, 0, 0);
    double bigCol[4];
    big.GetColumn(0, 0, 0, 0, bigCol);
    EXPECT_EQ(bigCol[2], 3);
    EXPECT_EQ(bigCol[3], 0);
}

TEST(NurbsEvaluatorTableTest, PeriodicSeamKeepsOneOccurrence) {
    // Periodic quadratic over 4 points, knots 0 .. 4; remove the knot at 0
    // (the seam) with a generous tolerance: one occurrence always stays.
    const double knots[] = {0, 1, 2, 3, 4};
    double pts[3 * 6] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
    EvalDataNurbCrv<double> e(3, 3, true, false);
    const int removed = e.RemoveKnot(knots, pts, nullptr, -2, 1, 4, 0.0, 1e-6, 1e9);
    EXPECT_EQ(removed, 0);
}

TEST(NurbsEvaluatorTableTest, FloatAndDoubleAgree) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-3, 3);
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    std::vector<double> pd(15);
    for (auto& v : pd) v = u(rng);
    std::vector<float> pf(pd.begin(), pd.end());
    const float kf[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    EvalDataNurbCrv<double> ed(3, 4, false, false);
    EvalDataNurbCrv<float> ef(3, 4, false, false);
    for (int span = 3; span <= 4; ++span) {
        ed.SetNurbCurrentData(knots, pd.data(), nullptr, span - 3, 8);
        ef.SetNurbCurrentData(kf, pf.data(), nullptr, span - 3, 8);
        for (double f : {0.1, 0.6}) {
            const double t = knots[span] + f;
            ed.DeBoorEvalPointFromColumn(0, t);
            ef.DeBoorEvalPointFromColumn(0, float(t));
            double a[3];
            float b[3];
            ed.GetDeBoorPoint(a, nullptr);
            ef.GetDeBoorPoint(b, nullptr);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 1e-4);
        }
    }
}

}  // namespace
