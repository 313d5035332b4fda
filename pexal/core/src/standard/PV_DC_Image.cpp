// Standard routines of the image actions and the pixel-format conversions
// between them: rows of every format are converted to the renderer's colour
// system (with ordered dithering where levels are reduced) and handed to the
// image action of that system, which the device implements.

#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Palette.h"
#include "pexal/PX_Shared_Image.h"
#include "PV_DC_Support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using pv_dc::call;

// ---- Rows ----

// An image of rows: the first row at start.y, later rows below it.
struct Rows {
    PX_DCI_Point start, end;
    int row_bytes;
    unsigned char const* data;
    int bit0 = 0;  // bitonal rows: bit position of the first pixel in its byte
    int width() const { return end.x - start.x + 1; }
    int height() const { return start.y - end.y + 1; }
};

// Cuts the rows to the rendition's hard clip; false when nothing is left or
// the layout is empty. bpp is bytes per pixel, 0 for bits.
bool cut_to_clip(Rows& r, PX_Rendition const* rendition, int bpp)
{
    if (r.data == nullptr || r.end.x < r.start.x || r.start.y < r.end.y)
        return false;
    PX_Int_Rectangle const c = rendition->transform().hard_clip;
    int const x0 = std::max(r.start.x, c.left), x1 = std::min(r.end.x, c.right);
    int const top = std::min(r.start.y, c.top), bottom = std::max(r.end.y, c.bottom);
    if (x0 > x1 || bottom > top)
        return false;
    r.data += std::ptrdiff_t(int64_t(r.start.y) - top) * r.row_bytes;
    int64_t const dx = int64_t(x0) - r.start.x;
    if (bpp == 0) {
        int64_t const bit = dx + r.bit0;
        r.data += bit / 8;
        r.bit0 = int(bit % 8);
    } else {
        r.data += dx * bpp;
    }
    r.start.x = x0;
    r.end.x = x1;
    r.start.y = top;
    r.end.y = bottom;
    return true;
}

// Bit i of a bitonal row (from the row's first pixel) in the given format.
inline int source_bit(unsigned char const* row, int bit0, int i, int format)
{
    int const k = bit0 + i;
    unsigned char const b = row[k >> 3];
    return (format & 1) ? (b >> (7 - (k & 7))) & 1 : (b >> (k & 7)) & 1;
}

// One buffer for all output rows: on the stack below the limit, else the heap.
template <int Limit>
class Out_Buffer {
public:
    explicit Out_Buffer(std::size_t bytes)
    {
        if (bytes < std::size_t(Limit)) {
            m_data = m_local;
        } else {
            m_heap.reset(new unsigned char[bytes]);
            m_data = m_heap.get();
        }
        std::memset(m_data, 0, bytes < std::size_t(Limit) ? bytes : bytes);
    }
    unsigned char* get() { return m_data; }

private:
    alignas(8) unsigned char m_local[Limit];
    std::unique_ptr<unsigned char[]> m_heap;
    unsigned char* m_data;
};

// Whole images beyond this many output bytes are not converted (no device
// shows them; the clip cut keeps real images far below it).
constexpr int64_t Max_Output_Bytes = int64_t(1) << 30;

inline int threshold(int x, int y)
{
    return SHARED.dither_thresholds[(y & 7) * 8 + (x & 7)];
}

// Native (blue, green, red, alpha bytes 0..3) from a packed pixel.
inline uint32_t unpack(uint32_t v, int32_t packing)
{
    if (packing == 0x02010003)
        return v;
    auto at = [v](int shift) { return (v >> (8 * (shift & 3))) & 0xFFu; };
    return (at(packing) << 24) | (at(packing >> 24) << 16) | (at(packing >> 16) << 8) | at(packing >> 8);
}

inline uint32_t pack(uint32_t native, int32_t packing)
{
    if (packing == 0x02010003)
        return native;
    uint32_t const b = native & 0xFF, g = (native >> 8) & 0xFF, r = (native >> 16) & 0xFF, a = native >> 24;
    return (r << (8 * ((packing >> 24) & 3))) | (g << (8 * ((packing >> 16) & 3))) |
           (b << (8 * ((packing >> 8) & 3))) | (a << (8 * (packing & 3)));
}

inline int32_t scale(int64_t levels, int64_t range)
{
    return int32_t((levels * 65536 - 65536) / range);
}

struct Device {
    PX_Renderer_Data const* renderer;
    int system;
    int res;
    PX_Packing packing;
    PX_Bitonal_Format bitonal;
    bool alpha;

    explicit Device(PX_Renderer_Data const* r) : renderer(r)
    {
        PX_Renderer_Options const& o = r->current_renderer_options();
        system = o.color_system();
        res = o.color_resolution();
        packing = o.packing_order();
        bitonal = o.bitonal_format();
        alpha = o.alpha_blending();
    }
};

// ---- Sources: the colour of pixel i of row j ----

enum Source_Kind { From_RGB32, From_Index8, From_Gray8, From_Bitonal };

struct Source {
    Source_Kind kind;
    Rows rows;
    int range = 256;           // channel range N
    int32_t packing = 0x02010003;
    int32_t format = 0;        // bitonal format of the source
    PX_Palette const* palette = nullptr;  // index sources

