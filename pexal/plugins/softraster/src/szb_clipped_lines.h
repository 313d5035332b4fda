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
    int dither_row = 0;
    PX_RGB32 segment_color{};
    Flat_Color flat{};
    PX_RGB32 color_start{};
    PX_RGB32 color_end{};
    int32_t z_start = 0;
    int32_t z_end = 0;
    uint32_t channel[3] = {};
    int32_t channel_step[3] = {};
    Depth_Walk depth{0, 0, 0};
    int zbuffer_test = 2;
    bool zbuffer_write = true;

    // Starts the accumulators at the pre-clipped start and steps them over
    // count positions; copies the renderer's depth settings where they apply.
    void rgbz_setup(int count)
    {
        if constexpr (Gouraud) {
            int32_t const a[3] = {int32_t(color_start.red()), int32_t(color_start.green()), int32_t(color_start.blue())};
            int32_t const b[3] = {int32_t(color_end.red()), int32_t(color_end.green()), int32_t(color_end.blue())};
            for (int c = 0; c < 3; ++c) {
                channel[c] = static_cast<uint32_t>(a[c]) * 65536u + 32768u;
                channel_step[c] = fixed_step(b[c] - a[c], count, 16);
            }
        }
        if constexpr (Z16)
            depth = Depth_Walk(z_start, z_end, count);
        if constexpr (Renderer_Depth_Rule) {
            zbuffer_test = int(z->zbuffer_test);
            zbuffer_write = z->zbuffer_write != 0;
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
        dither_row = a.y - renderer->origin.y;
        z_start = a.z;
        z_end = b.z;
        if constexpr (K == Line_Kind::C08 && !Gouraud)
            flat.prepare(renderer, segment_color);
        rgbz_setup(major_length(dx, dy));
    }

    PX_RGB32 color_at(int32_t k) const
    {
        if constexpr (Gouraud) {
            uint32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = ((channel[c] + static_cast<uint32_t>(k) * static_cast<uint32_t>(channel_step[c])) >> 16) & 255u;
            uint32_t const alpha = K == Line_Kind::C32 ? color_start.alpha() : 255u;
            return PX_RGB32((alpha << 24) | (v[0] << 16) | (v[1] << 8) | v[2]);
        } else {
            return segment_color;
        }
    }

    bool depth_passes(uint16_t n, uint16_t stored) const
    {
        if constexpr (Renderer_Depth_Rule) {
            if (zbuffer_test == 1)
                return n < stored;
            if (zbuffer_test == 5)
                return n > stored;
        }
        return n <= stored;
    }

    void pixel(int32_t x, int32_t y)
    {
        int const bx = x - z->origin.x, by = y - z->origin.y;
        if constexpr (Masked) {
            if (!mask_open(mask, bx, by))
                return;
        }
        int32_t const k = along_x ? std::abs(x - start.x) : std::abs(y - start.y);
        if constexpr (Z16) {
            uint16_t const n = depth.at(k);
            uint16_t* const cell = depth_at(z, bx, by);
            if (!depth_passes(n, *cell))
                return;
            if (zbuffer_write)
                *cell = n;
        }
        if constexpr (K == Line_Kind::C08) {
            uint16_t const d = dither_threshold(bx, dither_row);
            if constexpr (Gouraud) {
                Flat_Color f{};
                f.prepare(z, color_at(k));
                *pixel_at<uint8_t>(z, bx, by) = f.pick(d);
            } else {
                *pixel_at<uint8_t>(z, bx, by) = flat.pick(d);
            }
        } else if constexpr (K == Line_Kind::C32) {
            SZB_Blend_Pixel(pixel_at<PX_RGB32>(z, bx, by), color_at(k));
        } else {
            *pixel_at<PX_RGB32>(z, bx, by) = color_at(k);
        }
    }
    void run(int32_t x, int32_t y, int32_t n)
    {
        int32_t const step = n < 0 ? -1 : 1;
        for (int32_t i = 0; i != n; i += step)
            pixel(x + i, y);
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
