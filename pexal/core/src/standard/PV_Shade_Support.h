#pragma once
// Helpers shared by the shaded and textured rasterisers and triangle
// producers: colour conversions, the clipped span walk, safe float-to-int
// conversion, and the triangle edge walk that carries colours, normals,
// positions, texture parameters and lighting terms (linearly or
// perspective-correctly) from row to row.

#include "PV_DC_Support.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Span.h"
#include "pexal/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pv_shade {

inline constexpr float Inverse_255 = 0.003921568859368563f;

// trunc(value) as a 32-bit int, wrapping like an integer register; NaN and
// magnitudes beyond any integer give 0.
inline int32_t trunc_int(float value)
{
    if (!(std::fabs(value) < 9.0e18f))
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(static_cast<long long>(value))));
}

// A shaded channel as a byte: low 8 bits of trunc(value x 255.99).
inline uint32_t channel_byte(float value)
{
    return static_cast<uint32_t>(trunc_int(value * 255.99f)) & 0xFFu;
}

// The span-end channel (16.16, integer part 0 to 255) as a float 0 to 1.
inline float channel_float(uint32_t channel)
{
    return float((channel >> 16) & 0xFFu) * Inverse_255;
}

inline PX_RGB32 pack(PX_RGBA const& c)
{
    return PX_RGB32((channel_byte(c.alpha) << 24) | (channel_byte(c.red) << 16) | (channel_byte(c.green) << 8) |
                    channel_byte(c.blue));
}

inline PX_RGBA unpack(PX_RGB32 c)
{
    return PX_RGBA{float(c.red()) * Inverse_255, float(c.green()) * Inverse_255, float(c.blue()) * Inverse_255,
                   float(c.alpha()) * Inverse_255};
}

// Whether two homogeneous w values allow perspective-correct interpolation:
// both finite, non-zero and of one sign. Otherwise the values are
// interpolated linearly, so that no ratio is ever divided by zero.
inline bool perspective_pair(float wa, float wb)
{
    return std::isfinite(wa) && std::isfinite(wb) && ((wa > 0.0f && wb > 0.0f) || (wa < 0.0f && wb < 0.0f)) &&
           std::isfinite(wb / wa);
}

// Columns of one span, cut to the hard clip: pixels x0 .. x1 - 1 as given,
// first .. last - 1 written.
struct Span_Columns {
    int x0, x1, first, last;
};

inline bool span_columns(PX_Span const& s, int row, PX_Int_Rectangle const& clip, Span_Columns& c)
{
    c.x0 = int(s.start.x >> 16);
    c.x1 = int(s.end.x >> 16);
    if (c.x1 - c.x0 <= 0 || row < clip.bottom || row > clip.top)
        return false;
    c.first = std::max(c.x0, clip.left);
    c.last = int(std::min<int64_t>(c.x1, int64_t(clip.right) + 1));
    return c.last > c.first;
}

// A row of width pixels: the stack buffer up to 4096, else the renderer's raster buffer.
inline PX_RGB32* row_buffer(PX_RGB32* local, PX_Renderer_Data const* renderer, int width)
{
    if (width <= PX_Span_Stack_Row)
        return local;
    return reinterpret_cast<PX_RGB32*>(renderer->procure_raster_buffer(width * 4));
}

// Writes the pixels first .. last - 1 of a span through the DCI_RGB32_Image action.
inline void write_row(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Span const& s,
                      Span_Columns const& c, int row, PX_RGB32 const* pixels)
{
    PX_Packing const packing(0x02010003);
    PX_DCI_Point const a{c.first, row, s.start.z}, b{c.last - 1, row, s.end.z};
    PX_Action_Entry const& e = renderer->action(PX_Action::Draw_DCI_RGB32_Image);
    if (e.function != nullptr)
        e.typed<PX_Action::Draw_DCI_RGB32_Image>()(e.owner, rendition, &a, &b, 0, pixels, 256, &packing);
}

// Rounding of device coordinates, slot calls and stack scratch arrays are the
// device-coordinate routines' own.
using pv_dc::call;
using pv_dc::round_coordinate;
using pv_dc::round_point;
using pv_dc::Scratch;

