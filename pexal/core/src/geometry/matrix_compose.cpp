// Matrix composition: body and handle products and the post-multiplying
// modifiers (translation, scale, rotation, shear, change of basis, projection).
#include <cmath>

#include "geometry_support.h"
#include "matrix_impl.h"
#include "pexal/PX_Matrix.h"

using namespace px_geometry;

namespace {

// Sine and cosine in double precision, rounded to the body's precision.
template <class T>
inline void sin_cos(T angle, T& s, T& c) {
    s = static_cast<T>(std::sin(static_cast<double>(angle)));
    c = static_cast<T>(std::cos(static_cast<double>(angle)));
}

// The uniform scale factor as stored: the double body keeps single-precision
// values of |sx| and of the projection depth factor.
template <class T>
inline T stored_factor(T v) {
    return static_cast<T>(static_cast<float>(v));
}

template <class B, class T>
void body_product(B const& m, B const& b, B& r) {
    T tmp[4][4];
    product_elements<T>(m.elements, b.elements, tmp);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.elements[i][j] = tmp[i][j];
    r.type_code = m.type_code | b.type_code;
    r.uniform_scale_value = scale_product<T>(m.uniform_scale_value, b.uniform_scale_value);
}

template <class B, class T>
void in_place_product(B& m, B const& b) {
    T tmp[4][4];
    product_elements<T>(m.elements, b.elements, tmp);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.elements[i][j] = tmp[i][j];
    m.type_code |= b.type_code;
    m.uniform_scale_value = scale_product<T>(m.uniform_scale_value, b.uniform_scale_value);
}

template <class B, class T>
void finish_product(B& r) {
    T const m = r.elements[3][3];
    if (!(m == T(0) || m == T(1) || m == T(-1))) r.uniform_scale(std::fabs(T(1) / m));
    r.orthogonalize();
    r.drop_adjoint();
}

template <class B, class T>
void translate_impl(B& b, T tx, T ty, T tz) {
    if (tz != T(0))
        b.type_code |= 4 | 8;
    else if (tx != T(0) || ty != T(0))
        b.type_code |= 4;
    else
        return;
    T const t[3] = {tx, ty, tz};
    auto& m = b.elements;
    if (b.type_code == 31) {
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c) m[i][c] = m[i][3] * t[c] + m[i][c];
        b.uniform_scale_value = T(0);
    }
    if (b.type_code == 31 || (b.type_code & 16)) {
        for (int c = 0; c < 3; ++c) m[2][c] = m[2][3] * t[c] + m[2][c];
        b.uniform_scale_value = T(0);
    }
    for (int c = 0; c < 3; ++c) m[3][c] = t[c] * m[3][3] + m[3][c];
    b.drop_adjoint();
}

template <class B, class T>
void scale_impl(B& b, T sx, T sy, T sz) {
    if (sz != T(1))
        b.type_code |= 1 | 8;
    else if (sx != T(1) || sy != T(1))
        b.type_code |= 1;
    else
        return;
    T const ax = std::fabs(sx);
    if (ax == std::fabs(sy) && ax == std::fabs(sz))
        b.uniform_scale_value *= stored_factor<T>(ax);
    else
        b.uniform_scale_value = T(0);
    for (int i = 0; i < 4; ++i) {
        b.elements[i][0] *= sx;
        b.elements[i][1] *= sy;
        b.elements[i][2] *= sz;
    }
    b.drop_adjoint();
}

template <class B, class T>
void uniform_scale_impl(B& b, T s) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) b.elements[i][j] *= s;
    b.uniform_scale_value *= s;
}

// axis 0: rotate_x (columns 1, 2), 1: rotate_y (columns 0, 2), 2: rotate_z (0, 1)
template <class B, class T>
void rotate_axis_impl(B& b, int axis, T angle, bool finish) {
    T s, c;
    sin_cos<T>(angle, s, c);
    if (s == T(0) && c == T(1)) return;
    b.type_code |= (axis == 2) ? 2u : (2u | 8u);
    auto& m = b.elements;
    for (int i = 0; i < 4; ++i) {
        if (axis == 0) {
            T const a = m[i][1], bb = m[i][2];
            m[i][1] = c * a - s * bb;
            m[i][2] = c * bb + s * a;
        } else if (axis == 1) {
            T const a = m[i][0], bb = m[i][2];
            m[i][0] = c * a + s * bb;
            m[i][2] = c * bb - s * a;
        } else {
            T const a = m[i][0], bb = m[i][1];
            m[i][0] = c * a - s * bb;
            m[i][1] = c * bb + s * a;
        }
    }
    if (finish) {
        b.orthogonalize();
        b.drop_adjoint();
    }
}

