#pragma once
// Gooch shader: a cool-to-warm tone by the angle between the eye-space normal
// and a fixed light direction, with a Phong highlight.

#include "pexal/PX_Material.h"
#include "pexal/PX_Texture.h"

class PX_Gooch_Material_Data : public PX_Shader_Data {
public:
    PX_Gooch_Material_Data() = default;
    PX_Gooch_Material_Data(PX_Gooch_Material_Data const& other) = default;
    ~PX_Gooch_Material_Data() override;
    PX_Gooch_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    // Trilinear maps of a colour through the corners of the cool and warm tables.
    static PX_RGB get_cool(PX_RGBA const& color);
    static PX_RGB get_warm(PX_RGBA const& color);

    PX_Texture texture;
    PX_Vector light_direction{-0.5734624f, 0.49153915f, 0.65538555f};  // unit vector
    PX_RGB warm_color{0.6f, 0.6f, 0.0f};
    PX_RGB cool_color{0.0f, 0.0f, 0.6f};
    PX_RGB base_color{1.0f, 1.0f, 1.0f};
    PX_RGB specular_color{1.0f, 1.0f, 1.0f};
    float warm_weight = 0.65f;
    float cool_weight = 0.1f;
    float shininess = 8.0f;
    float alpha = 1.0f;
};

class PX_Gooch_Material : public PX_Shader {
public:
    PX_Gooch_Material();
    PX_Gooch_Material_Data const* data() const { return static_cast<PX_Gooch_Material_Data const*>(m_body.get()); }
    PX_Gooch_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Gooch_Material_Data*>(m_body.writeable(in_place));
    }
};
