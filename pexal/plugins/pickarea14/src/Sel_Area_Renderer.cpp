#include "pickarea14/Sel_Area_Renderer.h"

#include "pexal/PV_Standard_DC.h"
#include "select/Selection_Actions.h"

#include <vector>

float test_clipped_polyline(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial)
{
    return area_test_polyline(area, count, points, partial);
}

float test_clipped_polytriangle(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial)
{
    return area_test_polytriangle(area, count, points, partial);
}

namespace {

Sel_Area_Renderer* selector_of(PX_Renderer_Data const* owner)
{
    return static_cast<Sel_Area_Renderer*>(const_cast<PX_Renderer_Data*>(owner));
}

Select_Pass_On pass_on(Sel_Area_Renderer* s) { return Select_Pass_On{s, nullptr, nullptr, &s->pass_on_depth}; }

void sel_draw_dc_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* p,
                     PX_RGB32 const* colour)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).dot(rendition, p, colour))
        return;
    Selection_Bracket b(s);
    b.report(area_test_dot(s->area, *p));
}

void sel_draw_dci_dot(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* p,
                      PX_RGB32 const* colour)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).dot(rendition, p, colour))
        return;
    Selection_Bracket b(s);
    PX_Int_Rectangle const& a = s->area;
    if (p->x >= a.left && p->x <= a.right && p->y >= a.bottom && p->y <= a.top)
        b.hit(static_cast<float>(p->z));
    else
        b.miss();
}

void sel_draw_dci_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                           PX_DCI_Point const* points)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    Selection_Bracket b(s);
    if (pass_on(s).polyline(rendition, count, points))
        return;
    Select_Float_Points f(count, points);
    b.report(area_test_polyline(s->area, f.count(), f.get(), s->partial_allowed));
}

// Rounds to integer positions and tests through the selector's own DCI slot.
void sel_draw_dc_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_Point const* points)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).polyline(rendition, count, points))
        return;
    int const n = count > 0 && points != nullptr ? count : 0;
    PX_DCI_Point fixed[64];
    std::vector<PX_DCI_Point> heap;
    PX_DCI_Point* q = fixed;
    if (n > 64) {
        heap.resize(static_cast<size_t>(n));
        q = heap.data();
    }
    for (int i = 0; i < n; ++i)
        q[i] = PX_DCI_Point{select_round(points[i].x), select_round(points[i].y), select_round(points[i].z)};
    PV_Call_Action<PX_Action::Draw_DCI_Polyline>(*owner, rendition, n, static_cast<PX_DCI_Point const*>(q));
}

void sel_draw_dc_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                              PX_Point const* points)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    Selection_Bracket b(s);
    if (pass_on(s).polytriangle(rendition, count, points))
        return;
    b.report(area_test_polytriangle(s->area, count, points, s->partial_allowed));
}

void sel_draw_dci_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                               PX_DCI_Point const* points)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).polytriangle(rendition, count, points))
        return;
    Select_Float_Points f(count, points);
    sel_draw_dc_polytriangle(owner, rendition, f.count(), f.get());
}

void sel_draw_dc_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                         PX_Point const* points, PX_RGB32 const* colours)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).polygon(rendition, count, points, colours))
        return;
    Selection_Bracket b(s);
    b.report(area_test_polygon(s->area, count, points, s->partial_allowed));
}

void sel_draw_dci_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count,
                          PX_DCI_Point const* points, PX_RGB32 const* colours)
{
    Sel_Area_Renderer* const s = selector_of(owner);
    if (pass_on(s).polygon(rendition, count, points, colours))
        return;
    Select_Float_Points f(count, points);
    sel_draw_dc_polygon(owner, rendition, f.count(), f.get(), nullptr);
}

// The geometry of colorized, Gouraud and textured forms goes to the plain
// action of the same coordinate kind.
template <int Target, class F>
struct Plain;
template <int Target, class P, class... Rest>
struct Plain<Target, void (*)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count, P const* points, Rest...)
    {
        PV_Call_Action<Target>(*owner, rendition, count, points);
    }
};

template <int Slot, int Target>
constexpr auto plain_of = &Plain<Target, typename PX_Action_Function<Slot>::type>::call;

