#pragma once
// Small value types of the graphics interface library: plain records copied by value.

#include <cstdint>

// Three floats: a point in any coordinate space.
struct PX_Point {
    float x, y, z;
    friend bool operator==(PX_Point const&, PX_Point const&) = default;
};

// Three doubles: a double-precision point.
struct PX_Point_D {
    double x, y, z;
    friend bool operator==(PX_Point_D const&, PX_Point_D const&) = default;
};

// Integer device coordinates; z is the depth.
struct PX_DCI_Point {
    int32_t x, y, z;
    friend bool operator==(PX_DCI_Point const&, PX_DCI_Point const&) = default;
};

// Three floats: a direction or normal.
struct PX_Vector {
    float x, y, z;
    // Scales the vector to unit length in place (a zero vector stays zero).
    // Defined with the geometry algorithms.
    void normalize();
    friend bool operator==(PX_Vector const&, PX_Vector const&) = default;
};

// Three doubles: a double-precision direction or normal.
struct PX_Vector_D {
    double x, y, z;
    // Scales the vector to unit length in place (a zero vector stays zero).
    // Defined with the geometry algorithms.
    void normalize();
    friend bool operator==(PX_Vector_D const&, PX_Vector_D const&) = default;
};

// Colour of three floats, nominally 0 to 1.
struct PX_RGB {
    float red, green, blue;
    friend bool operator==(PX_RGB const&, PX_RGB const&) = default;
};

// Colour of four floats, nominally 0 to 1.
struct PX_RGBA {
    float red, green, blue, alpha;
    friend bool operator==(PX_RGBA const&, PX_RGBA const&) = default;
};

// Packed colour 0xAARRGGBB in one 32-bit word (in memory: blue, green, red, alpha).
struct PX_RGB32 {
    uint32_t value;

    static constexpr float byte_to_float = 0.003921569f;  // 1 / 255

    constexpr PX_RGB32() : value(0) {}
    // Converts from the packed word, so a colour may be written as 0xAARRGGBB.
    constexpr PX_RGB32(uint32_t argb) : value(argb) {}
    constexpr PX_RGB32(unsigned r, unsigned g, unsigned b, unsigned a = 255)
        : value(((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu))
    {
    }

    constexpr unsigned red() const { return (value >> 16) & 0xFFu; }
    constexpr unsigned green() const { return (value >> 8) & 0xFFu; }
    constexpr unsigned blue() const { return value & 0xFFu; }
    constexpr unsigned alpha() const { return value >> 24; }
    constexpr PX_RGB32 with_alpha(unsigned a) const { return PX_RGB32((value & 0x00FFFFFFu) | ((a & 0xFFu) << 24)); }

    friend constexpr bool operator==(PX_RGB32 const&, PX_RGB32 const&) = default;
    friend constexpr bool operator<(PX_RGB32 const& a, PX_RGB32 const& b) { return a.value < b.value; }
};
static_assert(sizeof(PX_RGB32) == 4);

// Four 8-bit components cyan, magenta, yellow, black in one 32-bit word.
struct PX_CMYK32 {
    uint8_t cyan, magenta, yellow, black;
    friend bool operator==(PX_CMYK32 const&, PX_CMYK32 const&) = default;
};
static_assert(sizeof(PX_CMYK32) == 4);

// Texture parameters u, v, w; several sets travel as one flat array with a count.
struct PX_Parameter {
    float u, v, w;
    friend bool operator==(PX_Parameter const&, PX_Parameter const&) = default;
};

// Two signed integers.
struct PX_Int_XY {
    int32_t x, y;
    friend bool operator==(PX_Int_XY const&, PX_Int_XY const&) = default;
};

// Inclusive device-pixel bounds.
struct PX_Int_Rectangle {
    int32_t left, right, bottom, top;
    friend bool operator==(PX_Int_Rectangle const&, PX_Int_Rectangle const&) = default;
};

// 0 for single precision, any other value (1 in practice) for double.
struct PX_Precision {
    int32_t value;
    // Converts from the integer code, so 0 and 1 may be passed directly.
    constexpr PX_Precision(int32_t code = 0) : value(code) {}
    constexpr bool is_double() const { return value != 0; }
    friend bool operator==(PX_Precision const&, PX_Precision const&) = default;
};

// A double that must be narrowed to float is out of range above this magnitude.
inline constexpr double PX_Float_Range_Limit = 1e30;

// Pixel format code of an image: 0 bitonal, 1 index-8, 2 RGB32, 3 depth-16,
// 4 depth-32, 5 gray-8, 6 CMYK32, 8 opaque block.
struct PX_Image_Format {
    int32_t code;
    constexpr PX_Image_Format(int32_t c = 0) : code(c) {}
    constexpr operator int32_t() const { return code; }
};

// Byte order of a 32-bit pixel: bits 24-31, 16-23, 8-15, 0-7 give the byte
// positions of red, green, blue and alpha; 0x02010003 is the order of PX_RGB32.
struct PX_Packing {
    int32_t code;
    constexpr PX_Packing(int32_t c = 0x02010003) : code(c) {}
    constexpr operator int32_t() const { return code; }
};

// Bit layout of 1-bit rows: bit value 1 most significant bit first, bit value 2 inverted.
struct PX_Bitonal_Format {
    int32_t code;
    constexpr PX_Bitonal_Format(int32_t c = 0) : code(c) {}
    constexpr operator int32_t() const { return code; }
};

// Colour system code of a device; its meaning belongs to the devices.
typedef int32_t PX_Color_System;

// Face pattern code: 0-64 screening levels (64 solid), 65-73 named 8 x 8
// patterns, 74-76 the rendition's own fill, hatch and shape, 77-189 the 32 x 32
// patterns, 190-194 the screening families.
typedef int32_t PX_Face_Pattern;

// Line pattern code: 0 solid, 1-34 rows of the standard dash table, 35 the
// rendition's own dash pattern, 36 its line shape.
typedef int32_t PX_Line_Pattern;
