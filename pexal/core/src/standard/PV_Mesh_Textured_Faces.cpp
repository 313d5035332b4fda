// Textured shell faces: every corner goes to the textured polytriangle action
// with its point, w value and texture parameters, and by phase its world
// vertex normal (A), the triangle's world segment normal (B) or none (C to E),
// with vertex colours, segment colours or none. Faces with natural layout go
// whole in one call where the phase allows; the others are walked into runs
// or single triangles. Facing plays no part in these phases.

#include "PV_3D_Mesh_Support.h"
#include "PV_Mesh_Face_Support.h"

#include <algorithm>

namespace pvmesh {
namespace {

enum class Colors { Vertex, Segment, None };
enum class Normals { Vertex, Segment, None };

template <class P>
void textured_call(Shell_Context<P> const& c, int count, P const* pts, PX_RGB32 const* cols,
                   PX_Parameter const* par, int width, float const* w, PX_Vector const* normals, bool dc)
{
    if constexpr (is_single<P>) {
        if (dc)
            pv3d::call<PX_Action::Draw_DC_Textured_Polytriangle>(c.renderer, c.work, count, pts, cols, par, width, w,
                                                                normals);
        else
            pv3d::call<PX_Action::Draw_2D_Textured_Polytriangle>(c.renderer, c.work, count, pts, cols, par, width, w,
                                                                normals);
    } else
        pv3d::call<PX_Action::Draw_2DD_Textured_Polytriangle>(c.renderer, c.work, count, pts, cols, par, width, w,
                                                             normals);
}

template <class P>
struct Textured_Sink {
    Shell_Context<P>& c;
    Shell_Face const& f;
    Colors colors;
    Normals normals;
    PX_RGB32 const* vertex_rgb32;
    PX_RGB32 const* segment_rgb32;
    PX_Vector const* vertex_normals;   // world vertex normals (A)
    PX_Vector const* segment_normals;  // world segment normals (B)
    PX_Parameter const* parameters;
    int width;
    P* pts = nullptr;
    float* ws = nullptr;
    PX_Parameter* par = nullptr;
    PX_Vector* nrm = nullptr;
    PX_RGB32* cols = nullptr;
    int m = 0;

    void prepare(Shell_Buffers<P>& B, int capacity)
    {
        pts = B.points.reserve(capacity);
        ws = B.w.reserve(capacity);
        par = B.parameters.reserve(static_cast<std::ptrdiff_t>(capacity) * width);
        if (normals != Normals::None)
            nrm = B.normals.reserve(capacity);
        if (colors != Colors::None)
            cols = B.colors.reserve(capacity);
    }
    PX_Parameter const* block(int k) const { return parameters + static_cast<std::ptrdiff_t>(f.vpi[k]) * width; }
    PX_RGB32 const* segment_color(int t) const { return &segment_rgb32[f.sci[t + 2]]; }
    PX_Vector const* segment_normal(int t) const { return &segment_normals[f.sni[t + 2]]; }
    void put(int k, int t)
    {
        int const v = f.vi[k];
        pts[m] = c.dev[v];
        ws[m] = c.w[v];
        std::copy(block(k), block(k) + width, par + static_cast<std::ptrdiff_t>(m) * width);
        if (normals == Normals::Vertex)
            nrm[m] = vertex_normals[f.vni[k]];
        else if (normals == Normals::Segment)
            nrm[m] = *segment_normal(t);
        if (colors == Colors::Vertex)
            cols[m] = vertex_rgb32[f.vci[k]];
        else if (colors == Colors::Segment)
            cols[m] = *segment_color(t);
        ++m;
    }
    void run_close()
    {
        textured_call(c, m, pts, colors != Colors::None ? cols : nullptr, par, width, ws,
                      normals != Normals::None ? nrm : nullptr, false);
        m = 0;
    }
    void single_of(int t, bool behind)
    {
        PX_RGB32 const* col[3] = {nullptr, nullptr, nullptr};
        if (colors == Colors::Vertex)
            for (int j = 0; j < 3; ++j)
                col[j] = &vertex_rgb32[f.vci[t + j]];
        else if (colors == Colors::Segment)
            col[0] = segment_color(t);
        PX_Vector const* n[3] = {nullptr, nullptr, nullptr};
        for (int j = 0; j < 3; ++j)
            if (normals == Normals::Vertex)
                n[j] = &vertex_normals[f.vni[t + j]];
            else if (normals == Normals::Segment)
                n[j] = segment_normal(t);
        single(c, f.vi[t], f.vi[t + 1], f.vi[t + 2], col[0], col[1], col[2], block(t), block(t + 1), block(t + 2),
               width, n[0], n[1], n[2], behind);
    }
};

template <class P>
void textured_face(pv3d::Face_Phase phase, Shell_Context<P>& c, Shell_Face const& f)
{
    if (c.body->vertex_parameters == nullptr)
        return;
    PX_Complex_Segment_Set_Data* const b = packed_colors(c);

    Normals normals = Normals::None;
    PX_Vector const* vertex_normals = nullptr;
    PX_Vector const* segment_normals = nullptr;
    if (phase == pv3d::Face_Phase::Textured_Vertex_Normals && (vertex_normals = world_vertex_normals(c)) != nullptr)
        normals = Normals::Vertex;
    else if (phase == pv3d::Face_Phase::Textured_Segment_Normals &&
             (segment_normals = world_segment_normals(c)) != nullptr)
        normals = Normals::Segment;

    uint32_t const flags = c.work->misc().advanced_options;
    Colors colors = Colors::None;
    if ((flags & Vertex_Colors_Off) == 0 && b->vertex_rgb32 != nullptr)
        colors = Colors::Vertex;
    else if ((flags & Segment_Colors_Off) == 0 && b->segment_rgb32 != nullptr)
        colors = Colors::Segment;

    int const width = std::max(0, b->parameter_width);

    // The whole face in one call: natural layout, and every per-corner list it
    // reads stands in as the vertex indices.
    if (c.whole_strip && normals != Normals::Segment && colors != Colors::Segment && f.vpi == f.vi &&
        (normals != Normals::Vertex || f.vni == f.vi) && (colors != Colors::Vertex || f.vci == f.vi)) {
        int const v = f.vi[0];
        textured_call(c, f.n, c.dev + v, colors == Colors::Vertex ? b->vertex_rgb32 + v : nullptr,
                      b->vertex_parameters + static_cast<std::ptrdiff_t>(v) * width, width, c.w + v,
                      normals == Normals::Vertex ? vertex_normals + v : nullptr,
                      is_single<P> && c.inside == c.points);
        return;
    }

    Corner_Runs<Textured_Sink<P>> sink{{c, f, colors, normals, b->vertex_rgb32, b->segment_rgb32, vertex_normals,
                                         segment_normals, b->vertex_parameters, width}};
    sink.prepare(*c.buffers, std::max(c.capacity, 3));
    // Runs only where one call can carry every corner's colour and normal.
    bool const runs = colors != Colors::Segment && normals != Normals::Segment;
    walk(pv3d::Walk_Policy{false, runs, false}, c, f, sink);
}

}  // namespace

void draw_textured_face(pv3d::Face_Phase phase, Shell_Context<PX_Point>& c, Shell_Face const& f)
{
    textured_face(phase, c, f);
}
void draw_textured_face(pv3d::Face_Phase phase, Shell_Context<PX_Point_D>& c, Shell_Face const& f)
{
    textured_face(phase, c, f);
}

}  // namespace pvmesh
