#pragma once
// Shaders and materials: bodies that turn a surface sample into a colour. The
// lit materials sum the contributions of the rendition's lights with an ambient,
// diffuse and Phong-style specular model; glow and zebra shaders serve devices.
// The textured materials and the Gooch shader are in PX_Textured_Material.h and
// PX_Gooch_Material.h; the extended material carries an outside description.
//
// shade() only reads the shader, the rendition and the lights: shared shader
// bodies may be shaded from several threads at once.

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Camera;
class PX_Rendition;
class PX_Texture;

// Unit vector from the camera's target towards its eye; a camera without a body
// reports the default camera's direction (0, 0, -1) and is left unchanged.
PX_Vector PV_Camera_Eye_Direction(PX_Camera const& camera);

// Kind code of a shader: 0 plain shader or material, 1 basic, 2 complex,
// 3 basic textured, 4 complex textured, 5 Gooch, 6 zebra, 7 glow.
struct PX_Shader_Type {
    int32_t code;
    constexpr PX_Shader_Type(int32_t c = 0) : code(c) {}
    constexpr operator int32_t() const { return code; }
};

// Base of every shader body.
class PX_Shader_Data : public PX_Counted {
public:
    PX_Shader_Data() = default;
    explicit PX_Shader_Data(PX_Pointer<PX_Shader_Data> const& chained_shader) : chained(chained_shader) {}
    PX_Shader_Data(PX_Shader_Data const& other) = default;
    PX_Shader_Data& operator=(PX_Shader_Data const&) = delete;
    ~PX_Shader_Data() override;

    PX_Shader_Data* copy() const override = 0;
    virtual PX_Shader_Type const& type() const;
    // The kind's diffuse texture; an empty handle for kinds without one.
    virtual PX_Texture diffuse_texture() const = 0;
    // Colour of a sample. Every pointer may be null; parameters holds count
    // sets of texture parameters.
    virtual PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                          PX_RGBA const* color, PX_Parameter const* parameters, int count,
                          PX_Vector const* reference) const = 0;
    // Double-precision point: a coordinate beyond 1e30 in magnitude passes a null point.
    virtual PX_RGBA shade_d(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point_D const* point,
                            PX_RGBA const* color, PX_Parameter const* parameters, int count,
                            PX_Vector const* reference) const;

    // Another shader body carried for devices; shared by copies.
    PX_Pointer<PX_Shader_Data> chained;
};

// Base of the lit materials.
class PX_Material_Data : public PX_Shader_Data {
public:
    PX_Material_Data() = default;
    explicit PX_Material_Data(PX_Pointer<PX_Shader_Data> const& chained_shader) : PX_Shader_Data(chained_shader) {}
    PX_Material_Data(PX_Material_Data const& other) = default;
    ~PX_Material_Data() override;
    PX_Material_Data* copy() const override = 0;
};

class PX_Basic_Material_Data : public PX_Material_Data {
public:
    PX_Basic_Material_Data() = default;
    PX_Basic_Material_Data(PX_Basic_Material_Data const& other) = default;
    ~PX_Basic_Material_Data() override;
    PX_Basic_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    PX_RGB specular_color{1.0f, 1.0f, 1.0f};
    float specular_exponent = 5.0f;
};

class PX_Complex_Material_Data : public PX_Material_Data {
public:
    PX_Complex_Material_Data() = default;
    PX_Complex_Material_Data(PX_Complex_Material_Data const& other) = default;
    ~PX_Complex_Material_Data() override;
    PX_Complex_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    PX_RGB diffuse_color{0.7f, 0.7f, 0.7f};
    PX_RGB ambient_color{0.7f, 0.7f, 0.7f};
    PX_RGB specular_color{1.0f, 1.0f, 1.0f};
    float device_parameters[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // carried for devices
    PX_RGB emissive_color{0.0f, 0.0f, 0.0f};
    float specular_exponent = 5.0f;
    float opacity = 1.0f;
};

// Fixed grey in software; the colours and words are for devices.
class PX_Glow_Material_Data : public PX_Shader_Data {
public:
    PX_Glow_Material_Data() = default;
    PX_Glow_Material_Data(PX_Glow_Material_Data const& other) = default;
    ~PX_Glow_Material_Data() override;
    PX_Glow_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    int32_t first_word = 0;
    PX_RGB32 colors[3] = {PX_RGB32(0xFFFFFFFFu), PX_RGB32(0xFFFFFFFFu), PX_RGB32(0xFFFFFFFFu)};
    int32_t second_word = 0;
};

// Fixed grey in software; the stripe parameters are for devices.
class PX_Zebra_Material_Data : public PX_Shader_Data {
public:
    PX_Zebra_Material_Data() = default;
    PX_Zebra_Material_Data(PX_Zebra_Material_Data const& other) = default;
    ~PX_Zebra_Material_Data() override;
    PX_Zebra_Material_Data* copy() const override;
    PX_Shader_Type const& type() const override;
    PX_Texture diffuse_texture() const override;
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const override;

