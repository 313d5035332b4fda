#pragma once
// Background bodies drawn behind the scene by devices: solid colour, gradient,
// image, ground plane and sky box. The library stores, copies and identifies
// them; only devices interpret their parameters.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// Background kinds, answered by type().
enum : int32_t {
    PX_BACKGROUND_NONE = 0,
    PX_BACKGROUND_SOLID = 1,
    PX_BACKGROUND_GRADIENT = 2,
    PX_BACKGROUND_IMAGE = 3,
    PX_BACKGROUND_GROUNDPLANE = 4,
    PX_BACKGROUND_SKYBOX = 5,
};

class PX_Background_Data : public PX_Counted {
public:
    PX_Background_Data() = default;
    PX_Background_Data* copy() const override { return new PX_Background_Data(*this); }
    virtual int32_t type() const { return kind; }

    int32_t kind = PX_BACKGROUND_NONE;
    uint32_t word = 0;

protected:
    explicit PX_Background_Data(int32_t k) : kind(k) {}
    PX_Background_Data(PX_Background_Data const&) = default;
};

class PX_Solid_Background_Data : public PX_Background_Data {
public:
    PX_Solid_Background_Data() : PX_Background_Data(PX_BACKGROUND_SOLID) {}
    PX_Solid_Background_Data* copy() const override { return new PX_Solid_Background_Data(*this); }

    PX_RGB32 color{0, 0, 0, 0};

protected:
    PX_Solid_Background_Data(PX_Solid_Background_Data const&) = default;
};

class PX_Gradient_Background_Data : public PX_Background_Data {
public:
    PX_Gradient_Background_Data() : PX_Background_Data(PX_BACKGROUND_GRADIENT) {}
    PX_Gradient_Background_Data* copy() const override { return new PX_Gradient_Background_Data(*this); }

    PX_RGB32 colors[3] = {PX_RGB32(0, 0, 0, 0), PX_RGB32(0, 0, 0, 0), PX_RGB32(0, 0, 0, 0)};
    uint32_t words[3] = {0, 0, 0};

protected:
    PX_Gradient_Background_Data(PX_Gradient_Background_Data const&) = default;
};

class PX_Image_Background_Data : public PX_Background_Data {
public:
    PX_Image_Background_Data() : PX_Background_Data(PX_BACKGROUND_IMAGE) {}
    // Shares the referenced body.
    PX_Image_Background_Data* copy() const override { return new PX_Image_Background_Data(*this); }

    PX_Pointer<PX_Counted> image;  // released by the destructor
    uint64_t reserved = 0;
    bool flags[3] = {true, true, true};
    uint32_t words[4] = {0, 0, 0, 0};

protected:
    PX_Image_Background_Data(PX_Image_Background_Data const&) = default;
};

class PX_Groundplane_Background_Data : public PX_Background_Data {
public:
    PX_Groundplane_Background_Data() : PX_Background_Data(PX_BACKGROUND_GROUNDPLANE) {}
    // Carries the parameter bytes bit for bit.
    PX_Groundplane_Background_Data* copy() const override { return new PX_Groundplane_Background_Data(*this); }

    uint8_t parameters[24] = {};

protected:
    PX_Groundplane_Background_Data(PX_Groundplane_Background_Data const&) = default;
};

class PX_Skybox_Background_Data : public PX_Background_Data {
public:
    PX_Skybox_Background_Data() : PX_Background_Data(PX_BACKGROUND_SKYBOX) {}
    PX_Skybox_Background_Data* copy() const override { return new PX_Skybox_Background_Data(*this); }

    float float_1 = 0.025f;
    float floats_2[3] = {0.00066667f, 0.00066667f, 0.00066667f};
    float float_3 = 0.0f;
    float float_4 = 0.25f;
    float float_5 = 0.5f;
    uint32_t word_6 = 0;
    float float_7 = 0.1f;
    PX_RGB32 color_1{102, 102, 102, 255};
    PX_RGB32 color_2{0, 0, 0, 255};
    PX_Vector_D direction{static_cast<double>(-0.35f), -1.0, static_cast<double>(0.45f)};
    float floats_8[3] = {1.0f, 1.0f, 1.0f};
    bool flags_9[2] = {false, false};
    float float_10 = 10000.0f;
    bool flag_11 = false;
    uint32_t word_12 = 0;

protected:
    PX_Skybox_Background_Data(PX_Skybox_Background_Data const&) = default;
};

// Handle of a background body of any kind; empty by default, copies share the body.
class PX_Background {
public:
    PX_Background() = default;
    explicit PX_Background(PX_Background_Data* body) : m_body(body) {}

    PX_Background_Data* data() const { return m_body.get(); }
    PX_Background_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Background_Data> m_body;
};