using A = PX_Action;
constexpr auto sel_draw_dc_colorized_polyline = plain_of<A::Draw_DC_Colorized_Polyline, A::Draw_DC_Polyline>;
constexpr auto sel_draw_dci_colorized_polyline = plain_of<A::Draw_DCI_Colorized_Polyline, A::Draw_DCI_Polyline>;
constexpr auto sel_draw_dc_gouraud_polyline = plain_of<A::Draw_DC_Gouraud_Polyline, A::Draw_DC_Polyline>;
constexpr auto sel_draw_dci_gouraud_polyline = plain_of<A::Draw_DCI_Gouraud_Polyline, A::Draw_DCI_Polyline>;
constexpr auto sel_draw_dc_textured_polyline = plain_of<A::Draw_DC_Textured_Polyline, A::Draw_DC_Polyline>;
constexpr auto sel_draw_dci_textured_polyline = plain_of<A::Draw_DCI_Textured_Polyline, A::Draw_DCI_Polyline>;
constexpr auto sel_draw_dc_colorized_polytriangle =
    plain_of<A::Draw_DC_Colorized_Polytriangle, A::Draw_DC_Polytriangle>;
constexpr auto sel_draw_dci_colorized_polytriangle =
    plain_of<A::Draw_DCI_Colorized_Polytriangle, A::Draw_DCI_Polytriangle>;
constexpr auto sel_draw_dc_gouraud_polytriangle = plain_of<A::Draw_DC_Gouraud_Polytriangle, A::Draw_DC_Polytriangle>;
constexpr auto sel_draw_dci_gouraud_polytriangle =
    plain_of<A::Draw_DCI_Gouraud_Polytriangle, A::Draw_DCI_Polytriangle>;
constexpr auto sel_draw_dc_textured_polytriangle = plain_of<A::Draw_DC_Textured_Polytriangle, A::Draw_DC_Polytriangle>;
constexpr auto sel_draw_dci_textured_polytriangle =
    plain_of<A::Draw_DCI_Textured_Polytriangle, A::Draw_DCI_Polytriangle>;

template <class F>
struct sel_draw_dc_any_image;
template <class... Rest>
struct sel_draw_dc_any_image<void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Point const* start,
                     PX_Point const* end, Rest...)
    {
        Sel_Area_Renderer* const s = selector_of(owner);
        if (pass_on(s).image(rendition, start, end, false))
            return;
        Selection_Bracket b(s);
        b.report(area_test_image(s->area, *start, *end, s->partial_allowed));
    }
};

template <class F>
struct sel_draw_dci_any_image;
template <class... Rest>
struct sel_draw_dci_any_image<void (*)(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                          Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_DCI_Point const* start,
                     PX_DCI_Point const* end, Rest...)
    {
        Sel_Area_Renderer* const s = selector_of(owner);
        if (pass_on(s).image(rendition, start, end))
            return;
        Selection_Bracket b(s);
        PX_Int_Rectangle const& a = s->area;
        bool const met = s->partial_allowed
                             ? (a.right >= start->x && end->x >= a.left && start->y >= a.bottom && a.top >= end->y)
                             : (start->x >= a.left && a.right >= end->x && a.top >= start->y && end->y >= a.bottom);
        if (met)
            b.hit(static_cast<float>(start->z < end->z ? start->z : end->z));
        else
            b.miss();
    }
};

template <int Slot>
void take_dc_image(Sel_Area_Renderer* s)
{
    s->set_action<Slot>(&sel_draw_dc_any_image<typename PX_Action_Function<Slot>::type>::call);
}

template <int Slot>
void take_dci_image(Sel_Area_Renderer* s)
{
    s->set_action<Slot>(&sel_draw_dci_any_image<typename PX_Action_Function<Slot>::type>::call);
}

void sel_read_dc_any_image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*,
                           PX_Image_Format const*, PX_Shared_Image*)
{
}

void sel_read_dci_any_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                            PX_Image_Format const*, PX_Shared_Image*)
{
}

void sel_clear_drawing_buffer(PX_Renderer_Data const*, PX_Rendition const*) {}
void sel_clear_z_buffer(PX_Renderer_Data const*, PX_Rendition const*) {}

wchar_t const selector_type_area[] = L"Area";

}  // namespace

