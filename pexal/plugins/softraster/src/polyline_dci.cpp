// Device-coordinate polylines: the action frame, the uniform-colour entries,
// the per-primitive-colour members with and without depth and the Gouraud
// members, all over the one-pixel walk.
#include "szb_lines.h"

#include "pexal/PV_Line_Type_Painter.h"

namespace {

using namespace szb;

using U_Action = void (*)(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*);

// Hands each dash piece of the rendition's line type to the action.
template <U_Action Action>
void SZB_DCI_Linetype_Polyline(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    pv_linetype::DrawPolylineWithLineType(r, count, points, [&z](PX_Rendition const* piece, int n,
                                                                 PX_DCI_Point const* p) { Action(z, piece, n, p); });
}

enum class Buffer { Index, RGB };

bool fits(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points, Buffer b, bool depths)
{
    if (!line_fits(z, count, points, depths))
        return false;
    if (depths && !has_depth(z))
        return false;
    return b == Buffer::Index ? index_buffer(z) : rgb_buffer(z);
}

// Whether the Z16 members draw with depth (test D): the rendition asks for it
// and the renderer has a depth buffer.
bool with_depth(Software_Z_Buffer const* z, PX_Rendition const* r) { return !depth_off(r) && has_depth(z); }

// ---- Pixel writes -----------------------------------------------------------

// Visitor over the walk that writes each pixel through write(x, y, k).
template <class Write>
struct Each_Pixel {
    Write write;
    void pixel(int32_t x, int32_t y, int32_t k) { write(x, y, k); }
    void run(int32_t x, int32_t y, int32_t count, int32_t k) { each_run_pixel(*this, x, y, count, k); }
};
template <class Write>
Each_Pixel<Write> each_pixel(Write w)
{
    return Each_Pixel<Write>{w};
}

// Visitor writing runs as blocks by fill(first pixel, count) (east order).
template <class T, class Single, class Fill>
struct Block_Writer {
    Software_Z_Buffer const* z;
    Single single;
    Fill fill;
    void pixel(int32_t x, int32_t y, int32_t) { single(pixel_at<T>(z, x, y)); }
    void run(int32_t x, int32_t y, int32_t count, int32_t)
    {
        if (count > 0)
            fill(pixel_at<T>(z, x, y), count);
        else if (count < 0)
            fill(pixel_at<T>(z, x + count + 1, y), -count);
    }
};
template <class T, class Single, class Fill>
Block_Writer<T, Single, Fill> block_writer(Software_Z_Buffer const* z, Single s, Fill f)
{
    return Block_Writer<T, Single, Fill>{z, s, f};
}

// Blend of Part formula: old + floor((new - old) * w / 256), alpha 255.
inline void blend(PX_RGB32* p, PX_RGB32 c, int32_t w)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t const s = int32_t((c.value >> shift) & 0xFFu), d = int32_t((p->value >> shift) & 0xFFu);
        out |= (static_cast<uint32_t>(d + (((s - d) * w) >> 8)) & 0xFFu) << shift;
    }
    p->value = out;
}

PX_RGB32 colour_of(PX_RGB32 const* colours, bool one, int i) { return colours[one ? 0 : i]; }

// ---- Per-primitive colours without depth ------------------------------------

