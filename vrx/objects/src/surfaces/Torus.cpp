// Tori: model matrix, sampling with the torus's own connectivity, outline
// circles and the sphere tests.

#include "vrx/objects/surfaces/Torus.h"

#include <cmath>
#include <vector>

#include "SurfaceMath.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
Torus<T>::Torus() : mCenter{}, mMajor(0), mMinor(0), mAxis{T(0), T(0), T(1)} {}

template <class T>
Torus<T>::Torus(const vec3<T>& centre, T major, T minor, const vec3<T>& axis)
    : mCenter(centre), mMajor(std::fabs(major)), mMinor(std::fabs(minor)), mAxis(axis) {}

template <class T>
Torus<T>::Torus(const vec3<T>& centre, T major, T minor) : Torus(centre, major, minor, vec3<T>{T(0), T(0), T(1)}) {}

template <class T>
Torus<T>& Torus<T>::operator=(const Torus& other) {
    if (this == &other) return *this;
    mCenter = other.mCenter;
    mMajor = other.mMajor;
    mMinor = other.mMinor;
    mAxis = other.mAxis;
    this->SamplingCountU(other.SamplingCountU());
    this->SamplingCountV(other.SamplingCountV());
    return *this;
}

VRX_PRIMITIVE_IDENTITY(Torus, Surface<T>, L"Torus<float>", L"Torus<double>")

template <class T>
mat4<T> Torus<T>::ModelMatrix() const {
    mat4<T> m = mat4<T>::Identity();
    // A rotation needs the unit axis (a unit axis passes unchanged).
    const vec3<T> a = Normalized(mAxis);
    vec3<T> k{-a.y, a.x, T(0)};
    const T s = std::sqrt(a.x * a.x + a.y * a.y), g = a.z;
    if (!(k.x == T(0) && k.y == T(0))) {
        k = Normalized(k);
        const T c = T(1) - g;
        m(0, 0) = k.x * k.x * c + g;
        m(0, 1) = k.x * k.y * c + k.z * s;
        m(0, 2) = k.x * k.z * c - k.y * s;
        m(1, 0) = k.y * k.x * c - k.z * s;
        m(1, 1) = k.y * k.y * c + g;
        m(1, 2) = k.y * k.z * c + k.x * s;
        m(2, 0) = k.z * k.x * c + k.y * s;
        m(2, 1) = k.z * k.y * c - k.x * s;
        m(2, 2) = k.z * k.z * c + g;
    }
    m(3, 0) = mCenter.x;
    m(3, 1) = mCenter.y;
    m(3, 2) = mCenter.z;
    return m;
}

namespace {

template <class T>
vec3<T> Apply(const mat4<T>& m, const vec3<T>& p) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
            p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)};
}

}  // namespace

template <class T>
vec3<T> Torus<T>::EvaluatePosition(const vec2<T>& uv) const {
    const double phi = double(uv.x) * kTwoPi, theta = double(uv.y) * kTwoPi;
    const double rho = double(mMajor) + double(mMinor) * std::cos(theta);
    const vec3<T> p{T(rho * std::cos(phi)), T(rho * std::sin(phi)), T(double(mMinor) * std::sin(theta))};
    return Apply(ModelMatrix(), p);
}

template <class T>
vec3<T> Torus<T>::EvaluatePosition(const vec2<T>& uv, int, ListOfPoints3D<T>& derivatives) const {
    derivatives.Clear();
    return EvaluatePosition(uv);
}

template <class T>
vec3<double> Torus<T>::GeometryOffset() const {
    return Widen(mCenter);
}

template <class T>
SBox3 Torus<T>::BoundingBox() const {
    const mat4<T> m = ModelMatrix();
    const T e = mMajor + mMinor, r = mMinor;
    vec3<T> pts[8];
    const T xy[4][2] = {{e, e}, {e, -e}, {-e, -e}, {-e, e}};
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 4; ++i) pts[z * 4 + i] = Apply(m, vec3<T>{xy[i][0], xy[i][1], z == 0 ? -r : r});
    SBox3 box;
    box.IncludePoints(8, pts);
    return box;
}

