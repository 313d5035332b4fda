// Matrix bodies and handles: construction, classification, precision
// conversion and the cached adjoint.
#include <cmath>

#include "geometry_support.h"
#include "matrix_impl.h"
#include "pexal/PX_Matrix.h"

using namespace px_geometry;

namespace px_geometry {

template <class B, class T>
void set_impl(B& b, T const m[4][4]) {
    b.drop_adjoint();
    set_identity<B, T>(b);
    classify_rows<B, T>(b, m[0], m[1], m[2]);
    b.translate(m[3][0], m[3][1], m[3][2]);
}

template <class T>
inline T det3(T a, T b, T c, T d, T e, T f, T g, T h, T i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Adjugate (transposed cofactors), scaled by 1 / det of the upper-left 3x3 unless
// that determinant is exactly 0 or 1.
template <class B, class T>
void adjoin_impl(B const& src, B& out) {
    T const(&m)[4][4] = src.elements;
    T res[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // minor of element [j][i]: remove row j, column i
            T mm[9];
            int k = 0;
            for (int r = 0; r < 4; ++r) {
                if (r == j) continue;
                for (int c = 0; c < 4; ++c) {
                    if (c == i) continue;
                    mm[k++] = m[r][c];
                }
            }
            T const d = det3(mm[0], mm[1], mm[2], mm[3], mm[4], mm[5], mm[6], mm[7], mm[8]);
            res[i][j] = ((i + j) & 1) ? -d : d;
        }
    }
    out.drop_adjoint();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.elements[r][c] = res[r][c];
    out.type_code = 31;
    out.uniform_scale_value = T(0);
    T const d = out.elements[3][3];
    if (d == T(1) || d == T(0)) return;
    T const r = T(1) / d;
    for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 4; ++c) out.elements[a][c] *= r;
}

template <class B>
void drop_adjoint_impl(B& b) {
    B* a = b.cached_adjoint;
    b.cached_adjoint = nullptr;
    release(a);
}

template <class B, class T>
void validate_adjoint_impl(B& b) {
    if (b.cached_adjoint) return;
    auto* a = new B();
    add_ref(a);
    b.cached_adjoint = a;
    if (b.type_code == 0)
        set_identity<B, T>(*a);
    else
        b.adjoin(*a);
}

}  // namespace px_geometry

// ---------------------------------------------------------------------------
// Single-precision body

// The copy shares the other body's cached adjoint.
PX_Matrix_Single_Data::PX_Matrix_Single_Data(PX_Matrix_Single_Data const& other) : PX_Matrix_Body(other) { add_ref(cached_adjoint); }

PX_Matrix_Single_Data::~PX_Matrix_Single_Data() { drop_adjoint(); }

PX_Matrix_Single_Data* PX_Matrix_Single_Data::copy() const { return new PX_Matrix_Single_Data(*this); }

void PX_Matrix_Single_Data::make_identity() {
    drop_adjoint();
    set_identity<PX_Matrix_Single_Data, float>(*this);
}

void PX_Matrix_Single_Data::drop_adjoint() { drop_adjoint_impl(*this); }

void PX_Matrix_Single_Data::set(float const m[4][4]) { set_impl<PX_Matrix_Single_Data, float>(*this, m); }

void PX_Matrix_Single_Data::set_as_4x4(float const m[4][4]) {
    drop_adjoint();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) elements[r][c] = m[r][c];
    type_code = 31;
    uniform_scale_value = 0.0f;
}

void PX_Matrix_Single_Data::adjoin(PX_Matrix_Single_Data& result) const {
    adjoin_impl<PX_Matrix_Single_Data, float>(*this, result);
}

void PX_Matrix_Single_Data::validate_adjoint() { validate_adjoint_impl<PX_Matrix_Single_Data, float>(*this); }

// ---------------------------------------------------------------------------
// Double-precision body

// The copy shares the other body's cached adjoint.
PX_Matrix_Double_Data::PX_Matrix_Double_Data(PX_Matrix_Double_Data const& other) : PX_Matrix_Body(other) { add_ref(cached_adjoint); }