    unsigned char const* row(int j) const { return rows.data + std::ptrdiff_t(j) * rows.row_bytes; }
    // Native RGB32 of the pixel (channels 0 .. range - 1).
    uint32_t rgb(int i, int j) const
    {
        if (kind == From_Index8)
            return palette->color(row(j)[i]).value;
        uint32_t v;
        std::memcpy(&v, row(j) + std::ptrdiff_t(i) * 4, 4);
        return unpack(v, packing);
    }
    int gray(int i, int j) const { return row(j)[i]; }
    int bit(int i, int j) const { return source_bit(row(j), rows.bit0, i, format); }
};

// ---- Targets ----

enum Target { To_Index8, To_Gray8, To_Bitonal, To_CMYK32, To_RGB32 };

std::size_t row_size(Target t, int width, int height)
{
    switch (t) {
    case To_RGB32:
    case To_CMYK32: return std::size_t(width) * 4;
    case To_Index8:
    case To_Gray8: return (std::size_t(width) + 3) & ~std::size_t(3);
    default: {
        std::size_t const b = (std::size_t(width) + 7) / 8;
        return height > 1 ? (b + 3) & ~std::size_t(3) : b;
    }
    }
}

// Converts one pixel of the source to the target, writing into out (bytes or
// a bit for bitonal targets: returns the light bit).
struct Converter {
    Source const& s;
    Device const& d;
    Target t;
    bool ok = true;
    // Index8: the renderer's palette, held for the call
    std::optional<PX_Palette> palette;
    PX_Color_Cube const* cube = nullptr;
    int32_t mR = 0, mG = 0, mB = 0;
    int light_index = 0, dark_index = 0;
    // weights (gray, bitonal)
    int32_t wB = 0, wG = 0, wR = 0;
    int32_t l = 0;  // gray level scale, CMYK scale, RGB scale

    Converter(Source const& src, Device const& dev, Target target) : s(src), d(dev), t(target)
    {
        int64_t const n1 = s.kind == From_Index8 ? 255 : int64_t(s.range) - 1;
        if (s.kind != From_Bitonal && n1 <= 0) {
            ok = false;  // a channel range of 0 or 1 holds no levels to convert
            return;
        }
        switch (t) {
        case To_Index8:
            palette.emplace(d.renderer->current_renderer_options().palette());
            if (s.kind == From_Bitonal) {
                light_index = palette->closest_match(PX_RGB32(0xFFFFFFFFu), false);
                dark_index = palette->closest_match(PX_RGB32(0xFF000000u), false);
                break;
            }
            cube = palette->cube();
            if (cube == nullptr) {
                ok = false;
                break;
            }
            mR = int32_t(int64_t(cube->red_maximum) * 65536 / n1);
            mG = int32_t(int64_t(cube->green_maximum) * 65536 / n1);
            mB = int32_t(int64_t(cube->blue_maximum) * 65536 / n1);
            break;
        case To_Gray8: {
            float const sc = float(scale(d.res, n1));
            weights(sc);
            break;
        }
        case To_Bitonal: {
            float const sc = float(int32_t(65536 / n1));
            weights(sc);
            break;
        }
        case To_CMYK32:
            l = scale(d.res < 0 ? -int64_t(d.res) : int64_t(d.res), n1);
            break;
        case To_RGB32:
            l = s.kind == From_Gray8 ? int32_t(((int64_t(d.res) - 1) * 65536) / n1) : scale(d.res, 255);
            break;
        }
    }
    void weights(float sc)
    {
        wB = int32_t(0.1875f * sc);
        wG = int32_t(0.5f * sc);
        wR = int32_t(0.3125f * sc);
    }