template <class B, class T>
void rotate_impl(B& b, T x, T y, T z, T angle) {
    uint32_t const bits = (x != T(0) || y != T(0)) ? (2u | 8u) : 2u;
    T s, c;
    sin_cos<T>(angle, s, c);
    T const t = T(1) - c;
    T const r[4][4] = {
        {x * x * t + c, x * y * t + s * z, x * z * t - s * y, T(0)},
        {x * y * t - s * z, y * y * t + c, y * z * t + s * x, T(0)},
        {x * z * t + s * y, y * z * t - s * x, z * z * t + c, T(0)},
        {T(0), T(0), T(0), T(1)},
    };
    if (b.type_code == 0) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) b.elements[i][j] = r[i][j];
        b.type_code = bits;
    } else {
        B tmp;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) tmp.elements[i][j] = r[i][j];
        tmp.type_code = bits;
        tmp.uniform_scale_value = T(1);
        in_place_product<B, T>(b, tmp);
    }
    b.orthogonalize();
    b.drop_adjoint();
}

// source column and the two target columns of shear_x, shear_y, shear_z
template <class B, class T>
void shear_impl(B& b, int source, int target1, int target2, T a1, T a2) {
    T const angles[2] = {a1, a2};
    int const targets[2] = {target1, target2};
    for (int part = 0; part < 2; ++part) {
        T const a = angles[part];
        if (a == T(0)) continue;
        T s, c;
        sin_cos<T>(a, s, c);
        if (c == T(0)) continue;
        T const t = s / c;
        for (int i = 0; i < 4; ++i)
            b.elements[i][targets[part]] = t * b.elements[i][source] + b.elements[i][targets[part]];
        b.type_code |= 1 | 2 | 8;
        b.uniform_scale_value = T(0);
    }
    b.drop_adjoint();
}

template <class B, class T>
void project_impl(B& m, T width, T height, T depth, bool perspective) {
    T const a = T(2) / width, bb = T(2) / height, e = T(1) / depth;
    B tmp;
    B& target = (m.type_code == 0) ? m : tmp;
    bool const uniform = (bb == e || bb == -e) && (a == e || a == -e);
    if (uniform) {
        target.uniform_scale_value = stored_factor<T>(e);
        if (e != T(1))
            target.type_code = 9;
        else if (a == T(1) && bb == T(1))
            target.type_code = 0;
        else
            target.type_code = 1;
    } else {
        target.uniform_scale_value = T(0);
        target.type_code = (e != T(1)) ? 9 : 1;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) target.elements[i][j] = T(0);
    target.elements[0][0] = a;
    target.elements[1][1] = bb;
    target.elements[2][2] = e;
    target.elements[3][3] = T(1);
    if (perspective) {
        target.uniform_scale_value = T(0);
        target.type_code |= 16;
        target.elements[2][3] = e;
    }
    if (&target != &m) in_place_product<B, T>(m, tmp);
    m.drop_adjoint();
}

template <class B, class T>
void orthogonalize_impl(B& b) {
    T const us = b.uniform_scale_value;
    if (us == T(0)) return;
    for (int i = 0; i < 3; ++i) {
        auto& r = b.elements[i];
        T const l = std::sqrt((r[0] * r[0] + r[1] * r[1]) + r[2] * r[2]);
        T const f = us / l;
        r[0] *= f;
        r[1] *= f;
        r[2] *= f;
    }
}

template <class B, class T, class V>
void change_basis_impl(B& m, V const& u, V const& v, V const& w) {
    T const r0[3] = {T(u.x), T(u.y), T(u.z)};
    T const r1[3] = {T(v.x), T(v.y), T(v.z)};
    T const r2[3] = {T(w.x), T(w.y), T(w.z)};
    if (m.type_code == 0) {
        classify_rows<B, T>(m, r0, r1, r2);
    } else {
        B tmp;
        tmp.type_code = 0;
        classify_rows<B, T>(tmp, r0, r1, r2);
        in_place_product<B, T>(m, tmp);
    }
    m.drop_adjoint();
}

// Typed product: copy-on-write on the result and safe when the result handle
// shares or is an operand (the product is formed in separate storage first).
template <class H, class B, class T>
void typed_product(H const& a, H const& b, H& r, uint32_t precision) {
    B const* ab = static_cast<B const*>(a.body());
    B const* bb = static_cast<B const*>(b.body());
    if (!bb || bb->type_code == 0) {
        r = a;
        return;
    }
    if (!ab || ab->type_code == 0) {
        r = b;
        return;
    }
    B tmp;
    body_product<B, T>(*ab, *bb, tmp);
    if (r.empty() || r.body()->precision != precision) r.PX_Matrix::allocate(PX_Precision{int32_t(precision)}, false);
    B* rb = static_cast<B*>(r.writeable(false));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) rb->elements[i][j] = tmp.elements[i][j];
    rb->type_code = tmp.type_code;
    rb->uniform_scale_value = tmp.uniform_scale_value;
    finish_product<B, T>(*rb);
}

}  // namespace

