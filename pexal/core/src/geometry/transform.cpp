// Transformation of points, vectors, planes and plane values by matrix bodies.
#include <cmath>

#include "pexal/PX_Matrix.h"

namespace {

// ---- points -----------------------------------------------------------------

// Full form in precision C (coefficients and inputs converted to C); the result
// is stored in the output's precision after the divide.
template <class C, class M, class PI, class PO>
inline void point_full(M const (&m)[4][4], PI const& in, PO& out, float* w_out, float wlimit) {
    C const x = C(in.x), y = C(in.y), z = C(in.z);
    C xo = ((x * C(m[0][0]) + y * C(m[1][0])) + z * C(m[2][0])) + C(m[3][0]);
    C yo = ((x * C(m[0][1]) + y * C(m[1][1])) + z * C(m[2][1])) + C(m[3][1]);
    C zo = ((x * C(m[0][2]) + y * C(m[1][2])) + z * C(m[2][2])) + C(m[3][2]);
    C const w = ((x * C(m[0][3]) + y * C(m[1][3])) + z * C(m[2][3])) + C(m[3][3]);
    if (w > C(wlimit)) {
        C const r = C(1) / w;
        xo *= r;
        yo *= r;
        zo *= r;
    }
    out.x = static_cast<decltype(out.x)>(xo);
    out.y = static_cast<decltype(out.y)>(yo);
    out.z = static_cast<decltype(out.z)>(zo);
    if (w_out) *w_out = static_cast<float>(w);
}

// Short forms by type code (codes 0 to 15), precision T; w is 1.
template <class T, class P>
inline void point_short(uint32_t code, T const (&m)[4][4], P const& in, P& out) {
    T const x = in.x, y = in.y, z = in.z;
    switch (code) {
        case 0:
        case 8:
            out.x = x;
            out.y = y;
            out.z = z;
            break;
        case 1:
            out.x = x * m[0][0];
            out.y = y * m[1][1];
            out.z = z;
            break;
        case 2:
        case 3:
            out.x = x * m[0][0] + y * m[1][0];
            out.y = x * m[0][1] + y * m[1][1];
            out.z = z;
            break;
        case 4:
            out.x = x + m[3][0];
            out.y = y + m[3][1];
            out.z = z;
            break;
        case 5:
            out.x = x * m[0][0] + m[3][0];
            out.y = y * m[1][1] + m[3][1];
            out.z = z;
            break;
        case 6:
        case 7:
            out.x = (x * m[0][0] + y * m[1][0]) + m[3][0];
            out.y = (x * m[0][1] + y * m[1][1]) + m[3][1];
            out.z = z;
            break;
        case 9:
            out.x = x * m[0][0];
            out.y = y * m[1][1];
            out.z = z * m[2][2];
            break;
        case 10:
        case 11:
            out.x = (x * m[0][0] + y * m[1][0]) + z * m[2][0];
            out.y = (x * m[0][1] + y * m[1][1]) + z * m[2][1];
            out.z = (x * m[0][2] + y * m[1][2]) + z * m[2][2];
            break;
        case 12:
            out.x = x + m[3][0];
            out.y = y + m[3][1];
            out.z = z + m[3][2];
            break;
        case 13:
            out.x = x * m[0][0] + m[3][0];
            out.y = y * m[1][1] + m[3][1];
            out.z = z * m[2][2] + m[3][2];
            break;
        default:  // 14, 15
            out.x = ((x * m[0][0] + y * m[1][0]) + z * m[2][0]) + m[3][0];
            out.y = ((x * m[0][1] + y * m[1][1]) + z * m[2][1]) + m[3][1];
            out.z = ((x * m[0][2] + y * m[1][2]) + z * m[2][2]) + m[3][2];
            break;
    }
}

// Array loops with the short form chosen once per call.
template <class T, class P>
void points_short_array(uint32_t code, T const (&m)[4][4], int count, P const* in, P* out, float* w) {
    switch (code) {
#define PX_SHORT_CASE(c)                                                    \
    case c:                                                                 \
        for (int i = 0; i < count; ++i) point_short<T, P>(c, m, in[i], out[i]); \
        break;
        PX_SHORT_CASE(0)
        PX_SHORT_CASE(1)
        PX_SHORT_CASE(2)
        PX_SHORT_CASE(3)
        PX_SHORT_CASE(4)
        PX_SHORT_CASE(5)
        PX_SHORT_CASE(6)
        PX_SHORT_CASE(7)
        PX_SHORT_CASE(8)
        PX_SHORT_CASE(9)
        PX_SHORT_CASE(10)
        PX_SHORT_CASE(11)
        PX_SHORT_CASE(12)
        PX_SHORT_CASE(13)
        PX_SHORT_CASE(14)
        PX_SHORT_CASE(15)
#undef PX_SHORT_CASE
        default:
            break;
    }
    if (w)
        for (int i = 0; i < count; ++i) w[i] = 1.0f;
}

// ---- vectors ----------------------------------------------------------------

template <class C, class M, class VI>
inline void vector_linear(M const (&m)[4][4], VI const& in, C& x, C& y, C& z) {
    C const a = C(in.x), b = C(in.y), c = C(in.z);
    x = (a * C(m[0][0]) + b * C(m[0][1])) + c * C(m[0][2]);
    y = (a * C(m[1][0]) + b * C(m[1][1])) + c * C(m[1][2]);
    z = (a * C(m[2][0]) + b * C(m[2][1])) + c * C(m[2][2]);
}

template <class M, class VI>
inline void vector_double(M const (&m)[4][4], VI const& in, PX_Vector_D& out) {
    vector_linear<double>(m, in, out.x, out.y, out.z);
    out.normalize();
}

template <class M, class VI>
inline void vector_double(M const (&m)[4][4], VI const& in, PX_Vector& out) {
    PX_Vector_D d;
    vector_double(m, in, d);
    out.x = static_cast<float>(d.x);
    out.y = static_cast<float>(d.y);
    out.z = static_cast<float>(d.z);
}

inline void vector_single(float const (&m)[4][4], PX_Vector const& in, PX_Vector& out) {
    vector_linear<float>(m, in, out.x, out.y, out.z);
    out.normalize();
}

// ---- planes -----------------------------------------------------------------

template <class C, class M, class PI, class PO>
inline void plane_transform(M const (&m)[4][4], PI const& in, PO& out) {
    C const a = C(in.a), b = C(in.b), c = C(in.c), d = C(in.d);
    C p[4];
    for (int j = 0; j < 4; ++j) p[j] = ((a * C(m[j][0]) + b * C(m[j][1])) + c * C(m[j][2])) + d * C(m[j][3]);
    C const l = std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]);
    C const f = (l != C(0)) ? C(1) / l : C(0);
    out.a = static_cast<decltype(out.a)>(p[0] * f);
    out.b = static_cast<decltype(out.b)>(p[1] * f);
    out.c = static_cast<decltype(out.c)>(p[2] * f);
    out.d = static_cast<decltype(out.d)>(p[3] * f);
}

