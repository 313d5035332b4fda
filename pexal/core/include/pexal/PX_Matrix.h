// 4x4 transformation matrices of single and double precision.
//
// Points are row vectors multiplied on the left: (x', y', z', w) = (x, y, z, 1) * M.
// Rows 0..2 hold the images of the axes, row 3 the translation, column 3 the
// projective terms. Every modifier post-multiplies (M becomes M * T).
//
// A body carries a type code telling which coefficients may differ from the
// identity (the point transforms pick a short formula by it), the uniform scale
// of its linear part when known, and a lazily computed, shared adjoint.
#pragma once

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Plane.h"
#include "pexal/PX_Types.h"

// Type code bits of a matrix body.
enum : uint32_t {
    PX_MATRIX_DIAGONAL = 1,    // x-y diagonal (m00, m11) may differ from 1
    PX_MATRIX_OFF_DIAGONAL = 2,  // linear part may have off-diagonal terms
    PX_MATRIX_TRANSLATION = 4,   // m30, m31 may be non-zero
    PX_MATRIX_Z = 8,             // z row/column and m32 take part
    PX_MATRIX_PROJECTIVE = 16,   // m23 may be non-zero
    PX_MATRIX_GENERAL = 31
};

class PX_Matrix_Single_Data;
class PX_Matrix_Double_Data;

// Common base through which a generic handle holds a body of either precision.
// It holds the precision word (0 single, 1 double), the first field of both
// bodies, so that generic code can tell them apart without a cast.
class PX_Matrix_Data : public PX_Counted {
public:
    uint32_t precision = 0;

    explicit PX_Matrix_Data(uint32_t p = 0) : precision(p) {}
    PX_Matrix_Data(PX_Matrix_Data const& other) : PX_Counted(other), precision(other.precision) {}
    ~PX_Matrix_Data() override = default;
};

// The fields of a body with elements of type T (Self is the body class) and the
// modifiers, which are the same for both precisions.
template <class T, class Self>
class PX_Matrix_Body : public PX_Matrix_Data {
public:
    uint32_t type_code = 0;
    T elements[4][4] = {};
    T uniform_scale_value = T(0);
    Self* cached_adjoint = nullptr;  // counted reference

    // Composition (all post-multiply).
    void multiply(Self const& b, Self& r) const;
    void multiply(Self const& b);
    void change_basis(PX_Vector const& u, PX_Vector const& v, PX_Vector const& w);
    void translate(T tx, T ty, T tz);
    void scale(T sx, T sy, T sz);
    void scale(T s) { scale(s, s, s); }
    void uniform_scale(T s);
    void rotate_x(T angle, bool finish);
    void rotate_y(T angle, bool finish);
    void rotate_z(T angle, bool finish);
    void shear_x(T a1, T a2);
    void shear_y(T a1, T a2);
    void shear_z(T a1, T a2);
    void project(T width, T height, T depth, bool perspective);
    void orthogonalize();

protected:
    explicit PX_Matrix_Body(uint32_t p) : PX_Matrix_Data(p) {}
    PX_Matrix_Body(PX_Matrix_Body const& other) = default;
};

class PX_Matrix_Single_Data : public PX_Matrix_Body<float, PX_Matrix_Single_Data> {
public:
    PX_Matrix_Single_Data() : PX_Matrix_Body(0) {}
    ~PX_Matrix_Single_Data() override;
    PX_Matrix_Single_Data* copy() const override;

    // Construction and the adjoint cache.
    void make_identity();
    void set(float const m[4][4]);
    void set_as_4x4(float const m[4][4]);
    void adjoin(PX_Matrix_Single_Data& result) const;
    void validate_adjoint();
    void drop_adjoint();

    void rotate(PX_Vector const& axis, float angle);

