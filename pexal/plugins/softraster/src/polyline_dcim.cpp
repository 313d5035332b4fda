// Masked device-coordinate polylines: the row writers of the masked cursor,
// the dither set-up, the colour interpolant, and the masked members (flat,
// per-primitive and Gouraud colours, with and without depth). They draw
// through the rendition's clip mask, making it current when it is not.
#include "szb_lines.h"

namespace {

using namespace szb;

// Writes the run of count pixels (either sign) from the cursor by write(pixel)
// where the mask bit is clear.
template <class T, class Write>
void masked_row(PX_Masked_Color<T> cursor, int count, Write write)
{
    if (count > 0) {
        for (int k = 0; k < count; ++k, cursor.east())
            if (cursor.open())
                write(cursor.pixel);
    } else {
        for (int k = 0; k > count; --k, cursor.west())
            if (cursor.open())
                write(cursor.pixel);
    }
}

template <class T>
auto store_or_pen(T colour, bool merge, Software_Z_Buffer const* z)
{
    return [=](T* p) {
        if (merge) {
            if constexpr (std::is_same_v<T, PX_RGB32>)
                z->maskpen(p, int(colour.value));
            else
                z->maskpen(p, colour);
        } else {
            *p = colour;
        }
    };
}

auto blend_or_pen(PX_RGB32 colour, bool merge, Software_Z_Buffer const* z)
{
    return [=](PX_RGB32* p) {
        if (merge)
            z->maskpen(p, int(colour.value));
        else
            SZB_Blend_Pixel(p, colour);
    };
}

}  // namespace

void SZB_Blend_Pixel(PX_RGB32* pixel, PX_RGB32 colour)
{
    if (colour.alpha() == 255) {
        *pixel = colour;
        return;
    }
    int32_t const w = alphaTable[colour.alpha()];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t const s = int32_t((colour.value >> shift) & 0xFFu), d = int32_t((pixel->value >> shift) & 0xFFu);
        out |= (static_cast<uint32_t>(d + (((s - d) * w) >> 8)) & 0xFFu) << shift;
    }
    pixel->value = out;
}

void set_east_row(PX_Masked_Color<unsigned char> const& cursor, int count, unsigned char index, bool merge,
                  Software_Z_Buffer const* z)
{
    if (count > 0)
        masked_row(cursor, count, store_or_pen<unsigned char>(index, merge, z));
}
void set_west_row(PX_Masked_Color<unsigned char> const& cursor, int count, unsigned char index, bool merge,
                  Software_Z_Buffer const* z)
{
    if (count < 0)
        masked_row(cursor, count, store_or_pen<unsigned char>(index, merge, z));
}
void set_east_row(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                  Software_Z_Buffer const* z)
{
    if (count > 0)
        masked_row(cursor, count, store_or_pen<PX_RGB32>(colour, merge, z));
}
void set_west_row(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                  Software_Z_Buffer const* z)
{
    if (count < 0)
        masked_row(cursor, count, store_or_pen<PX_RGB32>(colour, merge, z));
}
void set_east_row32(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                    Software_Z_Buffer const* z)
{
    if (count > 0)
        masked_row(cursor, count, blend_or_pen(colour, merge, z));
}
void set_west_row32(PX_Masked_Color<PX_RGB32> const& cursor, int count, PX_RGB32 colour, bool merge,
                    Software_Z_Buffer const* z)
{
    if (count < 0)
        masked_row(cursor, count, blend_or_pen(colour, merge, z));
}

void set_east_row(unsigned char* start, int count, unsigned char index, bool merge, Software_Z_Buffer const* z)
{
    if (count <= 0)
        return;
    if (merge) {
        for (int k = 0; k < count; ++k)
            z->maskpen(start + k, index);
    } else {
        std::memset(start, index, size_t(count));
    }
}

void set_west_row(unsigned char* start, int count, unsigned char index, bool merge, Software_Z_Buffer const* z)
{
    if (count >= 0)
        return;
    if (merge) {
        for (int k = 0; k > count; --k)
            z->maskpen(start + k, index);
    } else {
        std::memset(start + count + 1, index, size_t(-count));
    }
}

