// 3D linestrips: strips of segments over a shared vertex list, culled, lit
// (Phong, Gouraud or flat) and unlit, cut at the near limit and by cutting
// planes, handed whole, in runs or segment by segment to the polyline actions.

#include "PV_3D_Line_Walk.h"
#include "PV_3D_Mesh_Support.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Mesh.h"

#include <algorithm>

namespace {

using pv3d::Scratch;

// The strips of a connectivity list, flattened: the vertex of every position
// and the segment that ends there (-1 at a strip's first position).
struct Strips {
    Scratch<int32_t> vertex;
    Scratch<int32_t> segment;
    Scratch<int32_t> start;  // first position of each strip, and one past the last
    int count = 0;           // strips
    int max_segment = -1;

    // False for a list that names a vertex outside the points or does not end
    // within its length. The first pass checks and counts, the second fills.
    bool read(int32_t const* list, int length, int points)
    {
        int positions = 0, strips = 0;
        if (!walk(list, length, points, positions, strips, false))
            return false;
        vertex.reserve(positions);
        segment.reserve(positions);
        start.reserve(strips + 1);
        return walk(list, length, points, positions, strips, true);
    }

private:
    bool walk(int32_t const* list, int length, int points, int& positions, int& strips, bool fill)
    {
        int p = 0, i = 0;
        strips = 0;
        for (;;) {
            if (i >= length)
                return false;
            int32_t const first = list[i++];
            if (first < 0 || first >= points)
                return false;
            if (fill) {
                start[strips] = p;
                vertex[p] = first;
                segment[p] = -1;
            }
            ++strips;
            ++p;
            for (;;) {
                if (i + 1 >= length)
                    return false;
                int32_t const v = list[i], s = list[i + 1];
                i += 2;
                int32_t const vv = v >= 0 ? v : ~v;
                int32_t const ss = s >= 0 ? s : ~s;
                if (vv >= points)
                    return false;
                if (fill) {
                    vertex[p] = vv;
                    segment[p] = ss;
                }
                ++p;
                max_segment = std::max(max_segment, ss);
                if (s < 0) {
                    if (fill)
                        start[strips] = p;
                    count = strips;
                    positions = p;
                    return true;
                }
                if (v < 0)
                    break;
            }
        }
    }
};

enum class Colors { None, Vertex, Segment };

template <class P>
struct Linestrip_Call {
    static constexpr bool single = std::is_same_v<P, PX_Point>;
    PX_Renderer_Data const* renderer;
    PX_Rendition const& work;
    PX_Cutting_Plane_Set const* planes;
    P const* dev;
    float const* w;
    short const* codes;
    float limit;

    void plain(int m, P const* p) const { pv3d::plain_polyline(renderer, &work, planes, m, p); }
    void gouraud(int m, P const* p, PX_RGB32 const* c) const
    {
        pv3d::gouraud_polyline(renderer, &work, planes, m, p, c);
    }
    void colorized(int m, P const* p, PX_RGB32 const* c, bool one) const
    {
        pv3d::colorized_polyline(renderer, &work, planes, m, p, c, one);
    }
    void phong(int m, P const* p, PX_Vector const* n, PX_RGB32 const* c, bool per_segment, P const* wp,
               float const* ww) const
    {
        pv3d::phong_polyline(renderer, &work, planes, m, p, n, c, per_segment, wp, ww);
    }
};

// One strip walked into runs in front of the near limit.
template <class P>
struct Run_Line {
    enum Kind { Plain, Gouraud, Colorized, Phong };
    Linestrip_Call<P> const& L;
    Kind kind;
    int32_t const* vi;
    int32_t const* si;
    int length;
    PX_RGB32 const* vertex_colors = nullptr;  // Gouraud, Phong
    PX_RGB32 const* segment_colors = nullptr; // Colorized
    bool one_color = false;
    PX_Vector const* normals = nullptr;       // Phong: world normals per point
    P const* world = nullptr;                 // Phong
    P* pts = nullptr;
    PX_RGB32* cols = nullptr;
    PX_Vector* nrms = nullptr;
    P* wpts = nullptr;
    float* ws = nullptr;
    int m = 0, mc = 0;

