#pragma once
// Pixel policies of the shaded clipped polylines and the frame that every
// colour kind, mask, depth and shading variant shares: degenerate input,
// standard routine, masked and depth-less hand-overs, runs of inside points to
// the device-coordinate member, crossing segments walked here through the
// clip interpolant with the colours and depths of the whole segment.

#include "szb_clip_walk.h"

#include "pexal/PV_Standard_2D.h"

#include <climits>
#include <vector>

namespace szb {

enum class Line_Kind { C08, C24, C32 };

// One pixel policy per variant: the segment's interpolant first, then the
// writer state. pixel(x, y) and run(x, y, n) take device coordinates inside
// the clip; the step index of a pixel is its distance from the pre-clipped
// start along the major axis, so clipping never changes a colour or depth.
template <Line_Kind K, bool Masked, bool Z16, bool Gouraud>
struct PX_2D_Line {
    static constexpr bool Renderer_Depth_Rule = Z16 && !Masked && !Gouraud && K != Line_Kind::C08;

    PX_Clip_Interpolant interpolant{};
    Software_Z_Buffer const* z = nullptr;
    PX_Image_Data const* mask = nullptr;
    PX_DCI_Point start{};
    bool along_x = true;
    PX_RGB32 segment_color{};
    // 8-bit: the colour terms (channel x cube maximum x 256 + 128), the cube's
    // strides and first index, and the dither row, which starts at the start
    // point's y on the first drawn row and follows the rows from there.
    uint32_t red_term = 0, green_term = 0, blue_term = 0;
    int32_t red_stride = 0, green_stride = 0, first_index = 0;
    int32_t first_drawn_row = 0;
    bool row_seen = false;
    PX_RGB32 color_start{};
    PX_RGB32 color_end{};
    int32_t z_start = 0;
    int32_t z_end = 0;
    // Accumulators at the pre-clipped start and their advance per step
    // (16 fraction bits for colours, 15 for depth); a pixel k steps from the
    // start takes value + k * step, whether or not earlier pixels were drawn.
    int32_t red_fixed = 0, red_step = 0;
    int32_t green_fixed = 0, green_step = 0;
    int32_t blue_fixed = 0, blue_step = 0;
    int32_t alpha_fixed = 0, alpha_step = 0;
    int32_t z_fixed = 0, z_step = 0;
    PX_Comparison depth_test = 2;
    bool depth_write = true;

    // Starts the accumulators at the pre-clipped start and steps them over
    // count positions; copies the renderer's depth settings where they apply.
    void rgbz_setup(int count)
    {
        auto channel = [count](uint32_t a, uint32_t b, int32_t& fixed, int32_t& step) {
            fixed = static_cast<int32_t>(a * 65536u + 32768u);
            step = fixed_step(int32_t(b) - int32_t(a), count, 16);
        };
        if constexpr (Z16) {
            z_fixed = static_cast<int32_t>(static_cast<uint32_t>(z_start) * 32768u + 16384u);
            z_step = fixed_step(z_end - z_start, count, 15);
        }
        if constexpr (Gouraud && K == Line_Kind::C08) {
            PX_Color_Cube const& cube = z->color_cube;
            uint32_t const rm = uint32_t(cube.red_maximum), gm = uint32_t(cube.green_maximum),
                           bm = uint32_t(cube.blue_maximum);
            channel(color_start.red() * rm, color_end.red() * rm, red_fixed, red_step);
            channel(color_start.green() * gm, color_end.green() * gm, green_fixed, green_step);
            channel(color_start.blue() * bm, color_end.blue() * bm, blue_fixed, blue_step);
        } else if constexpr (Gouraud) {
            channel(color_start.red(), color_end.red(), red_fixed, red_step);
            channel(color_start.green(), color_end.green(), green_fixed, green_step);
            channel(color_start.blue(), color_end.blue(), blue_fixed, blue_step);
            if constexpr (K == Line_Kind::C32)
                channel(color_start.alpha(), color_end.alpha(), alpha_fixed, alpha_step);
        }
        if constexpr (Renderer_Depth_Rule) {
            depth_test = z->zbuffer_test;
            depth_write = z->zbuffer_write != 0;
        }
    }

    // Fills the policy for the pre-clipped segment a-b.
    void segment(Software_Z_Buffer const* renderer, PX_Image_Data const* m, PX_DCI_Point const& a,
                 PX_DCI_Point const& b)
    {
        z = renderer;
        mask = m;
        start = a;
        interpolant.setup(a, b);
        int32_t const dx = b.x - a.x, dy = b.y - a.y;
        along_x = std::abs(dx) >= std::abs(dy);
        z_start = a.z;
        z_end = b.z;
        if constexpr (K == Line_Kind::C08) {
            PX_Color_Cube const& cube = renderer->color_cube;
            red_stride = cube.red_stride;
            green_stride = cube.green_stride;
            first_index = cube.base;
            red_term = segment_color.red() * uint32_t(cube.red_maximum) * 256u + 128u;
            green_term = segment_color.green() * uint32_t(cube.green_maximum) * 256u + 128u;
            blue_term = segment_color.blue() * uint32_t(cube.blue_maximum) * 256u + 128u;
        }
        rgbz_setup(major_length(dx, dy));
    }