    // Converts pixel (i, j) at device (x, y); out holds 4 bytes or 1 byte.
    // Returns the light bit for bitonal targets.
    int pixel(int i, int j, int x, int y, unsigned char* out) const
    {
        int32_t const T = threshold(x, y);
        if (s.kind == From_Bitonal) {
            int const b = s.bit(i, j);
            bool const light = (s.format & 2) ? b == 0 : b != 0;
            int const ink = (d.res < 0 ? -d.res : d.res) - 1;
            switch (t) {
            case To_Index8: out[0] = uint8_t(light ? light_index : dark_index); break;
            case To_Gray8: out[0] = uint8_t(light ? d.res - 1 : 0); break;
            case To_CMYK32:
                if (light)
                    std::memset(out, 0, 4);
                else if (d.res > 0)
                    out[0] = out[1] = out[2] = 0, out[3] = uint8_t(ink);
                else
                    out[0] = out[1] = out[2] = uint8_t(ink), out[3] = 0;
                break;
            case To_RGB32: {
                uint32_t const v = uint32_t(d.res - 1) & 0xFF;
                uint32_t const native = light ? (v << 24) | (v << 16) | (v << 8) | v : (v << 24);
                uint32_t const p = pack(native, d.packing);
                std::memcpy(out, &p, 4);
                break;
            }
            default: break;
            }
            return 0;
        }
        if (s.kind == From_Gray8) {
            int32_t const g = s.gray(i, j);
            switch (t) {
            case To_Index8: return index_of(g, g, g, T, out);
            case To_Bitonal: return int64_t(int32_t(65536 / (int64_t(s.range) - 1))) * g + T >= 65536;
            case To_CMYK32: {
                // The gray level is a brightness: white prints no ink.
                int const k = int((uint32_t(int64_t(d.res) - T - int64_t(l) * g) >> 16) & 0xFF);
                if (d.res > 0)
                    out[0] = out[1] = out[2] = 0, out[3] = uint8_t(k);
                else
                    out[0] = out[1] = out[2] = uint8_t(k), out[3] = 0;
                return 0;
            }
            case To_RGB32: {
                uint32_t const v = uint32_t((int64_t(l) * g + T) >> 16) & 0xFF;
                uint32_t const a = uint32_t(d.res - 1) & 0xFF;
                uint32_t const p = pack((a << 24) | (v << 16) | (v << 8) | v, d.packing);
                std::memcpy(out, &p, 4);
                return 0;
            }
            default: return 0;
            }
        }
        uint32_t const c = s.rgb(i, j);
        int32_t const b = int32_t(c & 0xFF), g = int32_t((c >> 8) & 0xFF), r = int32_t((c >> 16) & 0xFF),
                      a = int32_t(c >> 24);
        switch (t) {
        case To_Index8: return index_of(r, g, b, T, out);
        case To_Gray8:
            out[0] = uint8_t((int64_t(wB) * b + int64_t(wG) * g + int64_t(wR) * r + T) >> 16);
            return 0;
        case To_Bitonal:
            if (s.kind == From_Index8)
                return 48 * b + 128 * g + 80 * r + T >= 65536;
            return int64_t(wB) * b + int64_t(wG) * g + int64_t(wR) * r + T >= 65536;
        case To_CMYK32: {
            auto ink = [&](int32_t ch) {
                return int((uint32_t(int64_t(d.res) - T - int64_t(l) * ch) >> 16) & 0xFF);
            };
            int cy = ink(r), ma = ink(g), ye = ink(b);
            if (d.res > 0) {
                int const k = std::min({cy, ma, ye});
                out[0] = uint8_t(cy - k), out[1] = uint8_t(ma - k), out[2] = uint8_t(ye - k), out[3] = uint8_t(k);
            } else {
                out[0] = uint8_t(cy), out[1] = uint8_t(ma), out[2] = uint8_t(ye), out[3] = 0;
            }
            return 0;
        }
        case To_RGB32: {
            auto ch = [&](int32_t v) { return uint32_t((int64_t(T) + int64_t(l) * v) >> 16) & 0xFF; };
            uint32_t const p = pack((ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b), d.packing);
            std::memcpy(out, &p, 4);
            return 0;
        }
        }
        return 0;
    }
    int index_of(int32_t r, int32_t g, int32_t b, int32_t T, unsigned char* out) const
    {
        int64_t const v = cube->base + ((T + int64_t(mR) * r) >> 16) * cube->red_stride +
                          ((T + int64_t(mG) * g) >> 16) * cube->green_stride +
                          ((T + int64_t(mB) * b) >> 16) * cube->blue_stride;
        out[0] = uint8_t(v);
        return 0;
    }
};

void send(Device const& d, PX_Rendition const* rendition, Target t, PX_DCI_Point const& s, PX_DCI_Point const& e,
          int row_bytes, unsigned char const* buffer)
{
    switch (t) {
    case To_RGB32:
        call<PX_Action::Draw_DCI_RGB32_Image>(d.renderer, rendition, &s, &e, row_bytes,
                                              reinterpret_cast<PX_RGB32 const*>(buffer), d.res, &d.packing);
        break;
    case To_CMYK32:
        call<PX_Action::Draw_DCI_CMYK32_Image>(d.renderer, rendition, &s, &e, row_bytes,
                                               reinterpret_cast<PX_CMYK32 const*>(buffer), d.res);
        break;
    case To_Index8:
        call<PX_Action::Draw_DCI_Index8_Image>(d.renderer, rendition, &s, &e, row_bytes, buffer);
        break;
    case To_Gray8:
        call<PX_Action::Draw_DCI_Gray8_Image>(d.renderer, rendition, &s, &e, row_bytes, buffer, d.res);
        break;
    case To_Bitonal:
        call<PX_Action::Draw_DCI_Bitonal_Image>(d.renderer, rendition, &s, &e, row_bytes, buffer, &d.bitonal);
        break;
    }
}

