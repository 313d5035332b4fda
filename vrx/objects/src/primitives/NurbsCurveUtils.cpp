// The NURBS span evaluator: loading, basis functions, de Boor, power basis,
// forward differences, knot insertion and removal.

#include "vrx/objects/primitives/NurbsCurveUtils.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace VRX::Objects {

namespace {

constexpr double kLargestFloat = 3.4028234663852886e38;

// The binomial coefficient C(n, m) in 64 bits; false on overflow or a bad
// argument.
bool Binomial(int64_t n, int64_t m, int64_t& out) {
    if (n < 0 || m < 0 || m > n) return false;
    if (m > n - m) m = n - m;
    int64_t c = 1;
    for (int64_t f = 1; f <= m; ++f) {
        // c * (n - m + f) / f is exact at every step.
        int64_t p;
        if (__builtin_mul_overflow(c, n - m + f, &p)) return false;
        c = p / f;
    }
    out = c;
    return true;
}

int64_t IntPow(int64_t base, int e) {
    int64_t r = 1;
    for (int i = 0; i < e; ++i) r *= base;
    return r;
}

}  // namespace

template <class T>
EvalDataNurbCrv<T>::EvalDataNurbCrv(int dimension, int order, bool periodic, bool rational)
    : mComputed(0),
      mDimension(dimension),
      mOrder(order),
      mCurrentInterval(-1),
      mSpanStart(T(-1)),
      mSpanEnd(T(-1)),
      mPowerBasisValid(false),
      mForwardDiffValid(false),
      mPeriodic(periodic),
      mRational(rational),
      mOrigin(T(0)),
      mDeBoorTable(nullptr),
      mCoeffs{},
      mValues{},
      mCachedParam(static_cast<T>(kLargestFloat)),
      mCachedOrder(-1),
      mKnots(nullptr),
      mKnotBuffer(nullptr),
      mKnotBufferSize(0) {
    if ((dimension != 3 && dimension != 4) || order < 2 || order > 4096) return;
    const int k = order, d = dimension;
    mDeBoorTable = new T[d * k * k];
    for (int q = 0; q < 4; ++q) {
        if (k - q > 0) mCoeffs[q] = new T[(k - q) * d]();
        mValues[q] = new T[d]();
    }
    if (periodic) {
        mKnotBufferSize = 2 * k - 1;
        mKnotBuffer = new T[mKnotBufferSize]();
    }
}

template <class T>
EvalDataNurbCrv<T>::~EvalDataNurbCrv() {
    delete[] mDeBoorTable;
    delete[] mKnotBuffer;
    for (int q = 0; q < 4; ++q) {
        delete[] mCoeffs[q];
        delete[] mValues[q];
    }
}

template <class T>
void EvalDataNurbCrv<T>::SetNurbCurrentData(const T* knots, const T* points, const T* weights, int first,
                                            int lastKnot) {
    SetInputNurbsData(mOrder, nullptr, knots, lastKnot, points, weights, lastKnot, first);
}

template <class T>
void EvalDataNurbCrv<T>::SetInputNurbsData(int count, const int* positions, const T* knots, int lastKnot,
                                           const T* points, const T* weights, int wrapCount, int first) {
    const int k = mOrder, d = mDimension, s = PointCoords();
    if (!IsValid() || !knots || !points || count < 1 || (mRational && !weights)) return;
    if (!positions && count > k) return;
    for (int n = 0; n < count; ++n) {
        int g = first + n;
        if (mPeriodic && first < 0 && g < 0) g += wrapCount;
        const int p = positions ? positions[n] : n;
        if (p < 0 || p >= k * k || g < 0) continue;
        for (int c = 0; c < s; ++c) mDeBoorTable[c * k * k + p] = points[g * s + c];
        if (mRational) mDeBoorTable[(d - 1) * k * k + p] = weights[g];
    }
    const int needed = count + k - 1;
    if (mPeriodic && (first < 0 || first + count + k - 2 > lastKnot)) {
        if (needed > mKnotBufferSize) {
            T* grown = new (std::nothrow) T[needed]();
            if (grown) {
                delete[] mKnotBuffer;
                mKnotBuffer = grown;
                mKnotBufferSize = needed;
            }
        }
        const T period = knots[lastKnot] - knots[0];
        const int fill = needed < mKnotBufferSize ? needed : mKnotBufferSize;
        for (int m = 0; m < fill; ++m) {
            const int g = first + m;
            if (g < 0)
                mKnotBuffer[m] = knots[lastKnot + g] - period;
            else if (g <= lastKnot)
                mKnotBuffer[m] = knots[g];
            else
                mKnotBuffer[m] = knots[g - lastKnot] + period;
        }
        mKnots = mKnotBuffer;
    } else {
        mKnots = knots + first;
    }
    mPowerBasisValid = false;
    mForwardDiffValid = false;
}

