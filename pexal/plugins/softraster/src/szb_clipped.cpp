// Clipped 2DI polytriangle members and the edge drawing of strips.
#include "szb_policies.h"

#include "softraster/SZB_Polytriangle_G.h"
#include "softraster/SZB_Polytriangle_T.h"

#include "szb_texture.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Standard_2D.h"

#include <vector>

namespace {

using namespace szb;

bool inside(PX_Int_Rectangle const& c, PX_DCI_Point const& p)
{
    return p.x >= c.left && p.x <= c.right && p.y >= c.bottom && p.y <= c.top;
}

// A strip wholly inside the clip goes whole to draw(count, points, colours,
// one); any other strip triangle by triangle, each cut to the clip widened one
// pixel right and up, as one-colour strips, or with per_point, as strips with
// the colours of the cut points.
template <class Draw>
void clipped(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
             PX_RGB32 const* colors, bool one, Draw draw, bool per_point = false)
{
    if (count < 3 || points == nullptr || z->color_buffer == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    if (c.left > c.right)
        return;
    bool all_inside = true;
    for (int i = 0; i < count && all_inside; ++i)
        all_inside = inside(c, points[i]);
    if (all_inside) {
        draw(count, points, colors, one);
        return;
    }
    PX_Int_Rectangle const widened{c.left, c.right + 1, c.bottom, c.top + 1};
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point const triangle[3] = {
            {float(points[i].x), float(points[i].y), float(points[i].z)},
            {float(points[i + 1].x), float(points[i + 1].y), float(points[i + 1].z)},
            {float(points[i + 2].x), float(points[i + 2].y), float(points[i + 2].z)}};
        PX_DCI_Point piece[8];
        PX_RGB32 piece_colors[8];
        int pieces = 0;
        if (!PV_Preclip_2D_Triangle(z, r, widened, triangle, pieces, piece, per_point ? colors + i : nullptr,
                                    per_point ? piece_colors : nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                    nullptr, nullptr) ||
            pieces < 3)
            continue;
        if (per_point)
            draw(pieces, piece, piece_colors, false);
        else
            draw(pieces, piece, colors != nullptr ? colors + (one ? 0 : i) : nullptr, true);
    }
}

}  // namespace

#define SZB_CLIPPED(system)                                                                                       \
    void SZB_2DI_Polytriangle_##system##_U(Software_Z_Buffer* z, PX_Rendition const* r, int n,                   \
                                           PX_DCI_Point const* p)                                                \
    {                                                                                                            \
        clipped(z, r, n, p, nullptr, true, [&](int m, PX_DCI_Point const* q, PX_RGB32 const*, bool) {            \
            SZB_DCI_Polytriangle_##system##_U(z, r, m, q);                                                       \
        });                                                                                                      \
    }                                                                                                            \
    void SZB_2DI_Polytriangle_##system##_C(Software_Z_Buffer* z, PX_Rendition const* r, int n,                   \
                                           PX_DCI_Point const* p, PX_RGB32 const* c, bool one)                   \
    {                                                                                                            \
        if (c == nullptr)                                                                                        \
            return;                                                                                              \
        clipped(z, r, n, p, c, one, [&](int m, PX_DCI_Point const* q, PX_RGB32 const* k, bool all) {             \
            SZB_DCI_Polytriangle_##system##_C(z, r, m, q, k, all);                                               \
        });                                                                                                      \
    }                                                                                                            \
    void SZB_2DI_Polytriangle_##system##_G(Software_Z_Buffer* z, PX_Rendition const* r, int n,                   \
                                           PX_DCI_Point const* p, PX_RGB32 const* c)                             \
    {                                                                                                            \
        if (c == nullptr)                                                                                        \
            return;                                                                                              \
        clipped(                                                                                                 \
            z, r, n, p, c, false,                                                                                \
            [&](int m, PX_DCI_Point const* q, PX_RGB32 const* k, bool) {                                         \
                SZB_DCI_Polytriangle_##system##_G(z, r, m, q, k);                                                \
            },                                                                                                   \
            true);                                                                                               \
    }

SZB_CLIPPED(C08_Z00)
SZB_CLIPPED(C08_Z16)
SZB_CLIPPED(C24_Z00)
SZB_CLIPPED(C24_Z16)
SZB_CLIPPED(C32_Z00)
SZB_CLIPPED(C32_Z16)
#undef SZB_CLIPPED