void Ditherer::setup(PX_Color_Cube const* c, unsigned char const&, PX_RGB32 const& colour)
{
    cube = c;
    struct Channel {
        int32_t fraction;
        int32_t stride;
    } ch[3];
    int32_t const values[3] = {int32_t(colour.red()), int32_t(colour.green()), int32_t(colour.blue())};
    int32_t const maxima[3] = {c->red_maximum, c->green_maximum, c->blue_maximum};
    int32_t const strides[3] = {c->red_stride, c->green_stride, 1};
    int32_t* const positions[3] = {&red_position, &green_position, &blue_position};
    int32_t base = c->base;
    for (int k = 0; k < 3; ++k) {
        int32_t const p = values[k] * maxima[k];
        *positions[k] = p * 256;
        base += (p >> 8) * strides[k];
        ch[k] = Channel{p & 255, strides[k]};
    }
    sort3(ch, [](Channel const& a, Channel const& b) { return a.fraction > b.fraction; });
    base_index = static_cast<uint8_t>(base);
    int32_t index = base;
    for (int k = 0; k < 3; ++k) {
        threshold[k] = static_cast<uint16_t>(65535 - ch[k].fraction * 256);
        index += ch[k].stride;
        step_index[k] = static_cast<uint8_t>(index);
    }
}

void RGB_Interpolant::setup(PX_Int_RGB& start, PX_Int_RGB& end, int count)
{
    int32_t const s[3] = {start.red, start.green, start.blue}, e[3] = {end.red, end.green, end.blue};
    for (int c = 0; c < 3; ++c) {
        channel[c].value = int64_t(s[c]) * 65536 + 32768;
        int64_t const d = int64_t(e[c]) - s[c];
        channel[c].step = count == 0 ? d : (d * 65536) / count;
    }
}

namespace {

// Everything a masked walk reads, made once per call.
struct Masked_Frame {
    Software_Z_Buffer const* z;
    PX_Image_Data const* mask;
    template <class T>
    PX_Masked_Color<T> at(int x, int y) const
    {
        return masked_cursor<T>(z, mask, x, y);
    }
    bool open(int x, int y) const { return mask_open(mask, x, y); }
};

// Walks the polyline: begin(i) before segment i, visitor v its pixels, then
// last(x, y) for the last point.
template <class Begin, class V, class Last>
void polyline_walk(Software_Z_Buffer const* z, int count, PX_DCI_Point const* points, Begin begin, V& v, Last last)
{
    for (int i = 0; i + 1 < count; ++i) {
        begin(i);
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    last(l.x, l.y);
}

// Single pixels through single(cursor), runs through run(cursor, count).
template <class T, class Single, class Run>
struct Masked_Visitor {
    Masked_Frame const& f;
    Single single;
    Run run_writer;
    void pixel(int32_t x, int32_t y, int32_t)
    {
        PX_Masked_Color<T> const c = f.at<T>(x, y);
        if (c.open())
            single(c.pixel);
    }
    void run(int32_t x, int32_t y, int32_t count, int32_t)
    {
        if (count != 0)
            run_writer(f.at<T>(x, y), count);
    }
};
template <class T, class Single, class Run>
Masked_Visitor<T, Single, Run> masked_visitor(Masked_Frame const& f, Single s, Run r)
{
    return Masked_Visitor<T, Single, Run>{f, s, r};
}

PX_RGB32 colour_at(PX_RGB32 const* colours, bool one, int i) { return colours[one ? 0 : i]; }

bool masked_fits(Software_Z_Buffer const* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                 bool rgb, bool depths, PX_Image_Data const*& mask)
{
    if (r == nullptr || !line_fits(z, count, points, depths))
        return false;
    if (rgb ? !rgb_buffer(z) : !index_buffer(z))
        return false;
    if (depths && !has_depth(z))
        return false;
    mask = masked_frame(z, r);
    return mask != nullptr;
}

// The C24M and C32M members without depth: W, merge flag, A, then the walk.
template <bool Blend>
void rgb_masked_z00(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                    PX_RGB32 const* colours, bool one)
{
    PX_Image_Data const* mask = nullptr;
    if (colours == nullptr || !masked_fits(z, r, count, points, true, false, mask))
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, colours, one);
        return;
    }
    bool const pen = merge(z, r);
    if (!pen && antialiased(r)) {
        SZB_DCI_Polyline_C32M_Z00_C_AA3(z, r, count, points, colours, one, true);
        return;
    }
    Masked_Frame const f{z, mask};
    PX_RGB32 colour{};
    auto single = [&](PX_RGB32* p) {
        if (pen)
            z->maskpen(p, int(colour.value));
        else if (Blend)
            SZB_Blend_Pixel(p, colour);
        else
            *p = colour;
    };
    auto run = [&](PX_Masked_Color<PX_RGB32> const& c, int n) {
        if (Blend) {
            set_east_row32(c, n, colour, pen, z);
            set_west_row32(c, n, colour, pen, z);
        } else {
            set_east_row(c, n, colour, pen, z);
            set_west_row(c, n, colour, pen, z);
        }
    };
    auto v = masked_visitor<PX_RGB32>(f, single, run);
    polyline_walk(z, count, points, [&](int i) { colour = colour_at(colours, one, i); }, v, [&](int x, int y) {
        if (f.open(x, y))
            single(pixel_at<PX_RGB32>(z, x, y));
    });
}

}  // namespace