template <class T>
void EvalDataNurbCrv<T>::GetOutputNurbsData(int count, const int* positions, T* points, T* weights, int wrapCount,
                                            int first) const {
    const int k = mOrder, d = mDimension, s = PointCoords();
    if (!IsValid() || !points || count < 1 || (mRational && !weights)) return;
    if (!positions && count > k) return;
    for (int n = 0; n < count; ++n) {
        int g = first + n;
        if (mPeriodic && first < 0 && g < 0) g += wrapCount;
        const int p = positions ? positions[n] : n;
        if (p < 0 || p >= k * k || g < 0) continue;
        for (int c = 0; c < s; ++c) points[g * s + c] = mDeBoorTable[c * k * k + p];
        if (mRational) weights[g] = mDeBoorTable[(d - 1) * k * k + p];
    }
}

// Column j from column j - 1 for rows firstRow to k - 1. A zero-width knot
// interval (a degenerate vector) gives alpha 0 rather than a division by 0.
template <class T>
void EvalDataNurbCrv<T>::DeBoorStep(int c, int j, T t, int firstRow) {
    const int k = mOrder;
    const T* u = mKnots;
    for (int i = firstRow; i < k; ++i) {
        const T den = u[i + k - j] - u[i];
        const T alpha = den != T(0) ? (t - u[i]) / den : T(0);
        At(c, j, i) = alpha * At(c, j - 1, i) + (T(1) - alpha) * At(c, j - 1, i - 1);
    }
}

template <class T>
T EvalDataNurbCrv<T>::EvalBasicFunction(int j, T t) {
    const int k = mOrder;
    if (!IsValid() || !mKnots || j < 0 || j >= k) return T(0);
    const T* u = mKnots;
    // Column 1 from the unit vector at row j, then ordinary de Boor steps in
    // coordinate 0's columns 1 to k - 1.
    for (int i = 1; i < k; ++i) {
        const T den = u[i + k - 1] - u[i];
        const T alpha = den != T(0) ? (t - u[i]) / den : T(0);
        const T here = i == j ? T(1) : T(0), below = i - 1 == j ? T(1) : T(0);
        At(0, 1, i) = alpha * here + (T(1) - alpha) * below;
    }
    for (int c = 2; c < k; ++c) DeBoorStep(0, c, t, c);
    mPowerBasisValid = false;
    mForwardDiffValid = false;
    return k == 1 ? T(1) : At(0, k - 1, k - 1);
}

template <class T>
void EvalDataNurbCrv<T>::GetCannonEvaledPoint(T t, T* point, T* weight) {
    const int k = mOrder, d = mDimension, s = PointCoords();
    if (!IsValid() || !point) return;
    T sum[4] = {};
    T w = T(0);
    for (int j = 0; j < k; ++j) {
        const T b = EvalBasicFunction(j, t);
        for (int c = 0; c < s; ++c) sum[c] += b * At(c, 0, j);
        if (mRational) w += b * At(d - 1, 0, j);
    }
    for (int c = 0; c < s; ++c) point[c] = mRational ? sum[c] / w : sum[c];
    if (weight) *weight = w;
}

