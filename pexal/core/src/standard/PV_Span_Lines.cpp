// Span lines: a thin segment becomes one span per scan line it crosses, in
// 16.16 fixed point, handed to the span rasterisers 64 rows at a time.

#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Span.h"
#include "PV_DC_Support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool hand_over(PX_Rendition const* rendition)
{
    PX_Line_Data const& line = rendition->line();
    return line.line_pattern != 0 || line.line_weight >= 2;
}

// Collects the spans of a segment: upward in slots 0, 1, ...; downward in
// slots 63, 62, ... so that slot 0 always holds the lowest row.
struct Line_Batch {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_Span_Data const* data;
    bool gouraud;
    bool up;
    PX_Span spans[PX_Span_Batch];
    int filled = 0;
    int first_row = 0;  // row of the first span placed in this batch

    void rasterize(PX_Span const* s, int n, int y)
    {
        if (gouraud)
            PV_Rasterize_DC_Spans_C24_G(renderer, rendition, data, s, n, y);
        else
            PV_Rasterize_DC_Spans_C24_C(renderer, rendition, data, s, n, y);
    }
    PX_Span& next(int row)
    {
        if (filled == 0)
            first_row = row;
        int const slot = up ? filled : PX_Span_Batch - 1 - filled;
        ++filled;
        return spans[slot];
    }
    void placed(int row)
    {
        if (filled == PX_Span_Batch) {
            rasterize(spans, PX_Span_Batch, up ? first_row : row);
            filled = 0;
        }
    }
    void finish(int last_row)
    {
        if (filled == 0)
            return;
        if (up)
            rasterize(spans, filled, first_row);
        else
            rasterize(spans + (PX_Span_Batch - filled), filled, last_row);
        filled = 0;
    }
};

struct End_Values {
    int32_t z;
    uint32_t ch[4];
};

void set_end(PX_Span_End& e, int column, End_Values const& v, bool gouraud)
{
    e.x = uint32_t(column) << 16;
    e.z = v.z & 0xFFFF;
    if (gouraud) {
        e.red = v.ch[0] << 16;
        e.green = v.ch[1] << 16;
        e.blue = v.ch[2] << 16;
        e.alpha = v.ch[3] << 16;
    }
}

void channels_of(PX_RGB32 c, int32_t out[4])
{
    out[0] = int32_t(c.red());
    out[1] = int32_t(c.green());
    out[2] = int32_t(c.blue());
    out[3] = int32_t(c.alpha());
}

// Cuts a segment reaching outside the clip to the part inside it (with z and
// colours interpolated), so that the walk stays within the clip's rows.
bool cut_to_clip(PX_DCI_Point p[2], int32_t c[2][4], PX_Int_Rectangle const& clip)
{
    if (pv_dc::inside(clip, p[0].x, p[0].y) && pv_dc::inside(clip, p[1].x, p[1].y))
        return true;
    double t0 = 0.0, t1 = 1.0;
    double const x0 = p[0].x, y0 = p[0].y, dx = double(p[1].x) - x0, dy = double(p[1].y) - y0;
    if (!pv_dc::clip_parameters(x0, y0, dx, dy, clip, 0.5, t0, t1))
        return false;
    PX_DCI_Point const a = p[0], b = p[1];
    int32_t ca[4], cb[4];
    std::copy(c[0], c[0] + 4, ca);
    std::copy(c[1], c[1] + 4, cb);
    auto at = [&](double t, PX_DCI_Point& out, int32_t* oc) {
        out.x = std::clamp(pv_dc::round_coordinate_d(a.x + dx * t), clip.left, clip.right);
        out.y = std::clamp(pv_dc::round_coordinate_d(a.y + dy * t), clip.bottom, clip.top);
        out.z = int32_t(std::clamp(double(a.z) + (double(b.z) - a.z) * t, -2147483648.0, 2147483647.0));
        for (int k = 0; k < 4; ++k)
            oc[k] = int32_t(std::lround(ca[k] + (cb[k] - ca[k]) * t));
    };
    at(t0, p[0], c[0]);
    at(t1, p[1], c[1]);
    return true;
}