// Converts the source's rows into one buffer and hands them on; with alpha
// blending, pixels of alpha 0 are left out (runs and blocks of rows).
void convert(Device const& d, PX_Rendition const* rendition, Source& src, Target t, bool blend)
{
    if (!cut_to_clip(src.rows, rendition, src.kind == From_Bitonal ? 0 : src.kind == From_RGB32 ? 4 : 1))
        return;
    Converter const conv(src, d, t);
    if (!conv.ok)
        return;
    int const w = src.rows.width(), h = src.rows.height();
    std::size_t const rs = row_size(t, w, h);
    if (int64_t(rs) * h > Max_Output_Bytes)
        return;
    int const limit = (t == To_RGB32 || t == To_CMYK32) ? 5121 : 1281;
    std::size_t const total = rs * std::size_t(h);
    Out_Buffer<5121> buffer(limit == 5121 ? total : (total < 1281 ? total : std::max<std::size_t>(total, 5121)));
    unsigned char* const out = buffer.get();
    int const bpp = t == To_RGB32 || t == To_CMYK32 ? 4 : 1;
    if (!blend) {
        for (int j = 0; j < h; ++j) {
            unsigned char* row = out + rs * std::size_t(j);
            int const y = src.rows.start.y - j;
            if (t == To_Bitonal) {
                for (int i = 0; i < w; ++i)
                    if (conv.pixel(i, j, src.rows.start.x + i, y, nullptr))
                        row[i >> 3] |= uint8_t(1u << (i & 7));
                for (std::size_t k = 0; k < (std::size_t(w) + 7) / 8; ++k) {
                    uint8_t b = row[k];
                    if (d.bitonal & 2)
                        b = uint8_t(~b);
                    if (d.bitonal & 1)
                        b = SHARED.bit_reversal[b];
                    row[k] = b;
                }
            } else {
                for (int i = 0; i < w; ++i)
                    conv.pixel(i, j, src.rows.start.x + i, y, row + std::size_t(i) * bpp);
            }
        }
        send(d, rendition, t, src.rows.start, src.rows.end, int(rs), out);
        return;
    }
    // Alpha blending: blocks of full rows and runs of visible pixels.
    int block_first = -1;  // first row of the pending block
    auto z_at = [&](int a) {
        if (w > 1 && src.rows.start.z != src.rows.end.z)
            return int32_t(float(src.rows.start.z) +
                           (float(a) / float(w - 1)) * float(int64_t(src.rows.end.z) - src.rows.start.z));
        return a == 0 ? src.rows.start.z : src.rows.end.z;
    };
    auto flush_block = [&](int last_row) {
        if (block_first < 0)
            return;
        PX_DCI_Point const s{src.rows.start.x, src.rows.start.y - block_first, src.rows.start.z};
        PX_DCI_Point const e{src.rows.end.x, src.rows.start.y - last_row, src.rows.end.z};
        send(d, rendition, t, s, e, int(rs), out + rs * std::size_t(block_first));
        block_first = -1;
    };
    for (int j = 0; j < h; ++j) {
        unsigned char* row = out + rs * std::size_t(j);
        int const y = src.rows.start.y - j;
        int run = -1;
        bool skipped_any = false;
        auto flush_run = [&](int end_i) {
            if (run < 0)
                return;
            int32_t const za = (w > 1 && src.rows.start.z != src.rows.end.z) ? z_at(run) : src.rows.start.z;
            int32_t const zb = (w > 1 && src.rows.start.z != src.rows.end.z) ? z_at(end_i) : src.rows.end.z;
            PX_DCI_Point const s{src.rows.start.x + run, y, za}, e{src.rows.start.x + end_i, y, zb};
            send(d, rendition, t, s, e, int(rs), row + std::size_t(run) * bpp);
            run = -1;
        };
        for (int i = 0; i < w; ++i) {
            uint32_t const c = src.rgb(i, j);
            if ((c >> 24) == 0) {
                if (!skipped_any)
                    flush_block(j - 1);
                skipped_any = true;
                flush_run(i - 1);
                continue;
            }
            conv.pixel(i, j, src.rows.start.x + i, y, row + std::size_t(i) * bpp);
            if (run < 0)
                run = i;
        }
        if (skipped_any)
            flush_run(w - 1);
        else if (block_first < 0)
            block_first = j;
    }
    flush_block(h - 1);
}

// ---- Complex clip runs ----

// Cuts each row into the runs inside the complex clip and calls draw(x0, x1, y,
// row_offset_pixels) for each.
template <class Draw>
void complex_runs(PX_Rendition const* rendition, Rows const& rows, Draw draw)
{
    PX_Contour_Set const& clip = rendition->transform().complex_clip;
    int const h = rows.height();
    for (int j = 0; j < h; ++j) {
        int const y = rows.start.y - j;
        PX_Point const seg[2] = {{float(rows.start.x), float(y), 0.0f}, {float(rows.end.x), float(y), 0.0f}};
        PX_Contour_Set const line(2, seg, false);
        PX_Pointer<PX_Contour_Set_Data> const parts(clip->process(PX_Contour_Operation{4}, line.data()));
        if (!parts || parts->contour_count <= 0 || parts->points == nullptr || parts->contour_lengths == nullptr)
            continue;
        PX_Point const* p = parts->points;
        for (int c = 0; c < parts->contour_count; ++c) {
            int const n = parts->contour_lengths[c];
            if (n > 0) {
                int x0 = pv_dc::round_coordinate(p[0].x), x1 = pv_dc::round_coordinate(p[n - 1].x);
                if (x0 > x1)
                    std::swap(x0, x1);
                x0 = std::max(x0, rows.start.x);
                x1 = std::min(x1, rows.end.x);
                if (x0 <= x1)
                    draw(x0, x1, y, j);
            }
            p += n;
        }
    }
}

bool has_complex_clip(PX_Rendition const* r) { return !r->transform().complex_clip.empty(); }

// ---- Dispatch by colour system ----

int system_of(int s) { return s > 4 ? 1 : s; }

