// Lit shell faces: the lit pass makes the world points once per call and
// takes the face's shader, then one of three paths draws the face: Phong
// (normals, world points and w handed to the Phong action), flat (one lit
// colour per triangle, or per corner with vertex colours) or Gouraud (each
// corner lit, with a three-entry window per facing side so that a corner
// shared by consecutive triangles is lit once).

#include "PV_3D_Mesh_Support.h"
#include "PV_Mesh_Face_Support.h"
#include "pexal/PX_Material.h"

namespace pvmesh {
namespace {

using pv3d::Behind;

template <class P>
struct Lit_Face {
    Shell_Context<P>& c;
    Shell_Face const& f;
    PX_Shader shader;       // the face's material
    P const* world;         // world points, one per shell point

    PX_Complex_Segment_Set_Data* body() const { return c.body; }
    int vertex(int k) const { return f.vi[k]; }

    PX_RGB32 shade(PX_Vector const* normal, int k, PX_RGBA const* color, int mode, PX_Vector const* face) const
    {
        return pv3d::pack(pv3d::shade(shader, c.work, normal, &world[f.vi[k]], color, mode, face));
    }
    bool behind(int t) const
    {
        return ((c.codes[f.vi[t]] | c.codes[f.vi[t + 1]] | c.codes[f.vi[t + 2]]) & Behind) != 0;
    }
};

// ---------------------------------------------------------------- Phong

template <class P>
struct Phong_Sink {
    enum Colors { Vertex, Segment, None };
    Lit_Face<P>& L;
    Colors colors;
    PX_Vector const* normals;  // world vertex normals
    PX_RGB32 const* vertex_rgb32;
    PX_RGB32 const* segment_rgb32;
    P* pts = nullptr;
    PX_Vector* nrm = nullptr;
    P* wpts = nullptr;
    float* ws = nullptr;
    PX_RGB32* cols = nullptr;
    int m = 0;

    void prepare(Shell_Buffers<P>& B, int capacity)
    {
        pts = B.points.reserve(capacity);
        nrm = B.normals.reserve(capacity);
        wpts = B.world.reserve(capacity);
        ws = B.w.reserve(capacity);
        cols = colors != None ? B.colors.reserve(capacity) : nullptr;
    }
    PX_RGB32 const* segment_color(int t) const { return &segment_rgb32[L.f.sci[t + 2]]; }
    void put(int k, int t)
    {
        int const v = L.f.vi[k];
        pts[m] = L.c.dev[v];
        nrm[m] = normals[L.f.vni[k]];
        wpts[m] = L.world[v];
        ws[m] = L.c.w[v];
        if (colors == Vertex)
            cols[m] = vertex_rgb32[L.f.vci[k]];
        else if (colors == Segment)
            cols[m] = *segment_color(t);
        ++m;
    }
    void run_close()
    {
        PX_RGB32 const* cc = colors != None ? cols : nullptr;
        if constexpr (is_single<P>)
            pv3d::call<PX_Action::Draw_2D_Phong_Polytriangle>(L.c.renderer, L.c.work, m, pts, nrm, cc, wpts, ws);
        else
            pv3d::call<PX_Action::Draw_2DD_Phong_Polytriangle>(L.c.renderer, L.c.work, m, pts, nrm, cc, wpts, ws);
        m = 0;
    }
    void single_of(int t, bool behind)
    {
        PX_RGB32 const* c[3] = {nullptr, nullptr, nullptr};
        for (int j = 0; j < 3; ++j)
            if (colors == Vertex)
                c[j] = &vertex_rgb32[L.f.vci[t + j]];
            else if (colors == Segment)
                c[j] = segment_color(t);
        single(L.c, L.f.vi[t], L.f.vi[t + 1], L.f.vi[t + 2], c[0], c[1], c[2], nullptr, nullptr, nullptr, 0,
               &normals[L.f.vni[t]], &normals[L.f.vni[t + 1]], &normals[L.f.vni[t + 2]], behind);
    }
};

template <class P>
void phong_path(Lit_Face<P>& L)
{
    Shell_Context<P>& c = L.c;
    PX_Complex_Segment_Set_Data* const b = packed_colors(c);
    uint32_t const flags = c.work->misc().advanced_options;
    using Sink = Phong_Sink<P>;
    typename Sink::Colors colors = Sink::None;
    if ((flags & Vertex_Colors_Off) == 0 && b->vertex_rgb32 != nullptr)
        colors = Sink::Vertex;
    else if ((flags & Segment_Colors_Off) == 0 && b->segment_rgb32 != nullptr)
        colors = Sink::Segment;
    PX_Vector const* normals = world_vertex_normals(c);
    if (normals == nullptr)
        return;
    Corner_Runs<Sink> sink{{L, colors, normals, b->vertex_rgb32, b->segment_rgb32}};
    sink.prepare(*c.buffers, c.capacity);
    walk(pv3d::walk_policy(pv3d::Face_Phase::Lit_Phong, colors == Sink::Segment), c, L.f, sink);
}

// ---------------------------------------------------------------- flat

template <class P>
struct Flat_Sink {
    enum Colors { Vertex, Segment, None };
    Lit_Face<P>& L;
    Colors colors;
    PX_Vector const* face_normals;  // world segment normals
    PX_RGBA const* vertex_rgba;
    PX_RGBA const* segment_rgba;
    P* pts = nullptr;
    PX_RGB32* cols = nullptr;

