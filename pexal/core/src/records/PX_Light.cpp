#include "pexal/PX_Light.h"

#include <algorithm>
#include <cmath>

#include "pexal/PV_Geometry.h"

namespace {

PX_Vector normalized(PX_Vector v) {
    v.normalize();
    return v;
}

PX_RGB scaled(PX_RGB const& c, float f) { return PX_RGB{c.red * f, c.green * f, c.blue * f}; }

PX_Point const kOrigin{0, 0, 0};

// Distance factor of a positioned light: 1 / distance (linear), 1 / distance^2
// (quadratic), else 1; also 1 at the light's own position.
float distance_factor(PX_Vector const& v, PX_Light_Attenuation mode) {
    float const s = v.x * v.x + v.y * v.y + v.z * v.z;
    float a = 0.0f;
    if (mode == PX_ATTENUATION_QUADRATIC)
        a = s;
    else if (mode == PX_ATTENUATION_LINEAR)
        a = std::sqrt(s);
    return a > 0.0f ? 1.0f / a : 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bases

PX_Filter_Data::~PX_Filter_Data() = default;
PX_Shadow_Params_Holder_Data::~PX_Shadow_Params_Holder_Data() = default;
PX_Light_Data::~PX_Light_Data() = default;

PX_Illumination PX_Filter_Data::illuminate_d(PX_Rendition const* rendition, PX_Vector const* normal,
                                             PX_Point_D const* point, PX_Parameter const* parameter) const {
    if (point == nullptr || std::fabs(point->x) > PX_Float_Range_Limit || std::fabs(point->y) > PX_Float_Range_Limit ||
        std::fabs(point->z) > PX_Float_Range_Limit)
        return illuminate(rendition, normal, nullptr, parameter);
    PX_Point const p{static_cast<float>(point->x), static_cast<float>(point->y), static_cast<float>(point->z)};
    return illuminate(rendition, normal, &p, parameter);
}

// ---------------------------------------------------------------------------
// Kinds

PX_Illumination PX_Ambient_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                  PX_Parameter const*) const {
    return PX_Illumination{color, PX_Vector{0, 0, 0}, nullptr};
}

PX_Distant_Light_Data::PX_Distant_Light_Data(PX_Vector const& d)
    : given_direction(d), direction(d), unit_direction(normalized(d)) {}

PX_Illumination PX_Distant_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                  PX_Parameter const*) const {
    return PX_Illumination{color, unit_direction, nullptr};
}

PX_Point_Light_Data::PX_Point_Light_Data(PX_Point const& p)
    : given_position(p), position(p), position_2(p), position_3(p) {}

PX_Illumination PX_Point_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const* point,
                                                PX_Parameter const*) const {
    PX_Point const& p = point != nullptr ? *point : kOrigin;
    PX_Vector const v{position.x - p.x, position.y - p.y, position.z - p.z};
    float const f = distance_factor(v, attenuation_mode);
    return PX_Illumination{scaled(color, f), normalized(v), &position};
}

PX_Spot_Light_Data::PX_Spot_Light_Data(PX_Point const& p, PX_Vector const& d, float inner, float outer,
                                       float falloff, float concentration)
    : given_position(p),
      position(p),
      given_direction(d),
      direction(d),
      inner_angle(inner),
      outer_angle(outer),
      falloff_exponent(falloff),
      concentration_exponent(concentration),
      axis(normalized(d)),
      inverse_cone_width(std::fabs(inner - outer) < 1e-4f ? 0.0f : 1.0f / (inner - outer)) {}

PX_Illumination PX_Spot_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const* point,
                                               PX_Parameter const*) const {
    PX_Point const& p = point != nullptr ? *point : kOrigin;
    PX_Vector const v{position.x - p.x, position.y - p.y, position.z - p.z};
    float const f = distance_factor(v, attenuation_mode);
    PX_Vector const l = normalized(v);
    float const c = -(l.x * axis.x + l.y * axis.y + l.z * axis.z);
    float const theta = PV_ACos(c);
    float t;
    if (theta >= outer_angle) {
        t = 0.0f;
    } else {
        if (theta > inner_angle) {
            t = (theta - outer_angle) * inverse_cone_width;
            if (falloff_exponent > 0.0f && falloff_exponent != 1.0f)
                t = static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(falloff_exponent)));
        } else {
            t = 1.0f;
        }
        if (concentration_exponent > 0.0f)
            t *= static_cast<float>(std::pow(static_cast<double>(c), static_cast<double>(concentration_exponent)));
        t = std::min(t, f);
    }
    return PX_Illumination{scaled(color, t), l, &position};
}

// ---------------------------------------------------------------------------
// Handles

PX_Ambient_Light::PX_Ambient_Light() { m_body = new PX_Ambient_Light_Data; }

PX_Distant_Light::PX_Distant_Light(PX_Vector const& direction) { m_body = new PX_Distant_Light_Data(direction); }

PX_Point_Light::PX_Point_Light(PX_Point const& position) { m_body = new PX_Point_Light_Data(position); }

PX_Spot_Light::PX_Spot_Light(PX_Point const& position, PX_Vector const& direction, float inner_angle,
                             float outer_angle, float falloff_exponent, float concentration_exponent) {
    m_body = new PX_Spot_Light_Data(position, direction, inner_angle, outer_angle, falloff_exponent,
                                    concentration_exponent);
}

// ---------------------------------------------------------------------------
// Light sets

PX_Light_Set_Data::PX_Light_Set_Data(PX_Filter const& light) { add(light); }

PX_Light_Set_Data::PX_Light_Set_Data(PX_Light_Set_Data const& source) : PX_Counted(source), lights(source.lights) {}

PX_Light_Set_Data::~PX_Light_Set_Data() = default;

PX_Light_Set_Data* PX_Light_Set_Data::copy() const { return new PX_Light_Set_Data(*this); }

void PX_Light_Set_Data::add(PX_Filter const& light) { lights.add(light); }

PX_Light_Set::PX_Light_Set(PX_Filter const& light) : m_body(new PX_Light_Set_Data(light)) {}

void PX_Light_Set::allocate() { m_body = new PX_Light_Set_Data; }

void PX_Light_Set::add(PX_Filter const& light) {
    if (!m_body)
        m_body = new PX_Light_Set_Data;
    else
        m_body.writeable();
    m_body->add(light);
}
