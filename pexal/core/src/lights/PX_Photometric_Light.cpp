#include "pexal/PX_Photometric_Light.h"

namespace {

PX_Vector normalized(PX_Vector v)
{
    v.normalize();
    return v;
}

}  // namespace

// ---- distant and sun --------------------------------------------------------------

PX_Photometric_Distant_Light_Data::PX_Photometric_Distant_Light_Data(PX_Vector const& d)
    : given_direction(d), direction(normalized(d))
{
}

PX_Photometric_Distant_Light_Data::~PX_Photometric_Distant_Light_Data() = default;

PX_Photometric_Distant_Light_Data* PX_Photometric_Distant_Light_Data::copy() const
{
    return new PX_Photometric_Distant_Light_Data(*this);
}

PX_Illumination PX_Photometric_Distant_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                              PX_Parameter const*) const
{
    return {photometric_color, direction, nullptr};
}

PX_Photometric_Sun_Data::PX_Photometric_Sun_Data(PX_Vector const& d) : given_direction(d), direction(normalized(d)) {}

PX_Photometric_Sun_Data::~PX_Photometric_Sun_Data() = default;

PX_Photometric_Sun_Data* PX_Photometric_Sun_Data::copy() const { return new PX_Photometric_Sun_Data(*this); }

PX_Illumination PX_Photometric_Sun_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                    PX_Parameter const*) const
{
    return {{1.0f, 1.0f, 1.0f}, direction, nullptr};
}

// ---- near lights ----------------------------------------------------------------------

PX_Photometric_Near_Light_Data::PX_Photometric_Near_Light_Data() = default;

PX_Photometric_Near_Light_Data::PX_Photometric_Near_Light_Data(PX_Point const& p)
    : position(p),
      given_direction{0.0f, 0.0f, -1.0f},
      direction{0.0f, 0.0f, -1.0f},
      near_1(1.0f),
      first_color{1.0f, 1.0f, 1.0f},
      second_color{1.0f, 1.0f, 1.0f},
      intensity(1500.0f),
      third_color{1.0f, 1.0f, 1.0f},
      near_6(1.0f)
{
}

PX_Photometric_Near_Light_Data::PX_Photometric_Near_Light_Data(PX_Photometric_Near_Light_Data const& other)
    : PX_Shadow_Params_Holder_Data(other),
      position(other.position),
      given_direction(other.given_direction),
      direction(other.direction),
      near_1(other.near_1),
      near_2(other.near_2),
      near_3{other.near_3[0], other.near_3[1]},
      near_4(other.near_4),
      near_5(other.near_5),
      first_color(other.first_color),
      second_color(other.second_color),
      intensity(other.intensity),
      third_color(other.third_color),
      near_6(other.near_6),
      near_7(other.near_7),
      attached_first(),
      near_8{other.near_8[0], other.near_8[1]},
      near_9{other.near_9[0], other.near_9[1], other.near_9[2], other.near_9[3]},
      near_10{other.near_10[0], other.near_10[1], other.near_10[2], other.near_10[3]},
      attached_second()
{
}

PX_Photometric_Near_Light_Data::~PX_Photometric_Near_Light_Data() = default;

PX_Illumination PX_Photometric_Near_Light_Data::near_illumination() const
{
    return {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, &position};
}

PX_Photometric_Point_Light_Data::PX_Photometric_Point_Light_Data(PX_Point const& p)
    : PX_Photometric_Near_Light_Data(p)
{
}

PX_Photometric_Point_Light_Data::~PX_Photometric_Point_Light_Data() = default;

PX_Photometric_Point_Light_Data* PX_Photometric_Point_Light_Data::copy() const
{
    return new PX_Photometric_Point_Light_Data(*this);
}

PX_Illumination PX_Photometric_Point_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                            PX_Parameter const*) const
{
    return near_illumination();
}

PX_Photometric_Spot_Light_Data::PX_Photometric_Spot_Light_Data(PX_Point const& p, PX_Vector const& d, float first,
                                                               float second)
    : PX_Photometric_Near_Light_Data(p), first_angle(first), second_angle(second)
{
    given_direction = d;
    direction = normalized(d);
}

PX_Photometric_Spot_Light_Data::~PX_Photometric_Spot_Light_Data() = default;

PX_Photometric_Spot_Light_Data* PX_Photometric_Spot_Light_Data::copy() const
{
    return new PX_Photometric_Spot_Light_Data(*this);
}

PX_Illumination PX_Photometric_Spot_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                           PX_Parameter const*) const
{
    return near_illumination();
}

PX_Photometric_Web_Light_Data::PX_Photometric_Web_Light_Data(PX_Point const& p, PX_String const& file, float a,
                                                             float b, float c, float d)
    : PX_Photometric_Near_Light_Data(p), web_file(file), web_parameters{a, b, c, d}
{
}

PX_Photometric_Web_Light_Data::~PX_Photometric_Web_Light_Data() = default;

PX_Photometric_Web_Light_Data* PX_Photometric_Web_Light_Data::copy() const
{
    return new PX_Photometric_Web_Light_Data(*this);
}

PX_Illumination PX_Photometric_Web_Light_Data::illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                                                          PX_Parameter const*) const
{
    return near_illumination();
}

// ---- sky ------------------------------------------------------------------------------------

PX_Sky_Data::~PX_Sky_Data() = default;

PX_Skylight_Data::~PX_Skylight_Data() = default;

// ---- handles ------------------------------------------------------------------------------

PX_Photometric_Distant_Light::PX_Photometric_Distant_Light(PX_Vector const& direction)
{
    m_body = new PX_Photometric_Distant_Light_Data(direction);
}

PX_Photometric_Sun::PX_Photometric_Sun(PX_Vector const& direction)
{
    m_body = new PX_Photometric_Sun_Data(direction);
}

PX_Photometric_Point_Light::PX_Photometric_Point_Light(PX_Point const& position)
{
    m_body = new PX_Photometric_Point_Light_Data(position);
}

PX_Photometric_Spot_Light::PX_Photometric_Spot_Light(PX_Point const& position, PX_Vector const& direction,
                                                     float first_angle, float second_angle)
{
    m_body = new PX_Photometric_Spot_Light_Data(position, direction, first_angle, second_angle);
    writeable()->shadow_mode = 3;
}

PX_Photometric_Web_Light::PX_Photometric_Web_Light(PX_Point const& position, PX_String web_file, float a, float b,
                                                   float c, float d)
{
    m_body = new PX_Photometric_Web_Light_Data(position, web_file, a, b, c, d);
}

PX_Sky::PX_Sky(float a, float b, float c) : m_body(new PX_Sky_Data(a, b, c)) {}

PX_Skylight::PX_Skylight(float a, float b, float c, float d) : m_body(new PX_Skylight_Data(a, b, c, d)) {}
