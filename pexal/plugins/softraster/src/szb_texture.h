#pragma once
// Textured triangles: the texture access object (texture, image and per-call
// constants, held for one strip), texel coordinates, the textured dispatch
// decision, and the walk that carries texel coordinates (and, for modulated
// members, colour values) on the edges of szb_raster.h.

#include "szb_policies.h"

#include "softraster/SZB_Polytriangle_T.h"

#include "pexal/PX_Material.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Texture.h"

#include <optional>

namespace szb {

// ---- Texture access ---------------------------------------------------------

// The rendition's diffuse texture and its image, taken once for a strip and
// released on every way out (the handles own one reference each). usable()
// is false for a material without texture, a texture without image, an image
// of no pixels or of a size of 0, or one that is not 32-bit RGB.
class Texture_Access {
public:
    explicit Texture_Access(PX_Rendition const* r)
    {
        PX_Shader_Data const* const shader = r->colors().front_shader.data();
        if (shader == nullptr)
            return;
        m_texture = shader->diffuse_texture();
        if (m_texture.empty())
            return;
        m_image = m_texture.data()->image(0, 0);
        PX_Image_Data const* const image = m_image.data();
        if (image == nullptr || image->empty() || image->rows == nullptr || image->width <= 0 || image->height <= 0 ||
            image->format != PX_IMAGE_RGB32)
            return;
        PX_Texture_Data const* const t = m_texture.data();
        column_mask = static_cast<uint32_t>(image->width - 1);
        row_mask = static_cast<uint32_t>(image->height - 1);
        u_range = t->tiling_u == PX_TILING_REPEAT ? 0u : 0u - static_cast<uint32_t>(image->width);
        v_range = t->tiling_v == PX_TILING_REPEAT ? 0u : 0u - static_cast<uint32_t>(image->height);
        width = static_cast<float>(image->width);
        height = static_cast<float>(image->height);
        rows = image->rows;
        m_usable = true;
    }

    bool usable() const { return m_usable; }
    PX_Texture_Data const* texture() const { return m_texture.data(); }

    // Texel coordinates of a parameter: u W and v H truncated toward zero;
    // false for values that are not finite or reach 2^30.
    bool coordinates(PX_Parameter const& p, int32_t& s, int32_t& t) const
    {
        float const fs = p.u * width, ft = p.v * height;
        constexpr float Limit = 1073741824.0f;
        if (!(fs > -Limit && fs < Limit && ft > -Limit && ft < Limit))
            return false;
        s = static_cast<int32_t>(fs);
        t = static_cast<int32_t>(ft);
        return true;
    }
    // Whether every point's first parameter gives texel coordinates.
    bool parameters_fit(int count, PX_Parameter const* parameters, int parameter_width) const
    {
        if (parameters == nullptr || parameter_width < 1)
            return false;
        int32_t s, t;
        for (int i = 0; i < count; ++i)
            if (!coordinates(parameters[size_t(i) * size_t(parameter_width)], s, t))
                return false;
        return true;
    }
    // Texel coordinates outside a non-repeating axis.
    bool outside(uint32_t s, uint32_t t) const { return ((s & u_range) | (t & v_range)) != 0; }
    // Texel (s, t); t = 0 is the bottom row of the picture.
    PX_RGB32 texel(uint32_t s, uint32_t t) const
    {
        return reinterpret_cast<PX_RGB32 const*>(rows[~t & row_mask])[s & column_mask];
    }