template <class T>
void EvalDataNurbCrv<T>::DeBoorEvalPointFromColumn(int a, T t) {
    if (!IsValid() || !mKnots || a < 0) return;
    for (int c = 0; c < mDimension; ++c)
        for (int j = a + 1; j < mOrder; ++j) DeBoorStep(c, j, t, j);
    mPowerBasisValid = false;
    mForwardDiffValid = false;
}

template <class T>
void EvalDataNurbCrv<T>::DeBoorEvalDerivFromColumn(int a) {
    const int k = mOrder;
    if (!IsValid() || !mKnots || a < 0 || a > k - 2) return;
    const T* u = mKnots;
    for (int c = 0; c < mDimension; ++c)
        for (int i = a + 1; i < k; ++i) {
            const T den = u[i + k - 1 - a] - u[i];
            At(c, a + 1, i) = den != T(0) ? T(k - 1 - a) * (At(c, a, i) - At(c, a, i - 1)) / den : T(0);
        }
    mPowerBasisValid = false;
    mForwardDiffValid = false;
}

template <class T>
void EvalDataNurbCrv<T>::GetDeBoorPoint(T* point, T* weight) const {
    if (!IsValid() || !point) return;
    const int k = mOrder, d = mDimension;
    const T w = mRational ? At(d - 1, k - 1, k - 1) : T(1);
    for (int c = 0; c < PointCoords(); ++c) point[c] = At(c, k - 1, k - 1) / w;
    if (weight) *weight = w;
}

template <class T>
void EvalDataNurbCrv<T>::GetRow(int row, int c0, int c1, T* out) const {
    if (!IsValid() || !out || row < 0 || row >= mOrder || c0 < 0 || c1 >= mDimension) return;
    for (int j = 0; j < mOrder; ++j)
        for (int q = c0; q <= c1; ++q) *out++ = At(q, j, row);
}

template <class T>
void EvalDataNurbCrv<T>::GetRowReverse(int row, int c0, int c1, T* out) const {
    if (!IsValid() || !out || row < 0 || row >= mOrder || c0 < 0 || c1 >= mDimension) return;
    for (int j = mOrder - 1; j >= 0; --j)
        for (int q = c0; q <= c1; ++q) *out++ = At(q, j, row);
}

template <class T>
void EvalDataNurbCrv<T>::GetColumn(int column, int firstRow, int c0, int c1, T* out) const {
    if (!IsValid() || !out || column < 0 || column >= mOrder || firstRow < 0 || c0 < 0 || c1 >= mDimension) return;
    for (int i = firstRow; i < mOrder; ++i)
        for (int q = c0; q <= c1; ++q) *out++ = At(q, column, i);
}

template <class T>
void EvalDataNurbCrv<T>::SetColumn(int column, int firstRow, int c0, int c1, const T* in) {
    if (!IsValid() || !in || column < 0 || column >= mOrder || firstRow < 0 || c0 < 0 || c1 >= mDimension) return;
    for (int i = firstRow; i < mOrder; ++i)
        for (int q = c0; q <= c1; ++q) At(q, column, i) = *in++;
}

template <class T>
void EvalDataNurbCrv<T>::SetColumn(int column, int otherColumn, const EvalDataNurbCrv& other, int c0, int c1) {
    if (!IsValid() || !other.IsValid() || column < 0 || column >= mOrder || otherColumn < 0 ||
        otherColumn >= other.mOrder)
        return;
    const int limit = (mDimension < other.mDimension ? mDimension : other.mDimension) - 1;
    auto clamp = [limit](int v) { return v < 0 ? 0 : v > limit ? limit : v; };
    c1 = clamp(c1);
    c0 = clamp(c0);
    const int rows = mOrder < other.mOrder ? mOrder : other.mOrder;
    for (int q = c0; q <= c1; ++q) {
        for (int i = 0; i < rows; ++i) At(q, column, i) = other.At(q, otherColumn, i);
        for (int i = rows; i < mOrder; ++i) At(q, column, i) = T(0);
    }
}

template <class T>
void EvalDataNurbCrv<T>::GetDiagonal(int c0, int c1, T* out) const {
    if (!IsValid() || !out || c0 < 0 || c1 >= mDimension) return;
    for (int i = 0; i < mOrder; ++i)
        for (int q = c0; q <= c1; ++q) *out++ = At(q, i, i);
}