namespace {

// A textured strip wholly inside the clip goes whole to draw(count, points,
// colours, parameters, width); any other strip triangle by triangle, each cut
// to the clip widened one pixel right and up, its pieces carrying the cut
// colours (when given) and first parameters (w 1, width 1).
template <class Draw>
void clipped_textured(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                      PX_RGB32 const* colors, PX_Parameter const* parameters, int width, Draw draw)
{
    if (count < 3 || points == nullptr || parameters == nullptr || width < 1 || z->color_buffer == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    if (c.left > c.right)
        return;
    bool all_inside = true;
    for (int i = 0; i < count && all_inside; ++i)
        all_inside = inside(c, points[i]);
    if (all_inside) {
        draw(count, points, colors, parameters, width);
        return;
    }
    PX_Int_Rectangle const widened{c.left, c.right + 1, c.bottom, c.top + 1};
    float const w[3] = {1.0f, 1.0f, 1.0f};
    for (int i = 0; i + 2 < count; ++i) {
        PX_Point triangle[3];
        PX_Parameter corner_parameters[3];
        for (int j = 0; j < 3; ++j) {
            PX_DCI_Point const& p = points[i + j];
            triangle[j] = PX_Point{float(p.x), float(p.y), float(p.z)};
            corner_parameters[j] = parameters[size_t(i + j) * size_t(width)];
            corner_parameters[j].w = 1.0f;
        }
        PX_DCI_Point piece[8];
        PX_RGB32 piece_colors[8];
        PX_Parameter piece_parameters[8];
        float piece_w[8];
        int pieces = 0;
        if (!PV_Preclip_2D_Triangle(z, r, widened, triangle, pieces, piece, colors != nullptr ? colors + i : nullptr,
                                    colors != nullptr ? piece_colors : nullptr, corner_parameters, 1,
                                    piece_parameters, w, piece_w, nullptr, nullptr) ||
            pieces < 3)
            continue;
        draw(pieces, piece, colors != nullptr ? piece_colors : nullptr, piece_parameters, 1);
    }
}

}  // namespace

// Clipped textured members: the dispatch of the DCI dispatchers over the
// clipped modulated and plain members, which cut and hand pieces to the DCI
// members; strips without depth buffering go to the standard routine.
#define SZB_CLIPPED_TEXTURED(system, rgb, c24)                                                                  \
    void SZB_2DI_Polytriangle_##system##_M(Software_Z_Buffer* z, PX_Rendition const* r, int n,                 \
                                           PX_DCI_Point const* p, PX_RGB32 const* c,                           \
                                           PX_Parameter const* parameters, int width)                          \
    {                                                                                                          \
        clipped_textured(z, r, n, p, c, parameters, width,                                                     \
                         [&](int m, PX_DCI_Point const* q, PX_RGB32 const* k, PX_Parameter const* t, int tw) { \
                             SZB_DCI_Polytriangle_##system##_M(z, r, m, q, k, t, tw);                          \
                         });                                                                                   \
    }                                                                                                          \
    void SZB_2DI_Polytriangle_##system##_P(Software_Z_Buffer* z, PX_Rendition const* r, int n,                 \
                                           PX_DCI_Point const* p, PX_RGB32 const* c,                           \
                                           PX_Parameter const* parameters, int width)                          \
    {                                                                                                          \
        clipped_textured(z, r, n, p, c, parameters, width,                                                     \
                         [&](int m, PX_DCI_Point const* q, PX_RGB32 const* k, PX_Parameter const* t, int tw) { \
                             SZB_DCI_Polytriangle_##system##_P(z, r, m, q, k, t, tw);                          \
                         });                                                                                   \
    }                                                                                                          \
    void SZB_2DI_Polytriangle_##system##_T(Software_Z_Buffer* z, PX_Rendition const* r, int n,                 \
                                           PX_DCI_Point const* p, PX_RGB32 const* c,                           \
                                           PX_Parameter const* parameters, int width, float const* w,          \
                                           PX_Vector const* normals)                                           \
    {                                                                                                          \
        if (n <= 1 || z->color_buffer == nullptr)                                                              \
            return;                                                                                            \
        auto const standard = [&] {                                                                            \
            PV_Standard_Draw_2DI_Textured_Polytriangle(z, r, n, p, c, parameters, width, w, normals);          \
        };                                                                                                     \
        follow_route(                                                                                          \
            textured_route(rgb, c24, false, r, n, c, parameters, width, normals),                              \
            [&] { SZB_Polytriangle_Edges(z, r, n, p); },                                                       \
            [&] { SZB_2DI_Polytriangle_C32_Z16_T(z, r, n, p, c, parameters, width, w, normals); }, standard,    \
            [&] { SZB_2DI_Polytriangle_##system##_M(z, r, n, p, c, parameters, width); },                      \
            [&] { SZB_2DI_Polytriangle_##system##_P(z, r, n, p, c, parameters, width); });                     \
    }

SZB_CLIPPED_TEXTURED(C08_Z16, false, false)
SZB_CLIPPED_TEXTURED(C08A_Z16, false, false)
SZB_CLIPPED_TEXTURED(C24_Z16, true, true)
SZB_CLIPPED_TEXTURED(C32_Z16, true, false)
#undef SZB_CLIPPED_TEXTURED

void SZB_Polytriangle_Edges(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p)
{
    if (n < 2 || p == nullptr)
        return;
    PX_Rendition edges(*r);
    edges.set_advanced_options(r->advanced_options() & 0x7FFu & ~32u);
    z->line_depth_bias = r->face().face_displacement;
    SZB_2DI_Polyline_C24_Z16_U(z, &edges, n, p);
    std::vector<PX_DCI_Point> alternate;
    alternate.reserve(size_t(n + 1) / 2);
    for (int start = 0; start < 2; ++start) {
        alternate.clear();
        for (int i = start; i < n; i += 2)
            alternate.push_back(p[i]);
        SZB_2DI_Polyline_C24_Z16_U(z, &edges, int(alternate.size()), alternate.data());
    }
}

void SZB_Polytriangle_Edges(Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_Point const* p)
{
    with_rounded(n, p, true, [&](PX_DCI_Point const* q) { SZB_Polytriangle_Edges(z, r, n, q); });
}
