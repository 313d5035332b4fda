#pragma once
// The decoder of the standard routines targets: canvases, renditions, points
// and routine calls read from one fuzz input. The 2D standard routines (float,
// integer and double forms) and the 3D polyline and polygon through the
// clip-checking canvas: lines with weights, dash patterns (table and own),
// caps and joins, polygons with face patterns and hatches, triangles, markers,
// ellipses and arcs, dots. With line types (a target of its own, so that the
// stored inputs of each keep their meaning), every operation also reads a line
// type set and calls one of the polylines that lay it. Oracles: no sanitizer
// report, no row outside the hard clip or the canvas, and (under libFuzzer's
// -timeout) bounded time.

#include "Fuzz_Input.h"

#include "testing/Canvas_Device.h"

#include "pexal/PV_2D_Ellipse.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PX_Line_Type.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Polygon.h"
#include "pexal/PX_Rendition.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cgfuzz {

inline void style(Fuzz_Input& in, PX_Rendition& r)
{
    PX_Line_Data* l = r.writeable_line();
    uint8_t const w = in.byte();
    l->line_weight = w < 240 ? w % 12 : in.integer();
    l->line_pattern = in.below(37);
    if (l->line_pattern == 35) {
        int16_t entries[6];
        int const n = 1 + in.below(6);
        for (int i = 0; i < n; ++i)
            entries[i] = static_cast<int16_t>(in.byte() < 16 ? static_cast<int16_t>(in.u32()) : in.below(64));
        l->dash_pattern = PX_Dash_Pattern(n, entries, static_cast<int16_t>(in.below(128)));
    }
    uint8_t const bits = in.byte();
    l->adapt_patterns = bits & 1;
    l->solid_joins = bits & 2;
    l->solid_end_cap = bits & 4;
    l->no_cap_outline = bits & 8;
    l->start_cap = in.below(4);
    l->end_cap = in.below(4);
    l->dash_start_cap = in.below(3);
    l->dash_end_cap = in.below(3);
    l->line_join = in.below(5);
    uint8_t const f = in.byte();
    l->line_pattern_factor = f < 200 ? 0.01f * static_cast<float>(f % 200 + 1) : in.number_f();
    r.writeable_misc()->pattern_mode = in.below(3);
    r.writeable_marker()->marker_symbol = in.below(40);
    r.writeable_marker()->marker_size = in.below(24);

    uint8_t const face = in.byte();
    if (face < 160) {
        r.set_face_pattern(face % 195, false);
    } else {
        float dashes[4];
        int const dash_count = in.below(5);
        for (int i = 0; i < dash_count; ++i)
            dashes[i] = in.number_f();
        float v[5];  // origin x and y, angle, spacing, offset (read in this order)
        for (float& x : v)
            x = in.number_f();
        PX_Parallel_Line_Set set(v[0], v[1], v[2], v[3], v[4], dash_count, dashes);
        r.set_face_pattern(PX_Hatch_Pattern(1, &set, true));
    }
}

// A line type set: one pattern of up to eight dashes, gaps and dots shared by
// up to four line types (start and end parts, phase offset, scale), the set's
// scale, and the slots that give each segment its line type (first index,
// entry count, skipped slots).
inline void line_types(Fuzz_Input& in, PX_Rendition& r, int points, bool trace)
{
    static int32_t skips[4];  // the set refers to its skip list without owning it
    double values[8];
    int const n = 1 + in.below(8);
    for (int i = 0; i < n; ++i) {
        uint8_t const kind = in.byte();
        values[i] = kind < 200 ? static_cast<double>(static_cast<int8_t>(in.byte())) * 0.5 : in.number();
    }
    PX_Line_Type_Pattern const pattern(values, n, in.below(3));
    PX_Line_Type_Set set;
    int const types = 1 + in.below(4);
    for (int i = 0; i < types; ++i) {
        double v[4];  // start and end lengths, offset, scale
        for (double& x : v) {
            uint8_t const kind = in.byte();
            x = kind < 200 ? static_cast<double>(in.byte()) * (kind < 100 ? 1.0 : 0.125) : in.number();
        }
        set.add(in.byte() < 16 ? PX_Line_Type::None : PX_Line_Type(v[0], v[1], v[2], v[3], pattern));
    }
    PX_Line_Type_Set_Data* data = set.writeable();
    uint8_t const s = in.byte();
    data->scale = s < 200 ? 0.25 * (s % 16) : in.number();
    data->first_index = in.byte() < 224 ? in.below(types + 1) - 1 : in.integer();
    int const skip_count = in.below(5);
    for (int i = 0; i < skip_count; ++i)
        skips[i] = in.below(points + 4);
    data->skip_count = skip_count;
    data->skip_list = skip_count > 0 ? skips : nullptr;
    uint8_t const e = in.byte();
    data->entry_count = e < 224 ? points - 1 + skip_count + (e % 3 == 0 ? int(e % 5) - 2 : 0) : in.integer();
    r.set_line_type(set);
    if (trace) {
        std::fprintf(stderr, "  line types: pattern");
        for (int i = 0; i < n; ++i)
            std::fprintf(stderr, " %g", values[i]);
        for (int i = 0; i < data->count(); ++i) {
            PX_Line_Type_Data const* t = data->line_type(i).data();
            if (t == nullptr)
                std::fprintf(stderr, "; none");
            else
                std::fprintf(stderr, "; start %g end %g offset %g scale %g", t->start_length, t->end_length,
                             t->pattern_offset, t->pattern_scale);
        }
        std::fprintf(stderr, "; set scale %g, first %d, entries %d, skips %d\n", data->scale, data->first_index,
                     data->entry_count, skip_count);
    }
}

