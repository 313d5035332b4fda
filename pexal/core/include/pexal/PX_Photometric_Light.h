#pragma once
// Photometric lights (distant, sun, and near sources: point, spot and one from a
// photometric web file), the sky and the skylight. The library stores and
// copies their parameters for devices that render them physically; software
// shading sees fixed white light from them.

#include "pexal/PX_Light.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_String.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Photometric_Distant_Light_Data : public PX_Light_Data {
public:
    explicit PX_Photometric_Distant_Light_Data(PX_Vector const& direction);
    ~PX_Photometric_Distant_Light_Data() override;
    PX_Photometric_Distant_Light_Data* copy() const override;
    PX_Light_Type type() const override { return PX_LIGHT_PHOTOMETRIC_DISTANT; }
    PX_Light_Attenuation attenuation() const override { return PX_ATTENUATION_NONE; }
    // Colour photometric_color along direction.
    PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                               PX_Parameter const* parameter) const override;

    PX_Vector given_direction;
    PX_Vector direction;  // normalised
    PX_RGB photometric_color{1.0f, 1.0f, 1.0f};
    float intensity = 1500.0f;
    float parameters[5] = {0.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    bool flags[3] = {false, true, true};

protected:
    PX_Photometric_Distant_Light_Data(PX_Photometric_Distant_Light_Data const&) = default;
};

class PX_Photometric_Sun_Data : public PX_Light_Data {
public:
    explicit PX_Photometric_Sun_Data(PX_Vector const& direction);
    ~PX_Photometric_Sun_Data() override;
    PX_Photometric_Sun_Data* copy() const override;
    PX_Light_Type type() const override { return PX_LIGHT_PHOTOMETRIC_SUN; }
    PX_Light_Attenuation attenuation() const override { return PX_ATTENUATION_NONE; }
    // White light along direction.
    PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                               PX_Parameter const* parameter) const override;

    PX_Vector given_direction;
    PX_Vector direction;  // normalised
    float parameters[8] = {1.0f, 0.00066667f, 0.00066667f, 0.00066667f, 0.0f, 0.0f, 0.5f, 0.0f};
    bool flag = false;

protected:
    PX_Photometric_Sun_Data(PX_Photometric_Sun_Data const&) = default;
};

// Base of the photometric lights at a point; not a finished light itself.
class PX_Photometric_Near_Light_Data : public PX_Shadow_Params_Holder_Data {
public:
    // Shadow parameters and null attached references; the other fields are zero.
    PX_Photometric_Near_Light_Data();
    // Every default, at the position.
    explicit PX_Photometric_Near_Light_Data(PX_Point const& position);
    ~PX_Photometric_Near_Light_Data() override;

    PX_Point position{0.0f, 0.0f, 0.0f};
    PX_Vector given_direction{0.0f, 0.0f, 0.0f};
    PX_Vector direction{0.0f, 0.0f, 0.0f};
    float near_1 = 0.0f;
    bool near_2 = false;
    uint32_t near_3[2] = {0, 0};
    bool near_4 = false;
    float near_5 = 0.0f;
    PX_RGB first_color{0.0f, 0.0f, 0.0f};
    PX_RGB second_color{0.0f, 0.0f, 0.0f};
    float intensity = 0.0f;
    PX_RGB third_color{0.0f, 0.0f, 0.0f};
    float near_6 = 0.0f;
    bool near_7 = false;
    PX_Pointer<PX_Counted> attached_first;  // not carried by copies
    bool near_8[2] = {false, false};
    uint32_t near_9[4] = {0, 0, 0, 0};
    bool near_10[4] = {false, false, false, false};
    PX_Pointer<PX_Counted> attached_second;  // not carried by copies

protected:
    // Copies every field but the two attached references, which start null.
    PX_Photometric_Near_Light_Data(PX_Photometric_Near_Light_Data const& other);
    // White light from (0, 0, 1) at the light's position.
    PX_Illumination near_illumination() const;
};

class PX_Photometric_Point_Light_Data : public PX_Photometric_Near_Light_Data {
public:
    explicit PX_Photometric_Point_Light_Data(PX_Point const& position);
    ~PX_Photometric_Point_Light_Data() override;
    PX_Photometric_Point_Light_Data* copy() const override;
    PX_Light_Type type() const override { return PX_LIGHT_PHOTOMETRIC_POINT; }
    PX_Light_Attenuation attenuation() const override { return PX_ATTENUATION_NONE; }
    PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                               PX_Parameter const* parameter) const override;

protected:
    PX_Photometric_Point_Light_Data(PX_Photometric_Point_Light_Data const&) = default;
};

