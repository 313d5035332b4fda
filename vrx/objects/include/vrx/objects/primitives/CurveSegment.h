#pragma once
// CurveSegment: the abstract base of the control-point curves (Bezier and
// B-spline): degree, order and an owned control-point array, with the
// Bernstein basis, its factorials and binomial coefficients as statics that
// the Bezier surfaces share.

#include "vrx/objects/primitives/Curve.h"

namespace VRX::Objects {

template <class T>
class CurveSegment : public Curve<T> {
public:
    // The highest degree the factorial table (0! to 32!) serves.
    static constexpr int kMaxDegree = 32;

    CurveSegment();
    CurveSegment(const CurveSegment&) = delete;
    CurveSegment& operator=(const CurveSegment&) = delete;
    ~CurveSegment() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    virtual vec3<T>* GetControlPoints() const { return mControlPoints; }
    virtual int GetNumberControlPoints() const { return mNumberControlPoints; }
    int GetDegree() const { return mDegree; }
    // False for a curve its constructor refused (bad degree, counts or
    // points, or no memory): such a curve evaluates to (0, 0, 0), has the
    // empty box and samples nothing.
    bool IsValid() const { return mValid; }

    // n! from the lazily extended factorial table, computed in T; 0 outside
    // 0 <= n <= 32.
    static T Factrl(int n);
    // The highest index of the factorial table filled so far.
    static int FactrlHighestIndex();
    // The binomial coefficient n! / (i! (n - i)!); 0 outside 0 <= i <= n <= 32.
    static T Ni(int n, int i);
    // The Bernstein polynomial B(n, i, t); 0 outside 0 <= i <= n <= 32.
    static T BersteinBasis(int n, int i, T t);
    // B(n, i, t) into value and its first derivative into d1 (each when not
    // null); d2 and d3 are accepted and not written. Nothing is written
    // outside 0 <= i <= n <= 32.
    static void BersteinBasis(int n, int i, T t, T* value, T* d1, T* d2, T* d3);

protected:
    // Copies count points into a new owned array (false when the points are
    // null or memory is short).
    bool CopyControlPoints(const vec3<T>* points, int count);

    int mDegree;
    int mOrder;
    vec3<T>* mControlPoints;
    int mNumberControlPoints;
    bool mValid;
};

extern template class CurveSegment<float>;
extern template class CurveSegment<double>;

}  // namespace VRX::Objects
