// Markers at screen points: whole markers inside the window go to the device
// marker actions, markers crossing the window edge are drawn glyph by glyph
// through the 2D actions, and the rest are dropped.

#include "PV_2D_Support.h"

#include "pexal/PV_Marker_Glyph.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Shape.h"

#include <algorithm>
#include <cmath>

using namespace pv2d;

namespace {

// The box a marker reaches around its point, as offsets from the point: the
// marker size on every side, widened to what the glyph really reaches.
struct Reach {
    double left, right, bottom, top;
};

Reach reach(char const* glyph, int size)
{
    PV_Glyph_Extent const e = PV_Marker_Glyph_Extent(glyph);
    double const s = size;
    double const l = std::min<double>(e.left, -1.0), r = std::max<double>(e.right, 1.0);
    double const b = std::min<double>(e.bottom, -1.0), t = std::max<double>(e.top, 1.0);
    return Reach{std::min(s * l, s * r), std::max(s * l, s * r), std::min(s * b, s * t), std::max(s * b, s * t)};
}

template <class P>
void draw_markers(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, P const* points,
                  PX_RGB32 const* colours, bool single, bool colorized)
{
    PX_Marker_Data const& marker = rendition->marker();
    if (marker.marker_symbol == PX_Marker_Symbol_User_Shape) {
        if (PX_Shape_Engine_Data const* engine = marker.marker_shape.engine()) {
            PX_Shape_Color const kind = colorized ? (single ? 0 : 1) : -1;
            engine->draw_2d_polymarker(renderer, rendition, count, points, colorized ? colours : nullptr, kind,
                                       nullptr, 1, nullptr);
        }
        return;
    }
    char const* glyph = PV_Marker_Symbol_Glyph(marker.marker_symbol);
    if (!glyph)
        return;  // a symbol outside the table is refused
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    int const s = marker.marker_size;
    Reach const box = reach(glyph, s);
    bool const standard_box = box.left == -s && box.right == s && box.bottom == -s && box.top == s;
    for (int i = 0; i < count; ++i) {
        P const& p = points[i];
        PX_RGB32 const* colour = colorized ? (single ? &colours[0] : &colours[i]) : nullptr;
        bool inside, overlaps;
        if constexpr (std::is_same_v<P, PX_DCI_Point>) {
            int64_t const x = p.x, y = p.y;
            // Integer offsets: the marker size itself, or the glyph's reach rounded outward.
            int64_t const l = standard_box ? -int64_t(s) : static_cast<int64_t>(std::floor(box.left));
            int64_t const r = standard_box ? int64_t(s) : static_cast<int64_t>(std::ceil(box.right));
            int64_t const b = standard_box ? -int64_t(s) : static_cast<int64_t>(std::floor(box.bottom));
            int64_t const t = standard_box ? int64_t(s) : static_cast<int64_t>(std::ceil(box.top));
            inside = x + l >= clip.left && x + r <= clip.right && y + b >= clip.bottom && y + t <= clip.top;
            overlaps = x + r >= clip.left && x + l <= clip.right && y + t >= clip.bottom && y + b <= clip.top;
        } else {
            float const x = p.x, y = p.y;
            float const l = static_cast<float>(box.left), r = static_cast<float>(box.right);
            float const b = static_cast<float>(box.bottom), t = static_cast<float>(box.top);
            float const L = static_cast<float>(clip.left), R = static_cast<float>(clip.right);
            float const B = static_cast<float>(clip.bottom), T = static_cast<float>(clip.top);
            inside = x + l >= L && x + r <= R && y + b >= B && y + t <= T;
            overlaps = x + r >= L && x + l <= R && y + t >= B && y + b <= T;
        }
        if (inside) {
            if constexpr (std::is_same_v<P, PX_DCI_Point>) {
                if (colorized)
                    call<PX_Action::Draw_DCI_Colorized_Polymarker>(renderer, rendition, 1, &p, colour, true);
                else
                    call<PX_Action::Draw_DCI_Polymarker>(renderer, rendition, 1, &p);
            } else {
                if (colorized)
                    call<PX_Action::Draw_DC_Colorized_Polymarker>(renderer, rendition, 1, &p, colour, true);
                else
                    call<PX_Action::Draw_DC_Polymarker>(renderer, rendition, 1, &p);
            }
        } else if (overlaps) {
            PX_Point const anchor = to_float(p);
            PV_Draw_Marker_Glyph(renderer, rendition, &anchor, glyph, colour, true);
        }
    }
}

} // namespace

void PV_Standard_Draw_2D_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                    PX_Point const* points)
{
    draw_markers(renderer, rendition, count, points, nullptr, false, false);
}

void PV_Standard_Draw_2DI_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                     PX_DCI_Point const* points)
{
    draw_markers(renderer, rendition, count, points, nullptr, false, false);
}

void PV_Standard_Draw_2D_Colorized_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                              int count, PX_Point const* points, PX_RGB32 const* colours, bool single)
{
    draw_markers(renderer, rendition, count, points, colours, single, true);
}

void PV_Standard_Draw_2DI_Colorized_Polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                               int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                                               bool single)
{
    draw_markers(renderer, rendition, count, points, colours, single, true);
}