// Walks every segment with its colour, then the last point: begin(colour)
// prepares a segment, visitor writes its pixels, last(x, y) the last point.
template <class Begin, class Visitor, class Last>
void colour_walk(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                 bool one, Begin begin, Visitor& v, Last last)
{
    for (int i = 0; i + 1 < count; ++i) {
        if (!one || i == 0)
            begin(colour_of(colours, one, i));
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    last(l.x, l.y);
}

void draw_c24(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    PX_RGB32 colour{};
    auto v = block_writer<PX_RGB32>(
        z, [&](PX_RGB32* p) { *p = colour; }, [&](PX_RGB32* p, int n) { fill_words(p, n, colour.value); });
    colour_walk(z, count, points, colours, one, [&](PX_RGB32 c) { colour = c; }, v,
                [&](int x, int y) { *pixel_at<PX_RGB32>(z, x, y) = colour; });
}

void draw_c32(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    PX_RGB32 colour{};
    int32_t w = 0;
    auto v = block_writer<PX_RGB32>(
        z, [&](PX_RGB32* p) { blend(p, colour, w); },
        [&](PX_RGB32* p, int n) {
            for (int k = 0; k < n; ++k)
                blend(p + k, colour, w);
        });
    colour_walk(
        z, count, points, colours, one,
        [&](PX_RGB32 c) {
            colour = c;
            w = alphaTable[c.alpha()];
        },
        v, [&](int x, int y) { blend(pixel_at<PX_RGB32>(z, x, y), colour, w); });
}

void draw_c24mc(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    PX_RGB32 colour{};
    auto pen = [&](PX_RGB32* p) { z->maskpen(p, int(colour.value)); };
    auto v = block_writer<PX_RGB32>(z, pen, [&](PX_RGB32* p, int n) {
        for (int k = 0; k < n; ++k)
            pen(p + k);
    });
    colour_walk(z, count, points, colours, one, [&](PX_RGB32 c) { colour = c; }, v,
                [&](int x, int y) { pen(pixel_at<PX_RGB32>(z, x, y)); });
}

void draw_c08(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    Ditherer d{};
    unsigned char const unused = 0;
    auto put = [&](int x, int y, int32_t) {
        uint8_t* const p = pixel_at<uint8_t>(z, x, y);
        *p = d.pick(threshold(matrix_row(y), p));
    };
    auto v = each_pixel(put);
    colour_walk(z, count, points, colours, one, [&](PX_RGB32 c) { d.setup(&z->color_cube, unused, c); }, v,
                [&](int x, int y) { put(x, y, 0); });
}

// ---- Per-primitive colours with depth ----------------------------------------

// Walks with depth: pass(d, stored) decides, write(pixel, x, y) colours, and
// the depth is stored when store_depth; the last point is tested
// less-or-equal and written by last(x, y).
template <class T, class Begin, class Pass, class Write, class Last>
void depth_walk(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours,
                bool one, bool store_depth, Begin begin, Pass pass, Write write, Last last)
{
    for (int i = 0; i + 1 < count; ++i) {
        if (!one || i == 0)
            begin(colour_of(colours, one, i));
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        Depth_Walk const depth(a.z, b.z, major_length(b.x - a.x, b.y - a.y));
        auto v = each_pixel([&](int32_t x, int32_t y, int32_t k) {
            uint16_t* const cellp = depth_at(z, x, y);
            uint16_t const d = depth.at(k);
            if (!pass(d, *cellp))
                return;
            write(pixel_at<T>(z, x, y), x, y);
            if (store_depth)
                *cellp = d;
        });
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    uint16_t* const cellp = depth_at(z, l.x, l.y);
    if (l.z <= int32_t(*cellp)) {
        *cellp = static_cast<uint16_t>(l.z);
        last(pixel_at<T>(z, l.x, l.y), l.x, l.y);
    }
}

template <bool Blend>
void draw_rgb_z16(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    PX_RGB32 colour{};
    int32_t w = 256;
    PX_Comparison const test = z->zbuffer_test;
    auto begin = [&](PX_RGB32 c) {
        colour = c;
        w = alphaTable[c.alpha()];
    };
    auto write = [&](PX_RGB32* p, int, int) {
        if constexpr (Blend)
            blend(p, colour, w);
        else
            *p = colour;
    };
    auto last = [&](PX_RGB32* p, int, int) { *p = colour; };
    bool const store = z->zbuffer_write != 0;
    // One loop per comparison.
    switch (test) {
    case 1:
        depth_walk<PX_RGB32>(z, count, points, colours, one, store, begin,
                             [](uint16_t d, uint16_t s) { return d < s; }, write, last);
        break;
    case 5:
        depth_walk<PX_RGB32>(z, count, points, colours, one, store, begin,
                             [](uint16_t d, uint16_t s) { return d > s; }, write, last);
        break;
    default:
        depth_walk<PX_RGB32>(z, count, points, colours, one, store, begin,
                             [](uint16_t d, uint16_t s) { return d <= s; }, write, last);
    }
}

void draw_c08_z16(Software_Z_Buffer* z, int count, PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)
{
    Ditherer d{};
    unsigned char const unused = 0;
    auto write = [&](uint8_t* p, int, int y) { *p = d.pick(threshold(matrix_row(y), p)); };
    depth_walk<uint8_t>(z, count, points, colours, one, true, [&](PX_RGB32 c) { d.setup(&z->color_cube, unused, c); },
                        [](uint16_t a, uint16_t s) { return a <= s; }, write, write);
}

// ---- Frame of the per-primitive-colour members -------------------------------

bool colours_ok(PX_RGB32 const* colours) { return colours != nullptr; }

}  // namespace

// ---- Uniform colour -----------------------------------------------------------

void SZB_DCI_Polyline_C08_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || !fits(z, count, points, Buffer::Index, false))
        return;
    if (line_typed(r)) {
        SZB_DCI_Linetype_Polyline<&SZB_DCI_Polyline_C08_Z00_U>(z, r, count, points);
        return;
    }
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Polyline(z, r, count, points);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polyline_C08M_Z00_U(z, r, count, points); }))
        return;
    bool const pen = merge(z, r);
    uint8_t const index = face_index(r);
    auto single = [&](uint8_t* p) {
        if (pen)
            z->maskpen(p, index);
        else
            *p = index;
    };
    struct Rows {
        Software_Z_Buffer const* z;
        decltype(single)& put;
        uint8_t index;
        bool pen;
        void pixel(int32_t x, int32_t y, int32_t) { put(pixel_at<uint8_t>(z, x, y)); }
        void run(int32_t x, int32_t y, int32_t count, int32_t)
        {
            if (count > 0)
                set_east_row(pixel_at<uint8_t>(z, x, y), count, index, pen, z);
            else
                set_west_row(pixel_at<uint8_t>(z, x, y), count, index, pen, z);
        }
    } v{z, single, index, pen};
    for (int i = 0; i + 1 < count; ++i) {
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    single(pixel_at<uint8_t>(z, l.x, l.y));
}

