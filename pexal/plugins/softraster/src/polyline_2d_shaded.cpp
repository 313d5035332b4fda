// The shaded clipped polylines of integer screen points (colorized and
// Gouraud, every colour kind, mask and depth variant): one frame over the
// variant table.
#include "szb_clipped_lines.h"

#include "softraster/Software_Z_Buffer.h"

namespace {

using namespace szb;

template <Line_Kind K, bool M, bool Z, bool G>
constexpr Line_Kind kind_of(PX_2D_Line<K, M, Z, G> const*)
{
    return K;
}
template <Line_Kind K, bool M, bool Z, bool G>
constexpr bool masked_of(PX_2D_Line<K, M, Z, G> const*)
{
    return M;
}
template <Line_Kind K, bool M, bool Z, bool G>
constexpr bool depth_of(PX_2D_Line<K, M, Z, G> const*)
{
    return Z;
}

// Calls a member of the family with or without the one-colour bool.
inline void call_line(G_Line action, Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                      PX_RGB32 const* c, bool)
{
    action(z, r, n, p, c);
}
inline void call_line(C_Line action, Software_Z_Buffer* z, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                      PX_RGB32 const* c, bool all)
{
    action(z, r, n, p, c, all);
}

template <class P, class Line>
void walk_shaded(Line_Variant<Line> const& v, Software_Z_Buffer* z, PX_Rendition const* r, int count,
                 PX_DCI_Point const* points, PX_RGB32 const* colours, bool one, PX_Int_Rectangle const& clip,
                 PX_Image_Data const* mask);

// The shared frame. colours: per segment (C) or per point (G, one false).
template <class P, class Line>
void shaded_frame(Line_Variant<Line> const& v, Software_Z_Buffer* z, PX_Rendition const* r, int count,
                  PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    constexpr P const* tag = nullptr;
    constexpr Line_Kind K = kind_of(tag);
    constexpr bool Masked = masked_of(tag);
    constexpr bool Z16 = depth_of(tag);
    constexpr bool Gouraud = std::is_same_v<Line, G_Line>;
    auto call = [&](Line action, int n, PX_DCI_Point const* p, PX_RGB32 const* c, bool all) {
        call_line(action, z, r, n, p, c, all);
    };

    if (z == nullptr || r == nullptr || points == nullptr || count < 2 || count > INT_MAX - 2 ||
        z->color_buffer == nullptr)
        return;
    if (K == Line_Kind::C08 ? !index_buffer(z) : !rgb_buffer(z))
        return;
    // A colorized call without colours draws in the rendition's colour.
    PX_RGB32 drawing{};
    if (colours == nullptr) {
        if constexpr (Gouraud) {
            return;
        } else {
            drawing = face_color(r);
            colours = &drawing;
            one = true;
        }
    }
    if constexpr (!Gouraud && K == Line_Kind::C32) {
        if (v.opaque != nullptr && one && colours[0].alpha() == 255) {
            v.opaque(z, r, count, points, colours, true);
            return;
        }
    }
    if (wide_or_patterned(r)) {
        if constexpr (Gouraud)
            PV_Standard_Draw_2DI_Gouraud_Polyline(z, r, count, points, colours);
        else
            PV_Standard_Draw_2DI_Colorized_Polyline(z, r, count, points, colours, one);
        return;
    }
    if (v.masked != nullptr && masked_hand_over(z, r, [&] { call(v.masked, count, points, colours, one); }))
        return;
    if constexpr (Z16) {
        if (depth_off(r) || !has_depth(z)) {
            call(v.depthless, count, points, colours, one);
            return;
        }
    }
    PX_Image_Data const* mask = nullptr;
    if constexpr (Masked) {
        mask = masked_frame(z, r);
        if (mask == nullptr)
            return;
    }
    PX_Int_Rectangle const clip = clip_to_window(z, r->transform().hard_clip);
    if (clip.left > clip.right || clip.bottom > clip.top)
        return;
    with_held_depths(count, points, [&](PX_DCI_Point const* held) {
        walk_shaded<P, Line>(v, z, r, count, held, colours, one, clip, mask);
    });
}

// The clipping walk of the frame: inside runs to the device-coordinate
// member (a wholly inside polyline through the slot where the table says),
// crossing segments through the policy, a lone last point to the dot.
template <class P, class Line>
void walk_shaded(Line_Variant<Line> const& v, Software_Z_Buffer* z, PX_Rendition const* r, int count,
                 PX_DCI_Point const* points, PX_RGB32 const* colours, bool one, PX_Int_Rectangle const& clip,
                 PX_Image_Data const* mask)
{
    constexpr P const* tag = nullptr;
    constexpr Line_Kind K = kind_of(tag);
    constexpr bool Z16 = depth_of(tag);
    constexpr bool Gouraud = std::is_same_v<Line, G_Line>;
    auto call = [&](Line action, int n, PX_DCI_Point const* p, PX_RGB32 const* c, bool all) {
        call_line(action, z, r, n, p, c, all);
    };
    auto colour_of = [&](int i) { return colours + (Gouraud ? i : (one ? 0 : i)); };
    split_polyline(
        clip, count, points,
        [&](int first, int n) {
            if (Z16 && K != Line_Kind::C08 && v.slot && first == 0 && n == count) {
                if constexpr (Gouraud)
                    PV_Call_Action<PX_Action::Draw_DCI_Gouraud_Polyline>(*z, r, n, points, colours);
                else
                    PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polyline>(*z, r, n, points, colours, one);
                return;
            }
            call(v.device, n, points + first, colour_of(first), one);
        },
        [&](int j) {
            PX_DCI_Point cut[2];
            PX_RGB32 cut_colours[2];
            PX_RGB32 const pair[2] = {*colour_of(j), Gouraud ? *colour_of(j + 1) : *colour_of(j)};
            if (!preclip_RGBXYZ(points + j, cut, Gouraud ? pair : nullptr, Gouraud ? cut_colours : nullptr))
                return;
            short const codes[2] = {code_of(clip, cut[0]), code_of(clip, cut[1])};
            if (codes[0] == 0 && codes[1] == 0) {
                call(v.device, 2, cut, Gouraud ? cut_colours : colour_of(j), true);
                return;
            }
            if ((codes[0] & codes[1]) != 0)
                return;
            P policy;
            if constexpr (Gouraud) {
                policy.color_start = cut_colours[0];
                policy.color_end = cut_colours[1];
            } else {
                policy.segment_color = *colour_of(j);
            }
            policy.segment(z, mask, cut[0], cut[1]);
            draw_diagonal_segment(clip, cut, codes, policy);
        },
        [&] { v.dot(z, r, points + count - 1, Gouraud ? colour_of(count - 1) : colour_of(count - 2)); });
}

}  // namespace

