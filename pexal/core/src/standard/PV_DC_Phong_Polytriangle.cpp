// Lit (Phong) triangle strips in device coordinates: the edges carry colours,
// normals, positions and w from row to row and the spans are lit per pixel by
// the lit span rasteriser.

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"
#include "PV_DC_Support.h"
#include "PV_Shade_Support.h"

using namespace pv_shade;

namespace {

struct Piece_Context {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
};

// A clip piece: drawn flat in the front colour.
void draw_piece(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto const* k = static_cast<Piece_Context const*>(context);
    PX_Point const p[3] = {*a, *b, *c};
    call<PX_Action::Draw_DC_Polytriangle>(k->renderer, k->rendition, 3, static_cast<PX_Point const*>(p));
}

void draw_clipped(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points)
{
    PX_Transform_Data const& t = rendition->transform();
    PX_Contour_Set const clip = PV_Shift_Contour_Set(t.shift.x, t.shift.y, t.complex_clip);
    if (clip.empty())
        return;
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    Piece_Context k{renderer, &copy};
    for (int i = 0; i + 2 < count; ++i) {
        PX_Contour_Set const triangle(3, points + i, false);
        PX_Pointer<PX_Contour_Set_Data> const piece(clip->process(PX_Contour_Operation{0}, triangle.data()));
        if (!piece || piece->contour_count <= 0)
            continue;
        piece->triangulate(&draw_piece, &k);
    }
}

}  // namespace

void PV_Standard_Draw_DC_Phong_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                            int count, PX_Point const* points, PX_Vector const* normals,
                                            PX_RGB32 const* colours, PX_Point const* positions, float const* w)
{
    if (count < 3 || points == nullptr || normals == nullptr || rendition == nullptr)
        return;
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polytriangle(renderer, rendition, count, points, colours, PX_Shape_Color(3), nullptr, 0, w,
                                     normals);
        return;
    }
    pv_dc::rounded_strip_or_hatch(renderer, rendition, count, points, colours,
                                  [&](PX_Rendition const* copy, PX_DCI_Point const* rounded) {
                                      Strip_Space space(count);
                                      space.complete(*rendition, count, points, positions, w,
                                                     rendition->misc().parameter_flags != 0);
                                      call<PX_Action::Draw_DCI_Phong_Polytriangle>(
                                          renderer, copy, count, rounded, normals, colours, positions, w);
                                  });
}

void PV_Standard_Draw_DCI_Phong_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                             int count, PX_DCI_Point const* points, PX_Vector const* normals,
                                             PX_RGB32 const* colours, PX_Point const* positions, float const* w)
{
    if (count < 3 || points == nullptr || normals == nullptr || rendition == nullptr)
        return;
    PX_Face_Pattern const pattern = rendition->face_pattern();
    if (PX_Shape_Engine_Data const* engine = pv_dc::fill_engine(rendition)) {
        engine->draw_2d_polytriangle(renderer, rendition, count, points, colours, PX_Shape_Color(3), nullptr, 0, w,
                                     normals);
        return;
    }
    bool const has_clip = !rendition->transform().complex_clip.empty();
    Scratch<PX_Point, 64> floats(count);
    for (int i = 0; i < count; ++i)
        floats[i] = PX_Point{float(points[i].x), float(points[i].y), float(points[i].z)};
    if (pattern == PX_Face_Pattern_User_Hatch || has_clip) {
        if (!has_clip)
            call<PX_Action::Draw_DC_Phong_Polytriangle>(renderer, rendition, count,
                                                        static_cast<PX_Point const*>(floats.get()), normals, colours,
                                                        positions, w);
        else
            draw_clipped(renderer, rendition, count, floats.get());
        return;
    }

    PX_Fill_Pattern bits;  // held for the call
    PX_Span_Data data;
    if (!pv_dc::face_span_data(renderer, *rendition, 0, bits, data))
        return;  // a face pattern code outside the tables

    uint32_t const flags = rendition->misc().parameter_flags;
    Strip_Space space(count);
    space.complete(*rendition, count, floats.get(), positions, w, flags != 0);

    Walk_Setup setup;
    setup.first_attribute = Position_X;
    setup.last_attribute = Normal_Z + 1;
    setup.perspective = flags != 0;
    setup.perspective_attribute[Position_X] = setup.perspective_attribute[Position_Y] =
        setup.perspective_attribute[Position_Z] = (flags & 4u) != 0;
    setup.divide = true;
    setup.depth_offset = rendition->face().face_displacement;
    setup.last_row = rendition->transform().hard_clip.top;

    PX_RGB32 const front = rendition->colors().front.rgb;
    Span_Batch batch(PV_Rasterize_DC_Spans_C24_R, renderer, rendition, &data);
    for (int i = 0; i + 2 < count; ++i) {
        Tri_Vertex v[3];
        for (int j = 0; j < 3; ++j) {
            int const n = i + j;
            Tri_Vertex& t = v[j];
            set_point_colour_position(t, points[n], colours != nullptr ? colours[n] : front, positions[n]);
            set_normal(t, normals[n]);
            t.w = setup.perspective && w != nullptr ? w[n] : 0.0f;
        }
        Tri_Vertex const *low, *middle, *high;
        sort_triangle(&v[0], &v[1], &v[2], low, middle, high);
        if (int64_t(high->y) - low->y <= 0)
            continue;
        auto position = [](Tri_Vertex const* t) {
            return PX_Point{t->attribute[Position_X], t->attribute[Position_Y], t->attribute[Position_Z]};
        };
        data.normal = face_normal(position(low), position(middle), position(high));
        walk_triangle(*low, *middle, *high, setup, [&](int row, Edge const& left, Edge const& right) {
            PX_Span& s = batch.next(row);
            left.fill(s.start, setup);
            right.fill(s.end, setup);
            batch.after();
        });
        batch.flush();  // a batch never holds spans of two triangles
    }
}