// Converts the source rows for the device's colour system. native is the
// system whose own action draws the source unconverted (never asked here);
// alpha: the converted pixels keep the source's alpha.
void to_device(Device const& d, PX_Rendition const* r, Source src, int native, bool alpha)
{
    int const system = system_of(d.system);
    if (system == native)
        return;
    switch (system) {
    case 0: convert(d, r, src, To_Index8, alpha); break;
    case 1: convert(d, r, src, To_RGB32, alpha); break;
    case 2: convert(d, r, src, To_Bitonal, false); break;
    case 3: convert(d, r, src, To_Gray8, alpha); break;
    case 4: convert(d, r, src, To_CMYK32, alpha); break;
    default: break;
    }
}

void rgb32_dispatch(Device const& d, PX_Rendition const* r, Rows const& rows, int range, int32_t packing)
{
    to_device(d, r, Source{From_RGB32, rows, range, packing, 0, nullptr}, 1, d.alpha);
}

void index8_dispatch(Device const& d, PX_Rendition const* r, Rows const& rows)
{
    PX_Palette const palette = d.renderer->current_renderer_options().palette();
    to_device(d, r, Source{From_Index8, rows, 256, 0x02010003, 0, &palette}, 0, false);
}

void gray8_dispatch(Device const& d, PX_Rendition const* r, Rows const& rows, int range)
{
    to_device(d, r, Source{From_Gray8, rows, range, 0x02010003, 0, nullptr}, 3, false);
}

void bitonal_dispatch(Device const& d, PX_Rendition const* r, Rows const& rows, int32_t format)
{
    to_device(d, r, Source{From_Bitonal, rows, 2, 0x02010003, format, nullptr}, 2, false);
}

// The renderer's own DCI_Bitonal_Image action.
void draw_dc_bitonal_image(PX_Renderer_Data const* renderer, PX_Rendition const& r, PX_DCI_Point const& s,
                           PX_DCI_Point const& e, int row_bytes, unsigned char const* bits,
                           PX_Bitonal_Format const& format)
{
    call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, &r, &s, &e, row_bytes, bits, &format);
}

// Bitonal rows whose first pixel is not the first bit of a byte, packed again
// from bit 0 into a new buffer in the same format.
struct Aligned_Bits {
    std::unique_ptr<unsigned char[]> heap;
    unsigned char local[1280];
    unsigned char const* data = nullptr;
    int row_bytes = 0;
};

bool align_bits(Rows& rows, int32_t format, Aligned_Bits& out)
{
    if (rows.bit0 == 0)
        return true;
    int const w = rows.width(), h = rows.height();
    int const rb = (w + 7) / 8;
    std::size_t const total = std::size_t(rb) * std::size_t(h);
    if (int64_t(total) > Max_Output_Bytes)
        return false;
    unsigned char* buffer = out.local;
    if (total > sizeof(out.local)) {
        out.heap.reset(new unsigned char[total]);
        buffer = out.heap.get();
    }
    std::memset(buffer, 0, total);
    for (int j = 0; j < h; ++j) {
        unsigned char const* row = rows.data + std::ptrdiff_t(j) * rows.row_bytes;
        for (int i = 0; i < w; ++i)
            if (source_bit(row, rows.bit0, i, format))
                buffer[std::size_t(j) * rb + std::size_t(i >> 3)] |=
                    uint8_t((format & 1) ? 0x80u >> (i & 7) : 1u << (i & 7));
    }
    rows.data = buffer;
    rows.row_bytes = rb;
    rows.bit0 = 0;
    out.data = buffer;
    out.row_bytes = rb;
    return true;
}

PX_DCI_Point rounded(PX_Point const* p)
{
    return pv_dc::round_point(*p);
}

// The float form of a corner-to-corner action: both corners rounded, then the
// integer action Slot with the other arguments as given.
template <int Slot, class... A>
void with_rounded_corners(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* start,
                          PX_Point const* end, A... rest)
{
    if (renderer == nullptr || start == nullptr || end == nullptr)
        return;
    PX_DCI_Point const s = rounded(start), e = rounded(end);
    call<Slot>(renderer, rendition, &s, &e, rest...);
}

}  // namespace

// ---- Single-precision forms ----

void PV_Standard_Draw_DC_RGB32_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                     PX_Point const* start, PX_Point const* end, int row_bytes, PX_RGB32 const* pixels,
                                     int range, PX_Packing const* packing)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Rows rows{rounded(start), rounded(end), row_bytes, reinterpret_cast<unsigned char const*>(pixels)};
    if (!cut_to_clip(rows, rendition, 4))
        return;
    Device const d(renderer);
    int32_t const pk = packing != nullptr ? packing->code : 0x02010003;
    if (system_of(d.system) == 1) {
        PX_Packing const p(pk);
        call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, &rows.start, &rows.end, row_bytes,
                                              reinterpret_cast<PX_RGB32 const*>(rows.data), range, &p);
        return;
    }
    rgb32_dispatch(d, rendition, rows, range, pk);
}

void PV_Standard_Draw_DC_CMYK32_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                      PX_Point const* start, PX_Point const* end, int row_bytes,
                                      PX_CMYK32 const* pixels, int range)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    if (renderer->current_renderer_options().color_system() < 4)
        return;
    Rows rows{rounded(start), rounded(end), row_bytes, reinterpret_cast<unsigned char const*>(pixels)};
    if (!cut_to_clip(rows, rendition, 4))
        return;
    call<PX_Action::Draw_DCI_CMYK32_Image>(renderer, rendition, &rows.start, &rows.end, row_bytes,
                                           reinterpret_cast<PX_CMYK32 const*>(rows.data), range);
}

