// Clipped 2DI polytriangle members and the edge drawing of strips.
#include "szb_policies.h"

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
// pixel right and up, as one-colour strips.
template <class Draw>
void clipped(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
             PX_RGB32 const* colors, bool one, Draw draw)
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
        int pieces = 0;
        if (!PV_Preclip_2D_Triangle(z, r, widened, triangle, pieces, piece, nullptr, nullptr, nullptr, 0, nullptr,
                                    nullptr, nullptr, nullptr, nullptr) ||
            pieces < 3)
            continue;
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
    }

SZB_CLIPPED(C08_Z00)
SZB_CLIPPED(C08_Z16)
SZB_CLIPPED(C24_Z00)
SZB_CLIPPED(C24_Z16)
SZB_CLIPPED(C32_Z00)
SZB_CLIPPED(C32_Z16)
#undef SZB_CLIPPED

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