PX_Matrix_Double_Data::~PX_Matrix_Double_Data() { drop_adjoint(); }

PX_Matrix_Double_Data* PX_Matrix_Double_Data::copy() const { return new PX_Matrix_Double_Data(*this); }

void PX_Matrix_Double_Data::make_identity() {
    drop_adjoint();
    set_identity<PX_Matrix_Double_Data, double>(*this);
}

void PX_Matrix_Double_Data::drop_adjoint() { drop_adjoint_impl(*this); }

void PX_Matrix_Double_Data::set(double const m[4][4]) { set_impl<PX_Matrix_Double_Data, double>(*this, m); }

void PX_Matrix_Double_Data::adjoin(PX_Matrix_Double_Data& result) const {
    adjoin_impl<PX_Matrix_Double_Data, double>(*this, result);
}

void PX_Matrix_Double_Data::validate_adjoint() { validate_adjoint_impl<PX_Matrix_Double_Data, double>(*this); }

// ---------------------------------------------------------------------------
// Handles

PX_Matrix::PX_Matrix(PX_Matrix const& other) : m_body(other.m_body) { add_ref(m_body); }

PX_Matrix::PX_Matrix(PX_Matrix_Data* body) : m_body(body) { add_ref(m_body); }

PX_Matrix& PX_Matrix::operator=(PX_Matrix const& other) {
    take(other.m_body);
    return *this;
}

PX_Matrix::~PX_Matrix() { release(); }

void PX_Matrix::release() {
    PX_Matrix_Data* b = m_body;
    m_body = nullptr;
    px_geometry::release(b);
}

void PX_Matrix::take(PX_Matrix_Data* body) {
    add_ref(body);
    PX_Matrix_Data* old = m_body;
    m_body = body;
    px_geometry::release(old);
}

bool PX_Matrix::is_double() const { return m_body && m_body->precision != 0; }

PX_Matrix_Single_Data* PX_Matrix::single_body() const {
    if (!m_body || m_body->precision != 0) return nullptr;
    return static_cast<PX_Matrix_Single_Data*>(m_body);
}

PX_Matrix_Double_Data* PX_Matrix::double_body() const {
    if (!m_body || m_body->precision == 0) return nullptr;
    return static_cast<PX_Matrix_Double_Data*>(m_body);
}

uint32_t PX_Matrix::type_code() const {
    if (auto* s = single_body()) return s->type_code;
    if (auto* d = double_body()) return d->type_code;
    return 0;
}

void PX_Matrix::allocate(PX_Precision const& precision, bool identity) {
    PX_Matrix_Data* body;
    if (precision.is_double()) {
        auto* d = new PX_Matrix_Double_Data();
        if (identity) set_identity<PX_Matrix_Double_Data, double>(*d);
        body = d;
    } else {
        auto* s = new PX_Matrix_Single_Data();
        if (identity) set_identity<PX_Matrix_Single_Data, float>(*s);
        body = s;
    }
    take(body);
}

void PX_Matrix::convert_to_double() {
    if (!m_body) {
        allocate(PX_Precision{1}, true);
        return;
    }
    PX_Matrix_Single_Data const* s = single_body();
    if (!s) return;  // already double precision
    auto* d = new PX_Matrix_Double_Data();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d->elements[r][c] = s->elements[r][c];
    d->uniform_scale_value = s->uniform_scale_value;
    d->type_code = s->type_code;
    take(d);
}

PX_Matrix_Single PX_Matrix::single() const {
    if (!m_body) const_cast<PX_Matrix*>(this)->allocate(PX_Precision{0}, true);
    if (PX_Matrix_Single_Data* s = single_body()) return PX_Matrix_Single(s);
    PX_Matrix_Double_Data const* d = double_body();
    auto too_big = [](double v) { return std::fabs(v) > 1e30; };
    if (too_big(d->uniform_scale_value)) return PX_Matrix_Single();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (too_big(d->elements[r][c])) return PX_Matrix_Single();
    auto* s = new PX_Matrix_Single_Data();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) s->elements[r][c] = static_cast<float>(d->elements[r][c]);
    s->uniform_scale_value = static_cast<float>(d->uniform_scale_value);
    s->type_code = d->type_code;
    return PX_Matrix_Single(s);
}