    // Lights triangle t into cols[0..2] (one colour unless vertex colours).
    void light(int t)
    {
        PX_Vector const* n = &face_normals[L.f.sni[t + 2]];
        if (colors == Vertex)
            for (int j = 0; j < 3; ++j)
                cols[j] = L.shade(n, t + j, &vertex_rgba[L.f.vci[t + j]], 1, nullptr);
        else
            cols[0] = L.shade(n, t, colors == Segment ? &segment_rgba[L.f.sci[t + 2]] : nullptr, 1, nullptr);
    }
    void run_open(int t) { alone(t); }
    void run_append(int t) { alone(t); }
    void run_close() {}
    void alone(int t)
    {
        light(t);
        for (int j = 0; j < 3; ++j)
            pts[j] = L.c.dev[L.f.vi[t + j]];
        if (colors == Vertex) {
            if constexpr (is_single<P>)
                pv3d::call<PX_Action::Draw_2D_Gouraud_Polytriangle>(L.c.renderer, L.c.work, 3, pts, cols);
            else
                pv3d::call<PX_Action::Draw_2DD_Gouraud_Polytriangle>(L.c.renderer, L.c.work, 3, pts, cols);
        } else {
            if constexpr (is_single<P>)
                pv3d::call<PX_Action::Draw_2D_Colorized_Polytriangle>(L.c.renderer, L.c.work, 3, pts, cols, true);
            else
                pv3d::call<PX_Action::Draw_2DD_Colorized_Polytriangle>(L.c.renderer, L.c.work, 3, pts, cols, true);
        }
    }
    int side(int) const { return 0; }
    void single_of(int t, bool behind)
    {
        light(t);
        PX_RGB32 const* c1 = colors == Vertex ? &cols[1] : nullptr;
        PX_RGB32 const* c2 = colors == Vertex ? &cols[2] : nullptr;
        single(L.c, L.f.vi[t], L.f.vi[t + 1], L.f.vi[t + 2], &cols[0], c1, c2, nullptr, nullptr, nullptr, 1, nullptr,
               nullptr, nullptr, behind);
    }
    void clipped(int t) { single_of(t, true); }
    void cut(int t) { single_of(t, false); }
};

// Float colours for software lighting, made from the packed ones when missing.
template <class P>
PX_Complex_Segment_Set_Data* prepare_rgba(Shell_Context<P>& c)
{
    PX_Complex_Segment_Set_Data* b = c.body;
    if (b->vertex_rgba == nullptr && b->vertex_rgb32 != nullptr) {
        b = writable(c);
        b->validate_vertex_rgba(static_cast<int>(pv3d::entries(b->vertex_color_count, b->count)));
    }
    if (b->vertex_rgba == nullptr && b->segment_rgba == nullptr && b->segment_rgb32 != nullptr) {
        b = writable(c);
        b->validate_segment_rgba(b->segment_color_count);
    }
    return b;
}

template <class P>
void flat_path(Lit_Face<P>& L)
{
    Shell_Context<P>& c = L.c;
    PX_Complex_Segment_Set_Data* const b = prepare_rgba(c);
    uint32_t const flags = c.work->misc().advanced_options;
    using Sink = Flat_Sink<P>;
    typename Sink::Colors colors = Sink::None;
    if ((flags & Vertex_Colors_Off) == 0 && b->vertex_rgba != nullptr)
        colors = Sink::Vertex;
    else if ((flags & Segment_Colors_Off) == 0 && b->segment_rgba != nullptr)
        colors = Sink::Segment;
    PX_Vector const* normals = world_segment_normals(c);
    if (normals == nullptr)
        return;
    Sink sink{L, colors, normals, b->vertex_rgba, b->segment_rgba};
    sink.pts = c.buffers->points.reserve(std::max(c.capacity, 3));
    sink.cols = c.buffers->colors.reserve(std::max(c.capacity, 3));
    walk(pv3d::walk_policy(pv3d::Face_Phase::Lit_Flat, colors == Sink::Segment), c, L.f, sink);
}

// ---------------------------------------------------------------- Gouraud

template <class P>
struct Gouraud_Sink {
    enum Colors { Vertex, Segment, None };
    Lit_Face<P>& L;
    Colors colors;
    PX_Vector const* normals;       // world vertex normals
    PX_Vector const* face_normals;  // world segment normals, or null
    PX_RGBA const* vertex_rgba;
    PX_RGBA const* segment_rgba;
    P* pts = nullptr;
    PX_RGB32* cols = nullptr;
    int m = 0;
    // Lit colours of corners t, t + 1, t + 2 for each side; 0 is empty.
    PX_RGB32 window[2][3] = {};
    int last = -2;          // the triangle the windows stand on
    bool last_in_run = false;
    int run_side = 0;

