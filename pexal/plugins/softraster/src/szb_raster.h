#pragma once
// The machinery shared by the drawing members: strip checks, DC rounding, the
// fixed-point triangle walk with its depth, face patterns in spans, the
// ordered dither of the palette colour systems and the per-pixel loop that
// every member instantiates with its own pixel rules.

#include "softraster/SZB_Polytriangle.h"
#include "softraster/Software_Z_Buffer.h"

#include "pexal/PX_Attributes.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Rendition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace szb {

// ---- Rendition conditions --------------------------------------------------

inline bool too_complex(PX_Rendition const* r) { return r->face_pattern() > 74; }
inline bool depth_off(PX_Rendition const* r) { return !r->transform().has_z_buffer; }
inline bool blend_requested(PX_Rendition const* r) { return (r->advanced_options() & 8u) != 0; }
inline bool edges_only(PX_Rendition const* r) { return (r->advanced_options() & 32u) != 0; }
inline bool merge(Software_Z_Buffer const* z, PX_Rendition const* r)
{
    return z->force_merge != 0 || r->mixing_mode() == 20;
}
inline uint8_t face_index(PX_Rendition const* r) { return static_cast<uint8_t>(r->colors().front.index); }
inline uint8_t contrast_index(PX_Rendition const* r) { return static_cast<uint8_t>(r->colors().contrast.index); }
inline PX_RGB32 face_color(PX_Rendition const* r) { return r->colors().front.rgb; }

// ---- Strip checks and DC rounding -----------------------------------------

// Whether every point lies in columns 0..width and rows 0..height of the
// window (spans leave out the right column and the top row) and the strip has
// a triangle; the walks address nothing outside the buffers then.
inline bool strip_fits(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points)
{
    if (count < 3 || points == nullptr || z->color_buffer == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        int64_t const x = int64_t(points[i].x) - z->origin.x;
        int64_t const y = int64_t(points[i].y) - z->origin.y;
        if (x < 0 || y < 0 || x > z->window_size.x || y > z->window_size.y)
            return false;
    }
    return true;
}

// Rounding of a DC coordinate: + 0.5 at zero and above, - 0.499999 below, in
// single precision, then truncation toward zero.
inline int32_t round_dc(float c)
{
    float const biased = c >= 0.0f ? c + 0.5f : c + -0.499999f;
    return static_cast<int32_t>(biased);
}

inline bool convertible(float c) { return std::isfinite(c) && c < 2147483520.0f && c > -2147483520.0f; }

// Rounded copy of a DC strip: 64 points on the stack, longer strips on the
// heap. ok() is false for a strip with a non-finite or unaddressable value.
class DC_Points {
public:
    DC_Points(int count, PX_Point const* points, bool with_z)
    {
        if (count <= 0 || points == nullptr)
            return;
        if (count > Stack_Points) {
            m_heap.reset(new PX_DCI_Point[static_cast<size_t>(count)]);
            m_points = m_heap.get();
        }
        for (int i = 0; i < count; ++i) {
            PX_Point const& p = points[i];
            if (!convertible(p.x) || !convertible(p.y) || (with_z && !convertible(p.z)))
                return;
            m_points[i] = PX_DCI_Point{round_dc(p.x), round_dc(p.y), with_z ? round_dc(p.z) : 0};
        }
        m_ok = true;
    }
    bool ok() const { return m_ok; }
    PX_DCI_Point const* get() const { return m_points; }
    bool on_heap() const { return m_heap != nullptr; }

    static constexpr int Stack_Points = 64;

private:
    PX_DCI_Point m_stack[Stack_Points];
    std::unique_ptr<PX_DCI_Point[]> m_heap;
    PX_DCI_Point* m_points = m_stack;
    bool m_ok = false;
};

// ---- Face patterns ---------------------------------------------------------

struct Pattern {
    bool solid = true;
    bool nothing = false;  // every pixel would be background in transparent mode
    bool opaque = false;
    uint8_t invert = 0;
    unsigned char const* bits = nullptr;
    int32_t width = 8, height = 8, pitch = 1;
    int32_t offset_x = 0, offset_y = 0;
};

