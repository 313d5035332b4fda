// Spheres: sampling, model matrix, outline curves and the sphere tests.

#include "vrx/objects/surfaces/Sphere.h"

#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
Sphere<T>::Sphere() : mRadius(T(1)), mCenter{} {
    this->Name(InterfaceID());
}

template <class T>
Sphere<T>::Sphere(const vec3<T>& centre, T radius) : mRadius(radius < T(0) ? -radius : radius), mCenter(centre) {
    this->Name(InterfaceID());
}

VRX_PRIMITIVE_IDENTITY(Sphere, Surface<T>, L"Sphere<float>", L"Sphere<double>")

template <class T>
SBox3 Sphere<T>::BoundingBox() const {
    const vec3<T> lo{mCenter.x - mRadius, mCenter.y - mRadius, mCenter.z - mRadius};
    const vec3<T> hi{mCenter.x + mRadius, mCenter.y + mRadius, mCenter.z + mRadius};
    return SBox3(Widen(lo), Widen(hi));
}

template <class T>
vec3<double> Sphere<T>::GeometryOffset() const {
    return Widen(mCenter);
}

namespace {

template <class T>
vec3<float> Direction(T u, T v) {
    const double phi = double(u) * 6.283185307179586, theta = double(v) * 3.141592653589793;
    return {float(std::cos(phi) * std::sin(theta)), float(std::sin(phi) * std::sin(theta)), float(std::cos(theta))};
}

}  // namespace

template <class T>
vec3<T> Sphere<T>::EvaluatePosition(const vec2<T>& uv) const {
    const vec3<float> d = Direction(uv.x, uv.y);
    return {mCenter.x + mRadius * T(d.x), mCenter.y + mRadius * T(d.y), mCenter.z + mRadius * T(d.z)};
}

template <class T>
vec3<T> Sphere<T>::EvaluatePosition(const vec2<T>& uv, int, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    return EvaluatePosition(uv);
}

template <class T>
bool Sphere<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                             APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2) return false;
    const int nU = counts[0] < 3 ? 3 : counts[0], nV = counts[1] < 3 ? 3 : counts[1];
    if ((long long)nU * nV > (1LL << 30)) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    const ParamInterval<T> iu = this->IntervalU(), iv = this->IntervalV();
    const T ua = iu.Lower(), ub = iu.Upper(), va = iv.Lower(), vb2 = iv.Upper();
    const bool normals = WantsNormals(vb);
    const bool seam = ub - ua == T(1);
    // The float instance rounds the starts and steps to float and forms the
    // angles in float; the double one stays in double.
    const T phiS = T(double(ua) * kTwoPi), thetaS = T(double(va) * kPi);
    const T dPhi = T(double(ub - ua) * kTwoPi / double(nU - 1)), dTheta = T(double(vb2 - va) * kPi / double(nV - 1));
    const int first = vb->VertexCount();
    for (int j = 0; j < nV; ++j) {
        const T theta = T(j) * dTheta + thetaS;
        const T ct = T(std::cos(double(theta))), st = T(std::sin(double(theta)));
        for (int i = 0; i < nU; ++i) {
            const T phi = (seam && i == nU - 1) ? phiS : T(i) * dPhi + phiS;
            const T x = T(std::cos(double(phi))) * st, y = T(std::sin(double(phi))) * st;
            const vec3<T> p{x * mRadius + mCenter.x, y * mRadius + mCenter.y, mRadius * ct + mCenter.z};
            Emit(vb, p, o);
            if (normals) vb->Normal(vec3<float>{float(x), float(y), float(ct)});
        }
    }
    if (ib) ib->SetPrimitiveType(this->PrimitiveType(context));
    this->ComputeIndexBuffer(nU, nV, first, vb, ib, context);
    return true;
}

template <class T>
bool Sphere<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) {
    if (!matrix) return true;
    auto* ref = reference ? static_cast<Sphere<T>*>(reference->GetInterface(InterfaceID())) : nullptr;
    if (!ref || !(ref->mRadius != T(0)) || !std::isfinite(double(ref->mRadius))) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<double> o = this->ActiveGeometryOffset(context), oRef = ref->GeometryOffset();
    const T s = T(float(mRadius / ref->mRadius));
    WriteModelMatrix(matrix, vec3<T>{s, 0, 0}, vec3<T>{0, s, 0}, vec3<T>{0, 0, s}, mCenter, o, ref->mCenter, oRef);
    return true;
}

