#pragma once
// Lights: the common bases (filter, shadow parameters, light colour), the four
// classic kinds (ambient, distant, point, spot) with their illumination rules,
// and the ordered light sets that renditions carry.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

class PX_Rendition;

// Kind of a light: 0 none, 1 ambient, 2 distant, 3 point, 4 spot,
// 5 photometric point, 6 photometric spot, 7 photometric web,
// 8 photometric distant, 9 photometric sun.
struct PX_Light_Type {
    int32_t code;
    constexpr PX_Light_Type(int32_t c = 0) : code(c) {}
    constexpr operator int32_t() const { return code; }
};
enum : int32_t {
    PX_LIGHT_NONE = 0,
    PX_LIGHT_AMBIENT = 1,
    PX_LIGHT_DISTANT = 2,
    PX_LIGHT_POINT = 3,
    PX_LIGHT_SPOT = 4,
    PX_LIGHT_PHOTOMETRIC_POINT = 5,
    PX_LIGHT_PHOTOMETRIC_SPOT = 6,
    PX_LIGHT_PHOTOMETRIC_WEB = 7,
    PX_LIGHT_PHOTOMETRIC_DISTANT = 8,
    PX_LIGHT_PHOTOMETRIC_SUN = 9,
};

// Attenuation with distance: 0 none, 1 linear, 2 quadratic.
struct PX_Light_Attenuation {
    int32_t code;
    constexpr PX_Light_Attenuation(int32_t c = 0) : code(c) {}
    constexpr operator int32_t() const { return code; }
};
enum : int32_t { PX_ATTENUATION_NONE = 0, PX_ATTENUATION_LINEAR = 1, PX_ATTENUATION_QUADRATIC = 2 };

// Light arriving at a point: its colour, the unit direction from the point
// towards the light (zero for ambient light) and the light's position inside
// the light body (null for lights without one; valid while the body lives).
struct PX_Illumination {
    PX_RGB color;
    PX_Vector direction;
    PX_Point const* position;
};

class PX_Filter_Data : public PX_Counted {
public:
    PX_Filter_Data() = default;
    explicit PX_Filter_Data(PX_Pointer<PX_Filter_Data> const& chained) : chained(chained) {}
    PX_Filter_Data& operator=(PX_Filter_Data const&) = delete;
    ~PX_Filter_Data() override;

    PX_Filter_Data* copy() const override = 0;
    virtual PX_Light_Type type() const { return PX_LIGHT_NONE; }
    virtual PX_Light_Attenuation attenuation() const { return PX_ATTENUATION_NONE; }
    // Light at a surface point (a null point stands for the origin).
    virtual PX_Illumination illuminate(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const* point,
                                       PX_Parameter const* parameter) const = 0;
    // Double-precision point: narrowed to float, or null when a coordinate
    // exceeds 1e30 in magnitude.
    PX_Illumination illuminate_d(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point_D const* point,
                                 PX_Parameter const* parameter) const;

    PX_Pointer<PX_Filter_Data> chained;  // carried for devices, shared by copies

protected:
    PX_Filter_Data(PX_Filter_Data const&) = default;
};

// Shadow parameters: set and copied here, interpreted by devices.
class PX_Shadow_Params_Holder_Data : public PX_Filter_Data {
public:
    PX_Shadow_Params_Holder_Data() = default;
    ~PX_Shadow_Params_Holder_Data() override;

    uint32_t shadow_1 = 16;
    bool shadow_2 = false;
    int32_t shadow_mode = 0;
    float shadow_4 = 1.0f;
    float shadow_5 = 0.0f;
    float shadow_6 = 0.0f;
    uint32_t shadow_7 = 0;
    uint32_t shadow_8 = 0;
    uint32_t shadow_9 = 0;
    bool shadow_10 = false;
    uint32_t shadow_11 = 128;
    float shadow_12 = 4.0f;
    int32_t shadow_13 = -1;

protected:
    PX_Shadow_Params_Holder_Data(PX_Shadow_Params_Holder_Data const&) = default;
};

class PX_Light_Data : public PX_Shadow_Params_Holder_Data {
public:
    PX_Light_Data() = default;
    ~PX_Light_Data() override;

