// Solids and oriented boxes.

#include "vrx/objects/surfaces/Box.h"

#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Polyline.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
UString* ASolid<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"ASolid<float>" : L"ASolid<double>");
    return id;
}

template <class T>
IBaseInterface* ASolid<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return APrimitive::GetInterface(name);
}

template <class T>
UString* ASolid<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
bool ASolid<T>::ActiveSamplingCount(ListOfInts& counts, APrimitiveContext*) {
    counts.Clear();
    counts.Append(mSamplingCount.x);
    counts.Append(mSamplingCount.y);
    counts.Append(mSamplingCount.z);
    return true;
}

template <class T>
EPrimitiveType ASolid<T>::PrimitiveType(APrimitiveContext* context) const {
    return context && context->TessellateMode() == kTessellateLines ? kLineList : kTriangleList;
}

template <class T>
Box<T>::Box() : mCenter{}, mLength{T(1), T(1), T(1)} {
    const ADevMatrix& id = SharedMatrix::Identity()->mMatrix;
    for (int i = 0; i < 3; ++i) mAxes[i] = {T(id[4 * i]), T(id[4 * i + 1]), T(id[4 * i + 2])};
    this->Name(InterfaceID());
}

template <class T>
Box<T>::Box(const vec3<T>& centre, const vec3<T>* axes, const T* lengths) : mCenter(centre) {
    for (int i = 0; i < 3; ++i) {
        mAxes[i] = axes ? axes[i] : vec3<T>{};
        mLength[i] = lengths ? lengths[i] : T(0);
    }
    NormalizeAxes();
    this->Name(InterfaceID());
}

template <class T>
Box<T>::Box(const vec3<T>& centre, const vec3<T>& axisX, const vec3<T>& axisY, const vec3<T>& axisZ, T lengthX,
            T lengthY, T lengthZ)
    : mCenter(centre), mAxes{axisX, axisY, axisZ}, mLength{lengthX, lengthY, lengthZ} {
    NormalizeAxes();
    this->Name(InterfaceID());
}

template <class T>
Box<T>& Box<T>::operator=(const Box& other) {
    if (this == &other) return *this;
    mCenter = other.mCenter;
    for (int i = 0; i < 3; ++i) {
        mAxes[i] = other.mAxes[i];
        mLength[i] = other.mLength[i];
    }
    return *this;
}

template <class T>
UString* Box<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"Box<float>" : L"Box<double>");
    return id;
}

template <class T>
IBaseInterface* Box<T>::GetInterface(UString* name) {
    if (name == InterfaceID() || name == ASolid<T>::InterfaceID()) return this;
    return APrimitive::GetInterface(name);
}

template <class T>
UString* Box<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
void Box<T>::NormalizeAxes() {
    for (auto& a : mAxes) a = Normalized(a);
    if (Dot(Cross(mAxes[0], mAxes[1]), mAxes[2]) < T(0)) mAxes[2] = Mul(mAxes[2], T(-1));
}

template <class T>
void Box<T>::Axes(const vec3<T>* three) {
    if (!three) return;
    for (int i = 0; i < 3; ++i) mAxes[i] = three[i];
    NormalizeAxes();
}

template <class T>
void Box<T>::Axes(const vec3<T>& x, const vec3<T>& y, const vec3<T>& z) {
    mAxes[0] = x;
    mAxes[1] = y;
    mAxes[2] = z;
    NormalizeAxes();
}

template <class T>
void Box<T>::Length(const T* three) {
    if (!three) return;
    for (int i = 0; i < 3; ++i) mLength[i] = three[i];
}

template <class T>
void Box<T>::Length(T x, T y, T z) {
    mLength[0] = x;
    mLength[1] = y;
    mLength[2] = z;
}

template <class T>
vec3<T> Box<T>::Transform(const vec3<T>& v) const {
    return Add(Add(Mul(mAxes[0], v.x), Mul(mAxes[1], v.y)), Mul(mAxes[2], v.z));
}

template <class T>
void Box<T>::Corners(vec3<T>* out) const {
    const vec3<T> a = Mul(mAxes[0], mLength[0]), b = Mul(mAxes[1], mLength[1]), d = Mul(mAxes[2], mLength[2]);
    static const int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        out[i] = Add(Add(Add(mCenter, Mul(a, T(kSigns[i][0]))), Mul(b, T(kSigns[i][1]))), Mul(d, T(kSigns[i][2])));
}

template <class T>
void Box<T>::GetVertices(ListOfPoints3D<T>& corners) const {
    vec3<T> c[8];
    Corners(c);
    corners.Clear();
    for (const auto& p : c) corners.Append(p);
}

template <class T>
SBox3 Box<T>::BoundingBox() const {
    vec3<T> c[8];
    Corners(c);
    SBox3 box;
    box.IncludePoints(8, c);
    return box;
}

template <class T>
vec3<double> Box<T>::GeometryOffset() const {
    return Widen(mCenter);
}

template <class T>
bool Box<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                          APrimitiveContext* context) const {
    if (!vb) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    AutoPtr<APrimitiveContext> clone(context ? static_cast<APrimitiveContext*>(context->Clone())
                                             : new APrimitiveContext());
    clone->Offset(o);
    clone->mOffsetActive = true;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const vec3<T> U = Mul(mAxes[j], T(2) * mLength[j]), V = Mul(mAxes[k], T(2) * mLength[k]);
        const vec3<T> half = Mul(Add(U, V), T(0.5));
        const vec3<T> out = Mul(mAxes[i], mLength[i]);
        for (int side = 0; side < 2; ++side) {
            const vec3<T> corner = Sub(side == 0 ? Add(mCenter, out) : Sub(mCenter, out), half);
            BoundedPlane<T> face(corner, U, V, side == 0 ? mAxes[i] : Mul(mAxes[i], T(-1)));
            face.SetSharable(false);
            face.SamplePoints(vb, ib, counts, clone);
        }
    }
    return true;
}

