// The single-precision device matrix, its builders, and the statics of the
// shared matrix.

#include "vrx/objects/primitives/ADevMatrix.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "PrimitiveConstants.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Objects {

ADevMatrix::ADevMatrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

ADevMatrix::ADevMatrix(const float values[16]) { std::memcpy(m, values, sizeof m); }

ADevMatrix::ADevMatrix(const ADevMatrix& other) : HeapOperators(), IClone() { std::memcpy(m, other.m, sizeof m); }

ADevMatrix& ADevMatrix::operator=(const ADevMatrix& other) {
    std::memcpy(m, other.m, sizeof m);
    return *this;
}

IClone* ADevMatrix::Clone() const { return new ADevMatrix(*this); }

ADevMatrix ADevMatrix::Invert(const ADevMatrix& matrix) {
    // The adjugate over the determinant, in single precision. The cofactors
    // are built from the twelve 2x2 minors of the upper and lower row pairs,
    // each formed once.
    const float* a = matrix.m;
    const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const float k = 1.0f / det;  // no singularity test: a zero determinant gives non-finite elements
    ADevMatrix r;
    float* b = r.m;
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    return r;
}


ADevMatrix* ADevMatrix::mIdentity = nullptr;
ADevMatrix* ADevMatrix::mZeroMtx = nullptr;