    static uint32_t at(int32_t fixed, int32_t step, int32_t k, int shift)
    {
        return (static_cast<uint32_t>(fixed) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step)) >> shift;
    }

    PX_RGB32 color_at(int32_t k) const
    {
        if constexpr (Gouraud) {
            uint32_t const alpha = K == Line_Kind::C32 ? at(alpha_fixed, alpha_step, k, 16) & 255u : 255u;
            return PX_RGB32((alpha << 24) | ((at(red_fixed, red_step, k, 16) & 255u) << 16) |
                            ((at(green_fixed, green_step, k, 16) & 255u) << 8) |
                            (at(blue_fixed, blue_step, k, 16) & 255u));
        } else {
            return segment_color;
        }
    }

    bool depth_passes(uint16_t n, uint16_t stored) const
    {
        if constexpr (Renderer_Depth_Rule) {
            if (int(depth_test) == 1)
                return n < stored;
            if (int(depth_test) == 5)
                return n > stored;
        }
        return n <= stored;
    }

    void pixel(int32_t x, int32_t y)
    {
        int32_t const k = along_x ? std::abs(x - start.x) : std::abs(y - start.y);
        run_from(x, y, 1, k);
    }
    // A row run: n pixels east (n > 0) or west (n < 0); runs belong to
    // x-major and horizontal segments, whose step index grows by one a column.
    void run(int32_t x, int32_t y, int32_t n)
    {
        if (!along_x) {
            int32_t const step = n < 0 ? -1 : 1;
            for (int32_t i = 0; i != n; i += step)
                pixel(x + i, y);
            return;
        }
        run_from(x, y, n, std::abs(x - start.x));
    }

private:
    // Writes |n| pixels of row y from column x, step index k upward; the row
    // pointers are taken once.
    void run_from(int32_t x, int32_t y, int32_t n, int32_t k)
    {
        if (n == 0)
            return;
        if (!row_seen) {
            first_drawn_row = y;
            row_seen = true;
        }
        int32_t const step = n < 0 ? -1 : 1;
        int32_t const count = n < 0 ? -n : n;
        int const by = y - z->origin.y;
        int bx = x - z->origin.x;
        using Pixel = std::conditional_t<K == Line_Kind::C08, uint8_t, PX_RGB32>;
        Pixel* const row = pixel_at<Pixel>(z, 0, by);
        uint16_t* const depth_row = Z16 ? depth_at(z, 0, by) : nullptr;
        [[maybe_unused]] uint16_t const* const dither =
            K == Line_Kind::C08 ? SHARED.dither_thresholds + ((start.y + (y - first_drawn_row)) & 7) * 8 : nullptr;
        for (int32_t i = 0; i < count; ++i, bx += step, ++k) {
            if constexpr (Masked) {
                if (!mask_open(mask, bx, by))
                    continue;
            }
            if constexpr (Z16) {
                uint16_t const d = static_cast<uint16_t>(at(z_fixed, z_step, k, 15));
                uint16_t* const cell = depth_row + bx;
                if (!depth_passes(d, *cell))
                    continue;
                if (depth_write)
                    *cell = d;
            }
            Pixel* const p = row + bx;
            if constexpr (K == Line_Kind::C08) {
                uint32_t const t = dither[int(reinterpret_cast<uintptr_t>(p) & 7u)];
                uint32_t r = red_term, g = green_term, b = blue_term;
                if constexpr (Gouraud) {
                    r = at(red_fixed, red_step, k, 8);
                    g = at(green_fixed, green_step, k, 8);
                    b = at(blue_fixed, blue_step, k, 8);
                }
                uint32_t const index = uint32_t(first_index) + ((r + t) >> 16) * uint32_t(red_stride) +
                                       ((g + t) >> 16) * uint32_t(green_stride) + ((b + t) >> 16);
                *p = static_cast<uint8_t>(index);
            } else if constexpr (K == Line_Kind::C32) {
                SZB_Blend_Pixel(p, color_at(k));
            } else {
                *p = color_at(k);
            }
        }
    }
};

