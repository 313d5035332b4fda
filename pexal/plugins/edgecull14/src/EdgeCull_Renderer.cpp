// The hidden-line renderer: options, the recording actions it puts in its
// slots, and the update that builds the quadtree, hides segment pieces and
// draws the result through the renderer below.
#include "edgecull14/EdgeCull_Renderer.h"

#include "plugins/Chain.h"

#include "pexal/PV_Clip.h"
#include "pexal/PX_String.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float Extrema_Start_Min = 1e28f;

PX_Option* add_option(PX_Option_Table& table, wchar_t const* name, PX_Option_Value const& value)
{
    PX_Option option(PX_Option_Definition(PX_String(name), value.type(), value.count(), PX_Option_Enum::Local), value);
    return table.add(option);
}

int int_of(PX_Option const* o)
{
    int32_t const* v = o->value().integers();
    return v != nullptr ? v[0] : 0;
}

bool bool_of(PX_Option const* o)
{
    bool const* v = o->value().booleans();
    return v != nullptr && v[0];
}

float float_of(PX_Option const* o)
{
    float const* v = o->value().floats();
    return v != nullptr ? v[0] : 0.0f;
}

PX_RGB32 color_of(PX_Option const* o)
{
    int32_t const* v = o->value().integers();
    if (v == nullptr || o->value().count() < 4)
        return PX_RGB32(0u);
    return PX_RGB32((uint32_t(v[2]) & 0xFFu) | (uint32_t(v[1]) & 0xFFu) << 8 | (uint32_t(v[0]) & 0xFFu) << 16 |
                    uint32_t(v[3]) << 24);
}

bool finite(PX_Point const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(PX_Point_D const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

EdgeCull_Renderer* self(PX_Renderer_Data const* owner)
{
    return static_cast<EdgeCull_Renderer*>(const_cast<PX_Renderer_Data*>(owner));
}

// Point buffer: on the stack up to 64 points, on the heap above.
template <class T>
class Point_Buffer {
public:
    explicit Point_Buffer(int count)
    {
        if (count > 64) {
            m_heap.reset(new T[count]);
            m_data = m_heap.get();
        } else {
            m_data = m_local;
        }
    }
    T* get() { return m_data; }
    T& operator[](int i) { return m_data[i]; }

private:
    T m_local[64];
    std::unique_ptr<T[]> m_heap;
    T* m_data;
};

PX_Point to_float(PX_DCI_Point const& p) { return PX_Point{float(p.x), float(p.y), float(p.z)}; }
PX_Point to_float(PX_Point_D const& p) { return PX_Point{float(p.x), float(p.y), float(p.z)}; }

// Converts the points to float and runs the float action (nothing below Min points).
template <int Min, class P, void (*Draw)(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)>
void converted(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, P const* p)
{
    if (count < Min)
        return;
    Point_Buffer<PX_Point> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = to_float(p[i]);
    Draw(owner, r, count, f.get());
}


// ---- Polylines ----

void EdgeCull_Draw_DC_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, PX_Point const* p)
{
    for (int i = 0; i + 1 < count; ++i)
        self(owner)->record_line(*r, p + i, 0.0f, 1.0f);
}

void EdgeCull_Draw_DCI_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                PX_DCI_Point const* p)
{
    converted<2, PX_DCI_Point, EdgeCull_Draw_DC_Polyline>(owner, r, count, p);
}

// Window clipping of one pair p->q whose outcodes are not both zero; the
// range (entry, exit) of the inside part, false when nothing is inside.
bool clip_pair(PX_Int_Rectangle const& w, PX_Point const& p, PX_Point const& q, short cp, short cq, float& entry,
               float& exit)
{
    float const left = float(w.left), right = float(w.right), bottom = float(w.bottom), top = float(w.top);
    entry = 0.0f;
    if (cp & PV_Clip_Left)
        entry = std::max(0.0f, (left - p.x) / (q.x - p.x));
    else if (cp & PV_Clip_Right)
        entry = std::max(0.0f, (right - p.x) / (q.x - p.x));
    if (cp & PV_Clip_Bottom)
        entry = std::max(entry, (bottom - p.y) / (q.y - p.y));
    else if (cp & PV_Clip_Top)
        entry = std::max(entry, (top - p.y) / (q.y - p.y));
    exit = 1.0f;
    if (cq & PV_Clip_Left)
        exit = std::min(1.0f, (left - p.x) / (q.x - p.x));
    else if (cq & PV_Clip_Right)
        exit = std::min(1.0f, (right - p.x) / (q.x - p.x));
    if (cq & PV_Clip_Bottom)
        exit = std::min(exit, (bottom - p.y) / (q.y - p.y));
    else if (cq & PV_Clip_Top)
        exit = std::min(exit, (top - p.y) / (q.y - p.y));
    return entry < exit;
}