    int side(int t) const
    {
        if (L.c.facing == nullptr)
            return 1;
        return L.c.facing[L.f.sni[t + 2]] < 0.0f ? 0 : 1;
    }
    PX_RGB32 light(int k, int t) const
    {
        PX_RGBA const* color = colors == Vertex    ? &vertex_rgba[L.f.vci[k]]
                               : colors == Segment ? &segment_rgba[L.f.sci[t + 2]]
                                                   : nullptr;
        PX_Vector const* face = face_normals != nullptr ? &face_normals[L.f.sni[t + 2]] : nullptr;
        return L.shade(&normals[L.f.vni[k]], k, color, 0, face);
    }
    // Moves the windows to triangle t: shifted by one step, or emptied.
    void step_to(int t, bool empty)
    {
        if (empty || t != last + 1) {
            for (auto& w : window)
                w[0] = w[1] = w[2] = PX_RGB32();
        } else {
            for (auto& w : window) {
                w[0] = w[1];
                w[1] = w[2];
                w[2] = PX_RGB32();
            }
        }
        last = t;
    }
    PX_RGB32 corner(int j, int t, int s)
    {
        PX_RGB32& e = window[s][j];
        if (e.value == 0)
            e = light(t + j, t);
        return e;
    }
    void put(int k, PX_RGB32 color)
    {
        pts[m] = L.c.dev[L.f.vi[k]];
        cols[m] = color;
        ++m;
    }
    void run_open(int t)
    {
        if (colors == Segment) {
            alone(t);
            return;
        }
        step_to(t, false);
        run_side = side(t);
        m = 0;
        for (int j = 0; j < 3; ++j)
            put(t + j, corner(j, t, run_side));
        last_in_run = true;
    }
    void run_append(int t)
    {
        step_to(t, false);
        put(t + 2, corner(2, t, run_side));
        last_in_run = true;
    }
    void run_close()
    {
        if (m < 3)
            return;
        if constexpr (is_single<P>)
            pv3d::call<PX_Action::Draw_2D_Gouraud_Polytriangle>(L.c.renderer, L.c.work, m, pts, cols);
        else
            pv3d::call<PX_Action::Draw_2DD_Gouraud_Polytriangle>(L.c.renderer, L.c.work, m, pts, cols);
        m = 0;
    }
    // Segment colours: three corners lit afresh, drawn alone.
    void alone(int t)
    {
        m = 0;
        for (int j = 0; j < 3; ++j)
            put(t + j, light(t + j, t));
        run_close();
        last_in_run = false;
    }
    void single_of(int t, bool behind)
    {
        PX_RGB32 c[3];
        if (colors == Segment)
            for (int j = 0; j < 3; ++j)
                c[j] = light(t + j, t);
        else {
            // A triangle that ends a run at the near limit starts with empty windows.
            step_to(t, behind && last_in_run && last == t - 1);
            int const s = side(t);
            for (int j = 0; j < 3; ++j)
                c[j] = corner(j, t, s);
        }
        last_in_run = false;
        single(L.c, L.f.vi[t], L.f.vi[t + 1], L.f.vi[t + 2], &c[0], &c[1], &c[2], nullptr, nullptr, nullptr, 1,
               nullptr, nullptr, nullptr, behind);
    }
    void clipped(int t) { single_of(t, true); }
    void cut(int t) { single_of(t, false); }
};

template <class P>
void gouraud_path(Lit_Face<P>& L)
{
    Shell_Context<P>& c = L.c;
    PX_Complex_Segment_Set_Data* const b = prepare_rgba(c);
    uint32_t const flags = c.work->misc().advanced_options;
    using Sink = Gouraud_Sink<P>;
    typename Sink::Colors colors = Sink::None;
    if ((flags & Vertex_Colors_Off) == 0 && b->vertex_rgba != nullptr)
        colors = Sink::Vertex;
    else if ((flags & Segment_Colors_Off) == 0 && b->segment_rgba != nullptr)
        colors = Sink::Segment;
    PX_Vector const* normals = world_vertex_normals(c);
    if (normals == nullptr)
        return;
    Sink sink{L, colors, normals, world_segment_normals(c), b->vertex_rgba, b->segment_rgba};
    sink.pts = c.buffers->points.reserve(std::max(c.capacity, 3));
    sink.cols = c.buffers->colors.reserve(std::max(c.capacity, 3));
    walk(pv3d::walk_policy(pv3d::Face_Phase::Lit_Gouraud, colors == Sink::Segment), c, L.f, sink);
}

// ---------------------------------------------------------------- the lit pass

template <class P>
void lit_face(pv3d::Face_Phase phase, Shell_Context<P>& c, Shell_Face const& f)
{
    PX_Complex_Segment_Set_Data const* const b = c.body;
    Shell_Buffers<P>& B = *c.buffers;
    PX_Matrix const model = c.work->transform().modelling_matrix;
    if (!B.world_points_made) {
        P* out = B.world_points.reserve(c.points);
        if constexpr (is_single<P>)
            pv3d::transform_points(model, c.points, b->points, out, nullptr, 0.0f);
        else
            pv3d::transform_points(model, c.points, b->points_d, out, nullptr, 0.0f);
        B.world_points_made = true;
    }
    Lit_Face<P> L{c, f, c.work->colors().front_shader, B.world_points.get()};
    switch (phase) {
    case pv3d::Face_Phase::Lit_Phong:
        phong_path(L);
        break;
    case pv3d::Face_Phase::Lit_Flat:
        flat_path(L);
        break;
    case pv3d::Face_Phase::Lit_Gouraud:
        gouraud_path(L);
        break;
    default:
        break;
    }
}

}  // namespace

void draw_lit_face(pv3d::Face_Phase phase, Shell_Context<PX_Point>& c, Shell_Face const& f) { lit_face(phase, c, f); }
void draw_lit_face(pv3d::Face_Phase phase, Shell_Context<PX_Point_D>& c, Shell_Face const& f)
{
    lit_face(phase, c, f);
}

}  // namespace pvmesh