// ---- Templates of the masked members -----------------------------------------------

// Per-primitive colours without depth (8-bit, dithered; one index per run).
template <class Cursor, class Value>
void SZB_DCI_Polyline_Z00_C(Software_Z_Buffer* z, PX_Rendition const*, int count, PX_DCI_Point const* points,
                            PX_RGB32 const* colours, bool one, Cursor&, Value&, PX_Stride&, PX_Image_Data const* mask)
{
    Masked_Frame const f{z, mask};
    Ditherer d{};
    unsigned char const unused = 0;
    auto pick = [&](uint8_t* p, int y) { return d.pick(threshold(matrix_row(y), p)); };
    struct V {
        Masked_Frame const& f;
        decltype(pick)& picker;
        Software_Z_Buffer const* z;
        void pixel(int32_t x, int32_t y, int32_t)
        {
            PX_Masked_Color<uint8_t> const c = f.at<uint8_t>(x, y);
            if (c.open())
                *c.pixel = picker(c.pixel, y);
        }
        void run(int32_t x, int32_t y, int32_t count, int32_t)
        {
            if (count == 0)
                return;
            PX_Masked_Color<uint8_t> const c = f.at<uint8_t>(x, y);
            uint8_t const index = picker(c.pixel, y);
            set_east_row(c, count, index, false, z);
            set_west_row(c, count, index, false, z);
        }
    } v{f, pick, z};
    polyline_walk(
        z, count, points,
        [&](int i) {
            if (!one || i == 0)
                d.setup(&z->color_cube, unused, colour_at(colours, one, i));
        },
        v, [&](int x, int y) { v.pixel(x, y, 0); });
}