    uint32_t column_mask = 0, row_mask = 0, u_range = 0, v_range = 0;
    float width = 0, height = 0;
    uint8_t* const* rows = nullptr;

private:
    PX_Texture m_texture;
    PX_Shared_Image m_image;
    bool m_usable = false;
};

// ---- Dispatch ---------------------------------------------------------------

enum class Textured_Route { Edges, Blended, Standard, Modulated, Plain, Lit };

// Where a textured strip goes: C24 and C32 dispatchers honour edges only and
// C24 hands blends to C32; strips the members cannot draw (complex patterns,
// no depth buffering, perspective, decal, clamp or mirror tiling, lights
// beyond the lit member, and textures, images or parameters that cannot be
// read safely) go to the standard routine.
inline Textured_Route textured_route(bool rgb, bool c24, bool lit_member, PX_Rendition const* r, int count,
                                     PX_RGB32 const* colors, PX_Parameter const* parameters, int parameter_width,
                                     PX_Vector const* normals)
{
    if (rgb && edges_only(r))
        return Textured_Route::Edges;
    if (c24 && blend_requested(r))
        return Textured_Route::Blended;
    if (too_complex(r) || depth_off(r))
        return Textured_Route::Standard;
    Texture_Access const access(r);
    if (!access.usable())
        return Textured_Route::Standard;
    PX_Texture_Data const* const t = access.texture();
    auto const drawable_tiling = [](PX_Tiling_Mode m) { return m == 0 || m == PX_TILING_REPEAT; };  // 0: no tiling
    if ((r->misc().parameter_flags & 1u) != 0 || t->decal || !drawable_tiling(t->tiling_u) ||
        !drawable_tiling(t->tiling_v))
        return Textured_Route::Standard;
    if (count < 3 || !access.parameters_fit(count, parameters, parameter_width))
        return Textured_Route::Standard;
    PX_Light_Set const& lights = r->colors().lights;
    if (normals != nullptr && !lights.empty() && lights.data()->count() > 0) {
        if (lit_member && r->misc().lighting_interpolation != 3)
            return Textured_Route::Lit;
        return Textured_Route::Standard;
    }
    if (t->modulate && colors != nullptr)
        return Textured_Route::Modulated;
    return Textured_Route::Plain;
}

// Runs the dispatcher's branch for the route (Lit has no member here: it
// takes the standard routine).
template <class Edges, class Blended, class Standard, class Modulated, class Plain>
void follow_route(Textured_Route route, Edges&& edges, Blended&& blended, Standard&& standard, Modulated&& modulated,
                  Plain&& plain)
{
    switch (route) {
        case Textured_Route::Edges:
            edges();
            return;
        case Textured_Route::Blended:
            blended();
            return;
        case Textured_Route::Modulated:
            modulated();
            return;
        case Textured_Route::Plain:
            plain();
            return;
        default:
            standard();
            return;
    }
}

// ---- The textured walk --------------------------------------------------------

// N integer colour fields per corner and edge, F floating ones (the lit
// member's specular values).
template <int N, int F = 0>
struct Textured_Vertex {
    Vertex at;
    int32_t s, t;
    int32_t channel[N > 0 ? N : 1];
    float fchannel[F > 0 ? F : 1];
};

template <int N, int F = 0>
struct Textured_Edge {
    Edge base;
    uint32_t s, t;
    int32_t ds, dt;
    int32_t value[N > 0 ? N : 1];
    int32_t slope[N > 0 ? N : 1];
    float fvalue[F > 0 ? F : 1];
    float fslope[F > 0 ? F : 1];
    void step()
    {
        base.step();
        s += static_cast<uint32_t>(ds);
        t += static_cast<uint32_t>(dt);
        for (int k = 0; k < N; ++k)
            value[k] += slope[k];
        for (int k = 0; k < F; ++k)
            fvalue[k] += fslope[k];
    }
};

// 16.16 step of a texel coordinate over n rows or pixels, in 32 bits.
inline int32_t texel_step(int64_t difference, int32_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(difference * 65536 / n)));
}

// Span of n pixels along one texel axis: start at the left integer part plus
// one half, step by the wrapped 16-bit difference.
struct Texel_Run {
    uint32_t value;
    uint32_t step;
    Texel_Run(uint32_t left, uint32_t right, int n)
    {
        uint32_t const l = left >> 16;
        int32_t const d = static_cast<int16_t>(static_cast<uint16_t>((right >> 16) - l));
        value = l << 16 | 0x8000u;
        step = static_cast<uint32_t>(texel_step(d, n));
    }
};

