#include "select/Selection_Renderer.h"

#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Rendition.h"
#include "select/Selection_Actions.h"
#include "select/Selection_Tests.h"

#include <cmath>
#include <cstring>

namespace {

Selection_Renderer* selector_of(PX_Renderer_Data const* owner)
{
    return static_cast<Selection_Renderer*>(const_cast<PX_Renderer_Data*>(owner));
}

Select_Pass_On pass_on(Selection_Renderer* s) { return Select_Pass_On{s, s->callback, s->callback_data, &s->pass_on_depth}; }

class Bracket : public Selection_Bracket {
public:
    explicit Bracket(Selection_Renderer* s) : Selection_Bracket(s, s->callback, s->callback_data) {}
};

// ---- Mode 0: proximity ------------------------------------------------------

bool outside_circle(Selection_Renderer const* s, int count, PX_Point const* points)
{
    if (s->partial_allowed)
        return false;
    float const r2 = s->selection_proximity * s->selection_proximity;
    for (int i = 0; i < count; ++i) {
        float const dx = points[i].x - s->selection_point.x;
        float const dy = points[i].y - s->selection_point.y;
        if (!(dx * dx + dy * dy <= r2))
            return true;
    }
    return false;
}

void within_radius(Bracket& b, float r, float d)
{
    if (r >= d)
        b.hit(d);
    else
        b.miss();
}

struct Triangle_Context {
    PX_Point const* s;
    float r;
    float best;
};

}  // namespace

void triangle_action(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto* t = static_cast<Triangle_Context*>(context);
    PX_Point const triangle[3] = {*a, *b, *c};
    float const d = prox_test_polytriangle(*t->s, t->r, 3, triangle);
    if (t->r >= d && d < t->best)
        t->best = d;
}

void prox_draw_dc_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* p,
                      PX_RGB32 const* colour)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).dot(rendition, p, colour))
        return;
    Bracket b(s);
    float const dx = p->x - s->selection_point.x;
    float const dy = p->y - s->selection_point.y;
    float const d2 = dx * dx + dy * dy;
    if (d2 < s->selection_proximity * s->selection_proximity)
        b.hit(std::sqrt(d2));
    else
        b.miss();
}

// Polylines and strips: the window pre-check, then the distance within r.
template <float (*Distance)(PX_Point const&, float, int, PX_Point const*)>
void prox_test_points(Selection_Renderer* s, int count, PX_Point const* points)
{
    Bracket b(s);
    if (count < 1 || points == nullptr || outside_circle(s, count, points)) {
        b.miss();
        return;
    }
    float const r = s->selection_proximity;
    within_radius(b, r, Distance(s->selection_point, r, count, points));
}

void prox_draw_dc_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                           PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (!pass_on(s).polyline(rendition, count, points))
        prox_test_points<&prox_test_polyline>(s, count, points);
}

void prox_draw_dc_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                               PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (!pass_on(s).polytriangle(rendition, count, points))
        prox_test_points<&prox_test_polytriangle>(s, count, points);
}

void prox_draw_dc_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_Point const* points, PX_RGB32 const* colours)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polygon(rendition, count, points, colours))
        return;
    Bracket b(s);
    if (count < 3 || points == nullptr || outside_circle(s, count, points)) {
        b.miss();
        return;
    }
    Triangle_Context context{&s->selection_point, s->selection_proximity, select_no_hit};
    PX_Contour_Set contour(count, points, false);
    if (contour.data() != nullptr)
        contour->triangulate(&triangle_action, &context);
    b.report(context.best);
}

