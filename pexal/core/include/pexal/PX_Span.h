#pragma once
// Span records shared by every producer of filled rows (triangles, span lines,
// rectangles) and every span rasteriser. A span is one scan line's run of
// pixels from start.x (first pixel) to end.x (one past the last), both 16.16
// fixed point of which only the integer part is read.

#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Renderer_Data;
class PX_Fill_Pattern_Data;

struct PX_Span_End {
    uint32_t x;  // 16.16 column
    int32_t z;
    uint32_t red, green, blue, alpha;  // 16.16 channels, integer part 0..255
    float param_u, param_v, param_w;
    float position_x, position_y, position_z;
    float normal_x, normal_y, normal_z;
    float scale_red, scale_green, scale_blue;
    float offset_red, offset_green, offset_blue;
    float w;
};

struct PX_Span {
    PX_Span_End start;  // left end
    PX_Span_End end;    // right end
};

struct PX_Span_Data {
    PX_Driver_Color color;           // the face colour
    PX_Driver_Color contrast_color;  // set pattern bits in opaque mode
    PX_Fill_Pattern_Data const* pattern;  // null: solid
    PX_Vector normal;
    int32_t parameter_width;
};

// Number of spans producers batch at most before calling a rasteriser.
inline constexpr int PX_Span_Batch = 64;
// Widest row built on the stack; wider rows borrow the renderer's raster buffer.
inline constexpr int PX_Span_Stack_Row = 4096;

// The rasterisers: span i is drawn on row y + i; count is at least 1.
// 8-bit palette index rows through the DCI_Index8_Image action.
void PV_Rasterize_DC_Spans_C08_U(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y);
// Flat-colour RGB32 rows through the DCI_RGB32_Image action.
void PV_Rasterize_DC_Spans_C24_C(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y);
// RGB32 rows interpolated linearly between the two ends' colours.
void PV_Rasterize_DC_Spans_C24_G(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y);

// The pattern bit of pixel (x, row): true where the pattern (possibly inverted
// by the rendition's pattern mode bit value 2) has its bit set.
bool PV_Span_Pattern_Bit(PX_Fill_Pattern_Data const* pattern, PX_Int_XY origin, int mode, int x, int row);