// The textured span loop. Policy: Pixel type, N colour channels,
// Short_Spans (solid one- and two-pixel spans drawn from the edges);
// edge(Textured_Vertex const& a, b, rows, Textured_Edge& e) sets the colour
// fields; span_colors(value, step, left edge, right edge, n); begin_row(row);
// face(Pixel*, PX_RGB32 texel, colours, pair) -> whether written;
// background(Pixel*) -> whether the depth is written.
template <class Policy>
void textured_span(Policy& policy, Texture_Access const& access, Frame const& frame, int row,
                   Textured_Edge<Policy::Edge_N, Policy::F> const& l, Textured_Edge<Policy::Edge_N, Policy::F> const& r)
{
    constexpr int N = Policy::N;
    using Pixel = typename Policy::Pixel;
    int const left = l.base.column();
    int const n = r.base.column() - left;
    if (n <= 0)
        return;
    Pixel* const pixel = reinterpret_cast<Pixel*>(frame.color_rows[row]) + left;
    policy.begin_row(row);
    uint16_t* const depth = reinterpret_cast<uint16_t*>(frame.depth_rows[row]) + left;
    Pattern const& pattern = frame.pattern;
    auto textured = [&](Pixel* p, uint16_t* d, uint16_t z, uint32_t s, uint32_t t, int32_t const* colors, bool pair) {
        if (access.outside(s, t))
            return;
        if (policy.face(p, access.texel(s, t), colors, pair))
            *d = z;
    };
    if constexpr (Policy::Short_Spans) {
        if (pattern.solid && n <= 2) {
            // One- and two-pixel spans: the second pixel first, from the midpoint
            // of the edges; then the first from the left edge.
            if (n == 2) {
                uint16_t const z = static_cast<uint16_t>(((l.base.z >> 1) + (r.base.z >> 1)) >> 15);
                if (fixed_test(z, depth[1])) {
                    int32_t colors[N > 0 ? N : 1];
                    for (int k = 0; k < N; ++k)
                        colors[k] = l.value[k] + r.value[k];
                    textured(pixel + 1, depth + 1, z, (l.s + r.s) >> 17, (l.t + r.t) >> 17, colors, true);
                }
            }
            uint16_t const z = static_cast<uint16_t>(l.base.z >> 15);
            if (fixed_test(z, depth[0]))
                textured(pixel, depth, z, l.s >> 16, l.t >> 16, l.value, false);
            return;
        }
    }
    int32_t const zl = int32_t((l.base.z >> 15) & 0xFFFFu), zr = int32_t((r.base.z >> 15) & 0xFFFFu);
    uint32_t z_accumulator = static_cast<uint32_t>(zl) * 32768u + 16384u;
    int32_t const z_step = step_of(zr - zl, n, 15);
    Texel_Run s(l.s, r.s, n), t(l.t, r.t, n);
    int32_t colors[N > 0 ? N : 1], color_step[N > 0 ? N : 1];
    policy.span_colors(colors, color_step, l, r, n);
    Pattern_Cursor cursor = pattern.solid ? Pattern_Cursor() : Pattern_Cursor(pattern, row, left);
    for (int k = 0; k < n; ++k) {
        uint16_t const z = static_cast<uint16_t>(z_accumulator >> 15);
        bool const background = !pattern.solid && cursor.next_is_background();
        if (fixed_test(z, depth[k])) {
            if (!background)
                textured(pixel + k, depth + k, z, s.value >> 16, t.value >> 16, colors, false);
            else if (pattern.opaque && policy.background(pixel + k))
                depth[k] = z;
        }
        z_accumulator += static_cast<uint32_t>(z_step);
        s.value += s.step;
        t.value += t.step;
        for (int c = 0; c < N; ++c)
            colors[c] += color_step[c];
    }
}