inline Pattern pattern_of(PX_Rendition const* r)
{
    Pattern p;
    PX_Face_Pattern const number = r->face_pattern();
    PX_Pattern_Mode const mode = r->pattern_mode();
    bool const inverted = (mode & 2) != 0;
    p.opaque = (mode & 1) != 0;
    p.invert = inverted ? 0xFF : 0;
    if (number == 64 && !inverted)
        return p;
    p.solid = false;
    if (!p.opaque && ((number == 0 && !inverted) || (number == 64 && inverted))) {
        p.nothing = true;
        return p;
    }
    if (number == 74) {
        PX_Fill_Pattern const& fill = r->fill_pattern();
        p.bits = fill.pattern();
        p.width = fill.width();
        p.height = fill.height();
        p.pitch = fill.padding();
        // An empty fill pattern cannot be sampled: nothing is drawn.
        if (p.bits == nullptr || p.width <= 0 || p.height <= 0 || p.pitch < (p.width + 7) / 8)
            p.nothing = true;
    } else {
        p.bits = PEXAL.face_pattern_bits(number);
        if (p.bits == nullptr)
            p.nothing = true;
    }
    p.offset_x = r->fill_pattern_offset().x;
    p.offset_y = r->fill_pattern_offset().y;
    return p;
}

inline int32_t wrap(int64_t v, int32_t m)
{
    int64_t const q = v % m;
    return static_cast<int32_t>(q < 0 ? q + m : q);
}

// Pattern position of one span.
struct Pattern_Cursor {
    unsigned char const* row = nullptr;
    int32_t column = 0;
    int32_t width = 1;
    uint8_t invert = 0;
    uint8_t byte = 0;

    Pattern_Cursor() = default;

    Pattern_Cursor(Pattern const& p, int window_row, int first_column)
        : row(p.bits + static_cast<size_t>(wrap(int64_t(window_row) - p.offset_y, p.height)) * size_t(p.pitch)),
          column(wrap(int64_t(first_column) - p.offset_x, p.width)),
          width(p.width),
          invert(p.invert),
          byte(static_cast<uint8_t>(row[column >> 3] ^ invert))
    {
    }
    // Whether the current pixel is background; then moves to the next pixel.
    bool next_is_background()
    {
        bool const set = (byte >> (column & 7)) & 1;
        if (++column == width)
            column = 0;
        if ((column & 7) == 0)
            byte = static_cast<uint8_t>(row[column >> 3] ^ invert);
        return set;
    }
};

// Stable sort of three elements in place (std::stable_sort may allocate).
template <class T, class Less>
void sort3(T* v, Less less)
{
    if (less(v[1], v[0]))
        std::swap(v[0], v[1]);
    if (less(v[2], v[1])) {
        std::swap(v[1], v[2]);
        if (less(v[1], v[0]))
            std::swap(v[0], v[1]);
    }
}

// ---- Ordered dither (palette colour systems) -------------------------------

inline uint16_t threshold(uint16_t const* matrix_row, void const* pixel)
{
    return matrix_row[reinterpret_cast<uintptr_t>(pixel) & 7u];
}
inline uint16_t const* matrix_row(int window_row) { return SHARED.dither_thresholds + (window_row & 7) * 8; }

// A flat colour prepared for the dither: base index and three ascending thresholds.
struct Flat_Color {
    int32_t index[4];
    uint16_t limit[3];

    void prepare(Software_Z_Buffer const* z, PX_RGB32 c)
    {
        PX_Color_Cube const& cube = z->color_cube;
        struct Channel {
            int32_t fraction;
            int32_t stride;
        } ch[3];
        int32_t const bytes[3] = {int32_t(c.red()), int32_t(c.green()), int32_t(c.blue())};
        int32_t const maxima[3] = {cube.red_maximum, cube.green_maximum, cube.blue_maximum};
        int32_t const strides[3] = {cube.red_stride, cube.green_stride, 1};
        int32_t base = cube.base;
        for (int k = 0; k < 3; ++k) {
            int32_t const p = bytes[k] * maxima[k];
            base += (p >> 8) * strides[k];
            ch[k] = Channel{p & 255, strides[k]};
        }
        // Decreasing fraction, equal fractions in red, green, blue order.
        sort3(ch, [](Channel const& a, Channel const& b) { return a.fraction > b.fraction; });
        index[0] = base;
        for (int k = 0; k < 3; ++k) {
            index[k + 1] = index[k] + ch[k].stride;
            limit[k] = static_cast<uint16_t>(65535 - ch[k].fraction * 256);
        }
    }
    uint8_t pick(uint16_t d) const
    {
        int const k = d < limit[0] ? 0 : d < limit[1] ? 1 : d < limit[2] ? 2 : 3;
        return static_cast<uint8_t>(index[k]);
    }
};

