// Span rasterisers of flat and interpolated colour: each span becomes one
// pixel row written through the renderer's row image actions, or, for
// transparent face patterns, single pixels through its dot action.

#include "pexal/PX_Span.h"

#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "PV_DC_Support.h"

#include <algorithm>
#include <cstdint>

namespace {

// The columns and row of span i, cut to the hard clip so that no span can
// write outside it. Returns false when nothing of the span is left.
struct Span_Columns {
    int x0;      // first pixel as given
    int x1;      // one past the last pixel as given
    int first;   // first pixel written
    int last;    // one past the last pixel written
};

bool span_columns(PX_Span const& s, int row, PX_Int_Rectangle const& clip, Span_Columns& c)
{
    c.x0 = int(s.start.x >> 16);
    c.x1 = int(s.end.x >> 16);
    if (c.x1 - c.x0 <= 0)
        return false;
    if (row < clip.bottom || row > clip.top)
        return false;
    c.first = std::max(c.x0, clip.left);
    c.last = std::min<int64_t>(c.x1, int64_t(clip.right) + 1);
    return c.last > c.first;
}

// A row buffer of width entries: on the stack up to 4096, else the renderer's
// raster buffer.
template <class T>
T* row_buffer(T* local, PX_Renderer_Data const* renderer, int width)
{
    if (width <= PX_Span_Stack_Row)
        return local;
    return reinterpret_cast<T*>(renderer->procure_raster_buffer(int(width * int(sizeof(T)))));
}

// The pattern bits of one row, walked column by column from a start column
// (the same bits as PV_Span_Pattern_Bit, without a division per pixel).
struct Pattern_Row {
    unsigned char const* bits;
    int width;
    int column;
    unsigned invert;

    Pattern_Row(PX_Fill_Pattern_Data const* p, PX_Int_XY origin, int mode, int x, int row)
    {
        int r = int((int64_t(row) - origin.y) % p->height);
        if (r < 0)
            r += p->height;
        bits = p->bits + std::size_t(r) * std::size_t(p->row_bytes);
        width = p->width;
        column = int((int64_t(x) - origin.x) % width);
        if (column < 0)
            column += width;
        invert = (mode & 2) ? 0xFFu : 0u;
    }
    // The bit of the current column; then moves to the next column.
    bool next()
    {
        bool const set = (((bits[column >> 3] ^ invert) >> (column & 7)) & 1u) != 0;
        if (++column == width)
            column = 0;
        return set;
    }
};

bool usable(PX_Fill_Pattern_Data const* p)
{
    return p != nullptr && p->width > 0 && p->height > 0 && p->bits != nullptr;
}

void rasterize_hollow_c24_p(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                            PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    int const mode = rendition->pattern_mode();
    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        Span_Columns c;
        if (!span_columns(spans[i], row, clip, c))
            continue;
        int const width = c.x1 - c.x0;
        int64_t const dz = int64_t(spans[i].end.z) - spans[i].start.z;
        int64_t acc = int64_t(spans[i].start.z) * 32768 + 16384;
        int64_t const step = (dz * 32768) / width;
        acc += step * (c.first - c.x0);
        for (int x = c.first; x < c.last; ++x, acc += step) {
            if (PV_Span_Pattern_Bit(data->pattern, origin, mode, x, row))
                continue;
            PX_DCI_Point const p{x, row, int32_t((acc >> 15) & 0xFFFF)};
            pv_dc::call<PX_Action::Draw_DCI_Dot>(renderer, rendition, &p, &data->color.rgb);
        }
    }
}

}  // namespace

bool PV_Span_Pattern_Bit(PX_Fill_Pattern_Data const* pattern, PX_Int_XY origin, int mode, int x, int row)
{
    if (pattern == nullptr || pattern->width <= 0 || pattern->height <= 0 || pattern->bits == nullptr)
        return false;
    int c = int((int64_t(x) - origin.x) % pattern->width);
    if (c < 0)
        c += pattern->width;
    int r = int((int64_t(row) - origin.y) % pattern->height);
    if (r < 0)
        r += pattern->height;
    unsigned b = pattern->bits[std::size_t(r) * std::size_t(pattern->row_bytes) + std::size_t(c / 8)];
    if (mode & 2)
        b = ~b;
    return ((b >> (c % 8)) & 1u) != 0;
}

void PV_Rasterize_DC_Spans_C08_U(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    int const mode = rendition->pattern_mode();
    unsigned char const face = static_cast<unsigned char>(data->color.index & 0xFF);
    unsigned char const contrast = static_cast<unsigned char>(data->contrast_color.index & 0xFF);
    bool const transparent = data->pattern != nullptr && (mode & 1) == 0;
    unsigned char local[PX_Span_Stack_Row];
    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        Span_Columns c;
        if (!span_columns(spans[i], row, clip, c))
            continue;
        if (transparent) {
            for (int x = c.first; x < c.last; ++x) {
                if (PV_Span_Pattern_Bit(data->pattern, origin, mode, x, row))
                    continue;
                PX_DCI_Point const p{x, row, 0};
                pv_dc::call<PX_Action::Draw_DCI_Index8_Image>(renderer, rendition, &p, &p, 0, &face);
            }
            continue;
        }
        int const width = c.last - c.first;
        unsigned char* buffer = row_buffer(local, renderer, width);
        if (usable(data->pattern)) {
            Pattern_Row bits(data->pattern, origin, mode, c.first, row);
            for (int k = 0; k < width; ++k)
                buffer[k] = bits.next() ? contrast : face;
        } else {
            std::fill(buffer, buffer + width, face);
        }
        PX_DCI_Point const s{c.first, row, spans[i].start.z}, e{c.last - 1, row, spans[i].end.z};
        pv_dc::call<PX_Action::Draw_DCI_Index8_Image>(renderer, rendition, &s, &e, 0,
                                                       static_cast<unsigned char const*>(buffer));
    }
}

