#pragma once
// The numeric kernel of the NURBS curves: EvalDataNurbCrv holds one loaded
// span of a curve (its k control points in column 0 of a k x k table per
// coordinate and the local knots around it) and evaluates it by the
// definition, by de Boor's algorithm, through the power basis (Taylor
// coefficients about an origin, Horner's rule, the rational quotient rule)
// and by forward differences; it also inserts and removes knots in the
// caller's control-point arrays. Rational curves keep homogeneous points
// (w x, w y, w z, w). Not thread-safe: even evaluation writes the table.

namespace VRX::Objects {

class EvaluatorDataCurve {
public:
    virtual ~EvaluatorDataCurve() = default;
};

template <class T>
class EvalDataNurbCrv : public EvaluatorDataCurve {
public:
    // The largest order the power-basis and forward-difference operations
    // serve: their integer powers and binomials stay within 64 bits.
    static constexpr int kMaxPowerOrder = 16;

    // Dimension 3 (x, y, z) or 4 (homogeneous), order at least 2; any other
    // shape builds an empty evaluator whose operations do nothing.
    EvalDataNurbCrv(int dimension, int order, bool periodic, bool rational);
    EvalDataNurbCrv(const EvalDataNurbCrv&) = delete;
    EvalDataNurbCrv& operator=(const EvalDataNurbCrv&) = delete;
    ~EvalDataNurbCrv() override;

    bool IsValid() const { return mDeBoorTable != nullptr; }
    void SetCurrentInterval(int i) { mCurrentInterval = i; }

    // Loads the k control points starting at first and their local knots.
    void SetNurbCurrentData(const T* knots, const T* points, const T* weights, int first, int lastKnot);
    void SetInputNurbsData(int count, const int* positions, const T* knots, int lastKnot, const T* points,
                           const T* weights, int wrapCount, int first);
    void GetOutputNurbsData(int count, const int* positions, T* points, T* weights, int wrapCount, int first) const;

    // The span's j-th basis function at t (0 <= j < k); 0 for another j.
    T EvalBasicFunction(int j, T t);
    // The point at t as the sum of basis functions times control points.
    void GetCannonEvaledPoint(T t, T* point, T* weight);
    void DeBoorEvalPointFromColumn(int a, T t);
    void DeBoorEvalDerivFromColumn(int a);
    void GetDeBoorPoint(T* point, T* weight) const;

    void GetRow(int row, int c0, int c1, T* out) const;
    void GetRowReverse(int row, int c0, int c1, T* out) const;
    void GetColumn(int column, int firstRow, int c0, int c1, T* out) const;
    void SetColumn(int column, int firstRow, int c0, int c1, const T* in);
    void SetColumn(int column, int otherColumn, const EvalDataNurbCrv& other, int c0, int c1);
    void GetDiagonal(int c0, int c1, T* out) const;
    void GetDiagonalReverse(int c0, int c1, T* out) const;

    // Power basis and forward differences (orders up to kMaxPowerOrder; for
    // higher orders they leave the validity flags false and write nothing).
    void EvalPowerBasis(T t0);
    void EvalHornerInPowerBasis(T t, int m, T* out) const;
    void HornerEvaluator(T t, int m);
    // The m-th derivative (0 <= m <= 3) of the curve point; nothing for
    // another m.
    void PowerBasisEvaluator(int m, T t, T* out);
    void EvalPntDerivInPowerBasis(T t, int n, T* point, T* derivs, bool rational, T* weight) const;
    void PowerBasisToControlPoints(T t0);
    void GetCoordPolynomial(int c, int& degree, T*& coeffs) const;
    T D2UpperBound(T s) const;
    void EvalForwardDiffBasis(T t0);
    void EvalForwardDiffBasis(T t0, T* out);
    void EvalForwardDiffsAtOrigin(T h);
    void EvalPntInForwardDiffBasis(int n, T* out, bool rational) const;

    // Knot insertion and removal in the caller's arrays (times 0 to k - 1;
    // another count writes nothing and answers 0).
    int InsertKnot(const T* knots, T* points, T* weights, int first, int times, int lastKnot, T t);
    int RemoveKnot(const T* knots, T* points, T* weights, int first, int times, int last, T t, T knotTolerance,
                   T distanceTolerance);

    unsigned short mComputed;
    int mDimension;
    int mOrder;
    int mCurrentInterval;
    T mSpanStart, mSpanEnd;
    bool mPowerBasisValid;
    bool mForwardDiffValid;
    bool mPeriodic;
    bool mRational;
    T mOrigin;
    T* mDeBoorTable;
    T* mCoeffs[4];
    T* mValues[4];
    T mCachedParam;
    int mCachedOrder;
    const T* mKnots;
    T* mKnotBuffer;

private:
    T& At(int c, int j, int i) { return mDeBoorTable[c * mOrder * mOrder + j * mOrder + i]; }
    T At(int c, int j, int i) const { return mDeBoorTable[c * mOrder * mOrder + j * mOrder + i]; }
    int PointCoords() const { return mRational ? mDimension - 1 : mDimension; }
    void DeBoorStep(int c, int j, T t, int firstRow);
    bool PowerOrderServed() const { return IsValid() && mOrder <= kMaxPowerOrder; }
    // The k + r triangle positions of a knot inserted r times.
    void TrianglePositions(int r, int* out) const;

    int mKnotBufferSize;
};

extern template class EvalDataNurbCrv<float>;
extern template class EvalDataNurbCrv<double>;

}  // namespace VRX::Objects