void SZB_DCI_Polyline_C08_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || z == nullptr)
        return;
    if (!with_depth(z, r)) {
        SZB_DCI_Polyline_C08_Z00_U(z, r, count, points);
        return;
    }
    if (!fits(z, count, points, Buffer::Index, true))
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Polyline(z, r, count, points);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polyline_C08M_Z16_U(z, r, count, points); }))
        return;
    uint8_t const index = face_index(r);
    auto write = [&](uint8_t* p, int, int) { *p = index; };
    PX_RGB32 const none{};
    depth_walk<uint8_t>(z, count, points, &none, true, true, [](PX_RGB32) {},
                        [](uint16_t a, uint16_t s) { return a <= s; }, write, write);
}

namespace {

// The 32-bit uniform entries: glow, then the masked form or the colorized one.
template <class Masked, class Plain>
void rgb_uniform(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, U_Action self,
                 Masked masked, Plain plain)
{
    if (glow_passes(z, r, [&](PX_Rendition const* pass) { self(z, pass, count, points); }))
        return;
    PX_RGB32 const colour = face_color(r);
    if (masked_hand_over(z, r, [&] { masked(colour); }))
        return;
    plain(colour);
}

}  // namespace

void SZB_DCI_Polyline_C24_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || !fits(z, count, points, Buffer::RGB, false))
        return;
    rgb_uniform(
        z, r, count, points, &SZB_DCI_Polyline_C24_Z00_U,
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C24M_Z00_C(z, r, count, points, &c, true); },
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C24_Z00_C(z, r, count, points, &c, true); });
}

void SZB_DCI_Polyline_C32_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || !fits(z, count, points, Buffer::RGB, false))
        return;
    if (line_typed(r)) {
        SZB_DCI_Linetype_Polyline<&SZB_DCI_Polyline_C32_Z00_U>(z, r, count, points);
        return;
    }
    rgb_uniform(
        z, r, count, points, &SZB_DCI_Polyline_C32_Z00_U,
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C32M_Z00_C(z, r, count, points, &c, true); },
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C32_Z00_C(z, r, count, points, &c, true); });
}