static void prox_test_image(Selection_Renderer* s, PX_Point const* start, PX_Point const* end)
{
    Bracket b(s);
    PX_Point const& p = s->selection_point;
    float const r = s->selection_proximity;
    if (!s->partial_allowed) {
        float const dx = std::fmax(p.x - start->x, end->x - p.x);
        float const dy = std::fmax(start->y - p.y, p.y - end->y);
        if (!(std::sqrt(dx * dx + dy * dy) <= r)) {
            b.miss();
            return;
        }
    }
    float gx = 0.0f;
    if (start->x > p.x)
        gx = start->x - p.x;
    else if (p.x > end->x)
        gx = p.x - end->x;
    float gy = 0.0f;
    if (end->y > p.y)
        gy = end->y - p.y;
    else if (p.y > start->y)
        gy = p.y - start->y;
    within_radius(b, r, std::sqrt(gx * gx + gy * gy));
}

// ---- Mode 1: area -----------------------------------------------------------

void area_draw_dc_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* p,
                      PX_RGB32 const* colour)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).dot(rendition, p, colour))
        return;
    Bracket b(s);
    b.report(area_test_dot(s->area, *p));
}

void area_draw_dc_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                           PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polyline(rendition, count, points))
        return;
    Bracket b(s);
    b.report(area_test_polyline(s->area, count, points, s->partial_allowed));
}

void area_draw_dc_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                               PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polytriangle(rendition, count, points))
        return;
    Bracket b(s);
    b.report(area_test_polytriangle(s->area, count, points, s->partial_allowed));
}

void area_draw_dc_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_Point const* points, PX_RGB32 const* colours)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polygon(rendition, count, points, colours))
        return;
    Bracket b(s);
    b.report(area_test_polygon(s->area, count, points, s->partial_allowed));
}

static void area_test_image_action(Selection_Renderer* s, PX_Point const* start, PX_Point const* end)
{
    Bracket b(s);
    b.report(area_test_image(s->area, *start, *end, s->partial_allowed));
}

// ---- Mode 2: polygon --------------------------------------------------------

namespace {

bool region_test(Selection_Renderer const* s, int count, wing** wings)
{
    return intersect_wings(count, wings, s->polygon_wing_count, s->polygon_wings, !s->partial_allowed);
}

float smallest_z(int count, PX_Point const* points)
{
    float v = select_no_hit;
    for (int i = 0; i < count; ++i)
        if (points[i].z < v)
            v = points[i].z;
    return v;
}

// Wings of set 2 over the points, the region test and the release.
bool outline_test(Selection_Renderer const* s, int count, PX_Point const* points, bool closed)
{
    wing** wings = nullptr;
    int const n = create_wings(count, points, closed, 2, &wings);
    bool const result = region_test(s, n, wings);
    free_wings(n, wings);
    return result;
}

}  // namespace

float test_clipped_polygon(Selection_Renderer* selector, int count, PX_Point const* points)
{
    return outline_test(selector, count, points, true) ? smallest_z(count, points) : select_no_hit;
}

void poly_draw_dc_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* p,
                      PX_RGB32 const* colour)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).dot(rendition, p, colour))
        return;
    Bracket b(s);
    wing w;
    w.left_point = w.right_point = w.left_other = w.right_other = p;
    w.left_present = w.right_present = true;
    w.kind = 3;
    w.set_id = 2;
    w.fill_id = 2;
    wing* wings[1] = {&w};
    if (region_test(s, 1, wings))
        b.report(p->z);
    else
        b.miss();
}

void poly_draw_dc_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                           PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polyline(rendition, count, points))
        return;
    Bracket b(s);
    if (outline_test(s, count, points, false))
        b.report(smallest_z(count, points));
    else
        b.miss();
}

void poly_draw_dc_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                               PX_Point const* points)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polytriangle(rendition, count, points))
        return;
    Bracket b(s);
    if (count < 3 || points == nullptr) {
        b.miss();
        return;
    }
    float best = select_no_hit;
    for (int i = 0; i + 2 < count; ++i) {
        float const v = test_clipped_polygon(s, 3, points + i);
        if (!s->partial_allowed && !(v < select_no_hit)) {
            b.miss();
            return;
        }
        if (v < best)
            best = v;
    }
    b.report(best);
}

