#pragma once
// Device-coordinate polytriangle members of the software z-buffer: DC (float
// points, rounded) and DCI (integer points) forms of each colour system (C08
// palette, C24 RGB stored, C32 RGB blended, M the pixel-masked forms), depth
// mode (Z00 none, Z16 16-bit buffer) and colouring (U rendition colour, C one
// colour per triangle or one for all). The clipped 2DI members cut strips to
// the rendition's clip rectangle and hand them to the DCI members.
//
// A member that does not draw a strip passes it unchanged to another member or
// to the standard routine. Strips the members cannot address safely (fewer
// than three points, points outside the window, non-finite DC values, missing
// colours) draw nothing.

#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Rendition;
class Software_Z_Buffer;

#define SZB_U_MEMBER(form, point, name) \
    void SZB_##form##_Polytriangle_##name##_U(Software_Z_Buffer*, PX_Rendition const*, int, point const*);
#define SZB_C_MEMBER(form, point, name)                                                                \
    void SZB_##form##_Polytriangle_##name##_C(Software_Z_Buffer*, PX_Rendition const*, int, point const*, \
                                              PX_RGB32 const*, bool);

// Uniform members.
SZB_U_MEMBER(DCI, PX_DCI_Point, C08_Z00)
SZB_U_MEMBER(DCI, PX_DCI_Point, C08_Z16)
SZB_U_MEMBER(DCI, PX_DCI_Point, C08M_Z00)
SZB_U_MEMBER(DCI, PX_DCI_Point, C08M_Z16)
SZB_U_MEMBER(DCI, PX_DCI_Point, C24_Z00)
SZB_U_MEMBER(DCI, PX_DCI_Point, C24_Z16)
SZB_U_MEMBER(DCI, PX_DCI_Point, C32_Z00)
SZB_U_MEMBER(DCI, PX_DCI_Point, C32_Z16)
SZB_U_MEMBER(DC, PX_Point, C08_Z00)
SZB_U_MEMBER(DC, PX_Point, C08_Z16)
SZB_U_MEMBER(DC, PX_Point, C08M_Z16)
SZB_U_MEMBER(DC, PX_Point, C24_Z00)
SZB_U_MEMBER(DC, PX_Point, C24_Z16)
SZB_U_MEMBER(DC, PX_Point, C32_Z00)
SZB_U_MEMBER(DC, PX_Point, C32_Z16)

// Colorized members.
SZB_C_MEMBER(DCI, PX_DCI_Point, C08_Z00)
SZB_C_MEMBER(DCI, PX_DCI_Point, C08_Z16)
SZB_C_MEMBER(DCI, PX_DCI_Point, C08M_Z00)
SZB_C_MEMBER(DCI, PX_DCI_Point, C08M_Z16)
SZB_C_MEMBER(DCI, PX_DCI_Point, C24_Z00)
SZB_C_MEMBER(DCI, PX_DCI_Point, C24_Z16)
SZB_C_MEMBER(DCI, PX_DCI_Point, C24M_Z00)
SZB_C_MEMBER(DCI, PX_DCI_Point, C24M_Z16)
SZB_C_MEMBER(DCI, PX_DCI_Point, C32_Z00)
SZB_C_MEMBER(DCI, PX_DCI_Point, C32_Z16)
SZB_C_MEMBER(DCI, PX_DCI_Point, C32M_Z00)
SZB_C_MEMBER(DC, PX_Point, C08_Z00)
SZB_C_MEMBER(DC, PX_Point, C08_Z16)
SZB_C_MEMBER(DC, PX_Point, C08M_Z00)
SZB_C_MEMBER(DC, PX_Point, C08M_Z16)
SZB_C_MEMBER(DC, PX_Point, C24_Z00)
SZB_C_MEMBER(DC, PX_Point, C24_Z16)
SZB_C_MEMBER(DC, PX_Point, C32_Z00)
SZB_C_MEMBER(DC, PX_Point, C32_Z16)

// Clipped members: integer screen points cut to the rendition's clip rectangle.
SZB_U_MEMBER(2DI, PX_DCI_Point, C08_Z00)
SZB_U_MEMBER(2DI, PX_DCI_Point, C08_Z16)
SZB_U_MEMBER(2DI, PX_DCI_Point, C24_Z00)
SZB_U_MEMBER(2DI, PX_DCI_Point, C24_Z16)
SZB_U_MEMBER(2DI, PX_DCI_Point, C32_Z00)
SZB_U_MEMBER(2DI, PX_DCI_Point, C32_Z16)
SZB_C_MEMBER(2DI, PX_DCI_Point, C08_Z00)
SZB_C_MEMBER(2DI, PX_DCI_Point, C08_Z16)
SZB_C_MEMBER(2DI, PX_DCI_Point, C24_Z00)
SZB_C_MEMBER(2DI, PX_DCI_Point, C24_Z16)
SZB_C_MEMBER(2DI, PX_DCI_Point, C32_Z00)
SZB_C_MEMBER(2DI, PX_DCI_Point, C32_Z16)

