// The unshaded clipped polylines of integer screen points (the rendition's
// colour), without and with depth: the frame of decisions, then the clipping
// walk shared with the other clipped members.
#include "szb_clipped_lines.h"

#include "softraster/SZB_Polytriangle.h"
#include "softraster/Software_Z_Buffer.h"

#include "pexal/PV_Line_Type_Painter.h"

namespace {

using namespace szb;

using U_Line = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);

enum class Write { Store, Blend };

// Pixels of a crossing segment in one colour: stored, blended or through the
// mask pen; with depth, tested by the renderer's rule at the step of the
// whole segment.
template <class T, Write W, bool Z16>
struct Uniform_Line {
    Software_Z_Buffer const* z;
    T colour;
    bool pen;
    PX_DCI_Point start{};
    bool along_x = true;
    Depth_Walk depth{0, 0, 0};
    int test = 2;
    bool write = true;

    void segment(PX_DCI_Point const& a, PX_DCI_Point const& b)
    {
        start = a;
        int32_t const dx = b.x - a.x, dy = b.y - a.y;
        along_x = std::abs(dx) >= std::abs(dy);
        if constexpr (Z16) {
            depth = Depth_Walk(a.z, b.z, major_length(dx, dy));
            test = int(z->zbuffer_test);
            write = z->zbuffer_write != 0;
        }
    }
    void pixel(int32_t x, int32_t y)
    {
        int const bx = x - z->origin.x, by = y - z->origin.y;
        if constexpr (Z16) {
            int32_t const k = along_x ? std::abs(x - start.x) : std::abs(y - start.y);
            uint16_t const n = depth.at(k);
            uint16_t* const cell = depth_at(z, bx, by);
            bool const pass = test == 1 ? n < *cell : test == 5 ? n > *cell : n <= *cell;
            if (!pass)
                return;
            if (write)
                *cell = n;
        }
        T* const p = pixel_at<T>(z, bx, by);
        if (pen) {
            if constexpr (std::is_same_v<T, PX_RGB32>)
                z->maskpen(p, int(colour.value));
            else
                z->maskpen(p, colour);
        } else if constexpr (W == Write::Blend) {
            SZB_Blend_Pixel(p, colour);
        } else {
            *p = colour;
        }
    }
    void run(int32_t x, int32_t y, int32_t n)
    {
        int32_t const step = n < 0 ? -1 : 1;
        for (int32_t i = 0; i != n; i += step)
            pixel(x + i, y);
    }
};

bool unshaded_fits(Software_Z_Buffer const* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                   bool rgb)
{
    return z != nullptr && r != nullptr && points != nullptr && count >= 2 && count <= INT_MAX - 2 &&
           z->color_buffer != nullptr && (rgb ? rgb_buffer(z) : index_buffer(z));
}

// The clipping walk: inside runs to the device-coordinate member, crossing
// segments drawn here, a lone last point to the dot.
template <class T, Write W, bool Z16>
void walk_uniform(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, T colour,
                  bool pen, U_Line inside, Dot_Action dot)
{
    PX_Int_Rectangle const clip = clip_to_window(z, r->transform().hard_clip);
    if (clip.left > clip.right || clip.bottom > clip.top)
        return;
    clipped_polyline(
        clip, count, points, Z16, [&](PX_DCI_Point const* p, int n) { inside(z, r, n, p); },
        [&](PX_DCI_Point const* cut, short a, short b) {
            Uniform_Line<T, W, Z16> line{z, colour, pen};
            line.segment(cut[0], cut[1]);
            clip_line(clip, cut[0], cut[1], a, b, line);
        },
        [&] { dot(z, r, points + count - 1, nullptr); });
}

// Without depth: line types (8- and 32-bit), glow, standard routine, masked
// member, anti-aliased member (24- and 32-bit), then the walk.
template <class T, Write W>
void unshaded_z00(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, U_Line self,
                  U_Line masked, U_Line inside, Dot_Action dot, bool line_types)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    if (!unshaded_fits(z, r, count, points, Rgb))
        return;
    if (line_types && line_typed(r)) {
        pv_linetype::DrawPolylineWithLineType(
            r, count, points, [&](PX_Rendition const* piece, int n, PX_DCI_Point const* p) { self(z, piece, n, p); });
        return;
    }
    if constexpr (Rgb) {
        if (glow_passes(z, r, [&](PX_Rendition const* pass) { self(z, pass, count, points); }))
            return;
    }
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_2DI_Polyline(z, r, count, points);
        return;
    }
    // The 32-bit action hands anti-aliased lines on before the mask test, the
    // 24-bit one after it.
    bool const aa = Rgb && antialiased(r);
    if (aa && W == Write::Blend) {
        SZB_2DI_Polyline_C32_AAclipFixed(z, r, count, points);
        return;
    }
    if (masked_hand_over(z, r, [&] { masked(z, r, count, points); }))
        return;
    if (aa) {
        SZB_2DI_Polyline_C32_AAclipFixed(z, r, count, points);
        return;
    }
    T const colour = drawing_value<T>(r);
    walk_uniform<T, W, false>(z, r, count, points, colour, merge(z, r), inside, dot);
}

// With depth: standard routine, the form without depth, the masked colorized
// member (24- and 32-bit), then the walk with depths held to 0..65535.
template <class T, Write W>
void unshaded_z16(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                  U_Line depthless, C_Line masked, U_Line inside, Dot_Action dot)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    if (!unshaded_fits(z, r, count, points, Rgb))
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_2DI_Polyline(z, r, count, points);
        return;
    }
    if (depth_off(r) || !has_depth(z)) {
        depthless(z, r, count, points);
        return;
    }
    if constexpr (Rgb) {
        PX_RGB32 const drawing = face_color(r);
        if (masked_hand_over(z, r, [&] { masked(z, r, count, points, &drawing, true); }))
            return;
    }
    T const colour = drawing_value<T>(r);
    with_held_depths(count, points, [&](PX_DCI_Point const* held) {
        walk_uniform<T, W, true>(z, r, count, held, colour, false, inside, dot);
    });
}