    PX_RGB color{1, 1, 1};

protected:
    PX_Light_Data(PX_Light_Data const&) = default;
};

class PX_Ambient_Light_Data : public PX_Light_Data {
public:
    PX_Ambient_Light_Data() = default;
    PX_Ambient_Light_Data* copy() const override { return new PX_Ambient_Light_Data(*this); }
    PX_Light_Type type() const override { return PX_LIGHT_AMBIENT; }
    PX_Illumination illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                               PX_Parameter const*) const override;

private:
    PX_Ambient_Light_Data(PX_Ambient_Light_Data const&) = default;
};

class PX_Distant_Light_Data : public PX_Light_Data {
public:
    explicit PX_Distant_Light_Data(PX_Vector const& direction);
    PX_Distant_Light_Data* copy() const override { return new PX_Distant_Light_Data(*this); }
    PX_Light_Type type() const override { return PX_LIGHT_DISTANT; }
    PX_Illumination illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                               PX_Parameter const*) const override;

    PX_Vector given_direction;
    PX_Vector direction;       // from the scene towards the light; read by devices
    PX_Vector unit_direction;  // normalised at construction
    bool block_1 = false;
    uint32_t block_2 = 128;
    float block_3 = 4.0f;
    float block_4 = 1.0f;
    int32_t block_5 = -1;
    bool block_6 = false;
    float block_7 = 0.0f;
    float block_8 = 0.0f;

private:
    PX_Distant_Light_Data(PX_Distant_Light_Data const&) = default;
};

class PX_Point_Light_Data : public PX_Light_Data {
public:
    explicit PX_Point_Light_Data(PX_Point const& position);
    PX_Point_Light_Data* copy() const override { return new PX_Point_Light_Data(*this); }
    PX_Light_Type type() const override { return PX_LIGHT_POINT; }
    PX_Light_Attenuation attenuation() const override { return attenuation_mode; }
    PX_Illumination illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                               PX_Parameter const*) const override;

    PX_Point given_position;
    PX_Point position;  // used by illuminate, read by devices
    PX_Point position_2;
    PX_Point position_3;
    bool block_1 = false;
    uint32_t block_2 = 128;
    float block_3 = 4.0f;
    float block_4 = 1.0f;
    PX_Light_Attenuation attenuation_mode = PX_ATTENUATION_NONE;
    int32_t block_5 = -1;
    bool range_limited = false;  // devices: reach range when set, else 1e19
    float block_6 = 0.0f;
    float range = 0.0f;

private:
    PX_Point_Light_Data(PX_Point_Light_Data const&) = default;
};

class PX_Spot_Light_Data : public PX_Light_Data {
public:
    // Position, direction, inner and outer half-angles of the cone (radians),
    // falloff and concentration exponents.
    PX_Spot_Light_Data(PX_Point const& position, PX_Vector const& direction, float inner_angle, float outer_angle,
                       float falloff_exponent, float concentration_exponent);
    PX_Spot_Light_Data* copy() const override { return new PX_Spot_Light_Data(*this); }
    PX_Light_Type type() const override { return PX_LIGHT_SPOT; }
    PX_Light_Attenuation attenuation() const override { return attenuation_mode; }
    PX_Illumination illuminate(PX_Rendition const*, PX_Vector const*, PX_Point const*,
                               PX_Parameter const*) const override;

    PX_Point given_position;
    PX_Point position;
    PX_Vector given_direction;
    PX_Vector direction;
    float inner_angle;
    float outer_angle;
    float falloff_exponent;
    float concentration_exponent;
    bool block_1 = false;
    uint32_t block_2 = 128;
    float block_3 = 4.0f;
    float block_4 = 1.0f;
    PX_Light_Attenuation attenuation_mode = PX_ATTENUATION_NONE;
    int32_t block_5 = -1;
    bool range_limited = false;
    float block_6 = 0.0f;
    float range = 0.0f;
    PX_Vector axis;                // the direction normalised
    float inverse_cone_width;      // 1 / (inner - outer), 0 when they are closer than 1e-4

private:
    PX_Spot_Light_Data(PX_Spot_Light_Data const&) = default;
};

// Handles. Base handles start empty; each kind's constructor makes a new body.

