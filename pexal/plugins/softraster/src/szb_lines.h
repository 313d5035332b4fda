#pragma once
// The one-pixel walk of device-coordinate polylines and what the line members
// share: call checks, the frame's tests, buffer access by column and row, and
// the dither, depth and colour arithmetic along a segment.

#include "softraster/SZB_Dots.h"
#include "softraster/SZB_Polyline.h"

#include "szb_policies.h"

#include "pexal/PV_Standard_DC.h"

#include <cstdlib>

namespace szb {

// ---- Call checks ----------------------------------------------------------

inline bool inside_window(Software_Z_Buffer const* z, PX_DCI_Point const& p)
{
    int64_t const x = int64_t(p.x) - z->origin.x, y = int64_t(p.y) - z->origin.y;
    return x >= 0 && y >= 0 && x < z->window_size.x && y < z->window_size.y;
}

// At least two points, all inside the window, depths 0..65535 when asked.
inline bool line_fits(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points, bool depths)
{
    if (count < 2 || points == nullptr || z == nullptr || z->color_buffer == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!inside_window(z, points[i]))
            return false;
        if (depths && (points[i].z < 0 || points[i].z > 65535))
            return false;
    }
    return true;
}

inline bool rgb_buffer(Software_Z_Buffer const* z) { return z->color_buffer->format == PX_IMAGE_RGB32; }
inline bool index_buffer(Software_Z_Buffer const* z) { return z->color_buffer->format == PX_IMAGE_INDEX8; }
inline bool has_depth(Software_Z_Buffer const* z) { return z->depth_buffer != nullptr; }

// ---- Frame tests ----------------------------------------------------------

inline bool line_typed(PX_Rendition const* r) { return r->line().line_type.data() != PX_Line_Type_Set::None.data(); }
inline bool wide_or_patterned(PX_Rendition const* r)
{
    return r->line().line_pattern != 0 || r->line().line_weight >= 2;
}
inline bool antialiased(PX_Rendition const* r) { return (r->advanced_options() & 2u) != 0; }
inline bool glow(PX_Rendition const* r) { return r->colors().front_shader.type() == 7; }

// Draws the halo and then the centre through draw(rendition) when the
// rendition asks for the glow highlight; true when it did. The copy given to
// draw no longer carries the glow material, so draw's own glow test fails.
template <class Draw>
bool glow_passes(Software_Z_Buffer const* z, PX_Rendition const* r, Draw&& draw)
{
    if (!glow(r))
        return false;
    PX_Rendition copy(*r);
    if (!z->need_draw_px_glow(&copy))
        return false;
    draw(&copy);
    z->prepare_draw_px_glow_center(r, &copy);
    draw(&copy);
    return true;
}

// ---- Buffer access ---------------------------------------------------------

// Buffer columns and rows of a point.
struct Cell {
    int32_t x, y, z;
};
inline Cell cell(Software_Z_Buffer const* z, PX_DCI_Point const& p) { return Cell{p.x - z->origin.x, p.y - z->origin.y, p.z}; }

template <class T>
inline T* pixel_at(Software_Z_Buffer const* z, int x, int y)
{
    return reinterpret_cast<T*>(z->color_buffer->rows_bottom_up[y]) + x;
}
inline uint16_t* depth_at(Software_Z_Buffer const* z, int x, int y)
{
    return reinterpret_cast<uint16_t*>(z->depth_buffer->rows_bottom_up[y]) + x;
}

// The current mask image when it covers the window, else null.
inline PX_Image_Data const* mask_image(Software_Z_Buffer const* z)
{
    Frame_Buffer_Mask const* m = z->mask_cache ? z->mask_cache->current_mask() : nullptr;
    if (m == nullptr || m->mask_image.data() == nullptr)
        return nullptr;
    PX_Image_Data const* image = m->mask_image.data();
    if (image->width < z->window_size.x || image->height < z->window_size.y || image->rows_bottom_up == nullptr)
        return nullptr;
    return image;
}

// Whether the masked members may draw: the rendition's clip mask is (made)
// current and covers the window.
inline PX_Image_Data const* masked_frame(Software_Z_Buffer const* z, PX_Rendition const* r)
{
    if (z->mask_state(r) != Software_Z_Buffer::Mask_State::Current)
        return nullptr;
    return mask_image(z);
}

inline unsigned char const* mask_byte_at(PX_Image_Data const* mask, int x, int y)
{
    return mask->rows_bottom_up[y] + (x >> 3);
}
inline bool mask_open(PX_Image_Data const* mask, int x, int y)
{
    return (mask->rows_bottom_up[y][x >> 3] & (0x80 >> (x & 7))) == 0;
}

