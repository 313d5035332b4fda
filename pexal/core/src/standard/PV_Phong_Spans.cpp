// Per-pixel lit spans: the rasteriser that hands every pixel to the
// rendition's shader, and the thin lit lines drawn as spans through it.

#include "pexal/PV_Shaded_Spans.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "PV_Shade_Support.h"

#include <cstdlib>

using namespace pv_shade;

void PV_Rasterize_DC_Spans_C24_R(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    int const mode = rendition->pattern_mode();
    if (data->pattern != nullptr && mode == 0) {
        // Transparent pattern: drawn unlit in the face colour, pixel by pixel.
        PV_Rasterize_DC_Spans_C24_C(renderer, rendition, data, spans, count, y);
        return;
    }
    PX_Shader const shader = rendition->colors().front_shader;  // held for the call
    PX_Shader_Data const* const body = shader.data();
    bool const perspective = (rendition->misc().parameter_flags & 4u) != 0;
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    PX_RGB32 local[PX_Span_Stack_Row];

    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        PX_Span const& s = spans[i];
        Span_Columns c;
        if (!span_columns(s, row, clip, c))
            continue;
        int const width = c.x1 - c.x0;
        float const k = 1.0f / float(width);
        PX_RGB32* const buffer = row_buffer(local, renderer, c.last - c.first);

        PX_RGBA colour{channel_float(s.start.red), channel_float(s.start.green), channel_float(s.start.blue),
                       channel_float(s.start.alpha)};
        PX_RGBA const colour_step{(channel_float(s.end.red) - colour.red) * k,
                                  (channel_float(s.end.green) - colour.green) * k,
                                  (channel_float(s.end.blue) - colour.blue) * k,
                                  (channel_float(s.end.alpha) - colour.alpha) * k};
        PX_Vector normal{s.start.normal_x, s.start.normal_y, s.start.normal_z};
        PX_Vector const normal_step{(s.end.normal_x - normal.x) * k, (s.end.normal_y - normal.y) * k,
                                    (s.end.normal_z - normal.z) * k};
        PX_Point const start{s.start.position_x, s.start.position_y, s.start.position_z};
        PX_Point const d{(s.end.position_x - start.x) * k, (s.end.position_y - start.y) * k,
                         (s.end.position_z - start.z) * k};
        PX_Point position = start;
        bool const corrected = perspective && perspective_pair(s.start.w, s.end.w);
        float const r = corrected ? s.end.w / s.start.w : 1.0f;

        for (int p = 0; p < width; ++p) {
            int const x = c.x0 + p;
            if (x >= c.first && x < c.last) {
                PX_RGB32 pixel;
                if (data->pattern != nullptr && PV_Span_Pattern_Bit(data->pattern, origin, mode, x, row)) {
                    pixel = data->contrast_color.rgb;
                } else {
                    PX_Vector n = normal;
                    n.normalize();
                    PX_RGBA const result =
                        body != nullptr ? body->shade(rendition, &n, &position, &colour, nullptr, 0, &data->normal)
                                        : colour;
                    pixel = pack(result);
                }
                buffer[x - c.first] = pixel;
            } else if (x >= c.last) {
                break;
            }
            if (p + 1 == width)
                break;
            colour.red += colour_step.red;
            colour.green += colour_step.green;
            colour.blue += colour_step.blue;
            colour.alpha += colour_step.alpha;
            normal.x += normal_step.x;
            normal.y += normal_step.y;
            normal.z += normal_step.z;
            if (corrected) {
                float const fi = float(p + 1);
                float const denominator = r + fi * (1.0f - r) * k;
                position = PX_Point{start.x + fi * d.x / denominator, start.y + fi * d.y / denominator,
                                    start.z + fi * d.z / denominator};
            } else {
                position.x += d.x;
                position.y += d.y;
                position.z += d.z;
            }
        }
        write_row(renderer, rendition, s, c, row, buffer);
    }
}