template <class T>
void EvalDataNurbCrv<T>::GetDiagonalReverse(int c0, int c1, T* out) const {
    if (!IsValid() || !out || c0 < 0 || c1 >= mDimension) return;
    for (int i = mOrder - 1; i >= 0; --i)
        for (int q = c0; q <= c1; ++q) *out++ = At(q, i, i);
}

// ---- Power basis ----------------------------------------------------------

template <class T>
void EvalDataNurbCrv<T>::EvalPowerBasis(T t0) {
    if (!PowerOrderServed() || !mKnots) return;
    const int k = mOrder, d = mDimension;
    const T* u = mKnots;
    for (int c = 0; c < d; ++c) {
        for (int j = 1; j < k; ++j)
            for (int i = j; i < k; ++i) {
                const T delta = u[i - j + k] - u[i];
                At(c, j, i) = std::fabs(double(delta)) < 1e-10 ? T(0) : (At(c, j - 1, i) - At(c, j - 1, i - 1)) / delta;
            }
        for (int sigma = 1; sigma < k; ++sigma)
            for (int r = sigma; r < k; ++r)
                At(c, r, r - sigma) = At(c, r, r - sigma + 1) * (t0 - u[r]) + At(c, r - 1, r - sigma);
        // Scale by C(k - 1, m), m from k - 2 down to 1.
        int64_t binom = k - 1;
        for (int m = k - 2; m >= 1; --m) {
            At(c, k - 1, m) *= static_cast<T>(binom);
            binom = binom * m / (k - m);
        }
    }
    for (int m = 0; m < k; ++m)
        for (int c = 0; c < d; ++c) mCoeffs[0][m * d + c] = At(c, k - 1, m);
    for (int q = 1; q < 4; ++q) {
        if (!mCoeffs[q]) continue;
        for (int m = 0; m <= k - 1 - q; ++m)
            for (int c = 0; c < d; ++c) mCoeffs[q][m * d + c] = static_cast<T>(m + 1) * mCoeffs[q - 1][(m + 1) * d + c];
    }
    mPowerBasisValid = true;
    mForwardDiffValid = false;
    mOrigin = t0;
    mCachedParam = static_cast<T>(kLargestFloat);
    mCachedOrder = -1;
}

template <class T>
void EvalDataNurbCrv<T>::EvalHornerInPowerBasis(T t, int m, T* out) const {
    if (!PowerOrderServed() || !out || m < 0) return;
    const int k = mOrder, d = mDimension;
    for (int c = 0; c < d; ++c) {
        if (m >= k) {
            out[c] = T(0);
        } else if (t == mOrigin) {
            int64_t f = 1;
            for (int i = 2; i <= m; ++i) f *= i;
            out[c] = static_cast<T>(f) * At(c, k - 1, m);
        } else {
            int64_t F = 1;
            for (int i = k - m; i <= k - 1; ++i) F *= i;
            T f = At(c, k - 1, k - 1) * static_cast<T>(F);
            for (int j = k - 1; j >= m + 1; --j) {
                F = F * (j - m) / j;
                f = f * (t - mOrigin) + static_cast<T>(F) * At(c, k - 1, j - 1);
            }
            out[c] = f;
        }
    }
}

template <class T>
void EvalDataNurbCrv<T>::HornerEvaluator(T t, int m) {
    if (!PowerOrderServed() || m < 0 || m > 3) return;
    const int k = mOrder, d = mDimension;
    const T delta = t - mOrigin;
    auto horner = [&](int q) {
        T* v = mValues[q];
        const T* a = mCoeffs[q];
        if (!a) {
            for (int c = 0; c < d; ++c) v[c] = T(0);
            return;
        }
        const int n = k - q;
        for (int c = 0; c < d; ++c) {
            T acc = a[(n - 1) * d + c];
            for (int i = n - 2; i >= 0; --i) acc = acc * delta + a[i * d + c];
            v[c] = acc;
        }
    };
    if (d == 3) {
        horner(m);
        return;
    }
    if (t != mCachedParam) mCachedOrder = -1;
    for (int q = mCachedOrder + 1; q <= m; ++q) horner(q);
    mCachedParam = t;
    mCachedOrder = m;
}