template <class Policy>
void textured_triangle(Policy& policy, Texture_Access const& access, Frame const& frame,
                       Textured_Vertex<Policy::Edge_N, Policy::F> const (&corners)[3])
{
    using V = Textured_Vertex<Policy::Edge_N, Policy::F>;
    using E = Textured_Edge<Policy::Edge_N, Policy::F>;
    walk_triangle(
        corners,
        [&](V const& a, V const& b, int32_t rows) {
            E e{edge(a.at, b.at, rows),
                static_cast<uint32_t>(a.s) << 16 | 0x8000u,
                static_cast<uint32_t>(a.t) << 16 | 0x8000u,
                texel_step(int64_t(b.s) - a.s, rows),
                texel_step(int64_t(b.t) - a.t, rows),
                {},
                {},
                {},
                {}};
            policy.edge(a, b, rows, e);
            return e;
        },
        [&](int row, E const& left, E const& right) { textured_span(policy, access, frame, row, left, right); });
}

// Draws a textured strip: checks the strip, takes the texture once, walks
// every triangle. Strips that cannot be drawn safely draw nothing.
template <class Policy>
void textured_strip(Policy& policy, Software_Z_Buffer const* z, PX_Rendition const* r, int count,
                    PX_DCI_Point const* points, PX_RGB32 const* colors, PX_Parameter const* parameters,
                    int parameter_width, PX_Vector const* normals = nullptr)
{
    if (!strip_fits(z, count, points) || z->depth_buffer == nullptr ||
        (Policy::N > 0 && Policy::F == 0 && colors == nullptr) || (Policy::F > 0 && normals == nullptr))
        return;
    Frame frame;
    if (!prepare_frame<Depth_Rule::Fixed, false>(z, r, frame))
        return;
    Texture_Access const access(r);
    if (!access.usable() || !access.parameters_fit(count, parameters, parameter_width))
        return;
    int32_t const bias = r->face().face_displacement;
    for (int i = 0; i + 2 < count; ++i) {
        Textured_Vertex<Policy::Edge_N, Policy::F> corners[3];
        for (int j = 0; j < 3; ++j) {
            PX_DCI_Point const& p = points[i + j];
            corners[j].at = window_vertex(z, p, true, bias);
            access.coordinates(parameters[size_t(i + j) * size_t(parameter_width)], corners[j].s, corners[j].t);
            if constexpr (Policy::N > 0 && Policy::F == 0)
                policy.channels(colors[i + j], corners[j].channel);
        }
        if constexpr (Policy::F > 0) {
            // Lighting only for triangles with rows to draw.
            if (corners[0].at.y == corners[1].at.y && corners[1].at.y == corners[2].at.y)
                continue;
            policy.light(corners, access.texture()->modulate && colors != nullptr ? colors + i : nullptr, normals + i);
        }
        textured_triangle(policy, access, frame, corners);
    }
}

// ---- RGB texture pixels -------------------------------------------------------

// Span colour step: truncating division, but shifts (rounding down) for 2,
// 4 and 8 pixels (solid two-pixel RGB spans never step).
inline int32_t span_color_step(int32_t difference, int n)
{
    if (n == 2)
        return difference >> 1;
    if (n == 4)
        return difference >> 2;
    if (n == 8)
        return difference >> 3;
    return difference / n;
}

template <int N>
void span_color_runs(int32_t* value, int32_t* step, Textured_Edge<N> const& l, Textured_Edge<N> const& r, int n)
{
    for (int k = 0; k < N; ++k) {
        value[k] = l.value[k];
        step[k] = span_color_step(r.value[k] - l.value[k], n);
    }
}

