#include "pexal/PX_Camera.h"

#include <cmath>

#include "pexal/PV_Geometry.h"

namespace {

template <class V, class P>
V difference(P const& a, P const& b) {
    return V{a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class V>
V cross(V const& a, V const& b) {
    return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class V>
auto dot(V const& a, V const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class V>
V normalized(V v) {
    v.normalize();
    return v;
}

template <class V>
V negated(V const& v) {
    return V{-v.x, -v.y, -v.z};
}

template <class V>
bool is_zero(V const& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

template <class P, class V, class S>
P moved(P const& p, V const& v, S s) {
    return P{p.x + v.x * s, p.y + v.y * s, p.z + v.z * s};
}

// The direction turned by angle about axis (right-hand rule): the adjoint of
// the rotation applied to the direction, normalised.
PX_Vector turned(PX_Vector const& v, PX_Vector const& axis, float angle) {
    PX_Matrix rotation;
    rotation.rotate(axis, angle);
    PX_Matrix const adjoint = rotation.adjoin();
    PX_Vector out = v;
    if (PX_Matrix_Single_Data const* s = adjoint.single_body())
        s->transform(v, out);
    else if (PX_Matrix_Double_Data const* d = adjoint.double_body())
        d->transform(PX_Vector_D{v.x, v.y, v.z}, out);
    return out;
}

PX_Vector_D turned(PX_Vector_D const& v, PX_Vector_D const& axis, double angle) {
    PX_Matrix rotation;
    rotation.rotate(axis, angle);
    PX_Matrix const adjoint = rotation.adjoin();
    PX_Vector_D out = v;
    if (PX_Matrix_Double_Data const* d = adjoint.double_body()) d->transform(v, out);
    return out;
}

template <class Body>
struct Camera_Types;
template <>
struct Camera_Types<PX_Camera_Single_Data> {
    using S = float;
    using P = PX_Point;
    using V = PX_Vector;
};
template <>
struct Camera_Types<PX_Camera_Double_Data> {
    using S = double;
    using P = PX_Point_D;
    using V = PX_Vector_D;
};

template <class Body>
auto distance_of(Body const& c) {
    using V = typename Camera_Types<Body>::V;
    V const d = difference<V>(c.target, c.position);
    return std::sqrt(dot(d, d));
}

template <class Body, class V>
void set_up(Body& c, V const& up) {
    V const u = normalized(up);
    if (u == c.view_direction) return;
    V const x = normalized(cross(u, c.view_direction));
    // An up vector along the view direction (either way) or of no length
    // gives no frame: keep the current one.
    if (is_zero(x)) return;
    c.x_axis = x;
    c.up_vector = normalized(cross(c.view_direction, c.x_axis));
}

template <class Body, class F, class S>
void scale_field(Body& c, F const& old_field, S old_distance) {
    if (c.projection != PX_CAMERA_PERSPECTIVE) return;
    S const now = distance_of(c);
    c.field.width = old_field.width / old_distance * now;
    c.field.height = old_field.height / old_distance * now;
}

template <class Body, class P, class V>
void set_frame(Body& c, P const& position, P const& target, V const& up) {
    if (position == target) return;
    V const d = normalized(difference<V>(target, position));
    if (up == d || is_zero(normalized(cross(normalized(up), d)))) return;
    auto const old_distance = distance_of(c);
    auto const old_field = c.field;
    c.position = position;
    c.target = target;
    c.view_direction = d;
    c.eye_direction = negated(d);
    set_up(c, up);
    scale_field(c, old_field, old_distance);
}

// Moves one end of the sight line (the position when moving_eye is true, else
// the target) and turns the up vector with the view direction.
template <class Body, class P>
void move_end(Body& c, P const& point, bool moving_eye) {
    using V = typename Camera_Types<Body>::V;
    using S = typename Camera_Types<Body>::S;
    P const& other = moving_eye ? c.target : c.position;
    P const& replaced = moving_eye ? c.position : c.target;
    if (point == other || point == replaced) return;
    V const o = c.view_direction;
    auto const old_distance = distance_of(c);
    auto const old_field = c.field;
    if (moving_eye)
        c.position = point;
    else
        c.target = point;
    V const n = normalized(difference<V>(c.target, c.position));
    c.view_direction = n;
    c.eye_direction = negated(n);
    float const t = static_cast<float>(dot(o, n));
    if (t < 0.999f) {
        if (t > -0.999f) c.up_vector = normalized(turned(c.up_vector, normalized(cross(o, n)), S(PV_ACos(t))));
        c.x_axis = normalized(cross(c.up_vector, n));
    }
    scale_field(c, old_field, old_distance);
}

template <class Body, class V>
void dolly_by(Body& c, V const& v) {
    if (is_zero(v)) return;
    V const offset{v.x * c.x_axis.x + v.y * c.up_vector.x + v.z * c.view_direction.x,
                   v.x * c.x_axis.y + v.y * c.up_vector.y + v.z * c.view_direction.y,
                   v.x * c.x_axis.z + v.y * c.up_vector.z + v.z * c.view_direction.z};
    c.position = moved(c.position, offset, 1);
    c.target = moved(c.target, offset, 1);
}

// Turns the view direction by theta about the up vector, then by phi about the
// x axis, keeping the frame orthonormal.
template <class Body, class S>
void turn_view(Body& c, S theta, S phi) {
    if (theta != 0) {
        c.view_direction = turned(c.view_direction, c.up_vector, theta);
        c.x_axis = normalized(cross(c.up_vector, c.view_direction));
    }
    if (phi != 0) {
        c.view_direction = turned(c.view_direction, c.x_axis, phi);
        c.up_vector = normalized(cross(c.view_direction, c.x_axis));
    }
    c.eye_direction = negated(c.view_direction);
}

template <class Body, class S>
void orbit_by(Body& c, S theta, S phi) {
    if (theta == 0 && phi == 0) return;
    auto const r = distance_of(c);
    turn_view(c, theta, -phi);
    c.position = moved(c.target, c.view_direction, -r);
}

template <class Body, class S>
void pan_by(Body& c, S theta, S phi) {
    if (theta == 0 && phi == 0) return;
    auto const r = distance_of(c);
    turn_view(c, -theta, phi);
    c.target = moved(c.position, c.view_direction, r);
}

template <class Body, class S>
void roll_by(Body& c, S angle) {
    if (angle == 0) return;
    c.up_vector = normalized(turned(c.up_vector, c.view_direction, angle));
    c.x_axis = normalized(cross(c.up_vector, c.view_direction));
}

template <class Body, class S>
void zoom_by(Body& c, S factor) {
    // A factor of 0 or one that is not finite would leave no usable view field.
    if (factor == 0 || !std::isfinite(factor)) return;
    c.field.width /= factor;
    c.field.height /= factor;
}

template <class Handle, class Body>
void build_viewing(Handle& m, Body const& c) {
    m.allocate(true);
    auto* body = m.writeable();
    body->translate(-c.target.x, -c.target.y, -c.target.z);
    using V = typename Camera_Types<Body>::V;
    body->change_basis(V{c.x_axis.x, c.up_vector.x, c.view_direction.x},
                       V{c.x_axis.y, c.up_vector.y, c.view_direction.y},
                       V{c.x_axis.z, c.up_vector.z, c.view_direction.z});
    body->shear_z(c.obliquity.x, c.obliquity.y);
}

template <class Handle, class Body>
void build_projection(Handle& m, Body const& c) {
    m.allocate(true);
    auto d = distance_of(c);
    if (c.projection != PX_CAMERA_PERSPECTIVE) d *= c.ortho_range;
    m.writeable()->project(c.field.width, c.field.height, d, c.projection == PX_CAMERA_PERSPECTIVE);
}

bool beyond_float(double v) { return std::fabs(v) > PX_Float_Range_Limit; }
bool beyond_float(PX_Point_D const& p) { return beyond_float(p.x) || beyond_float(p.y) || beyond_float(p.z); }
bool beyond_float(PX_Vector_D const& p) { return beyond_float(p.x) || beyond_float(p.y) || beyond_float(p.z); }
PX_Point narrow(PX_Point_D const& p) {
    return PX_Point{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
PX_Vector narrow(PX_Vector_D const& p) {
    return PX_Vector{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Single precision

void PX_Camera_Single_Data::set_position(PX_Point const& p, PX_Point const& t, PX_Vector const& up) {
    set_frame(*this, p, t, up);
}
void PX_Camera_Single_Data::set_position(PX_Point const& p, PX_Point const& t) { set_frame(*this, p, t, up_vector); }
void PX_Camera_Single_Data::set_position(PX_Point const& p) { move_end(*this, p, true); }
void PX_Camera_Single_Data::set_target(PX_Point const& t) { move_end(*this, t, false); }
void PX_Camera_Single_Data::set_up_vector(PX_Vector const& up) { set_up(*this, up); }
void PX_Camera_Single_Data::dolly(PX_Vector const& v) { dolly_by(*this, v); }
void PX_Camera_Single_Data::orbit(float theta, float phi) { orbit_by(*this, theta, phi); }
void PX_Camera_Single_Data::pan(float theta, float phi) { pan_by(*this, theta, phi); }
void PX_Camera_Single_Data::roll(float angle) { roll_by(*this, angle); }
void PX_Camera_Single_Data::zoom(float factor) { zoom_by(*this, factor); }
float PX_Camera_Single_Data::distance() const { return distance_of(*this); }

PX_Matrix_Single PX_Camera_Single_Data::viewing_matrix() const {
    PX_Matrix_Single m;
    build_viewing(m, *this);
    return m;
}

PX_Matrix_Single PX_Camera_Single_Data::projection_matrix() const {
    PX_Matrix_Single m;
    build_projection(m, *this);
    return m;
}

// ---------------------------------------------------------------------------
// Double precision

void PX_Camera_Double_Data::set_position(PX_Point_D const& p, PX_Point_D const& t, PX_Vector_D const& up) {
    set_frame(*this, p, t, up);
}
void PX_Camera_Double_Data::set_position(PX_Point_D const& p, PX_Point_D const& t) {
    set_frame(*this, p, t, up_vector);
}
void PX_Camera_Double_Data::set_position(PX_Point_D const& p) { move_end(*this, p, true); }
void PX_Camera_Double_Data::set_target(PX_Point_D const& t) { move_end(*this, t, false); }
void PX_Camera_Double_Data::set_up_vector(PX_Vector_D const& up) { set_up(*this, up); }
void PX_Camera_Double_Data::dolly(PX_Vector_D const& v) { dolly_by(*this, v); }
void PX_Camera_Double_Data::orbit(double theta, double phi) { orbit_by(*this, theta, phi); }
void PX_Camera_Double_Data::pan(double theta, double phi) { pan_by(*this, theta, phi); }
void PX_Camera_Double_Data::roll(double angle) { roll_by(*this, angle); }
void PX_Camera_Double_Data::zoom(double factor) { zoom_by(*this, factor); }
double PX_Camera_Double_Data::distance() const { return distance_of(*this); }

PX_Matrix_Double PX_Camera_Double_Data::viewing_matrix() const {
    PX_Matrix_Double m;
    build_viewing(m, *this);
    return m;
}

PX_Matrix_Double PX_Camera_Double_Data::projection_matrix() const {
    PX_Matrix_Double m;
    build_projection(m, *this);
    return m;
}

// ---------------------------------------------------------------------------
// Handles

void PX_Camera::allocate(PX_Precision const& precision) {
    if (precision.value != 0)
        m_body = new PX_Camera_Double_Data;
    else
        m_body = new PX_Camera_Single_Data;
}

void PX_Camera::ensure_body() const {
    if (!m_body) m_body = new PX_Camera_Single_Data;
}

void PX_Camera::convert_to_double() {
    if (!m_body) {
        m_body = new PX_Camera_Double_Data;
        return;
    }
    PX_Camera_Single_Data const* s = single_data();
    if (s == nullptr) return;
    auto* d = new PX_Camera_Double_Data;
    PX_Pointer<PX_Camera_Data> const keep(d);
    d->projection = s->projection;
    d->stretched = s->stretched;
    d->wlimit = s->wlimit;
    d->position = PX_Point_D{s->position.x, s->position.y, s->position.z};
    d->target = PX_Point_D{s->target.x, s->target.y, s->target.z};
    d->up_vector = PX_Vector_D{s->up_vector.x, s->up_vector.y, s->up_vector.z};
    d->field = PX_Camera_Field_D{s->field.width, s->field.height};
    d->obliquity = PX_Camera_Obliquity_D{s->obliquity.x, s->obliquity.y};
    d->x_axis = PX_Vector_D{s->x_axis.x, s->x_axis.y, s->x_axis.z};
    d->view_direction = PX_Vector_D{s->view_direction.x, s->view_direction.y, s->view_direction.z};
    d->eye_direction = PX_Vector_D{s->eye_direction.x, s->eye_direction.y, s->eye_direction.z};
    m_body = keep;
}

PX_Camera_Single PX_Camera::single() const {
    ensure_body();
    if (PX_Camera_Single_Data* s = single_data()) return PX_Camera_Single(s);
    PX_Camera_Double_Data const* d = double_data();
    if (beyond_float(d->position) || beyond_float(d->target) || beyond_float(d->up_vector) ||
        beyond_float(d->field.width) || beyond_float(d->field.height) || beyond_float(d->obliquity.x) ||
        beyond_float(d->obliquity.y) || beyond_float(d->x_axis) || beyond_float(d->view_direction) ||
        beyond_float(d->eye_direction))
        return PX_Camera_Single();
    auto* s = new PX_Camera_Single_Data;
    PX_Camera_Single result(s);
    s->projection = d->projection;
    s->stretched = d->stretched;
    s->wlimit = d->wlimit;
    s->position = narrow(d->position);
    s->target = narrow(d->target);
    s->up_vector = narrow(d->up_vector);
    s->field = PX_Camera_Field{static_cast<float>(d->field.width), static_cast<float>(d->field.height)};
    s->obliquity = PX_Camera_Obliquity{static_cast<float>(d->obliquity.x), static_cast<float>(d->obliquity.y)};
    s->x_axis = narrow(d->x_axis);
    s->view_direction = narrow(d->view_direction);
    s->eye_direction = narrow(d->eye_direction);
    return result;
}

PX_Matrix PX_Camera::viewing_matrix() const {
    ensure_body();
    if (PX_Camera_Double_Data const* d = double_data()) return d->viewing_matrix();
    return single_data()->viewing_matrix();
}

PX_Matrix PX_Camera::projection_matrix() const {
    ensure_body();
    if (PX_Camera_Double_Data const* d = double_data()) return d->projection_matrix();
    return single_data()->projection_matrix();
}

float PX_Camera::aspect_ratio() const {
    ensure_body();
    if (double_data() != nullptr) return static_cast<float>(aspect_ratio_d());
    PX_Camera_Single_Data const* s = single_data();
    return s->field.width != 0.0f ? s->field.height / s->field.width : 1.0f;
}

double PX_Camera::aspect_ratio_d() const {
    if (!m_body) m_body = new PX_Camera_Double_Data;
    if (PX_Camera_Single_Data const* s = single_data()) {
        float const ratio = s->field.width != 0.0f ? s->field.height / s->field.width : 1.0f;
        return static_cast<double>(ratio);
    }
    PX_Camera_Double_Data const* d = double_data();
    return d->field.width != 0.0 ? d->field.height / d->field.width : 1.0;
}

PX_Vector PX_Camera::eye_direction() const {
    ensure_body();
    if (PX_Camera_Double_Data const* d = double_data())
        return PX_Vector{static_cast<float>(d->eye_direction.x), static_cast<float>(d->eye_direction.y),
                         static_cast<float>(d->eye_direction.z)};
    return single_data()->eye_direction;
}

void PX_Camera_Single::allocate() { m_body = new PX_Camera_Single_Data; }
void PX_Camera_Double::allocate() { m_body = new PX_Camera_Double_Data; }