// The clip of a segment drawer's call within the window; false when the call
// cannot draw.
bool drawer_clip(Software_Z_Buffer const* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                 PX_Int_Rectangle& clip)
{
    if (z == nullptr || r == nullptr || ends == nullptr || codes == nullptr || z->color_buffer == nullptr)
        return false;
    clip = clip_to_window(z, r->transform().hard_clip);
    return clip.left <= clip.right && clip.bottom <= clip.top;
}

// The segment drawers in the rendition's clip: one pre-clipped segment whose
// outcodes share no side, in one colour, through the mask pen where it is in
// force.
template <class T, Write W>
void uniform_segment(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                     T colour)
{
    PX_Int_Rectangle clip;
    if (!drawer_clip(z, r, ends, codes, clip) || (codes[0] & codes[1]) != 0)
        return;
    Uniform_Line<T, W, false> line{z, colour, merge(z, r)};
    line.segment(ends[0], ends[1]);
    clip_line(clip, ends[0], ends[1], codes[0], codes[1], line);
}

// The row walk of a crossing segment from its first to its last row.
template <class T, Write W>
void uniform_rows(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                  int first, int last, PX_Clip_Interpolant& ip, int flag, T colour)
{
    PX_Int_Rectangle clip;
    if (!drawer_clip(z, r, ends, codes, clip))
        return;
    Uniform_Line<T, W, false> line{z, colour, merge(z, r)};
    line.segment(ends[0], ends[1]);
    Clipped_Writer<Uniform_Line<T, W, false>> const w{clip, line};
    draw_clipped_line(clip, ends[0], ends[1], codes[0], codes[1], first, last, ip, flag, w);
}

}  // namespace

// Exported segment drawers (the row stride of the 8-bit forms is taken from
// the colour buffer as in the other forms).
void clip_line(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes, int,
               unsigned char index)
{
    uniform_segment<uint8_t, Write::Store>(z, r, ends, codes, index);
}
void clip_line(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
               PX_RGB32 colour)
{
    uniform_segment<PX_RGB32, Write::Store>(z, r, ends, codes, colour);
}
void clip_line32(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                 PX_RGB32 colour)
{
    uniform_segment<PX_RGB32, Write::Blend>(z, r, ends, codes, colour);
}
void draw_clipped_line(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                       int first, int last, PX_Clip_Interpolant& ip, int flag, int, unsigned char index)
{
    uniform_rows<uint8_t, Write::Store>(z, r, ends, codes, first, last, ip, flag, index);
}
void draw_clipped_line(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                       int first, int last, PX_Clip_Interpolant& ip, int flag, int colour)
{
    uniform_rows<PX_RGB32, Write::Store>(z, r, ends, codes, first, last, ip, flag,
                                         PX_RGB32(static_cast<uint32_t>(colour)));
}
void draw_clipped_line32(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* ends, short const* codes,
                         int first, int last, PX_Clip_Interpolant& ip, int flag, int colour)
{
    uniform_rows<PX_RGB32, Write::Blend>(z, r, ends, codes, first, last, ip, flag,
                                         PX_RGB32(static_cast<uint32_t>(colour)));
}

extern "C" {

void SZB_2DI_Polyline_C08_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z00<uint8_t, Write::Store>(z, r, count, points, &SZB_2DI_Polyline_C08_Z00_U, &SZB_2DI_Polyline_C08M_Z00_U,
                                        &SZB_DCI_Polyline_C08_Z00_U, &SZB_DCI_Dot_C08_Z00, true);
}

void SZB_2DI_Polyline_C24_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z00<PX_RGB32, Write::Store>(z, r, count, points, &SZB_2DI_Polyline_C24_Z00_U,
                                         &SZB_2DI_Polyline_C24M_Z00_U, &SZB_DCI_Polyline_C24_Z00_U,
                                         &SZB_DCI_Dot_C24_Z00, false);
}

void SZB_2DI_Polyline_C32_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z00<PX_RGB32, Write::Blend>(z, r, count, points, &SZB_2DI_Polyline_C32_Z00_U,
                                         &SZB_2DI_Polyline_C32M_Z00_U, &SZB_DCI_Polyline_C32_Z00_U,
                                         &SZB_DCI_Dot_C32_Z00, true);
}

void SZB_2DI_Polyline_C08_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z16<uint8_t, Write::Store>(z, r, count, points, &SZB_2DI_Polyline_C08_Z00_U, nullptr,
                                        &SZB_DCI_Polyline_C08_Z16_U, &SZB_DCI_Dot_C08_Z16);
}

void SZB_2DI_Polyline_C24_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z16<PX_RGB32, Write::Store>(z, r, count, points, &SZB_2DI_Polyline_C24_Z00_U,
                                         &SZB_2DI_Polyline_C24M_Z16_C, &SZB_DCI_Polyline_C24_Z16_U,
                                         &SZB_DCI_Dot_C24_Z16);
}

void SZB_2DI_Polyline_C32_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    unshaded_z16<PX_RGB32, Write::Blend>(z, r, count, points, &SZB_2DI_Polyline_C32_Z00_U,
                                         &SZB_2DI_Polyline_C32M_Z16_C, &SZB_DCI_Polyline_C32_Z16_U,
                                         &SZB_DCI_Dot_C32_Z16);
}

}  // extern "C"