namespace {

// Publishes a new matrix into the slot once; a losing racer deletes its own.
ADevMatrix* MakeShared(ADevMatrix*& slot, bool zero) {
    ADevMatrix* current = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
    if (current) return current;
    ADevMatrix* made = new ADevMatrix();
    if (zero) made->m[0] = made->m[5] = made->m[10] = made->m[15] = 0.0f;
    ADevMatrix* expected = nullptr;
    if (__atomic_compare_exchange_n(&slot, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
    delete made;
    return expected;
}

template <class T>
T Dot(const vec3<T>& a, const vec3<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class T>
vec3<T> Cross(const vec3<T>& a, const vec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
void NormalizeIfNonZero(vec3<T>& v) {
    const T sq = Dot(v, v);
    if (sq != T(0)) {
        const T len = static_cast<T>(std::sqrt(static_cast<double>(sq)));
        v = {v.x / len, v.y / len, v.z / len};
    }
}

// The far plane of a projection: at least near + 1e-6, and above near even
// where adding 1e-6 rounds back to near, so that 1 / (far - near) stays finite.
template <class T>
T FarPlane(T nearZ, T farZ) {
    T lowest = nearZ + Prim::Tolerance<T>();
    if (!(lowest > nearZ) && std::isfinite(nearZ)) lowest = std::nextafter(nearZ, std::numeric_limits<T>::infinity());
    return farZ < lowest ? lowest : farZ;
}

// One pair of orthographic bounds from the translation g and scale s.
template <class T>
void OrthoPair(T g, T s, T& low, T& high) {
    if (g == T(-1)) {
        low = T(0);
        high = T(2) / s;
    } else if (g == T(1)) {
        low = T(-2) / s;
        high = T(0);
    } else {
        const T gp = (g + T(1)) / (g - T(1));
        high = T(2) / (s * (T(1) - gp));
        low = high * gp;
    }
}

// One pair of perspective bounds on the near plane from d and e = 2 near / s.
template <class T>
void PerspectivePair(T d, T e, T& low, T& high) {
    if (d == T(-1)) {
        low = T(0);
        high = e;
    } else if (d == T(1)) {
        low = -e;
        high = T(0);
    } else {
        const T dp = (d - T(1)) / (d + T(1));
        low = e / (dp - T(1));
        high = low * dp;
    }
}

}  // namespace

ADevMatrix* ADevMatrix::Identity() { return MakeShared(mIdentity, false); }
ADevMatrix* ADevMatrix::Zero() { return MakeShared(mZeroMtx, true); }

ADevMatrix ADevMatrix::Rotation(int axis, float angle) {
    ADevMatrix r;
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    switch (axis) {
        case 0:
            r.m[5] = c, r.m[6] = -s, r.m[9] = s, r.m[10] = c;
            break;
        case 1:
            r.m[0] = c, r.m[2] = s, r.m[8] = -s, r.m[10] = c;
            break;
        case 2:
            r.m[0] = c, r.m[1] = -s, r.m[4] = s, r.m[5] = c;
            break;
        default:
            break;
    }
    return r;
}

ADevMatrix ADevMatrix::Scale(const vec3<float>& s) {
    ADevMatrix r;
    r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
    return r;
}

ADevMatrix ADevMatrix::Translation(const vec3<float>& t) {
    ADevMatrix r;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

ADevMatrix ADevMatrix::Transpose(const ADevMatrix& a) {
    ADevMatrix r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[4 * row + col] = a.m[4 * col + row];
    return r;
}

ADevMatrix ADevMatrix::Multiply(const ADevMatrix& a, const ADevMatrix& b) {
    // Each result row is a weighted sum of the rows of b.
    ADevMatrix r;
    for (int row = 0; row < 4; ++row) {
        const float a0 = a.m[4 * row], a1 = a.m[4 * row + 1], a2 = a.m[4 * row + 2], a3 = a.m[4 * row + 3];
        for (int col = 0; col < 4; ++col)
            r.m[4 * row + col] = a0 * b.m[col] + a1 * b.m[4 + col] + a2 * b.m[8 + col] + a3 * b.m[12 + col];
    }
    return r;
}

bool ADevMatrix::IsOrthogonal() const {
    const float tol = Prim::Tolerance<float>();
    const float a[3] = {m[0], m[4], m[8]}, b[3] = {m[1], m[5], m[9]}, c[3] = {m[2], m[6], m[10]};
    auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    if (std::fabs(dot(a, b)) > tol) return false;
    if (std::fabs(dot(a, c)) > tol) return false;
    if (std::fabs(dot(b, c)) > tol) return false;
    const float la = dot(a, a), lb = dot(b, b), lc = dot(c, c);
    if (la < tol) return false;
    if (lb < tol) return false;
    if (std::fabs(la - lb) > tol) return false;
    if (lc < tol) return false;
    if (std::fabs(la - lc) > tol) return false;
    if (std::fabs(lb - lc) > tol) return false;
    return true;
}

template <class T>
void ADevMatrix::ComputeFOVProjection(mat4<T>& out, T fovY, T aspect, T nearZ, T farZ, bool flag) {
    out = mat4<T>::Identity();
    if (!(fovY > T(0)) || aspect == T(0)) return;
    const T cot = T(1) / static_cast<T>(std::tan(static_cast<double>(fovY * T(0.5))));
    farZ = FarPlane(nearZ, farZ);
    const T q = T(1) / (farZ - nearZ);
    out = mat4<T>();
    out.m[5] = cot;
    out.m[0] = flag ? cot / aspect : -cot / aspect;
    out.m[10] = farZ * q;
    out.m[14] = -nearZ * (farZ * q);  // far * q first: near * far alone may overflow
    out.m[11] = T(1);
    out.m[15] = T(0);
}

template <class T>
void ADevMatrix::ComputeOrthoProjection(mat4<T>& out, T width, T height, T nearZ, T farZ, bool flag) {
    out = mat4<T>::Identity();
    if (!(width > T(0)) || !(height > T(0))) return;
    out.m[0] = flag ? T(2) / width : T(-2) / width;
    out.m[5] = T(2) / height;
    farZ = FarPlane(nearZ, farZ);
    const T q = T(1) / (farZ - nearZ);
    out.m[10] = q;
    out.m[14] = -nearZ * q;
}

template <class T>
void ADevMatrix::ComputeOrthoProjectionBounds(const mat4<T>& m, T& left, T& right, T& bottom, T& top, T& nearZ,
                                              T& farZ) {
    nearZ = -m.m[14] / m.m[10];
    farZ = T(1) / m.m[10] + nearZ;
    OrthoPair(m.m[12], m.m[0], left, right);
    OrthoPair(m.m[13], m.m[5], bottom, top);
}

template <class T>
void ADevMatrix::ComputePerspectiveProjectionBounds(const mat4<T>& m, T& left, T& right, T& bottom, T& top,
                                                    T& nearZ, T& farZ) {
    nearZ = -m.m[14] / m.m[10];
    farZ = nearZ * m.m[10] / (m.m[10] - T(1));
    PerspectivePair(m.m[8], T(2) * nearZ / m.m[0], left, right);
    PerspectivePair(m.m[9], T(2) * nearZ / m.m[5], bottom, top);
}

template <class T>
void ADevMatrix::ComputeViewMatrix(mat4<T>& out, const vec3<T>& eye, const vec3<T>& direction, const vec3<T>& up) {
    vec3<T> d = direction;
    NormalizeIfNonZero(d);
    vec3<T> r = Cross(up, d);
    const T tol = Prim::Tolerance<T>();
    if (std::fabs(r.x) < tol && std::fabs(r.y) < tol && std::fabs(r.z) < tol) {
        out = mat4<T>::Identity();
        return;
    }
    NormalizeIfNonZero(r);
    const vec3<T> u = Cross(d, r);
    out.m[0] = r.x, out.m[4] = r.y, out.m[8] = r.z;
    out.m[1] = u.x, out.m[5] = u.y, out.m[9] = u.z;
    out.m[2] = d.x, out.m[6] = d.y, out.m[10] = d.z;
    out.m[3] = out.m[7] = out.m[11] = T(0);
    out.m[12] = -Dot(r, eye);
    out.m[13] = -Dot(u, eye);
    out.m[14] = -Dot(d, eye);
    out.m[15] = T(1);
}

template <class T>
void ADevMatrix::LookAtMatrix(mat4<T>& out, const vec3<T>& eye, const vec3<T>& target, const vec3<T>& up) {
    ComputeViewMatrix(out, eye, vec3<T>{target.x - eye.x, target.y - eye.y, target.z - eye.z}, up);
}

#define VRX_DEVMATRIX_INSTANTIATE(T)                                                                         \
    template void ADevMatrix::ComputeFOVProjection<T>(mat4<T>&, T, T, T, T, bool);                          \
    template void ADevMatrix::ComputeOrthoProjection<T>(mat4<T>&, T, T, T, T, bool);                        \
    template void ADevMatrix::ComputeOrthoProjectionBounds<T>(const mat4<T>&, T&, T&, T&, T&, T&, T&);      \
    template void ADevMatrix::ComputePerspectiveProjectionBounds<T>(const mat4<T>&, T&, T&, T&, T&, T&, T&); \
    template void ADevMatrix::ComputeViewMatrix<T>(mat4<T>&, const vec3<T>&, const vec3<T>&, const vec3<T>&); \
    template void ADevMatrix::LookAtMatrix<T>(mat4<T>&, const vec3<T>&, const vec3<T>&, const vec3<T>&);
VRX_DEVMATRIX_INSTANTIATE(float)
VRX_DEVMATRIX_INSTANTIATE(double)

// ---------------------------------------------------------------------------
// SharedMatrix statics and operations.

AutoPtr<SharedMatrix> SharedMatrix::mIdentity;
AutoPtr<SharedMatrix> SharedMatrix::mZeroMtx;
Threads::SpinMutex SharedMatrix::mMutex;

namespace {

SharedMatrix* MakeSharedMatrix(AutoPtr<SharedMatrix>& slot, bool zero) {
    // The pointer inside the AutoPtr is read atomically; it is written once
    // under the mutex.
    SharedMatrix* const* raw = reinterpret_cast<SharedMatrix* const*>(&slot);
    SharedMatrix* current = __atomic_load_n(raw, __ATOMIC_ACQUIRE);
    if (current) return current;
    Threads::SpinLock lock(SharedMatrix::mMutex);
    if (!slot) {
        SharedMatrix* made = new SharedMatrix();
        if (zero)
            for (float& e : made->mMatrix.m) e = 0.0f;
        made->AddRef();
        __atomic_store_n(reinterpret_cast<SharedMatrix**>(&slot), made, __ATOMIC_RELEASE);
    }
    return slot.Get();
}

}  // namespace

SharedMatrix* SharedMatrix::Identity() { return MakeSharedMatrix(mIdentity, false); }
SharedMatrix* SharedMatrix::Zero() { return MakeSharedMatrix(mZeroMtx, true); }

IClone* SharedMatrix::Clone() const { return new SharedMatrix(*this); }

}  // namespace VRX::Objects

namespace VRX {

const mat4<float>& id4x4() {
    static const mat4<float> identity = mat4<float>::Identity();
    return identity;
}

}  // namespace VRX
