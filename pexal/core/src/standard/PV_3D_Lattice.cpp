// 3D lattices: polylines over one shared point list, drawn whole, in pieces
// in front of the near limit, or segment by segment where each segment is
// shaded or culled on its own, with one material per polyline.

#include "PV_3D_Line_Walk.h"
#include "PV_3D_Mesh_Support.h"
#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Mesh.h"

#include <algorithm>

namespace {

using pv3d::Scratch;

enum class Path { Phong, Flat_Segments, Flat_Pieces, Gouraud, Unlit_Gouraud, Unlit_Colorized, Unlit_Plain };

template <class P>
struct Lattice_Call {
    using World = P;  // world points have the lattice's precision
    static constexpr bool single = std::is_same_v<P, PX_Point>;

    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;  // the caller's
    PX_Rendition& work;
    PX_Lattice& handle;
    PX_Complex_Segment_Set_Data* body;
    PX_Cutting_Plane_Set const* planes = nullptr;
    int n = 0;
    P const* dev = nullptr;
    float const* w = nullptr;
    short const* codes = nullptr;
    int inside = 0;
    float limit = 0;
    pv3d::Culling culling{};
    bool facing_made = false;
    float const* facing = nullptr;
    PX_Vector const* world_segment = nullptr;
    PX_Vector const* world_vertex = nullptr;
    Scratch<World>* world_store = nullptr;
    World const* world = nullptr;

    // ---- drawing of whole polylines and pieces ----------------------------------

    void draw_plain(int m, P const* p) const { pv3d::plain_polyline(renderer, &work, planes, m, p); }
    void draw_gouraud(int m, P const* p, PX_RGB32 const* c) const
    {
        pv3d::gouraud_polyline(renderer, &work, planes, m, p, c);
    }
    void draw_colorized(int m, P const* p, PX_RGB32 const* c) const
    {
        pv3d::colorized_polyline(renderer, &work, planes, m, p, c, false);
    }
    void draw_phong(int m, P const* p, PX_Vector const* nrm, PX_RGB32 const* c, World const* wp, float const* ww) const
    {
        pv3d::phong_polyline(renderer, &work, planes, m, p, nrm, c, false, wp, ww);
    }
};

// One polyline walked into pieces, gathering copies of its points and the
// attributes of the path.
template <class P>
struct Piece_Line {
    Lattice_Call<P> const& L;
    Path path;
    int32_t const* vi;   // vertex indices of the polyline's positions
    int32_t const* vci;  // vertex colour indices
    int32_t const* vni;  // vertex normal indices
    int32_t const* sci;  // segment colour indices
    int32_t const* sni;  // segment normal indices
    int length;
    PX_RGB32 const* vertex_colors = nullptr;   // unlit Gouraud, Phong
    PX_RGB32 const* segment_colors = nullptr;  // unlit colorized
    PX_RGBA const* segment_rgba = nullptr;     // flat pieces
    PX_Shader const* shader = nullptr;
    P* pts = nullptr;
    PX_RGB32* cols = nullptr;
    PX_Vector* nrms = nullptr;
    P* wpts = nullptr;
    float* ws = nullptr;
    int m = 0;
    int mc = 0;