    // Points.
    void transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const;
    void do_transform(PX_Point const& in, PX_Point& out, float wlimit) const;
    void do_transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const;
    void transform(PX_Point_D const& in, PX_Point& out, float* w, float wlimit) const;
    void transform(PX_Point_D const& in, PX_Point_D& out, float* w, float wlimit) const;
    void transform(int count, PX_Point const* in, PX_Point* out, float* w, float wlimit) const;
    void transform(int count, PX_Point_D const* in, PX_Point* out, float* w, float wlimit) const;
    void transform(int count, PX_Point_D const* in, PX_Point_D* out, float* w, float wlimit) const;
    // Vectors (normals), normalised.
    void transform(PX_Vector const& in, PX_Vector& out) const;
    void transform(PX_Vector_D const& in, PX_Vector& out) const;
    void transform(PX_Vector_D const& in, PX_Vector_D& out) const;
    void transform(int count, PX_Vector const* in, PX_Vector* out) const;
    void transform(int count, PX_Vector_D const* in, PX_Vector* out) const;
    void transform(int count, PX_Vector_D const* in, PX_Vector_D* out) const;
    // Planes, normalised.
    void transform(PX_Plane const& in, PX_Plane& out) const;
    void transform(PX_Plane_D const& in, PX_Plane& out) const;
    void transform(PX_Plane_D const& in, PX_Plane* out) const { transform(in, *out); }
    void transform(PX_Plane_D const& in, PX_Plane_D& out) const;
    void transform(int count, PX_Plane const* in, PX_Plane* out) const;
    void transform(int count, PX_Plane_D const* in, PX_Plane* out) const;
    void transform(int count, PX_Plane_D const* in, PX_Plane_D* out) const;
    // Plane values: z coefficient of the transformed plane.
    void transform(PX_Plane const& in, float& value) const;
    void transform(PX_Plane_D const& in, float& value) const;
    void transform(int count, PX_Plane const* in, float* values) const;
    void transform(int count, PX_Plane_D const* in, float* values) const;
    // Normal-and-point values.
    void transform(PX_Vector const& n, PX_Point const& p, float& value) const;
    void transform(PX_Vector const& n, PX_Point_D const& p, float& value) const;
    void transform(PX_Vector_D const& n, PX_Point const& p, float& value) const;
    void transform(PX_Vector_D const& n, PX_Point_D const& p, float& value) const;
    void transform(int count, PX_Vector const* n, PX_Point const* p, float* values) const;
    void transform(int count, PX_Vector const* n, PX_Point_D const* p, float* values) const;
    void transform(int count, PX_Vector_D const* n, PX_Point const* p, float* values) const;
    void transform(int count, PX_Vector_D const* n, PX_Point_D const* p, float* values) const;

protected:
    PX_Matrix_Single_Data(PX_Matrix_Single_Data const& other);
};

class PX_Matrix_Double_Data : public PX_Matrix_Body<double, PX_Matrix_Double_Data> {
public:
    PX_Matrix_Double_Data() : PX_Matrix_Body(1) {}
    ~PX_Matrix_Double_Data() override;
    PX_Matrix_Double_Data* copy() const override;

    void make_identity();
    void set(double const m[4][4]);
    void adjoin(PX_Matrix_Double_Data& result) const;
    void validate_adjoint();
    void drop_adjoint();

    using PX_Matrix_Body::change_basis;
    void change_basis(PX_Vector_D const& u, PX_Vector_D const& v, PX_Vector_D const& w);
    void rotate(PX_Vector_D const& axis, double angle);

    void transform(PX_Point const& in, PX_Point& out, float* w, float wlimit) const;
    void transform(PX_Point_D const& in, PX_Point& out, float* w, float wlimit) const;
    void transform(PX_Point_D const& in, PX_Point_D& out, float* w, float wlimit) const;
    void transform(int count, PX_Point const* in, PX_Point* out, float* w, float wlimit) const;
    void transform(int count, PX_Point_D const* in, PX_Point* out, float* w, float wlimit) const;
    void transform(int count, PX_Point_D const* in, PX_Point_D* out, float* w, float wlimit) const;
    void transform(PX_Vector const& in, PX_Vector& out) const;
    void transform(PX_Vector_D const& in, PX_Vector& out) const;
    void transform(PX_Vector_D const& in, PX_Vector_D& out) const;
    void transform(int count, PX_Vector const* in, PX_Vector* out) const;
    void transform(int count, PX_Vector_D const* in, PX_Vector* out) const;
    void transform(int count, PX_Vector_D const* in, PX_Vector_D* out) const;
    void transform(PX_Plane const& in, PX_Plane& out) const;
    void transform(PX_Plane_D const& in, PX_Plane& out) const;
    void transform(PX_Plane_D const& in, PX_Plane* out) const { transform(in, *out); }
    void transform(PX_Plane_D const& in, PX_Plane_D& out) const;
    void transform(int count, PX_Plane const* in, PX_Plane* out) const;
    void transform(int count, PX_Plane_D const* in, PX_Plane* out) const;
    void transform(int count, PX_Plane_D const* in, PX_Plane_D* out) const;
    void transform(PX_Plane const& in, float& value) const;
    void transform(PX_Plane_D const& in, float& value) const;
    void transform(int count, PX_Plane const* in, float* values) const;
    void transform(int count, PX_Plane_D const* in, float* values) const;
    void transform(PX_Vector const& n, PX_Point const& p, float& value) const;
    void transform(PX_Vector const& n, PX_Point_D const& p, float& value) const;
    void transform(PX_Vector_D const& n, PX_Point const& p, float& value) const;
    void transform(PX_Vector_D const& n, PX_Point_D const& p, float& value) const;
    void transform(int count, PX_Vector const* n, PX_Point const* p, float* values) const;
    void transform(int count, PX_Vector const* n, PX_Point_D const* p, float* values) const;
    void transform(int count, PX_Vector_D const* n, PX_Point const* p, float* values) const;
    void transform(int count, PX_Vector_D const* n, PX_Point_D const* p, float* values) const;

protected:
    PX_Matrix_Double_Data(PX_Matrix_Double_Data const& other);
};