void PV_Standard_Draw_DC_Index8_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                      PX_Point const* start, PX_Point const* end, int row_bytes,
                                      unsigned char const* pixels)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Rows rows{rounded(start), rounded(end), row_bytes, pixels};
    if (!cut_to_clip(rows, rendition, 1))
        return;
    Device const d(renderer);
    if (system_of(d.system) == 0) {
        call<PX_Action::Draw_DCI_Index8_Image>(renderer, rendition, &rows.start, &rows.end, row_bytes, rows.data);
        return;
    }
    index8_dispatch(d, rendition, rows);
}

void PV_Standard_Draw_DC_Gray8_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                     PX_Point const* start, PX_Point const* end, int row_bytes,
                                     unsigned char const* pixels, int range)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Rows rows{rounded(start), rounded(end), row_bytes, pixels};
    if (!cut_to_clip(rows, rendition, 1))
        return;
    Device const d(renderer);
    if (system_of(d.system) == 3) {
        call<PX_Action::Draw_DCI_Gray8_Image>(renderer, rendition, &rows.start, &rows.end, row_bytes, rows.data,
                                              range);
        return;
    }
    gray8_dispatch(d, rendition, rows, range);
}

void PV_Standard_Draw_DC_Bitonal_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                       PX_Point const* start, PX_Point const* end, int row_bytes,
                                       unsigned char const* bits, PX_Bitonal_Format const* format)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || bits == nullptr)
        return;
    Rows rows{rounded(start), rounded(end), row_bytes, bits};
    if (!cut_to_clip(rows, rendition, 0))
        return;
    int32_t const f = format != nullptr ? format->code : 0;
    Device const d(renderer);
    if (system_of(d.system) == 2) {
        Aligned_Bits aligned;
        if (!align_bits(rows, f, aligned))
            return;
        draw_dc_bitonal_image(renderer, *rendition, rows.start, rows.end, rows.row_bytes, rows.data,
                              PX_Bitonal_Format(f));
        return;
    }
    bitonal_dispatch(d, rendition, rows, f);
}

void PV_Standard_Draw_DC_Depth16_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                       PX_Point const* start, PX_Point const* end, int row_bytes,
                                       unsigned short const* depths)
{
    with_rounded_corners<PX_Action::Draw_DCI_Depth16_Image>(renderer, rendition, start, end, row_bytes, depths);
}

void PV_Standard_Draw_DC_Depth32_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                       PX_Point const* start, PX_Point const* end, int row_bytes,
                                       unsigned long const* depths)
{
    with_rounded_corners<PX_Action::Draw_DCI_Depth32_Image>(renderer, rendition, start, end, row_bytes, depths);
}

void PV_Standard_Read_DC_Color_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                     PX_Point const* start, PX_Point const* end, PX_Image_Format const* format,
                                     PX_Shared_Image* image)
{
    with_rounded_corners<PX_Action::Read_DCI_Color_Image>(renderer, rendition, start, end, format, image);
}

void PV_Standard_Read_DC_Depth_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                     PX_Point const* start, PX_Point const* end, PX_Image_Format const* format,
                                     PX_Shared_Image* image)
{
    with_rounded_corners<PX_Action::Read_DCI_Depth_Image>(renderer, rendition, start, end, format, image);
}

void PV_Standard_Read_DCI_Color_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image* image)
{
    if (image != nullptr)
        image->release();
}

void PV_Standard_Read_DCI_Depth_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image* image)
{
    if (image != nullptr)
        image->release();
}

// ---- Integer forms ----

void PV_Standard_Draw_DCI_RGB32_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                      PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                      PX_RGB32 const* pixels, int range, PX_Packing const* packing)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Device const d(renderer);
    Rows rows{*start, *end, row_bytes, reinterpret_cast<unsigned char const*>(pixels)};
    int32_t const pk = packing != nullptr ? packing->code : 0x02010003;
    if (system_of(d.system) != 1) {
        rgb32_dispatch(d, rendition, rows, range, pk);
        return;
    }
    bool const same = pk == d.packing.code && range == d.res;
    if (same && !has_complex_clip(rendition))
        return;
    if (!cut_to_clip(rows, rendition, 4))
        return;
    if (same) {
        PX_Rendition copy(*rendition);
        copy.set_complex_clip(nullptr, false);
        PX_Packing const p(pk);
        complex_runs(rendition, rows, [&](int x0, int x1, int y, int j) {
            PX_DCI_Point const s{x0, y, rows.start.z}, e{x1, y, rows.end.z};
            auto const* px = reinterpret_cast<PX_RGB32 const*>(rows.data + std::ptrdiff_t(j) * row_bytes +
                                                               std::ptrdiff_t(x0 - rows.start.x) * 4);
            call<PX_Action::Draw_DCI_RGB32_Image>(renderer, &copy, &s, &e, row_bytes, px, range, &p);
        });
        return;
    }
    if (range <= 1)
        return;  // no levels to rescale from
    int const w = rows.width(), h = rows.height();
    if (int64_t(w) * 4 * h > Max_Output_Bytes)
        return;
    std::size_t const total = std::size_t(w) * 4 * std::size_t(h);
    Out_Buffer<5121> buffer(total);
    unsigned char* const out = buffer.get();
    int32_t const m = scale(d.res, int64_t(range) - 1);
    for (int j = 0; j < h; ++j) {
        unsigned char const* row = rows.data + std::ptrdiff_t(j) * row_bytes;
        int const y = rows.start.y - j;
        for (int i = 0; i < w; ++i) {
            uint32_t v;
            std::memcpy(&v, row + std::ptrdiff_t(i) * 4, 4);
            uint32_t p = pack(unpack(v, pk), d.packing.code);
            if (range != d.res) {
                int32_t const T = threshold(rows.start.x + i, y);
                uint32_t q = 0;
                for (int k = 0; k < 4; ++k) {
                    int64_t const c = (p >> (8 * k)) & 0xFF;
                    q |= (uint32_t((c * m + T) >> 16) & 0xFF) << (8 * k);
                }
                p = q;
            }
            std::memcpy(out + (std::size_t(j) * w + i) * 4, &p, 4);
        }
    }
    call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, &rows.start, &rows.end, w * 4,
                                          reinterpret_cast<PX_RGB32 const*>(out), d.res, &d.packing);
}