namespace {

// The masked depth walk: write(cursor, x, y, k, first of a run) colours a
// pixel whose depth passes and whose mask bit is clear; the last point takes
// the depth the last segment's arithmetic reaches at its end.
template <class T, class Begin, class Write>
void masked_depth_walk(Software_Z_Buffer const* z, PX_Image_Data const* mask, int count, PX_DCI_Point const* points,
                       Begin begin, Write write)
{
    int32_t running = 0;
    auto test_and_write = [&](int32_t x, int32_t y, uint32_t accumulator, auto&& colour_write) {
        running = static_cast<int32_t>(accumulator);
        PX_Z_Masked_Color<T> c{pixel_at<T>(z, x, y), mask_byte_at(mask, x, y), x & 7, depth_at(z, x, y), &running};
        if (!c.open() || c.z() > *c.depth)
            return;
        colour_write(c.pixel);
        *c.depth = c.z();
    };
    uint32_t end = 0;
    for (int i = 0; i + 1 < count; ++i) {
        begin(i);
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        int32_t const length = major_length(b.x - a.x, b.y - a.y);
        Depth_Walk const depth(a.z, b.z, length);
        end = depth.accumulator(length);
        struct V {
            Depth_Walk const& depth;
            decltype(test_and_write)& put;
            Write& write;
            void pixel(int32_t x, int32_t y, int32_t k)
            {
                put(x, y, depth.accumulator(k), [&](T* p) { write(p, x, y, x, y); });
            }
            void run(int32_t x, int32_t y, int32_t count, int32_t k)
            {
                // A run takes its colour at its first pixel.
                int32_t const step = count < 0 ? -1 : 1;
                for (int32_t j = 0; j != count; j += step)
                    put(x + j, y, depth.accumulator(k + (j < 0 ? -j : j)),
                        [&](T* p) { write(p, x + j, y, x, y); });
            }
        } v{depth, test_and_write, write};
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    test_and_write(l.x, l.y, end, [&](T* p) { write(p, l.x, l.y, l.x, l.y); });
}

}  // namespace

// Per-primitive colours with depth: the colour element stored unblended.
template <class Cursor, class Value>
void SZB_DCI_Polyline_Z16_C(Software_Z_Buffer* z, PX_Rendition const*, int count, PX_DCI_Point const* points,
                            PX_RGB32 const* colours, bool one, Cursor&, Value&, PX_Stride&, PX_Image_Data const* mask)
{
    using T = std::remove_const_t<Value>;
    if constexpr (std::is_same_v<T, PX_RGB32>) {
        PX_RGB32 colour{};
        masked_depth_walk<PX_RGB32>(z, mask, count, points, [&](int i) { colour = colour_at(colours, one, i); },
                                    [&](PX_RGB32* p, int, int, int, int) { *p = colour; });
    } else {
        Ditherer d{};
        unsigned char const unused = 0;
        masked_depth_walk<uint8_t>(
            z, mask, count, points,
            [&](int i) {
                if (!one || i == 0)
                    d.setup(&z->color_cube, unused, colour_at(colours, one, i));
            },
            [&](uint8_t* p, int x, int, int fx, int fy) {
                // The index of a run is picked at its first pixel.
                uint8_t const* const first = p - (x - fx);
                *p = d.pick(threshold(matrix_row(fy), first));
            });
    }
}

// Flat colour with depth: the rendition's colour element.
template <class Cursor, class Value>
void SZB_DCI_Polyline_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                            Cursor&, Value& colour, PX_Stride&, PX_Image_Data const* mask)
{
    using T = std::remove_const_t<Value>;
    if (r->line().line_weight >= 2) {
        PX_RGB32 one_colour;
        if constexpr (std::is_same_v<T, PX_RGB32>)
            one_colour = colour;
        else
            one_colour = z->palette.color(colour).with_alpha(255);
        PV_Standard_Draw_DCI_Colorized_Polyline(z, r, count, points, &one_colour, true);
        return;
    }
    T const value = colour;
    masked_depth_walk<T>(z, mask, count, points, [](int) {}, [&](T* p, int, int, int, int) { *p = value; });
}