    int size() const { return length; }
    bool behind(int k) const { return (L.codes[vi[k]] & pv3d::Behind) != 0; }
    void start() { m = mc = 0; }
    PX_RGB32 segment_color(int k) const  // segment ending at position k
    {
        if (path == Path::Unlit_Colorized)
            return segment_colors[sci[k]];
        // Flat in pieces: shaded once per segment.
        PX_Vector const& nrm = L.world_segment[sni[k]];
        PX_RGBA const* c = segment_rgba != nullptr ? &segment_rgba[sci[k]] : nullptr;
        return pv3d::pack(pv3d::shade(*shader, &L.work, &nrm, &L.world[vi[k - 1]], c, 1, nullptr));
    }
    bool per_segment() const { return path == Path::Unlit_Colorized || path == Path::Flat_Pieces; }
    void vertex(int k)
    {
        int const v = vi[k];
        pts[m] = L.dev[v];
        if (path == Path::Unlit_Gouraud || (path == Path::Phong && vertex_colors != nullptr))
            cols[m] = vertex_colors[vci[k]];
        if (path == Path::Phong) {
            nrms[m] = L.world_vertex[vni[k]];
            wpts[m] = L.world[v];
            ws[m] = L.w[v];
        }
        if (per_segment() && m > 0)
            cols[mc++] = segment_color(k);
        ++m;
    }
    void cut(int front, int back)
    {
        int const f = vi[front], b = vi[back];
        float t;
        if (!pv3d::cut_at_limit(L.dev[f], L.dev[b], L.w[f], L.w[b], L.limit, pts[m], t))
            return;
        if (path == Path::Unlit_Gouraud || (path == Path::Phong && vertex_colors != nullptr))
            cols[m] = pv3d::lerp_color(vertex_colors[vci[front]], vertex_colors[vci[back]], t);
        if (path == Path::Phong) {
            nrms[m] = pv3d::lerp_vector(L.world_vertex[vni[front]], L.world_vertex[vni[back]], t);
            wpts[m] = pv3d::lerp_point(L.world[f], L.world[b], t);
            ws[m] = L.limit;
        }
        if (per_segment() && m > 0)
            cols[mc++] = segment_color(std::max(front, back));
        ++m;
    }
    void finish()
    {
        switch (path) {
        case Path::Unlit_Plain:
            L.draw_plain(m, pts);
            break;
        case Path::Unlit_Gouraud:
            L.draw_gouraud(m, pts, cols);
            break;
        case Path::Unlit_Colorized:
        case Path::Flat_Pieces:
            L.draw_colorized(m, pts, cols);
            break;
        default:
            L.draw_phong(m, pts, nrms, vertex_colors != nullptr ? cols : nullptr, wpts, ws);
            break;
        }
    }
};

template <class P>
void draw_lattice(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Lattice& handle)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    PX_Complex_Segment_Set_Data* body = handle.data();
    int const n = body->count;
    PX_Rendition work(*rendition);
    int const mode = rendition->misc().lighting_interpolation;
    pv3d::Culling culling = pv3d::culling_of(rendition);

    Scratch<short> codes;
    Scratch<float> ws;
    Scratch<P> dev;
    short any = 0;
    int const inside = pv3d::device_points(rendition, *body, n, dev, ws, codes, any);
    if (inside == 0)
        return;

    bool own_lists = false;
    long long used = 0;
    if (!pv3d::complete_lists(handle, body, own_lists, used))
        return;
    bool const has_lights = !rendition->colors().lights.empty();
    bool const facing_needed =
        culling.active() || ((body->vertex_normals != nullptr || body->segment_normals != nullptr) && has_lights);
    if (facing_needed && body->segment_normals == nullptr && body->vertex_normals != nullptr) {
        // The made normals index through the identity segment normal list.
        if (pv3d::Index_Lists(*body, own_lists).valid(*body, used)) {
            body = handle.writeable();
            body->generate_segment_normals(1);
        }
    }
    pv3d::Index_Lists const lists(*body, own_lists);
    if (!lists.valid(*body, used))
        return;  // an index outside its array: the lattice is refused

    PX_Cutting_Plane_Set planes;
    PX_Cutting_Plane_Set const* const cut = pv3d::take_cutting_planes(rendition, work, planes);
    bool const nothing_behind = (any & pv3d::Behind) == 0;
    bool const plain_whole = body->natural && nothing_behind;
    bool const whole = plain_whole && cut == nullptr;

    Lattice_Call<P> call{renderer, rendition, work, handle, body};
    call.planes = cut;
    call.n = n;
    call.dev = dev.get();
    call.w = ws.get();
    call.codes = codes.get();
    call.inside = inside;
    call.limit = pv3d::w_limit(rendition);