template <class T>
void EvalDataNurbCrv<T>::PowerBasisEvaluator(int m, T t, T* out) {
    if (!PowerOrderServed() || !out || m < 0 || m > 3) return;
    HornerEvaluator(t, m);
    if (mDimension == 3) {
        for (int c = 0; c < 3; ++c) out[c] = mValues[m][c];
        return;
    }
    const T a = T(1) / mValues[0][3];
    T b[4] = {T(0), T(0), T(0), T(0)};
    for (int q = 1; q <= m; ++q) b[q] = mValues[q][3] * a;
    for (int c = 0; c < 3; ++c) {
        const T A0 = mValues[0][c];
        const T A1 = m >= 1 ? mValues[1][c] : T(0);
        const T A2 = m >= 2 ? mValues[2][c] : T(0);
        const T A3 = m >= 3 ? mValues[3][c] : T(0);
        T v;
        switch (m) {
            case 0: v = A0; break;
            case 1: v = A1 - b[1] * A0; break;
            case 2: v = A2 - T(2) * b[1] * A1 + (T(2) * b[1] * b[1] - b[2]) * A0; break;
            default:
                v = A3 - T(3) * b[1] * A2 + T(3) * (T(2) * b[1] * b[1] - b[2]) * A1 +
                    (T(6) * (b[2] - b[1] * b[1]) * b[1] - b[3]) * A0;
                break;
        }
        out[c] = v * a;
    }
}

template <class T>
void EvalDataNurbCrv<T>::EvalPntDerivInPowerBasis(T t, int n, T* point, T* derivs, bool rational, T* weight) const {
    if (!PowerOrderServed() || !point) return;
    const int d = mDimension;
    if (n > 3) n = 3;
    T H[4][4] = {};
    EvalHornerInPowerBasis(t, 0, H[0]);
    T g = T(1);
    const int s = rational ? d - 1 : d;
    if (rational) {
        const T W = H[0][d - 1];
        g = T(1) / W;
        for (int c = 0; c < s; ++c) point[c] = g * H[0][c];
        if (weight) *weight = W;
    } else {
        for (int c = 0; c < d; ++c) point[c] = H[0][c];
        if (weight) *weight = T(1);
    }
    if (n < 1 || !derivs) return;
    T D[4][4] = {};
    for (int q = 1; q <= n; ++q) {
        EvalHornerInPowerBasis(t, q, H[q]);
        const T W1 = H[1][d - 1], W2 = q >= 2 ? H[2][d - 1] : T(0), W3 = q >= 3 ? H[3][d - 1] : T(0);
        for (int c = 0; c < s; ++c) {
            if (!rational) {
                D[q][c] = H[q][c];
            } else if (q == 1) {
                D[1][c] = g * H[1][c] - g * W1 * point[c];
            } else if (q == 2) {
                D[2][c] = g * H[2][c] - T(2) * g * W1 * D[1][c] - g * W2 * point[c];
            } else {
                D[3][c] = g * (H[3][c] - T(3) * W1 * D[2][c] - T(3) * W2 * D[1][c] - W3 * point[c]);
            }
            derivs[(q - 1) * s + c] = D[q][c];
        }
    }
}

template <class T>
void EvalDataNurbCrv<T>::PowerBasisToControlPoints(T t0) {
    if (!PowerOrderServed() || !mKnots) return;
    const int k = mOrder, d = mDimension;
    const T* u = mKnots;
    for (int c = 0; c < d; ++c) {
        T binom = static_cast<T>(k - 1);
        for (int m = k - 2; m >= 1; --m) {
            At(c, k - 1, m) /= binom;
            binom = binom * static_cast<T>(m) / static_cast<T>(k - m);
        }
        for (int r = k - 1; r >= 1; --r)
            for (int m = r - 1; m >= 0; --m) At(c, r - 1, m) = At(c, r, m) - At(c, r, m + 1) * (t0 - u[r]);
        for (int sigma = 1; sigma < k; ++sigma)
            for (int i = sigma; i < k; ++i)
                At(c, i - sigma, i) = At(c, i - sigma + 1, i) * (u[k + sigma - 1] - u[i]) + At(c, i - sigma, i - 1);
    }
}