inline void standard_routines(uint8_t const* data, size_t size, bool with_line_types)
{
    Fuzz_Input in(data, size);
    static bool const trace = std::getenv("CG_FUZZ_TRACE") != nullptr;  // prints each decoded operation
    int const width = 1 + in.below(64), height = 1 + in.below(48);
    auto canvas = cgtest::Canvas_Device::make(width, height, in.below(5));
    for (int op = 0; op < 24 && !in.empty(); ++op) {
        PX_Rendition r(canvas.get());
        int const l = in.below(width), b = in.below(height);
        r.set_hard_clip(PX_Int_Rectangle{l, l + in.below(width - l + 1) - 1, b, b + in.below(height - b + 1) - 1});
        style(in, r);
        int const n = 1 + in.below(12);
        std::vector<PX_Point> p(n);
        std::vector<PX_Point_D> d(n);
        std::vector<PX_DCI_Point> k(n);
        std::vector<PX_RGB32> c(n);
        std::vector<PX_Vector> normals(n);
        for (int i = 0; i < n; ++i) {
            double const x = in.number(), y = in.number(), z = in.byte() < 32 ? in.number() : 0.0;
            d[i] = PX_Point_D{x, y, z};
            p[i] = PX_Point{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            k[i] = PX_DCI_Point{in.integer(), in.integer(), in.byte() < 32 ? in.integer() : 0};
            c[i] = PX_RGB32(in.u32());
            normals[i] = PX_Vector{in.number_f(), in.number_f(), in.number_f()};
        }
        bool const single = in.flag();
        double const a0 = in.number() * 0.1, a1 = in.number() * 0.1, rot = in.number() * 0.1;
        PX_Point const radii{in.number_f(), in.number_f(), 0.0f};
        PX_DCI_Point const iradii{in.integer(), in.integer(), 0};
        PX_Point_D const dradii{radii.x, radii.y, 0.0};
        if (with_line_types)
            line_types(in, r, n, trace);
        static int const line_type_routines[4] = {0, 1, 2, 28};  // the polylines that lay line types
        int const routine = with_line_types ? line_type_routines[in.below(4)] : in.below(30);
        if (trace) {
            PX_Line_Data const& line = r.line();
            std::fprintf(stderr,
                         "op %d: routine %d, clip %d..%d x %d..%d, weight %d, pattern %d, factor %g, adapt %d, caps "
                         "%d %d, dash caps %d %d, join %d, mode %d, n %d:",
                         op, routine, r.transform().hard_clip.left, r.transform().hard_clip.right,
                         r.transform().hard_clip.bottom, r.transform().hard_clip.top, line.line_weight,
                         line.line_pattern, double(line.line_pattern_factor), int(line.adapt_patterns),
                         line.start_cap, line.end_cap, line.dash_start_cap, line.dash_end_cap, line.line_join,
                         r.pattern_mode(), n);
            for (int i = 0; i < n; ++i)
                std::fprintf(stderr, " (%g, %g, %g | %d, %d, %d)", d[i].x, d[i].y, d[i].z, k[i].x, k[i].y, k[i].z);
            std::fprintf(stderr, "\n");
        }
        switch (routine) {
        case 0: PV_Standard_Draw_2D_Polyline(canvas.get(), &r, n, p.data()); break;
        case 1: PV_Standard_Draw_2DI_Polyline(canvas.get(), &r, n, k.data()); break;
        case 2: PV_Standard_Draw_2DD_Polyline(canvas.get(), &r, n, d.data()); break;
        case 3: PV_Standard_Draw_2D_Colorized_Polyline(canvas.get(), &r, n, p.data(), c.data(), single); break;
        case 4: PV_Standard_Draw_2DI_Colorized_Polyline(canvas.get(), &r, n, k.data(), c.data(), single); break;
        case 5: PV_Standard_Draw_2DD_Colorized_Polyline(canvas.get(), &r, n, d.data(), c.data(), single); break;
        case 6: PV_Standard_Draw_2D_Gouraud_Polyline(canvas.get(), &r, n, p.data(), c.data()); break;
        case 7: PV_Standard_Draw_2DI_Gouraud_Polyline(canvas.get(), &r, n, k.data(), c.data()); break;
        case 8: PV_Standard_Draw_2DD_Gouraud_Polyline(canvas.get(), &r, n, d.data(), c.data()); break;
        case 9:
            PV_Standard_Draw_2D_Phong_Polyline(canvas.get(), &r, n, p.data(), normals.data(), c.data(), nullptr,
                                               nullptr);
            break;
        case 10:
            PV_Standard_Draw_2DI_Phong_Polyline(canvas.get(), &r, n, k.data(), normals.data(), c.data(), nullptr,
                                                nullptr);
            break;
        case 11:
            PV_Standard_Draw_2DD_Phong_Polyline(canvas.get(), &r, n, d.data(), normals.data(), c.data(), nullptr,
                                                nullptr);
            break;
        case 12: PV_Standard_Draw_2D_Polygon(canvas.get(), &r, n, p.data(), single ? &c[0] : nullptr); break;
        case 13: PV_Standard_Draw_2DI_Polygon(canvas.get(), &r, n, k.data(), single ? &c[0] : nullptr); break;
        case 14: PV_Standard_Draw_2D_Polytriangle(canvas.get(), &r, n, p.data()); break;
        case 15: PV_Standard_Draw_2DI_Polytriangle(canvas.get(), &r, n, k.data()); break;
        case 16: PV_Standard_Draw_2DD_Polytriangle(canvas.get(), &r, n, d.data()); break;
        case 17: PV_Standard_Draw_2D_Gouraud_Polytriangle(canvas.get(), &r, n, p.data(), c.data()); break;
        case 18: PV_Standard_Draw_2D_Colorized_Polytriangle(canvas.get(), &r, n, p.data(), c.data(), single); break;
        case 19: PV_Standard_Draw_2D_Polymarker(canvas.get(), &r, n, p.data()); break;
        case 20: PV_Standard_Draw_2DI_Polymarker(canvas.get(), &r, n, k.data()); break;
        case 21: PV_Standard_Draw_2D_Ellipse(canvas.get(), &r, &p[0], &radii, a0, a1, rot, &c[0]); break;
        case 22: PV_Standard_Draw_2DI_Ellipse(canvas.get(), &r, &k[0], &iradii, a0, a1, rot, &c[0]); break;
        case 23:
            PV_Standard_Draw_2D_Elliptical_Arc(canvas.get(), &r, &p[0], &radii, a0, a1, rot,
                                               single ? &c[0] : nullptr);
            break;
        case 24:
            PV_Standard_Draw_2DI_Elliptical_Arc(canvas.get(), &r, &k[0], &iradii, a0, a1, rot,
                                                single ? &c[0] : nullptr);
            break;
        case 25:
            PV_Standard_Draw_2DD_Elliptical_Arc(canvas.get(), &r, &d[0], &dradii, a0, a1, rot,
                                                single ? &c[0] : nullptr);
            break;
        case 26: PV_Standard_Draw_2D_Dot(canvas.get(), &r, &p[0], &c[0]); break;
        case 27: PV_Standard_Draw_2DI_Dot(canvas.get(), &r, &k[0], &c[0]); break;
        case 28: {
            PX_Polyline line(n, p.data(), false);
            PV_Standard_Draw_3D_Polyline(canvas.get(), &r, &line);
            break;
        }
        default: {
            PX_Polygon polygon(n, p.data(), false);
            PV_Standard_Draw_3D_Polygon(canvas.get(), &r, &polygon);
            break;
        }
        }
        if (!canvas->clean())
            cgfuzz::fail(canvas->violations().front().c_str());
    }
}

}  // namespace cgfuzz