// C24 and C32 plain (N = 0) and modulated (N = 3 for C24, 4 for C32) texture
// pixels.
template <bool Blended, int Channels>
struct RGB_Texture {
    using Pixel = PX_RGB32;
    static constexpr int N = Channels;
    static constexpr int Edge_N = Channels;
    static constexpr int F = 0;
    static constexpr bool Short_Spans = true;
    PX_RGB32 contrast;

    void begin_row(int) {}
    void channels(PX_RGB32 c, int32_t* out) const
    {
        int32_t const bytes[4] = {int32_t(c.red()), int32_t(c.green()), int32_t(c.blue()), int32_t(c.alpha())};
        for (int k = 0; k < N; ++k)
            out[k] = bytes[k];
    }
    void edge(Textured_Vertex<N> const& a, Textured_Vertex<N> const& b, int32_t rows, Textured_Edge<N>& e) const
    {
        for (int k = 0; k < N; ++k) {
            int64_t const d = int64_t(b.channel[k]) - a.channel[k];
            if constexpr (Blended) {
                e.value[k] = 257 * a.channel[k] + 1;
                e.slope[k] = static_cast<int32_t>((d * 257 * 65536 / rows) >> 16);
            } else {
                e.value[k] = 256 * a.channel[k] + 128;
                e.slope[k] = static_cast<int32_t>((d * 65536 / rows) >> 8);
            }
        }
    }
    void span_colors(int32_t* value, int32_t* step, Textured_Edge<N> const& l, Textured_Edge<N> const& r, int n) const
    {
        span_color_runs<N>(value, step, l, r, n);
    }
    // A texel channel times a colour value; a pair's sum of two values is
    // shifted one further.
    static uint32_t modulate(uint32_t texel, int32_t value, bool pair)
    {
        return static_cast<uint32_t>((uint64_t(texel) * uint64_t(uint32_t(value))) >> (pair ? 17 : 16)) & 0xFFu;
    }
    bool face(PX_RGB32* p, PX_RGB32 texel, int32_t const* colors, bool pair) const
    {
        if constexpr (N == 0) {
            if constexpr (Blended) {
                if (texel.alpha() == 0)
                    return false;
                SZB_Opaque_Blend(p, texel);
            } else {
                *p = texel;
            }
            return true;
        } else {
            uint32_t const m = modulate(texel.red(), colors[0], pair) << 16 |
                               modulate(texel.green(), colors[1], pair) << 8 | modulate(texel.blue(), colors[2], pair);
            if constexpr (Blended) {
                uint32_t const a = modulate(texel.alpha(), colors[3], pair);
                if (a == 0)
                    return false;
                SZB_Opaque_Blend(p, PX_RGB32(m | a << 24));
            } else {
                *p = PX_RGB32(m | 0xFF000000u);
            }
            return true;
        }
    }
    // Opaque background pixels: C24 stores the contrast word; C32 blends it
    // by its alpha, an alpha of 0 changing only the depth.
    bool background(PX_RGB32* p) const
    {
        if constexpr (Blended) {
            if (contrast.alpha() != 0)
                SZB_Opaque_Blend(p, contrast);
        } else {
            *p = contrast;
        }
        return true;
    }
};

// ---- Palette texture pixels ---------------------------------------------------

// C08 and C08A (alpha-tested) plain (N = 0) and modulated (N = 3) texture
// pixels: texel times colour value (vertex byte times the channel's maximum,
// 8 fraction bits; full intensity for plain), dithered into the cube. Values
// are kept in 64 bits so that cubes above 128 levels do not overflow.
template <bool Alpha_Test, int Channels>
struct Palette_Texture {
    using Pixel = uint8_t;
    static constexpr int N = Channels;
    static constexpr int Edge_N = Channels;
    static constexpr int F = 0;
    static constexpr bool Short_Spans = false;
    Software_Z_Buffer const* z;
    uint8_t contrast_value;
    uint16_t const* matrix = nullptr;