void poly_draw_dc_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_Point const* points, PX_RGB32 const* colours)
{
    Selection_Renderer* const s = selector_of(owner);
    if (pass_on(s).polygon(rendition, count, points, colours))
        return;
    Bracket b(s);
    b.report(test_clipped_polygon(s, count, points));
}

static void poly_test_image(Selection_Renderer* s, PX_Point const* start, PX_Point const* end)
{
    Bracket b(s);
    float const z = std::fmin(start->z, end->z);
    bool met;
    if (start->y != end->y) {
        PX_Point const corners[4] = {
            {start->x, start->y, 0.0f}, {end->x, start->y, 0.0f}, {end->x, end->y, 0.0f}, {start->x, end->y, 0.0f}};
        met = outline_test(s, 4, corners, true);
    } else {
        PX_Point const line[2] = {*start, *end};
        met = outline_test(s, 2, line, false);
    }
    if (met)
        b.report(z);
    else
        b.miss();
}

// ---- Image slots ------------------------------------------------------------

namespace {

typedef void (*Image_Test)(Selection_Renderer*, PX_Point const*, PX_Point const*);

// One action for an image slot of any pixel format: under a complex clip the
// image rectangle goes to the polytriangle slot as a strip, else the test
// looks at the two corners only.
template <Image_Test Test, class F>
struct Image_Action;
template <Image_Test Test, class... Rest>
struct Image_Action<Test, void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                   PX_Point const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* start,
                     PX_Point const* end, Rest...)
    {
        Selection_Renderer* const s = selector_of(owner);
        if (pass_on(s).image(rendition, start, end, true))
            return;
        Test(s, start, end);
    }
};

template <Image_Test Test, int Slot>
void take_image_slot(Selection_Renderer* s)
{
    s->set_action<Slot>(&Image_Action<Test, typename PX_Action_Function<Slot>::type>::call);
}

template <Image_Test Test>
void take_image_slots(Selection_Renderer* s)
{
    take_image_slot<Test, PX_Action::Draw_DC_RGB32_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_CMYK32_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_Index8_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_Gray8_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_Bitonal_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_Depth16_Image>(s);
    take_image_slot<Test, PX_Action::Draw_DC_Depth32_Image>(s);
}

template <class Dot, class Line, class Strip, class Polygon>
void take_mode_slots(Selection_Renderer* s, Dot dot, Line line, Strip strip, Polygon polygon)
{
    s->set_action<PX_Action::Draw_2D_Dot>(dot);
    s->set_action<PX_Action::Draw_DC_Dot>(dot);
    s->set_action<PX_Action::Draw_2D_Polyline>(line);
    s->set_action<PX_Action::Draw_DC_Polyline>(line);
    s->set_action<PX_Action::Draw_2D_Polytriangle>(strip);
    s->set_action<PX_Action::Draw_DC_Polytriangle>(strip);
    s->set_action<PX_Action::Draw_2D_Polygon>(polygon);
    s->set_action<PX_Action::Draw_DC_Polygon>(polygon);
}

// ---- Integer forwarders and text ----------------------------------------------

// The common start of the integer forwarders: before a mode's tests are taken
// the primitive is a miss; under a complex clip the standard routine draws it
// inside a bracket. True when the forwarder is done.
bool no_tests_yet(Selection_Renderer* s)
{
    if (s->tests_taken)
        return false;
    Bracket b(s);
    b.miss();
    return true;
}

template <class Standard>
bool dci_handled(PX_Renderer_Data const* owner, PX_Rendition const* rendition, Standard standard)
{
    Selection_Renderer* const s = selector_of(owner);
    if (no_tests_yet(s))
        return true;
    if (!select_has_complex_clip(rendition))
        return false;
    Bracket b(s);
    standard();
    return true;
}