void SZB_DCI_Polyline_C24_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || !fits(z, count, points, Buffer::RGB, false))
        return;
    rgb_uniform(
        z, r, count, points, &SZB_DCI_Polyline_C24_Z16_U,
        [&](PX_RGB32) { SZB_DCI_Polyline_C24M_Z16_U(z, r, count, points); },
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C24_Z16_C(z, r, count, points, &c, true); });
}

void SZB_DCI_Polyline_C32_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    if (r == nullptr || !fits(z, count, points, Buffer::RGB, false))
        return;
    rgb_uniform(
        z, r, count, points, &SZB_DCI_Polyline_C32_Z16_U,
        [&](PX_RGB32) { SZB_DCI_Polyline_C32M_Z16_U(z, r, count, points); },
        [&](PX_RGB32 c) { SZB_DCI_Polyline_C32_Z16_C(z, r, count, points, &c, true); });
}

// ---- Per-primitive colours ------------------------------------------------------

void SZB_DCI_Polyline_C24_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || !colours_ok(colours) || !fits(z, count, points, Buffer::RGB, false))
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, colours, one);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polyline_C24M_Z00_C(z, r, count, points, colours, one); }))
        return;
    if (merge(z, r)) {
        SZB_DCI_Polyline_C24mc_Z00_C(z, r, count, points, colours, one);
        return;
    }
    if (antialiased(r)) {
        SZB_DCI_Polyline_C24_Z00_C_AA3(z, r, count, points, colours, one, true);
        return;
    }
    draw_c24(z, count, points, colours, one);
}

void SZB_DCI_Polyline_C32_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || !colours_ok(colours) || !fits(z, count, points, Buffer::RGB, false))
        return;
    if (one && colours[0].alpha() == 255) {
        SZB_DCI_Polyline_C24_Z00_C(z, r, count, points, colours, true);
        return;
    }
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, colours, one);
        return;
    }
    if (masked_hand_over(z, r, [&] { SZB_DCI_Polyline_C32M_Z00_C(z, r, count, points, colours, one); }))
        return;
    if (merge(z, r)) {
        SZB_DCI_Polyline_C24mc_Z00_C(z, r, count, points, colours, one);
        return;
    }
    if (antialiased(r)) {
        SZB_DCI_Polyline_C32_Z00_C_AA3(z, r, count, points, colours, one, true);
        return;
    }
    draw_c32(z, count, points, colours, one);
}

void SZB_DCI_Polyline_C24mc_Z00_C(Software_Z_Buffer* z, PX_Rendition const*, int count, PX_DCI_Point const* points,
                                  PX_RGB32 const* colours, bool one)
{
    if (!colours_ok(colours) || !fits(z, count, points, Buffer::RGB, false))
        return;
    draw_c24mc(z, count, points, colours, one);
}

void SZB_DCI_Polyline_C08_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || !colours_ok(colours) || !fits(z, count, points, Buffer::Index, false))
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, colours, one);
        return;
    }
    draw_c08(z, count, points, colours, one);
}

namespace {

// Tests D, W and M of the depth members; true when the call is dealt with.
template <class Plain, class Masked>
bool depth_frame(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                 PX_RGB32 const* colours, bool one, Buffer b, Plain plain, Masked masked)
{
    if (!with_depth(z, r)) {
        plain();
        return true;
    }
    if (!colours_ok(colours) || !fits(z, count, points, b, true))
        return true;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, colours, one);
        return true;
    }
    return masked_hand_over(z, r, masked);
}

}  // namespace

void SZB_DCI_Polyline_C24_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || z == nullptr ||
        depth_frame(
            z, r, count, points, colours, one, Buffer::RGB,
            [&] { SZB_DCI_Polyline_C24_Z00_C(z, r, count, points, colours, one); },
            [&] { SZB_DCI_Polyline_C24M_Z16_C(z, r, count, points, colours, one); }))
        return;
    draw_rgb_z16<false>(z, count, points, colours, one);
}

