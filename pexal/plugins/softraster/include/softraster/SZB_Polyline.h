#pragma once
// One-pixel polylines of the software z-buffer: device-coordinate (DCI)
// members for points inside the window, their masked (M), merge-control (mc)
// and anti-aliased (AA3) forms, and the masked clipped (2DI) members for
// points that may lie anywhere.
//
// Every member checks its call once: at least two points, DCI points inside
// the window, colours given where the member reads them and, for the members
// with depth, depths 0 to 65535. A call that fails draws nothing.

#include "softraster/SZB_Polytriangle.h"

#include "pexal/PX_Palette.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Rendition;
class Software_Z_Buffer;

// Coverage weight of the anti-aliased lines by distance from the ideal line
// in 1/256 pixel: max(0, floor(256 - 0.81793 i + 0.5)).
extern int32_t const aaDistMap[512];

// Masked cursor with depth: the colour cursor's fields, the depth cell and the
// walk's running 17.15 depth.
template <class Pixel>
struct PX_Z_Masked_Color {
    Pixel* pixel;
    unsigned char const* mask_byte;
    int mask_bit;
    uint16_t* depth;
    int32_t* z_value;

    bool open() const { return (*mask_byte & (0x80 >> mask_bit)) == 0; }
    uint16_t z() const { return static_cast<uint16_t>(static_cast<uint32_t>(*z_value) >> 15); }
};

// Ordered-dither set-up of one colour on a colour cube: the base index, the
// indices one, two and three channels up (largest fraction first) and the
// thresholds at which each applies.
struct Ditherer {
    int32_t red_position;
    int32_t green_position;
    int32_t blue_position;
    uint8_t base_index;
    PX_Color_Cube const* cube;
    uint16_t threshold[3];
    uint8_t step_index[3];

    // The index argument is not read.
    void setup(PX_Color_Cube const* cube, unsigned char const& index, PX_RGB32 const& colour);
    // The index at a matrix threshold d.
    uint8_t pick(uint16_t d) const
    {
        return d < threshold[0] ? base_index
               : d < threshold[1] ? step_index[0]
               : d < threshold[2] ? step_index[1]
                                  : step_index[2];
    }
};

// Three 16.16 colour channels (red, green, blue) stepped along a segment;
// 64-bit so that cube levels beyond 128 (channel x level above 2^15) fit.
struct RGB_Interpolant {
    struct Channel {
        int64_t value;
        int64_t step;
    } channel[3];

    // value = start + 1/2; step = (end - start) / count in 16.16 (the
    // difference unscaled for count 0, where it is never applied).
    void setup(PX_Int_RGB& start, PX_Int_RGB& end, int count);
    void advance()
    {
        for (Channel& c : channel)
            c.value += c.step;
    }
};

// Stepping state of one slanted clipped segment: 16.16 column, column step
// per row, direction class 0 to 16 and the start point.
struct PX_Clip_Interpolant {
    int32_t x_fixed;
    int32_t x_step;
    int32_t direction;
    int32_t start_x;
    int32_t start_y;

    // Fills the state for the segment a-b (x_fixed's upper half, x_step for
    // x- and y-major classes).
    void setup(PX_DCI_Point const& a, PX_DCI_Point const& b);
    // Row at which the segment's pixels reach the rectangle's left or right
    // column, held to its rows.
    int32_t left_clip(PX_Int_Rectangle const& clip) const;
    int32_t right_clip(PX_Int_Rectangle const& clip) const;
};

// Direction class of a segment (0 point, 1/2 horizontal, 3/4 vertical, 5 to 16
// x-major, diagonal, y-major by quadrant).
int32_t SZB_Direction_Class(int32_t dx, int32_t dy);

// Row writers: count pixels from the cursor east (count > 0) or -count
// pixels west (count < 0), each only where its mask bit is clear, stored (or
// blended, the 32 forms) or through the pen with merge. The cursor is not moved.
void set_east_row(PX_Masked_Color<unsigned char> const& cursor, int count, unsigned char index, bool merge,
                  Software_Z_Buffer const* z);
void set_west_row(PX_Masked_Color<unsigned char> const& cursor, int count, unsigned char index, bool merge,
                  Software_Z_Buffer const* z);
void set_east_row(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                  Software_Z_Buffer const* z);
void set_west_row(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                  Software_Z_Buffer const* z);
void set_east_row32(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                    Software_Z_Buffer const* z);
void set_west_row32(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                    Software_Z_Buffer const* z);
// Plain 8-bit row writers (no mask).
void set_east_row(unsigned char* start, int count, unsigned char index, bool merge, Software_Z_Buffer const* z);
void set_west_row(unsigned char* start, int count, unsigned char index, bool merge, Software_Z_Buffer const* z);

// The blending write of a 32-bit pixel: alpha 255 stores; otherwise each of
// red, green, blue moves by floor((s - d) * alphaTable[a] / 256); alpha byte 255.
void SZB_Blend_Pixel(PX_RGB32* pixel, PX_RGB32 colour);

// Segment drawers of the unshaded clipped polylines: one pre-clipped segment
// (two points and their outcodes) in the rendition's clip, or its rows from
// first to last through the interpolant (the last row drawn when flag is 1).
void clip_line(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes, int row_stride,
               unsigned char index);
void clip_line(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes, PX_RGB32 colour);
void clip_line32(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes,
                 PX_RGB32 colour);
void draw_clipped_line(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes,
                       int first_row, int last_row, PX_Clip_Interpolant&, int flag, int row_stride, unsigned char index);
void draw_clipped_line(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes,
                       int first_row, int last_row, PX_Clip_Interpolant&, int flag, int colour);
void draw_clipped_line32(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const* ends, short const* codes,
                         int first_row, int last_row, PX_Clip_Interpolant&, int flag, int colour);