class PX_Matrix_Single;
class PX_Matrix_Double;

// Generic handle: a body of either precision, or nothing (the identity).
class PX_Matrix {
public:
    PX_Matrix() = default;
    PX_Matrix(PX_Matrix const& other);
    PX_Matrix(PX_Matrix&& other) noexcept : m_body(other.m_body) { other.m_body = nullptr; }
    explicit PX_Matrix(PX_Matrix_Data* body);  // takes a new reference
    PX_Matrix& operator=(PX_Matrix const& other);
    ~PX_Matrix();

    PX_Matrix_Data* body() const { return m_body; }
    bool empty() const { return m_body == nullptr; }
    bool is_double() const;
    PX_Matrix_Single_Data* single_body() const;  // null unless single precision
    PX_Matrix_Double_Data* double_body() const;  // null unless double precision
    uint32_t type_code() const;                  // 0 for an empty handle
    void release();

    void allocate(PX_Precision const& precision, bool identity);
    void convert_to_double();
    PX_Matrix_Single single() const;
    PX_Matrix adjoin() const;
    PX_Matrix convert_to_adjoint() const;
    void multiply(PX_Matrix const& b, PX_Matrix& r) const;

    // Handle-level modifiers: the body is made writable first.
    PX_Matrix_Data* writeable(bool in_place = false);
    void identity();
    void scale(float sx, float sy, float sz);
    void scale(double sx, double sy, double sz);
    void translate(float tx, float ty, float tz);
    void rotate(PX_Vector const& axis, float angle);
    void rotate(PX_Vector_D const& axis, double angle);

protected:
    void take(PX_Matrix_Data* body);  // adds a reference, releases the old body
    mutable PX_Matrix_Data* m_body = nullptr;
};

class PX_Matrix_Single : public PX_Matrix {
public:
    PX_Matrix_Single() = default;
    explicit PX_Matrix_Single(PX_Matrix_Single_Data* body) : PX_Matrix(body) {}
    PX_Matrix_Single_Data* data() const { return static_cast<PX_Matrix_Single_Data*>(m_body); }
    void allocate(bool identity);
    PX_Matrix_Single_Data* writeable(bool in_place = false) {
        return static_cast<PX_Matrix_Single_Data*>(PX_Matrix::writeable(in_place));
    }
    void multiply(PX_Matrix_Single const& b, PX_Matrix_Single& r) const;
};

class PX_Matrix_Double : public PX_Matrix {
public:
    PX_Matrix_Double() = default;
    explicit PX_Matrix_Double(PX_Matrix_Double_Data* body) : PX_Matrix(body) {}
    // Shares a double body; converts a single one (the source keeps its body).
    explicit PX_Matrix_Double(PX_Matrix const& m);
    PX_Matrix_Double_Data* data() const { return static_cast<PX_Matrix_Double_Data*>(m_body); }
    void allocate(bool identity);
    PX_Matrix_Double_Data* writeable(bool in_place = false) {
        return static_cast<PX_Matrix_Double_Data*>(PX_Matrix::writeable(in_place));
    }
    void multiply(PX_Matrix_Double const& b, PX_Matrix_Double& r) const;
};