void SZB_DCI_Polyline_C32_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || z == nullptr ||
        depth_frame(
            z, r, count, points, colours, one, Buffer::RGB,
            [&] { SZB_DCI_Polyline_C32_Z00_C(z, r, count, points, colours, one); },
            [&] { SZB_DCI_Polyline_C32M_Z16_C(z, r, count, points, colours, one); }))
        return;
    draw_rgb_z16<true>(z, count, points, colours, one);
}

void SZB_DCI_Polyline_C08_Z16_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours, bool one)
{
    if (r == nullptr || z == nullptr ||
        depth_frame(
            z, r, count, points, colours, one, Buffer::Index,
            [&] { SZB_DCI_Polyline_C08_Z00_C(z, r, count, points, colours, one); },
            [&] { SZB_DCI_Polyline_C08M_Z16_C(z, r, count, points, colours, one); }))
        return;
    draw_c08_z16(z, count, points, colours, one);
}

// ---- Gouraud ---------------------------------------------------------------------

namespace {

enum class Shade { Replace, Blend, Dither };

// Channel accumulators of one segment: 16.16 with a half, 64-bit so that
// cubes of more than 129 levels do not overflow.
struct Channels {
    int64_t start[4];
    int64_t step[4];
    void setup(int32_t const q0[4], int32_t const q1[4], int32_t length)
    {
        for (int c = 0; c < 4; ++c) {
            start[c] = int64_t(q0[c]) * 65536 + 32768;
            step[c] = length == 0 ? 0 : ((int64_t(q1[c]) - q0[c]) * 65536) / length;
        }
    }
    int64_t at(int c, int32_t k) const { return start[c] + step[c] * k; }
};

// Channel values of a colour: red, green, blue, alpha; for the dither each
// of red, green, blue times the cube's highest level of that channel.
void channels_of(Software_Z_Buffer const* z, PX_RGB32 c, Shade shade, int32_t q[4])
{
    q[0] = int32_t(c.red());
    q[1] = int32_t(c.green());
    q[2] = int32_t(c.blue());
    q[3] = int32_t(c.alpha());
    if (shade == Shade::Dither) {
        q[0] *= z->color_cube.red_maximum;
        q[1] *= z->color_cube.green_maximum;
        q[2] *= z->color_cube.blue_maximum;
    }
}

template <Shade S>
void shade_pixel(Software_Z_Buffer const* z, int x, int y, Channels const& ch, int32_t k)
{
    if constexpr (S == Shade::Dither) {
        uint8_t* const p = pixel_at<uint8_t>(z, x, y);
        int64_t const t = threshold(matrix_row(y), p);
        PX_Color_Cube const& cube = z->color_cube;
        int64_t const lr = ((ch.at(0, k) >> 8) + t) >> 16, lg = ((ch.at(1, k) >> 8) + t) >> 16,
                      lb = ((ch.at(2, k) >> 8) + t) >> 16;
        *p = static_cast<uint8_t>(cube.base + lr * cube.red_stride + lg * cube.green_stride + lb);
    } else {
        PX_RGB32* const p = pixel_at<PX_RGB32>(z, x, y);
        uint32_t const red = uint32_t(ch.at(0, k) >> 16) & 0xFFu, green = uint32_t(ch.at(1, k) >> 16) & 0xFFu,
                       blue = uint32_t(ch.at(2, k) >> 16) & 0xFFu;
        PX_RGB32 const c(red, green, blue, 255);
        if constexpr (S == Shade::Replace)
            *p = c;
        else
            blend(p, c, alphaTable[uint32_t(ch.at(3, k) >> 16) & 0xFFu]);
    }
}

// The Gouraud walk. near(i) hands a near-equal segment over (Near true);
// Depth tests less-or-equal and stores.
template <Shade S, bool Depth, bool Near, class Near_Form>
void gouraud(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
             PX_RGB32 const* colours, Near_Form near_form)
{
    bool last_near = false;
    for (int i = 0; i + 1 < count; ++i) {
        last_near = false;
        if constexpr (Near) {
            if (RGB32_Same(colours[i], colours[i + 1])) {
                near_form(z, r, 2, points + i, colours + i, true);
                last_near = true;
                continue;
            }
        }
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        int32_t const length = major_length(b.x - a.x, b.y - a.y);
        int32_t q0[4], q1[4];
        channels_of(z, colours[i], S, q0);
        channels_of(z, colours[i + 1], S, q1);
        Channels ch{};
        ch.setup(q0, q1, length);
        Depth_Walk const depth(a.z, b.z, length);
        auto v = each_pixel([&](int32_t x, int32_t y, int32_t k) {
            if constexpr (Depth) {
                uint16_t* const cellp = depth_at(z, x, y);
                uint16_t const d = depth.at(k);
                if (d > *cellp)
                    return;
                *cellp = d;
            }
            shade_pixel<S>(z, x, y, ch, k);
        });
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    // The last point in the last colour.
    if (S == Shade::Dither && last_near)
        return;
    Cell const l = cell(z, points[count - 1]);
    if constexpr (Depth) {
        uint16_t* const cellp = depth_at(z, l.x, l.y);
        if (l.z > int32_t(*cellp))
            return;
        *cellp = static_cast<uint16_t>(l.z);
    }
    int32_t q[4];
    channels_of(z, colours[count - 1], S, q);
    Channels ch{};
    ch.setup(q, q, 0);
    shade_pixel<S>(z, l.x, l.y, ch, 0);
}

// Tests (D,) W and M of the Gouraud members; true when the call is dealt with.
template <class Plain, class Masked>
bool gouraud_frame(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                   PX_RGB32 const* colours, Buffer b, bool depth_member, Plain plain, Masked masked)
{
    if (r == nullptr || z == nullptr)
        return true;
    if (depth_member && !with_depth(z, r)) {
        plain();
        return true;
    }
    if (colours == nullptr || !fits(z, count, points, b, depth_member))
        return true;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Gouraud_Polyline(z, r, count, points, colours);
        return true;
    }
    return masked_hand_over(z, r, masked);
}

void no_near(Software_Z_Buffer*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool) {}

}  // namespace