// ---- Triangle walk ---------------------------------------------------------

enum class Depth_Rule { None, Fixed, Renderer };

inline int32_t step_of(int32_t difference, int32_t count, int fraction_bits)
{
    return static_cast<int32_t>((int64_t(difference) * (int64_t(1) << fraction_bits)) / count);
}

struct Edge {
    uint32_t x;
    int32_t dx;
    uint32_t z;
    int32_t dz;
    void step()
    {
        x += static_cast<uint32_t>(dx);
        z += static_cast<uint32_t>(dz);
    }
    int32_t column() const { return static_cast<int32_t>(x >> 16); }
};

struct Vertex {
    int32_t x, y, z;  // window column, row, biased depth 0..65535
};

inline Edge edge(Vertex const& a, Vertex const& b, int32_t rows)
{
    return Edge{static_cast<uint32_t>(a.x) * 65536u + 32768u, step_of(b.x - a.x, rows, 16),
                static_cast<uint32_t>(a.z) * 32768u + 16384u, step_of(b.z - a.z, rows, 15)};
}

// Everything one strip's spans need.
struct Frame {
    uint8_t* const* color_rows;
    uint8_t* const* depth_rows;
    uint8_t* const* mask_rows;
    Pattern pattern;
};

// The pixel loop of one span [left, right) of a window row.
//
// Policy: Pixel type; constexpr Depth (Depth_Rule), Masked, General_Depth;
// depth_passes(new, stored), write_depth (bool), begin_row(Pixel* row, int r),
// face(Pixel*), background(Pixel*), fill(Pixel*, int) for unmasked solid spans
// without depth.
template <class Policy>
void draw_span(Policy& policy, Frame const& frame, int row, int left, int right, uint32_t left_depth,
               uint32_t right_depth)
{
    using Pixel = typename Policy::Pixel;
    int const count = right - left;
    if (count <= 0)
        return;
    Pixel* const line = reinterpret_cast<Pixel*>(frame.color_rows[row]);
    policy.begin_row(line, row);
    Pixel* pixel = line + left;
    Pattern const& pattern = frame.pattern;
    if constexpr (Policy::Depth == Depth_Rule::None && !Policy::Masked) {
        if (pattern.solid) {
            policy.fill(pixel, count);
            return;
        }
    }
    uint16_t* depth = nullptr;
    uint32_t z_accumulator = 0;
    int32_t z_step = 0;
    bool pair = false;  // solid two-pixel span: the second pixel takes the mean
    if constexpr (Policy::Depth != Depth_Rule::None) {
        depth = reinterpret_cast<uint16_t*>(frame.depth_rows[row]) + left;
        int32_t const zl = int32_t((left_depth >> 15) & 0xFFFFu);
        int32_t const zr = int32_t((right_depth >> 15) & 0xFFFFu);
        z_accumulator = static_cast<uint32_t>(zl) * 32768u + 16384u;
        z_step = step_of(zr - zl, count, 15);
        pair = count == 2 && pattern.solid && !Policy::General_Depth;
    }
    unsigned char const* mask = Policy::Masked ? frame.mask_rows[row] : nullptr;
    if constexpr (Policy::Depth == Depth_Rule::None && Policy::Masked) {
        if (pattern.solid) {
            // Runs of whole open mask bytes are filled at once, whole closed
            // bytes skipped, the others tested pixel by pixel.
            int k = 0;
            while (k < count) {
                int const x = left + k;
                uint8_t const bits = mask[x >> 3];
                if ((x & 7) == 0 && k + 8 <= count && (bits == 0 || bits == 0xFF)) {
                    int run = 8;
                    while (k + run + 8 <= count && mask[(x + run) >> 3] == bits)
                        run += 8;
                    if (bits == 0)
                        policy.fill(pixel + k, run);
                    k += run;
                    continue;
                }
                if ((bits & (0x80 >> (x & 7))) == 0)
                    policy.face(pixel + k);
                ++k;
            }
            return;
        }
    }
    // The pixel loop, compiled apart for solid and patterned spans.
    auto pixels = [&](auto patterned) {
        constexpr bool Patterned = decltype(patterned)::value;
        Pattern_Cursor cursor = Patterned ? Pattern_Cursor(pattern, row, left) : Pattern_Cursor();
        for (int k = 0; k < count; ++k) {
            bool background = false;
            if constexpr (Patterned)
                background = cursor.next_is_background();
            uint16_t z = 0;
            if constexpr (Policy::Depth != Depth_Rule::None) {
                z = static_cast<uint16_t>(z_accumulator >> 15);
                if (pair && k == 1)
                    z = static_cast<uint16_t>(((left_depth >> 1) + (right_depth >> 1)) >> 15);
                z_accumulator += static_cast<uint32_t>(z_step);
                if (!policy.depth_passes(z, depth[k]))
                    continue;
            }
            if constexpr (Patterned) {
                if (background && !pattern.opaque)
                    continue;
            }
            if constexpr (Policy::Masked) {
                int const x = left + k;
                if (mask[x >> 3] & (0x80 >> (x & 7)))
                    continue;
            }
            if (background)
                policy.background(pixel + k);
            else
                policy.face(pixel + k);
            if constexpr (Policy::Depth != Depth_Rule::None) {
                if (policy.write_depth)
                    depth[k] = z;
            }
        }
    };
    if (pattern.solid)
        pixels(std::false_type{});
    else
        pixels(std::true_type{});
}