void any_draw_dci_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* p,
                      PX_RGB32 const* colour)
{
    if (dci_handled(owner, rendition, [&] { PV_Standard_Draw_DCI_Dot(owner, rendition, p, colour); }))
        return;
    PX_Point const f = select_to_float(*p);
    PV_Call_Action<PX_Action::Draw_DC_Dot>(*owner, rendition, &f, static_cast<PX_RGB32 const*>(nullptr));
}

void any_draw_dci_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                           PX_DCI_Point const* points)
{
    if (dci_handled(owner, rendition, [&] { PV_Standard_Draw_DCI_Polyline(owner, rendition, count, points); }))
        return;
    Select_Float_Points f(count, points);
    PV_Call_Action<PX_Action::Draw_DC_Polyline>(*owner, rendition, f.count(), f.get());
}

void any_draw_dci_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                               PX_DCI_Point const* points)
{
    if (dci_handled(owner, rendition, [&] { PV_Standard_Draw_DCI_Polytriangle(owner, rendition, count, points); }))
        return;
    Select_Float_Points f(count, points);
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*owner, rendition, f.count(), f.get());
}

void any_draw_dci_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_DCI_Point const* points, PX_RGB32 const* colours)
{
    if (dci_handled(owner, rendition,
                    [&] { PV_Standard_Draw_DCI_Polygon(owner, rendition, count, points, colours); }))
        return;
    Select_Float_Points f(count, points);
    PV_Call_Action<PX_Action::Draw_DC_Polygon>(*owner, rendition, f.count(), f.get(),
                                               static_cast<PX_RGB32 const*>(nullptr));
}

template <class F>
struct DCI_Image_Action;
template <class... Rest>
struct DCI_Image_Action<void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                 PX_DCI_Point const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* start,
                     PX_DCI_Point const* end, Rest...)
    {
        if (no_tests_yet(selector_of(owner)))
            return;
        PX_Point const a = select_to_float(*start);
        PX_Point const b = select_to_float(*end);
        PV_Call_Action<PX_Action::Draw_DC_RGB32_Image>(*owner, rendition, &a, &b, 0,
                                                       static_cast<PX_RGB32 const*>(nullptr), 0,
                                                       static_cast<PX_Packing const*>(nullptr));
    }
};

template <int Slot>
void take_dci_image_slot(Selection_Renderer* s)
{
    s->set_action<Slot>(&DCI_Image_Action<typename PX_Action_Function<Slot>::type>::call);
}

// The text's extent box as a polygon through the DC polygon slot. Without a
// font engine there is no extent, and the text is a miss.
template <class Char>
void draw_text_extent(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* at,
                      Char const* text, int count)
{
    Selection_Renderer* const s = selector_of(owner);
    Bracket b(s);
    auto const* const font = dynamic_cast<PX_Font const*>(rendition->text().font);
    PX_Pointer<PX_Font_Engine_Data> engine(font != nullptr ? font->font_engine() : nullptr);
    if (!engine || text == nullptr || at == nullptr) {
        b.miss();
        return;
    }
    PX_Point const origin = select_to_float(*at);
    PX_Point extent[4] = {origin, origin, origin, origin};
    engine->get_text_extent(*rendition, *at, text, count, extent, true, nullptr);
    PV_Call_Action<PX_Action::Draw_DC_Polygon>(*owner, rendition, 4, static_cast<PX_Point const*>(extent),
                                               static_cast<PX_RGB32 const*>(nullptr));
}

void any_draw_2di_text(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* at,
                       char const* text, int count)
{
    if (count == -1 && text != nullptr)
        count = static_cast<int>(std::strlen(text));
    draw_text_extent(owner, rendition, at, text, count);
}

void any_draw_2di_text_wide(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* at,
                            wchar_t const* text, int count)
{
    draw_text_extent(owner, rendition, at, text, count);
}

void any_read_dc_any_image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*,
                           PX_Image_Format const*, PX_Shared_Image*)
{
}

void any_read_dci_any_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                            PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*)
{
}

wchar_t const selector_type_general[] = L"General";

}  // namespace

// ---- The selector -------------------------------------------------------------