void PV_Standard_Draw_DCI_CMYK32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                       PX_DCI_Point const*, int, PX_CMYK32 const*, int)
{
    // No other colour system shows CMYK rows: nothing is drawn.
}

void PV_Standard_Draw_DCI_Index8_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                       PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                       unsigned char const* pixels)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Device const d(renderer);
    Rows rows{*start, *end, row_bytes, pixels};
    if (system_of(d.system) != 0) {
        index8_dispatch(d, rendition, rows);
        return;
    }
    if (!has_complex_clip(rendition) || !cut_to_clip(rows, rendition, 1))
        return;
    PX_Rendition copy(*rendition);
    copy.set_complex_clip(nullptr, false);
    complex_runs(rendition, rows, [&](int x0, int x1, int y, int j) {
        PX_DCI_Point const s{x0, y, rows.start.z}, e{x1, y, rows.end.z};
        call<PX_Action::Draw_DCI_Index8_Image>(renderer, &copy, &s, &e, row_bytes,
                                               rows.data + std::ptrdiff_t(j) * row_bytes + (x0 - rows.start.x));
    });
}

void PV_Standard_Draw_DCI_Gray8_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                      PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                      unsigned char const* pixels, int range)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || pixels == nullptr)
        return;
    Device const d(renderer);
    Rows rows{*start, *end, row_bytes, pixels};
    if (system_of(d.system) != 3) {
        gray8_dispatch(d, rendition, rows, range);
        return;
    }
    if (range == d.res && !has_complex_clip(rendition))
        return;
    if (!cut_to_clip(rows, rendition, 1))
        return;
    if (range == d.res) {
        PX_Rendition copy(*rendition);
        copy.set_complex_clip(nullptr, false);
        complex_runs(rendition, rows, [&](int x0, int x1, int y, int j) {
            PX_DCI_Point const s{x0, y, rows.start.z}, e{x1, y, rows.end.z};
            call<PX_Action::Draw_DCI_Gray8_Image>(renderer, &copy, &s, &e, row_bytes,
                                                  rows.data + std::ptrdiff_t(j) * row_bytes + (x0 - rows.start.x),
                                                  range);
        });
        return;
    }
    if (range <= 1)
        return;
    int const w = rows.width(), h = rows.height();
    std::size_t const rs = (std::size_t(w) + 3) & ~std::size_t(3);
    if (int64_t(rs) * h > Max_Output_Bytes)
        return;
    Out_Buffer<1281> buffer(rs * std::size_t(h));
    unsigned char* const out = buffer.get();
    int32_t const s = scale(d.res, int64_t(range) - 1);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[std::size_t(j) * rs + i] =
                uint8_t((int64_t(rows.data[std::ptrdiff_t(j) * row_bytes + i]) * s) >> 16);
    call<PX_Action::Draw_DCI_Gray8_Image>(renderer, rendition, &rows.start, &rows.end, int(rs),
                                          static_cast<unsigned char const*>(out), d.res);
}

