#pragma once
// Cameras: position, target, up direction, view field, projection kind and a
// few parameters, in single or double precision, with the orthonormal frame
// (x axis, up vector, view direction) that every change keeps up to date, the
// viewing and projection matrices, and the interactive moves (dolly, orbit,
// pan, roll, zoom). Angles are in radians.
//
// Camera space has its origin at the target, x to the right, y up and z away
// from the eye; the eye sits at z = -distance.

#include <cstdint>

#include "pexal/PX_Matrix.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// 0 perspective; any other value orthographic.
typedef int32_t PX_Camera_Projection;
enum : int32_t { PX_CAMERA_PERSPECTIVE = 0, PX_CAMERA_ORTHOGRAPHIC = 1 };

// Width and height of the view field at the target.
struct PX_Camera_Field {
    float width, height;
    friend bool operator==(PX_Camera_Field const&, PX_Camera_Field const&) = default;
};
struct PX_Camera_Field_D {
    double width, height;
    friend bool operator==(PX_Camera_Field_D const&, PX_Camera_Field_D const&) = default;
};

// Shear angles along x and y.
struct PX_Camera_Obliquity {
    float x, y;
    friend bool operator==(PX_Camera_Obliquity const&, PX_Camera_Obliquity const&) = default;
};
struct PX_Camera_Obliquity_D {
    double x, y;
    friend bool operator==(PX_Camera_Obliquity_D const&, PX_Camera_Obliquity_D const&) = default;
};

class PX_Camera_Data : public PX_Counted {
public:
    PX_Camera_Data* copy() const override = 0;

    bool is_double() const { return precision != 0; }

    void set_projection(PX_Camera_Projection value) {
        if (projection != value) projection = value;
    }
    void set_stretched(bool value) {
        if (stretched != value) stretched = value;
    }
    void set_wlimit(float value) {
        if (wlimit != value) wlimit = value;
    }

    int32_t precision;
    PX_Camera_Projection projection = PX_CAMERA_PERSPECTIVE;
    bool stretched = false;
    float wlimit = 0.05f;

protected:
    explicit PX_Camera_Data(int32_t p) : precision(p) {}
    PX_Camera_Data(PX_Camera_Data const&) = default;
};

// Operations of both bodies. Degenerate requests leave the camera unchanged:
// a position equal to the target, an up vector parallel to the view direction
// (either way) or of no length, zero angles, a zero dolly vector, a zoom
// factor of 0 or one that is not finite.
class PX_Camera_Single_Data : public PX_Camera_Data {
public:
    PX_Camera_Single_Data() : PX_Camera_Data(0) {}
    PX_Camera_Single_Data* copy() const override { return new PX_Camera_Single_Data(*this); }

    void set_position(PX_Point const& position, PX_Point const& target, PX_Vector const& up);
    void set_position(PX_Point const& position, PX_Point const& target);
    void set_position(PX_Point const& position);
    void set_target(PX_Point const& target);
    void set_up_vector(PX_Vector const& up);
    void set_field(PX_Camera_Field const& value) {
        if (!(field == value)) field = value;
    }
    void set_obliquity(PX_Camera_Obliquity const& value) {
        if (!(obliquity == value)) obliquity = value;
    }
    void set_ortho_range(float value) {
        if (ortho_range != value) ortho_range = value;
    }
    void dolly(PX_Vector const& v);
    void orbit(float theta, float phi);
    void pan(float theta, float phi);
    void roll(float angle);
    void zoom(float factor);

    PX_Matrix_Single viewing_matrix() const;
    PX_Matrix_Single projection_matrix() const;
    float distance() const;

    PX_Point position{0, 0, -5};
    PX_Point target{0, 0, 0};
    PX_Vector up_vector{0, 1, 0};
    PX_Camera_Field field{2, 2};
    PX_Camera_Obliquity obliquity{0, 0};
    float ortho_range = 4;
    PX_Vector x_axis{1, 0, 0};
    PX_Vector view_direction{0, 0, 1};
    PX_Vector eye_direction{0, 0, -1};

private:
    PX_Camera_Single_Data(PX_Camera_Single_Data const&) = default;
};

class PX_Camera_Double_Data : public PX_Camera_Data {
public:
    PX_Camera_Double_Data() : PX_Camera_Data(1) {}
    PX_Camera_Double_Data* copy() const override { return new PX_Camera_Double_Data(*this); }