    int32_t maximum(int k) const
    {
        PX_Color_Cube const& cube = z->color_cube;
        return k == 0 ? cube.red_maximum : k == 1 ? cube.green_maximum : cube.blue_maximum;
    }
    void channels(PX_RGB32 c, int32_t* out) const
    {
        int32_t const bytes[3] = {int32_t(c.red()), int32_t(c.green()), int32_t(c.blue())};
        for (int k = 0; k < N; ++k)
            out[k] = bytes[k] * maximum(k);
    }
    void edge(Textured_Vertex<N> const& a, Textured_Vertex<N> const& b, int32_t rows, Textured_Edge<N>& e) const
    {
        for (int k = 0; k < N; ++k) {
            e.value[k] = a.channel[k] * 256 + 128;
            e.slope[k] = static_cast<int32_t>(((int64_t(b.channel[k]) - a.channel[k]) * 65536 / rows) >> 8);
        }
    }
    void span_colors(int32_t* value, int32_t* step, Textured_Edge<N> const& l, Textured_Edge<N> const& r, int n) const
    {
        span_color_runs<N>(value, step, l, r, n);
    }
    void begin_row(int row) { matrix = matrix_row(row); }
    bool face(Pixel* p, PX_RGB32 texel, int32_t const* colors, bool) const
    {
        if (Alpha_Test && texel.alpha() == 0)
            return false;
        PX_Color_Cube const& cube = z->color_cube;
        uint64_t const d = threshold(matrix, p);
        uint32_t const bytes[3] = {texel.red(), texel.green(), texel.blue()};
        uint64_t level[3];
        for (int k = 0; k < 3; ++k) {
            uint64_t const c =
                N > 0 ? uint64_t(uint32_t(colors[k < N ? k : 0])) : uint64_t(maximum(k)) * 0xFF00u + 0x80u;
            level[k] = ((uint64_t(bytes[k]) * c >> 8) + d) >> 16;
        }
        *p = static_cast<uint8_t>(int64_t(cube.base) + int64_t(level[0]) * cube.red_stride +
                                  int64_t(level[1]) * cube.green_stride + int64_t(level[2]));
        return true;
    }
    bool background(Pixel* p) const
    {
        *p = contrast_value;
        return true;
    }
};

// ---- Lit palette texture pixels -------------------------------------------------

// The lit member's pixels: texel times a diffuse factor (the lighting
// intensity of the vertices times the cube's maximum and the vertex colour or
// 255, 24.8) plus a specular value, dithered and held to the cube. Light comes
// from shade on two renditions derived from the caller's: one in opaque white
// with a material without specular colour (the diffuse intensity), one in
// opaque black with a default basic material (the highlight alone). The
// specular scale is 2^24 per unit, one cube level: a full highlight lifts a
// channel by about one level.
struct Lit_Texture {
    using Pixel = uint8_t;
    static constexpr int N = 6;  // diffuse factors, then specular values, in spans
    static constexpr int Edge_N = 3;
    static constexpr int F = 3;
    static constexpr bool Short_Spans = false;
    static constexpr float Specular_Scale = 16777216.0f;

    Lit_Texture(Software_Z_Buffer const* zbuffer, PX_Rendition const* r, uint8_t contrast)
        : z(zbuffer), rendition(r), contrast_value(contrast)
    {
    }

    Software_Z_Buffer const* z;
    PX_Rendition const* rendition;
    uint8_t contrast_value;
    uint16_t const* matrix = nullptr;
    std::optional<PX_Rendition> diffuse, specular;