// Walks a triangle whose corners carry a window vertex `at` and whatever
// fields their edges interpolate: sorts them by row (stable), then emits the
// spans of the first half (the edge of the smaller x step on the left, the
// short edge on equal steps) and of the second half (the short edge restarted
// at the middle corner, on the left when its x starts further left). make(a,
// b, rows) builds an edge with .base (an Edge) and step(); span(row, left,
// right) draws one row. Rows run from the top corner's up to, not including,
// the bottom corner's.
template <class Corner, class Make, class Span>
void walk_triangle(Corner const (&corners)[3], Make&& make, Span&& span)
{
    Corner v[3] = {corners[0], corners[1], corners[2]};
    sort3(v, [](Corner const& p, Corner const& q) { return p.at.y < q.at.y; });
    int32_t const height = v[2].at.y - v[0].at.y;
    if (height <= 0)
        return;
    auto long_edge = make(v[0], v[2], height);
    int row = v[0].at.y;
    auto walk = [&](auto& left, auto& right, int32_t rows) {
        for (int32_t i = 0; i < rows; ++i, ++row) {
            span(row, left, right);
            left.step();
            right.step();
        }
    };
    int32_t const first = v[1].at.y - v[0].at.y;
    if (first > 0) {
        auto short_edge = make(v[0], v[1], first);
        if (short_edge.base.dx <= long_edge.base.dx)
            walk(short_edge, long_edge, first);
        else
            walk(long_edge, short_edge, first);
    }
    int32_t const second = v[2].at.y - v[1].at.y;
    if (second > 0) {
        auto short_edge = make(v[1], v[2], second);
        if (short_edge.base.x < long_edge.base.x)
            walk(short_edge, long_edge, second);
        else
            walk(long_edge, short_edge, second);
    }
}

// A corner and an edge that carry nothing beyond x and depth.
struct Plain_Corner {
    Vertex at;
};
struct Plain_Edge {
    Edge base;
    void step() { base.step(); }
};

