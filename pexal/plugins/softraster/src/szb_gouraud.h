#pragma once
// Gouraud triangles: the triangle walk of szb_raster.h carrying one 16.16
// field per colour channel on each edge, the span loop that gives every pixel
// its interpolated colour, and the palette and RGB pixel rules as policies.
//
// Channel fields are kept in 64 bits: colour cubes with more than 128 levels
// per channel scale bytes past what 32-bit 16.16 fields hold; up to 128 levels
// the results are those of 32-bit arithmetic.

#include "softraster/SZB_Polytriangle_G.h"
#include "szb_policies.h"

namespace szb {

// ---- Edges with colour fields ----------------------------------------------

template <int N>
struct Shaded_Vertex {
    Vertex at;
    int32_t channel[N];
};

template <int N>
struct Shaded_Edge {
    Edge base;
    int64_t value[N];
    int64_t slope[N];
    void step()
    {
        base.step();
        for (int k = 0; k < N; ++k)
            value[k] += slope[k];
    }
};

template <int N>
Shaded_Edge<N> shaded_edge(Shaded_Vertex<N> const& a, Shaded_Vertex<N> const& b, int32_t rows)
{
    Shaded_Edge<N> e{edge(a.at, b.at, rows), {}, {}};
    for (int k = 0; k < N; ++k) {
        e.value[k] = int64_t(a.channel[k]) * 65536 + 32768;
        e.slope[k] = (int64_t(b.channel[k]) - a.channel[k]) * 65536 / rows;
    }
    return e;
}

// Integer part of a 16.16 channel value.
inline int64_t whole(int64_t v)
{
    return (v >> 16) & 0xFFFF;
}

// One channel along a span: pixel k takes (start + k step) >> shift, except
// that a pair value, where set, serves pixel 1.
struct Channel_Run {
    int64_t accumulator;
    int64_t step;
    int shift;
    int64_t pair;
    bool has_pair;
};

// The span loop of the Gouraud members. Policy: Pixel, N, Depth, Masked,
// General_Depth as in draw_span; begin_row(row); runs(Channel_Run*, left
// edge, right edge, count, solid); face(Pixel*, int64_t const* values);
// background(Pixel*).
template <class Policy>
void shaded_span(Policy& policy, Frame const& frame, int row, Shaded_Edge<Policy::N> const& left_edge,
                 Shaded_Edge<Policy::N> const& right_edge)
{
    using Pixel = typename Policy::Pixel;
    constexpr int N = Policy::N;
    int const left = left_edge.base.column();
    int const count = right_edge.base.column() - left;
    if (count <= 0)
        return;
    Pattern const& pattern = frame.pattern;
    Pixel* const pixel = reinterpret_cast<Pixel*>(frame.color_rows[row]) + left;
    policy.begin_row(row);
    Channel_Run run[N];
    policy.runs(run, left_edge, right_edge, count, pattern.solid);

    uint16_t* depth = nullptr;
    uint32_t z_accumulator = 0;
    int32_t z_step = 0;
    bool z_pair = false;
    uint32_t const left_depth = left_edge.base.z, right_depth = right_edge.base.z;
    if constexpr (Policy::Depth != Depth_Rule::None) {
        depth = reinterpret_cast<uint16_t*>(frame.depth_rows[row]) + left;
        int32_t const zl = int32_t((left_depth >> 15) & 0xFFFFu);
        int32_t const zr = int32_t((right_depth >> 15) & 0xFFFFu);
        z_accumulator = static_cast<uint32_t>(zl) * 32768u + 16384u;
        z_step = step_of(zr - zl, count, 15);
        z_pair = count == 2 && pattern.solid && !Policy::General_Depth;
    }
    unsigned char const* const mask = Policy::Masked ? frame.mask_rows[row] : nullptr;
    Pattern_Cursor cursor = pattern.solid ? Pattern_Cursor() : Pattern_Cursor(pattern, row, left);
    for (int k = 0; k < count; ++k) {
        int64_t values[N];
        for (int c = 0; c < N; ++c) {
            values[c] = run[c].has_pair && k == 1 ? run[c].pair : run[c].accumulator >> run[c].shift;
            run[c].accumulator += run[c].step;
        }
        bool const background = !pattern.solid && cursor.next_is_background();
        uint16_t z = 0;
        if constexpr (Policy::Depth != Depth_Rule::None) {
            z = static_cast<uint16_t>(z_accumulator >> 15);
            if (z_pair && k == 1)
                z = static_cast<uint16_t>(((left_depth >> 1) + (right_depth >> 1)) >> 15);
            z_accumulator += static_cast<uint32_t>(z_step);
            if (!fixed_test(z, depth[k]))
                continue;
        }
        if (background && !pattern.opaque)
            continue;
        if constexpr (Policy::Masked) {
            int const x = left + k;
            if (mask[x >> 3] & (0x80 >> (x & 7)))
                continue;
        }
        if (background)
            policy.background(pixel + k);
        else
            policy.face(pixel + k, values);
        if constexpr (Policy::Depth != Depth_Rule::None)
            depth[k] = z;
    }
}

// Walks one shaded triangle: the walk of draw_triangle with colour fields.
template <class Policy>
void shaded_triangle(Policy& policy, Frame const& frame, Shaded_Vertex<Policy::N> const (&corners)[3])
{
    using E = Shaded_Edge<Policy::N>;
    walk_triangle(
        corners, [](auto const& a, auto const& b, int32_t rows) { return shaded_edge(a, b, rows); },
        [&](int row, E const& left, E const& right) { shaded_span(policy, frame, row, left, right); });
}

// Which colours a member compares to call a triangle near-flat.
enum class Flat_Test {
    First_With_Others,  // c0 with c1 and c0 with c2
    Neighbours,         // c0 with c1 and c1 with c2
};

inline bool near_flat(Flat_Test test, PX_RGB32 const* c)
{
    return RGB32_Same(c[0], c[1]) && RGB32_Same(test == Flat_Test::First_With_Others ? c[0] : c[1], c[2]);
}

// Draws a checked Gouraud strip: near-flat triangles go to flat(points,
// colours) as three-point strips, the others are shaded.
template <class Policy, class Flat>
void gouraud_strip(Policy& policy, Flat_Test test, Software_Z_Buffer const* z, PX_Rendition const* r, int count,
                   PX_DCI_Point const* points, PX_RGB32 const* colors, Flat&& flat)
{
    if (colors == nullptr || !strip_fits(z, count, points))
        return;
    Frame frame;
    if (!prepare_frame<Policy::Depth, Policy::Masked>(z, r, frame))
        return;
    int32_t const bias = Policy::Depth != Depth_Rule::None ? r->face().face_displacement : 0;
    for (int i = 0; i + 2 < count; ++i) {
        if (near_flat(test, colors + i)) {
            flat(points + i, colors + i);
            continue;
        }
        Shaded_Vertex<Policy::N> corners[3];
        for (int j = 0; j < 3; ++j) {
            PX_DCI_Point const& p = points[i + j];
            corners[j].at = window_vertex(z, p, Policy::Depth != Depth_Rule::None, bias);
            policy.channels(colors[i + j], corners[j].channel);
        }
        shaded_triangle(policy, frame, corners);
    }
}

// ---- Palette pixels --------------------------------------------------------

// Channels scaled by the cube's maxima (a scaled value s is the level s / 256),
// dithered per pixel. Z00 members step their spans in 24.8, Z16 members in
// 16.16.
template <Depth_Rule D, bool M>
struct Palette_Gouraud {
    using Pixel = uint8_t;
    static constexpr int N = 3;
    static constexpr Depth_Rule Depth = D;
    static constexpr bool Masked = M;
    static constexpr bool General_Depth = false;

