// Line segments.

#include "vrx/objects/primitives/LineSegment.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(LineSegment, Curve<T>, L"LineSegment<float>", L"LineSegment<double>")

template <class T>
vec3<T> LineSegment<T>::Piece(T t) const {
    return Add(Mul(mStart, T(1) - t), Mul(mEnd, t));
}

template <class T>
vec3<T> LineSegment<T>::PointAtDistance(T t) const {
    return Add(mStart, Mul(Sub(mEnd, mStart), t));
}

template <class T>
SBox3 LineSegment<T>::BoundingBox() const {
    const vec3<double> p[2] = {Widen(Piece(this->mInterval.Lower())), Widen(Piece(this->mInterval.Upper()))};
    SBox3 box;
    box.IncludePoints(2, p);
    box.mRadius = -1.0;
    return box;
}

template <class T>
bool LineSegment<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder*, ListOfInts&,
                                  APrimitiveContext* context) const {
    if (!vb) return false;
    const vec3<double> off = this->ActiveGeometryOffset(context);
    Emit(vb, Piece(this->mInterval.Lower()), off);
    Emit(vb, Piece(this->mInterval.Upper()), off);
    return true;
}

template <class T>
bool LineSegment<T>::SamplePointsAbsolute(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts,
                                          APrimitiveContext*) const {
    if (!vb) return false;
    const vec3<double> none{0.0, 0.0, 0.0};
    Emit(vb, Piece(this->mInterval.Lower()), none);
    Emit(vb, Piece(this->mInterval.Upper()), none);
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template <class T>
vec3<double> LineSegment<T>::GeometryOffset() const {
    return Widen(mStart);
}

template <class T>
vec3<T> LineSegment<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    if (n > 0) {
        if (derivatives.Capacity() == 0) derivatives.SetCapacity(2);
        if (derivatives.Capacity() > 0) derivatives.Append(Sub(mEnd, mStart));
    }
    return PointAtDistance(t);
}

template <class T>
bool LineSegment<T>::ClosestPointTo(const vec3<T>& p, T& t) const {
    const vec3<T> d = Sub(mEnd, mStart);
    if (NearZero(d)) {
        t = T(0);
        return true;
    }
    t = Dot(Sub(p, mStart), d) / Dot(d, d);
    return t >= T(0) && t <= T(1);
}

template <class T>
bool LineSegment<T>::ClosestPointTo(const Ray<T>& ray, T& s, T& t) const {
    const vec3<T> p0 = Piece(this->mInterval.Lower()), p1 = Piece(this->mInterval.Upper());
    const vec3<T> d = Sub(p1, p0);
    const Ray<T> piece(p0, d);
    const bool ok = piece.ClosestPointTo(ray, s, t);
    const T length = std::sqrt(Dot(d, d));
    if (length > Tolerance<T>()) s = s / length;
    return ok && s > T(0) && s < T(1);
}

template class LineSegment<float>;
template class LineSegment<double>;

}  // namespace VRX::Objects