#define SZB_LINE_U(name) void name(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);
#define SZB_LINE_C(name) \
    void name(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
#define SZB_LINE_G(name) void name(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*);
#define SZB_LINE_AA(name) \
    void name(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool, bool);
#define SZB_LINE_AA_CLIP(name) \
    void name(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, int, int, int, int, int, int, bool);

extern "C" {
// Uniform colour.
SZB_LINE_U(SZB_DCI_Polyline_C08_Z00_U)
SZB_LINE_U(SZB_DCI_Polyline_C08_Z16_U)
SZB_LINE_U(SZB_DCI_Polyline_C24_Z00_U)
SZB_LINE_U(SZB_DCI_Polyline_C24_Z16_U)
SZB_LINE_U(SZB_DCI_Polyline_C32_Z00_U)
SZB_LINE_U(SZB_DCI_Polyline_C32_Z16_U)
SZB_LINE_U(SZB_DCI_Polyline_C08M_Z00_U)
SZB_LINE_U(SZB_DCI_Polyline_C08M_Z16_U)
SZB_LINE_U(SZB_DCI_Polyline_C24M_Z16_U)
SZB_LINE_U(SZB_DCI_Polyline_C32M_Z16_U)
// Per-primitive colours.
SZB_LINE_C(SZB_DCI_Polyline_C08_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C24_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C32_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C24mc_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C08_Z16_C)
SZB_LINE_C(SZB_DCI_Polyline_C24_Z16_C)
SZB_LINE_C(SZB_DCI_Polyline_C32_Z16_C)
SZB_LINE_C(SZB_DCI_Polyline_C08M_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C24M_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C32M_Z00_C)
SZB_LINE_C(SZB_DCI_Polyline_C08M_Z16_C)
SZB_LINE_C(SZB_DCI_Polyline_C24M_Z16_C)
SZB_LINE_C(SZB_DCI_Polyline_C32M_Z16_C)
// Gouraud vertex colours.
SZB_LINE_G(SZB_DCI_Polyline_C08_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C24_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C32_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C08_Z16_G)
SZB_LINE_G(SZB_DCI_Polyline_C24_Z16_G)
SZB_LINE_G(SZB_DCI_Polyline_C32_Z16_G)
SZB_LINE_G(SZB_DCI_Polyline_C08M_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C24M_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C32M_Z00_G)
SZB_LINE_G(SZB_DCI_Polyline_C08M_Z16_G)
SZB_LINE_G(SZB_DCI_Polyline_C24M_Z16_G)
SZB_LINE_G(SZB_DCI_Polyline_C32M_Z16_G)
// Anti-aliased: the last bool asks for the polyline's last point.
SZB_LINE_AA(SZB_DCI_Polyline_C24_Z00_C_AA3)
SZB_LINE_AA(SZB_DCI_Polyline_C32_Z00_C_AA3)
SZB_LINE_AA(SZB_DCI_Polyline_C32M_Z00_C_AA3)
// Anti-aliased clipped segments: start vertex, first step, step count,
// extents, direction code 0 to 16, colour word, whether the end step is drawn.
SZB_LINE_AA_CLIP(SZB_DCI_Polyline_C24_Z00_C_AA3_clip)
SZB_LINE_AA_CLIP(SZB_DCI_Polyline_C32_Z00_C_AA3_clip)
SZB_LINE_AA_CLIP(SZB_DCI_Polyline_C32M_Z00_C_AA3_clip)
// Clipped polylines of points anywhere.
SZB_LINE_U(SZB_2DI_Polyline_C32_AAclipFixed)
SZB_LINE_U(SZB_2DI_Polyline_C08M_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C24M_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C32M_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C08M_Z16_U)
SZB_LINE_U(SZB_2DI_Polyline_C24M_Z16_U)
SZB_LINE_U(SZB_2DI_Polyline_C32M_Z16_U)

// Clipped polylines of integer screen points, every colour kind, mask and depth.
// Polylines of double-precision points through the 2DI slots (tiling).
void SZB_Draw_2DD_Polyline(Software_Z_Buffer*, PX_Rendition const*, int, PX_Point_D const*);
void SZB_Draw_2DD_Colorized_Polyline(Software_Z_Buffer*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*,
                                     bool);
void SZB_Draw_2DD_Gouraud_Polyline(Software_Z_Buffer*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*);
SZB_LINE_U(SZB_2DI_Polyline_C08_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C24_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C32_Z00_U)
SZB_LINE_U(SZB_2DI_Polyline_C08_Z16_U)
SZB_LINE_U(SZB_2DI_Polyline_C32_Z16_U)
SZB_LINE_C(SZB_2DI_Polyline_C08_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C08_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C08_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C08_Z16_G)
SZB_LINE_C(SZB_2DI_Polyline_C08M_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C08M_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C08M_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C08M_Z16_G)
SZB_LINE_C(SZB_2DI_Polyline_C24_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C24_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C24_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C24_Z16_G)
SZB_LINE_C(SZB_2DI_Polyline_C24M_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C24M_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C24M_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C24M_Z16_G)
SZB_LINE_C(SZB_2DI_Polyline_C32_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C32_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C32_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C32_Z16_G)
SZB_LINE_C(SZB_2DI_Polyline_C32M_Z00_C)
SZB_LINE_G(SZB_2DI_Polyline_C32M_Z00_G)
SZB_LINE_C(SZB_2DI_Polyline_C32M_Z16_C)
SZB_LINE_G(SZB_2DI_Polyline_C32M_Z16_G)
}

#undef SZB_LINE_U
#undef SZB_LINE_C
#undef SZB_LINE_G
#undef SZB_LINE_AA
#undef SZB_LINE_AA_CLIP