Selection_Renderer::Selection_Renderer()
{
    PX_Option_Table& own = own_option_table();
    PX_Option_Table& current = current_option_table();
    auto add = [&](PX_Option const& option) {
        own.add(option);
        return current.add(option);
    };
    auto const local = PX_Option_Enum::Local;
    void const* const none = nullptr;
    add(PX_Option(PX_String(L"Selector Type"), local, static_cast<void const*>(selector_type_general)));
    m_mode_option = add(PX_Option(PX_String(L"Selection Mode"), local, 0));
    m_proximity_option = add(PX_Option(PX_String(L"Selection Proximity"), local, 0.0f));
    m_point_option = add(PX_Option(PX_String(L"Selection Point"), local, 0.0f, 0.0f, 0.0f));
    m_area_option = add(PX_Option(PX_String(L"Selection Area"), local, 0, 100, 0, 100));
    m_count_option = add(PX_Option(PX_String(L"Selection Count"), local, 0));
    m_points_option = add(PX_Option(PX_String(L"Selection Points"), local, none));
    m_polygon_flag_option = add(PX_Option(PX_String(L"Selection Polygon Flag"), local, true));
    m_callback_option = add(PX_Option(PX_String(L"Selection Callback Func"), local, none));
    m_callback_data_option = add(PX_Option(PX_String(L"Selection Callback Data"), local, none));
    m_setup_option = add(PX_Option(PX_String(L"Selection Pldr Setup Func"), local,
                                   reinterpret_cast<void const*>(&SelectionPldrSetup)));
    m_this_option = add(PX_Option(PX_String(L"Selection Get this"), local, static_cast<void const*>(this)));

    set_action<PX_Action::Draw_3D_Shell>(&PV_Standard_Draw_3D_Shell);
    set_action<PX_Action::Draw_3D_Lattice>(&PV_Standard_Draw_3D_Lattice);
    set_action<PX_Action::Draw_3D_Tristrip>(&PV_Standard_Draw_3D_Tristrip);
    set_action<PX_Action::Draw_3D_Linestrip>(&PV_Standard_Draw_3D_Linestrip);
    set_action<PX_Action::Draw_3D_Markerstrip>(&PV_Standard_Draw_3D_Markerstrip);
    set_action<PX_Action::Draw_3D_Polytriangle>(&PV_Standard_Draw_3D_Polytriangle);
    set_action<PX_Action::Draw_3D_Polyline>(&PV_Standard_Draw_3D_Polyline);
    set_action<PX_Action::Draw_3D_Polymarker>(&PV_Standard_Draw_3D_Polymarker);
    set_action<PX_Action::Draw_3D_Polygon>(&PV_Standard_Draw_3D_Polygon);
    set_action<PX_Action::Draw_3D_Text>(&PV_Standard_Draw_3D_Text);

    set_action<PX_Action::Draw_2DI_Dot>(&any_draw_dci_dot);
    set_action<PX_Action::Draw_DCI_Dot>(&any_draw_dci_dot);
    set_action<PX_Action::Draw_2DI_Polyline>(&any_draw_dci_polyline);
    set_action<PX_Action::Draw_DCI_Polyline>(&any_draw_dci_polyline);
    set_action<PX_Action::Draw_2DI_Polytriangle>(&any_draw_dci_polytriangle);
    set_action<PX_Action::Draw_DCI_Polytriangle>(&any_draw_dci_polytriangle);
    set_action<PX_Action::Draw_2DI_Polygon>(&any_draw_dci_polygon);
    set_action<PX_Action::Draw_DCI_Polygon>(&any_draw_dci_polygon);
    take_dci_image_slot<PX_Action::Draw_DCI_RGB32_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_CMYK32_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_Index8_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_Gray8_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_Bitonal_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_Depth16_Image>(this);
    take_dci_image_slot<PX_Action::Draw_DCI_Depth32_Image>(this);
    set_action<PX_Action::Draw_2DI_Text>(&any_draw_2di_text);
    set_action<PX_Action::Draw_2DI_Text_Wide>(&any_draw_2di_text_wide);
    set_action<PX_Action::Read_DC_Color_Image>(&any_read_dc_any_image);
    set_action<PX_Action::Read_DC_Depth_Image>(&any_read_dc_any_image);
    set_action<PX_Action::Read_DCI_Color_Image>(&any_read_dci_any_image);
    set_action<PX_Action::Read_DCI_Depth_Image>(&any_read_dci_any_image);
}