PX_Matrix PX_Matrix::adjoin() const {
    if (!m_body) const_cast<PX_Matrix*>(this)->allocate(PX_Precision{0}, true);
    if (PX_Matrix_Single_Data* s = single_body()) {
        s->validate_adjoint();
        return PX_Matrix(s->cached_adjoint);
    }
    PX_Matrix_Double_Data* d = double_body();
    d->validate_adjoint();
    return PX_Matrix(d->cached_adjoint);
}

PX_Matrix PX_Matrix::convert_to_adjoint() const {
    auto* result = new PX_Matrix_Single_Data();
    set_identity<PX_Matrix_Single_Data, float>(*result);
    PX_Matrix handle(result);
    if (!m_body) const_cast<PX_Matrix*>(this)->allocate(PX_Precision{1}, true);
    if (PX_Matrix_Double_Data const* d = double_body()) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) result->elements[r][c] = static_cast<float>(d->elements[r][c]);
    } else if (PX_Matrix_Single_Data const* s = single_body()) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) result->elements[r][c] = s->elements[r][c];
    }
    return handle;
}

PX_Matrix_Data* PX_Matrix::writeable(bool in_place) {
    if (!in_place && ref_count(m_body) > 1) {
        PX_Matrix_Data* c = static_cast<PX_Matrix_Data*>(m_body->copy());
        take(c);
    } else {
        renew_serial(m_body);
    }
    return m_body;
}

void PX_Matrix::identity() {
    if (!m_body || is_double()) {
        allocate(PX_Precision{0}, true);
        return;
    }
    static_cast<PX_Matrix_Single_Data*>(writeable())->make_identity();
}

void PX_Matrix::scale(float sx, float sy, float sz) {
    if (!m_body) allocate(PX_Precision{0}, true);
    writeable();
    if (PX_Matrix_Single_Data* s = single_body())
        s->scale(sx, sy, sz);
    else
        double_body()->scale(double(sx), double(sy), double(sz));
}

void PX_Matrix::scale(double sx, double sy, double sz) {
    if (!m_body) allocate(PX_Precision{1}, true);
    convert_to_double();
    writeable();
    double_body()->scale(sx, sy, sz);
}

void PX_Matrix::translate(float tx, float ty, float tz) {
    if (!m_body) allocate(PX_Precision{0}, true);
    writeable();
    if (PX_Matrix_Single_Data* s = single_body())
        s->translate(tx, ty, tz);
    else
        double_body()->translate(double(tx), double(ty), double(tz));
}

void PX_Matrix::rotate(PX_Vector const& axis, float angle) {
    if (!m_body) allocate(PX_Precision{0}, true);
    writeable();
    if (PX_Matrix_Single_Data* s = single_body()) {
        s->rotate(axis, angle);
    } else {
        PX_Vector_D a;
        a.x = axis.x;
        a.y = axis.y;
        a.z = axis.z;
        double_body()->rotate(a, double(angle));
    }
}

void PX_Matrix::rotate(PX_Vector_D const& axis, double angle) {
    if (!m_body) allocate(PX_Precision{1}, true);
    convert_to_double();
    writeable();
    double_body()->rotate(axis, angle);
}

void PX_Matrix_Single::allocate(bool identity) { PX_Matrix::allocate(PX_Precision{0}, identity); }

void PX_Matrix_Double::allocate(bool identity) { PX_Matrix::allocate(PX_Precision{1}, identity); }

PX_Matrix_Double::PX_Matrix_Double(PX_Matrix const& m) {
    if (m.empty()) return;
    if (m.is_double()) {
        take(m.body());
        return;
    }
    PX_Matrix local(m);
    local.convert_to_double();
    take(local.body());
}
