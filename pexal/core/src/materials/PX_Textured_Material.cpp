#include "pexal/PX_Textured_Material.h"

#include "shading_support.h"

using px_shading::clamp01;

namespace {

PX_Shader_Type const kBasicTexturedType{3};
PX_Shader_Type const kComplexTexturedType{4};

// The parameter set a slot samples: the set index must name one of the count
// sets given (the first set is always there when parameters are given).
PX_Parameter const* slot_parameters(PX_Parameter const* parameters, int count, int32_t set)
{
    if (parameters == nullptr || set < 0 || (set > 0 && set >= count))
        return nullptr;
    return parameters + set;
}

// A specular or emissive slot: the texture's red, green and blue, modulated by
// and then blended over the material's own colour.
PX_RGB textured_rgb(PX_Texture const& texture, PX_RGB const& own, PX_Parameter const* parameter,
                    PX_Point const* point, PX_Vector const* normal, PX_Rendition const* rendition)
{
    PX_Texture_Data const* const body = texture.data();
    if (body == nullptr || parameter == nullptr)
        return own;
    PX_RGBA t = body->value(parameter, 1, point, normal, rendition);
    if (body->modulate) {
        t.red *= own.red;
        t.green *= own.green;
        t.blue *= own.blue;
    }
    if (body->decal) {
        float const keep = 1.0f - t.alpha;
        t.red = t.red * t.alpha + own.red * keep;
        t.green = t.green * t.alpha + own.green * keep;
        t.blue = t.blue * t.alpha + own.blue * keep;
    }
    return {t.red, t.green, t.blue};
}

}  // namespace

PX_RGBA px_shading::textured_color(PX_Texture const& texture, PX_RGBA const& color, PX_Parameter const* parameters,
                                   int count, PX_Point const* point, PX_Vector const* normal,
                                   PX_Rendition const* rendition)
{
    PX_Texture_Data const* const body = texture.data();
    if (body == nullptr || parameters == nullptr)
        return color;
    PX_RGBA t = body->value(parameters, count, point, normal, rendition);
    if (body->modulate) {
        t.red *= color.red;
        t.green *= color.green;
        t.blue *= color.blue;
        t.alpha *= color.alpha;
    }
    if (body->decal) {
        float const a = t.alpha;
        float const keep = 1.0f - a;
        t = {t.red * a + color.red * keep, t.green * a + color.green * keep, t.blue * a + color.blue * keep,
             t.alpha * a + color.alpha * keep};
    }
    return t;
}

// ---- basic textured material ----------------------------------------------------

PX_Basic_Textured_Material_Data::~PX_Basic_Textured_Material_Data() = default;

PX_Basic_Textured_Material_Data* PX_Basic_Textured_Material_Data::copy() const
{
    return new PX_Basic_Textured_Material_Data(*this);
}

PX_Shader_Type const& PX_Basic_Textured_Material_Data::type() const { return kBasicTexturedType; }

PX_Texture PX_Basic_Textured_Material_Data::diffuse_texture() const { return texture; }

PX_RGBA PX_Basic_Textured_Material_Data::shade(PX_Rendition const* rendition, PX_Vector const* normal,
                                               PX_Point const* point, PX_RGBA const* color,
                                               PX_Parameter const* parameters, int count,
                                               PX_Vector const* reference) const
{
    PX_RGBA const c = color != nullptr ? *color : PX_RGBA{base_color.red, base_color.green, base_color.blue, 1.0f};
    PX_RGBA const x = px_shading::textured_color(texture, c, parameters, count, point, normal, rendition);
    if (normal == nullptr || !(x.alpha > 0.0f) || !px_shading::has_light_set(rendition))
        return clamp01(x);

    px_shading::Surface const surface{{0.0f, 0.0f, 0.0f},  {x.red, x.green, x.blue}, {x.red, x.green, x.blue},
                                      specular_color,      specular_exponent,        false};
    PX_RGB const a = px_shading::light_sum(rendition, *normal, point, parameters, reference, surface);
    return clamp01(PX_RGBA{a.red, a.green, a.blue, x.alpha});
}

// ---- complex textured material ----------------------------------------------------

PX_Complex_Textured_Material_Data::~PX_Complex_Textured_Material_Data() = default;

PX_Complex_Textured_Material_Data* PX_Complex_Textured_Material_Data::copy() const
{
    return new PX_Complex_Textured_Material_Data(*this);
}

PX_Shader_Type const& PX_Complex_Textured_Material_Data::type() const { return kComplexTexturedType; }

PX_Texture PX_Complex_Textured_Material_Data::diffuse_texture() const { return textures[PX_TEXTURE_SLOT_DIFFUSE]; }

PX_RGBA PX_Complex_Textured_Material_Data::shade(PX_Rendition const* rendition, PX_Vector const* normal,
                                                 PX_Point const* point, PX_RGBA const* color,
                                                 PX_Parameter const* parameters, int count,
                                                 PX_Vector const* reference) const
{
    PX_RGBA const c =
        color != nullptr ? *color : PX_RGBA{diffuse_color.red, diffuse_color.green, diffuse_color.blue, opacity};

    PX_Parameter const* const diffuse_set =
        slot_parameters(parameters, count, coordinate_sets[PX_TEXTURE_SLOT_DIFFUSE]);
    PX_RGBA const d = px_shading::textured_color(textures[PX_TEXTURE_SLOT_DIFFUSE], c, diffuse_set, 1, point, normal,
                                                 rendition);
    if (normal == nullptr || !(d.alpha > 0.0f) || !px_shading::has_light_set(rendition))
        return clamp01(PX_RGBA{d.red, d.green, d.blue, c.alpha});

    PX_RGB const s = textured_rgb(textures[PX_TEXTURE_SLOT_SPECULAR], specular_color,
                                  slot_parameters(parameters, count, coordinate_sets[PX_TEXTURE_SLOT_SPECULAR]),
                                  point, normal, rendition);
    PX_RGB const m = textured_rgb(textures[PX_TEXTURE_SLOT_EMISSIVE], emissive_color,
                                  slot_parameters(parameters, count, coordinate_sets[PX_TEXTURE_SLOT_EMISSIVE]),
                                  point, normal, rendition);

    px_shading::Surface const surface{m, ambient_color, {d.red, d.green, d.blue}, s, specular_exponent, false};
    PX_RGB const a = px_shading::light_sum(rendition, *normal, point, parameters, reference, surface);
    return clamp01(PX_RGBA{a.red, a.green, a.blue, c.alpha});
}

// ---- handles ---------------------------------------------------------------------------

PX_Basic_Textured_Material::PX_Basic_Textured_Material() { adopt(new PX_Basic_Textured_Material_Data); }

PX_Complex_Textured_Material::PX_Complex_Textured_Material() { adopt(new PX_Complex_Textured_Material_Data); }

bool PX_Complex_Textured_Material::is_extended_material() const
{
    PX_Complex_Textured_Material_Data const* const body = data();
    return body != nullptr && body->extended.data() != nullptr && body->extended.data()->description != nullptr;
}