Selection_Renderer::~Selection_Renderer() { release_polygon(); }

void Selection_Renderer::release_polygon()
{
    free_wings(polygon_wing_count, polygon_wings);
    delete[] polygon_points;
    polygon_wings = nullptr;
    polygon_points = nullptr;
    polygon_wing_count = 0;
}

namespace {

template <class T>
T first_of(T const* values, T fallback)
{
    return values != nullptr ? values[0] : fallback;
}

}  // namespace

int Selection_Renderer::establish_configuration()
{
    release_polygon();
    mode = first_of(m_mode_option->value().integers(), 0);
    callback = reinterpret_cast<void (*)(void*)>(
        const_cast<void*>(first_of(m_callback_option->value().pointers(), static_cast<void const*>(nullptr))));
    callback_data =
        const_cast<void*>(first_of(m_callback_data_option->value().pointers(), static_cast<void const*>(nullptr)));

    switch (mode) {
    case 0: {
        float const* p = m_point_option->value().floats();
        if (p != nullptr && m_point_option->value().count() >= 3)
            selection_point = PX_Point{p[0], p[1], p[2]};
        selection_proximity = first_of(m_proximity_option->value().floats(), 0.0f);
        take_mode_slots(this, &prox_draw_dc_dot, &prox_draw_dc_polyline, &prox_draw_dc_polytriangle,
                        &prox_draw_dc_polygon);
        take_image_slots<&prox_test_image>(this);
        tests_taken = true;
        break;
    }
    case 1: {
        int32_t const* a = m_area_option->value().integers();
        if (a != nullptr && m_area_option->value().count() >= 4)
            area = PX_Int_Rectangle{a[0], a[1], a[2], a[3]};
        take_mode_slots(this, &area_draw_dc_dot, &area_draw_dc_polyline, &area_draw_dc_polytriangle,
                        &area_draw_dc_polygon);
        take_image_slots<&area_test_image_action>(this);
        tests_taken = true;
        break;
    }
    case 2: {
        int const count = first_of(m_count_option->value().integers(), 0);
        auto const* source = static_cast<PX_Point const*>(
            first_of(m_points_option->value().pointers(), static_cast<void const*>(nullptr)));
        bool const closed = first_of(m_polygon_flag_option->value().booleans(), true);
        if (count >= 1 && source != nullptr) {
            polygon_points = new PX_Point[static_cast<size_t>(count)];
            std::memcpy(polygon_points, source, sizeof(PX_Point) * static_cast<size_t>(count));
            polygon_wing_count = create_wings(count, polygon_points, closed, 1, &polygon_wings);
        }
        take_mode_slots(this, &poly_draw_dc_dot, &poly_draw_dc_polyline, &poly_draw_dc_polytriangle,
                        &poly_draw_dc_polygon);
        take_image_slots<&poly_test_image>(this);
        tests_taken = true;
        break;
    }
    default:
        break;
    }
    return 0;
}

void Selection_Renderer::PldrSetup(SelectionPldrSetupData* data)
{
    if (data == nullptr)
        return;
    area = data->area;
    callback_data = data->callback_data;
    callback = data->callback;
}

extern "C" void SelectionPldrSetup(Selection_Renderer* selector, SelectionPldrSetupData* data)
{
    if (selector != nullptr)
        selector->PldrSetup(data);
}

extern "C" PX_Renderer_Data* PV_Selector() { return new Selection_Renderer(); }