Sel_Area_Renderer::Sel_Area_Renderer()
{
    auto const local = PX_Option_Enum::Local;
    PX_Option const type(PX_String(L"Selector Type"), local, static_cast<void const*>(selector_type_area));
    PX_Option const area_option(PX_String(L"Selection Area"), local, 0, 100, 0, 100);
    own_option_table().add(type);
    current_option_table().add(type);
    own_option_table().add(area_option);
    m_area_option = current_option_table().add(area_option);

    using A = PX_Action;
    set_action<A::Draw_DC_Dot>(&sel_draw_dc_dot);
    set_action<A::Draw_DCI_Dot>(&sel_draw_dci_dot);
    set_action<A::Draw_DC_Polyline>(&sel_draw_dc_polyline);
    set_action<A::Draw_DCI_Polyline>(&sel_draw_dci_polyline);
    set_action<A::Draw_DC_Colorized_Polyline>(sel_draw_dc_colorized_polyline);
    set_action<A::Draw_DCI_Colorized_Polyline>(sel_draw_dci_colorized_polyline);
    set_action<A::Draw_DC_Gouraud_Polyline>(sel_draw_dc_gouraud_polyline);
    set_action<A::Draw_DCI_Gouraud_Polyline>(sel_draw_dci_gouraud_polyline);
    set_action<A::Draw_DC_Textured_Polyline>(sel_draw_dc_textured_polyline);
    set_action<A::Draw_DCI_Textured_Polyline>(sel_draw_dci_textured_polyline);
    set_action<A::Draw_DC_Polytriangle>(&sel_draw_dc_polytriangle);
    set_action<A::Draw_DCI_Polytriangle>(&sel_draw_dci_polytriangle);
    set_action<A::Draw_DC_Colorized_Polytriangle>(sel_draw_dc_colorized_polytriangle);
    set_action<A::Draw_DCI_Colorized_Polytriangle>(sel_draw_dci_colorized_polytriangle);
    set_action<A::Draw_DC_Gouraud_Polytriangle>(sel_draw_dc_gouraud_polytriangle);
    set_action<A::Draw_DCI_Gouraud_Polytriangle>(sel_draw_dci_gouraud_polytriangle);
    set_action<A::Draw_DC_Textured_Polytriangle>(sel_draw_dc_textured_polytriangle);
    set_action<A::Draw_DCI_Textured_Polytriangle>(sel_draw_dci_textured_polytriangle);
    set_action<A::Draw_DC_Polygon>(&sel_draw_dc_polygon);
    set_action<A::Draw_DCI_Polygon>(&sel_draw_dci_polygon);
    take_dc_image<A::Draw_DC_RGB32_Image>(this);
    take_dc_image<A::Draw_DC_Index8_Image>(this);
    take_dc_image<A::Draw_DC_Depth16_Image>(this);
    take_dc_image<A::Draw_DC_Depth32_Image>(this);
    take_dci_image<A::Draw_DCI_RGB32_Image>(this);
    take_dci_image<A::Draw_DCI_Index8_Image>(this);
    take_dci_image<A::Draw_DCI_Depth16_Image>(this);
    take_dci_image<A::Draw_DCI_Depth32_Image>(this);
    set_action<A::Read_DC_Color_Image>(&sel_read_dc_any_image);
    set_action<A::Read_DC_Depth_Image>(&sel_read_dc_any_image);
    set_action<A::Read_DCI_Color_Image>(&sel_read_dci_any_image);
    set_action<A::Read_DCI_Depth_Image>(&sel_read_dci_any_image);
    set_action<A::Clear_Drawing_Buffer>(&sel_clear_drawing_buffer);
    set_action<A::Clear_Z_Buffer>(&sel_clear_z_buffer);
}

Sel_Area_Renderer::~Sel_Area_Renderer() = default;

int Sel_Area_Renderer::establish_configuration()
{
    int32_t const* a = m_area_option->value().integers();
    if (a != nullptr && m_area_option->value().count() >= 4)
        area = PX_Int_Rectangle{a[0], a[1], a[2], a[3]};
    return 0;
}

extern "C" PX_Renderer_Data* PV_Selector() { return new Sel_Area_Renderer(); }