void walk(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Span_Data const* data,
          PX_DCI_Point const* points, PX_RGB32 const* colours, bool gouraud)
{
    PX_DCI_Point p[2] = {points[0], points[1]};
    int32_t c[2][4] = {};
    if (gouraud) {
        channels_of(colours[0], c[0]);
        channels_of(colours[1], c[1]);
    }
    if (!cut_to_clip(p, c, rendition->transform().hard_clip))
        return;
    int const x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
    Line_Batch batch{renderer, rendition, data, gouraud, y1 >= y0, {}, 0, 0};
    if (y0 == y1) {
        bool const swap = x1 < x0;
        int const a = swap ? 1 : 0, b = swap ? 0 : 1;
        PX_Span& s = batch.next(y0);
        End_Values va{p[a].z, {uint32_t(c[a][0]), uint32_t(c[a][1]), uint32_t(c[a][2]), uint32_t(c[a][3])}};
        End_Values vb{p[b].z, {uint32_t(c[b][0]), uint32_t(c[b][1]), uint32_t(c[b][2]), uint32_t(c[b][3])}};
        set_end(s.start, p[a].x, va, gouraud);
        set_end(s.end, p[b].x + 1, vb, gouraud);
        batch.rasterize(&s, 1, y0);
        return;
    }
    int64_t const dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t const n = dy < 0 ? -dy : dy;
    int32_t const s = int32_t((dx * 65536) / n);
    int64_t z_acc = int64_t(p[0].z) * 32768 + 16384;
    int64_t const z_step = ((int64_t(p[1].z) - p[0].z) * 32768) / n;
    uint32_t ch_acc[4];
    int32_t ch_step[4];
    for (int k = 0; k < 4; ++k) {
        ch_acc[k] = uint32_t(c[0][k]) * 65536u + 32768u;
        ch_step[k] = int32_t(((int64_t(c[1][k]) - c[0][k]) * 65536) / n);
    }
    auto row_values = [&]() {
        End_Values v;
        v.z = int32_t((z_acc >> 15) & 0xFFFF);
        for (int k = 0; k < 4; ++k)
            v.ch[k] = (ch_acc[k] >> 16) & 0xFFFF;
        return v;
    };
    auto step_row = [&]() {
        z_acc += z_step;
        for (int k = 0; k < 4; ++k)
            ch_acc[k] += uint32_t(ch_step[k]);
    };
    int const dir = dy > 0 ? 1 : -1;
    int64_t const adx = dx < 0 ? -dx : dx;
    if (adx <= n) {
        for (int64_t k = 0; k <= n; ++k) {
            int const row = y0 + int(k) * dir;
            int column;
            if (dx == 0)
                column = x0;
            else if (adx == n)
                column = x0 + int(dx > 0 ? k : -k);
            else
                column = int((int64_t(x0) * 65536 + 32768 + k * s) >> 16);
            End_Values const v = row_values();
            PX_Span& sp = batch.next(row);
            set_end(sp.start, column, v, gouraud);
            set_end(sp.end, column + 1, v, gouraud);
            batch.placed(row);
            step_row();
        }
        batch.finish(dir > 0 ? y1 : y1);
        return;
    }
    int64_t base;
    if (dx > 0)
        base = int64_t(x0) * 65536 + (dy > 0 ? 65535 : 65536) + (s >> 1);
    else
        base = int64_t(x0) * 65536 + (dy > 0 ? 0 : -1) + ((s + 1) >> 1);
    End_Values previous{p[0].z & 0xFFFF, {uint32_t(c[0][0]), uint32_t(c[0][1]), uint32_t(c[0][2]), uint32_t(c[0][3])}};
    End_Values const last{p[1].z & 0xFFFF, {uint32_t(c[1][0]), uint32_t(c[1][1]), uint32_t(c[1][2]), uint32_t(c[1][3])}};
    int64_t boundary_prev = 0;
    for (int64_t k = 0; k <= n; ++k) {
        int const row = y0 + int(k) * dir;
        int64_t const boundary = k < n ? (base + k * s) >> 16 : 0;
        End_Values const here = k < n ? row_values() : last;
        int first, last_col;
        if (dx > 0) {
            first = k == 0 ? x0 : int(boundary_prev);
            last_col = k == n ? x1 : int(boundary - 1);
        } else {
            first = k == n ? x1 : int(boundary + 1);
            last_col = k == 0 ? x0 : int(boundary_prev);
        }
        PX_Span& sp = batch.next(row);
        if (dx > 0) {
            set_end(sp.start, first, previous, gouraud);
            set_end(sp.end, last_col + 1, here, gouraud);
        } else {
            set_end(sp.start, first, here, gouraud);
            set_end(sp.end, last_col + 1, previous, gouraud);
        }
        batch.placed(row);
        previous = here;
        boundary_prev = boundary;
        step_row();
    }
    batch.finish(y1);
}