using PX_2D_C08_Z00_C = PX_2D_Line<Line_Kind::C08, false, false, false>;
using PX_2D_C08_Z00_G = PX_2D_Line<Line_Kind::C08, false, false, true>;
using PX_2D_C08_Z16_C = PX_2D_Line<Line_Kind::C08, false, true, false>;
using PX_2D_C08_Z16_G = PX_2D_Line<Line_Kind::C08, false, true, true>;
using PX_2D_C08M_Z00_C = PX_2D_Line<Line_Kind::C08, true, false, false>;
using PX_2D_C08M_Z00_G = PX_2D_Line<Line_Kind::C08, true, false, true>;
using PX_2D_C08M_Z16_C = PX_2D_Line<Line_Kind::C08, true, true, false>;
using PX_2D_C08M_Z16_G = PX_2D_Line<Line_Kind::C08, true, true, true>;
using PX_2D_C24_Z00_C = PX_2D_Line<Line_Kind::C24, false, false, false>;
using PX_2D_C24_Z00_G = PX_2D_Line<Line_Kind::C24, false, false, true>;
using PX_2D_C24_Z16_C = PX_2D_Line<Line_Kind::C24, false, true, false>;
using PX_2D_C24_Z16_G = PX_2D_Line<Line_Kind::C24, false, true, true>;
using PX_2D_C24M_Z00_C = PX_2D_Line<Line_Kind::C24, true, false, false>;
using PX_2D_C24M_Z00_G = PX_2D_Line<Line_Kind::C24, true, false, true>;
using PX_2D_C24M_Z16_C = PX_2D_Line<Line_Kind::C24, true, true, false>;
using PX_2D_C24M_Z16_G = PX_2D_Line<Line_Kind::C24, true, true, true>;
using PX_2D_C32_Z00_C = PX_2D_Line<Line_Kind::C32, false, false, false>;
using PX_2D_C32_Z00_G = PX_2D_Line<Line_Kind::C32, false, false, true>;
using PX_2D_C32_Z16_C = PX_2D_Line<Line_Kind::C32, false, true, false>;
using PX_2D_C32_Z16_G = PX_2D_Line<Line_Kind::C32, false, true, true>;
using PX_2D_C32M_Z00_C = PX_2D_Line<Line_Kind::C32, true, false, false>;
using PX_2D_C32M_Z00_G = PX_2D_Line<Line_Kind::C32, true, false, true>;
using PX_2D_C32M_Z16_C = PX_2D_Line<Line_Kind::C32, true, true, false>;
using PX_2D_C32M_Z16_G = PX_2D_Line<Line_Kind::C32, true, true, true>;

// The pixel writers are folded into the policies.
using PX_C08_Z00_C = PX_2D_C08_Z00_C;
using PX_C08_Z00_G = PX_2D_C08_Z00_G;
using PX_C08_Z16_C = PX_2D_C08_Z16_C;
using PX_C08_Z16_G = PX_2D_C08_Z16_G;
using PX_C08M_Z00_C = PX_2D_C08M_Z00_C;
using PX_C08M_Z00_G = PX_2D_C08M_Z00_G;
using PX_C08M_Z16_C = PX_2D_C08M_Z16_C;
using PX_C08M_Z16_G = PX_2D_C08M_Z16_G;
using PX_C24_Z00_C = PX_2D_C24_Z00_C;
using PX_C24_Z00_G = PX_2D_C24_Z00_G;
using PX_C24_Z16_C = PX_2D_C24_Z16_C;
using PX_C24_Z16_G = PX_2D_C24_Z16_G;
using PX_C24M_Z00_C = PX_2D_C24M_Z00_C;
using PX_C24M_Z00_G = PX_2D_C24M_Z00_G;
using PX_C24M_Z16_C = PX_2D_C24M_Z16_C;
using PX_C24M_Z16_G = PX_2D_C24M_Z16_G;
using PX_C32_Z00_C = PX_2D_C32_Z00_C;
using PX_C32_Z00_G = PX_2D_C32_Z00_G;
using PX_C32_Z16_C = PX_2D_C32_Z16_C;
using PX_C32_Z16_G = PX_2D_C32_Z16_G;
using PX_C32M_Z00_C = PX_2D_C32M_Z00_C;
using PX_C32M_Z00_G = PX_2D_C32M_Z00_G;
using PX_C32M_Z16_C = PX_2D_C32M_Z16_C;
using PX_C32M_Z16_G = PX_2D_C32M_Z16_G;

// Walks one pre-clipped crossing segment (ends, their outcodes) through the
// policy: the clip step through the interpolant, then the rows of the walk,
// restricted to the clip. Horizontal and vertical segments are plain runs.
template <class T>
void draw_diagonal_segment(PX_Int_Rectangle const& clip, PX_DCI_Point const* ends, short const* codes, T& policy)
{
    clip_line(clip, ends[0], ends[1], codes[0], codes[1], policy);
}

// Calls call(points) with depths held to 0..65535 (a copy only when some
// depth lies beyond).
template <class Call>
void with_held_depths(int count, PX_DCI_Point const* points, Call&& call)
{
    for (int i = 0; i < count; ++i) {
        if (points[i].z < 0 || points[i].z > 65535) {
            std::vector<PX_DCI_Point> held(points, points + count);
            for (PX_DCI_Point& p : held)
                p.z = std::clamp<int32_t>(p.z, 0, 65535);
            call(static_cast<PX_DCI_Point const*>(held.data()));
            return;
        }
    }
    call(points);
}

using C_Line = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool);
using G_Line = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*);
using Dot_Action = void (*)(Software_Z_Buffer*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);

// One row of the variant table: device-coordinate member for inside runs,
// dot, twin without depth, masked twin, 24-bit member for an opaque single
// colour (null where the variant has none) and whether a wholly inside
// polyline goes through the renderer's slot.
template <class Line>
struct Line_Variant {
    Line device;
    Dot_Action dot;
    Line depthless;
    Line masked;
    Line opaque;
    bool slot;
};

}  // namespace szb
