// Bezier curves.

#include "vrx/objects/primitives/BezierCurve.h"

#include <cmath>

#include "CurveMath.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(BezierCurve, CurveSegment<T>, L"BezierCurve<float>", L"BezierCurve<double>")

template <class T>
BezierCurve<T>::BezierCurve(int degree, const vec3<T>* points) {
    this->mDegree = degree;
    this->mOrder = degree + 1;
    this->mValid = degree >= 0 && degree <= CurveSegment<T>::kMaxDegree && this->CopyControlPoints(points, degree + 1);
    if (!this->mValid) this->mNumberControlPoints = 0;
}

template <class T>
bool BezierCurve<T>::InInterval(T t) const {
    return this->mValid && !(t < this->mInterval.Lower()) && !(t > this->mInterval.Upper());
}

template <class T>
vec3<T> BezierCurve<T>::Position(T t) const {
    vec3<T> p{};
    if (!InInterval(t)) return p;
    const int n = this->mDegree;
    for (int i = 0; i <= n; ++i) p = Add(p, Mul(this->mControlPoints[i], CurveSegment<T>::BersteinBasis(n, i, t)));
    return p;
}

template <class T>
vec3<T> BezierCurve<T>::PositionD(T t) const {
    vec3<T> p{};
    if (!InInterval(t)) return p;
    const int n = this->mDegree;
    for (int i = 0; i <= n; ++i) {
        T d1 = T(0);
        CurveSegment<T>::BersteinBasis(n, i, t, nullptr, &d1, nullptr, nullptr);
        p = Add(p, Mul(this->mControlPoints[i], d1));
    }
    return p;
}

// n (n - 1) times the sum of B(n - 2, i, t) over the second differences.
template <class T>
vec3<T> BezierCurve<T>::PositionDD(T t) const {
    vec3<T> p{};
    if (!InInterval(t)) return p;
    const int n = this->mDegree;
    const vec3<T>* c = this->mControlPoints;
    for (int i = 0; i + 2 <= n; ++i) {
        const vec3<T> diff = Add(Sub(c[i + 2], Mul(c[i + 1], T(2))), c[i]);
        p = Add(p, Mul(diff, CurveSegment<T>::BersteinBasis(n - 2, i, t)));
    }
    return Mul(p, static_cast<T>(n) * static_cast<T>(n - 1));
}

template <class T>
vec3<T> BezierCurve<T>::PositionDDD(T) const {
    return {};
}

template <class T>
vec3<T> BezierCurve<T>::Binormal(T t) const {
    return BinormalOf(*this, t);
}

template <class T>
vec3<T> BezierCurve<T>::Normal(T t) const {
    return NormalOf(*this, t);
}

template <class T>
T BezierCurve<T>::Curvature(T t) const {
    return CurvatureOf(PositionD(t), PositionDD(t));
}

template <class T>
void BezierCurve<T>::ClosestPointTo(const vec3<T>&, vec3<T>&) const {}

template <class T>
vec3<T> BezierCurve<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    return PositionWithDerivatives(*this, t, n, derivatives);
}

template <class T>
vec3<double> BezierCurve<T>::GeometryOffset() const {
    if (!this->mValid) return {};
    return Widen(this->mControlPoints[0]);
}

template <class T>
SBox3 BezierCurve<T>::BoundingBox() const {
    SBox3 box;
    if (this->mValid) box.IncludePoints(this->mNumberControlPoints, this->mControlPoints);
    return box;
}

template <class T>
bool BezierCurve<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                                  APrimitiveContext* context) const {
    if (!this->mValid || !vb) return false;
    const vec3<double> offset = this->ActiveGeometryOffset(context);
    const int m = FirstCount(counts);
    if (m > 0) {
        const T lower = this->mInterval.Lower(), upper = this->mInterval.Upper();
        T t = lower;
        const T step = m > 1 ? (upper - lower) / static_cast<T>(m - 1) : T(0);
        for (int k = 0; k < m; ++k) {
            if (1.0 - double(t) < 5e-6) t = T(1);
            Emit(vb, Position(t), offset);
            t = t + step;
        }
    }
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template class BezierCurve<float>;
template class BezierCurve<double>;

}  // namespace VRX::Objects