namespace {

// Colour of a Gouraud pixel from the interpolant: 32-bit with alpha 255, or
// the cube index dithered at the pixel's own position.
template <class T>
void gouraud_write(Software_Z_Buffer const* z, T* p, int x, int y, RGB_Interpolant const& c)
{
    if constexpr (std::is_same_v<T, PX_RGB32>) {
        *p = PX_RGB32(unsigned((c.channel[0].value >> 16) & 0xFF), unsigned((c.channel[1].value >> 16) & 0xFF),
                      unsigned((c.channel[2].value >> 16) & 0xFF), 255);
    } else {
        int64_t const t = dither_threshold(x, y);
        PX_Color_Cube const& cube = z->color_cube;
        int64_t const level[3] = {((c.channel[0].value >> 8) + t) >> 16, ((c.channel[1].value >> 8) + t) >> 16,
                                  ((c.channel[2].value >> 8) + t) >> 16};
        *p = static_cast<uint8_t>(int64_t(cube.base) + int64_t(level[0]) * cube.red_stride +
                                  int64_t(level[1]) * cube.green_stride + int64_t(level[2]));
    }
}

// Channel values of a colour: its bytes, times the cube's maxima for indices.
template <class T>
PX_Int_RGB gouraud_channels(Software_Z_Buffer const* z, PX_RGB32 c)
{
    PX_Int_RGB v{int32_t(c.red()), int32_t(c.green()), int32_t(c.blue())};
    if constexpr (!std::is_same_v<T, PX_RGB32>) {
        v.red *= z->color_cube.red_maximum;
        v.green *= z->color_cube.green_maximum;
        v.blue *= z->color_cube.blue_maximum;
    }
    return v;
}

// The Gouraud masked walk with or without depth: the interpolant (and depth)
// advance once per pixel visited, drawn or not.
template <class T, bool Depth>
void masked_gouraud(Software_Z_Buffer const* z, PX_Image_Data const* mask, int count, PX_DCI_Point const* points,
                    PX_RGB32 const* colours)
{
    RGB_Interpolant colour{};
    uint32_t running = 0;
    int32_t depth_step = 0;
    auto visit = [&](int32_t x, int32_t y) {
        bool draw = mask_open(mask, x, y);
        uint16_t* cellp = nullptr;
        uint16_t d = 0;
        if constexpr (Depth) {
            cellp = depth_at(z, x, y);
            d = static_cast<uint16_t>(running >> 15);
            draw = draw && d <= *cellp;
        }
        if (draw) {
            gouraud_write<T>(z, pixel_at<T>(z, x, y), x, y, colour);
            if constexpr (Depth)
                *cellp = d;
        }
        colour.advance();
        running += static_cast<uint32_t>(depth_step);
    };
    struct V {
        decltype(visit)& visitor;
        void pixel(int32_t x, int32_t y, int32_t) { visitor(x, y); }
        void run(int32_t x, int32_t y, int32_t count, int32_t k) { each_run_pixel(*this, x, y, count, k); }
    } v{visit};
    for (int i = 0; i + 1 < count; ++i) {
        Cell const a = cell(z, points[i]), b = cell(z, points[i + 1]);
        int32_t const length = major_length(b.x - a.x, b.y - a.y);
        PX_Int_RGB start = gouraud_channels<T>(z, colours[i]), end = gouraud_channels<T>(z, colours[i + 1]);
        colour.setup(start, end, length);
        running = static_cast<uint32_t>(a.z) * 32768u + 16384u;
        depth_step = fixed_step(b.z - a.z, length, 15);
        walk_segment(a.x, a.y, b.x, b.y, v);
    }
    Cell const l = cell(z, points[count - 1]);
    visit(l.x, l.y);
}

}  // namespace

template <class Cursor, class Value>
void SZB_DCI_Polyline_Z16_G(Software_Z_Buffer* z, PX_Rendition const*, int count, PX_DCI_Point const* points,
                            PX_RGB32 const* colours, Cursor&, Value&, PX_Stride&, PX_Image_Data const* mask)
{
    masked_gouraud<std::remove_const_t<Value>, true>(z, mask, count, points, colours);
}

template <class Cursor, class Value>
void SZB_DCI_Polyline_Z00_G(Software_Z_Buffer* z, PX_Rendition const*, int count, PX_DCI_Point const* points,
                            PX_RGB32 const* colours, Cursor&, Value&, PX_Stride&, PX_Image_Data const* mask)
{
    masked_gouraud<std::remove_const_t<Value>, false>(z, mask, count, points, colours);
}

// ---- Entries ---------------------------------------------------------------------

void SZB_DCI_Polyline_C24M_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                 PX_RGB32 const* colours, bool one)
{
    rgb_masked_z00<false>(z, r, count, points, colours, one);
}

void SZB_DCI_Polyline_C32M_Z00_C(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                                 PX_RGB32 const* colours, bool one)
{
    rgb_masked_z00<true>(z, r, count, points, colours, one);
}

namespace {

// The thin entries: check, fill the stride and cursor, call the template.
template <class Cursor, class Value, class Call>
void thin_entry(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, bool depths,
                Call call)
{
    constexpr bool Rgb = std::is_same_v<std::remove_const_t<Value>, PX_RGB32>;
    PX_Image_Data const* mask = nullptr;
    if (!masked_fits(z, r, count, points, Rgb, depths, mask))
        return;
    PX_Stride stride = stride_of(z, mask, Rgb);
    Cursor cursor{};
    std::remove_const_t<Value> colour;
    if constexpr (Rgb)
        colour = face_color(r);
    else
        colour = face_index(r);
    Value& value = colour;
    call(cursor, value, stride, mask);
}

}  // namespace

#define SZB_THIN_C(system, templ, cursor, value, depths)                                                         \
    void SZB_DCI_Polyline_##system##_C(Software_Z_Buffer* z, PX_Rendition const* r, int count,                   \
                                       PX_DCI_Point const* points, PX_RGB32 const* colours, bool one)            \
    {                                                                                                            \
        if (colours == nullptr)                                                                                  \
            return;                                                                                              \
        thin_entry<cursor, value>(z, r, count, points, depths, [&](auto& c, auto& v, auto& s, auto m) {          \
            templ<cursor, value>(z, r, count, points, colours, one, c, v, s, m);                                 \
        });                                                                                                      \
    }