template <class T>
void EvalDataNurbCrv<T>::GetCoordPolynomial(int c, int& degree, T*& coeffs) const {
    if (!IsValid() || c < 0 || c >= mDimension) return;
    degree = mOrder - 1;
    coeffs = mDeBoorTable + c * mOrder * mOrder + (mOrder - 1) * mOrder;
}

template <class T>
T EvalDataNurbCrv<T>::D2UpperBound(T s) const {
    if (!IsValid()) return T(0);
    const int k = mOrder;
    T best = T(0);
    for (int c = 0; c < mDimension; ++c) {
        const T* a = mDeBoorTable + c * k * k + (k - 1) * k;
        T f = T(0);
        if (k == 3) {
            f = std::fabs(T(2) * a[2]);
        } else if (k == 4) {
            const T lo = std::fabs(T(2) * a[2]), hi = std::fabs(T(2) * a[2] + T(6) * a[3] * s);
            f = lo > hi ? lo : hi;
        } else if (k == 5) {
            const T A = T(12) * a[4], B = T(6) * a[3], C = T(2) * a[2];
            const T e1 = std::fabs((A * s + B) * s + C), e0 = std::fabs(C);
            f = e1 > e0 ? e1 : e0;
            if (std::fabs(double(A)) > 1e-14 && (T(2) * A * s + B) * B < T(0)) {
                const T ex = std::fabs(C - B * B / (T(4) * A));
                if (ex > f) f = ex;
            }
        }
        if (f > best) best = f;
    }
    return best;
}

template <class T>
void EvalDataNurbCrv<T>::EvalForwardDiffBasis(T t0) {
    if (!PowerOrderServed()) return;
    if (!mPowerBasisValid || t0 != mOrigin) EvalPowerBasis(t0);
    if (!mPowerBasisValid) return;
    const int k = mOrder;
    for (int c = 0; c < mDimension; ++c)
        for (int f = 1; f < k; ++f) {
            for (int m = f; m < k; ++m) At(c, k - 1 - f, m) = At(c, k - 1, m) * static_cast<T>(IntPow(f, m));
            for (int q = 1; q < f; ++q) {
                int64_t b = 0;
                Binomial(f, q, b);
                for (int m = f; m < k; ++m) At(c, k - 1 - f, m) -= static_cast<T>(b) * At(c, k - 1 - q, m);
            }
        }
    mForwardDiffValid = true;
}

template <class T>
void EvalDataNurbCrv<T>::EvalForwardDiffBasis(T t0, T* out) {
    if (!PowerOrderServed() || !out) return;
    EvalForwardDiffBasis(t0);
    if (!mForwardDiffValid) return;
    const int k = mOrder;
    for (int c = 0; c < mDimension; ++c)
        for (int f = 1; f < k; ++f)
            for (int m = f; m < k; ++m) *out++ = At(c, k - 1 - f, m);
    mForwardDiffValid = false;
}

template <class T>
void EvalDataNurbCrv<T>::EvalForwardDiffsAtOrigin(T h) {
    if (!PowerOrderServed()) return;
    const int k = mOrder;
    for (int c = 0; c < mDimension; ++c)
        for (int f = 1; f < k; ++f) {
            T acc = T(0);
            for (int m = k - 1; m >= f; --m) acc = acc * h + At(c, k - 1 - f, m);
            T hf = T(1);
            for (int i = 0; i < f; ++i) hf *= h;
            At(c, k - 1 - f, 0) = acc * hf;
        }
}