// Applies a matrix of either precision to a point (an empty matrix is the
// identity); the point is divided by a positive w, and w is stored when asked.
inline void transform_point(PX_Matrix const& m, PX_Point const& in, PX_Point& out, float* w)
{
    if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(in, out, w, 0.0f);
    else if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(in, out, w, 0.0f);
    else {
        out = in;
        if (w != nullptr)
            *w = 1.0f;
    }
}

// The positions (device points taken back through the adjoint of the
// world-to-device matrix) and the w values (positions taken through that
// matrix) that a lit or textured strip lacks: positions are made when null,
// w values when null and asked for. The results point into the scratch arrays.
struct Strip_Space {
    Scratch<PX_Point, 64> positions;
    Scratch<float, 64> w;
    explicit Strip_Space(int count) : positions(count), w(count) {}

    void complete(PX_Rendition const& rendition, int count, PX_Point const* device, PX_Point const*& pos,
                  float const*& ws, bool want_w)
    {
        PX_Matrix const matrix = rendition.transform().world_to_device;
        if (pos == nullptr) {
            PX_Matrix const adjoint = matrix.adjoin();
            for (int i = 0; i < count; ++i)
                transform_point(adjoint, device[i], positions[i], nullptr);
            pos = positions.get();
        }
        if (ws == nullptr && want_w) {
            for (int i = 0; i < count; ++i) {
                PX_Point ignored;
                transform_point(matrix, pos[i], ignored, &w[i]);
            }
            ws = w.get();
        }
    }
};

// The face normal (P_M - P_T) x (P_B - P_M) of positions sorted top, middle, bottom.
inline PX_Vector face_normal(PX_Point const& t, PX_Point const& m, PX_Point const& b)
{
    return PX_Vector{(m.y - t.y) * (b.z - m.z) - (m.z - t.z) * (b.y - m.y),
                     (m.z - t.z) * (b.x - m.x) - (b.z - m.z) * (m.x - t.x),
                     (b.y - m.y) * (m.x - t.x) - (b.x - m.x) * (m.y - t.y)};
}

// ---- Triangle edge walk ----

// Floats carried along the edges, by index.
enum Attribute : int {
    Param_U, Param_V, Param_W,
    Position_X, Position_Y, Position_Z,
    Normal_X, Normal_Y, Normal_Z,
    Scale_Red, Scale_Green, Scale_Blue,
    Offset_Red, Offset_Green, Offset_Blue,
    Attribute_Count
};

struct Tri_Vertex {
    int32_t x, y, z;
    uint32_t channel[4];  // red, green, blue, alpha, 0 .. 255
    float attribute[Attribute_Count];
    float w;
};

// Sets a vertex's device point, colour channels and world position.
inline void set_point_colour_position(Tri_Vertex& v, PX_DCI_Point const& p, PX_RGB32 c, PX_Point const& position)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.channel[0] = c.red();
    v.channel[1] = c.green();
    v.channel[2] = c.blue();
    v.channel[3] = c.alpha();
    v.attribute[Position_X] = position.x;
    v.attribute[Position_Y] = position.y;
    v.attribute[Position_Z] = position.z;
}

inline void set_normal(Tri_Vertex& v, PX_Vector const& n)
{
    v.attribute[Normal_X] = n.x;
    v.attribute[Normal_Y] = n.y;
    v.attribute[Normal_Z] = n.z;
}

// What the edges carry and how.
struct Walk_Setup {
    int first_attribute = 0;  // attributes first .. last - 1 are carried
    int last_attribute = 0;
    bool perspective = false;                       // the perspective flags are non-zero: w is walked
    bool perspective_attribute[Attribute_Count] = {};  // attributes corrected with the ratio
    bool divide = false;  // value = base + numerator / ratio instead of numerator x (1 / ratio) + base
    int depth_offset = 0;
    int last_row = INT32_MAX;  // rows above it are not walked (the hard clip's top)
};

struct Edge {
    int64_t x, x_step;
    int64_t z, z_small, z_large, error, error_small, error_large;
    int64_t channel[4], channel_step[4];
    float value[Attribute_Count], step[Attribute_Count], base[Attribute_Count], numerator[Attribute_Count];
    float w, w_a, w_numerator, w_step, ratio, ratio_step;
    bool corrected;  // the ratio applies on this edge