void PV_Rasterize_DC_Spans_C24_C(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    int const mode = rendition->pattern_mode();
    if (data->pattern != nullptr && (mode & 1) == 0) {
        rasterize_hollow_c24_p(renderer, rendition, data, spans, count, y);
        return;
    }
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    PX_Packing const packing(0x02010003);
    PX_RGB32 local[PX_Span_Stack_Row];
    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        Span_Columns c;
        if (!span_columns(spans[i], row, clip, c))
            continue;
        int const width = c.last - c.first;
        PX_RGB32* buffer = row_buffer(local, renderer, width);
        if (usable(data->pattern)) {
            Pattern_Row bits(data->pattern, origin, mode, c.first, row);
            for (int k = 0; k < width; ++k)
                buffer[k] = bits.next() ? data->contrast_color.rgb : data->color.rgb;
        } else {
            std::fill(buffer, buffer + width, data->color.rgb);
        }
        PX_DCI_Point const s{c.first, row, spans[i].start.z}, e{c.last - 1, row, spans[i].end.z};
        pv_dc::call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, &s, &e, 0,
                                                      static_cast<PX_RGB32 const*>(buffer), 256, &packing);
    }
}

void PV_Rasterize_DC_Spans_C24_G(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    int const mode = rendition->pattern_mode();
    if (data->pattern != nullptr && mode == 0) {
        rasterize_hollow_c24_p(renderer, rendition, data, spans, count, y);
        return;
    }
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    PX_Packing const packing(0x02010003);
    PX_RGB32 local[PX_Span_Stack_Row];
    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        Span_Columns c;
        if (!span_columns(spans[i], row, clip, c))
            continue;
        int const width = c.x1 - c.x0;
        uint32_t const s[4] = {spans[i].start.red >> 16, spans[i].start.green >> 16, spans[i].start.blue >> 16,
                               spans[i].start.alpha >> 16};
        uint32_t const e[4] = {spans[i].end.red >> 16, spans[i].end.green >> 16, spans[i].end.blue >> 16,
                               spans[i].end.alpha >> 16};
        uint32_t acc[4];
        int32_t step[4];
        for (int ch = 0; ch < 4; ++ch) {
            step[ch] = int32_t((int64_t(int32_t(e[ch] - s[ch])) * 65536) / width);
            acc[ch] = s[ch] * 65536u + 32768u + uint32_t(step[ch]) * uint32_t(c.first - c.x0);
        }
        int const n = c.last - c.first;
        PX_RGB32* buffer = row_buffer(local, renderer, n);
        for (int k = 0; k < n; ++k) {
            uint32_t const red = (acc[0] >> 16) & 0xFF, green = (acc[1] >> 16) & 0xFF, blue = (acc[2] >> 16) & 0xFF,
                           alpha = (acc[3] >> 16) & 0xFF;
            buffer[k] = PX_RGB32((alpha << 24) | (red << 16) | (green << 8) | blue);
            for (int ch = 0; ch < 4; ++ch)
                acc[ch] += uint32_t(step[ch]);
        }
        if (usable(data->pattern)) {
            Pattern_Row bits(data->pattern, origin, mode, c.first, row);
            for (int k = 0; k < n; ++k)
                if (bits.next())
                    buffer[k] = data->contrast_color.rgb;
        }
        PX_DCI_Point const ps{c.first, row, spans[i].start.z}, pe{c.last - 1, row, spans[i].end.z};
        pv_dc::call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, &ps, &pe, 0,
                                                      static_cast<PX_RGB32 const*>(buffer), 256, &packing);
    }
}

PX_Fill_Pattern pv_dc::face_pattern_bits(PX_Rendition const& rendition, bool& valid)
{
    valid = true;
    PX_Face_Pattern const code = rendition.face_pattern();
    if (code == PX_Face_Pattern_Solid || code == PX_Face_Pattern_User_Hatch || code == PX_Face_Pattern_User_Shape)
        return PX_Fill_Pattern();
    if (code == PX_Face_Pattern_User_Fill) {
        PX_Fill_Pattern const& f = rendition.fill_pattern();
        if (f.empty() || f.width() <= 0 || f.height() <= 0)
            return PX_Fill_Pattern();
        return f;
    }
    if (code < 0 || code > PX_Face_Pattern_Last) {
        valid = false;
        return PX_Fill_Pattern();
    }
    uint8_t const* bits = nullptr;
    int size = 32;
    if (code >= Pexal_Global::First_Screening_Code) {
        bits = PEXAL.screening_pattern_bits(code, rendition.face().second_factor);
    } else {
        bits = PEXAL.face_pattern_bits(code);
        size = Pexal_Global::face_pattern_size(code);
    }
    if (bits == nullptr || size <= 0) {
        valid = false;
        return PX_Fill_Pattern();
    }
    return PX_Fill_Pattern(size, size, bits, false);
}