    Scratch<float> facing;
    Scratch<PX_Vector> world_segment;
    Scratch<PX_Vector> world_vertex;
    bool const has_segment_normals = body->segment_normals != nullptr;
    if (facing_needed && has_segment_normals) {
        int const sn = body->segment_normal_count;
        facing.reserve(sn);
        world_segment.reserve(sn);
        std::fill(facing.get(), facing.get() + sn, 0.0f);
        std::fill(world_segment.get(), world_segment.get() + sn, PX_Vector{0, 0, 0});
        PX_Matrix otp = rendition->transform().object_to_projected;
        if (otp.empty()) {
            // Validated on the call's own copy: the caller's bodies stay as they are.
            work.writeable_transform(false)->validate_object_to_projected();
            otp = work.transform().object_to_projected;
        }
        PX_Matrix const A = pv3d::adjoint_of(otp);
        PX_Matrix const M = pv3d::adjoint_of(rendition->transform().modelling_matrix);
        long long pos = 0;
        for (int l = 0; l < body->segment_count; ++l) {
            int const len = body->segment_lengths[l];
            for (int k = 1; k < len; ++k) {
                long long const q = pos + k;
                int const i = lists.segment_normal[q];
                int const v = lists.vertex[q];
                PX_Vector const& nrm = body->segment_normals[i];
                facing[i] = body->points != nullptr ? pv3d::plane_value(A, nrm, body->points[v])
                                                    : pv3d::plane_value(A, nrm, body->points_d[v]);
                pv3d::transform_vector(M, nrm, world_segment[i]);
            }
            pos += len;
        }
        if (mode != 1 && body->vertex_normals != nullptr) {
            long long const vn = pv3d::entries(body->vertex_normal_count, n);
            world_vertex.reserve(vn);
            for (long long i = 0; i < vn; ++i)
                pv3d::transform_vector(M, body->vertex_normals[i], world_vertex[i]);
        }
        call.facing = facing.get();
        call.world_segment = world_segment.get();
        call.world_vertex = world_vertex.get();
        call.facing_made = true;
    } else
        culling = pv3d::Culling{};
    call.culling = culling;

    Scratch<P> world;
    call.world_store = &world;
    int const capacity = single ? std::max(body->max_segment_length, 2) : static_cast<int>(std::max(used, 2LL));
    Scratch<P> piece_pts;
    Scratch<PX_RGB32> piece_cols;
    Scratch<PX_Vector> piece_nrms;
    Scratch<P> piece_world;
    Scratch<float> piece_w;
    // Lengths are validated: the longest must hold every polyline.
    int longest = 2;
    for (int l = 0; l < body->segment_count; ++l)
        longest = std::max(longest, body->segment_lengths[l]);
    int const room = std::max(capacity, longest);
    piece_pts.reserve(room);
    piece_cols.reserve(room);