void draw_flat(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_DCI_Point const* points,
               PX_RGB32 colour)
{
    PX_Span_Data data{};
    pv_dc::set_span_colors(data, renderer, *rendition, colour);
    walk(renderer, rendition, &data, points, nullptr, false);
}

PX_DCI_Point const* round_two(PX_Point const* points, PX_DCI_Point out[2])
{
    out[0] = pv_dc::round_point(points[0]);
    out[1] = pv_dc::round_point(points[1]);
    return out;
}

}  // namespace

void PV_Span_DCI_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_DCI_Point const* points)
{
    if (rendition == nullptr || points == nullptr)
        return;
    if (hand_over(rendition)) {
        PV_Standard_Draw_DCI_Polyline(renderer, rendition, 2, points);
        return;
    }
    draw_flat(renderer, rendition, points, rendition->colors().front.rgb);
}

void PV_Span_DCI_Colorized_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_DCI_Point const* points, PX_RGB32 const* colour)
{
    if (rendition == nullptr || points == nullptr)
        return;
    PX_RGB32 const c = colour != nullptr ? *colour : rendition->colors().front.rgb;
    if (hand_over(rendition)) {
        PX_Rendition copy(*rendition);
        copy.set_color(c, false);
        PV_Standard_Draw_DCI_Polyline(renderer, &copy, 2, points);
        return;
    }
    draw_flat(renderer, rendition, points, c);
}

void PV_Span_DC_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* points)
{
    if (rendition == nullptr || points == nullptr)
        return;
    if (hand_over(rendition)) {
        PV_Standard_Draw_DC_Polyline(renderer, rendition, 2, points);
        return;
    }
    PX_DCI_Point q[2];
    PX_RGB32 const c = rendition->colors().front.rgb;
    PV_Span_DCI_Colorized_Line(renderer, rendition, round_two(points, q), &c);
}

void PV_Span_DC_Colorized_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                               PX_Point const* points, PX_RGB32 const* colour)
{
    if (rendition == nullptr || points == nullptr)
        return;
    if (hand_over(rendition)) {
        PX_Rendition copy(*rendition);
        copy.set_color(colour != nullptr ? *colour : rendition->colors().front.rgb, false);
        PV_Standard_Draw_DC_Polyline(renderer, &copy, 2, points);
        return;
    }
    PX_DCI_Point q[2];
    PV_Span_DCI_Colorized_Line(renderer, rendition, round_two(points, q), colour);
}

void PV_Span_DCI_Gouraud_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                              PX_DCI_Point const* points, PX_RGB32 const* colours)
{
    if (rendition == nullptr || points == nullptr)
        return;
    if (colours == nullptr) {
        PV_Span_DCI_Line(renderer, rendition, points);
        return;
    }
    if (hand_over(rendition)) {
        PV_Standard_Draw_DCI_Gouraud_Polyline(renderer, rendition, 2, points, colours);
        return;
    }
    PX_Span_Data data{};
    data.contrast_color.index = -1;
    data.contrast_color.set_rgb(rendition->colors().front.rgb, nullptr);
    data.color = data.contrast_color;
    walk(renderer, rendition, &data, points, colours, true);
}

void PV_Span_DC_Gouraud_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                             PX_Point const* points, PX_RGB32 const* colours)
{
    if (rendition == nullptr || points == nullptr)
        return;
    if (hand_over(rendition)) {
        PV_Standard_Draw_DC_Gouraud_Polyline(renderer, rendition, 2, points, colours);
        return;
    }
    PX_DCI_Point q[2];
    PV_Span_DCI_Gouraud_Line(renderer, rendition, round_two(points, q), colours);
}