template <class T>
void Box<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    vec3<T> c[8];
    Corners(c);
    static const int kLoops[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& loop : kLoops) {
        ListOfPoints3D<T> pts;
        for (int k : loop) pts.Append(c[k]);
        curves.Append(new Polyline<T>(pts, true));
    }
}

template <class T>
bool Box<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) {
    if (!matrix) return true;
    auto* ref = reference ? static_cast<Box<T>*>(reference->GetInterface(InterfaceID())) : nullptr;
    if (!ref) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<double> o = this->ActiveGeometryOffset(context), oRef = ref->GeometryOffset();
    WriteModelMatrix(matrix, Mul(mAxes[0], mLength[0]), Mul(mAxes[1], mLength[1]), Mul(mAxes[2], mLength[2]), mCenter,
                     o, ref->mCenter, oRef);
    return true;
}

template <class T>
bool Box<T>::Intersect(const Ray<T>& ray, T& t0, T& t1) const {
    const T K = T(6981463572480.0f);
    t0 = -K;
    t1 = K;
    const vec3<T> toCentre = Sub(mCenter, ray.Origin());
    for (int i = 0; i < 3; ++i) {
        const T e = Dot(mAxes[i], toCentre), f = Dot(mAxes[i], ray.Direction()), l = mLength[i];
        if (std::fabs(f) > Tolerance<T>()) {
            const T inv = T(1) / f;
            const T ta = (e + l) * inv, tb = (e - l) * inv;
            const T lo = std::fmin(ta, tb), hi = std::fmax(ta, tb);
            if (lo > t0) t0 = lo;
            if (hi < t1) t1 = hi;
            if (t0 > t1 || t1 < T(0)) return false;
        } else if (e < -l || e > l) {
            return false;
        }
    }
    return true;
}

namespace {

template <class T>
SBox3 LocalBox(const T* l) {
    return SBox3({-double(l[0]), -double(l[1]), -double(l[2])}, {double(l[0]), double(l[1]), double(l[2])});
}

}  // namespace

template <class T>
bool Box<T>::Intersect(const Sphere<T>& s) const {
    const vec3<T> d = Sub(s.Center(), mCenter);
    const Sphere<T> local(vec3<T>{Dot(mAxes[0], d), Dot(mAxes[1], d), Dot(mAxes[2], d)}, s.Radius());
    SBox3 box = LocalBox(mLength);
    return local.Intersect(box);
}

template <class T>
bool Box<T>::ContainedIn(const Sphere<T>& s) const {
    const vec3<T> d = Sub(s.Center(), mCenter);
    const Sphere<T> local(vec3<T>{Dot(mAxes[0], d), Dot(mAxes[1], d), Dot(mAxes[2], d)}, s.Radius());
    SBox3 box = LocalBox(mLength);
    return local.Contain(box);
}

template <class T>
bool Box<T>::Intersect(const SBox3& box) const {
    if (box.IsEmpty()) return false;
    vec3<T> t, h;
    for (int k = 0; k < 3; ++k) {
        const double m = (Comp(box.mMin, k) + Comp(box.mMax, k)) / 2;
        Comp(h, k) = T((Comp(box.mMax, k) - Comp(box.mMin, k)) / 2);
        Comp(t, k) = T(double(Comp(mCenter, k)) - m);
    }
    const T* l = mLength;
    auto separated = [&](const vec3<T>& L, T rBox, T rAabb) { return std::fabs(Dot(t, L)) > rBox + rAabb; };
    // World axes.
    for (int p = 0; p < 3; ++p) {
        T rBox = 0;
        for (int k = 0; k < 3; ++k) rBox += l[k] * std::fabs(Comp(mAxes[k], p));
        vec3<T> L{};
        Comp(L, p) = T(1);
        if (separated(L, rBox, Comp(h, p))) return false;
    }
    // Box axes.
    for (int i = 0; i < 3; ++i) {
        T rAabb = 0;
        for (int q = 0; q < 3; ++q) rAabb += Comp(h, q) * std::fabs(Comp(mAxes[i], q));
        if (separated(mAxes[i], l[i], rAabb)) return false;
    }
    // Products e_p x A_i.
    for (int p = 0; p < 3; ++p) {
        vec3<T> e{};
        Comp(e, p) = T(1);
        const int q = (p + 1) % 3, r = (p + 2) % 3;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, m = (i + 2) % 3;
            const T rBox = l[j] * std::fabs(Comp(mAxes[m], p)) + l[m] * std::fabs(Comp(mAxes[j], p));
            const T rAabb = Comp(h, q) * std::fabs(Comp(mAxes[i], r)) + Comp(h, r) * std::fabs(Comp(mAxes[i], q));
            if (separated(Cross(e, mAxes[i]), rBox, rAabb)) return false;
        }
    }
    return true;
}

template <class T>
bool Box<T>::ContainedIn(SBox3& box) const {
    if (box.IsEmpty()) return false;
    vec3<T> c[8];
    Corners(c);
    for (const auto& p : c)
        for (int k = 0; k < 3; ++k) {
            const double x = double(Comp(p, k));
            if (!(Comp(box.mMin, k) <= x && x <= Comp(box.mMax, k))) return false;
        }
    return true;
}

template class ASolid<float>;
template class ASolid<double>;
template class Box<float>;
template class Box<double>;

}  // namespace VRX::Objects