    // The edge from a to b over b.y - a.y rows, or over the given rows when positive.
    void start(Tri_Vertex const& a, Tri_Vertex const& b, Walk_Setup const& s, int64_t rows = 0)
    {
        int64_t const dy = rows > 0 ? rows : int64_t(b.y) - a.y;
        float const fdy = float(dy);
        x = int64_t(a.x) * 65536 + 32768;
        x_step = dy > 0 ? int64_t(int32_t((int64_t(b.x) - a.x) * 65536 / dy)) : 0;
        z = int64_t(a.z) + s.depth_offset;
        int64_t const dz = int64_t(b.z) - a.z;
        int64_t const q = dy > 0 ? dz / dy : 0, r = dy > 0 ? dz % dy : 0;
        int64_t const ar = r < 0 ? -r : r;
        z_small = q;
        z_large = dz >= 0 ? q + 1 : q - 1;
        error_small = 2 * ar;
        error_large = 2 * ar - 2 * dy;
        error = 2 * ar - dy;
        for (int ch = 0; ch < 4; ++ch) {
            channel[ch] = int64_t(a.channel[ch]) * 65536 + 32768;
            channel_step[ch] =
                dy > 0 ? int64_t(int32_t((int64_t(b.channel[ch]) - int64_t(a.channel[ch])) * 65536 / dy)) : 0;
        }
        corrected = s.perspective && perspective_pair(a.w, b.w);
        w = a.w;
        w_a = a.w;
        w_numerator = 0.0f;
        w_step = s.perspective ? (b.w - a.w) / fdy : 0.0f;
        if (corrected) {
            ratio = b.w / a.w;
            ratio_step = (1.0f - ratio) / fdy;
        } else {
            ratio = 1.0f;
            ratio_step = 0.0f;
        }
        for (int i = s.first_attribute; i < s.last_attribute; ++i) {
            value[i] = a.attribute[i];
            base[i] = a.attribute[i];
            numerator[i] = 0.0f;
            step[i] = dy >= 2 ? (b.attribute[i] - a.attribute[i]) / fdy : b.attribute[i] - a.attribute[i];
        }
    }

    void advance(Walk_Setup const& s)
    {
        x += x_step;
        if (error < 0) {
            z += z_small;
            error += error_small;
        } else {
            z += z_large;
            error += error_large;
        }
        for (int ch = 0; ch < 4; ++ch)
            channel[ch] += channel_step[ch];
        float q = 1.0f;
        if (s.perspective) {
            ratio += ratio_step;
            q = 1.0f / ratio;
            w_numerator += w_step;
            w = s.divide ? w_a + w_numerator / ratio : w_numerator * q + w_a;
        }
        for (int i = s.first_attribute; i < s.last_attribute; ++i) {
            if (s.perspective_attribute[i] && s.perspective) {
                numerator[i] += step[i];
                value[i] = s.divide ? base[i] + numerator[i] / ratio : numerator[i] * q + base[i];
            } else {
                value[i] += step[i];
            }
        }
    }

    // Copies the integer parts of x, the channels, z and the carried floats into a span end.
    void fill(PX_Span_End& e, Walk_Setup const& s) const
    {
        e.x = uint32_t(x) & 0xFFFF0000u;
        e.z = int32_t(uint32_t(uint64_t(z)));
        e.red = uint32_t(channel[0]) & 0xFFFF0000u;
        e.green = uint32_t(channel[1]) & 0xFFFF0000u;
        e.blue = uint32_t(channel[2]) & 0xFFFF0000u;
        e.alpha = uint32_t(channel[3]) & 0xFFFF0000u;
        e.w = w;
        float* const target[Attribute_Count] = {
            &e.param_u,    &e.param_v,     &e.param_w,    &e.position_x, &e.position_y,
            &e.position_z, &e.normal_x,    &e.normal_y,   &e.normal_z,   &e.scale_red,
            &e.scale_green, &e.scale_blue, &e.offset_red, &e.offset_green, &e.offset_blue};
        for (int i = s.first_attribute; i < s.last_attribute; ++i)
            *target[i] = value[i];
    }
};