// The 2D polyline with optional double-precision endpoints kept per line.
void record_2d_polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, PX_Point const* p,
                        PX_Point_D const* pd)
{
    if (count < 2)
        return;
    PX_Int_Rectangle const& window = r->transform().hard_clip;
    Point_Buffer<short> codes(count);
    int const inside = pd != nullptr ? PV_Clip(window, count, pd, codes.get()) : PV_Clip(window, count, p, codes.get());
    if (inside == 0)
        return;
    EdgeCull_Renderer* const renderer = self(owner);
    for (int i = 0; i + 1 < count; ++i) {
        short const cp = codes[i], cq = codes[i + 1];
        float entry = 0.0f, exit = 1.0f;
        if (cp & cq)
            continue;
        if ((cp | cq) != 0 && !clip_pair(window, p[i], p[i + 1], cp, cq, entry, exit))
            continue;
        renderer->record_line(*r, p + i, entry, exit, pd != nullptr ? pd + i : nullptr);
    }
}

void EdgeCull_Draw_2D_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, PX_Point const* p)
{
    record_2d_polyline(owner, r, count, p, nullptr);
}

void EdgeCull_Draw_2DI_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                PX_DCI_Point const* p)
{
    converted<2, PX_DCI_Point, EdgeCull_Draw_2D_Polyline>(owner, r, count, p);
}

void EdgeCull_Draw_2DD_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                PX_Point_D const* p)
{
    if (count < 2)
        return;
    Point_Buffer<PX_Point> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = to_float(p[i]);
    record_2d_polyline(owner, r, count, f.get(), p);
}

// Colorized polylines: every pair with its own colour on a private rendition.
template <class P, class Draw>
void colorized_pairs(PX_Rendition const* r, int count, P const* p, PX_RGB32 const* colors, bool single, Draw draw)
{
    if (count < 2 || colors == nullptr)
        return;
    PX_Rendition copy(*r);
    for (int i = 0; i + 1 < count; ++i) {
        copy.set_color(*colors);
        draw(copy, p + i);
        if (!single)
            ++colors;
    }
}

void EdgeCull_Draw_DC_Colorized_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                         PX_Point const* p, PX_RGB32 const* colors, bool single)
{
    colorized_pairs(r, count, p, colors, single,
                    [&](PX_Rendition const& c, PX_Point const* pair) { self(owner)->record_line(c, pair, 0.0f, 1.0f); });
}

void EdgeCull_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                          PX_DCI_Point const* p, PX_RGB32 const* colors, bool single)
{
    colorized_pairs(r, count, p, colors, single, [&](PX_Rendition const& c, PX_DCI_Point const* pair) {
        PX_Point const f[2] = {to_float(pair[0]), to_float(pair[1])};
        self(owner)->record_line(c, f, 0.0f, 1.0f);
    });
}

void EdgeCull_Draw_2D_Colorized_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                         PX_Point const* p, PX_RGB32 const* colors, bool single)
{
    colorized_pairs(r, count, p, colors, single,
                    [&](PX_Rendition const& c, PX_Point const* pair) { EdgeCull_Draw_2D_Polyline(owner, &c, 2, pair); });
}

void EdgeCull_Draw_2DI_Colorized_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                          PX_DCI_Point const* p, PX_RGB32 const* colors, bool single)
{
    colorized_pairs(r, count, p, colors, single, [&](PX_Rendition const& c, PX_DCI_Point const* pair) {
        PX_Point const f[2] = {to_float(pair[0]), to_float(pair[1])};
        EdgeCull_Draw_2D_Polyline(owner, &c, 2, f);
    });
}

void EdgeCull_Draw_2DD_Colorized_Polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                          PX_Point_D const* p, PX_RGB32 const* colors, bool single)
{
    colorized_pairs(r, count, p, colors, single, [&](PX_Rendition const& c, PX_Point_D const* pair) {
        PX_Point const f[2] = {to_float(pair[0]), to_float(pair[1])};
        EdgeCull_Draw_2D_Polyline(owner, &c, 2, f);
    });
}

