// Infinite planes: coefficients, box and cylinder tests, the display square
// and its sampling, and the polygon in which a plane cuts a box.

#include "vrx/objects/surfaces/XPlane.h"

#include <climits>
#include <cmath>

#include "../primitives/PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/GeometricTools.h"
#include "vrx/objects/primitives/Polyline.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
XPlane<T>::XPlane() : mCenter{}, mRange(T(0)), mA(T(1)), mB(T(0)), mC(T(0)), mD(T(0)) {}

template <class T>
XPlane<T>::XPlane(T a, T b, T c, T d) : mCenter{}, mRange(T(0)), mA(a), mB(b), mC(c), mD(d) {
    Normalize();
}

template <class T>
XPlane<T>::XPlane(const vec4<T>& v) : XPlane(v.x, v.y, v.z, v.w) {}

template <class T>
XPlane<T>::XPlane(const vec3<T>& normal, T d) : XPlane(normal.x, normal.y, normal.z, d) {}

template <class T>
XPlane<T>::XPlane(const vec3<T>& normal, const vec3<T>& point) : mCenter{}, mRange(T(0)) {
    Set(normal, point);
}

template <class T>
XPlane<T>::XPlane(const XPlane& other)
    : Surface<T>(), mCenter{}, mRange(T(0)), mA(other.mA), mB(other.mB), mC(other.mC), mD(other.mD) {}

template <class T>
XPlane<T>& XPlane<T>::operator=(const XPlane& other) {
    if (this == &other) return *this;
    Surface<T>::operator=(other);
    mWorldBox = other.mWorldBox;
    mCenter = other.mCenter;
    mRange = other.mRange;
    mA = other.mA;
    mB = other.mB;
    mC = other.mC;
    mD = other.mD;
    return *this;
}

VRX_PRIMITIVE_IDENTITY(XPlane, Surface<T>, L"XPlane<float>", L"XPlane<double>")

template <class T>
void XPlane<T>::Set(T a, T b, T c, T d) {
    mA = a;
    mB = b;
    mC = c;
    mD = d;
    Normalize();
}

template <class T>
void XPlane<T>::Set(const vec3<T>& normal, const vec3<T>& point) {
    const vec3<T> n = Normalized(normal);
    mA = n.x;
    mB = n.y;
    mC = n.z;
    mD = -((mA * point.x + mB * point.y) + mC * point.z);
}

template <class T>
void XPlane<T>::SetPointOnPlane(const vec3<T>& p) {
    mD = -((mA * p.x + mB * p.y) + mC * p.z);
}

template <class T>
int XPlane<T>::DominantDirectionIndex() const {
    const T a = std::fabs(mA), b = std::fabs(mB), c = std::fabs(mC);
    if (a >= b) return a >= c ? 0 : 2;
    return b >= c ? 1 : 2;
}

template <class T>
vec3<T> XPlane<T>::GetPointOnPlane() const {
    if (mA == T(0) && mB == T(0) && mC == T(0)) return {};
    switch (DominantDirectionIndex()) {
        case 0: return {-mD / mA, T(0), T(0)};
        case 1: return {T(0), -mD / mB, T(0)};
        default: return {T(0), T(0), -mD / mC};
    }
}

template <class T>
void XPlane<T>::Normalize() {
    const vec3<T> p = GetPointOnPlane();
    const T s = (mB * mB + mA * mA) + mC * mC;
    if (!(s == T(0))) {
        const T inv = T(1) / std::sqrt(s);
        mA *= inv;
        mB *= inv;
        mC *= inv;
    }
    mD = -((mA * p.x + mB * p.y) + mC * p.z);
}

template <class T>
vec3<double> XPlane<T>::GeometryOffset() const {
    return Widen(GetPointOnPlane());
}

template <class T>
int XPlane<T>::FarthestCornerIndex(T a, T b, T c) {
    // Rounded to single precision, so a tiny negative double counts as -0.
    const float fa = float(a), fb = float(b), fc = float(c);
    return (fa < 0.0f ? 0 : 1) + (fb < 0.0f ? 0 : 2) + (fc < 0.0f ? 0 : 4);
}

namespace {

// The plane value at a double corner: products rounded to T, sum in T.
template <class T>
T CornerValue(const XPlane<T>& p, const vec3<double>& q) {
    return ((T(double(p.A()) * q.x) + T(double(p.B()) * q.y)) + T(double(p.C()) * q.z)) + p.D();
}

}  // namespace

template <class T>
bool XPlane<T>::Intersect(SBox3& box) const {
    const int k = FarthestCornerIndex(mA, mB, mC);
    if (CornerValue(*this, box[k]) < T(0)) return false;
    return CornerValue(*this, box[7 - k]) < T(0);
}

