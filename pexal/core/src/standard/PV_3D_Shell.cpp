// 3D shells: the drawing frame (transform, completion of the shell body,
// cutting planes, facing values and world normals, per-face materials) and
// the unlit face phase, which draws faces whole or walks them into runs and
// single triangles.

#include "PV_3D_Mesh_Support.h"
#include "PV_Face_Walk.h"
#include "PV_Mesh_Face_Support.h"
#include "PV_Mesh_Faces.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Texture.h"

#include <algorithm>

namespace {

using pv3d::Scratch;

// The per-call data (Shell_Context) and the face cursors (Shell_Face) are
// shared with the lit and textured phases.
using pvmesh::Shell_Context;
using pvmesh::Shell_Face;

template <class P>
constexpr bool is_single = std::is_same_v<P, PX_Point>;

// ---- phase I: unlit faces --------------------------------------------------------

enum class Colors { Vertex, Segment, None };

template <class P>
struct Unlit_Sink {
    Shell_Context<P>& C;
    Shell_Face const& F;
    Colors colors;
    PX_RGB32 const* vertex_rgb32;
    PX_RGB32 const* segment_rgb32;
    P* pts;
    PX_RGB32* cols;
    int m = 0;
    int mc = 0;

    P const& point(int k) const { return C.dev[F.vi[k]]; }
    PX_RGB32 const* vertex_color(int k) const { return &vertex_rgb32[F.vci[k]]; }
    PX_RGB32 const* segment_color(int t) const { return &segment_rgb32[F.sci[t + 2]]; }