// ---- Polytriangles ----

void EdgeCull_Draw_DC_Polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                   PX_Point const* p)
{
    if (count < 3)
        return;
    EdgeCull_Renderer* const renderer = self(owner);
    PX_RGB32 const color = renderer->use_face_color ? r->colors().front.rgb
                                                    : renderer->current_options.intersection_line_color_value();
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point const &p0 = p[i], &p1 = p[i + 1], &p2 = p[i + 2];
        float const cross = (p2.y - p0.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p0.x);
        if (cross > 1e-5f)
            renderer->record_triangle(*r, p0, p1, p2, color);
        else if (cross < -1e-5f)
            renderer->record_triangle(*r, p0, p2, p1, color);
    }
}

void EdgeCull_Draw_2D_Polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                   PX_Point const* p)
{
    if (count < 3)
        return;
    Point_Buffer<short> codes(count);
    int const inside = PV_Clip(r->transform().hard_clip, count, p, codes.get());
    if (inside == count) {
        EdgeCull_Draw_DC_Polytriangle(owner, r, count, p);
        return;
    }
    if (inside == 0)
        return;
    int run_start = -1;  // first vertex of the current run of inside triangles
    for (int i = 0; i + 2 < count; ++i) {
        short const a = codes[i], b = codes[i + 1], c = codes[i + 2];
        bool const all_inside = (a | b | c) == 0;
        if (all_inside) {
            if (run_start < 0)
                run_start = i;
            continue;
        }
        if (run_start >= 0) {
            EdgeCull_Draw_DC_Polytriangle(owner, r, i + 2 - run_start, p + run_start);
            run_start = -1;
        }
        if ((a & b & c) != 0)
            continue;
        EdgeCull_Draw_DC_Polytriangle(owner, r, 3, p + i);
    }
    if (run_start >= 0)
        EdgeCull_Draw_DC_Polytriangle(owner, r, count - run_start, p + run_start);
}

void EdgeCull_Draw_DCI_Polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                    PX_DCI_Point const* p)
{
    converted<3, PX_DCI_Point, EdgeCull_Draw_DC_Polytriangle>(owner, r, count, p);
}

void EdgeCull_Draw_2DI_Polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                    PX_DCI_Point const* p)
{
    converted<3, PX_DCI_Point, EdgeCull_Draw_2D_Polytriangle>(owner, r, count, p);
}

void EdgeCull_Draw_2DD_Polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int count,
                                    PX_Point_D const* p)
{
    converted<3, PX_Point_D, EdgeCull_Draw_2D_Polytriangle>(owner, r, count, p);
}

// The colorized, Gouraud and textured forms forward to the plain form.
template <class P, void (*Plain)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*)>
struct Forward {
    template <class... Rest>
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, P const* p, Rest...)
    {
        Plain(owner, r, count, p);
    }
};

// Takes the five slots of a strip family from First (2D, DC, 2DI, DCI, 2DD).
template <int First>
void take_forwarders(PX_Renderer_Data& r)
{
    r.set_action<First>(&Forward<PX_Point, EdgeCull_Draw_2D_Polytriangle>::call);
    r.set_action<First + 1>(&Forward<PX_Point, EdgeCull_Draw_DC_Polytriangle>::call);
    r.set_action<First + 2>(&Forward<PX_DCI_Point, EdgeCull_Draw_2DI_Polytriangle>::call);
    r.set_action<First + 3>(&Forward<PX_DCI_Point, EdgeCull_Draw_DCI_Polytriangle>::call);
    r.set_action<First + 4>(&Forward<PX_Point_D, EdgeCull_Draw_2DD_Polytriangle>::call);
}

// ---- Markers, dots, images, read-back, clears ----

void EdgeCull_Draw_DC_Polymarker(PX_Renderer_Data const* owner, PX_Rendition const* r, int count, PX_Point const* p)
{
    EdgeCull_Renderer* const renderer = self(owner);
    for (int i = 0; i < count; ++i)
        if (finite(p[i]))
            new EdgeCull_Marker(renderer->markers, r, p + i);
}

void EdgeCull_Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*) {}

template <class... A>
void ignore(PX_Renderer_Data const*, A...)
{
}