template <class T>
bool XPlane<T>::Intersect(T halfHeight, T radius) const {
    vec3<T> nearest, farthest;
    GeometricTools<T>::GetExtremesOfCylinder(halfHeight, radius, PlaneNormal(), nearest, farthest);
    if (Evaluate(farthest) < T(0)) return false;
    return Evaluate(nearest) < T(0);
}

template <class T>
void XPlane<T>::SetWorldBox(SBox3& box) {
    const double cx = (box.mMin.x + box.mMax.x) * 0.5, cy = (box.mMin.y + box.mMax.y) * 0.5,
                 cz = (box.mMin.z + box.mMax.z) * 0.5;
    const float s = float(((double(mA) * cx + double(mB) * cy) + double(mC) * cz) + double(mD));
    const double dx = box.mMax.x - box.mMin.x, dy = box.mMax.y - box.mMin.y, dz = box.mMax.z - box.mMin.z;
    mRange = T(float(std::sqrt((dx * dx + dy * dy) + dz * dz) * 0.5 * 100.0));
    const T st = T(s);
    mCenter = {T(cx - double(mA * st)), T(cy - double(mB * st)), T(cz - double(mC * st))};
    if (&box != &mWorldBox) mWorldBox = box;
}

template <class T>
void XPlane<T>::GetPlaneBoundary(ListOfPoints3D<T>& points) const {
    const T fa = T(float(mA)), fb = T(float(mB)), fc = T(float(mC));
    const T a = std::fabs(mA), b = std::fabs(mB), c = std::fabs(mC);
    int axis;
    if (b > a) axis = c <= a ? 2 : 0;
    else axis = c <= b ? 2 : 1;
    vec3<T> u = axis == 2 ? vec3<T>{-fb, fa, T(0)} : axis == 1 ? vec3<T>{-fc, T(0), fa} : vec3<T>{T(0), -fc, fb};
    u = Normalized(u);
    const vec3<T> w = Normalized(Cross(u, PlaneNormal()));
    points.Append(Add(mCenter, Mul(w, mRange)));
    points.Append(Add(mCenter, Mul(u, mRange)));
    points.Append(Sub(mCenter, Mul(w, mRange)));
    points.Append(Sub(mCenter, Mul(u, mRange)));
}

template <class T>
bool XPlane<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                             APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    ListOfPoints3D<T> square;
    GetPlaneBoundary(square);
    if (square.Count() < 4) return false;
    const int first = vb->VertexCount();
    const bool normals = WantsNormals(vb), tex = WantsTexCoords(vb);
    const int nu = counts[0], nv = counts[1];
    vec3<T> q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = {T(float(double(square[k].x) - o.x)), T(float(double(square[k].y) - o.y)),
                T(float(double(square[k].z) - o.z))};
    const T stepU = T(1) / T(nu - 1), stepV = T(1) / T(nv - 1);
    const vec3<float> n{float(mA), float(mB), float(mC)};
    T v = T(0);
    for (int r = 0; r < nv; ++r, v += stepV) {
        if (std::fabs(v - T(1)) < Tolerance<T>()) v = T(1);
        T u = T(0);
        for (int c = 0; c < nu; ++c, u += stepU) {
            if (std::fabs(u - T(1)) < Tolerance<T>()) u = T(1);
            const vec3<T> left = Add(Mul(q[0], T(1) - v), Mul(q[1], v));
            const vec3<T> right = Add(Mul(q[3], T(1) - v), Mul(q[2], v));
            const vec3<T> p = Add(Mul(left, T(1) - u), Mul(right, u));
            vb->AddPosition(vec3<float>{float(p.x), float(p.y), float(p.z)});
            if (normals) vb->Normal(n);
            if (tex) vb->TexCoord2D(0, float(u), float(v));
        }
    }
    this->ComputeIndexBuffer(nu, nv, first, vb, ib, context);
    return true;
}

namespace {

// Appends the zig-zag of rungs L(t)-R(t) at t = 0, 1, ..., 2k + 1 with L and R
// running from l0 to l1 and r0 to r1 over [0, m]; nothing when m is zero, not
// finite, or asks for more points than a list holds.
template <class T>
bool Rungs(const vec3<T>& l0, const vec3<T>& l1, const vec3<T>& r0, const vec3<T>& r1, T m,
           ListOfPoints3D<T>& out) {
    if (!(m > T(0)) || !std::isfinite(m)) return false;
    const double pairs = std::floor(double(m) / 2.0) + 1.0;
    if (pairs * 4.0 > double(INT_MAX / int(sizeof(vec3<T>)))) return false;
    const long long n = (long long)pairs;
    const vec3<T> dl = Sub(l1, l0), dr = Sub(r1, r0);
    auto at = [m](const vec3<T>& o, const vec3<T>& d, long long tau) { return Add(o, Mul(d, T(tau) / m)); };
    for (long long i = 0; i < n; ++i) {
        const long long t = 2 * i;
        out.Append(at(l0, dl, t));
        out.Append(at(r0, dr, t));
        out.Append(at(r0, dr, t + 1));
        out.Append(at(l0, dl, t + 1));
    }
    return true;
}

template <class T>
T Length(const vec3<T>& v) {
    return std::sqrt(Dot(v, v));
}

}  // namespace