template <class T>
void EvalDataNurbCrv<T>::EvalPntInForwardDiffBasis(int n, T* out, bool rational) const {
    if (!PowerOrderServed() || !out || n < 0) return;
    const int k = mOrder, d = mDimension;
    T v[4] = {};
    const int top = n < k - 1 ? n : k - 1;
    for (int f = 0; f <= top; ++f) {
        int64_t b = 0;
        if (!Binomial(n, f, b)) return;  // too many steps for exact binomials
        for (int c = 0; c < d; ++c) v[c] += static_cast<T>(b) * At(c, k - 1 - f, 0);
    }
    if (rational)
        for (int c = 0; c < d - 1; ++c) out[c] = v[c] / v[d - 1];
    else
        for (int c = 0; c < d; ++c) out[c] = v[c];
}

// ---- Knot insertion and removal -------------------------------------------

template <class T>
void EvalDataNurbCrv<T>::TrianglePositions(int r, int* out) const {
    const int k = mOrder;
    int n = 0;
    for (int j = 0; j < r; ++j) out[n++] = j * k + j;
    for (int i = r; i < k; ++i) out[n++] = r * k + i;
    for (int j = r - 1; j >= 0; --j) out[n++] = j * k + (k - 1);
}

template <class T>
int EvalDataNurbCrv<T>::InsertKnot(const T* knots, T* points, T* weights, int first, int times, int lastKnot, T t) {
    const int k = mOrder;
    if (!IsValid() || !knots || !points || times < 0 || times > k - 1) return 0;
    int* positions = new (std::nothrow) int[k + times];
    if (!positions) return 0;
    SetInputNurbsData(k, nullptr, knots, lastKnot, points, weights, lastKnot + times, first);
    for (int c = 0; c < mDimension; ++c)
        for (int j = 1; j <= times; ++j) DeBoorStep(c, j, t, j);
    TrianglePositions(times, positions);
    GetOutputNurbsData(k + times, positions, points, weights, lastKnot + times, first);
    delete[] positions;
    mCurrentInterval = -1;
    return times;
}

template <class T>
int EvalDataNurbCrv<T>::RemoveKnot(const T* knots, T* points, T* weights, int first, int times, int last, T t,
                                   T knotTolerance, T distanceTolerance) {
    const int k = mOrder, d = mDimension;
    if (!IsValid() || !knots || !points || times < 0 || times > k - 1) return 0;
    int* positions = new (std::nothrow) int[k + times];
    if (!positions) return 0;
    TrianglePositions(times, positions);
    if (mPeriodic && mKnotBufferSize < 2 * k + times) {
        T* grown = new (std::nothrow) T[2 * k + times]();
        if (!grown) {
            delete[] positions;
            return 0;
        }
        delete[] mKnotBuffer;
        mKnotBuffer = grown;
        mKnotBufferSize = 2 * k + times;
    }
    SetInputNurbsData(k + times, positions, knots, last, points, weights, last, first);
    const T* u = mKnots;
    int removed = 0;
    for (int r = times; r >= 1; --r) {
        double dist2 = 0.0;
        for (int c = 0; c < d; ++c) {
            auto alpha = [&](int i) {
                const T den = u[i + k - r + times] - u[i];
                return den != T(0) ? (t - u[i]) / den : T(0);
            };
            for (int i = r; i <= k - 2; ++i) {
                const T a = alpha(i);
                At(c, r - 1, i) = (At(c, r, i) - (T(1) - a) * At(c, r - 1, i - 1)) / a;
            }
            const T a = alpha(k - 1);
            const T predicted = (At(c, r, k - 1) - (T(1) - a) * At(c, r - 1, k - 2)) / a;
            const double e = double(At(c, r - 1, k - 1)) - double(predicted);
            dist2 += e * e;
        }
        const double dist = std::sqrt(dist2);
        if (!(double(distanceTolerance) >= dist)) break;
        ++removed;
    }
    if (removed == times && mPeriodic && removed > 0 && std::fabs(double(t) - double(knots[0])) <= knotTolerance)
        --removed;
    if (removed > 0) {
        TrianglePositions(times - removed, positions);
        GetOutputNurbsData(k + times - removed, positions, points, weights, last, first);
    }
    delete[] positions;
    mCurrentInterval = -1;
    return removed;
}

template class EvalDataNurbCrv<float>;
template class EvalDataNurbCrv<double>;

}  // namespace VRX::Objects