template <class T>
PX_Masked_Color<T> masked_cursor(Software_Z_Buffer const* z, PX_Image_Data const* mask, int x, int y)
{
    return PX_Masked_Color<T>{pixel_at<T>(z, x, y), mask_byte_at(mask, x, y), x & 7};
}

inline PX_Stride stride_of(Software_Z_Buffer const* z, PX_Image_Data const* mask, bool rgb)
{
    PX_Stride s{};
    s.color_stride = rgb ? (z->color_buffer->row_bytes >> 2) : z->color_buffer->row_bytes;
    s.depth_stride = z->depth_buffer != nullptr ? z->depth_buffer->row_bytes >> 1 : 0;
    s.mask_stride = mask != nullptr ? mask->row_bytes * 8 : 0;
    return s;
}

// ---- Arithmetic ------------------------------------------------------------

// (difference << bits) / count truncated toward zero; 0 steps: the difference.
inline int32_t fixed_step(int32_t difference, int32_t count, int bits)
{
    if (count == 0)
        return difference;
    return static_cast<int32_t>((int64_t(difference) * (int64_t(1) << bits)) / count);
}

// Depth of pixel k of a segment: (z0 * 32768 + 16384 + k * step) >> 15, low 16 bits.
struct Depth_Walk {
    uint32_t start;
    int32_t step;
    Depth_Walk(int32_t z0, int32_t z1, int32_t length)
        : start(static_cast<uint32_t>(z0) * 32768u + 16384u), step(fixed_step(z1 - z0, length, 15))
    {
    }
    uint32_t accumulator(int32_t k) const { return start + static_cast<uint32_t>(k) * static_cast<uint32_t>(step); }
    uint16_t at(int32_t k) const { return static_cast<uint16_t>(accumulator(k) >> 15); }
};

// Index of the palette colour of a colour on the renderer's cube, dithered by
// the matrix threshold of (column, row).
inline uint16_t dither_threshold(int x, int y) { return SHARED.dither_thresholds[(y & 7) * 8 + (x & 7)]; }

// ---- The one-pixel walk ----------------------------------------------------

// Visits the pixels of the segment (x0, y0)-(x1, y1) in buffer coordinates,
// the end point excluded: v.pixel(x, y, k) for single pixels and
// v.run(x, y, count, k) for row runs (count > 0 east, < 0 west, possibly 0),
// k being the first pixel's step along the major axis. Returns the segment's
// length along that axis.
template <class V>
int32_t walk_segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, V& v)
{
    int32_t const dx = x1 - x0, dy = y1 - y0;
    int32_t const ax = std::abs(dx), ay = std::abs(dy);
    int32_t const sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    if (dx == 0 && dy == 0)
        return 0;
    if (dy == 0) {
        v.run(x0, y0, dx, 0);
        return ax;
    }
    if (dx == 0) {
        for (int32_t k = 0; k < ay; ++k)
            v.pixel(x0, y0 + k * sy, k);
        return ay;
    }
    if (ax == ay) {
        for (int32_t k = 0; k < ax; ++k)
            v.pixel(x0 + k * sx, y0 + k * sy, k);
        return ax;
    }
    int32_t const n = ay;
    int32_t const s = fixed_step(dx, n, 16);
    if (ay > ax) {
        int64_t f = int64_t(x0) * 65536 + 32768;
        if (dx < 0 && dy < 0)
            f -= (static_cast<uint32_t>(n) * static_cast<uint32_t>(s)) & 0xFFFFu;
        for (int32_t k = 0; k < n; ++k)
            v.pixel(static_cast<int32_t>((f + int64_t(k) * s) >> 16), y0 + k * sy, k);
        return ay;
    }
    int64_t b = int64_t(x0) * 65536;
    if (dx > 0)
        b += (dy > 0 ? 65535 : 65536) + (s >> 1);
    else
        b += (dy > 0 ? 0 : -1) + ((s + 1) >> 1);
    int32_t c = x0;
    for (int32_t j = 0; j < n; ++j, b += s) {
        int32_t const e = static_cast<int32_t>(b >> 16);
        v.run(c, y0 + j * sy, e - c, std::abs(c - x0));
        c = e;
    }
    v.run(c, y1, x1 - c, std::abs(c - x0));
    return ax;
}

// Length of a segment along its stepping axis.
inline int32_t major_length(int32_t dx, int32_t dy) { return std::max(std::abs(dx), std::abs(dy)); }

// Calls v.pixel(x, y, k) for each pixel of a run (count of either sign).
template <class V>
void each_run_pixel(V& v, int32_t x, int32_t y, int32_t count, int32_t k)
{
    int32_t const step = count < 0 ? -1 : 1;
    for (int32_t i = 0; i != count; i += step)
        v.pixel(x + i, y, k + (i < 0 ? -i : i));
}

}  // namespace szb