template <class C, class M, class PI>
inline float plane_value(M const (&m)[4][4], PI const& in) {
    return static_cast<float>(((C(in.a) * C(m[2][0]) + C(in.b) * C(m[2][1])) + C(in.c) * C(m[2][2])) +
                              C(in.d) * C(m[2][3]));
}

// v = (n . column 2 of the linear part) - (p . n) * m23; `D` is the precision of the dot product p . n.
template <class C, class D, class M, class N, class P>
inline float normal_point_value(M const (&m)[4][4], N const& n, P const& p) {
    D const dot = (D(p.x) * D(n.x) + D(p.y) * D(n.y)) + D(p.z) * D(n.z);
    C const v = ((C(n.x) * C(m[2][0]) + C(n.y) * C(m[2][1])) + C(n.z) * C(m[2][2])) - C(dot) * C(m[2][3]);
    return static_cast<float>(v);
}

}  // namespace

// =============================================================================
// Single-precision body

void PX_Matrix_Single_Data::transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const {
    if (w)
        do_transform(in, out, w, wlimit);
    else
        do_transform(in, out, wlimit);
}

void PX_Matrix_Single_Data::do_transform(PX_Point const& in, PX_Point& out, float wlimit) const {
    if (type_code < 16)
        point_short<float, PX_Point>(type_code, elements, in, out);
    else
        point_full<float>(elements, in, out, nullptr, wlimit);
}

void PX_Matrix_Single_Data::do_transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const {
    if (type_code < 16) {
        point_short<float, PX_Point>(type_code, elements, in, out);
        *w = 1.0f;
    } else {
        point_full<float>(elements, in, out, w, wlimit);
    }
}

void PX_Matrix_Single_Data::transform(PX_Point_D const& in, PX_Point& out, float* w, float wlimit) const {
    point_full<double>(elements, in, out, w, wlimit);
}

void PX_Matrix_Single_Data::transform(PX_Point_D const& in, PX_Point_D& out, float* w, float wlimit) const {
    point_full<double>(elements, in, out, w, wlimit);
}

