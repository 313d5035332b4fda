// The raster blaster's index8 and RGB32 image actions: transparency, the
// highlight hatch, direct writes into the colour buffer (clipped to the
// buffer and the mask) and runs handed on to the renderer below.
#include "rasterblit14/CRasterBlaster.h"

#include "pexal/PX_Attributes.h"
#include "pexal/PX_Rendition.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t pattern_word(int r) { return (1u << r) | (1u << (31 - r)); }

// Non-negative remainder modulo 32.
int mod32(int64_t v) { return int(((v % 32) + 32) % 32); }

CRasterBlaster const* self(PX_Renderer_Data const* owner) { return static_cast<CRasterBlaster const*>(owner); }

bool solid(PX_Rendition const* r) { return r->face().face_pattern == PX_Face_Pattern_Solid; }

bool hatched(int64_t x, int64_t y) { return (CRasterBlaster::s_pattern[mod32(y)] >> mod32(x)) & 1u; }

// One image call: columns start.x .. end.x, rows start.y down to end.y.
struct Image_Rows {
    int64_t x0, y0, width, rows;
    int row_bytes;
    unsigned char const* pixels;

    Image_Rows(PX_DCI_Point const* start, PX_DCI_Point const* end, int bytes, void const* data)
        : x0(start->x), y0(start->y), width(int64_t(end->x) - start->x + 1), rows(int64_t(start->y) - end->y + 1),
          row_bytes(bytes), pixels(static_cast<unsigned char const*>(data))
    {
    }
    bool empty() const { return width <= 0 || rows <= 0 || pixels == nullptr; }
    unsigned char const* row(int64_t k) const { return pixels + k * int64_t(row_bytes); }
};

// The part of the image that lies inside [0, w) x [0, h) in device pixels:
// source columns i0 .. i1 and rows k0 .. k1 (inclusive); false when none.
bool clip_to(Image_Rows const& im, int64_t w, int64_t h, int64_t& i0, int64_t& i1, int64_t& k0, int64_t& k1)
{
    i0 = std::max<int64_t>(0, -im.x0);
    i1 = std::min<int64_t>(im.width - 1, w - 1 - im.x0);
    k0 = std::max<int64_t>(0, im.y0 - (h - 1));  // rows above the buffer
    k1 = std::min<int64_t>(im.rows - 1, im.y0);  // rows below y = 0
    return i0 <= i1 && k0 <= k1;
}

bool mask_allows(Frame_Buffer_Mask const* mask, int64_t x, int64_t y)
{
    unsigned char const* const row = mask->mask_image.data()->rows_bottom_up[y];
    return ((row[x >> 3] >> (7 - (x & 7))) & 1u) == 0;
}

// Writes the image into the colour buffer through the pixel function
// write(destination, source pixel, x, y), clipped to the buffer and the mask.
template <class Pixel, class Write>
void write_direct(PX_Image_Data* buffer, Frame_Buffer_Mask const* mask, Image_Rows const& im, Write write)
{
    int64_t w = buffer->width, h = buffer->height;
    if (mask != nullptr) {
        PX_Image_Data const* const bits = mask->mask_image.data();
        if (bits == nullptr || bits->empty())
            return;
        w = std::min<int64_t>(w, bits->width);
        h = std::min<int64_t>(h, bits->height);
    }
    int64_t i0, i1, k0, k1;
    if (!clip_to(im, w, h, i0, i1, k0, k1))
        return;
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t const y = im.y0 - k;
        Pixel const* const src = reinterpret_cast<Pixel const*>(im.row(k));
        Pixel* const dst = reinterpret_cast<Pixel*>(buffer->rows_bottom_up[y]);
        if (mask == nullptr) {
            for (int64_t i = i0; i <= i1; ++i)
                write(dst[im.x0 + i], src[i], im.x0 + i, y);
            continue;
        }
        for (int64_t i = i0; i <= i1; ++i) {
            int64_t const x = im.x0 + i;
            if (mask_allows(mask, x, y))
                write(dst[x], src[i], x, y);
        }
    }
}

// Source over destination with the source's alpha, channel by channel
// ((s a + d (255 - a)) / 255, remainder dropped); the result is opaque.
inline uint32_t blend(uint32_t s, uint32_t d)
{
    uint32_t const a = s >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a)) / 255) << shift;
    return out;
}

