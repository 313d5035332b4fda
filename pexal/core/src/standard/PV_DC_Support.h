#pragma once
// Helpers shared by the device-coordinate standard routines: rounding of
// device coordinates, scratch arrays that stay on the stack for small inputs,
// and the face pattern bits of a rendition.

#include "pexal/PX_Globals.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Shape.h"
#include "pexal/PX_Span.h"
#include "pexal/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pv_dc {

// Rounds a single-precision device coordinate: trunc(v + 0.5) for v >= 0,
// trunc(v - 0.499999) below. Values beyond the 32-bit range are clamped to it
// and a NaN becomes the most negative value, far outside every clip.
inline int32_t round_coordinate(float v)
{
    if (!(v == v))
        return INT32_MIN;
    float const r = v >= 0.0f ? v + 0.5f : v - 0.499999f;
    if (r >= 2147483520.0f)
        return 2147483520;
    if (r <= -2147483520.0f)
        return -2147483520;
    return static_cast<int32_t>(r);
}

// The same rule in double precision for doubles (used by computed geometry).
inline int32_t round_coordinate_d(double v)
{
    if (!(v == v))
        return INT32_MIN;
    double const r = v >= 0.0 ? v + 0.5 : v - 0.49999999999;
    if (r >= 2147483520.0)
        return 2147483520;
    if (r <= -2147483520.0)
        return -2147483520;
    return static_cast<int32_t>(r);
}

inline PX_DCI_Point round_point(PX_Point const& p)
{
    return PX_DCI_Point{round_coordinate(p.x), round_coordinate(p.y), round_coordinate(p.z)};
}

inline PX_Point float_point(PX_DCI_Point const& p)
{
    return PX_Point{float(p.x), float(p.y), float(p.z)};
}

// An array of N elements on the stack, or of n on the heap when n exceeds N.
template <class T, int N>
class Scratch {
public:
    explicit Scratch(int n)
    {
        if (n > N) {
            m_heap.reset(new T[std::size_t(n)]);
            m_data = m_heap.get();
        } else {
            m_data = m_local;
        }
    }
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    T* get() { return m_data; }
    T& operator[](int i) { return m_data[i]; }

private:
    T m_local[N];
    std::unique_ptr<T[]> m_heap;
    T* m_data;
};

// Calls a slot of the renderer: its routine with the slot's owner first.
template <int Slot, class... A>
inline void call(PX_Renderer_Data const* renderer, A&&... args)
{
    PX_Action_Entry const& e = renderer->action(Slot);
    if (e.function != nullptr)
        e.typed<Slot>()(e.owner, static_cast<A&&>(args)...);
}

// Calls slot Slot with the count points rounded to integers in place of the
// float points; the other arguments follow as given.
template <int Slot, class... A>
inline void call_rounded(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                         PX_Point const* points, A&&... rest)
{
    Scratch<PX_DCI_Point, 64> q(count);
    for (int i = 0; i < count; ++i)
        q[i] = round_point(points[i]);
    call<Slot>(renderer, rendition, count, static_cast<PX_DCI_Point const*>(q.get()), static_cast<A&&>(rest)...);
}

inline int color_system(PX_Renderer_Data const* renderer)
{
    return renderer != nullptr ? renderer->current_renderer_options().color_system() : 1;
}

// The bit pattern of a face pattern code: null for solid (64, or 74 without a
// fill pattern) and for codes drawn elsewhere (75, 76); the handle keeps a
// temporary pattern over a table's bits alive. valid is false for a code
// outside the pattern tables.
PX_Fill_Pattern face_pattern_bits(PX_Rendition const& rendition, bool& valid);

// The shape engine that fills the rendition's faces, when its face pattern is
// the user shape.
inline PX_Shape_Engine_Data const* fill_engine(PX_Rendition const* rendition)
{
    PX_Face_Data const& face = rendition->face();
    if (face.face_pattern != PX_Face_Pattern_User_Shape)
        return nullptr;
    return face.fill_shape.engine();
}

// The shape engine that draws the rendition's lines, when its line pattern is
// the user shape.
inline PX_Shape_Engine_Data const* line_engine(PX_Rendition const* rendition)
{
    PX_Line_Data const& line = rendition->line();
    if (line.line_pattern != PX_Line_Pattern_User_Shape)
        return nullptr;
    return line.line_shape.engine();
}