#define SZB_THIN_G(system, templ, cursor, value, depths)                                                         \
    void SZB_DCI_Polyline_##system##_G(Software_Z_Buffer* z, PX_Rendition const* r, int count,                   \
                                       PX_DCI_Point const* points, PX_RGB32 const* colours)                      \
    {                                                                                                            \
        if (colours == nullptr)                                                                                  \
            return;                                                                                              \
        thin_entry<cursor, value>(z, r, count, points, depths, [&](auto& c, auto& v, auto& s, auto m) {          \
            templ<cursor, value>(z, r, count, points, colours, c, v, s, m);                                      \
        });                                                                                                      \
    }
#define SZB_THIN_U(system, cursor, value)                                                                        \
    void SZB_DCI_Polyline_##system##_U(Software_Z_Buffer* z, PX_Rendition const* r, int count,                   \
                                       PX_DCI_Point const* points)                                               \
    {                                                                                                            \
        thin_entry<cursor, value>(z, r, count, points, true, [&](auto& c, auto& v, auto& s, auto m) {            \
            SZB_DCI_Polyline_Z16_U<cursor, value>(z, r, count, points, c, v, s, m);                              \
        });                                                                                                      \
    }

using Masked8 = PX_Masked_Color<unsigned char>;
using ZMasked8 = PX_Z_Masked_Color<unsigned char>;
using ZMasked32 = PX_Z_Masked_Color<PX_RGB32>;
using Masked32 = PX_Masked_Color<PX_RGB32>;
using Byte = unsigned char const;
using Word = PX_RGB32 const;

SZB_THIN_C(C08M_Z00, SZB_DCI_Polyline_Z00_C, Masked8, Byte, false)
SZB_THIN_C(C08M_Z16, SZB_DCI_Polyline_Z16_C, ZMasked8, Byte, true)
SZB_THIN_C(C24M_Z16, SZB_DCI_Polyline_Z16_C, ZMasked32, Word, true)
SZB_THIN_C(C32M_Z16, SZB_DCI_Polyline_Z16_C, ZMasked32, Word, true)
SZB_THIN_U(C08M_Z16, ZMasked8, Byte)
SZB_THIN_U(C24M_Z16, ZMasked32, Word)
SZB_THIN_U(C32M_Z16, ZMasked32, Word)
SZB_THIN_G(C08M_Z16, SZB_DCI_Polyline_Z16_G, ZMasked8, Byte, true)
SZB_THIN_G(C24M_Z16, SZB_DCI_Polyline_Z16_G, ZMasked32, Word, true)
SZB_THIN_G(C32M_Z16, SZB_DCI_Polyline_Z16_G, ZMasked32, Word, true)
SZB_THIN_G(C08M_Z00, SZB_DCI_Polyline_Z00_G, Masked8, Byte, false)
SZB_THIN_G(C24M_Z00, SZB_DCI_Polyline_Z00_G, Masked32, Word, false)
SZB_THIN_G(C32M_Z00, SZB_DCI_Polyline_Z00_G, Masked32, Word, false)
#undef SZB_THIN_C
#undef SZB_THIN_G
#undef SZB_THIN_U

// ---- Masked 8-bit uniform ---------------------------------------------------------

void SZB_DCI_Polyline_C08M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    PX_Image_Data const* mask = nullptr;
    if (!masked_fits(z, r, count, points, false, false, mask))
        return;
    Masked_Frame const f{z, mask};
    uint8_t const index = face_index(r);
    bool const pen = merge(z, r);
    auto single = store_or_pen<unsigned char>(index, pen, z);
    auto v = masked_visitor<uint8_t>(f, single, [&](PX_Masked_Color<uint8_t> const& c, int n) {
        set_east_row(c, n, index, pen, z);
        set_west_row(c, n, index, pen, z);
    });
    polyline_walk(z, count, points, [](int) {}, v, [&](int x, int y) {
        if (f.open(x, y))
            single(pixel_at<uint8_t>(z, x, y));
    });
}