    void gather(int k, bool new_triangle, int t)
    {
        pts[m] = point(k);
        if (colors == Colors::Vertex)
            cols[m] = *vertex_color(k);
        else if (colors == Colors::Segment && new_triangle)
            cols[mc++] = *segment_color(t);
        ++m;
    }
    void run_open(int t)
    {
        m = mc = 0;
        gather(t, false, t);
        gather(t + 1, false, t);
        gather(t + 2, true, t);
    }
    void run_append(int t) { gather(t + 2, true, t); }
    void run_close()
    {
        if (m < 3)
            return;
        switch (colors) {
        case Colors::Vertex:
            if constexpr (is_single<P>)
                pv3d::call<PX_Action::Draw_2D_Gouraud_Polytriangle>(C.renderer, C.work, m, pts, cols);
            else
                pv3d::call<PX_Action::Draw_2DD_Gouraud_Polytriangle>(C.renderer, C.work, m, pts, cols);
            break;
        case Colors::Segment:
            if constexpr (is_single<P>)
                pv3d::call<PX_Action::Draw_2D_Colorized_Polytriangle>(C.renderer, C.work, m, pts, cols, false);
            else
                pv3d::call<PX_Action::Draw_2DD_Colorized_Polytriangle>(C.renderer, C.work, m, pts, cols, false);
            break;
        case Colors::None:
            if constexpr (is_single<P>)
                pv3d::call<PX_Action::Draw_2D_Polytriangle>(C.renderer, C.work, m, pts);
            else
                pv3d::call<PX_Action::Draw_2DD_Polytriangle>(C.renderer, C.work, m, pts);
            break;
        }
        m = mc = 0;
    }
    void alone(int t)
    {
        run_open(t);
        run_close();
    }
    int side(int) const { return 0; }
    void colors_of(int t, PX_RGB32 const*& c0, PX_RGB32 const*& c1, PX_RGB32 const*& c2) const
    {
        c0 = c1 = c2 = nullptr;
        if (colors == Colors::Vertex) {
            c0 = vertex_color(t);
            c1 = vertex_color(t + 1);
            c2 = vertex_color(t + 2);
        } else if (colors == Colors::Segment)
            c0 = segment_color(t);
    }
    void clipped(int t)
    {
        PX_RGB32 const *c0, *c1, *c2;
        colors_of(t, c0, c1, c2);
        int const a = F.vi[t], b = F.vi[t + 1], c = F.vi[t + 2];
        PV_Draw_Clipped_2DW_Triangle(C.renderer, C.work, nullptr, &C.dev[a], &C.dev[b], &C.dev[c], C.w[a], C.w[b],
                                     C.w[c], c0, c1, c2, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void cut(int t)
    {
        PX_RGB32 const *c0, *c1, *c2;
        colors_of(t, c0, c1, c2);
        int const a = F.vi[t], b = F.vi[t + 1], c = F.vi[t + 2];
        PV_Cut_2DW_Triangle(C.renderer, C.work, C.planes, &C.dev[a], &C.dev[b], &C.dev[c], C.w[a], C.w[b], C.w[c], c0,
                            c1, c2, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
};

template <class P>
void unlit_phase(Shell_Context<P>& C, Shell_Face const& F)
{
    constexpr bool single = is_single<P>;
    PX_Complex_Segment_Set_Data* const body = pvmesh::packed_colors(C);
    Colors colors = Colors::None;
    if (body->vertex_rgb32 != nullptr)
        colors = Colors::Vertex;
    else if (body->segment_rgb32 != nullptr)
        colors = Colors::Segment;
    int const n = F.n;
    int const v = F.vi[0];
    // Whole face in one call: natural connectivity puts the corners in point
    // order. Not with a culling flag, which the walk applies per triangle.
    bool const whole = C.whole_strip && !C.culling.active() &&
                       (colors == Colors::None || (colors == Colors::Vertex && F.vci == F.vi) ||
                        (colors == Colors::Segment && F.sci == F.vi));
    if (whole) {
        P const* p = C.dev + v;
        bool const dc = single && C.inside == C.points;
        switch (colors) {
        case Colors::Vertex: {
            PX_RGB32 const* c = body->vertex_rgb32 + v;
            if constexpr (single) {
                if (dc)
                    pv3d::call<PX_Action::Draw_DC_Gouraud_Polytriangle>(C.renderer, C.work, n, p, c);
                else
                    pv3d::call<PX_Action::Draw_2D_Gouraud_Polytriangle>(C.renderer, C.work, n, p, c);
            } else
                pv3d::call<PX_Action::Draw_2DD_Gouraud_Polytriangle>(C.renderer, C.work, n, p, c);
            break;
        }
        case Colors::Segment: {
            // Triangle t takes the colour of its last corner, as in the walk.
            PX_RGB32 const* c = body->segment_rgb32 + v + 2;
            if constexpr (single) {
                if (dc)
                    pv3d::call<PX_Action::Draw_DC_Colorized_Polytriangle>(C.renderer, C.work, n, p, c, false);
                else
                    pv3d::call<PX_Action::Draw_2D_Colorized_Polytriangle>(C.renderer, C.work, n, p, c, false);
            } else
                pv3d::call<PX_Action::Draw_2DD_Colorized_Polytriangle>(C.renderer, C.work, n, p, c, false);
            break;
        }
        case Colors::None:
            if constexpr (single) {
                if (dc)
                    pv3d::call<PX_Action::Draw_DC_Polytriangle>(C.renderer, C.work, n, p);
                else
                    pv3d::call<PX_Action::Draw_2D_Polytriangle>(C.renderer, C.work, n, p);
            } else
                pv3d::call<PX_Action::Draw_2DD_Polytriangle>(C.renderer, C.work, n, p);
            break;
        }
        return;
    }
    PX_RGB32* cols = colors != Colors::None ? C.buffers->colors.reserve(C.capacity) : nullptr;
    Unlit_Sink<P> sink{C, F, colors, body->vertex_rgb32, body->segment_rgb32, C.buffers->points.reserve(C.capacity),
                       cols};
    auto code = [&](int k) { return C.codes[F.vi[k]]; };
    auto facing = [&](int t) { return C.facing[F.sni[t + 2]]; };
    pv3d::walk_face(pv3d::walk_policy(pv3d::Face_Phase::Unlit, colors == Colors::Segment), n, code, facing,
                    C.culling, C.planes != nullptr, sink);
}

// One phase per face: textured (A to E), lit (F to H) or unlit (I).
template <class P>
void draw_face(pv3d::Face_Phase phase, Shell_Context<P>& C, Shell_Face const& F)
{
    switch (phase) {
    case pv3d::Face_Phase::Textured_Vertex_Normals:
    case pv3d::Face_Phase::Textured_Segment_Normals:
    case pv3d::Face_Phase::Textured_No_Normals:
        pvmesh::draw_textured_face(phase, C, F);
        break;
    case pv3d::Face_Phase::Lit_Phong:
    case pv3d::Face_Phase::Lit_Flat:
    case pv3d::Face_Phase::Lit_Gouraud:
        pvmesh::draw_lit_face(phase, C, F);
        break;
    case pv3d::Face_Phase::Unlit:
        unlit_phase(C, F);
        break;
    }
}

// ---- the frame -------------------------------------------------------------------

template <class P>
void draw_shell(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Shell& handle)
{
    constexpr bool single = std::is_same_v<P, PX_Point>;
    PX_Complex_Segment_Set_Data* body = handle.data();
    int const n = body->count;
    PX_Rendition work(*rendition);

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
        return;  // face lengths beyond the index list: refused
    int longest = 0;
    for (int f = 0; f < body->segment_count; ++f)
        longest = std::max(longest, body->segment_lengths[f]);
    if (!pv3d::Index_Lists(*body, own_lists).valid(*body, used))
        return;  // an index outside its array: refused

    PX_Cutting_Plane_Set planes;
    PX_Cutting_Plane_Set const* const cut = pv3d::take_cutting_planes(rendition, work, planes);

    pvmesh::Shell_Buffers<P> buffers;
    Shell_Context<P> C;
    C.buffers = &buffers;
    C.renderer = renderer;
    C.work = &work;
    C.handle = &handle;
    C.planes = cut;
    C.points = n;
    C.inside = inside;
    C.dev = dev.get();
    C.w = ws.get();
    C.codes = codes.get();
    C.culling = pv3d::culling_of(rendition);

    int const mode = rendition->misc().lighting_interpolation;
    bool const has_lights = !rendition->colors().lights.empty();
    Scratch<float> facing;
    Scratch<PX_Vector> world_segment;
    Scratch<PX_Vector> world_vertex;
    if (C.culling.active() ||
        ((body->vertex_normals != nullptr || body->segment_normals != nullptr) && has_lights)) {
        if (body->segment_normals == nullptr && body->vertex_normals != nullptr) {
            body = handle.writeable();
            body->generate_segment_normals(2);
            if (!pv3d::Index_Lists(*body, own_lists).valid(*body, used))
                return;
        }
        PX_Matrix const M = pv3d::adjoint_of(rendition->transform().modelling_matrix);
        if (body->segment_normals != nullptr) {
            PX_Matrix otp = rendition->transform().object_to_projected;
            if (otp.empty()) {
                // Validated on the call's own copy: the caller's bodies stay as they are.
                work.writeable_transform(false)->validate_object_to_projected();
                otp = work.transform().object_to_projected;
            }
            PX_Matrix const A = pv3d::adjoint_of(otp);
            int const sn = body->segment_normal_count;
            facing.reserve(sn);
            world_segment.reserve(sn);
            std::fill(facing.get(), facing.get() + sn, 0.0f);
            std::fill(world_segment.get(), world_segment.get() + sn, PX_Vector{0, 0, 0});
            long long pos = 0;
            for (int f = 0; f < body->segment_count; ++f) {
                int const len = body->segment_lengths[f];
                for (int k = 2; k < len; ++k) {
                    int const s = body->segment_normal_indices[pos + k];
                    int const v = body->connectivity[pos + k];
                    PX_Vector const& nrm = body->segment_normals[s];
                    if constexpr (single)
                        facing[s] = pv3d::plane_value(A, nrm, body->points[v]);
                    else
                        facing[s] = pv3d::plane_value(A, nrm, body->points_d[v]);
                    pv3d::transform_vector(M, nrm, world_segment[s]);
                }
                pos += len;
            }
            C.facing = facing.get();
            C.world_segment = world_segment.get();
        } else
            C.culling = pv3d::Culling{};
        if (mode != 1 && body->vertex_normals != nullptr) {
            long long const vn = pv3d::entries(body->vertex_normal_count, n);
            world_vertex.reserve(vn);
            for (long long i = 0; i < vn; ++i)
                pv3d::transform_vector(M, body->vertex_normals[i], world_vertex[i]);
            C.world_vertex = world_vertex.get();
        }
    }
    if (body->segment_count <= 0)
        return;
    C.whole_strip = body->natural && (any & pv3d::Behind) == 0 && C.planes == nullptr;

    C.capacity = std::max(longest, 3);
    buffers.points.reserve(C.capacity);
    C.body = body;

    long long pos = 0;
    for (int f = 0; f < body->segment_count; ++f) {
        int const len = C.body->segment_lengths[f];
        long long const at = pos;
        pos += len;
        PX_Shader face_shader = pv3d::material_of(*C.body, pv3d::Index_Lists(*C.body, own_lists), f);
        if (!face_shader.empty())
            work.set_shader(face_shader, false);
        else
            face_shader = work.colors().front_shader;
        if (len < 3)
            continue;  // a face of fewer than three corners holds no triangle
        PX_Complex_Segment_Set_Data* b = C.body;
        bool textured = false;
        if (b->vertex_parameters != nullptr)
            if (PX_Shader_Data const* d = face_shader.data())
                textured = !d->diffuse_texture().empty();
        pv3d::Face_Phase phase;
        bool const has_vn = b->vertex_normals != nullptr;
        bool const has_sn = b->segment_normals != nullptr;
        if (textured) {
            b = pvmesh::packed_colors(C);
            phase = mode != 1 && has_vn ? pv3d::Face_Phase::Textured_Vertex_Normals
                    : has_sn            ? pv3d::Face_Phase::Textured_Segment_Normals
                                        : pv3d::Face_Phase::Textured_No_Normals;
        } else if (has_lights && (mode == 1 ? has_sn : (has_vn || has_sn)))
            phase = mode == 3 && has_vn ? pv3d::Face_Phase::Lit_Phong
                    : (mode == 1 || !has_vn) ? pv3d::Face_Phase::Lit_Flat
                                             : pv3d::Face_Phase::Lit_Gouraud;
        else
            phase = pv3d::Face_Phase::Unlit;
        pv3d::Index_Lists const lists(*b, own_lists);
        Shell_Face const face{len,
                              lists.vertex + at,
                              lists.vertex_color + at,
                              lists.vertex_normal + at,
                              lists.vertex_parameter + at,
                              lists.segment_color + at,
                              lists.segment_normal + at};
        draw_face(phase, C, face);
    }
}

}  // namespace

void PV_Standard_Draw_3D_Shell(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Shell const* shell)
{
    PX_Complex_Segment_Set_Data const* const body = shell != nullptr ? shell->data() : nullptr;
    if (body == nullptr || body->count < 3 || (body->points == nullptr && body->points_d == nullptr))
        return;
    // The routine completes the body through the caller's handle (copy on write).
    PX_Shell& handle = const_cast<PX_Shell&>(*shell);
    if (body->points != nullptr)
        draw_shell<PX_Point>(renderer, rendition, handle);
    else
        draw_shell<PX_Point_D>(renderer, rendition, handle);
}