// The unmasked solid RGB32 write: opaque runs are copied whole, transparent
// pixels skipped, the others blended over the buffer.
void write_blended(PX_Image_Data* buffer, Image_Rows const& im)
{
    int64_t i0, i1, k0, k1;
    if (!clip_to(im, buffer->width, buffer->height, i0, i1, k0, k1))
        return;
    for (int64_t k = k0; k <= k1; ++k) {
        uint32_t const* const src = reinterpret_cast<uint32_t const*>(im.row(k));
        uint32_t* const dst = reinterpret_cast<uint32_t*>(buffer->rows_bottom_up[im.y0 - k]) + im.x0;
        // Rows that are wholly opaque or wholly partial take the straight loops.
        uint32_t all = 0xFFFFFFFFu;
        for (int64_t i = i0; i <= i1; ++i)
            all &= src[i];
        if ((all >> 24) == 255) {
            std::memcpy(dst + i0, src + i0, size_t(i1 - i0 + 1) * 4);
            continue;
        }
        uint32_t lowest = 255, highest = 0;
        for (int64_t i = i0; i <= i1; ++i) {
            uint32_t const a = src[i] >> 24;
            lowest = a < lowest ? a : lowest;
            highest = a > highest ? a : highest;
        }
        if (lowest > 0 && highest < 255) {
            for (int64_t i = i0; i <= i1; ++i)
                dst[i] = blend(src[i], dst[i]);
            continue;
        }
        int64_t i = i0;
        while (i <= i1) {
            uint32_t const s = src[i];
            uint32_t const a = s >> 24;
            if (a == 255) {
                int64_t j = i + 1;
                while (j <= i1 && (src[j] >> 24) == 255)
                    ++j;
                std::memcpy(dst + i, src + i, size_t(j - i) * 4);
                i = j;
                continue;
            }
            if (a != 0)
                dst[i] = blend(s, dst[i]);
            ++i;
        }
    }
}

// Splits each row into maximal runs of drawable pixels and hands every run on
// as a one-row image; copy fills a row buffer for the run (or returns false to
// point into the source row).
template <class Pixel, class Drawable, class Send, class Copy>
void send_runs(Image_Rows const& im, int z, Drawable drawable, Copy copy, Send send)
{
    std::vector<Pixel> buffer;
    for (int64_t k = 0; k < im.rows; ++k) {
        int64_t const y = im.y0 - k;
        Pixel const* const src = reinterpret_cast<Pixel const*>(im.row(k));
        int64_t i = 0;
        while (i < im.width) {
            if (!drawable(src[i])) {
                ++i;
                continue;
            }
            int64_t j = i;
            while (j + 1 < im.width && drawable(src[j + 1]))
                ++j;
            PX_DCI_Point const a{int32_t(im.x0 + i), int32_t(y), z}, b{int32_t(im.x0 + j), int32_t(y), z};
            buffer.resize(size_t(j - i + 1));
            Pixel const* run = src + i;
            if (copy(buffer.data(), src + i, j - i + 1, im.x0 + i, y))
                run = buffer.data();
            send(a, b, int(sizeof(Pixel) * (j - i + 1)), run);
            i = j + 1;
        }
    }
}

uint32_t invert_rgb(uint32_t v) { return (v & 0xFF000000u) | (~v & 0x00FFFFFFu); }

}  // namespace

uint32_t const CRasterBlaster::s_pattern[32] = {
    pattern_word(0),  pattern_word(1),  pattern_word(2),  pattern_word(3),  pattern_word(4),  pattern_word(5),
    pattern_word(6),  pattern_word(7),  pattern_word(8),  pattern_word(9),  pattern_word(10), pattern_word(11),
    pattern_word(12), pattern_word(13), pattern_word(14), pattern_word(15), pattern_word(16), pattern_word(17),
    pattern_word(18), pattern_word(19), pattern_word(20), pattern_word(21), pattern_word(22), pattern_word(23),
    pattern_word(24), pattern_word(25), pattern_word(26), pattern_word(27), pattern_word(28), pattern_word(29),
    pattern_word(30), pattern_word(31)};

bool CRasterBlaster::opaque(int rows, int columns, int row_bytes, PX_RGB32 const* pixels)
{
    unsigned char const* const base = reinterpret_cast<unsigned char const*>(pixels);
    for (int k = 0; k < rows; ++k) {
        PX_RGB32 const* const row = reinterpret_cast<PX_RGB32 const*>(base + int64_t(k) * row_bytes);
        for (int i = 0; i < columns; ++i)
            if (row[i].alpha() == 0)
                return false;
    }
    return true;
}

// ---- Index8 ----

void CRasterBlaster::draw_dci_index8_image_no_buf(PX_Renderer_Data const* owner, PX_Rendition const* r,
                                                  PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                                  unsigned char const* pixels)
{
    CRasterBlaster* const blaster = const_cast<CRasterBlaster*>(self(owner));
    if (!blaster->inverted_palette_built)
        blaster->build_inverted_palette();
    Image_Rows const im(start, end, row_bytes, pixels);
    if (im.empty())
        return;
    PX_Renderer_Data const& next = *blaster->below();
    int const magic = blaster->magic_color;
    auto drawable = [magic](unsigned char p) { return p != magic; };
    auto send = [&](PX_DCI_Point const& a, PX_DCI_Point const& b, int bytes, unsigned char const* run) {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(next, r, &a, &b, bytes, run);
    };
    if (!solid(r)) {
        send_runs<unsigned char>(im, start->z, drawable,
                                 [&](unsigned char* out, unsigned char const* in, int64_t n, int64_t x, int64_t y) {
                                     for (int64_t i = 0; i < n; ++i)
                                         out[i] = hatched(x + i - 1, y) ? blaster->inverted_palette[in[i]] : in[i];
                                     return true;
                                 },
                                 send);
        return;
    }
    PX_Option const* const pldr = blaster->own_option_table().find(PX_String(L"PLDR Magic color"));
    if (pldr != nullptr && pldr->value().booleans() != nullptr && !pldr->value().booleans()[0]) {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(next, r, start, end, row_bytes, pixels);
        return;
    }
    send_runs<unsigned char>(im, start->z, drawable,
                             [](unsigned char*, unsigned char const*, int64_t, int64_t, int64_t) { return false; }, send);
}