    int size() const { return length; }
    bool behind(int k) const { return (L.codes[vi[k]] & pv3d::Behind) != 0; }
    void start() { m = mc = 0; }
    PX_RGB32 segment_color(int k) const { return segment_colors[one_color ? 0 : si[k]]; }
    void vertex(int k)
    {
        int const v = vi[k];
        pts[m] = L.dev[v];
        if (vertex_colors != nullptr)
            cols[m] = vertex_colors[v];
        if (kind == Phong) {
            nrms[m] = normals[v];
            wpts[m] = world[v];
            ws[m] = L.w[v];
        }
        if (kind == Colorized && m > 0)
            cols[mc++] = segment_color(k);
        ++m;
    }
    void cut(int front, int back)
    {
        int const f = vi[front], b = vi[back];
        float t;
        if (!pv3d::cut_at_limit(L.dev[f], L.dev[b], L.w[f], L.w[b], L.limit, pts[m], t))
            return;
        if (vertex_colors != nullptr)
            cols[m] = pv3d::lerp_color(vertex_colors[f], vertex_colors[b], t);
        if (kind == Phong) {
            nrms[m] = pv3d::lerp_vector(normals[f], normals[b], t);
            wpts[m] = pv3d::lerp_point(world[f], world[b], t);
            ws[m] = L.limit;
        }
        if (kind == Colorized && m > 0)
            cols[mc++] = segment_color(std::max(front, back));
        ++m;
    }
    void finish()
    {
        switch (kind) {
        case Plain: L.plain(m, pts); break;
        case Gouraud: L.gouraud(m, pts, cols); break;
        case Colorized: L.colorized(m, pts, cols, false); break;
        case Phong: L.phong(m, pts, nrms, vertex_colors != nullptr ? cols : nullptr, false, wpts, ws); break;
        }
    }
};

template <class P>
void draw_linestrip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Linestrip& handle)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    PX_Segment_Set_Data* body = handle.data();
    int const n = body->count;
    PX_Rendition work(*rendition);
    pv3d::Culling culling = pv3d::culling_of(rendition);
    int const mode = rendition->misc().lighting_interpolation;

    Scratch<short> codes;
    Scratch<float> ws;
    Scratch<P> dev;
    short any = 0;
    int const inside = pv3d::device_points(rendition, *body, n, dev, ws, codes, any);
    if (inside == 0)
        return;
    if (body->connectivity == nullptr) {
        body = handle.writeable();
        body->set_natural_connectivity(1);
    }
    Strips strips;
    if (!strips.read(body->connectivity, body->connectivity_length, n))
        return;  // refused: a vertex outside the points or no end of list
    bool const natural = body->natural && strips.count == 1 && strips.start[1] == n;
    bool const nothing_behind = (any & pv3d::Behind) == 0;

    PX_Cutting_Plane_Set planes;
    PX_Cutting_Plane_Set const* const cut = pv3d::take_cutting_planes(rendition, work, planes);
    Linestrip_Call<P> const L{renderer, work, cut, dev.get(), ws.get(), codes.get(), pv3d::w_limit(rendition)};
    int const positions = strips.start[strips.count];
    bool const has_lights = !rendition->colors().lights.empty();

    // Segment normals and facing values.
    Scratch<float> facing;
    if (culling.active() || (body->vertex_normals != nullptr && has_lights)) {
        if (body->segment_normals == nullptr && body->vertex_normals != nullptr) {
            body = handle.writeable();
            body->generate_segment_normals(1);
        }
        if (body->segment_normals != nullptr && strips.max_segment < body->segment_normal_count) {
            PX_Matrix otp = rendition->transform().object_to_projected;
            if (otp.empty()) {
                work.writeable_transform(false)->validate_object_to_projected();
                otp = work.transform().object_to_projected;
            }
            PX_Matrix const A = pv3d::adjoint_of(otp);
            facing.reserve(body->segment_normal_count);
            std::fill(facing.get(), facing.get() + body->segment_normal_count, 0.0f);
            for (int p = 0; p < positions; ++p) {
                int const s = strips.segment[p];
                if (s < 0)
                    continue;
                int const v = strips.vertex[p];
                if constexpr (single)
                    facing[s] = pv3d::plane_value(A, body->segment_normals[s], body->points[v]);
                else
                    facing[s] = pv3d::plane_value(A, body->segment_normals[s], body->points_d[v]);
            }
        } else
            culling = pv3d::Culling{};
    }
    auto survives = [&](int p) {  // the segment ending at position p
        if ((codes[strips.vertex[p - 1]] & codes[strips.vertex[p]]) != 0)
            return false;
        return !culling.active() || culling.keeps(facing[strips.segment[p]]);
    };
    bool const has_sn = body->segment_normals != nullptr && strips.max_segment < body->segment_normal_count;
    bool const has_vn = body->vertex_normals != nullptr;
    // One segment colour serves every segment; otherwise each segment has its own.
    bool const seg_colors_ok = body->segment_color_count == 1 || strips.max_segment < body->segment_color_count;
    auto seg_color_index = [&](int s) { return body->segment_color_count == 1 ? 0 : s; };

    Scratch<P> run_pts;
    Scratch<PX_RGB32> run_cols;
    Scratch<PX_Vector> run_nrms;
    Scratch<P> run_world;
    Scratch<float> run_w;
    run_pts.reserve(positions);
    run_cols.reserve(positions);

    auto vertex_rgb32 = [&]() -> PX_RGB32 const* {
        if (body->vertex_rgb32 == nullptr && body->vertex_rgba != nullptr) {
            body = handle.writeable();
            body->validate_vertex_rgb32(n);
        }
        return body->vertex_rgb32;
    };
    auto segment_rgb32 = [&]() -> PX_RGB32 const* {
        if (!seg_colors_ok)
            return nullptr;
        if (body->segment_rgb32 == nullptr && body->segment_rgba != nullptr) {
            body = handle.writeable();
            body->validate_segment_rgb32(body->segment_color_count);
        }
        return body->segment_rgb32;
    };
    auto vertex_rgba = [&]() -> PX_RGBA const* {
        if (body->vertex_rgba == nullptr && body->vertex_rgb32 != nullptr) {
            body = handle.writeable();
            body->validate_vertex_rgba(n);
        }
        return body->vertex_rgba;
    };
    auto segment_rgba = [&]() -> PX_RGBA const* {
        if (!seg_colors_ok)
            return nullptr;
        if (body->segment_rgba == nullptr && body->segment_rgb32 != nullptr) {
            body = handle.writeable();
            body->validate_segment_rgba(body->segment_color_count);
        }
        return body->segment_rgba;
    };
    auto walk = [&](typename Run_Line<P>::Kind kind, PX_RGB32 const* vcols, PX_RGB32 const* scols, bool one,
                    PX_Vector const* normals, P const* world) {
        for (int s = 0; s < strips.count; ++s) {
            int const a = strips.start[s], len = strips.start[s + 1] - a;
            Run_Line<P> line{L, kind, strips.vertex.get() + a, strips.segment.get() + a, len};
            line.vertex_colors = vcols;
            line.segment_colors = scols;
            line.one_color = one;
            line.normals = normals;
            line.world = world;
            line.pts = run_pts.get();
            line.cols = run_cols.get();
            if (kind == Run_Line<P>::Phong) {
                line.nrms = run_nrms.reserve(positions);
                line.wpts = run_world.reserve(positions);
                line.ws = run_w.reserve(positions);
            }
            pv3d::near_limit_walk(line);
        }
    };
    // Two-point piece of the segment ending at position p, ends behind the
    // limit replaced by their cut points; false when nothing is left.
    auto two_points = [&](int p, P* q, PX_RGB32* c, float* t0, float* t1) {
        int const a = strips.vertex[p - 1], b = strips.vertex[p];
        q[0] = dev[a];
        q[1] = dev[b];
        *t0 = *t1 = -1;
        if (codes[a] & pv3d::Behind) {
            if (!pv3d::cut_at_limit(dev[b], dev[a], ws[b], ws[a], L.limit, q[0], *t0))
                return false;
            if (c != nullptr)
                c[0] = pv3d::lerp_color(c[1], c[0], *t0);
        } else if (codes[b] & pv3d::Behind) {
            if (!pv3d::cut_at_limit(dev[a], dev[b], ws[a], ws[b], L.limit, q[1], *t1))
                return false;
            if (c != nullptr)
                c[1] = pv3d::lerp_color(c[0], c[1], *t1);
        }
        return true;
    };
    bool const whole = natural && nothing_behind;
    bool const dc = single && inside == n && L.planes == nullptr;

    bool const lit = has_lights && (mode == 1 ? has_sn : (has_vn || has_sn));
    Scratch<PX_RGB32> made_colors;  // flat: one shaded colour per segment normal
    PX_RGB32 const* colorized = nullptr;
    int colorized_count = 0;
    if (lit) {
        PX_Shader const shader = work.colors().front_shader;
        PX_Matrix const M = pv3d::adjoint_of(rendition->transform().modelling_matrix);
        Scratch<P> world;
        P* const wp = world.reserve(n);
        if constexpr (single)
            pv3d::transform_points(rendition->transform().modelling_matrix, n, body->points, wp,
                                   static_cast<float*>(nullptr), 0.0f);
        else
            pv3d::transform_points(rendition->transform().modelling_matrix, n, body->points_d, wp,
                                   static_cast<float*>(nullptr), 0.0f);
        Scratch<PX_Vector> world_vertex;
        Scratch<PX_Vector> world_segment;
        if (has_vn) {
            world_vertex.reserve(n);
            for (int i = 0; i < n; ++i)
                pv3d::transform_vector(M, body->vertex_normals[i], world_vertex[i]);
        }
        if (has_sn) {
            world_segment.reserve(body->segment_normal_count);
            for (int i = 0; i < body->segment_normal_count; ++i)
                pv3d::transform_vector(M, body->segment_normals[i], world_segment[i]);
        }
        if (mode == 3 && has_vn) {
            PX_RGB32 const* vc = vertex_rgb32();
            PX_RGB32 const* sc = vc == nullptr ? segment_rgb32() : nullptr;
            if (sc == nullptr) {
                if (whole) {
                    if (L.planes != nullptr)
                        PV_Cut_2DW_Polyline(renderer, &work, L.planes, n, dev.get(), vc, false, nullptr, 0, ws.get(),
                                            world_vertex.get());
                    else if (dc) {
                        if constexpr (single)
                            pv3d::call<PX_Action::Draw_DC_Phong_Polyline>(renderer, &work, n, dev.get(),
                                                                          world_vertex.get(), vc, wp, ws.get());
                    } else
                        L.phong(n, dev.get(), world_vertex.get(), vc, false, wp, ws.get());
                } else
                    walk(Run_Line<P>::Phong, vc, nullptr, false, world_vertex.get(), wp);
            } else
                for (int p = 1; p < positions; ++p) {
                    if (strips.segment[p] < 0 || !survives(p))
                        continue;
                    P q[2];
                    PX_RGB32 c[2] = {sc[seg_color_index(strips.segment[p])], sc[seg_color_index(strips.segment[p])]};
                    float t0, t1;
                    if (!two_points(p, q, nullptr, &t0, &t1))
                        continue;
                    int const a = strips.vertex[p - 1], b = strips.vertex[p];
                    PX_Vector nn[2] = {world_vertex[a], world_vertex[b]};
                    if (t0 >= 0)
                        nn[0] = pv3d::lerp_vector(world_vertex[b], world_vertex[a], t0);
                    if (t1 >= 0)
                        nn[1] = pv3d::lerp_vector(world_vertex[a], world_vertex[b], t1);
                    if (L.planes != nullptr)
                        PV_Cut_2DW_Polyline(renderer, &work, L.planes, 2, q, c, true, nullptr, 0, nullptr, nn);
                    else
                        L.phong(2, q, nn, c, true, static_cast<P const*>(nullptr), nullptr);
                }
            return;
        }
        if (mode != 1 && has_vn) {
            // Gouraud: each surviving segment's ends shaded.
            PX_RGBA const* vc = vertex_rgba();
            PX_RGBA const* sc = vc == nullptr ? segment_rgba() : nullptr;
            for (int p = 1; p < positions; ++p) {
                int const s = strips.segment[p];
                if (s < 0 || !survives(p))
                    continue;
                int const ends[2] = {strips.vertex[p - 1], strips.vertex[p]};
                PX_RGB32 c[2];
                for (int e = 0; e < 2; ++e) {
                    PX_RGBA const* col = vc != nullptr ? &vc[ends[e]] : sc != nullptr ? &sc[seg_color_index(s)] : nullptr;
                    c[e] = pv3d::pack(pv3d::shade(shader, &work, &world_vertex[ends[e]], &wp[ends[e]], col, 0,
                                                  has_sn ? &world_segment[s] : nullptr));
                }
                P q[2];
                float t0, t1;
                if (two_points(p, q, c, &t0, &t1))
                    L.gouraud(2, q, c);
            }
            return;
        }
        // Flat.
        if (PX_RGBA const* vc = vertex_rgba()) {
            for (int p = 1; p < positions; ++p) {
                int const s = strips.segment[p];
                if (s < 0 || !survives(p))
                    continue;
                int const ends[2] = {strips.vertex[p - 1], strips.vertex[p]};
                PX_RGB32 c[2];
                for (int e = 0; e < 2; ++e)
                    c[e] = pv3d::pack(
                        pv3d::shade(shader, &work, &world_segment[s], &wp[ends[e]], &vc[ends[e]], 1, nullptr));
                P q[2];
                float t0, t1;
                if (two_points(p, q, c, &t0, &t1))
                    L.gouraud(2, q, c);
            }
            return;
        }
        PX_RGBA const* sc = segment_rgba();
        colorized_count = body->segment_normal_count;
        PX_RGB32* made = made_colors.reserve(std::max(colorized_count, 1));
        std::fill(made, made + std::max(colorized_count, 1), PX_RGB32());
        for (int p = 1; p < positions; ++p) {
            int const s = strips.segment[p];
            if (s < 0)
                continue;
            PX_RGBA const* col = sc != nullptr ? &sc[seg_color_index(s)] : nullptr;
            made[s] = pv3d::pack(pv3d::shade(shader, &work, &world_segment[s], &wp[strips.vertex[p]], col, 1, nullptr));
        }
        colorized = made;
    }

    if (colorized == nullptr) {
        if (PX_RGB32 const* vc = vertex_rgb32()) {
            if (whole) {
                if (L.planes != nullptr)
                    PV_Cut_2DW_Polyline(renderer, &work, L.planes, n, dev.get(), vc, false, nullptr, 1, nullptr,
                                        nullptr);
                else if (dc) {
                    if constexpr (single)
                        pv3d::call<PX_Action::Draw_DC_Gouraud_Polyline>(renderer, &work, n, dev.get(), vc);
                } else
                    L.gouraud(n, dev.get(), vc);
            } else
                walk(Run_Line<P>::Gouraud, vc, nullptr, false, nullptr, nullptr);
            return;
        }
        if ((colorized = segment_rgb32()) != nullptr)
            colorized_count = body->segment_color_count;
    }
    if (colorized != nullptr) {
        bool const one = colorized_count == 1;
        if (!one && strips.max_segment >= colorized_count)
            return;
        if (whole && L.planes == nullptr) {
            if (dc) {
                if constexpr (single)
                    pv3d::call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, &work, n, dev.get(), colorized, one);
            } else
                L.colorized(n, dev.get(), colorized, one);
        } else
            walk(Run_Line<P>::Colorized, nullptr, colorized, one, nullptr, nullptr);
        return;
    }
    if (whole) {
        if (dc) {
            if constexpr (single)
                pv3d::call<PX_Action::Draw_DC_Polyline>(renderer, &work, n, dev.get());
        } else
            L.plain(n, dev.get());
    } else
        walk(Run_Line<P>::Plain, nullptr, nullptr, false, nullptr, nullptr);
}

}  // namespace

void PV_Standard_Draw_3D_Linestrip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                   PX_Linestrip const* linestrip)
{
    PX_Segment_Set_Data const* const body = linestrip != nullptr ? linestrip->data() : nullptr;
    if (body == nullptr || body->count < 2 || (body->points == nullptr && body->points_d == nullptr))
        return;
    PX_Linestrip& handle = const_cast<PX_Linestrip&>(*linestrip);
    if (body->points != nullptr)
        draw_linestrip<PX_Point>(renderer, rendition, handle);
    else
        draw_linestrip<PX_Point_D>(renderer, rendition, handle);
}