template <class T>
void Sphere<T>::GetSampleCurves(ListOfCurves<T>& curves, int count) const {
    curves.Clear();
    const int n = count < 0 ? 0 : count;
    const T r = mRadius;
    if (n >= 1) {
        const T h = T(2) * r / T(n + 1);
        for (int i = 1; i <= n; ++i) {
            const T b = r - T(i) * h;
            const T rad = T(std::sqrt(std::fmax(0.0, double(r * r - b * b))));
            curves.Append(new Circle<T>(vec3<T>{mCenter.x, mCenter.y, mCenter.z + b}, rad, vec3<T>{0, 0, 1}));
        }
    }
    curves.Append(new Circle<T>(mCenter, r, vec3<T>{0, 1, 0}));
    if (n >= 2) {
        const double alpha = kPi / double(n);
        const T s = T(float(std::sin(alpha))), k = T(float(std::cos(alpha)));
        T x = 0, y = 1;
        for (int i = 0; i < n - 1; ++i) {
            const T nx = k * x - s * y, ny = s * x + k * y;
            x = nx;
            y = ny;
            curves.Append(new Circle<T>(mCenter, r, vec3<T>{x, y, T(0)}));
        }
    }
}

template <class T>
bool Sphere<T>::Intersect(const Ray<T>& ray, T& t0, T& t1) const {
    // The foot of the centre on the ray's line (its ClosestPointTo).
    const vec3<T>& o = ray.Origin();
    const vec3<T>& d = ray.Direction();
    const T t = Dot(Sub(mCenter, o), d);
    const vec3<T> q = Sub(Add(o, Mul(d, t)), mCenter);
    const T disc = mRadius * mRadius - Dot(q, q);
    if (!(disc >= Tolerance<T>())) return false;
    const T root = std::sqrt(disc);
    t0 = t - root;
    t1 = t + root;
    return t1 >= T(0);
}

template <class T>
int Sphere<T>::Intersect(const Sphere& other) const {
    const vec3<T> d = Sub(mCenter, other.mCenter);
    const T d2 = Dot(d, d), r = mRadius, R = other.mRadius;
    if (d2 > (r + R) * (r + R)) return 0;
    if (d2 > (r - R) * (r - R)) return 1;
    return r > R ? 2 : 3;
}

template <class T>
bool Sphere<T>::Intersect(const XPlane<T>& plane) const {
    return mRadius >= std::fabs(plane.A() * mCenter.x + plane.B() * mCenter.y + plane.C() * mCenter.z + plane.D());
}

template <class T>
bool Sphere<T>::Intersect(SBox3& box) const {
    if (box.IsEmpty()) return false;
    const T lo[3] = {T(box.mMin.x), T(box.mMin.y), T(box.mMin.z)};
    const T hi[3] = {T(box.mMax.x), T(box.mMax.y), T(box.mMax.z)};
    const T c[3] = {mCenter.x, mCenter.y, mCenter.z};
    T sum = 0;
    for (int k = 0; k < 3; ++k) {
        if (c[k] < lo[k]) sum += (c[k] - lo[k]) * (c[k] - lo[k]);
        else if (c[k] > hi[k]) sum += (c[k] - hi[k]) * (c[k] - hi[k]);
    }
    return !(sum > mRadius * mRadius);
}

template <class T>
bool Sphere<T>::ContainedIn(SBox3& box) const {
    const T c[3] = {mCenter.x, mCenter.y, mCenter.z};
    const double lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z}, hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
    for (int k = 0; k < 3; ++k)
        if (!(lo[k] <= double(c[k] - mRadius) && double(c[k] + mRadius) <= hi[k])) return false;
    return true;
}

template <class T>
bool Sphere<T>::Contain(SBox3& box) const {
    const T c[3] = {mCenter.x, mCenter.y, mCenter.z};
    const double lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z}, hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
    T sum = 0;
    for (int k = 0; k < 3; ++k) {
        const T mid = T((lo[k] + hi[k]) / 2);
        const T far = c[k] >= mid ? T(lo[k]) : T(hi[k]);
        const T e = c[k] - far;
        sum += e * e;
    }
    return mRadius * mRadius > sum;
}

template <class T>
bool Sphere<T>::Intersect(T halfHeight, T cylinderRadius) const {
    const T rho = std::sqrt(mCenter.x * mCenter.x + mCenter.y * mCenter.y);
    T sum = rho > cylinderRadius ? (rho - cylinderRadius) * (rho - cylinderRadius) : T(0);
    const T az = std::fabs(mCenter.z);
    if (az > halfHeight) sum += (az - halfHeight) * (az - halfHeight);
    return !(mRadius * mRadius < sum);
}

template <class T>
bool Sphere<T>::ContainedIn(T halfHeight, T cylinderRadius) const {
    const T rho = std::sqrt(mCenter.x * mCenter.x + mCenter.y * mCenter.y);
    if (rho + mRadius > cylinderRadius || mRadius + std::fabs(mCenter.z) > halfHeight) return false;
    return true;
}

template class Sphere<float>;
template class Sphere<double>;

}  // namespace VRX::Objects