void EdgeCull_Clear_Drawing_Buffer(PX_Renderer_Data const* owner, PX_Rendition const* r)
{
    EdgeCull_Renderer* const renderer = self(owner);
    renderer->clean_up();
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*renderer->below(), r);
}

void EdgeCull_Clear_Z_Buffer(PX_Renderer_Data const* owner, PX_Rendition const* r)
{
    PV_Call_Action<PX_Action::Clear_Z_Buffer>(*self(owner)->below(), r);
}

}  // namespace

// ---- Options ----------------------------------------------------------------

EdgeCull_Options::EdgeCull_Options(PX_Option_Table& table)
    : hidden_line_pattern(add_option(table, L"Hidden Line Pattern", PX_Option_Value(0))),
      hidden_line_color(add_option(table, L"Hidden Line Color", PX_Option_Value(0, 0, 0, 255))),
      use_face_color_for_intersections(nullptr),
      intersection_line_color(nullptr),
      display_hidden_lines(add_option(table, L"Display Hidden Lines", PX_Option_Value(true))),
      display_intersections(nullptr),
      intersection_line_pattern(nullptr),
      retain_hidden_line_color(nullptr),
      halo_gap(nullptr),
      wzero_factor(nullptr),
      use_double_precision(nullptr)
{
    use_face_color_for_intersections =
        add_option(table, L"Use Face Color For Intersections", PX_Option_Value(false));
    intersection_line_color = add_option(table, L"Intersection Line Color", PX_Option_Value(0, 0, 0, 255));
    display_intersections = add_option(table, L"Display Intersections", PX_Option_Value(false));
    intersection_line_pattern = add_option(table, L"Intersection Line Pattern", PX_Option_Value(0));
    retain_hidden_line_color = add_option(table, L"Retain Hidden Line Color", PX_Option_Value(false));
    halo_gap = add_option(table, L"Halo Gap", PX_Option_Value(0));
    wzero_factor = add_option(table, L"WZERO Factor", PX_Option_Value(0.0f));
    use_double_precision = add_option(table, L"Use Double Precision", PX_Option_Value(false));
}