    void set_position(PX_Point_D const& position, PX_Point_D const& target, PX_Vector_D const& up);
    void set_position(PX_Point_D const& position, PX_Point_D const& target);
    void set_position(PX_Point_D const& position);
    void set_target(PX_Point_D const& target);
    void set_up_vector(PX_Vector_D const& up);
    void set_field(PX_Camera_Field_D const& value) {
        if (!(field == value)) field = value;
    }
    void set_obliquity(PX_Camera_Obliquity_D const& value) {
        if (!(obliquity == value)) obliquity = value;
    }
    void set_ortho_range(double value) {
        if (ortho_range != value) ortho_range = value;
    }
    void dolly(PX_Vector_D const& v);
    void orbit(double theta, double phi);
    void pan(double theta, double phi);
    void roll(double angle);
    void zoom(double factor);

    PX_Matrix_Double viewing_matrix() const;
    PX_Matrix_Double projection_matrix() const;
    double distance() const;

    PX_Point_D position{0, 0, -5};
    PX_Point_D target{0, 0, 0};
    PX_Vector_D up_vector{0, 1, 0};
    PX_Camera_Field_D field{2, 2};
    PX_Camera_Obliquity_D obliquity{0, 0};
    double ortho_range = 4;
    PX_Vector_D x_axis{1, 0, 0};
    PX_Vector_D view_direction{0, 0, 1};
    PX_Vector_D eye_direction{0, 0, -1};

private:
    PX_Camera_Double_Data(PX_Camera_Double_Data const&) = default;
};

class PX_Camera_Single;

// Handle of a camera of either precision; empty until a body is needed.
class PX_Camera {
public:
    PX_Camera() = default;
    explicit PX_Camera(PX_Camera_Data* body) : m_body(body) {}

    // A new default body of the precision (non-zero: double).
    void allocate(PX_Precision const& precision);
    // Replaces a single body by a double one with the same values (ortho_range
    // keeps its default); an empty handle gets a default double body.
    void convert_to_double();
    // The camera in single precision: the body itself when it is single, a
    // narrowed copy of a double body, or an empty handle when a double value
    // exceeds 1e30 in magnitude. An empty camera first gets a default body.
    PX_Camera_Single single() const;

    // Matrices of the body (a default single body for an empty handle).
    PX_Matrix viewing_matrix() const;
    PX_Matrix projection_matrix() const;

    // Field height / field width. The float form gives an empty handle a single
    // body first, the double form a double body; a zero width answers 1.
    float aspect_ratio() const;
    double aspect_ratio_d() const;
    // Unit vector from the target towards the eye, in float (a double body's
    // direction rounded); an empty handle gets a single body first.
    PX_Vector eye_direction() const;

    PX_Camera_Data* data() const { return m_body.get(); }
    PX_Camera_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }
    bool is_double() const { return m_body && m_body->is_double(); }
    PX_Camera_Single_Data* single_data() const {
        return m_body && !m_body->is_double() ? static_cast<PX_Camera_Single_Data*>(m_body.get()) : nullptr;
    }
    PX_Camera_Double_Data* double_data() const {
        return m_body && m_body->is_double() ? static_cast<PX_Camera_Double_Data*>(m_body.get()) : nullptr;
    }

protected:
    void ensure_body() const;
    mutable PX_Pointer<PX_Camera_Data> m_body;
};

class PX_Camera_Single : public PX_Camera {
public:
    PX_Camera_Single() = default;
    explicit PX_Camera_Single(PX_Camera_Single_Data* body) : PX_Camera(body) {}
    void allocate();
    PX_Camera_Single_Data* data() const { return static_cast<PX_Camera_Single_Data*>(m_body.get()); }
    PX_Camera_Single_Data* writeable(bool in_place = false) {
        return static_cast<PX_Camera_Single_Data*>(m_body.writeable(in_place));
    }
};

class PX_Camera_Double : public PX_Camera {
public:
    PX_Camera_Double() = default;
    explicit PX_Camera_Double(PX_Camera_Double_Data* body) : PX_Camera(body) {}
    void allocate();
    PX_Camera_Double_Data* data() const { return static_cast<PX_Camera_Double_Data*>(m_body.get()); }
    PX_Camera_Double_Data* writeable(bool in_place = false) {
        return static_cast<PX_Camera_Double_Data*>(m_body.writeable(in_place));
    }
};