    Software_Z_Buffer const* z;
    uint8_t contrast_value;
    uint16_t const* matrix = nullptr;

    void channels(PX_RGB32 c, int32_t* out) const
    {
        PX_Color_Cube const& cube = z->color_cube;
        out[0] = int32_t(c.red()) * cube.red_maximum;
        out[1] = int32_t(c.green()) * cube.green_maximum;
        out[2] = int32_t(c.blue()) * cube.blue_maximum;
    }
    void begin_row(int row) { matrix = matrix_row(row); }
    void runs(Channel_Run* run, Shaded_Edge<3> const& l, Shaded_Edge<3> const& r, int count, bool solid) const
    {
        for (int c = 0; c < 3; ++c) {
            int64_t const a_l = l.value[c], a_r = r.value[c];
            if (solid && count <= 2) {
                // The edge's fraction stays in the value; a pair's second
                // pixel takes the mean of the two edges.
                run[c] = Channel_Run{a_l, 0, 8, (a_l >> 9) + (a_r >> 9), count == 2};
                continue;
            }
            int64_t const i_l = whole(a_l);
            int64_t const s = (whole(a_r) - i_l) * 65536 / count;
            int64_t const step = D == Depth_Rule::None ? (s >> 8) * 256 : s;
            run[c] = Channel_Run{i_l * 65536 + 32768, step, 8, 0, false};
        }
    }
    void face(Pixel* p, int64_t const* v) const
    {
        PX_Color_Cube const& cube = z->color_cube;
        int64_t const d = threshold(matrix, p);
        int64_t const index = cube.base + ((v[0] + d) >> 16) * cube.red_stride +
                              ((v[1] + d) >> 16) * cube.green_stride + ((v[2] + d) >> 16);
        *p = static_cast<uint8_t>(index);
    }
    void background(Pixel* p) const { *p = contrast_value; }
};

// ---- RGB pixels ------------------------------------------------------------

enum class Shade_Write {
    Store,      // C24: blue, green, red, alpha 255; contrast stored whole
    Blend,      // C32 without depth: alpha 0 keeps the pixel, others blend; contrast stored whole
    Blend_Z16,  // C32 with depth: as Blend; contrast by its alpha (0 keeps the colour)
    Tested,     // C32M: alpha-tested blends of colour and contrast
};

template <Depth_Rule D, bool M, bool General, Shade_Write W>
struct RGB_Gouraud {
    using Pixel = PX_RGB32;
    static constexpr int N = W == Shade_Write::Store ? 3 : 4;
    static constexpr Depth_Rule Depth = D;
    static constexpr bool Masked = M;
    static constexpr bool General_Depth = General;