// A copy of the rendition whose lines are thin and solid: the pieces of a
// patterned line, and lines that the effective weight and pattern unit made
// thin and solid (the span lines would otherwise hand them straight back).
inline PX_Rendition thin_solid(PX_Rendition const& rendition)
{
    PX_Rendition thin(rendition);
    thin.set_line_pattern(0, false);
    if (thin.line().line_weight != 0)
        thin.writeable_line(false)->line_weight = 0;
    return thin;
}

// Span data drawing in colour (as RGB) over the rendition's contrast colour.
inline void set_span_colors(PX_Span_Data& data, PX_Renderer_Data const* renderer, PX_Rendition const& rendition,
                            PX_RGB32 colour)
{
    data.color.index = -1;
    data.color.set_rgb(colour, renderer);
    data.contrast_color.index = -1;
    data.contrast_color.set_rgb(rendition.contrast_color(), renderer);
}

// Span data of faces: the front colour, the contrast colour and the face
// pattern bits, which bits holds for the call. False, with data untouched,
// for a face pattern code outside the pattern tables.
inline bool face_span_data(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, int parameter_width,
                           PX_Fill_Pattern& bits, PX_Span_Data& data)
{
    bool valid = true;
    bits = face_pattern_bits(rendition, valid);
    if (!valid)
        return false;
    data = PX_Span_Data{};
    set_span_colors(data, renderer, rendition, rendition.colors().front.rgb);
    data.pattern = bits.data();
    data.parameter_width = parameter_width;
    return true;
}

// The float form of a shaded or textured strip: draw(rendition, rounded
// points) hands it to the integer form, in solid under a user hatch when the
// pattern mode is 1; a user hatch is then drawn triangle by triangle as
// polygons (with the strip's colours when the pattern mode keeps them).
template <class Draw>
void rounded_strip_or_hatch(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                            PX_Point const* points, PX_RGB32 const* colours, Draw&& draw)
{
    int const mode = rendition->pattern_mode();
    bool const hatch = rendition->face_pattern() == PX_Face_Pattern_User_Hatch;
    if (!hatch || mode == 1) {
        PX_Rendition copy(*rendition);
        if (hatch)
            copy.set_face_pattern(PX_Face_Pattern_Solid, false);
        Scratch<PX_DCI_Point, 64> rounded(count);
        for (int i = 0; i < count; ++i)
            rounded[i] = round_point(points[i]);
        draw(static_cast<PX_Rendition const*>(&copy), static_cast<PX_DCI_Point const*>(rounded.get()));
    }
    if (!hatch)
        return;
    PX_Rendition copy(*rendition);
    bool const keep = (mode & 2) != 0;
    if (!keep && mode != 0)
        copy.writeable_misc(false)->pattern_mode = 0;
    for (int i = 0; i + 2 < count; ++i)
        call<PX_Action::Draw_DC_Polygon>(renderer, &copy, 3, points + i,
                                         keep && colours != nullptr ? colours + i : nullptr);
}

// The cursor over the entries of a dash array (count at [1], entries from
// [2], cycle length at [0] or, when that is not positive, their sum), shared
// by the thin and wide pattern walks.
struct Dashes {
    int16_t const* array = nullptr;
    int n = 0;
    int cursor = 0;
    int entry = 0;  // the current entry's value
    float L = 0.0f;  // its length in the walk's unit

    void read(float unit)
    {
        if (cursor >= n)
            cursor = 0;
        entry = array[2 + cursor];
        L = float(entry) * unit;
        ++cursor;
    }
    // Back to the entry last read; stepping back again goes round the
    // pattern (the walk may step back over a segment it did not read in).
    void step_back() { cursor = cursor > 0 ? cursor - 1 : n - 1; }
    float cycle() const
    {
        float c = array[0];
        if (!(c > 0.0f)) {
            c = 0.0f;
            for (int i = 0; i < n; ++i)
                c += array[2 + i];
        }
        return c;
    }
};

// Narrows [t0, t1] to the parameters t of the line (x0, y0) + t (dx, dy) that
// lie within the rectangle grown by margin on every side; false when none do.
inline bool clip_parameters(double x0, double y0, double dx, double dy, PX_Int_Rectangle const& r, double margin,
                            double& t0, double& t1)
{
    auto edge = [&](double q, double s) {  // keep where q * t <= s
        if (q == 0.0)
            return s >= 0.0;
        double const t = s / q;
        if (q < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    return edge(-dx, x0 - (r.left - margin)) && edge(dx, (r.right + margin) - x0) &&
           edge(-dy, y0 - (r.bottom - margin)) && edge(dy, (r.top + margin) - y0);
}

// A point inside the rectangle (inclusive).
inline bool inside(PX_Int_Rectangle const& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

}  // namespace pv_dc