    long long pos = 0;
    for (int l = 0; l < body->segment_count; ++l) {
        int const len = body->segment_lengths[l];
        long long const at = pos;
        pos += len;
        PX_Shader const material = pv3d::material_of(*body, lists, l);
        if (!material.empty())
            work.set_shader(material, false);
        bool const has_vn = body->vertex_normals != nullptr && call.world_vertex != nullptr;
        bool const lit = has_lights && call.facing_made &&
                         (mode == 1 ? has_segment_normals : (has_vn || has_segment_normals));
        bool const vertex_colors = body->vertex_rgba != nullptr || body->vertex_rgb32 != nullptr;
        bool const segment_colors = body->segment_rgba != nullptr || body->segment_rgb32 != nullptr;
        Path path;
        if (lit) {
            if (mode == 3 && has_vn)
                path = Path::Phong;
            else if (mode == 1 || !has_vn)
                path = vertex_colors ? Path::Flat_Segments : Path::Flat_Pieces;
            else
                path = Path::Gouraud;
        } else
            path = vertex_colors ? Path::Unlit_Gouraud : segment_colors ? Path::Unlit_Colorized : Path::Unlit_Plain;
        if (len < 2)
            continue;

        // Colour forms the path needs, made from the other form when missing.
        auto need_vertex_rgb32 = [&] {
            if (body->vertex_rgb32 == nullptr && body->vertex_rgba != nullptr) {
                body = handle.writeable();
                body->validate_vertex_rgb32(static_cast<int>(pv3d::entries(body->vertex_color_count, n)));
            }
        };
        auto need_vertex_rgba = [&] {
            if (body->vertex_rgba == nullptr && body->vertex_rgb32 != nullptr) {
                body = handle.writeable();
                body->validate_vertex_rgba(static_cast<int>(pv3d::entries(body->vertex_color_count, n)));
            }
        };
        auto need_segment_rgb32 = [&] {
            if (body->segment_rgb32 == nullptr && body->segment_rgba != nullptr) {
                body = handle.writeable();
                body->validate_segment_rgb32(body->segment_color_count);
            }
        };
        auto need_segment_rgba = [&] {
            if (body->segment_rgba == nullptr && body->segment_rgb32 != nullptr) {
                body = handle.writeable();
                body->validate_segment_rgba(body->segment_color_count);
            }
        };
        PX_Shader shader;  // the shader copy of a lit polyline
        if (lit) {
            shader = work.colors().front_shader;
            if (call.world == nullptr) {
                P* wp = world.reserve(n);
                if constexpr (single)
                    pv3d::transform_points(rendition->transform().modelling_matrix, n, body->points, wp,
                                           static_cast<float*>(nullptr), 0.0f);
                else
                    pv3d::transform_points(rendition->transform().modelling_matrix, n, body->points_d, wp,
                                           static_cast<float*>(nullptr), 0.0f);
                call.world = wp;
            }
        }
        call.body = body;
        int32_t const* vi = lists.vertex + at;
        // Lists that stand in for absent ones are the vertex list itself (the
        // body's lists may have moved with a copy: take them afresh).
        pv3d::Index_Lists const now(*body, own_lists);
        int32_t const* vci = now.vertex_color + at;
        int32_t const* vni = now.vertex_normal + at;
        int32_t const* sci = now.segment_color + at;
        int32_t const* sni = now.segment_normal + at;
        bool const vci_is_vi = now.vertex_color_is_vertex();
        bool const vni_is_vi = now.vertex_normal_is_vertex();
        bool const sci_is_vi = now.segment_color_is_vertex();
        vi = now.vertex + at;
        int const v0 = vi[0];

        // Whole-polyline drawing.
        auto whole_target_dc = [&] { return single && inside == n; };
        if (path == Path::Unlit_Plain && plain_whole) {
            if (call.planes != nullptr)
                PV_Cut_2DW_Polyline(renderer, &work, call.planes, len, dev.get() + v0, nullptr, false, nullptr, 1,
                                    nullptr, nullptr);
            else if constexpr (single) {
                if (whole_target_dc())
                    pv3d::call<PX_Action::Draw_DC_Polyline>(renderer, &work, len, dev.get() + v0);
                else
                    pv3d::call<PX_Action::Draw_2D_Polyline>(renderer, &work, len, dev.get() + v0);
            } else
                pv3d::call<PX_Action::Draw_2DD_Polyline>(renderer, &work, len, dev.get() + v0);
            continue;
        }
        if (path == Path::Unlit_Gouraud) {
            need_vertex_rgb32();
            if (whole && vci_is_vi) {
                PX_RGB32 const* c = body->vertex_rgb32 + v0;
                if constexpr (single) {
                    if (whole_target_dc())
                        pv3d::call<PX_Action::Draw_DC_Gouraud_Polyline>(renderer, &work, len, dev.get() + v0, c);
                    else
                        pv3d::call<PX_Action::Draw_2D_Gouraud_Polyline>(renderer, &work, len, dev.get() + v0, c);
                } else
                    pv3d::call<PX_Action::Draw_2DD_Gouraud_Polyline>(renderer, &work, len, dev.get() + v0, c);
                continue;
            }
        }
        if (path == Path::Unlit_Colorized) {
            need_segment_rgb32();
            if (whole && sci_is_vi) {
                PX_RGB32 const* c = body->segment_rgb32 + sci[0];
                if (sci[0] + (len - 1) <= body->segment_color_count) {
                    if constexpr (single) {
                        if (whole_target_dc())
                            pv3d::call<PX_Action::Draw_DC_Colorized_Polyline>(renderer, &work, len, dev.get() + v0, c,
                                                                              false);
                        else
                            pv3d::call<PX_Action::Draw_2D_Colorized_Polyline>(renderer, &work, len, dev.get() + v0, c,
                                                                              false);
                    } else
                        pv3d::call<PX_Action::Draw_2DD_Colorized_Polyline>(renderer, &work, len, dev.get() + v0, c,
                                                                           false);
                    continue;
                }
            }
        }
        if (path == Path::Phong) {
            if (vertex_colors)
                need_vertex_rgb32();
            if (whole && vni_is_vi && (!vertex_colors || vci_is_vi)) {
                PX_RGB32 const* c = vertex_colors ? body->vertex_rgb32 + v0 : nullptr;
                PX_Vector const* nrm = call.world_vertex + v0;
                if constexpr (single) {
                    if (whole_target_dc())
                        pv3d::call<PX_Action::Draw_DC_Phong_Polyline>(renderer, &work, len, dev.get() + v0, nrm, c,
                                                                      call.world + v0, ws.get() + v0);
                    else
                        call.draw_phong(len, dev.get() + v0, nrm, c, call.world + v0, ws.get() + v0);
                } else
                    call.draw_phong(len, dev.get() + v0, nrm, c, call.world + v0, ws.get() + v0);
                continue;
            }
        }

        if (path == Path::Flat_Segments || path == Path::Gouraud) {
            // Segment by segment, culled, each end shaded.
            if (path == Path::Flat_Segments || vertex_colors)
                need_vertex_rgba();
            else
                need_segment_rgba();
            PX_RGBA const* vrgba = body->vertex_rgba;
            PX_RGBA const* srgba = body->segment_rgba;
            for (int k = 1; k < len; ++k) {
                int const a = vi[k - 1], b = vi[k];
                if ((codes[a] & codes[b]) != 0)
                    continue;
                int const s = sni[k];
                if (culling.active() && !culling.keeps(call.facing[s]))
                    continue;
                PX_RGB32 c[2];
                for (int e = 0; e < 2; ++e) {
                    int const pos_e = k - 1 + e;
                    int const v = vi[pos_e];
                    if (path == Path::Flat_Segments)
                        c[e] = pv3d::pack(pv3d::shade(shader, &work, &call.world_segment[s], &call.world[v],
                                                      &vrgba[vci[pos_e]], 1, nullptr));
                    else {
                        PX_RGBA const* col = vrgba != nullptr ? &vrgba[vci[pos_e]]
                                             : srgba != nullptr ? &srgba[sci[k]]
                                                                : nullptr;
                        c[e] = pv3d::pack(pv3d::shade(shader, &work, &call.world_vertex[vni[pos_e]], &call.world[v],
                                                      col, 0, &call.world_segment[s]));
                    }
                }
                P q[2] = {dev[a], dev[b]};
                PX_RGB32 qc[2] = {c[0], c[1]};
                float t;
                if (codes[a] & pv3d::Behind) {
                    if (!pv3d::cut_at_limit(dev[b], dev[a], ws[b], ws[a], call.limit, q[0], t))
                        continue;
                    qc[0] = pv3d::lerp_color(c[1], c[0], t);
                } else if (codes[b] & pv3d::Behind) {
                    if (!pv3d::cut_at_limit(dev[a], dev[b], ws[a], ws[b], call.limit, q[1], t))
                        continue;
                    qc[1] = pv3d::lerp_color(c[0], c[1], t);
                }
                call.draw_gouraud(2, q, qc);
            }
            continue;
        }

        // In pieces.
        if (path == Path::Flat_Pieces)
            need_segment_rgba();
        Piece_Line<P> line{call, path, vi, vci, vni, sci, sni, len};
        line.vertex_colors = body->vertex_rgb32;
        line.segment_colors = body->segment_rgb32;
        line.segment_rgba = body->segment_rgba;
        line.shader = &shader;
        line.pts = piece_pts.get();
        line.cols = piece_cols.get();
        if (path == Path::Phong) {
            line.nrms = piece_nrms.reserve(room);
            line.wpts = piece_world.reserve(room);
            line.ws = piece_w.reserve(room);
        }
        pv3d::near_limit_walk(line);
    }
}

}  // namespace

void PV_Standard_Draw_3D_Lattice(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Lattice const* lattice)
{
    PX_Complex_Segment_Set_Data const* const body = lattice != nullptr ? lattice->data() : nullptr;
    if (body == nullptr || body->count < 3 || (body->points == nullptr && body->points_d == nullptr))
        return;
    // The routine fills in derived data through the caller's handle (copy on write).
    PX_Lattice& handle = const_cast<PX_Lattice&>(*lattice);
    if (body->points != nullptr)
        draw_lattice<PX_Point>(renderer, rendition, handle);
    else
        draw_lattice<PX_Point_D>(renderer, rendition, handle);
}