void PV_Span_DCI_Phong_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                            PX_DCI_Point const* points, PX_Vector const* normals, PX_RGB32 const* colours,
                            PX_Point const* positions, float const* w)
{
    PX_Line_Data const& line = rendition->line();
    if (line.line_pattern != 0 || line.line_weight > 1) {
        PV_Standard_Draw_DCI_Phong_Polyline(renderer, rendition, 2, points, normals, colours, positions, w);
        return;
    }
    PX_Span_Data data{};
    pv_dc::set_span_colors(data, renderer, *rendition, rendition->colors().front.rgb);
    data.pattern = nullptr;
    data.parameter_width = 0;
    data.normal = PX_Vector{normals[0].x + normals[1].x, normals[0].y + normals[1].y, normals[0].z + normals[1].z};

    // The top end has the smaller y (the second point when both share a row).
    int const t = points[0].y < points[1].y ? 0 : 1, b = 1 - t;
    int64_t const dy = int64_t(points[b].y) - points[t].y;
    int64_t const dx = int64_t(points[b].x) - points[t].x;
    if (dx == 0 && dy == 0)
        return;

    PX_RGB32 const front = rendition->colors().front.rgb;
    Tri_Vertex ends[2];
    for (int e = 0; e < 2; ++e) {
        int const src = e == 0 ? t : b;
        Tri_Vertex& v = ends[e];
        set_point_colour_position(v, points[src], colours != nullptr ? colours[src] : front,
                                  positions != nullptr ? positions[src] : PX_Point{0.0f, 0.0f, 0.0f});
        set_normal(v, normals[src]);
        v.w = 1.0f;
    }
    (void)w;  // the spans of a line carry equal w values: positions are interpolated linearly

    Walk_Setup setup;
    setup.first_attribute = Position_X;
    setup.last_attribute = Normal_Z + 1;
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;

    Span_Batch batch(PV_Rasterize_DC_Spans_C24_R, renderer, rendition, &data);
    int64_t const adx = dx < 0 ? -dx : dx;
    if (dx == 0 || adx <= dy) {
        // Steep: one pixel per row, the bottom row not drawn.
        Edge edge;
        edge.start(ends[0], ends[1], setup);
        for (int64_t k = 0; k < dy; ++k) {
            int64_t const row = int64_t(ends[0].y) + k;
            if (row > clip.top)
                break;
            PX_Span& span = batch.next(int(row));
            edge.fill(span.start, setup);
            span.end = span.start;
            span.end.x = span.start.x + 65536u;
            batch.after();
            edge.advance(setup);
        }
    } else {
        // Shallow: one run per row between this row's and the next row's x.
        int64_t const rows = dy > 0 ? dy : 1;
        Edge current, next;
        current.start(ends[0], ends[1], setup, rows);
        next = current;
        next.advance(setup);
        for (int64_t k = 0; k < rows; ++k) {
            int64_t const row = int64_t(ends[0].y) + k;
            if (row > clip.top)
                break;
            PX_Span& span = batch.next(int(row));
            if (dx > 0) {
                current.fill(span.start, setup);
                next.fill(span.end, setup);
            } else {
                next.fill(span.start, setup);
                current.fill(span.end, setup);
            }
            batch.after();
            current = next;
            next.advance(setup);
        }
    }
    batch.flush();
}

void PV_Span_DC_Phong_Line(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                           PX_Point const* points, PX_Vector const* normals, PX_RGB32 const* colours,
                           PX_Point const* positions, float const* w)
{
    PX_Line_Data const& line = rendition->line();
    if (line.line_pattern != 0 || line.line_weight > 1) {
        PV_Standard_Draw_DC_Phong_Polyline(renderer, rendition, 2, points, normals, colours, positions, w);
        return;
    }
    PX_DCI_Point const rounded[2] = {round_point(points[0]), round_point(points[1])};
    PV_Span_DCI_Phong_Line(renderer, rendition, rounded, normals, colours, positions, w);
}