// Walks one triangle into spans of x and depth.
template <class Policy>
void draw_triangle(Policy& policy, Frame const& frame, Vertex a, Vertex b, Vertex c)
{
    Plain_Corner const corners[3] = {{a}, {b}, {c}};
    walk_triangle(
        corners,
        [](Plain_Corner const& p, Plain_Corner const& q, int32_t rows) { return Plain_Edge{edge(p.at, q.at, rows)}; },
        [&](int row, Plain_Edge const& left, Plain_Edge const& right) {
            draw_span(policy, frame, row, left.base.column(), right.base.column(), left.base.z, right.base.z);
        });
}

inline int32_t biased_depth(int32_t z, int32_t bias)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(z) + bias, 0, 65535));
}

// The frame of a strip for a member of the depth mode and masking: false
// when the strip draws nothing (a pattern that leaves every pixel, no depth
// buffer, no usable current mask).
template <Depth_Rule D, bool Masked>
bool prepare_frame(Software_Z_Buffer const* z, PX_Rendition const* r, Frame& frame)
{
    frame = Frame{z->color_buffer->rows_bottom_up, nullptr, nullptr, pattern_of(r)};
    if (frame.pattern.nothing)
        return false;
    if constexpr (D != Depth_Rule::None) {
        if (z->depth_buffer == nullptr)
            return false;
        frame.depth_rows = z->depth_buffer->rows_bottom_up;
    }
    if constexpr (Masked) {
        Frame_Buffer_Mask const* mask = z->mask_cache ? z->mask_cache->current_mask() : nullptr;
        if (mask == nullptr || mask->mask_image.data() == nullptr)
            return false;
        PX_Image_Data const* image = mask->mask_image.data();
        if (image->width < z->window_size.x || image->height < z->window_size.y)
            return false;
        frame.mask_rows = image->rows_bottom_up;
    }
    return true;
}

// Window vertex of a device point, the depth biased (with depth) or 0.
inline Vertex window_vertex(Software_Z_Buffer const* z, PX_DCI_Point const& p, bool depth, int32_t bias)
{
    return Vertex{p.x - z->origin.x, p.y - z->origin.y, depth ? biased_depth(p.z, bias) : 0};
}

// Draws a checked strip: policy.triangle(i) chooses triangle i's colour.
template <class Policy>
void draw_strip(Policy& policy, Software_Z_Buffer const* z, PX_Rendition const* r, int count,
                PX_DCI_Point const* points)
{
    Frame frame;
    if (!prepare_frame<Policy::Depth, Policy::Masked>(z, r, frame))
        return;
    bool const depth = Policy::Depth != Depth_Rule::None;
    int32_t const bias = depth ? r->face().face_displacement : 0;
    for (int i = 0; i + 2 < count; ++i) {
        policy.triangle(i);
        draw_triangle(policy, frame, window_vertex(z, points[i], depth, bias),
                      window_vertex(z, points[i + 1], depth, bias), window_vertex(z, points[i + 2], depth, bias));
    }
}

// ---- Window rectangles -----------------------------------------------------

// The device rectangle inside both the clip and the window (a hard clip set
// without restriction may reach beyond it); empty: left > right.
inline PX_Int_Rectangle clip_to_window(Software_Z_Buffer const* z, PX_Int_Rectangle const& c)
{
    int64_t const left = std::max<int64_t>(c.left, z->origin.x);
    int64_t const bottom = std::max<int64_t>(c.bottom, z->origin.y);
    int64_t const right = std::min<int64_t>(c.right, int64_t(z->origin.x) + z->window_size.x - 1);
    int64_t const top = std::min<int64_t>(c.top, int64_t(z->origin.y) + z->window_size.y - 1);
    if (left > right || bottom > top)
        return PX_Int_Rectangle{0, -1, 0, -1};
    return PX_Int_Rectangle{int32_t(left), int32_t(right), int32_t(bottom), int32_t(top)};
}

// ---- Depth rules -----------------------------------------------------------

inline bool fixed_test(uint16_t z, uint16_t stored) { return z <= stored; }
inline bool renderer_test(PX_Comparison test, uint16_t z, uint16_t stored)
{
    switch (test) {
    case 1:
        return z < stored;
    case 5:
        return z > stored;
    default:
        return z <= stored;
    }
}

}  // namespace szb