// Sorts a strip triangle's vertices by y (low, middle, high) by the rules of
// the flat triangle walk, so that equal rows break ties the same way.
inline void sort_triangle(Tri_Vertex const* p0, Tri_Vertex const* p1, Tri_Vertex const* p2, Tri_Vertex const*& low,
                          Tri_Vertex const*& middle, Tri_Vertex const*& high)
{
    if (p0->y > p1->y && p0->y > p2->y) {
        high = p0;
        if (p2->y < p1->y) { low = p2; middle = p1; } else { low = p1; middle = p2; }
    } else if (p1->y < p0->y && p0->y <= p2->y) {
        low = p1; middle = p0; high = p2;
    } else if (p0->y <= p1->y && p1->y <= p2->y) {
        low = p0; middle = p1; high = p2;
    } else {
        high = p1;
        if (p2->y < p0->y) { low = p2; middle = p0; } else { low = p0; middle = p2; }
    }
}

typedef void (*Rasterizer)(PX_Renderer_Data const*, PX_Rendition const*, PX_Span_Data const*, PX_Span const*, int,
                           int);

// Spans of consecutive rows collected 64 at a time and handed to a rasteriser.
class Span_Batch {
public:
    Span_Batch(Rasterizer rasterizer, PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
               PX_Span_Data const* data)
        : m_rasterizer(rasterizer), m_renderer(renderer), m_rendition(rendition), m_data(data)
    {
    }
    Span_Batch(Span_Batch const&) = delete;
    Span_Batch& operator=(Span_Batch const&) = delete;

    void set_rasterizer(Rasterizer r, PX_Rendition const* rendition)
    {
        m_rasterizer = r;
        m_rendition = rendition;
    }
    // The span of the next row (the first row of a batch sets its y).
    PX_Span& next(int row)
    {
        if (m_count == 0)
            m_first_row = row;
        return m_spans[m_count++];
    }
    // Call after filling the span returned by next: a full batch is drawn.
    void after()
    {
        if (m_count == PX_Span_Batch)
            flush();
    }
    void flush()
    {
        if (m_count > 0)
            m_rasterizer(m_renderer, m_rendition, m_data, m_spans, m_count, m_first_row);
        m_count = 0;
    }

private:
    Rasterizer m_rasterizer;
    PX_Renderer_Data const* m_renderer;
    PX_Rendition const* m_rendition;
    PX_Span_Data const* m_data;
    PX_Span m_spans[PX_Span_Batch];
    int m_count = 0;
    int m_first_row = 0;
};

// Walks one sorted triangle: rows low.y .. high.y - 1, each handed to
// emit(row, left edge, right edge); the caller flushes its batch afterwards.
// Returns false for a triangle of no height.
template <class Emit>
bool walk_triangle(Tri_Vertex const& low, Tri_Vertex const& middle, Tri_Vertex const& high, Walk_Setup const& s,
                   Emit&& emit)
{
    int64_t const h = int64_t(high.y) - low.y;
    if (h <= 0)
        return false;
    Edge long_edge, short_edge;
    long_edge.start(low, high, s);
    int64_t const h1 = int64_t(middle.y) - low.y;
    int64_t const h2 = int64_t(high.y) - middle.y;
    if (h1 > 0) {
        short_edge.start(low, middle, s);
        bool const long_left = short_edge.x_step > long_edge.x_step;
        for (int64_t k = 0; k < h1 && low.y + k <= s.last_row; ++k) {
            emit(int(low.y + k), long_left ? long_edge : short_edge, long_left ? short_edge : long_edge);
            long_edge.advance(s);
            short_edge.advance(s);
        }
    }
    if (h2 > 0) {
        short_edge.start(middle, high, s);
        bool const short_left = short_edge.x < long_edge.x;
        for (int64_t k = 0; k < h2 && middle.y + k <= s.last_row; ++k) {
            emit(int(middle.y + k), short_left ? short_edge : long_edge, short_left ? long_edge : short_edge);
            long_edge.advance(s);
            short_edge.advance(s);
        }
    }
    return true;
}

}  // namespace pv_shade