#undef SZB_U_MEMBER
#undef SZB_C_MEMBER

// Draws the edges of a strip instead of filling it: depth-tested lines in the
// rendition's colour through all points, then the even and the odd points.
void SZB_Polytriangle_Edges(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);
void SZB_Polytriangle_Edges(Software_Z_Buffer*, PX_Rendition const*, int, PX_Point const*);

// Uniform depth-tested clipped 2DI polyline used by the edge drawing.
extern "C" void SZB_2DI_Polyline_C24_Z16_U(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);

// True when red, green and blue of the two colours each differ by at most 3.
bool RGB32_Same(PX_RGB32 a, PX_RGB32 b);

// Row distances of a masked walk: colour elements, 16-bit depth cells and mask
// bits from a row to the row at y - 1.
struct PX_Stride {
    int32_t color_stride;
    int32_t depth_stride;
    int32_t mask_stride;
};

// Masked pixel cursor: a colour element, the mask byte holding its bit and
// the bit 0 to 7 counted from the most significant bit. A set bit protects.
template <class Pixel>
struct PX_Masked_Color {
    Pixel* pixel;
    unsigned char const* mask_byte;
    int mask_bit;

    bool open() const { return (*mask_byte & (0x80 >> mask_bit)) == 0; }
    void east()
    {
        ++pixel;
        if (++mask_bit == 8) {
            mask_bit = 0;
            ++mask_byte;
        }
    }
    void west()
    {
        --pixel;
        if (--mask_bit < 0) {
            mask_bit = 7;
            --mask_byte;
        }
    }
    // Moves k columns (either sign).
    void move(int k)
    {
        pixel += k;
        int const bits = mask_bit + k;
        int const bytes = bits >= 0 ? bits / 8 : -((7 - bits) / 8);
        mask_byte += bytes;
        mask_bit = bits - bytes * 8;
    }
    // One row toward smaller y (down) or larger y (up).
    void down(PX_Stride const& s)
    {
        pixel += s.color_stride;
        mask_byte += s.mask_stride / 8;
    }
    void up(PX_Stride const& s)
    {
        pixel -= s.color_stride;
        mask_byte -= s.mask_stride / 8;
    }
};
// The same fields; its run writer blends by alpha instead of storing.
struct PX_Masked_RGBA {
    PX_RGB32* pixel;
    unsigned char const* mask_byte;
    int mask_bit;
};

// Run writers: count pixels from the run position (the position is not
// advanced); masked forms skip pixels whose mask bit is set; a count of 0 or
// less writes nothing.
void set_row(PX_Masked_Color<unsigned char> const& run, int count, unsigned char color);
void set_row(PX_RGB32* pixel, int count, int color);
void set_row(PX_Masked_Color<PX_RGB32> const& run, int count, PX_RGB32 color);
void set_row(PX_Masked_RGBA const& run, int count, PX_RGB32 color);

// Pixel writes of the 32-bit colour systems.
// d.k = (c.k a + d.k (255 - a)) / 255 for red, green, blue; alpha byte 255.
void SZB_Opaque_Blend(PX_RGB32* pixel, PX_RGB32 color);
// Alpha 0 leaves the pixel, 255 stores, others blend keeping the pixel's alpha.
void SZB_Alpha_Tested_Blend(PX_RGB32* pixel, PX_RGB32 color);

// 16.16 fixed-point value stepped by a signed 16.16 slope.
class PX_UFixed_Interpolant {
public:
    // value = start + 1/2; slope = (end - start) * 65536 / steps truncated toward
    // zero, or end - start unscaled for 0 steps.
    void setup(int start, int end, int steps);
    void step() { m_value += static_cast<uint32_t>(m_slope); }
    // Integer part (read as unsigned 16 bits).
    uint16_t value() const { return static_cast<uint16_t>(m_value >> 16); }
    uint32_t& entire() { return m_value; }
    int32_t& entire_slope() { return m_slope; }

private:
    uint32_t m_value = 0;
    int32_t m_slope = 0;
};