void PX_Matrix_Single_Data::transform(int count, PX_Point const* in, PX_Point* out, float* w, float wlimit) const {
    if (count <= 0) return;
    if (type_code < 16) {
        points_short_array<float, PX_Point>(type_code, elements, count, in, out, w);
        return;
    }
    for (int i = 0; i < count; ++i) point_full<float>(elements, in[i], out[i], w ? w + i : nullptr, wlimit);
}

void PX_Matrix_Single_Data::transform(int count, PX_Point_D const* in, PX_Point* out, float* w, float wlimit) const {
    for (int i = 0; i < count; ++i) point_full<double>(elements, in[i], out[i], w ? w + i : nullptr, wlimit);
}

void PX_Matrix_Single_Data::transform(int count, PX_Point_D const* in, PX_Point_D* out, float* w, float wlimit) const {
    for (int i = 0; i < count; ++i) point_full<double>(elements, in[i], out[i], w ? w + i : nullptr, wlimit);
}

void PX_Matrix_Single_Data::transform(PX_Vector const& in, PX_Vector& out) const { vector_single(elements, in, out); }
void PX_Matrix_Single_Data::transform(PX_Vector_D const& in, PX_Vector& out) const { vector_double(elements, in, out); }
void PX_Matrix_Single_Data::transform(PX_Vector_D const& in, PX_Vector_D& out) const { vector_double(elements, in, out); }
void PX_Matrix_Single_Data::transform(int count, PX_Vector const* in, PX_Vector* out) const {
    for (int i = 0; i < count; ++i) vector_single(elements, in[i], out[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector_D const* in, PX_Vector* out) const {
    for (int i = 0; i < count; ++i) vector_double(elements, in[i], out[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector_D const* in, PX_Vector_D* out) const {
    for (int i = 0; i < count; ++i) vector_double(elements, in[i], out[i]);
}

void PX_Matrix_Single_Data::transform(PX_Plane const& in, PX_Plane& out) const { plane_transform<float>(elements, in, out); }
void PX_Matrix_Single_Data::transform(PX_Plane_D const& in, PX_Plane& out) const { plane_transform<double>(elements, in, out); }
void PX_Matrix_Single_Data::transform(PX_Plane_D const& in, PX_Plane_D& out) const { plane_transform<double>(elements, in, out); }
void PX_Matrix_Single_Data::transform(int count, PX_Plane const* in, PX_Plane* out) const {
    for (int i = 0; i < count; ++i) plane_transform<float>(elements, in[i], out[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Plane_D const* in, PX_Plane* out) const {
    for (int i = 0; i < count; ++i) plane_transform<double>(elements, in[i], out[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Plane_D const* in, PX_Plane_D* out) const {
    for (int i = 0; i < count; ++i) plane_transform<double>(elements, in[i], out[i]);
}

void PX_Matrix_Single_Data::transform(PX_Plane const& in, float& v) const { v = plane_value<float>(elements, in); }
void PX_Matrix_Single_Data::transform(PX_Plane_D const& in, float& v) const { v = plane_value<double>(elements, in); }
void PX_Matrix_Single_Data::transform(int count, PX_Plane const* in, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = plane_value<float>(elements, in[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Plane_D const* in, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = plane_value<double>(elements, in[i]);
}

void PX_Matrix_Single_Data::transform(PX_Vector const& n, PX_Point const& p, float& v) const {
    v = normal_point_value<float, float>(elements, n, p);
}
void PX_Matrix_Single_Data::transform(PX_Vector const& n, PX_Point_D const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Single_Data::transform(PX_Vector_D const& n, PX_Point const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Single_Data::transform(PX_Vector_D const& n, PX_Point_D const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector const* n, PX_Point const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<float, float>(elements, n[i], p[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector const* n, PX_Point_D const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector_D const* n, PX_Point const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}
void PX_Matrix_Single_Data::transform(int count, PX_Vector_D const* n, PX_Point_D const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}

// =============================================================================
// Double-precision body

void PX_Matrix_Double_Data::transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const {
    point_full<double>(elements, in, out, w, wlimit);
}
void PX_Matrix_Double_Data::transform(PX_Point_D const& in, PX_Point& out, float* w, float wlimit) const {
    point_full<double>(elements, in, out, w, wlimit);
}
void PX_Matrix_Double_Data::transform(PX_Point_D const& in, PX_Point_D& out, float* w, float wlimit) const {
    point_full<double>(elements, in, out, w, wlimit);
}
void PX_Matrix_Double_Data::transform(int count, PX_Point const* in, PX_Point* out, float* w, float wlimit) const {
    for (int i = 0; i < count; ++i) point_full<double>(elements, in[i], out[i], w ? w + i : nullptr, wlimit);
}
void PX_Matrix_Double_Data::transform(int count, PX_Point_D const* in, PX_Point* out, float* w, float wlimit) const {
    for (int i = 0; i < count; ++i) point_full<double>(elements, in[i], out[i], w ? w + i : nullptr, wlimit);
}

// The array form on double points takes the short forms, and on the full form
// divides by w rounded to single precision.
void PX_Matrix_Double_Data::transform(int count, PX_Point_D const* in, PX_Point_D* out, float* w, float wlimit) const {
    if (count <= 0) return;
    if (type_code < 16) {
        points_short_array<double, PX_Point_D>(type_code, elements, count, in, out, w);
        return;
    }
    auto const& m = elements;
    for (int i = 0; i < count; ++i) {
        double const x = in[i].x, y = in[i].y, z = in[i].z;
        double xo = ((x * m[0][0] + y * m[1][0]) + z * m[2][0]) + m[3][0];
        double yo = ((x * m[0][1] + y * m[1][1]) + z * m[2][1]) + m[3][1];
        double zo = ((x * m[0][2] + y * m[1][2]) + z * m[2][2]) + m[3][2];
        float const wf = static_cast<float>(((x * m[0][3] + y * m[1][3]) + z * m[2][3]) + m[3][3]);
        if (wf > wlimit) {
            double const r = 1.0 / double(wf);
            xo *= r;
            yo *= r;
            zo *= r;
        }
        out[i].x = xo;
        out[i].y = yo;
        out[i].z = zo;
        if (w) w[i] = wf;
    }
}

void PX_Matrix_Double_Data::transform(PX_Vector const& in, PX_Vector& out) const { vector_double(elements, in, out); }
void PX_Matrix_Double_Data::transform(PX_Vector_D const& in, PX_Vector& out) const { vector_double(elements, in, out); }
void PX_Matrix_Double_Data::transform(PX_Vector_D const& in, PX_Vector_D& out) const { vector_double(elements, in, out); }
void PX_Matrix_Double_Data::transform(int count, PX_Vector const* in, PX_Vector* out) const {
    for (int i = 0; i < count; ++i) vector_double(elements, in[i], out[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector_D const* in, PX_Vector* out) const {
    for (int i = 0; i < count; ++i) vector_double(elements, in[i], out[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector_D const* in, PX_Vector_D* out) const {
    for (int i = 0; i < count; ++i) vector_double(elements, in[i], out[i]);
}

void PX_Matrix_Double_Data::transform(PX_Plane const& in, PX_Plane& out) const { plane_transform<double>(elements, in, out); }
void PX_Matrix_Double_Data::transform(PX_Plane_D const& in, PX_Plane& out) const { plane_transform<double>(elements, in, out); }
void PX_Matrix_Double_Data::transform(PX_Plane_D const& in, PX_Plane_D& out) const { plane_transform<double>(elements, in, out); }
void PX_Matrix_Double_Data::transform(int count, PX_Plane const* in, PX_Plane* out) const {
    for (int i = 0; i < count; ++i) plane_transform<double>(elements, in[i], out[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Plane_D const* in, PX_Plane* out) const {
    for (int i = 0; i < count; ++i) plane_transform<double>(elements, in[i], out[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Plane_D const* in, PX_Plane_D* out) const {
    for (int i = 0; i < count; ++i) plane_transform<double>(elements, in[i], out[i]);
}

void PX_Matrix_Double_Data::transform(PX_Plane const& in, float& v) const { v = plane_value<double>(elements, in); }
void PX_Matrix_Double_Data::transform(PX_Plane_D const& in, float& v) const { v = plane_value<double>(elements, in); }
void PX_Matrix_Double_Data::transform(int count, PX_Plane const* in, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = plane_value<double>(elements, in[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Plane_D const* in, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = plane_value<double>(elements, in[i]);
}

// Two single-precision inputs form their dot product in single precision.
void PX_Matrix_Double_Data::transform(PX_Vector const& n, PX_Point const& p, float& v) const {
    v = normal_point_value<double, float>(elements, n, p);
}
void PX_Matrix_Double_Data::transform(PX_Vector const& n, PX_Point_D const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Double_Data::transform(PX_Vector_D const& n, PX_Point const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Double_Data::transform(PX_Vector_D const& n, PX_Point_D const& p, float& v) const {
    v = normal_point_value<double, double>(elements, n, p);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector const* n, PX_Point const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, float>(elements, n[i], p[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector const* n, PX_Point_D const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector_D const* n, PX_Point const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}
void PX_Matrix_Double_Data::transform(int count, PX_Vector_D const* n, PX_Point_D const* p, float* v) const {
    for (int i = 0; i < count; ++i) v[i] = normal_point_value<double, double>(elements, n[i], p[i]);
}