template <class T>
void XPlane<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    ListOfPoints3D<T> p;
    GetPlaneBoundary(p);
    if (p.Count() < 4) return;
    ListOfPoints3D<T> pts;
    if (Rungs(p[0], p[1], p[3], p[2], Length(Sub(p[0], p[1])) / T(200), pts))
        curves.Append(new Polyline<T>(pts, false));
    pts.Clear();
    if (Rungs(p[0], p[3], p[1], p[2], Length(Sub(p[3], p[2])) / T(200), pts))
        curves.Append(new Polyline<T>(pts, false));
}

template <class T>
void XPlane<T>::IntersectWithBox(SBox3& box, ListOfPoints3D<T>& out) {
    const T eps = Tolerance<T>();
    const vec3<double>& lo = box.mMin;
    const vec3<double>& hi = box.mMax;
    // Corners 0-3 round the face y = min, 4-7 above them round y = max.
    static const int kBits[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                    {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};
    vec3<T> corner[8];
    T value[8];
    int on[8], pos[8], neg[8], nOn = 0, nPos = 0, nNeg = 0;
    for (int i = 0; i < 8; ++i) {
        corner[i] = {T(kBits[i][0] ? hi.x : lo.x), T(kBits[i][1] ? hi.y : lo.y), T(kBits[i][2] ? hi.z : lo.z)};
        value[i] = Evaluate(corner[i]);
        if (std::fabs(value[i]) < eps) on[nOn++] = i;
        else if (value[i] > T(0)) pos[nPos++] = i;
        else neg[nNeg++] = i;
    }
    if (nPos > 0 && nNeg > 0) {
        vec3<T> w[20];
        int nw = 0;
        for (int i = 0; i < nOn; ++i) w[nw++] = corner[on[i]];
        for (int i = 0; i < nPos; ++i) {
            for (int j = 0; j < nNeg; ++j) {
                const vec3<T>& P = corner[pos[i]];
                const vec3<T>& N = corner[neg[j]];
                const int agree = (std::fabs(P.x - N.x) < eps) + (std::fabs(P.y - N.y) < eps) +
                                  (std::fabs(P.z - N.z) < eps);
                if (agree < 2) continue;
                const T t = value[neg[j]] / (((N.x - P.x) * mA + (N.y - P.y) * mB) + (N.z - P.z) * mC);
                w[nw++] = Add(Mul(P, t), Mul(N, T(1) - t));
            }
        }
        if (nw == 0) return;
        // Face planes: y max, y min, x max, x min, z max, z min.
        const int faceAxis[6] = {1, 1, 0, 0, 2, 2};
        const double faceValue[6] = {hi.y, lo.y, hi.x, lo.x, hi.z, lo.z};
        auto face = [&](int f, const vec3<T>& p) {
            const double c = faceAxis[f] == 0 ? double(p.x) : faceAxis[f] == 1 ? double(p.y) : double(p.z);
            return c - faceValue[f];
        };
        out.Append(w[0]);
        for (int j = 0; j + 1 < nw; ++j) {
            bool found = false;
            for (int f = 0; f < 6 && !found; ++f) {
                if (!(std::fabs(face(f, w[j])) < double(eps))) continue;
                if (j > 0 && face(f, w[j - 1]) == 0.0) continue;
                for (int k = j + 1; k < nw; ++k) {
                    if (std::fabs(face(f, w[k])) < double(eps)) {
                        out.Append(w[k]);
                        const vec3<T> tmp = w[k];
                        w[k] = w[j + 1];
                        w[j + 1] = tmp;
                        found = true;
                        break;
                    }
                }
            }
        }
        return;
    }
    if (nOn != 4) return;
    // The plane holds a face: the corner differing from the first in two
    // coordinates is its diagonal.
    auto differ = [&](int a, int b) {
        return (kBits[a][0] != kBits[b][0]) + (kBits[a][1] != kBits[b][1]) + (kBits[a][2] != kBits[b][2]);
    };
    int diag = -1;
    for (int i = 1; i < 4; ++i)
        if (differ(on[0], on[i]) == 2) diag = i;
    if (diag < 0) return;
    int rest[2], nr = 0;
    for (int i = 1; i < 4; ++i)
        if (i != diag) rest[nr++] = i;
    out.Append(corner[on[0]]);
    out.Append(corner[on[rest[0]]]);
    out.Append(corner[on[diag]]);
    out.Append(corner[on[rest[1]]]);
}

template class XPlane<float>;
template class XPlane<double>;

}  // namespace VRX::Objects
