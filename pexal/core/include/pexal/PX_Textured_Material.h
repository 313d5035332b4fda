#pragma once
// Lit materials whose colours come from textures: the basic textured material
// (one texture over a base colour) and the complex textured material (ten
// texture slots; diffuse, specular and emissive slots take part in shading,
// the rest are carried for devices together with an extended material).

#include "pexal/PX_Material.h"
#include "pexal/PX_Texture.h"

#include <cstdint>

class PX_Basic_Textured_Material_Data : public PX_Material_Data {
public:
    PX_Basic_Textured_Material_Data() = default;
    PX_Basic_Textured_Material_Data(PX_Basic_Textured_Material_Data const& other) = default;
    ~PX_Basic_Textured_Material_Data() override;
    PX_Basic_Textured_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    PX_Texture texture;
    PX_RGB base_color{0.7f, 0.7f, 0.7f};  // used when the caller gives no colour
    PX_RGB specular_color{1.0f, 1.0f, 1.0f};
    float specular_exponent = 5.0f;
};

// Texture slots of the complex textured material that shading reads.
enum PX_Texture_Slot : int32_t {
    PX_TEXTURE_SLOT_DIFFUSE = 0,
    PX_TEXTURE_SLOT_SPECULAR = 1,
    PX_TEXTURE_SLOT_EMISSIVE = 4,
    PX_TEXTURE_SLOT_COUNT = 10,
};

class PX_Complex_Textured_Material_Data : public PX_Material_Data {
public:
    PX_Complex_Textured_Material_Data() = default;
    PX_Complex_Textured_Material_Data(PX_Complex_Textured_Material_Data const& other) = default;
    ~PX_Complex_Textured_Material_Data() override;
    PX_Complex_Textured_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    PX_Texture textures[PX_TEXTURE_SLOT_COUNT];
    // Which parameter set each slot samples.
    int32_t coordinate_sets[PX_TEXTURE_SLOT_COUNT] = {};
    PX_RGB diffuse_color{0.7f, 0.7f, 0.7f};
    PX_RGB ambient_color{0.7f, 0.7f, 0.7f};
    PX_RGB specular_color{1.0f, 1.0f, 1.0f};
    float device_parameters[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    PX_RGB emissive_color{0.0f, 0.0f, 0.0f};
    float specular_exponent = 5.0f;
    float opacity = 1.0f;
    // Carried and copied for devices; shading does not read them.
    float device_factors[2] = {1.0f, 0.0f};
    int32_t device_word = 0;
    float device_scales[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int32_t device_words[8] = {};
    bool device_flag = false;
    uint64_t device_bits = 0;
    int32_t device_modes[2] = {3, 3};
    PX_Extended_Material extended;  // a fresh extended material (null description, value 0)
};

class PX_Basic_Textured_Material : public PX_Material {
public:
    PX_Basic_Textured_Material();
    PX_Basic_Textured_Material_Data const* data() const
    {
        return static_cast<PX_Basic_Textured_Material_Data const*>(m_body.get());
    }
    PX_Basic_Textured_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Basic_Textured_Material_Data*>(m_body.writeable(in_place));
    }
};

class PX_Complex_Textured_Material : public PX_Material {
public:
    PX_Complex_Textured_Material();
    PX_Complex_Textured_Material_Data const* data() const
    {
        return static_cast<PX_Complex_Textured_Material_Data const*>(m_body.get());
    }
    PX_Complex_Textured_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Complex_Textured_Material_Data*>(m_body.writeable(in_place));
    }

    // True when the extended material carries an outside description.
    bool is_extended_material() const;
};