    int32_t maximum(int k) const
    {
        PX_Color_Cube const& cube = z->color_cube;
        return k == 0 ? cube.red_maximum : k == 1 ? cube.green_maximum : cube.blue_maximum;
    }
    // The derived renditions, made once for the strip.
    void make_renditions()
    {
        PX_Basic_Material m;
        diffuse.emplace(*rendition);
        specular.emplace(*rendition);
        diffuse->set_color(PX_RGB32(255, 255, 255, 255), false);
        specular->set_color(PX_RGB32(0, 0, 0, 255), false);
        specular->set_shader(m);
        m.writeable()->specular_color = PX_RGB{0.0f, 0.0f, 0.0f};
        diffuse->set_shader(m);
    }
    static float channel(PX_RGBA const& c, int k)
    {
        float const v = k == 0 ? c.red : k == 1 ? c.green : c.blue;
        return std::isnan(v) ? 0.0f : v;  // zero normals give NaN
    }
    // Lights the three corners: diffuse factors and specular values.
    void light(Textured_Vertex<3, 3> (&corners)[3], PX_RGB32 const* colors, PX_Vector const* normals)
    {
        if (!diffuse)
            make_renditions();
        PX_RGBA intensity[3], highlight[3];
        for (int j = 0; j < 3; ++j)
            intensity[j] =
                diffuse->colors().front_shader.shade(&*diffuse, normals + j, nullptr, nullptr, nullptr, 1, nullptr);
        for (int j = 0; j < 3; ++j)
            highlight[j] =
                specular->colors().front_shader.shade(&*specular, normals + j, nullptr, nullptr, nullptr, 1, nullptr);
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                float const i = channel(intensity[j], k);
                float const d = colors != nullptr ? float(int32_t(k == 0   ? colors[j].red()
                                                                  : k == 1 ? colors[j].green()
                                                                           : colors[j].blue()) *
                                                          maximum(k)) *
                                                        i
                                                  : float(maximum(k)) * 255.0f * i;
                corners[j].channel[k] = static_cast<int32_t>(std::clamp(d, 0.0f, 16777215.0f));
                corners[j].fchannel[k] = std::clamp(channel(highlight[j], k), 0.0f, 1.0f) * Specular_Scale;
            }
    }
    void edge(Textured_Vertex<3, 3> const& a, Textured_Vertex<3, 3> const& b, int32_t rows,
              Textured_Edge<3, 3>& e) const
    {
        for (int k = 0; k < 3; ++k) {
            e.value[k] = a.channel[k] * 256 + 128;
            e.slope[k] = static_cast<int32_t>(((int64_t(b.channel[k]) - a.channel[k]) * 65536 / rows) >> 8);
            e.fvalue[k] = a.fchannel[k];
            e.fslope[k] = (b.fchannel[k] - a.fchannel[k]) / float(rows);
        }
    }
    void span_colors(int32_t* value, int32_t* step, Textured_Edge<3, 3> const& l, Textured_Edge<3, 3> const& r,
                     int n) const
    {
        for (int k = 0; k < 3; ++k) {
            value[k] = l.value[k];
            step[k] = span_color_step(r.value[k] - l.value[k], n);
            int32_t const sl = static_cast<int32_t>(l.fvalue[k]), sr = static_cast<int32_t>(r.fvalue[k]);
            value[3 + k] = sl;
            step[3 + k] = span_color_step(sr - sl, n);
        }
    }
    void begin_row(int row) { matrix = matrix_row(row); }
    bool face(Pixel* p, PX_RGB32 texel, int32_t const* values, bool) const
    {
        PX_Color_Cube const& cube = z->color_cube;
        int64_t const d = threshold(matrix, p);
        int64_t const bytes[3] = {texel.red(), texel.green(), texel.blue()};
        int64_t level[3];
        for (int k = 0; k < 3; ++k) {
            int64_t const v = ((bytes[k] * values[k] + values[3 + k]) >> 8) + d;
            level[k] = std::clamp<int64_t>(v >> 16, 0, maximum(k));
        }
        *p = static_cast<uint8_t>(int64_t(cube.base) + level[0] * cube.red_stride + level[1] * cube.green_stride +
                                  level[2]);
        return true;
    }
    bool background(Pixel* p) const
    {
        *p = contrast_value;
        return true;
    }
};

}  // namespace szb