// ---------------------------------------------------------------------------
// Modifiers of the bodies of both precisions

template <class T, class S>
void PX_Matrix_Body<T, S>::multiply(S const& b, S& r) const {
    body_product<S, T>(static_cast<S const&>(*this), b, r);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::multiply(S const& b) {
    in_place_product<S, T>(static_cast<S&>(*this), b);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::change_basis(PX_Vector const& u, PX_Vector const& v, PX_Vector const& w) {
    change_basis_impl<S, T>(static_cast<S&>(*this), u, v, w);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::translate(T tx, T ty, T tz) {
    translate_impl<S, T>(static_cast<S&>(*this), tx, ty, tz);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::scale(T sx, T sy, T sz) {
    scale_impl<S, T>(static_cast<S&>(*this), sx, sy, sz);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::uniform_scale(T s) {
    uniform_scale_impl<S, T>(static_cast<S&>(*this), s);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::rotate_x(T a, bool f) {
    rotate_axis_impl<S, T>(static_cast<S&>(*this), 0, a, f);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::rotate_y(T a, bool f) {
    rotate_axis_impl<S, T>(static_cast<S&>(*this), 1, a, f);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::rotate_z(T a, bool f) {
    rotate_axis_impl<S, T>(static_cast<S&>(*this), 2, a, f);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::shear_x(T a1, T a2) {
    shear_impl<S, T>(static_cast<S&>(*this), 0, 1, 2, a1, a2);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::shear_y(T a1, T a2) {
    shear_impl<S, T>(static_cast<S&>(*this), 1, 0, 2, a1, a2);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::shear_z(T a1, T a2) {
    shear_impl<S, T>(static_cast<S&>(*this), 2, 0, 1, a1, a2);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::project(T w, T h, T d, bool p) {
    project_impl<S, T>(static_cast<S&>(*this), w, h, d, p);
}
template <class T, class S>
void PX_Matrix_Body<T, S>::orthogonalize() {
    orthogonalize_impl<S, T>(static_cast<S&>(*this));
}

template class PX_Matrix_Body<float, PX_Matrix_Single_Data>;
template class PX_Matrix_Body<double, PX_Matrix_Double_Data>;

void PX_Matrix_Single_Data::rotate(PX_Vector const& axis, float angle) {
    PX_Vector n = axis;
    n.normalize();
    rotate_impl<PX_Matrix_Single_Data, float>(*this, n.x, n.y, n.z, angle);
}

void PX_Matrix_Double_Data::change_basis(PX_Vector_D const& u, PX_Vector_D const& v, PX_Vector_D const& w) {
    change_basis_impl<PX_Matrix_Double_Data, double>(*this, u, v, w);
}
void PX_Matrix_Double_Data::rotate(PX_Vector_D const& axis, double angle) {
    PX_Vector_D n = axis;
    n.normalize();
    rotate_impl<PX_Matrix_Double_Data, double>(*this, n.x, n.y, n.z, angle);
}

// ---------------------------------------------------------------------------
// Handle products

void PX_Matrix_Single::multiply(PX_Matrix_Single const& b, PX_Matrix_Single& r) const {
    typed_product<PX_Matrix_Single, PX_Matrix_Single_Data, float>(*this, b, r, 0);
}

void PX_Matrix_Double::multiply(PX_Matrix_Double const& b, PX_Matrix_Double& r) const {
    typed_product<PX_Matrix_Double, PX_Matrix_Double_Data, double>(*this, b, r, 1);
}

void PX_Matrix::multiply(PX_Matrix const& b, PX_Matrix& r) const {
    if (!m_body || type_code() == 0) {
        r = b;
        return;
    }
    if (!b.m_body || b.type_code() == 0) {
        r = *this;
        return;
    }
    if (is_double() || b.is_double()) {
        PX_Matrix la(*this), lb(b);
        la.convert_to_double();
        lb.convert_to_double();
        PX_Matrix_Double_Data tmp;
        body_product<PX_Matrix_Double_Data, double>(*la.double_body(), *lb.double_body(), tmp);
        if (r.empty() || !r.is_double()) r.convert_to_double();
        auto* rb = static_cast<PX_Matrix_Double_Data*>(r.writeable(false));
        copy_values<PX_Matrix_Double_Data, double>(tmp, *rb);
        finish_product<PX_Matrix_Double_Data, double>(*rb);
        return;
    }
    PX_Matrix_Single_Data tmp;
    body_product<PX_Matrix_Single_Data, float>(*single_body(), *b.single_body(), tmp);
    if (r.empty() || r.is_double()) r.allocate(PX_Precision{0}, true);
    auto* rb = static_cast<PX_Matrix_Single_Data*>(r.writeable(false));
    copy_values<PX_Matrix_Single_Data, float>(tmp, *rb);
    finish_product<PX_Matrix_Single_Data, float>(*rb);
}