void CRasterBlaster::draw_dci_index8_image_shared_buf(PX_Renderer_Data const* owner, PX_Rendition const* r,
                                                      PX_DCI_Point const* start, PX_DCI_Point const* end,
                                                      int row_bytes, unsigned char const* pixels)
{
    CRasterBlaster* const blaster = const_cast<CRasterBlaster*>(self(owner));
    if (!blaster->inverted_palette_built)
        blaster->build_inverted_palette();
    PX_Image_Data* const buffer = blaster->color_buffer.get();
    Image_Rows const im(start, end, row_bytes, pixels);
    if (buffer == nullptr || buffer->empty() || buffer->format != PX_IMAGE_INDEX8 || im.empty())
        return;
    Frame_Buffer_Mask const* const mask = blaster->mask_for(*r);
    int const magic = blaster->magic_color;
    uint8_t const* const inverted = blaster->inverted_palette;
    if (solid(r))
        write_direct<unsigned char>(buffer, mask, im, [magic](unsigned char& d, unsigned char s, int64_t, int64_t) {
            if (s != magic)
                d = s;
        });
    else
        write_direct<unsigned char>(buffer, mask, im,
                                    [magic, inverted](unsigned char& d, unsigned char s, int64_t x, int64_t y) {
                                        if (s != magic)
                                            d = hatched(x, y) ? inverted[s] : s;
                                    });
}

// ---- RGB32 ----

void CRasterBlaster::draw_dci_rgb32_image_no_buf(PX_Renderer_Data const* owner, PX_Rendition const* r,
                                                 PX_DCI_Point const* start, PX_DCI_Point const* end, int row_bytes,
                                                 PX_RGB32 const* pixels, int, PX_Packing const*)
{
    CRasterBlaster const* const blaster = self(owner);
    Image_Rows const im(start, end, row_bytes, pixels);
    if (im.empty())
        return;
    PX_Renderer_Data const& next = *blaster->below();
    PX_Packing const packing;
    auto drawable = [](PX_RGB32 p) { return p.alpha() != 0; };
    auto send = [&](PX_DCI_Point const& a, PX_DCI_Point const& b, int bytes, PX_RGB32 const* run) {
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(next, r, &a, &b, bytes, run, 256, &packing);
    };
    if (!solid(r)) {
        send_runs<PX_RGB32>(im, start->z, drawable,
                            [](PX_RGB32* out, PX_RGB32 const* in, int64_t n, int64_t x, int64_t y) {
                                for (int64_t i = 0; i < n; ++i)
                                    out[i] = hatched(x + i - 1, y) ? PX_RGB32(invert_rgb(in[i].value)) : in[i];
                                return true;
                            },
                            send);
        return;
    }
    bool const* as_opaque = blaster->current_options.as_opaque->value().booleans();
    if ((as_opaque != nullptr && as_opaque[0]) ||
        (im.width <= INT32_MAX && im.rows <= INT32_MAX && opaque(int(im.rows), int(im.width), row_bytes, pixels))) {
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(next, r, start, end, row_bytes, pixels, 256, &packing);
        return;
    }
    send_runs<PX_RGB32>(im, start->z, drawable, [](PX_RGB32*, PX_RGB32 const*, int64_t, int64_t, int64_t) { return false; },
                        send);
}

void CRasterBlaster::draw_dci_rgb32_image_shared_buf(PX_Renderer_Data const* owner, PX_Rendition const* r,
                                                     PX_DCI_Point const* start, PX_DCI_Point const* end,
                                                     int row_bytes, PX_RGB32 const* pixels, int, PX_Packing const*)
{
    CRasterBlaster const* const blaster = self(owner);
    PX_Image_Data* const buffer = blaster->color_buffer.get();
    Image_Rows const im(start, end, row_bytes, pixels);
    if (buffer == nullptr || buffer->empty() || buffer->format != PX_IMAGE_RGB32 || im.empty())
        return;
    Frame_Buffer_Mask const* const mask = blaster->mask_for(*r);
    bool const hatch = !solid(r);
    if (mask != nullptr) {
        write_direct<PX_RGB32>(buffer, mask, im, [hatch](PX_RGB32& d, PX_RGB32 s, int64_t x, int64_t y) {
            if (s.alpha() != 0)
                d = hatch && hatched(x, y) ? PX_RGB32(invert_rgb(s.value)) : s;
        });
        return;
    }
    if (hatch) {
        write_direct<PX_RGB32>(buffer, nullptr, im, [](PX_RGB32& d, PX_RGB32 s, int64_t x, int64_t y) {
            if (s.alpha() != 0)
                d = hatched(x, y) ? PX_RGB32(invert_rgb(s.value)) : s;
        });
        return;
    }
    write_blended(buffer, im);
}