class PX_Photometric_Spot_Light_Data : public PX_Photometric_Near_Light_Data {
public:
    // Position, direction, first and second angle; the shadow mode is left alone.
    PX_Photometric_Spot_Light_Data(PX_Point const& position, PX_Vector const& direction, float first_angle,
                                   float second_angle);
    ~PX_Photometric_Spot_Light_Data() override;
    PX_Photometric_Spot_Light_Data* copy() const override;
    PX_Light_Type type() const override { return PX_LIGHT_PHOTOMETRIC_SPOT; }
    PX_Light_Attenuation attenuation() const override { return PX_ATTENUATION_NONE; }
    PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                               PX_Parameter const* parameter) const override;

    float first_angle;
    float second_angle;

protected:
    PX_Photometric_Spot_Light_Data(PX_Photometric_Spot_Light_Data const&) = default;
};

class PX_Photometric_Web_Light_Data : public PX_Photometric_Near_Light_Data {
public:
    PX_Photometric_Web_Light_Data(PX_Point const& position, PX_String const& web_file, float a, float b, float c,
                                  float d);
    ~PX_Photometric_Web_Light_Data() override;
    PX_Photometric_Web_Light_Data* copy() const override;
    PX_Light_Type type() const override { return PX_LIGHT_PHOTOMETRIC_WEB; }
    PX_Light_Attenuation attenuation() const override { return PX_ATTENUATION_NONE; }
    PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                               PX_Parameter const* parameter) const override;

    PX_String web_file;
    float web_parameters[4];
    uint64_t web_bits = 0;
    uint32_t web_word = 0;

protected:
    PX_Photometric_Web_Light_Data(PX_Photometric_Web_Light_Data const&) = default;
};

class PX_Sky_Data : public PX_Counted {
public:
    PX_Sky_Data(float a, float b, float c) : parameters{a, b, c} {}
    ~PX_Sky_Data() override;
    PX_Sky_Data* copy() const override { return new PX_Sky_Data(*this); }

    float parameters[3];
};

class PX_Skylight_Data : public PX_Counted {
public:
    PX_Skylight_Data(float a, float b, float c, float d) : parameters{a, b, c, d} {}
    ~PX_Skylight_Data() override;
    PX_Skylight_Data* copy() const override { return new PX_Skylight_Data(*this); }

    float parameters[4];
    // The float one step above the nearest to 127/255.
    PX_RGB color{0.49803924560546875f, 0.49803924560546875f, 0.49803924560546875f};
};

// Handles.

class PX_Photometric_Distant_Light : public PX_Light {
public:
    explicit PX_Photometric_Distant_Light(PX_Vector const& direction);
    PX_Photometric_Distant_Light_Data* data() const
    {
        return static_cast<PX_Photometric_Distant_Light_Data*>(m_body.get());
    }
    PX_Photometric_Distant_Light_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Distant_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Photometric_Sun : public PX_Light {
public:
    explicit PX_Photometric_Sun(PX_Vector const& direction);
    PX_Photometric_Sun_Data* data() const { return static_cast<PX_Photometric_Sun_Data*>(m_body.get()); }
    PX_Photometric_Sun_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Sun_Data*>(m_body.writeable(in_place));
    }
};

// Empty by default.
class PX_Photometric_Near_Light : public PX_Shadow_Params_Holder {
public:
    PX_Photometric_Near_Light() = default;
    PX_Photometric_Near_Light_Data* data() const
    {
        return static_cast<PX_Photometric_Near_Light_Data*>(m_body.get());
    }
    PX_Photometric_Near_Light_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Near_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Photometric_Point_Light : public PX_Photometric_Near_Light {
public:
    explicit PX_Photometric_Point_Light(PX_Point const& position);
    PX_Photometric_Point_Light_Data* data() const
    {
        return static_cast<PX_Photometric_Point_Light_Data*>(m_body.get());
    }
    PX_Photometric_Point_Light_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Point_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Photometric_Spot_Light : public PX_Photometric_Near_Light {
public:
    // The handle also sets the shadow mode to 3.
    PX_Photometric_Spot_Light(PX_Point const& position, PX_Vector const& direction, float first_angle,
                              float second_angle);
    PX_Photometric_Spot_Light_Data* data() const { return static_cast<PX_Photometric_Spot_Light_Data*>(m_body.get()); }
    PX_Photometric_Spot_Light_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Spot_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Photometric_Web_Light : public PX_Photometric_Near_Light {
public:
    PX_Photometric_Web_Light(PX_Point const& position, PX_String web_file, float a, float b, float c, float d);
    PX_Photometric_Web_Light_Data* data() const { return static_cast<PX_Photometric_Web_Light_Data*>(m_body.get()); }
    PX_Photometric_Web_Light_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Photometric_Web_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Sky {
public:
    PX_Sky(float a, float b, float c);
    PX_Sky_Data* data() const { return m_body.get(); }
    PX_Sky_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_Sky_Data> m_body;
};

class PX_Skylight {
public:
    PX_Skylight(float a, float b, float c, float d);
    PX_Skylight_Data* data() const { return m_body.get(); }
    PX_Skylight_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_Skylight_Data> m_body;
};
