// 3D polymarkers, markerstrips and text: each visible point (in front of the
// near limit and, for markers, on the kept side of every cutting plane) goes
// on its own to a 2D marker, disc or text action.

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Text.h"

namespace {

// Device points and w of the markers, and their visibility test.
struct Marker_Points {
    pv3d::Scratch<PX_Point> points;
    pv3d::Scratch<float> w;
    PX_Cutting_Plane_Set_Data const* planes = nullptr;
    float limit = 0;

    Marker_Points(PX_Rendition const* rendition, PX_Point_Set_Data const& body)
    {
        int const n = body.count;
        points.reserve(n);
        w.reserve(n);
        if (body.points != nullptr)
            PV_Transform_And_Clip(rendition, n, body.points, points.get(), w.get(), nullptr, nullptr);
        else
            PV_Transform_And_Clip(rendition, n, body.points_d, points.get(), w.get(), nullptr, nullptr);
        PX_Cutting_Plane_Set const& set = rendition->misc().cutting_planes;
        if (set.count() > 0) {
            set->validate_screen_planes(rendition->transform().world_to_device);
            planes = set.data();
        }
        limit = pv3d::w_limit(rendition);
    }

    bool visible(int i) const
    {
        PX_Point const& p = points[i];
        if (!(w[i] > limit) || !pv3d::finite(p))
            return false;
        if (planes != nullptr)
            for (auto* node = planes->first(); node != nullptr && !node->handle.empty(); node = node->next) {
                PX_Plane const& s = node->handle->screen_plane;
                if (!(s.a * p.x + s.b * p.y + s.c * p.z + s.d < 0.0f))
                    return false;
            }
        return true;
    }
};

bool has_points(PX_Point_Set_Data const* body)
{
    return body != nullptr && body->count >= 1 && (body->points != nullptr || body->points_d != nullptr);
}

}  // namespace

void PV_Standard_Draw_3D_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                    PX_Polymarker const* polymarker)
{
    PX_Point_Set_Data const* const body = polymarker != nullptr ? polymarker->data() : nullptr;
    if (!has_points(body))
        return;
    Marker_Points const m(rendition, *body);
    int const weight = rendition->line().line_weight;
    float const r = static_cast<float>((weight - 1) / 2);
    PX_Point const radii{r, r, 0.0f};
    double const full = static_cast<double>(6.2831855f);
    for (int i = 0; i < body->count; ++i) {
        if (!m.visible(i))
            continue;
        if (weight < 2)
            pv3d::call<PX_Action::Draw_2D_Polymarker>(renderer, rendition, 1, &m.points[i]);
        else
            pv3d::call<PX_Action::Draw_2D_Ellipse>(renderer, rendition, &m.points[i], &radii, 0.0, full, 0.0,
                                                   static_cast<PX_RGB32 const*>(nullptr));
    }
}

void PV_Standard_Draw_3D_Markerstrip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                     PX_Markerstrip const* markerstrip)
{
    PX_Vertex_Set_Data const* body = markerstrip != nullptr ? markerstrip->data() : nullptr;
    if (!has_points(body))
        return;
    if (body->vertex_rgb32 == nullptr && body->vertex_rgba != nullptr) {
        PX_Vertex_Set_Data* const w = const_cast<PX_Markerstrip&>(*markerstrip).writeable();
        w->validate_vertex_rgb32(w->count);
        body = w;
    }
    int const n = body->count;
    // The first run of the list: entries up to the first negative one, each a
    // vertex index or its complement. A list that names a vertex outside the
    // points, or has no negative entry within its length, is refused.
    int run = n;
    if (body->connectivity != nullptr) {
        run = -1;
        for (int i = 0; i < body->connectivity_length; ++i) {
            int32_t const e = body->connectivity[i];
            int32_t const v = e >= 0 ? e : ~e;
            if (v >= n)
                return;
            if (e < 0) {
                run = i + 1;
                break;
            }
        }
        if (run < 0)
            return;
    }
    Marker_Points const m(rendition, *body);
    PX_RGB32 const* const colors = body->vertex_rgb32;
    for (int i = 0; i < run; ++i) {
        int v = i;
        if (body->connectivity != nullptr)
            v = body->connectivity[i] >= 0 ? body->connectivity[i] : ~body->connectivity[i];
        if (!m.visible(v))
            continue;
        if (colors != nullptr)
            pv3d::call<PX_Action::Draw_2D_Colorized_Polymarker>(renderer, rendition, 1, &m.points[v], &colors[v], true);
        else
            pv3d::call<PX_Action::Draw_2D_Polymarker>(renderer, rendition, 1, &m.points[v]);
    }
}

void PV_Standard_Draw_3D_Text(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Text const* text)
{
    PX_Text_Data const* const body = text != nullptr ? text->data() : nullptr;
    if (body == nullptr || (body->text == nullptr && body->wide_text == nullptr))
        return;
    PX_Point anchor{};
    float w = 0;
    short code = 0;
    int result;
    // A text with only a double-precision anchor is placed at that anchor.
    if (body->position != nullptr)
        result = PV_Transform_And_Clip(rendition, 1, body->position, &anchor, &w, &code, nullptr);
    else if (body->position_d != nullptr)
        result = PV_Transform_And_Clip(rendition, 1, body->position_d, &anchor, &w, &code, nullptr);
    else
        return;
    if (result == 0 || !(w > pv3d::w_limit(rendition)))
        return;
    if (body->wide_text != nullptr)
        pv3d::call<PX_Action::Draw_2D_Text_Wide>(renderer, rendition, &anchor,
                                                 static_cast<wchar_t const*>(body->wide_text), body->length);
    else
        pv3d::call<PX_Action::Draw_2D_Text>(renderer, rendition, &anchor, static_cast<char const*>(body->text),
                                            body->length);
}
