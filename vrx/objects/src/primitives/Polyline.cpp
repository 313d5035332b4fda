// Polylines, clip polylines and lists of polylines.

#include "vrx/objects/primitives/Polyline.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "PrimitiveConstants.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

namespace {

// Sign-magnitude float bits as an ordered integer.
std::int32_t Ordered(float v) {
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? -(bits & 0x7fffffff) : bits;
}

// True when the single-precision values lie more than 8 units in the last
// place apart (the difference wraps as 32-bit unsigned arithmetic).
bool UlpApart(double a, double b) {
    const std::uint32_t diff = std::uint32_t(Ordered(float(a))) - std::uint32_t(Ordered(float(b)));
    const std::int32_t d = static_cast<std::int32_t>(diff);
    if (d == INT32_MIN) return true;
    return (d < 0 ? -d : d) > 8;
}

}  // namespace

VRX_PRIMITIVE_IDENTITY(Polyline, Curve<T>, L"Polyline<float>", L"Polyline<double>")

template <class T>
SBox3 Polyline<T>::BoundingBox() const {
    SBox3 box;
    box.IncludePoints(mPoints.Count(), mPoints.Items());
    return box;
}

template <class T>
vec3<double> Polyline<T>::GeometryOffset() const {
    if (mPoints.Count() == 0) return {0.0, 0.0, 0.0};
    return Widen(mPoints[0]);
}

template <class T>
void Polyline<T>::Fillable(bool fillable) {
    if (fillable && !mClosed) {
        ObjModel::Error(L"Cannot fill opened polyline.");
        return;
    }
    Curve<T>::Fillable(fillable);
}

template <class T>
int Polyline<T>::SequenceLength(bool forSampling) const {
    const int n = mPoints.Count();
    if (!mClosed || n == 0) return n;
    if (!forSampling) return n + 1;
    const vec3<T>&a = mPoints[0], &b = mPoints[n - 1];
    const bool apart = UlpApart(a.x, b.x) || UlpApart(a.y, b.y) || UlpApart(a.z, b.z);
    return apart ? n + 1 : n;
}

template <class T>
vec3<T> Polyline<T>::Locate(T s, int m, int* segment, T* fraction) const {
    // Parameters outside the sequence (or NaN) are held at its ends, so that
    // nothing past the last vertex is read.
    const T last = static_cast<T>(m - 1);
    if (!(s >= T(0))) s = T(0);
    if (s > last) s = last;
    const int i = static_cast<int>(std::floor(s));
    const T f = s - static_cast<T>(i);
    if (segment) *segment = i;
    if (fraction) *fraction = f;
    if (std::fabs(f) < Tolerance<T>() || i + 1 >= m) return Vertex(i);
    const vec3<T>&a = Vertex(i), &b = Vertex(i + 1);
    return Add(a, Mul(Sub(b, a), f));
}

template <class T>
bool Polyline<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts&,
                               APrimitiveContext* context) const {
    const vec3<double> offset = this->ActiveGeometryOffset(context);
    if (mPoints.Count() == 0 || !vb) return false;
    const int m = SequenceLength(true);
    const T span = static_cast<T>(m - 1);
    T a = span * this->mInterval.Lower();
    T b = span * this->mInterval.Upper();
    if (!(a >= T(0))) a = T(0);
    if (a > span) a = span;
    if (!(b >= T(0))) b = T(0);
    if (b > span) b = span;
    Emit(vb, Locate(a, m, nullptr, nullptr), offset);
    for (int k = static_cast<int>(std::floor(a)) + 1; k < m && static_cast<T>(k) < b; ++k) Emit(vb, Vertex(k), offset);
    Emit(vb, Locate(b, m, nullptr, nullptr), offset);
    if (ib) ib->SetPrimitiveType(kLineStrip);
    return true;
}

template <class T>
vec3<T> Polyline<T>::EvaluatePosition(T t) const {
    const int n = mPoints.Count();
    if (n == 0) return {T(0), T(0), T(0)};
    if (n == 1) return mPoints[0];
    const int m = SequenceLength(false);
    return Locate(static_cast<T>(m - 1) * t, m, nullptr, nullptr);
}

template <class T>
vec3<T> Polyline<T>::EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const {
    const int count = mPoints.Count();
    if (count == 0) return {T(0), T(0), T(0)};
    if (count == 1) return mPoints[0];
    const int m = SequenceLength(false);
    int i = 0;
    T f = T(0);
    const vec3<T> p = Locate(static_cast<T>(m - 1) * t, m, &i, &f);
    if (n >= 1 && std::fabs(f) >= Tolerance<T>() && i + 1 < m) {
        derivatives.Clear();
        derivatives.Append(Sub(Vertex(i + 1), Vertex(i)));
    }
    return p;
}

template <class T>
ClipPolyline<T>::~ClipPolyline() {
    ClearPlaneSets();
}

template <class T>
UString* ClipPolyline<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"ClipPolyline<float>" : L"ClipPolyline<double>");
    return id;
}

template <class T>
IBaseInterface* ClipPolyline<T>::GetInterface(UString* name) {
    if (name == InterfaceID() || name == Polyline<T>::InterfaceID()) return this;
    return Curve<T>::GetInterface(name);
}

template <class T>
UString* ClipPolyline<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
typename ClipPolyline<T>::ListOfFloat4Sets* ClipPolyline<T>::GeneratedPlaneSets(ALocale* locale) const {
    for (int i = 0; i < mPlaneSets.Count(); ++i)
        if (mPlaneSets[i] && mPlaneSets[i]->Locale() == locale) return mPlaneSets[i];
    return nullptr;
}

template <class T>
bool ClipPolyline<T>::GeneratedPlaneSets(ListOfFloat4Sets* set) {
    if (!set) return false;
    return mPlaneSets.Append(set);
}

template <class T>
void ClipPolyline<T>::ClearPlaneSets() {
    for (int i = 0; i < mPlaneSets.Count(); ++i) delete mPlaneSets[i];
    mPlaneSets.Clear();
}

template class Polyline<float>;
template class Polyline<double>;
template class ClipPolyline<float>;
template class ClipPolyline<double>;

}  // namespace VRX::Objects
