#include "pexal/PX_Material.h"

#include "pexal/PX_Texture.h"
#include "shading_support.h"

#include <cmath>

using px_shading::clamp01;

namespace {

PX_Shader_Type const kShaderType{0};
PX_Shader_Type const kBasicType{1};
PX_Shader_Type const kComplexType{2};
PX_Shader_Type const kZebraType{6};
PX_Shader_Type const kGlowType{7};

PX_RGBA const kDeviceGrey{0.5f, 0.5f, 0.5f, 1.0f};

}  // namespace

// ---- shader and material bases ---------------------------------------------

PX_Shader_Data::~PX_Shader_Data() = default;

PX_Shader_Type const& PX_Shader_Data::type() const { return kShaderType; }

PX_RGBA PX_Shader_Data::shade_d(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point_D const* point,
                                PX_RGBA const* color, PX_Parameter const* parameters, int count,
                                PX_Vector const* reference) const
{
    PX_Point narrowed;
    PX_Point const* passed = nullptr;
    if (point != nullptr && std::abs(point->x) <= PX_Float_Range_Limit && std::abs(point->y) <= PX_Float_Range_Limit &&
        std::abs(point->z) <= PX_Float_Range_Limit) {
        narrowed = {static_cast<float>(point->x), static_cast<float>(point->y), static_cast<float>(point->z)};
        passed = &narrowed;
    }
    return shade(rendition, normal, passed, color, parameters, count, reference);
}

PX_Material_Data::~PX_Material_Data() = default;

// ---- basic material ----------------------------------------------------------

PX_Basic_Material_Data::~PX_Basic_Material_Data() = default;

PX_Basic_Material_Data* PX_Basic_Material_Data::copy() const { return new PX_Basic_Material_Data(*this); }

PX_Shader_Type const& PX_Basic_Material_Data::type() const { return kBasicType; }

PX_Texture PX_Basic_Material_Data::diffuse_texture() const { return PX_Texture(); }

PX_RGBA PX_Basic_Material_Data::shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                                      PX_RGBA const* color, PX_Parameter const* parameters, int,
                                      PX_Vector const* reference) const
{
    PX_RGBA const c = color != nullptr ? *color : px_shading::front_color(rendition);
    if (normal == nullptr || !px_shading::has_light_set(rendition))
        return c;  // unlit: unchanged, not clamped

    px_shading::Surface const surface{{0.0f, 0.0f, 0.0f},
                                      {c.red, c.green, c.blue},
                                      {c.red, c.green, c.blue},
                                      specular_color,
                                      specular_exponent,
                                      specular_exponent == 5.0f};
    PX_RGB const a = px_shading::light_sum(rendition, *normal, point, parameters, reference, surface);
    return clamp01(PX_RGBA{a.red, a.green, a.blue, c.alpha});
}

// ---- complex material --------------------------------------------------------

PX_Complex_Material_Data::~PX_Complex_Material_Data() = default;

PX_Complex_Material_Data* PX_Complex_Material_Data::copy() const { return new PX_Complex_Material_Data(*this); }

PX_Shader_Type const& PX_Complex_Material_Data::type() const { return kComplexType; }

PX_Texture PX_Complex_Material_Data::diffuse_texture() const { return PX_Texture(); }

PX_RGBA PX_Complex_Material_Data::shade(PX_Rendition const* rendition, PX_Vector const* normal,
                                        PX_Point const* point, PX_RGBA const* color,
                                        PX_Parameter const* parameters, int, PX_Vector const* reference) const
{
    PX_RGB const surface_color = color != nullptr ? PX_RGB{color->red, color->green, color->blue} : diffuse_color;
    if (normal == nullptr || !px_shading::has_light_set(rendition) || !(opacity > 0.0f))
        return clamp01(PX_RGBA{surface_color.red, surface_color.green, surface_color.blue, opacity});

    px_shading::Surface const surface{emissive_color, ambient_color,     surface_color,
                                      specular_color, specular_exponent, false};
    PX_RGB const a = px_shading::light_sum(rendition, *normal, point, parameters, reference, surface);
    return clamp01(PX_RGBA{a.red, a.green, a.blue, opacity});
}

// ---- glow and zebra ------------------------------------------------------------

PX_Glow_Material_Data::~PX_Glow_Material_Data() = default;

PX_Glow_Material_Data* PX_Glow_Material_Data::copy() const { return new PX_Glow_Material_Data(*this); }

PX_Shader_Type const& PX_Glow_Material_Data::type() const { return kGlowType; }

PX_Texture PX_Glow_Material_Data::diffuse_texture() const { return PX_Texture(); }

PX_RGBA PX_Glow_Material_Data::shade(PX_Rendition const*, PX_Vector const*, PX_Point const*, PX_RGBA const*,
                                     PX_Parameter const*, int, PX_Vector const*) const
{
    return kDeviceGrey;
}

PX_Zebra_Material_Data::~PX_Zebra_Material_Data() = default;

PX_Zebra_Material_Data* PX_Zebra_Material_Data::copy() const { return new PX_Zebra_Material_Data(*this); }

PX_Shader_Type const& PX_Zebra_Material_Data::type() const { return kZebraType; }

PX_Texture PX_Zebra_Material_Data::diffuse_texture() const { return PX_Texture(); }

PX_RGBA PX_Zebra_Material_Data::shade(PX_Rendition const*, PX_Vector const*, PX_Point const*, PX_RGBA const*,
                                      PX_Parameter const*, int, PX_Vector const*) const
{
    return kDeviceGrey;
}

// ---- extended material -----------------------------------------------------------

PX_Extended_Material_Data::~PX_Extended_Material_Data() { invalidate_cached_data(); }

PX_Extended_Material_Data* PX_Extended_Material_Data::copy() const { return new PX_Extended_Material_Data(*this); }

void PX_Extended_Material_Data::set_cached_data(PX_Cached_Data const* record)
{
    if (record == cached_data)
        return;
    delete cached_data;
    cached_data = record;
}

void PX_Extended_Material_Data::invalidate_cached_data()
{
    delete cached_data;
    cached_data = nullptr;
}

// ---- handles -----------------------------------------------------------------------

PX_Shader_Type PX_Shader::type() const
{
    PX_Shader_Data const* const body = data();
    return body != nullptr ? body->type() : PX_Shader_Type(0);
}

PX_RGBA PX_Shader::shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                         PX_RGBA const* color, PX_Parameter const* parameters, int count,
                         PX_Vector const* reference) const
{
    if (PX_Shader_Data const* const body = data())
        return body->shade(rendition, normal, point, color, parameters, count, reference);
    return color != nullptr ? *color : PX_RGBA{0.0f, 0.0f, 0.0f, 1.0f};
}

PX_Basic_Material::PX_Basic_Material() { adopt(new PX_Basic_Material_Data); }

PX_Complex_Material::PX_Complex_Material() { adopt(new PX_Complex_Material_Data); }

PX_Glow_Material::PX_Glow_Material() { adopt(new PX_Glow_Material_Data); }

PX_Zebra_Material::PX_Zebra_Material() { adopt(new PX_Zebra_Material_Data); }

PX_Extended_Material::PX_Extended_Material() : m_data(new PX_Extended_Material_Data) {}

PX_Extended_Material::PX_Extended_Material(void* description, int value)
    : m_data(new PX_Extended_Material_Data(description, value))
{
}
