// 3D polytriangles: a strip wholly inside goes to the device-coordinate
// action, stretches in front of the near limit go as sub-strips to the 2D
// action, and triangles that reach behind the limit (or all, under cutting
// planes) are handled one by one.

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Point_Set.h"

namespace {

template <class P, class In>
void draw_polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                       PX_Cutting_Plane_Set const* planes, int n, In const* in)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    pv3d::Scratch<P> points;
    pv3d::Scratch<float> ws;
    pv3d::Scratch<short> codes;
    P* const p = points.reserve(n);
    float* const w = ws.reserve(n);
    short* const c = codes.reserve(n);
    int const result = PV_Transform_And_Clip(rendition, n, in, p, w, c, nullptr);
    if constexpr (single)
        if (planes == nullptr && result == n && n >= 3) {
            pv3d::call<PX_Action::Draw_DC_Polytriangle>(renderer, rendition, n, p);
            return;
        }
    if (result == 0 || n < 3)
        return;
    int const last = n - 3;  // index of the last triangle
    auto rejected = [c](int k) { return (c[k] & c[k + 1] & c[k + 2]) != 0; };
    auto reaches = [c](int k) { return ((c[k] | c[k + 1] | c[k + 2]) & pv3d::Behind) != 0; };
    auto clipped = [&](int k, PX_Cutting_Plane_Set const* set) {
        PV_Draw_Clipped_2DW_Triangle(renderer, rendition, set, &p[k], &p[k + 1], &p[k + 2], w[k], w[k + 1], w[k + 2],
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr,
                                     nullptr);
    };
    auto sub_strip = [&](int k, int count) {
        if constexpr (single)
            pv3d::call<PX_Action::Draw_2D_Polytriangle>(renderer, rendition, count, &p[k]);
        else
            pv3d::call<PX_Action::Draw_2DD_Polytriangle>(renderer, rendition, count, &p[k]);
    };
    int k = 0;
    for (;;) {
        while (rejected(k)) {
            if (k == last)
                return;
            ++k;
        }
        if (planes != nullptr) {
            for (; k <= last; ++k) {
                if (rejected(k))
                    continue;
                if (reaches(k))
                    clipped(k, nullptr);
                else
                    PV_Cut_2DW_Triangle(renderer, rendition, planes, &p[k], &p[k + 1], &p[k + 2], w[k], w[k + 1],
                                        w[k + 2], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr,
                                        nullptr, nullptr);
            }
            return;
        }
        while (reaches(k) && !rejected(k)) {
            clipped(k, nullptr);
            if (k == last)
                return;
            ++k;
        }
        if (reaches(k))
            continue;  // trivially rejected: skip on
        int b = k + 3;
        while (b < n && (c[b] & pv3d::Behind) == 0)
            ++b;
        if (b == n) {
            sub_strip(k, n - k);
            return;
        }
        sub_strip(k, b - k);
        k = b - 2;
    }
}

}  // namespace

void PV_Standard_Draw_3D_Polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                      PX_Polytriangle const* polytriangle)
{
    PX_Point_Set_Data const* const body = polytriangle != nullptr ? polytriangle->data() : nullptr;
    if (body == nullptr || body->count < 2 || (body->points == nullptr && body->points_d == nullptr))
        return;
    PX_Rendition const hold(*rendition);  // keeps the body alive for the call
    PX_Cutting_Plane_Set const& set = rendition->misc().cutting_planes;
    PX_Cutting_Plane_Set const* planes = nullptr;
    if (set.count() > 0) {
        set->validate_screen_planes(rendition->transform().world_to_device);
        planes = &set;
    }
    if (body->points != nullptr)
        draw_polytriangle<PX_Point>(renderer, rendition, planes, body->count, body->points);
    else
        draw_polytriangle<PX_Point_D>(renderer, rendition, planes, body->count, body->points_d);
}
