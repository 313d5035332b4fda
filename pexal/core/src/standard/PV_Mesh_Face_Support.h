#pragma once
// Pieces shared by the lit and textured shell face phases.

#include "PV_3D_Mesh_Support.h"
#include "PV_Mesh_Faces.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Rendition.h"

#include <cmath>
#include <type_traits>

namespace pvmesh {

template <class P>
constexpr bool is_single = std::is_same_v<P, PX_Point>;

// Misc flag bits that switch the shell's colours off for lit and textured faces.
inline constexpr uint32_t Vertex_Colors_Off = 0x40;
inline constexpr uint32_t Segment_Colors_Off = 0x80;

// The adjoint of the modelling matrix; none for an empty (identity) matrix.
inline PX_Matrix normal_matrix_of(PX_Matrix const& model) { return model.empty() ? PX_Matrix() : model.adjoin(); }

// Normals carried into world space; one without a finite direction becomes zero.
inline void world_normals(PX_Matrix const& normal_matrix, long long count, PX_Vector const* in, PX_Vector* out)
{
    for (long long i = 0; i < count; ++i) {
        pv3d::transform_vector(normal_matrix, in[i], out[i]);
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y) || !std::isfinite(out[i].z))
            out[i] = PX_Vector{0.0f, 0.0f, 0.0f};
    }
}

// The normals themselves when every one is finite, else a copy in which those
// without a finite direction are the zero vector.
inline PX_Vector const* finite_normals(PX_Vector const* normals, long long count, pv3d::Scratch<PX_Vector>& copy)
{
    auto finite = [](PX_Vector const& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    long long i = 0;
    while (i < count && finite(normals[i]))
        ++i;
    if (i == count)
        return normals;
    PX_Vector* out = copy.reserve(count);
    for (long long k = 0; k < count; ++k)
        out[k] = finite(normals[k]) ? normals[k] : PX_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

// The world vertex normals: made here when the frame has made none, checked
// once per call when it has.
template <class P>
PX_Vector const* world_vertex_normals(Shell_Context<P>& c)
{
    long long const count = pv3d::entries(c.body->vertex_normal_count, c.points);
    if (c.world_vertex != nullptr) {
        if (!c.buffers->vertex_normals_checked) {
            c.buffers->vertex_normals_checked = true;
            c.world_vertex = finite_normals(c.world_vertex, count, c.buffers->world_vertex_normals);
        }
        return c.world_vertex;
    }
    if (c.body->vertex_normals == nullptr)
        return nullptr;
    PX_Vector* out = c.buffers->world_vertex_normals.reserve(count);
    world_normals(normal_matrix_of(c.work->transform().modelling_matrix), count, c.body->vertex_normals, out);
    c.buffers->vertex_normals_checked = true;
    c.world_vertex = out;
    return out;
}

// The world segment normals, likewise.
template <class P>
PX_Vector const* world_segment_normals(Shell_Context<P>& c)
{
    long long const count = c.body->segment_normal_count;
    if (c.world_segment != nullptr) {
        if (!c.buffers->segment_normals_checked) {
            c.buffers->segment_normals_checked = true;
            c.world_segment = finite_normals(c.world_segment, count, c.buffers->world_segment_normals);
        }
        return c.world_segment;
    }
    if (c.body->segment_normals == nullptr || count <= 0)
        return nullptr;
    PX_Vector* out = c.buffers->world_segment_normals.reserve(count);
    world_normals(normal_matrix_of(c.work->transform().modelling_matrix), count, c.body->segment_normals, out);
    c.buffers->segment_normals_checked = true;
    c.world_segment = out;
    return out;
}

// The body, made writable through the shell handle (copy on write).
template <class P>
PX_Complex_Segment_Set_Data* writable(Shell_Context<P>& c)
{
    c.body = c.handle->writeable();
    return c.body;
}

// The body with its colours packed for the polytriangle actions: RGBA vertex
// colours, or (without vertex colours) RGBA segment colours, get their RGB32
// form, made through the shell handle, when they have none.
template <class P>
PX_Complex_Segment_Set_Data* packed_colors(Shell_Context<P>& c)
{
    PX_Complex_Segment_Set_Data* b = c.body;
    if (b->vertex_rgb32 == nullptr && b->vertex_rgba != nullptr) {
        b = writable(c);
        b->validate_vertex_rgb32(static_cast<int>(pv3d::entries(b->vertex_color_count, b->count)));
    }
    if (b->vertex_rgb32 == nullptr && b->segment_rgb32 == nullptr && b->segment_rgba != nullptr) {
        b = writable(c);
        b->validate_segment_rgb32(b->segment_color_count);
    }
    return b;
}

// Draws one triangle alone: clipped at the near limit (no planes) when a corner
// is behind it, otherwise cut by the screen cutting planes.
template <class P>
void single(Shell_Context<P> const& c, int a, int b, int d, PX_RGB32 const* c0, PX_RGB32 const* c1,
            PX_RGB32 const* c2, PX_Parameter const* p0, PX_Parameter const* p1, PX_Parameter const* p2, int width,
            PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2, bool behind)
{
    if (behind)
        PV_Draw_Clipped_2DW_Triangle(c.renderer, c.work, nullptr, &c.dev[a], &c.dev[b], &c.dev[d], c.w[a], c.w[b],
                                     c.w[d], c0, c1, c2, p0, p1, p2, width, n0, n1, n2);
    else
        PV_Cut_2DW_Triangle(c.renderer, c.work, c.planes, &c.dev[a], &c.dev[b], &c.dev[d], c.w[a], c.w[b], c.w[d], c0,
                            c1, c2, p0, p1, p2, width, n0, n1, n2);
}

// The run events of a sink that gathers corners one by one: Sink provides
// the count m, put(k, t) (gathers corner k of triangle t), run_close() and
// single_of(t, behind) (draws triangle t alone, clipped or cut).
template <class Sink>
struct Corner_Runs : Sink {
    void run_open(int t)
    {
        this->m = 0;
        this->put(t, t);
        this->put(t + 1, t);
        this->put(t + 2, t);
    }
    void run_append(int t) { this->put(t + 2, t); }
    void alone(int t)
    {
        run_open(t);
        this->run_close();
    }
    int side(int) const { return 0; }
    void clipped(int t) { this->single_of(t, true); }
    void cut(int t) { this->single_of(t, false); }
};

// Walks a face with the shared face walk.
template <class P, class Sink>
void walk(pv3d::Walk_Policy const& policy, Shell_Context<P> const& c, Shell_Face const& f, Sink& sink)
{
    auto code = [&](int k) { return c.codes[f.vi[k]]; };
    auto facing = [&](int t) { return c.facing[f.sni[t + 2]]; };
    pv3d::Culling const culling = c.facing != nullptr ? c.culling : pv3d::Culling{};
    pv3d::walk_face(policy, f.n, code, facing, culling, c.planes != nullptr, sink);
}

}  // namespace pvmesh