    uint8_t stripe_parameters[32] = {};  // all zero until a device sets them
    int32_t index = -1;
};

// Outside material description for devices (not a shader).
class PX_Extended_Material_Data : public PX_Counted {
public:
    explicit PX_Extended_Material_Data(void* description_pointer = nullptr, int value_word = 0)
        : description(description_pointer), value(value_word), cached_data(nullptr)
    {
    }
    PX_Extended_Material_Data(PX_Extended_Material_Data const& other)
        : PX_Counted(other), description(other.description), value(other.value), cached_data(nullptr)
    {
    }
    PX_Extended_Material_Data& operator=(PX_Extended_Material_Data const&) = delete;
    ~PX_Extended_Material_Data() override;
    PX_Extended_Material_Data* copy() const override;

    // Replacing form: a different record replaces (and destroys) the held one;
    // the same record again changes nothing.
    void set_cached_data(PX_Cached_Data const* record);
    void invalidate_cached_data();

    void* description;  // not owned
    int32_t value;
    PX_Cached_Data const* cached_data;
};

// Handle of any shader body; empty by default, copying shares the body.
class PX_Shader {
public:
    PX_Shader() = default;

    // The shader body, or null for an empty handle (or a body that is no shader).
    PX_Shader_Data const* data() const { return dynamic_cast<PX_Shader_Data const*>(m_body.get()); }
    PX_Counted* body() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    // Copy on write; null for an empty handle.
    PX_Shader_Data* writeable(bool in_place = false)
    {
        return dynamic_cast<PX_Shader_Data*>(m_body.writeable(in_place));
    }

    // Kind code of the body; 0 for an empty handle.
    PX_Shader_Type type() const;
    // shade() of the body; an empty handle returns the given colour (else opaque black).
    PX_RGBA shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                  PX_RGBA const* color, PX_Parameter const* parameters, int count,
                  PX_Vector const* reference) const;

    friend bool operator==(PX_Shader const& a, PX_Shader const& b) { return a.m_body.get() == b.m_body.get(); }

protected:
    explicit PX_Shader(PX_Counted* body) : m_body(body) {}
    // Gives the handle a new body (taking one reference), releasing the old one.
    void adopt(PX_Counted* body) { m_body = body; }

    PX_Pointer<PX_Counted> m_body;
};

// Handle of a lit material body; empty by default.
class PX_Material : public PX_Shader {
public:
    PX_Material() = default;
    // Shares a body built elsewhere (the geometry records store arrays of handles).
    explicit PX_Material(PX_Counted* body) : PX_Shader(body) {}
};

class PX_Basic_Material : public PX_Material {
public:
    PX_Basic_Material();  // a new body with the defaults
    PX_Basic_Material_Data const* data() const { return static_cast<PX_Basic_Material_Data const*>(m_body.get()); }
    PX_Basic_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Basic_Material_Data*>(m_body.writeable(in_place));
    }
};

class PX_Complex_Material : public PX_Material {
public:
    PX_Complex_Material();
    PX_Complex_Material_Data const* data() const
    {
        return static_cast<PX_Complex_Material_Data const*>(m_body.get());
    }
    PX_Complex_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Complex_Material_Data*>(m_body.writeable(in_place));
    }
};

class PX_Glow_Material : public PX_Shader {
public:
    PX_Glow_Material();
    PX_Glow_Material_Data const* data() const { return static_cast<PX_Glow_Material_Data const*>(m_body.get()); }
    PX_Glow_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Glow_Material_Data*>(m_body.writeable(in_place));
    }
};

class PX_Zebra_Material : public PX_Shader {
public:
    PX_Zebra_Material();
    PX_Zebra_Material_Data const* data() const { return static_cast<PX_Zebra_Material_Data const*>(m_body.get()); }
    PX_Zebra_Material_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Zebra_Material_Data*>(m_body.writeable(in_place));
    }
};

// Handle of an extended material body.
class PX_Extended_Material {
public:
    PX_Extended_Material();  // null description, value 0
    PX_Extended_Material(void* description, int value);

    PX_Extended_Material_Data const* data() const { return m_data.get(); }
    PX_Extended_Material_Data* writeable(bool in_place = false) { return m_data.writeable(in_place); }
    bool empty() const { return !m_data; }

private:
    PX_Pointer<PX_Extended_Material_Data> m_data;
};