// ---- The 24 actions -------------------------------------------------------

#define SZB_SHADED_C(variant, device, dot, depthless, masked, opaque, slot)                                        \
    void SZB_2DI_Polyline_##variant##_C(Software_Z_Buffer* z, PX_Rendition const* r, int count,                     \
                                        PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)              \
    {                                                                                                               \
        static Line_Variant<C_Line> const row{device, dot, depthless, masked, opaque, slot};                       \
        shaded_frame<PX_2D_##variant##_C>(row, z, r, count, points, colours, one);                                 \
    }
#define SZB_SHADED_G(variant, device, dot, depthless, masked, slot)                                                 \
    void SZB_2DI_Polyline_##variant##_G(Software_Z_Buffer* z, PX_Rendition const* r, int count,                     \
                                        PX_DCI_Point const* points, PX_RGB32 const* colours)                        \
    {                                                                                                               \
        static Line_Variant<G_Line> const row{device, dot, depthless, masked, nullptr, slot};                      \
        shaded_frame<PX_2D_##variant##_G>(row, z, r, count, points, colours, false);                               \
    }

extern "C" {

SZB_SHADED_C(C08_Z00, SZB_DCI_Polyline_C08_Z00_C, SZB_DCI_Dot_C08_Z00, nullptr, nullptr, nullptr, false)
SZB_SHADED_G(C08_Z00, SZB_DCI_Polyline_C08_Z00_G, SZB_DCI_Dot_C08_Z00, nullptr, nullptr, false)
SZB_SHADED_C(C08_Z16, SZB_DCI_Polyline_C08_Z16_C, SZB_DCI_Dot_C08_Z16, SZB_2DI_Polyline_C08_Z00_C, nullptr, nullptr,
             false)
SZB_SHADED_G(C08_Z16, SZB_DCI_Polyline_C08_Z16_G, SZB_DCI_Dot_C08_Z16, SZB_2DI_Polyline_C08_Z00_G, nullptr, false)
SZB_SHADED_C(C08M_Z00, SZB_DCI_Polyline_C08M_Z00_C, SZB_DCI_Dot_C08_Z00, nullptr, nullptr, nullptr, false)
SZB_SHADED_G(C08M_Z00, SZB_DCI_Polyline_C08M_Z00_G, SZB_DCI_Dot_C08_Z00, nullptr, nullptr, false)
SZB_SHADED_C(C08M_Z16, SZB_DCI_Polyline_C08M_Z16_C, SZB_DCI_Dot_C08_Z16, SZB_2DI_Polyline_C08M_Z00_C, nullptr,
             nullptr, false)
SZB_SHADED_G(C08M_Z16, SZB_DCI_Polyline_C08M_Z16_G, SZB_DCI_Dot_C08_Z16, SZB_2DI_Polyline_C08M_Z00_G, nullptr, false)

SZB_SHADED_C(C24_Z00, SZB_DCI_Polyline_C24_Z00_C, SZB_DCI_Dot_C24_Z00, nullptr, SZB_2DI_Polyline_C24M_Z00_C, nullptr,
             false)
SZB_SHADED_G(C24_Z00, SZB_DCI_Polyline_C24_Z00_G, SZB_DCI_Dot_C24_Z00, nullptr, SZB_2DI_Polyline_C24M_Z00_G, false)
SZB_SHADED_C(C24_Z16, SZB_DCI_Polyline_C24_Z16_C, SZB_DCI_Dot_C24_Z16, SZB_2DI_Polyline_C24_Z00_C, nullptr, nullptr,
             true)
SZB_SHADED_G(C24_Z16, SZB_DCI_Polyline_C24_Z16_G, SZB_DCI_Dot_C24_Z16, SZB_2DI_Polyline_C24_Z00_G,
             SZB_2DI_Polyline_C24M_Z16_G, true)
SZB_SHADED_C(C24M_Z00, SZB_DCI_Polyline_C24M_Z00_C, SZB_DCI_Dot_C24_Z00, nullptr, nullptr, nullptr, false)
SZB_SHADED_G(C24M_Z00, SZB_DCI_Polyline_C24M_Z00_G, SZB_DCI_Dot_C24_Z00, nullptr, nullptr, false)
SZB_SHADED_C(C24M_Z16, SZB_DCI_Polyline_C24M_Z16_C, SZB_DCI_Dot_C24_Z16, SZB_2DI_Polyline_C24M_Z00_C, nullptr,
             nullptr, true)
SZB_SHADED_G(C24M_Z16, SZB_DCI_Polyline_C24M_Z16_G, SZB_DCI_Dot_C24_Z16, SZB_2DI_Polyline_C24M_Z00_G, nullptr, true)

SZB_SHADED_C(C32_Z00, SZB_DCI_Polyline_C32_Z00_C, SZB_DCI_Dot_C32_Z00, nullptr, SZB_2DI_Polyline_C32M_Z00_C,
             SZB_2DI_Polyline_C24_Z00_C, false)
SZB_SHADED_G(C32_Z00, SZB_DCI_Polyline_C32_Z00_G, SZB_DCI_Dot_C32_Z00, nullptr, SZB_2DI_Polyline_C32M_Z00_G, false)
SZB_SHADED_C(C32_Z16, SZB_DCI_Polyline_C32_Z16_C, SZB_DCI_Dot_C32_Z16, SZB_2DI_Polyline_C32_Z00_C, nullptr,
             SZB_2DI_Polyline_C24_Z16_C, true)
SZB_SHADED_G(C32_Z16, SZB_DCI_Polyline_C32_Z16_G, SZB_DCI_Dot_C32_Z16, SZB_2DI_Polyline_C32_Z00_G,
             SZB_2DI_Polyline_C32M_Z16_G, true)
SZB_SHADED_C(C32M_Z00, SZB_DCI_Polyline_C32M_Z00_C, SZB_DCI_Dot_C32_Z00, nullptr, nullptr, SZB_2DI_Polyline_C24M_Z00_C,
             false)
SZB_SHADED_G(C32M_Z00, SZB_DCI_Polyline_C32M_Z00_G, SZB_DCI_Dot_C32_Z00, nullptr, nullptr, false)
SZB_SHADED_C(C32M_Z16, SZB_DCI_Polyline_C32M_Z16_C, SZB_DCI_Dot_C32_Z16, SZB_2DI_Polyline_C32M_Z00_C, nullptr,
             SZB_2DI_Polyline_C24M_Z16_C, true)
SZB_SHADED_G(C32M_Z16, SZB_DCI_Polyline_C32M_Z16_G, SZB_DCI_Dot_C32_Z16, SZB_2DI_Polyline_C32M_Z00_G, nullptr, true)

}  // extern "C"

#undef SZB_SHADED_C
#undef SZB_SHADED_G
