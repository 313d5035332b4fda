// The axis-aligned boxes: SBox3 and the paired-layout VBox3 and VRBox3.

#include "vrx/objects/primitives/SBox3.h"

#include <cfloat>
#include <cmath>

#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

vec3<double> SBox3::mInfinity{1e30, 1e30, 1e30};
vec2<double> VBox3::mXYInfinity{1e30, 1e30};
vec2<double> VBox3::mXYMInfinity{-1e30, -1e30};
vec2<double> VBox3::mZInfinity{1e30, 1e30};
vec2<double> VBox3::mZMInfinity{-1e30, -1e30};

namespace {

double& At(vec3<double>& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double At(const vec3<double>& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
template <class T>
T Get(const vec3<T>& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The shortest axis: ties go to the lower axis.
int ShortestOf(double lx, double ly, double lz) {
    if (ly >= lx) return lx <= lz ? 0 : 2;
    return ly <= lz ? 1 : 2;
}

int LongestOf(double lx, double ly, double lz) {
    if (lx >= ly) return lx >= lz ? 0 : 2;
    return ly >= lz ? 1 : 2;
}

// The value a projective corner takes when its weight is 0.
double Unbounded(double v) { return v == 0.0 ? 0.0 : (v > 0.0 ? double(FLT_MAX) : -double(FLT_MAX)); }

}  // namespace

vec3<double> SBox3::operator[](int i) const {
    if (i < 0 || i > 7) {
        ObjModel::Error(L"box index out of range");
        return mMin;
    }
    return {(i & 1) ? mMax.x : mMin.x, (i & 2) ? mMax.y : mMin.y, (i & 4) ? mMax.z : mMin.z};
}

void SBox3::Normalize() {
    if (IsEmpty()) return;
    for (int a = 0; a < 3; ++a)
        if (At(mMin, a) > At(mMax, a)) {
            const double t = At(mMin, a);
            At(mMin, a) = At(mMax, a);
            At(mMax, a) = t;
        }
}

int SBox3::LongestAxis() const {
    if (IsEmpty()) return 0;
    return LongestOf(mMax.x - mMin.x, mMax.y - mMin.y, mMax.z - mMin.z);
}

int SBox3::ShortestAxis() const {
    if (IsEmpty()) return 0;
    return ShortestOf(mMax.x - mMin.x, mMax.y - mMin.y, mMax.z - mMin.z);
}

void SBox3::AxisByLength(vec3<int>& out) const {
    out = {0, 1, 2};
    if (IsEmpty()) return;
    const double lx = mMax.x - mMin.x, ly = mMax.y - mMin.y, lz = mMax.z - mMin.z;
    const int shortest = ShortestOf(lx, ly, lz);
    const int longest = LongestOf(lx, ly, lz);
    if (shortest == longest) return;
    out = {shortest, 3 - shortest - longest, longest};
}

double SBox3::LengthByAxis(int axis) const {
    if (IsEmpty()) return 0.0;
    if (axis < 0 || axis > 2) {
        ObjModel::Error(L"axis index out of range");
        return 0.0;
    }
    return At(mMax, axis) - At(mMin, axis);
}

vec2<double> SBox3::Slab(int axis) const {
    vec2<double> out;
    Slab<double>(axis, out);
    return out;
}

vec4<double> SBox3::PlaneByAxis(int face) const {
    vec4<double> out;
    PlaneByAxis<double>(face, out);
    return out;
}

void SBox3::Translate(double dx, double dy, double dz) {
    if (IsEmpty()) return;
    mMin.x += dx;
    mMin.y += dy;
    mMin.z += dz;
    mMax.x += dx;
    mMax.y += dy;
    mMax.z += dz;
}

bool SBox3::Intersects(const SBox3& o) const {
    if (IsEmpty() || o.IsEmpty()) return false;
    for (int a = 0; a < 3; ++a)
        if (At(mMin, a) > At(o.mMax, a) || At(o.mMin, a) > At(mMax, a)) return false;
    return true;
}

int SBox3::CompareBox(const SBox3& o) const {
    if (IsEmpty() || o.IsEmpty()) return 0;
    for (int a = 0; a < 3; ++a)
        if (At(mMin, a) >= At(o.mMax, a) || At(o.mMin, a) >= At(mMax, a)) return 0;
    for (int a = 0; a < 3; ++a)
        if (At(o.mMin, a) < At(mMin, a) || At(o.mMax, a) > At(mMax, a)) return 1;
    return -1;
}

int SBox3::PlaneCompare(const SBox3& o) const {
    if (o.IsEmpty()) return 0;
    if (IsEmpty()) return kBoxAllPlanes;
    int bits = 0;
    for (int a = 0; a < 3; ++a) {
        if (At(mMin, a) >= At(o.mMin, a)) bits |= 1 << a;
        if (At(mMax, a) <= At(o.mMax, a)) bits |= 8 << a;
    }
    return bits;
}

void SBox3::ExpandWorld(SBox3& oldBox, SBox3& newBox, EBoxPlanes faces) {
    for (int a = 0; a < 3; ++a) {
        if ((faces & (1 << a)) && At(mMin, a) == At(oldBox.mMin, a)) At(mMin, a) = At(newBox.mMin, a);
        if ((faces & (8 << a)) && At(mMax, a) == At(oldBox.mMax, a)) At(mMax, a) = At(newBox.mMax, a);
    }
    mRadius = -1.0;
}

void SBox3::ExpandWorld(SBox3& oldBox, SBox3& newBox) {
    if (oldBox.IsEmpty()) {
        if (&oldBox != &newBox) oldBox = newBox;
        return;
    }
    ExpandWorld(oldBox, newBox, kBoxAllPlanes);
}

double SBox3::SurfaceArea() const {
    if (IsEmpty()) return 0.0;
    const double lx = mMax.x - mMin.x, ly = mMax.y - mMin.y, lz = mMax.z - mMin.z;
    return 2.0 * (lx * ly + lx * lz + ly * lz);
}

double SBox3::Volume() const {
    if (IsEmpty()) return 0.0;
    return (mMax.x - mMin.x) * (mMax.y - mMin.y) * (mMax.z - mMin.z);
}

void SBox3::IncludeBox(const SBox3& o) {
    if (IsEmpty()) {
        if (this != &o) *this = o;
        return;
    }
    for (int a = 0; a < 3; ++a) {
        At(mMin, a) = std::fmin(At(mMin, a), At(o.mMin, a) - 0.001);
        At(mMax, a) = std::fmax(At(mMax, a), At(o.mMax, a) + 0.001);
    }
    mRadius = -1.0;
}

void SBox3::Enlarge(double d) {
    if (IsEmpty()) return;
    mMin = {mMin.x - d, mMin.y - d, mMin.z - d};
    mMax = {mMax.x + d, mMax.y + d, mMax.z + d};
    mRadius = -1.0;
}

void SBox3::Scale(double s) { Scale(s, kBoxAllPlanes); }

void SBox3::Scale(double s, EBoxPlanes faces) {
    if (IsEmpty()) return;
    const SBox3 before = *this;
    for (int a = 0; a < 3; ++a) {
        const double c = (At(before.mMin, a) + At(before.mMax, a)) * 0.5;
        const double h = (At(before.mMax, a) - At(before.mMin, a)) * 0.5;
        if (faces & (1 << a)) At(mMin, a) = c - s * h;
        if (faces & (8 << a)) At(mMax, a) = c + s * h;
    }
    mRadius = -1.0;
}

void SBox3::ValidateSphere() {
    if (IsEmpty()) {
        mRadius = 0.0;
        return;
    }
    const double dx = (mMax.x - mMin.x) * 0.5, dy = (mMax.y - mMin.y) * 0.5, dz = (mMax.z - mMin.z) * 0.5;
    mRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
}

template <class T>
void SBox3::Slab(int axis, vec2<T>& out) const {
    if (IsEmpty()) {
        out = {T(0), T(0)};
        return;
    }
    if (axis < 0 || axis > 2) {
        ObjModel::Error(L"axis index out of range");
        out = {T(0), T(0)};
        return;
    }
    out = {-static_cast<T>(At(mMin, axis)), -static_cast<T>(At(mMax, axis))};
}

template <class T>
void SBox3::PlaneByAxis(int face, vec4<T>& out) const {
    out = {T(0), T(0), T(0), T(0)};
    if (IsEmpty() || face < 0 || face > 5) return;
    const int axis = face % 3;
    const T sign = face < 3 ? T(1) : T(-1);
    T n[3] = {T(0), T(0), T(0)};
    n[axis] = sign;
    const T d = face < 3 ? -static_cast<T>(At(mMin, axis)) : static_cast<T>(At(mMax, axis));
    out = {n[0], n[1], n[2], d};
}

template <class T>
void SBox3::Translate(const vec3<T>& d) {
    Translate(double(d.x), double(d.y), double(d.z));
}

template <class T>
bool SBox3::IsPointInEnlargedBox(const vec3<T>& p, double tolerance) const {
    if (IsEmpty()) return false;
    for (int a = 0; a < 3; ++a) {
        const double v = double(Get(p, a));
        if (!(v >= At(mMin, a) - tolerance && v <= At(mMax, a) + tolerance)) return false;
    }
    return true;
}

template <class T>
int SBox3::ComparePoint(const vec3<T>& p) const {
    bool boundary = false;
    for (int a = 0; a < 3; ++a) {
        const double v = double(Get(p, a));
        if (!(v >= At(mMin, a) && v <= At(mMax, a))) return 0;
        if (v == At(mMin, a) || v == At(mMax, a)) boundary = true;
    }
    return boundary ? 1 : -1;
}

template <class T>
int SBox3::ComparePlaneSphere(const vec4<T>& plane) {
    if (IsEmpty()) return 0;
    const double cx = (mMin.x + mMax.x) * 0.5, cy = (mMin.y + mMax.y) * 0.5, cz = (mMin.z + mMax.z) * 0.5;
    double s;
    if constexpr (sizeof(T) == sizeof(float)) {
        const float px = static_cast<float>(double(plane.x) * cx);
        const float py = static_cast<float>(double(plane.y) * cy);
        const float pz = static_cast<float>(double(plane.z) * cz);
        s = double(px + py + pz + plane.w);
    } else {
        s = plane.x * cx + plane.y * cy + plane.z * cz + plane.w;
    }
    if (mRadius < 0.0) ValidateSphere();
    const double r = mRadius;
    if (s < 0.0) return -s > r ? 0 : 1;
    return s > r ? -1 : 1;
}

template <class T>
void SBox3::IncludePoints(int n, const vec3<T>* points) {
    mRadius = -1.0;
    if (n <= 0 || !points) return;
    if constexpr (sizeof(T) == sizeof(float)) {
        // Single-precision comparison: the extents are rounded to float. A
        // sentinel that no point beat keeps its exact value so that the box
        // still tests empty.
        for (int a = 0; a < 3; ++a) {
            const double oldMin = At(mMin, a), oldMax = At(mMax, a);
            float lo = static_cast<float>(oldMin), hi = static_cast<float>(oldMax);
            bool movedLo = false, movedHi = false;
            for (int i = 0; i < n; ++i) {
                const float v = Get(points[i], a);
                if (v < lo) lo = v, movedLo = true;
                if (v > hi) hi = v, movedHi = true;
            }
            At(mMin, a) = (!movedLo && oldMin == 1e30) ? oldMin : double(lo);
            At(mMax, a) = (!movedHi && oldMax == -1e30) ? oldMax : double(hi);
        }
    } else {
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) {
                const double v = Get(points[i], a);
                if (v < At(mMin, a)) At(mMin, a) = v;
                if (v > At(mMax, a)) At(mMax, a) = v;
            }
    }
}

template <class T>
void SBox3::FromPoints(int n, const vec3<T>* points) {
    const std::uint64_t reserved = mReserved;
    *this = SBox3();
    mReserved = reserved;
    IncludePoints(n, points);
}

template <class T>
void SBox3::Enlarge(const vec3<T>& v) {
    if (IsEmpty()) return;
    for (int a = 0; a < 3; ++a) {
        const double c = double(Get(v, a));
        if (c < 0)
            At(mMin, a) += c;
        else
            At(mMax, a) += c;
    }
    mRadius = -1.0;
}

template <class T>
void SBox3::Corner(int i, vec3<T>& out) const {
    if (i < 0 || i > 7) {
        ObjModel::Error(L"box index out of range");
        return;
    }
    out = {static_cast<T>((i & 1) ? mMax.x : mMin.x), static_cast<T>((i & 2) ? mMax.y : mMin.y),
           static_cast<T>((i & 4) ? mMax.z : mMin.z)};
}

template <class T>
void SBox3::ToPoints(vec3<T>* out) const {
    for (int i = 0; i < 8; ++i) Corner(i, out[i]);
}

template <class T>
void SBox3::TransformProjective(const mat4<T>& mt) {
    const T* m = mt.m;
    SBox3 out;
    for (int i = 0; i < 8; ++i) {
        const T x = static_cast<T>((i & 1) ? mMax.x : mMin.x);
        const T y = static_cast<T>((i & 2) ? mMax.y : mMin.y);
        const T z = static_cast<T>((i & 4) ? mMax.z : mMin.z);
        T X = x * m[0] + y * m[4] + z * m[8] + m[12];
        T Y = x * m[1] + y * m[5] + z * m[9] + m[13];
        T Z = x * m[2] + y * m[6] + z * m[10] + m[14];
        const T W = x * m[3] + y * m[7] + z * m[11] + m[15];
        double p[3];
        if (W != T(0)) {
            const T inv = T(1) / W;
            p[0] = double(X * inv), p[1] = double(Y * inv), p[2] = double(Z * inv);
        } else {
            p[0] = Unbounded(double(X)), p[1] = Unbounded(double(Y)), p[2] = Unbounded(double(Z));
        }
        for (int a = 0; a < 3; ++a) {
            if (p[a] < At(out.mMin, a)) At(out.mMin, a) = p[a];
            if (p[a] > At(out.mMax, a)) At(out.mMax, a) = p[a];
        }
    }
    mMin = out.mMin;
    mMax = out.mMax;
    mRadius = -1.0;
}

#define VRX_SBOX3_INSTANTIATE(T)                                                    \
    template void SBox3::Slab<T>(int, vec2<T>&) const;                              \
    template void SBox3::PlaneByAxis<T>(int, vec4<T>&) const;                       \
    template void SBox3::Translate<T>(const vec3<T>&);                              \
    template bool SBox3::IsPointInEnlargedBox<T>(const vec3<T>&, double) const;     \
    template int SBox3::ComparePoint<T>(const vec3<T>&) const;                      \
    template int SBox3::ComparePlaneSphere<T>(const vec4<T>&);                      \
    template void SBox3::IncludePoints<T>(int, const vec3<T>*);                     \
    template void SBox3::FromPoints<T>(int, const vec3<T>*);                        \
    template void SBox3::Enlarge<T>(const vec3<T>&);                                \
    template void SBox3::Corner<T>(int, vec3<T>&) const;                            \
    template void SBox3::ToPoints<T>(vec3<T>*) const;                               \
    template void SBox3::TransformProjective<T>(const mat4<T>&);
VRX_SBOX3_INSTANTIATE(float)
VRX_SBOX3_INSTANTIATE(double)

// ---------------------------------------------------------------------------
// VBox3: the arithmetic is SBox3's on the same extents; an empty VBox3 (either
// x sentinel) enters it as the canonical empty box.

void VBox3::SetMin(const vec3<double>& p) {
    mMinXY.v[0] = p.x;
    mMinXY.v[1] = p.y;
    mZ.v[0] = p.z;
}

void VBox3::SetMax(const vec3<double>& p) {
    mMaxXY.v[0] = p.x;
    mMaxXY.v[1] = p.y;
    mZ.v[1] = p.z;
}

SBox3 VBox3::ToSBox() const { return IsEmpty() ? SBox3() : SBox3(Min(), Max()); }

void VBox3::FromSBox(const SBox3& b) {
    if (b.IsEmpty()) {
        *this = VBox3();
        return;
    }
    SetMin(b.mMin);
    SetMax(b.mMax);
}

vec3<double> VBox3::operator[](int i) const {
    if (i < 0 || i > 7) {
        ObjModel::Error(L"box index out of range");
        return Min();
    }
    const vec3<double> lo = Min(), hi = Max();
    return {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

void VBox3::FixBox() {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.Normalize();
    FromSBox(b);
}

int VBox3::LongestAxis() const { return ToSBox().LongestAxis(); }
int VBox3::ShortestAxis() const { return ToSBox().ShortestAxis(); }
void VBox3::AxisByLength(vec3<int>& out) const { ToSBox().AxisByLength(out); }
double VBox3::LengthByAxis(int axis) const {
    if (IsEmpty()) return 0.0;
    return ToSBox().LengthByAxis(axis);
}
vec2<double> VBox3::Slab(int axis) const { return ToSBox().Slab(axis); }
vec4<double> VBox3::PlaneByAxis(int face) const { return ToSBox().PlaneByAxis(face); }

void VBox3::Translate(double dx, double dy, double dz) {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.Translate(dx, dy, dz);
    FromSBox(b);
}

bool VBox3::Intersects(const VBox3& o) const { return ToSBox().Intersects(o.ToSBox()); }
int VBox3::CompareBox(const VBox3& o) const { return ToSBox().CompareBox(o.ToSBox()); }
int VBox3::PlaneCompare(const VBox3& o) const { return ToSBox().PlaneCompare(o.ToSBox()); }

void VBox3::ExpandWorld(VBox3& oldBox, VBox3& newBox, EBoxPlanes faces) {
    // No empty test: the faces are compared as stored.
    SBox3 b(Min(), Max()), o(oldBox.Min(), oldBox.Max()), n(newBox.Min(), newBox.Max());
    b.ExpandWorld(o, n, faces);
    SetMin(b.mMin);
    SetMax(b.mMax);
}

void VBox3::ExpandWorld(VBox3& oldBox, VBox3& newBox) {
    if (oldBox.IsEmpty()) {
        if (&oldBox != &newBox) {
            oldBox.mMinXY = newBox.mMinXY;
            oldBox.mMaxXY = newBox.mMaxXY;
            oldBox.mZ = newBox.mZ;
        }
        return;
    }
    VBox3::ExpandWorld(oldBox, newBox, kBoxAllPlanes);
}

double VBox3::SurfaceArea() const { return ToSBox().SurfaceArea(); }
double VBox3::Volume() const { return ToSBox().Volume(); }

void VBox3::IncludeBox(const VBox3& o) {
    if (IsEmpty()) {
        if (this != &o) {
            mMinXY = o.mMinXY;
            mMaxXY = o.mMaxXY;
            mZ = o.mZ;
        }
        return;
    }
    SBox3 b = ToSBox();
    b.IncludeBox(o.ToSBox());
    FromSBox(b);
}

void VBox3::Enlarge(double d) {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.Enlarge(d);
    FromSBox(b);
}

void VBox3::Scale(double s) { Scale(s, kBoxAllPlanes); }

void VBox3::Scale(double s, EBoxPlanes faces) {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.Scale(s, faces);
    FromSBox(b);
}

template <class T>
bool VBox3::IsPointInEnlargedBox(const vec3<T>& p, double tolerance) const {
    return ToSBox().IsPointInEnlargedBox(p, tolerance);
}

template <class T>
int VBox3::ComparePoint(const vec3<T>& p) const {
    if (IsEmpty()) return 0;
    return ToSBox().ComparePoint(p);
}

template <class T>
int VBox3::ComparePlane(const vec4<T>& plane) const {
    SBox3 b = ToSBox();
    return b.ComparePlane(plane);
}

template <class T>
void VBox3::IncludePoints(int n, const vec3<T>* points) {
    if (n <= 0 || !points) return;
    // Double-precision comparison in both instances.
    vec3<double> lo = Min(), hi = Max();
    if (IsEmpty()) lo = {1e30, 1e30, 1e30}, hi = {-1e30, -1e30, -1e30};
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            const double v = double(Get(points[i], a));
            if (v < At(lo, a)) At(lo, a) = v;
            if (v > At(hi, a)) At(hi, a) = v;
        }
    SetMin(lo);
    SetMax(hi);
}

template <class T>
void VBox3::FromPoints(int n, const vec3<T>* points) {
    *this = VBox3();
    IncludePoints(n, points);
}

template <class T>
void VBox3::Enlarge(const vec3<T>& v) {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.Enlarge(v);
    FromSBox(b);
}

template <class T>
void VBox3::Corner(int i, vec3<T>& out) const {
    const vec3<double> c = (*this)[i];
    out = {static_cast<T>(c.x), static_cast<T>(c.y), static_cast<T>(c.z)};
}

template <class T>
void VBox3::ToPoints(vec3<T>* out) const {
    for (int i = 0; i < 8; ++i) Corner(i, out[i]);
}

template <class T>
void VBox3::TransformAndRebox(const mat4<T>& m) {
    if (IsEmpty()) return;
    SBox3 b = ToSBox();
    b.TransformAndRebox(m);
    FromSBox(b);
}

void VRBox3::UpdateRadius() {
    if (IsEmpty()) {
        mRadius.v[0] = 0.0;
        return;
    }
    SBox3 b = ToSBox();
    b.ValidateSphere();
    mRadius.v[0] = b.mRadius;
}

void VRBox3::ExpandWorld(VRBox3& oldBox, VRBox3& newBox, EBoxPlanes faces) {
    VBox3::ExpandWorld(oldBox, newBox, faces);
    UpdateRadius();
}

void VRBox3::ExpandWorld(VRBox3& oldBox, VRBox3& newBox) {
    if (oldBox.IsEmpty()) {
        if (&oldBox != &newBox) oldBox = newBox;
        return;
    }
    VBox3::ExpandWorld(oldBox, newBox, kBoxAllPlanes);
    UpdateRadius();
}

void VRBox3::IncludeBox(const VRBox3& other) {
    if (IsEmpty()) {
        if (this != &other) *this = other;
        return;
    }
    VBox3::IncludeBox(other);
    UpdateRadius();
}

void VRBox3::Enlarge(double d) {
    VBox3::Enlarge(d);
    UpdateRadius();
}

void VRBox3::Scale(double s) {
    VBox3::Scale(s);
    UpdateRadius();
}

void VRBox3::Scale(double s, EBoxPlanes faces) {
    VBox3::Scale(s, faces);
    UpdateRadius();
}

template <class T>
int VRBox3::ComparePlaneSphere(const vec4<T>& plane) const {
    if (IsEmpty()) return 0;
    SBox3 b = ToSBox();
    b.mRadius = mRadius.v[0];  // the stored radius, never recomputed here
    return b.ComparePlaneSphere(plane);
}

template <class T>
void VRBox3::IncludePoints(int n, const vec3<T>* points) {
    VBox3::IncludePoints(n, points);
    UpdateRadius();
}

template <class T>
void VRBox3::FromPoints(int n, const vec3<T>* points) {
    VBox3::FromPoints(n, points);
    UpdateRadius();
}

template <class T>
void VRBox3::Enlarge(const vec3<T>& v) {
    VBox3::Enlarge(v);
    UpdateRadius();
}

template <class T>
void VRBox3::TransformAndRebox(const mat4<T>& m) {
    VBox3::TransformAndRebox(m);
    UpdateRadius();
}

#define VRX_VBOX3_INSTANTIATE(T)                                                 \
    template bool VBox3::IsPointInEnlargedBox<T>(const vec3<T>&, double) const;  \
    template int VBox3::ComparePoint<T>(const vec3<T>&) const;                   \
    template int VBox3::ComparePlane<T>(const vec4<T>&) const;                   \
    template void VBox3::IncludePoints<T>(int, const vec3<T>*);                  \
    template void VBox3::FromPoints<T>(int, const vec3<T>*);                     \
    template void VBox3::Enlarge<T>(const vec3<T>&);                             \
    template void VBox3::Corner<T>(int, vec3<T>&) const;                         \
    template void VBox3::ToPoints<T>(vec3<T>*) const;                            \
    template void VBox3::TransformAndRebox<T>(const mat4<T>&);                   \
    template int VRBox3::ComparePlaneSphere<T>(const vec4<T>&) const;            \
    template void VRBox3::IncludePoints<T>(int, const vec3<T>*);                 \
    template void VRBox3::FromPoints<T>(int, const vec3<T>*);                    \
    template void VRBox3::Enlarge<T>(const vec3<T>&);                            \
    template void VRBox3::TransformAndRebox<T>(const mat4<T>&);
VRX_VBOX3_INSTANTIATE(float)
VRX_VBOX3_INSTANTIATE(double)

}  // namespace VRX::Objects