    PX_RGB32 contrast;

    void channels(PX_RGB32 c, int32_t* out) const
    {
        out[0] = int32_t(c.red());
        out[1] = int32_t(c.green());
        out[2] = int32_t(c.blue());
        if constexpr (N == 4)
            out[3] = int32_t(c.alpha());
    }
    void begin_row(int) {}
    void runs(Channel_Run* run, Shaded_Edge<N> const& l, Shaded_Edge<N> const& r, int count, bool solid) const
    {
        // Solid two-pixel spans of the unmasked members give the second pixel
        // the mean of the two edges, fractions included.
        bool const pair = !M && solid && count == 2;
        for (int c = 0; c < N; ++c) {
            int64_t const i_l = whole(l.value[c]);
            int64_t const s = (whole(r.value[c]) - i_l) * 65536 / count;
            int64_t const mean = int64_t((static_cast<uint32_t>(l.value[c]) + static_cast<uint32_t>(r.value[c])) >> 17);
            run[c] = Channel_Run{i_l * 65536 + 32768, s, 16, mean, pair};
        }
    }
    static uint32_t word(int64_t const* v)
    {
        uint32_t const a = N == 4 ? static_cast<uint32_t>(v[N - 1] & 0xFF) : 255u;
        return a << 24 | uint32_t(v[0] & 0xFF) << 16 | uint32_t(v[1] & 0xFF) << 8 | uint32_t(v[2] & 0xFF);
    }
    void face(Pixel* p, int64_t const* v) const
    {
        PX_RGB32 const c(word(v));
        if constexpr (W == Shade_Write::Store) {
            *p = c;
        } else if constexpr (W == Shade_Write::Tested) {
            SZB_Alpha_Tested_Blend(p, c);
        } else if (c.alpha() != 0) {
            SZB_Opaque_Blend(p, c);
        }
    }
    void background(Pixel* p) const
    {
        if constexpr (W == Shade_Write::Store || W == Shade_Write::Blend) {
            *p = contrast;
        } else if constexpr (W == Shade_Write::Tested) {
            SZB_Alpha_Tested_Blend(p, contrast);
        } else if (contrast.alpha() != 0) {
            SZB_Opaque_Blend(p, contrast);
        }
    }
};

template <Depth_Rule D, bool M, class Flat>
void palette_gouraud(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                     PX_RGB32 const* colors, Flat&& flat)
{
    Palette_Gouraud<D, M> policy{z, contrast_index(r)};
    gouraud_strip(policy, Flat_Test::First_With_Others, z, r, count, points, colors, flat);
}

template <Depth_Rule D, bool M, bool General, Shade_Write W, class Flat>
void rgb_gouraud(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                 PX_RGB32 const* colors, Flat&& flat)
{
    RGB_Gouraud<D, M, General, W> policy{r->contrast_color()};
    gouraud_strip(policy, D == Depth_Rule::None ? Flat_Test::First_With_Others : Flat_Test::Neighbours, z, r, count,
                  points, colors, flat);
}

}  // namespace szb