void EdgeCull_Options::set_hidden_line_pattern(int v) { hidden_line_pattern->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_hidden_line_color(int r, int g, int b, int a)
{
    hidden_line_color->set(PX_Option_Value(r, g, b, a));
}
void EdgeCull_Options::set_display_hidden_lines(bool v) { display_hidden_lines->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_use_face_color_for_intersections(bool v)
{
    use_face_color_for_intersections->set(PX_Option_Value(v));
}
void EdgeCull_Options::set_intersection_line_color(int r, int g, int b, int a)
{
    intersection_line_color->set(PX_Option_Value(r, g, b, a));
}
void EdgeCull_Options::set_display_intersections(bool v) { display_intersections->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_intersection_line_pattern(int v) { intersection_line_pattern->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_retain_hidden_line_color(bool v) { retain_hidden_line_color->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_halo_gap(int v) { halo_gap->set(PX_Option_Value(v)); }
void EdgeCull_Options::set_wzero_factor(float v) { wzero_factor->set(PX_Option_Value(v)); }

int EdgeCull_Options::hidden_line_pattern_value() const { return int_of(hidden_line_pattern); }
PX_RGB32 EdgeCull_Options::hidden_line_color_value() const { return color_of(hidden_line_color); }
bool EdgeCull_Options::display_hidden_lines_value() const { return bool_of(display_hidden_lines); }
bool EdgeCull_Options::use_face_color_value() const { return bool_of(use_face_color_for_intersections); }
PX_RGB32 EdgeCull_Options::intersection_line_color_value() const { return color_of(intersection_line_color); }
bool EdgeCull_Options::display_intersections_value() const { return bool_of(display_intersections); }
int EdgeCull_Options::intersection_line_pattern_value() const { return int_of(intersection_line_pattern); }
bool EdgeCull_Options::retain_hidden_line_color_value() const { return bool_of(retain_hidden_line_color); }
int EdgeCull_Options::halo_gap_value() const { return int_of(halo_gap); }
float EdgeCull_Options::wzero_factor_value() const { return float_of(wzero_factor); }
bool EdgeCull_Options::use_double_precision_value() const { return bool_of(use_double_precision); }

// ---- Renderer ---------------------------------------------------------------

EdgeCull_Renderer::EdgeCull_Renderer(PX_Renderer const& next)
    : PX_Renderer_Data(next.data()), own_options(own_option_table()), current_options(current_option_table())
{
    own_options.set_hidden_line_pattern(0);
    own_options.set_hidden_line_color(255, 255, 255, 255);
    own_options.set_display_hidden_lines(false);
    own_options.set_use_face_color_for_intersections(false);
    own_options.set_intersection_line_color(255, 255, 255, 255);
    own_options.set_display_intersections(false);
    own_options.set_intersection_line_pattern(0);
    own_options.set_retain_hidden_line_color(false);
    own_options.set_halo_gap(0);
    own_options.set_wzero_factor(0.0f);
    zero();
    set_standard_actions(false);
}

EdgeCull_Renderer::~EdgeCull_Renderer() { clean_up(); }

int EdgeCull_Renderer::establish_configuration()
{
    if (current_renderer_options().color_system() == 1) {
        set_action<PX_Action::Draw_DC_RGB32_Image>(&ignore);
        set_action<PX_Action::Draw_DCI_RGB32_Image>(&ignore);
    } else {
        set_action<PX_Action::Draw_DC_Index8_Image>(&ignore);
        set_action<PX_Action::Draw_DCI_Index8_Image>(&ignore);
    }
    set_action<PX_Action::Draw_2D_Polytriangle>(&EdgeCull_Draw_2D_Polytriangle);
    set_action<PX_Action::Draw_DC_Polytriangle>(&EdgeCull_Draw_DC_Polytriangle);
    set_action<PX_Action::Draw_2DI_Polytriangle>(&EdgeCull_Draw_2DI_Polytriangle);
    set_action<PX_Action::Draw_DCI_Polytriangle>(&EdgeCull_Draw_DCI_Polytriangle);
    set_action<PX_Action::Draw_2DD_Polytriangle>(&EdgeCull_Draw_2DD_Polytriangle);
    // Colorized, Gouraud and textured strips: their colours and textures are ignored.
    take_forwarders<PX_Action::Draw_2D_Colorized_Polytriangle>(*this);
    take_forwarders<PX_Action::Draw_2D_Gouraud_Polytriangle>(*this);
    take_forwarders<PX_Action::Draw_2D_Textured_Polytriangle>(*this);
    set_action<PX_Action::Draw_2D_Polyline>(&EdgeCull_Draw_2D_Polyline);
    set_action<PX_Action::Draw_DC_Polyline>(&EdgeCull_Draw_DC_Polyline);
    set_action<PX_Action::Draw_2DI_Polyline>(&EdgeCull_Draw_2DI_Polyline);
    set_action<PX_Action::Draw_DCI_Polyline>(&EdgeCull_Draw_DCI_Polyline);
    set_action<PX_Action::Draw_2DD_Polyline>(&EdgeCull_Draw_2DD_Polyline);
    set_action<PX_Action::Draw_2D_Colorized_Polyline>(&EdgeCull_Draw_2D_Colorized_Polyline);
    set_action<PX_Action::Draw_DC_Colorized_Polyline>(&EdgeCull_Draw_DC_Colorized_Polyline);
    set_action<PX_Action::Draw_2DI_Colorized_Polyline>(&EdgeCull_Draw_2DI_Colorized_Polyline);
    set_action<PX_Action::Draw_DCI_Colorized_Polyline>(&EdgeCull_Draw_DCI_Colorized_Polyline);
    set_action<PX_Action::Draw_2DD_Colorized_Polyline>(&EdgeCull_Draw_2DD_Colorized_Polyline);
    set_action<PX_Action::Draw_DC_Polymarker>(&EdgeCull_Draw_DC_Polymarker);
    set_action<PX_Action::Draw_DC_Dot>(&EdgeCull_Draw_DC_Dot);
    set_action<PX_Action::Read_DC_Color_Image>(&ignore);
    set_action<PX_Action::Clear_Drawing_Buffer>(&EdgeCull_Clear_Drawing_Buffer);
    set_action<PX_Action::Clear_Z_Buffer>(&EdgeCull_Clear_Z_Buffer);
    return 0;
}

void EdgeCull_Renderer::read_options()
{
    EdgeCull_Options const& o = current_options;
    hidden_line_pattern = o.hidden_line_pattern_value();
    hidden_line_color = o.hidden_line_color_value();
    show_hidden_lines = o.display_hidden_lines_value();
    retain_hidden_line_color = o.retain_hidden_line_color_value();
    use_face_color = o.use_face_color_value();
    show_intersections = o.display_intersections_value();
    intersection_line_pattern = o.intersection_line_pattern_value();
    // A negative halo would push gap pieces, which are drawn unclipped, outside
    // the window: it counts as no halo.
    halo_gap = std::max(0, o.halo_gap_value());
    wzero_factor = o.wzero_factor_value();
    use_double_precision = o.use_double_precision_value();
    intersection_line_color = o.intersection_line_color_value();
}

void EdgeCull_Renderer::begin_picture(PX_Document_Info*) { read_options(); }

void EdgeCull_Renderer::end_picture() { clean_up(); }

void EdgeCull_Renderer::clean_up()
{
    free_qtree(root);
    delete_chain(lines);
    delete_chain(triangles);
    delete_chain(markers);
    zero();
}

void EdgeCull_Renderer::zero()
{
    lines = lines_tail = nullptr;
    triangles = nullptr;
    markers = nullptr;
    root = nullptr;
    line_count = triangle_count = 0;
    extrema[0] = extrema[2] = extrema[4] = Extrema_Start_Min;
    extrema[1] = extrema[3] = extrema[5] = 0.0f;
}

PX_RGB32 EdgeCull_Renderer::hidden_color_for(PX_Rendition const& rendition) const
{
    return retain_hidden_line_color ? rendition.colors().front.rgb : current_options.hidden_line_color_value();
}

void EdgeCull_Renderer::record_line(PX_Rendition const& rendition, PX_Point const* points, float r0, float r1,
                                    PX_Point_D const* points_d)
{
    if (!finite(points[0]) || !finite(points[1]))
        return;
    if (points_d != nullptr && (!finite(points_d[0]) || !finite(points_d[1])))
        return;
    new EdgeCull_Line(lines, lines_tail, line_count++, &rendition, hidden_color_for(rendition), points, r0, r1,
                      points_d);
}

void EdgeCull_Renderer::record_triangle(PX_Rendition const& rendition, PX_Point const& p0, PX_Point const& p1,
                                        PX_Point const& p2, PX_RGB32 color)
{
    if (!finite(p0) || !finite(p1) || !finite(p2))
        return;
    new EdgeCull_Triangle(this, &rendition, triangles, triangle_count++, p0, p1, p2, color);
}

void EdgeCull_Renderer::update_scene_extrema(PX_Point const& p0, PX_Point const& p1, PX_Point const& p2)
{
    for (PX_Point const* p : {&p0, &p1, &p2}) {
        float const v[3] = {p->x, p->y, p->z};
        for (int k = 0; k < 3; ++k) {
            extrema[2 * k] = std::min(extrema[2 * k], v[k]);
            extrema[2 * k + 1] = std::max(extrema[2 * k + 1], v[k]);
        }
    }
}

// ---- Update -----------------------------------------------------------------

void EdgeCull_Renderer::update(PX_Int_Rectangle const&)
{
    read_options();
    if (root == nullptr) {
        wzero = wzero_factor > 0 ? wzero_factor * (extrema[5] - extrema[4]) : 0.1f;
        if (triangles != nullptr) {
            preprocess_triangles();
            process_lines();
        }
    }
    if (show_hidden_lines) {
        PX_Rendition hidden(static_cast<PX_Renderer_Data const*>(this));
        hidden.set_line_pattern(hidden_line_pattern);
        if (!retain_hidden_line_color)
            hidden.set_color(hidden_line_color);
        display_hidden_lines(hidden);
    }
    display_lines();
    display_markers();
}

void EdgeCull_Renderer::preprocess_triangles()
{
    root = new EdgeCull_TNode(extrema[0], extrema[1], extrema[2], extrema[3], nullptr);
    for (EdgeCull_Triangle* t = triangles; t != nullptr; t = t->next) {
        if (show_intersections) {
            PX_Rendition rendition(t->rendition);
            rendition.set_color(t->intersection_color);
            rendition.set_line_pattern(intersection_line_pattern);
            process_intersections(rendition, t, root);
        }
        insert_in_qtree(new EdgeCull_TLink(t), root);
    }
}

void EdgeCull_Renderer::process_lines()
{
    for (EdgeCull_Line* line = lines; line != nullptr; line = line->next) {
        if (line->x_min > root->x_max || line->x_max < root->x_min || line->y_min > root->y_max ||
            line->y_max < root->y_min)
            continue;
        root->reset_cursor();
        EdgeCull_TNode* node = root->find_next(line->x_min, line->x_max, line->y_min, line->y_max, line->z_max);
        while (node != nullptr) {
            if (line->triangle_obscures_line(wzero, node->cursor->triangle))
                break;
            node->cursor = node->cursor->next;
            node = node->find_next(line->x_min, line->x_max, line->y_min, line->y_max, line->z_max);
        }
    }
}

void EdgeCull_Renderer::process_intersections(PX_Rendition& rendition, EdgeCull_Triangle const* t,
                                              EdgeCull_TNode* root_node)
{
    EdgeCull_TLink const box(const_cast<EdgeCull_Triangle*>(t));
    root_node->reset_cursor();
    EdgeCull_TNode* node = root_node->find_next(box.x_min, box.x_max, box.y_min, box.y_max, box.z_min, box.z_max);
    while (node != nullptr) {
        compute_intersection(rendition, t, node->cursor->triangle);
        node->cursor = node->cursor->next;
        node = node->find_next(box.x_min, box.x_max, box.y_min, box.y_max, box.z_min, box.z_max);
    }
}

void compute_crossing(double const& w0, PX_Point const* p, double const& w1, PX_Point const* q, PX_Point& out)
{
    double const k = w0 / (w0 - w1);
    out = PX_Point{static_cast<float>(p->x + (double(q->x) - p->x) * k),
                   static_cast<float>(p->y + (double(q->y) - p->y) * k),
                   static_cast<float>(p->z + (double(q->z) - p->z) * k)};
}

namespace {

// The segment where triangle t crosses the plane; false when it does not.
bool crossing_segment(float wzero, EdgeCull_Triangle const* t, EdgeCull_Plane const& plane, PX_Point out[2])
{
    PX_Point const* const v[3] = {&t->p0, &t->p1, &t->p2};
    int pos[3], neg[3], zero[3];
    double w[3];
    int np = 0, nn = 0, nz = 0;
    for (int i = 0; i < 3; ++i) {
        w[i] = plane.compute_w(wzero, *v[i]);
        if (w[i] > 0)
            pos[np++] = i;
        else if (w[i] < 0)
            neg[nn++] = i;
        else
            zero[nz++] = i;
    }
    if (np == 0 || nn == 0)
        return false;
    int const P = pos[0], N = neg[0];
    compute_crossing(w[P], v[P], w[N], v[N], out[0]);
    if (np == 2)
        compute_crossing(w[pos[1]], v[pos[1]], w[N], v[N], out[1]);
    else if (nn == 2)
        compute_crossing(w[P], v[P], w[neg[1]], v[neg[1]], out[1]);
    else
        out[1] = *v[zero[0]];
    return true;
}

}  // namespace

void EdgeCull_Renderer::compute_intersection(PX_Rendition& rendition, EdgeCull_Triangle const* t,
                                             EdgeCull_Triangle const* u)
{
    PX_Point s[2], r[2];
    if (!crossing_segment(wzero, t, u->plane, s) || !crossing_segment(wzero, u, t->plane, r))
        return;
    float const xs[4] = {s[0].x, s[1].x, r[0].x, r[1].x};
    float const ys[4] = {s[0].y, s[1].y, r[0].y, r[1].y};
    float const spread_x = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    float const spread_y = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    bool const along_y = !(spread_x > spread_y);
    auto key = [along_y](PX_Point const& p) { return along_y ? p.y : p.x; };
    if (key(s[1]) < key(s[0]))
        std::swap(s[0], s[1]);
    if (key(r[1]) < key(r[0]))
        std::swap(r[0], r[1]);
    PX_Point const lower = key(s[0]) >= key(r[0]) ? s[0] : r[0];
    PX_Point const upper = key(s[1]) <= key(r[1]) ? s[1] : r[1];
    if (!(key(upper) > key(lower)))
        return;
    PX_Point const segment[2] = {lower, upper};
    EdgeCull_Draw_2D_Polyline(this, &rendition, 2, segment);
}

// ---- Drawing the result -----------------------------------------------------

void EdgeCull_Renderer::draw_piece(int slot, PX_Rendition const& rendition, EdgeCull_Line const& line, double s,
                                   double e) const
{
    PX_Renderer_Data const& next = *below();
    if (slot == PX_Action::Draw_2DD_Polyline) {
        PX_Point_D const p[2] = {line.point_d_at(s), line.point_d_at(e)};
        PV_Call_Action<PX_Action::Draw_2DD_Polyline>(next, &rendition, 2, p);
        return;
    }
    PX_Point const p[2] = {line.draw_point_at(s), line.draw_point_at(e)};
    if (slot == PX_Action::Draw_DC_Polyline)
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(next, &rendition, 2, p);
    else
        PV_Call_Action<PX_Action::Draw_2D_Polyline>(next, &rendition, 2, p);
}

void EdgeCull_Renderer::display_lines()
{
    for (EdgeCull_Line const* line = lines; line != nullptr; line = line->next) {
        if (line->a0 == 1.0)
            continue;
        PX_Rendition const& r = line->rendition;
        if (use_double_precision || halo_gap == 0) {
            int const slot = use_double_precision ? PX_Action::Draw_2DD_Polyline : PX_Action::Draw_2D_Polyline;
            double from = line->a0;
            for (EdgeCull_Fragment const* f = line->fragments; f != nullptr; f = f->next) {
                draw_piece(slot, r, *line, from, f->start);
                from = f->end;
            }
            draw_piece(slot, r, *line, from, line->a1);
            continue;
        }
        double const h = halo_gap * 100.0 * line->tolerance;
        double from = line->t0 < line->a0 ? line->a0 + h : line->a0;
        for (EdgeCull_Fragment const* f = line->fragments; f != nullptr; f = f->next) {
            double const to = f->start - h;
            if (from < to)
                draw_piece(PX_Action::Draw_2D_Polyline, r, *line, from, to);
            from = f->end + h;
        }
        double const to = line->a1 < line->t1 ? line->a1 - h : line->a1;
        if (from < to)
            draw_piece(PX_Action::Draw_2D_Polyline, r, *line, from, to);
    }
}

void EdgeCull_Renderer::display_hidden_lines(PX_Rendition& rendition)
{
    for (EdgeCull_Line const* line = lines; line != nullptr; line = line->next) {
        if (use_double_precision || halo_gap == 0) {
            rendition.set_color(line->hidden_color);
            int const outer = use_double_precision ? PX_Action::Draw_2DD_Polyline : PX_Action::Draw_2D_Polyline;
            int const inner = use_double_precision ? PX_Action::Draw_2DD_Polyline : PX_Action::Draw_DC_Polyline;
            if (line->invisible()) {
                draw_piece(outer, rendition, *line, 0.0, 1.0);
                continue;
            }
            if (line->a0 != 0.0)
                draw_piece(outer, rendition, *line, 0.0, line->a0);
            for (EdgeCull_Fragment const* f = line->fragments; f != nullptr; f = f->next)
                draw_piece(inner, rendition, *line, f->start, f->end);
            if (line->a1 != 1.0)
                draw_piece(outer, rendition, *line, line->a1, 1.0);
            continue;
        }
        double const h = halo_gap * 100.0 * line->tolerance;
        if (retain_hidden_line_color)
            rendition.set_color(line->rendition.colors().front.rgb);
        if (line->invisible()) {
            draw_piece(PX_Action::Draw_2D_Polyline, rendition, *line, 0.0, 1.0);
            continue;
        }
        if (line->a0 != 0.0 && line->a0 - h > 0)
            draw_piece(PX_Action::Draw_2D_Polyline, rendition, *line, 0.0, line->a0 - h);
        for (EdgeCull_Fragment const* f = line->fragments; f != nullptr; f = f->next)
            if (f->start + h < f->end - h)
                draw_piece(PX_Action::Draw_DC_Polyline, rendition, *line, f->start + h, f->end - h);
        if (line->a1 != 1.0 && line->a1 + h < 1)
            draw_piece(PX_Action::Draw_2D_Polyline, rendition, *line, line->a1 + h, 1.0);
    }
}

void EdgeCull_Renderer::display_markers()
{
    for (EdgeCull_Marker const* m = markers; m != nullptr; m = m->next)
        if (root == nullptr || m->visible(wzero, root))
            PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*below(), &m->rendition, 1, &m->position);
}