class PX_Filter {
public:
    PX_Filter() = default;
    explicit PX_Filter(PX_Filter_Data* body) : m_body(body) {}

    PX_Filter_Data* data() const { return m_body.get(); }
    PX_Filter_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

protected:
    PX_Pointer<PX_Filter_Data> m_body;
};

class PX_Shadow_Params_Holder : public PX_Filter {
public:
    PX_Shadow_Params_Holder() = default;
    PX_Shadow_Params_Holder_Data* data() const { return static_cast<PX_Shadow_Params_Holder_Data*>(m_body.get()); }
    PX_Shadow_Params_Holder_Data* writeable(bool in_place = false) {
        return static_cast<PX_Shadow_Params_Holder_Data*>(m_body.writeable(in_place));
    }
};

class PX_Light : public PX_Shadow_Params_Holder {
public:
    PX_Light() = default;
    PX_Light_Data* data() const { return static_cast<PX_Light_Data*>(m_body.get()); }
    PX_Light_Data* writeable(bool in_place = false) { return static_cast<PX_Light_Data*>(m_body.writeable(in_place)); }
};

class PX_Ambient_Light : public PX_Light {
public:
    PX_Ambient_Light();
    PX_Ambient_Light_Data* data() const { return static_cast<PX_Ambient_Light_Data*>(m_body.get()); }
    PX_Ambient_Light_Data* writeable(bool in_place = false) {
        return static_cast<PX_Ambient_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Distant_Light : public PX_Light {
public:
    explicit PX_Distant_Light(PX_Vector const& direction);
    PX_Distant_Light_Data* data() const { return static_cast<PX_Distant_Light_Data*>(m_body.get()); }
    PX_Distant_Light_Data* writeable(bool in_place = false) {
        return static_cast<PX_Distant_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Point_Light : public PX_Light {
public:
    explicit PX_Point_Light(PX_Point const& position);
    PX_Point_Light_Data* data() const { return static_cast<PX_Point_Light_Data*>(m_body.get()); }
    PX_Point_Light_Data* writeable(bool in_place = false) {
        return static_cast<PX_Point_Light_Data*>(m_body.writeable(in_place));
    }
};

class PX_Spot_Light : public PX_Light {
public:
    PX_Spot_Light(PX_Point const& position, PX_Vector const& direction, float inner_angle, float outer_angle,
                  float falloff_exponent, float concentration_exponent);
    PX_Spot_Light_Data* data() const { return static_cast<PX_Spot_Light_Data*>(m_body.get()); }
    PX_Spot_Light_Data* writeable(bool in_place = false) {
        return static_cast<PX_Spot_Light_Data*>(m_body.writeable(in_place));
    }
};

// Ordered list of lights; walks run from the first light added to the last and
// end at the empty handle `end`.
class PX_Light_Set_Data : public PX_Counted {
public:
    PX_Light_Set_Data() = default;
    explicit PX_Light_Set_Data(PX_Filter const& light);
    ~PX_Light_Set_Data() override;
    // A set with its own nodes sharing the same lights.
    PX_Light_Set_Data* copy() const override;

    // Appends a node holding a new reference to the light's body.
    void add(PX_Filter const& light);

    using Node = PX_HandleList<PX_Filter>::Node;
    Node* first() const { return lights.first(); }
    Node* last() const { return lights.last(); }
    PX_Filter const& end() const { return lights.end_handle(); }
    int32_t count() const { return lights.count(); }

    // Calls visit(PX_Filter const&) for each light in order, stopping at the
    // first empty handle.
    template <class Visit>
    void walk(Visit&& visit) const {
        for (Node* node = lights.first(); node != nullptr && !node->handle.empty(); node = node->next)
            visit(node->handle);
    }

    PX_HandleList<PX_Filter> lights;

private:
    PX_Light_Set_Data(PX_Light_Set_Data const& source);
};

class PX_Light_Set {
public:
    PX_Light_Set() = default;
    explicit PX_Light_Set(PX_Filter const& light);

    // A new, empty set body (the old one is released).
    void allocate();
    // Appends to the set, copying a shared set first; an empty handle gets a set.
    void add(PX_Filter const& light);

    PX_Light_Set_Data* data() const { return m_body.get(); }
    PX_Light_Set_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Light_Set_Data> m_body;
};
