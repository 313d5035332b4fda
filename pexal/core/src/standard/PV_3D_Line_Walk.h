#pragma once
// The near-limit walk of 3D lines: a line of positions, each in front of or
// behind the near limit, is cut into pieces that lie wholly in front. A piece
// starts at a position in front (or at the cut point of a segment that enters
// from behind) and ends at the last position in front (or at the cut point of
// the segment that leaves toward behind).
//
// The walk is generic over the line: Line provides
//   int size() const;                 number of positions
//   bool behind(int k) const;         position k is at or behind the limit
//   void start();                     begins a new, empty piece
//   void vertex(int k);               appends position k
//   void cut(int front, int behind);  appends the cut point of that segment
//   void finish();                    draws the piece (if it holds two points)

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PV_Standard_2D.h"

#include <type_traits>

namespace pv3d {

template <class Line>
void near_limit_walk(Line& line)
{
    int const n = line.size();
    if (n < 2)
        return;
    int k = 0;
    for (;;) {
        while (line.behind(k) && line.behind(k + 1)) {
            ++k;
            if (k + 1 >= n)
                return;
        }
        line.start();
        if (line.behind(k))
            line.cut(k + 1, k);
        else
            line.vertex(k);
        int j = k + 1;
        while (j < n && !line.behind(j)) {
            line.vertex(j);
            ++j;
        }
        if (j == n) {
            line.finish();
            return;
        }
        line.cut(j - 1, j);
        line.finish();
        k = j;
        if (k + 1 >= n)
            return;
    }
}

// The cut of the segment from front point F (divided, w = wf) to behind point B
// (undivided, w = wb) at the limit: t = (limit - wf) / (wb - wf) and the point
// (F * wf + (B - F * wf) * t) / limit with z = 0. False, with nothing written,
// when there is no finite cut: a limit that is not positive, t outside 0..1 or
// a non-finite result.
inline bool cut_at_limit(PX_Point const& f, PX_Point const& b, float wf, float wb, float limit, PX_Point& out,
                         float& t)
{
    t = (limit - wf) / (wb - wf);
    if (!(limit > 0.0f) || !(t >= 0.0f && t <= 1.0f))
        return false;
    float const inv = 1.0f / limit;
    PX_Point const r{(f.x * wf + (b.x - f.x * wf) * t) * inv, (f.y * wf + (b.y - f.y * wf) * t) * inv, 0.0f};
    if (!finite(r))
        return false;
    out = r;
    return true;
}

inline bool cut_at_limit(PX_Point_D const& f, PX_Point_D const& b, float wf, float wb, float limit, PX_Point_D& out,
                         float& t)
{
    t = (limit - wf) / (wb - wf);
    if (!(limit > 0.0f) || !(t >= 0.0f && t <= 1.0f))
        return false;
    double const inv = 1.0 / static_cast<double>(limit);
    double const fw = wf, tt = t;
    PX_Point_D const r{(f.x * fw + (b.x - f.x * fw) * tt) * inv, (f.y * fw + (b.y - f.y * fw) * tt) * inv, 0.0};
    if (!finite(r))
        return false;
    out = r;
    return true;
}

inline PX_Vector lerp_vector(PX_Vector const& a, PX_Vector const& b, float t)
{
    return PX_Vector{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

template <class P>
inline P lerp_point(P const& a, P const& b, float t)
{
    return P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The polyline actions for 2DW points of either precision: through the cutting
// planes when there are any, else to the 2D (single) or 2DD (double) action.
// Fewer than two points draw nothing.
template <class P>
void plain_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* work, PX_Cutting_Plane_Set const* planes,
                    int m, P const* p)
{
    if (m < 2)
        return;
    if (planes != nullptr)
        PV_Cut_2DW_Polyline(renderer, work, planes, m, p, nullptr, false, nullptr, 1, nullptr, nullptr);
    else if constexpr (std::is_same_v<P, PX_Point>)
        call<PX_Action::Draw_2D_Polyline>(renderer, work, m, p);
    else
        call<PX_Action::Draw_2DD_Polyline>(renderer, work, m, p);
}

template <class P>
void gouraud_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* work, PX_Cutting_Plane_Set const* planes,
                      int m, P const* p, PX_RGB32 const* c)
{
    if (m < 2)
        return;
    if (planes != nullptr)
        PV_Cut_2DW_Polyline(renderer, work, planes, m, p, c, false, nullptr, 1, nullptr, nullptr);
    else if constexpr (std::is_same_v<P, PX_Point>)
        call<PX_Action::Draw_2D_Gouraud_Polyline>(renderer, work, m, p, c);
    else
        call<PX_Action::Draw_2DD_Gouraud_Polyline>(renderer, work, m, p, c);
}

// One colour per segment; one: a single colour for the whole line.
template <class P>
void colorized_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* work,
                        PX_Cutting_Plane_Set const* planes, int m, P const* p, PX_RGB32 const* c, bool one)
{
    if (m < 2)
        return;
    if (planes != nullptr)
        PV_Cut_2DW_Polyline(renderer, work, planes, m, p, c, true, nullptr, 1, nullptr, nullptr);
    else if constexpr (std::is_same_v<P, PX_Point>)
        call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, work, m, p, c, one);
    else
        call<PX_Action::Draw_2DD_Colorized_Polyline>(renderer, work, m, p, c, one);
}

// Normals n and world points wp with their w per point; per_segment: the
// colours c (if any) belong to the segments (cut path only).
template <class P>
void phong_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* work, PX_Cutting_Plane_Set const* planes,
                    int m, P const* p, PX_Vector const* n, PX_RGB32 const* c, bool per_segment, P const* wp,
                    float const* ww)
{
    if (m < 2)
        return;
    if (planes != nullptr)
        PV_Cut_2DW_Polyline(renderer, work, planes, m, p, c, per_segment, nullptr, 0, ww, n);
    else if constexpr (std::is_same_v<P, PX_Point>)
        call<PX_Action::Draw_2D_Phong_Polyline>(renderer, work, m, p, n, c, wp, ww);
    else
        PV_Standard_Draw_2DD_Phong_Polyline(renderer->action(PX_Action::Draw_2DD_Phong_Polyline).owner, work, m, p, n,
                                            c, wp, ww);
}

}  // namespace pv3d
