#pragma once
// Attribute records of a rendition: line, face, marker and text attributes and
// the miscellaneous settings that apply to every primitive. Each record is a
// shared body; copy() copies the plain fields and shares the handles.

#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Line_Type.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Shape.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class ZqFontHandle;

typedef int32_t PX_Line_Cap;             // caps of wide line ends (2 round)
typedef int32_t PX_Line_Join;            // joins of wide line segments (2 round)
typedef int32_t PX_Marker_Symbol;        // 4 the default marker, 40 the user marker shape
typedef int32_t PX_Mixing_Mode;          // how drawn pixels combine with the buffer (13 copy)
typedef int32_t PX_Pattern_Mode;         // 1 draws pattern gaps in the contrast colour
typedef int32_t PX_Interpolation_Level;  // lighting interpolation
typedef uint32_t PX_Advanced_Options;    // flag word read by the renderers

// Pattern codes with a meaning of their own.
inline constexpr PX_Line_Pattern PX_Line_Pattern_Solid = 0;
inline constexpr PX_Line_Pattern PX_Line_Pattern_User_Dash = 35;
inline constexpr PX_Line_Pattern PX_Line_Pattern_User_Shape = 36;
inline constexpr PX_Face_Pattern PX_Face_Pattern_Solid = 64;
inline constexpr PX_Face_Pattern PX_Face_Pattern_User_Fill = 74;
inline constexpr PX_Face_Pattern PX_Face_Pattern_User_Hatch = 75;
inline constexpr PX_Face_Pattern PX_Face_Pattern_User_Shape = 76;
inline constexpr PX_Face_Pattern PX_Face_Pattern_Last = 194;
inline constexpr PX_Marker_Symbol PX_Marker_Symbol_Default = 4;
inline constexpr PX_Marker_Symbol PX_Marker_Symbol_User_Shape = 40;

class PX_Line_Data : public PX_Counted {
public:
    PX_Line_Data() = default;
    PX_Line_Data(PX_Line_Data const& other) = default;
    PX_Line_Data& operator=(PX_Line_Data const&) = delete;
    ~PX_Line_Data() override;
    PX_Line_Data* copy() const override;

    PX_Line_Pattern line_pattern = 0;
    PX_Dash_Pattern dash_pattern;
    PX_Line_Shape line_shape;
    PX_Line_Cap start_cap = 0;
    PX_Line_Cap end_cap = 0;
    PX_Line_Cap dash_start_cap = 0;
    PX_Line_Cap dash_end_cap = 0;
    PX_Line_Join line_join = 0;
    int32_t line_weight = 1;
    float miter_angle_limit = 0.17453294f;
    float miter_length_limit = 6.0f;
    float line_pattern_factor = 1.0f;
    bool adapt_patterns = false;
    bool solid_joins = false;
    bool solid_end_cap = false;
    bool keep_face_pattern = false;
    bool no_cap_outline = false;
    int32_t line_offset_mode = 0;  // carried and copied
    PX_Line_Type_Set line_type = PX_Line_Type_Set::None;
};

class PX_Face_Data : public PX_Counted {
public:
    PX_Face_Data() = default;
    PX_Face_Data(PX_Face_Data const& other) = default;
    PX_Face_Data& operator=(PX_Face_Data const&) = delete;
    ~PX_Face_Data() override;
    PX_Face_Data* copy() const override;

    PX_Face_Pattern face_pattern = 64;
    PX_Fill_Pattern fill_pattern;
    PX_Hatch_Pattern hatch_pattern;
    PX_Fill_Shape fill_shape;
    int32_t face_displacement = 0;
    float face_pattern_factor = 1.0f;
    float second_factor = 0.0f;  // carried and copied
};

class PX_Marker_Data : public PX_Counted {
public:
    PX_Marker_Data() = default;
    PX_Marker_Data(PX_Marker_Data const& other) = default;
    PX_Marker_Data& operator=(PX_Marker_Data const&) = delete;
    ~PX_Marker_Data() override;
    PX_Marker_Data* copy() const override;

    int32_t marker_size = 10;
    PX_Marker_Symbol marker_symbol = 4;
    PX_Marker_Shape marker_shape;
};

class PX_Text_Attribute_Data : public PX_Counted {
public:
    PX_Text_Attribute_Data() = default;
    PX_Text_Attribute_Data(PX_Text_Attribute_Data const& other) = default;
    PX_Text_Attribute_Data& operator=(PX_Text_Attribute_Data const&) = delete;
    ~PX_Text_Attribute_Data() override;
    PX_Text_Attribute_Data* copy() const override;

    int32_t text_value = 0;  // carried and copied
    float text_spacing = 1.0f;
    float text_factors[3] = {1.0f, 0.0f, 0.0f};  // carried and copied
    float text_rotation = 0.0f;                  // radians in [0, 2 pi)
    float text_scale = 10.0f;
    float text_size = 10.0f;
    ZqFontHandle* font = nullptr;  // not counted
    bool use_distance_transform = false;
};

class PX_Misc_Data : public PX_Counted {
public:
    PX_Misc_Data() = default;
    PX_Misc_Data(PX_Misc_Data const& other) = default;
    PX_Misc_Data& operator=(PX_Misc_Data const&) = delete;
    ~PX_Misc_Data() override;
    PX_Misc_Data* copy() const override;

    PX_Int_XY fill_pattern_offset = {0, 0};
    PX_Mixing_Mode mixing_mode = 13;
    PX_Pattern_Mode pattern_mode = 0;
    uint32_t parameter_flags = 0;  // bit 0: perspective-correct parameter interpolation
    PX_Interpolation_Level lighting_interpolation = 0;
    bool back_face_culling = false;  // carried and copied
    bool logical_transformation = false;
    bool logical_flag = false;  // carried and copied
    PX_Cutting_Plane_Set cutting_planes;
    PX_Advanced_Options advanced_options = 0;
};

// Brings a text rotation into [0, 2 pi) (2 pi taken as the float 6.2831855).
float PV_Normalize_Text_Rotation(float r);