void SZB_DCI_Polyline_C24_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(z, r, count, points, colours, Buffer::RGB, false, [] {},
                      [&] { SZB_DCI_Polyline_C24M_Z00_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Replace, false, true>(z, r, count, points, colours, &SZB_DCI_Polyline_C24_Z00_C);
}

void SZB_DCI_Polyline_C32_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(z, r, count, points, colours, Buffer::RGB, false, [] {},
                      [&] { SZB_DCI_Polyline_C32M_Z00_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Blend, false, true>(z, r, count, points, colours, &SZB_DCI_Polyline_C32_Z00_C);
}

void SZB_DCI_Polyline_C08_Z00_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(z, r, count, points, colours, Buffer::Index, false, [] {},
                      [&] { SZB_DCI_Polyline_C08M_Z00_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Dither, false, true>(z, r, count, points, colours, &SZB_DCI_Polyline_C08_Z00_C);
}

void SZB_DCI_Polyline_C24_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(
            z, r, count, points, colours, Buffer::RGB, true,
            [&] { SZB_DCI_Polyline_C24_Z00_G(z, r, count, points, colours); },
            [&] { SZB_DCI_Polyline_C24M_Z16_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Replace, true, false>(z, r, count, points, colours, &no_near);
}

void SZB_DCI_Polyline_C32_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(
            z, r, count, points, colours, Buffer::RGB, true,
            [&] { SZB_DCI_Polyline_C32_Z00_G(z, r, count, points, colours); },
            [&] { SZB_DCI_Polyline_C32M_Z16_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Blend, true, false>(z, r, count, points, colours, &no_near);
}

void SZB_DCI_Polyline_C08_Z16_G(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                PX_RGB32 const* colours)
{
    if (gouraud_frame(
            z, r, count, points, colours, Buffer::Index, true,
            [&] { SZB_DCI_Polyline_C08_Z00_G(z, r, count, points, colours); },
            [&] { SZB_DCI_Polyline_C08M_Z16_G(z, r, count, points, colours); }))
        return;
    gouraud<Shade::Dither, true, true>(z, r, count, points, colours, &SZB_DCI_Polyline_C08_Z16_C);
}