void PV_Standard_Draw_DCI_Bitonal_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                        PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                        unsigned char const* bits, PX_Bitonal_Format const* format)
{
    if (renderer == nullptr || rendition == nullptr || start == nullptr || end == nullptr || bits == nullptr)
        return;
    Device const d(renderer);
    int32_t const f = format != nullptr ? format->code : 0;
    Rows rows{*start, *end, row_bytes, bits};
    if (system_of(d.system) != 2) {
        bitonal_dispatch(d, rendition, rows, f);
        return;
    }
    if (f == d.bitonal.code && !has_complex_clip(rendition))
        return;
    if (f == d.bitonal.code) {
        // Each run of the complex clip draws the whole image through the 2DI
        // image action with the run as the hard clip.
        if (rows.end.x < rows.start.x || rows.start.y < rows.end.y)
            return;
        PX_Shared_Image const image(rows.width(), rows.height(), PX_Image_Format(PX_IMAGE_BITONAL), row_bytes, bits,
                                    PX_Bitonal_Format(f), true);
        PX_Rendition copy(*rendition);
        copy.set_complex_clip(nullptr, false);
        Rows clipped = rows;
        if (!cut_to_clip(clipped, rendition, 0))
            return;
        complex_runs(rendition, clipped, [&](int x0, int x1, int y, int) {
            copy.set_hard_clip(PX_Int_Rectangle{x0, x1, y, y}, false);
            call<PX_Action::Draw_2DI_Image>(renderer, &copy, &rows.start, &image);
        });
        return;
    }
    if (!cut_to_clip(rows, rendition, 0))
        return;
    int const w = rows.width(), h = rows.height();
    std::size_t rb = (std::size_t(w) + 7) / 8;
    if (h > 1)
        rb = (rb + 3) & ~std::size_t(3);
    if (int64_t(rb) * h > Max_Output_Bytes)
        return;
    Out_Buffer<1281> buffer(rb * std::size_t(h));
    unsigned char* const out = buffer.get();
    int const diff = (f ^ d.bitonal.code) & 3;
    for (int j = 0; j < h; ++j) {
        unsigned char const* row = rows.data + std::ptrdiff_t(j) * row_bytes;
        unsigned char* o = out + rb * std::size_t(j);
        // Bytes read from the image itself: a row cut at a bit position is
        // packed again from its first visible pixel.
        for (std::size_t k = 0; k < (std::size_t(w) + 7) / 8; ++k) {
            uint8_t b;
            if (rows.bit0 == 0) {
                b = row[k];
            } else {
                b = 0;
                for (int i = 0; i < 8 && int(k * 8) + i < w; ++i)
                    if (source_bit(row, rows.bit0, int(k * 8) + i, f))
                        b |= uint8_t((f & 1) ? 0x80u >> i : 1u << i);
            }
            if (diff & 1)
                b = SHARED.bit_reversal[b];
            if (diff & 2)
                b = uint8_t(~b);
            o[k] = b;
        }
    }
    call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, rendition, &rows.start, &rows.end, int(rb),
                                            static_cast<unsigned char const*>(out), &d.bitonal);
}

// ---- Shared images ----

void PV_Standard_Draw_DC_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* point, PX_Shared_Image const* image)
{
    if (renderer == nullptr || point == nullptr)
        return;
    PX_DCI_Point const p = rounded(point);
    call<PX_Action::Draw_DCI_Image>(renderer, rendition, &p, image);
}

void PV_Standard_Draw_DCI_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_DCI_Point const* point, PX_Shared_Image const* image)
{
    if (renderer == nullptr || rendition == nullptr || point == nullptr || image == nullptr)
        return;
    PX_Image_Data const* body = image->data();
    if (body == nullptr || body->pixels == nullptr || body->width <= 0 || body->height <= 0)
        return;
    int64_t const x1 = int64_t(point->x) + body->width - 1, y1 = int64_t(point->y) - body->height + 1;
    if (x1 > INT32_MAX || y1 < INT32_MIN)
        return;
    // The part of the image inside the hard clip is handed on.
    static constexpr int bytes_per_pixel[7] = {0, 1, 4, 2, 8, 1, 4};
    int const format = body->format.code;
    if (format < 0 || format > 6)
        return;
    Rows rows{*point, PX_DCI_Point{int32_t(x1), int32_t(y1), point->z}, body->row_bytes, body->pixels};
    if (!cut_to_clip(rows, rendition, bytes_per_pixel[format]))
        return;
    PX_DCI_Point const* const start = &rows.start;
    PX_DCI_Point const end = rows.end;
    int rb = rows.row_bytes;
    void const* px = rows.data;
    switch (format) {
    case PX_IMAGE_BITONAL: {
        PX_Bitonal_Format const f = body->bitonal_format;
        Aligned_Bits aligned;
        if (!align_bits(rows, f, aligned))
            return;
        px = rows.data;
        rb = rows.row_bytes;
        call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, rendition, start, &end, rb,
                                                static_cast<unsigned char const*>(px), &f);
        break;
    }
    case PX_IMAGE_INDEX8:
        call<PX_Action::Draw_DCI_Index8_Image>(renderer, rendition, start, &end, rb,
                                               static_cast<unsigned char const*>(px));
        break;
    case PX_IMAGE_RGB32: {
        PX_Packing const pk = body->packing;
        call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, start, &end, rb,
                                              static_cast<PX_RGB32 const*>(px), body->level_count, &pk);
        break;
    }
    case PX_IMAGE_DEPTH16:
        call<PX_Action::Draw_DCI_Depth16_Image>(renderer, rendition, start, &end, rb,
                                                static_cast<unsigned short const*>(px));
        break;
    case PX_IMAGE_DEPTH32:
        call<PX_Action::Draw_DCI_Depth32_Image>(renderer, rendition, start, &end, rb,
                                                static_cast<unsigned long const*>(px));
        break;
    case PX_IMAGE_GRAY8:
        call<PX_Action::Draw_DCI_Gray8_Image>(renderer, rendition, start, &end, rb,
                                              static_cast<unsigned char const*>(px), body->level_count);
        break;
    case PX_IMAGE_CMYK32:
        call<PX_Action::Draw_DCI_CMYK32_Image>(renderer, rendition, start, &end, rb,
                                               static_cast<PX_CMYK32 const*>(px), body->level_count);
        break;
    default:
        break;
    }
}