template <class T>
bool Torus<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                            APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2) return false;
    const int nU = counts[0] < 3 ? 3 : counts[0], nV = counts[1] < 3 ? 3 : counts[1];
    if ((long long)nU * nV > (1LL << 30)) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    const bool normals = WantsNormals(vb);
    const mat4<T> M = ModelMatrix();
    const ParamInterval<T> iu = this->IntervalU(), iv = this->IntervalV();
    const T ua = iu.Lower(), ub = iu.Upper(), va = iv.Lower(), vb2 = iv.Upper();
    const double dPhi = double(ub - ua) * kTwoPi / double(nU - 1), dTheta = double(vb2 - va) * kTwoPi / double(nV - 1);
    const T cd = T(std::cos(dPhi)), sd = T(std::sin(dPhi));
    const double phiS = double(ua) * kTwoPi;
    const bool seam = ub - ua == T(1);
    const int first = vb->VertexCount();
    std::vector<vec3<T>> spine(static_cast<size_t>(nU));
    {
        T x = T(double(mMajor) * std::cos(phiS)), y = T(double(mMajor) * std::sin(phiS));
        for (int j = 0; j < nU; ++j) {
            spine[size_t(j)] = Apply(M, vec3<T>{x, y, T(0)});
            const T nx = cd * x - sd * y, ny = cd * y + sd * x;
            x = nx;
            y = ny;
        }
    }
    for (int k = 0; k < nV; ++k) {
        const double theta = double(va) * kTwoPi + k * dTheta;
        const T rho = T(double(mMajor) + double(mMinor) * std::cos(theta)), z = T(double(mMinor) * std::sin(theta));
        T x = T(double(rho) * std::cos(phiS)), y = T(double(rho) * std::sin(phiS));
        vec3<T> first0{};
        for (int j = 0; j < nU; ++j) {
            vec3<T> P = Apply(M, vec3<T>{x, y, z});
            if (j == 0) first0 = P;
            if (seam && j == nU - 1) P = first0;
            Emit(vb, P, o);
            if (normals) {
                const vec3<T> n = Normalized(Sub(P, spine[size_t(j)]));
                vb->Normal(vec3<float>{float(n.x), float(n.y), float(n.z)});
            }
            const T nx = cd * x - sd * y, ny = cd * y + sd * x;
            x = nx;
            y = ny;
        }
    }
    const bool lines = context && context->TessellateMode() == kTessellateLines;
    if (ib) {
        const bool flip = (context ? context->IsLeftHanded() : GlobalPrimitiveSetting::mIsLeftHanded) !=
                          ObjModel::mFrontIsCCW;
        for (int r = 0; r <= nV - 2; ++r)
            for (int c = 0; c <= nU - 2; ++c) {
                const int a = first + r * nU + c, b = a + 1, e = a + nU, d = e + 1;
                if (lines) {
                    const int pairs[3][2] = {{a, b}, {a, d}, {a, e}};
                    for (const auto& p : pairs) {
                        ib->AddIndex(p[0]);
                        ib->AddIndex(p[1]);
                    }
                    if (c == nU - 2) {
                        ib->AddIndex(d);
                        ib->AddIndex(b);
                    }
                    if (r == nV - 2) {
                        ib->AddIndex(e);
                        ib->AddIndex(d);
                    }
                } else if (flip) {
                    ib->AddTriangle(a, d, e);
                    ib->AddTriangle(a, b, d);
                } else {
                    ib->AddTriangle(a, e, d);
                    ib->AddTriangle(a, d, b);
                }
            }
        ib->SetPrimitiveType(lines ? kLineList : kTriangleList);
    }
    return true;
}

template <class T>
void Torus<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    const mat4<T> m = ModelMatrix();
    // Circles given in the own frame, carried to the world.
    auto add = [&](const vec3<T>& c, T radius, const vec3<T>& n) {
        const vec3<T> origin = Apply(m, vec3<T>{});
        const vec3<T> wn = Sub(Apply(m, n), origin);
        curves.Append(new Circle<T>(Apply(m, c), radius, wn));
    };
    const T R = mMajor, r = mMinor;
    const vec3<T> z{T(0), T(0), T(1)};
    add({}, std::fabs(R - r), z);
    add({}, R + r, z);
    add({T(0), T(0), r}, R, z);
    add({T(0), T(0), -r}, R, z);
    add({R, T(0), T(0)}, r, {T(0), T(1), T(0)});
    add({-R, T(0), T(0)}, r, {T(0), T(1), T(0)});
    add({T(0), R, T(0)}, r, {T(1), T(0), T(0)});
    add({T(0), -R, T(0)}, r, {T(1), T(0), T(0)});
}

template <class T>
vec3<T> Torus<T>::Radial(const vec3<T>& d) const {
    const vec3<T> a = Normalized(mAxis);
    const vec3<T> g = Sub(d, Mul(a, Dot(a, d)));
    if (Dot(g, g) > T(0)) return Normalized(g);
    // On the axis every point of the major circle is equally near: take any
    // direction perpendicular to the axis.
    vec3<T> p = Cross(a, vec3<T>{T(1), T(0), T(0)});
    if (NearZero(p)) p = Cross(a, vec3<T>{T(0), T(1), T(0)});
    return Normalized(p);
}

template <class T>
bool Torus<T>::Intersect(const Sphere<T>& s) const {
    const vec3<T> d = Sub(s.Center(), mCenter);
    const vec3<T> q = Sub(d, Mul(Radial(d), mMajor));
    const T lim = mMinor + s.Radius();
    return !(Dot(q, q) > lim * lim);
}

template <class T>
bool Torus<T>::ContainedIn(const Sphere<T>& s) const {
    const vec3<T> d = Sub(s.Center(), mCenter);
    const vec3<T> q = Add(d, Mul(Radial(d), mMajor + mMinor));
    return !(Dot(q, q) > s.Radius() * s.Radius());
}

template class Torus<float>;
template class Torus<double>;

}  // namespace VRX::Objects
