// The standard triangle strip action: transforms and codes the points once,
// settles culling, cutting planes and the drawing family for the whole call,
// then walks the strip list and hands whole strips, runs of visible triangles
// or single triangles to the polytriangle actions of the same renderer.
//
// Families: unlit (vertex colours, segment colours or none), textured (nine
// variants of per-vertex / per-face / no normals and colours) and lit (Phong,
// Gouraud lighting with per-side vertex caches, flat lighting per face).

#include "pexal/PV_3D_Routines.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Texture.h"

#include "PV_3D_Support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

using pv3d::Behind;
using pv3d::Culling;
using pv3d::Scratch;

// Misc flag bits that switch the body's colours off for lit and textured drawing.
constexpr uint32_t Vertex_Colors_Off = 0x40;
constexpr uint32_t Segment_Colors_Off = 0x80;

inline int decode(int32_t x) { return x >= 0 ? x : -x - 1; }

// Checks a strip list against the point count: every strip has its two
// leading vertices and ends in a negated vertex, the list ends in a negated
// face within its length, and every vertex lies below the point count. Gives
// the highest face index.
bool check_strip_list(int32_t const* list, int length, int points, int& max_face)
{
    max_face = -1;
    if (list == nullptr || length < 4)
        return false;
    int i = 0;
    for (;;) {
        if (length - i < 4)
            return false;
        if (decode(list[i]) >= points || decode(list[i + 1]) >= points)
            return false;
        i += 2;
        for (;;) {
            if (length - i < 2)
                return false;
            int32_t const v = list[i], f = list[i + 1];
            i += 2;
            if (decode(v) >= points)
                return false;
            max_face = std::max(max_face, decode(f));
            if (v < 0) {
                if (f < 0)
                    return true;
                break;
            }
        }
    }
}

// Calls fn(a, b, c, face, strip_end) for every triangle of a checked strip list, in
// order; strip_end is true for a strip's last triangle.
template <class Fn>
void for_each_triangle(int32_t const* list, Fn&& fn)
{
    int i = 0;
    for (;;) {
        int a = decode(list[i]), b = decode(list[i + 1]);
        i += 2;
        for (;;) {
            int32_t const v = list[i], f = list[i + 1];
            i += 2;
            int const c = decode(v);
            fn(a, b, c, decode(f), v < 0);
            a = b;
            b = c;
            if (v < 0) {
                if (f < 0)
                    return;
                break;
            }
        }
    }
}

template <class P>
constexpr bool is_single = std::is_same_v<P, PX_Point>;

// What every family reads of the call's set-up.
template <class P>
struct Frame {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;  // the working rendition
    PX_Tristrip* strip;
    int n;
    P const* device;
    float const* w;
    short const* codes;
    int inside;
    int32_t const* list;
    bool natural;
    int face_bound;
    int max_face;
    PX_Cutting_Plane_Set const* planes;  // the caller's set, or null
    float const* facing;                 // per segment normal, or null
    Culling culling;                     // cleared when there are no facing values
    bool any_behind;

    PX_Segment_Set_Data* body() const { return strip->data(); }
    PX_Segment_Set_Data* writeable_body() const { return strip->writeable(); }

    bool whole_strip() const { return natural && !any_behind && planes == nullptr && !culling.active(); }
    bool dc() const { return is_single<P> && inside == n; }

    bool visible(int a, int b, int c, int f) const
    {
        if ((codes[a] & codes[b] & codes[c]) != 0)
            return false;
        return !culling.active() || culling.keeps(facing[f]);
    }
    bool needs_single(int a, int b, int c) const
    {
        return planes != nullptr || ((codes[a] | codes[b] | codes[c]) & Behind) != 0;
    }

    // Segment colours usable for face lookups: one for all, or one per face.
    bool covers_faces(int count) const { return count == 1 || count > max_face; }

    void single(int a, int b, int c, PX_RGB32 const* c0, PX_RGB32 const* c1, PX_RGB32 const* c2,
                PX_Parameter const* p0, PX_Parameter const* p1, PX_Parameter const* p2, int width,
                PX_Vector const* n0, PX_Vector const* n1, PX_Vector const* n2) const
    {
        if (((codes[a] | codes[b] | codes[c]) & Behind) != 0)
            PV_Draw_Clipped_2DW_Triangle(renderer, rendition, nullptr, &device[a], &device[b], &device[c], w[a], w[b],
                                         w[c], c0, c1, c2, p0, p1, p2, width, n0, n1, n2);
        else
            PV_Cut_2DW_Triangle(renderer, rendition, planes, &device[a], &device[b], &device[c], w[a], w[b], w[c], c0,
                                c1, c2, p0, p1, p2, width, n0, n1, n2);
    }
};

// The walk shared by every family: seeking, single drawing and gathering.
// A family provides prepare() (its run buffers), gathers(), start(), extend(),
// flush(), single() and, where one triangle alone is not start() then
// flush(), triangle().
template <class P, class Family>
void walk(Frame<P> const& fr, Family& family)
{
    family.prepare();
    bool open = false;
    bool const gathers = family.gathers();
    for_each_triangle(fr.list, [&](int a, int b, int c, int f, bool strip_end) {
        bool const vis = fr.visible(a, b, c, f);
        bool joined = false;
        if (open) {
            if (vis && (fr.codes[c] & Behind) == 0) {
                family.extend(a, b, c, f);
                joined = true;
            } else {
                family.flush();
                open = false;
            }
        }
        if (!joined && vis) {
            if (fr.needs_single(a, b, c))
                family.single(a, b, c, f);
            else if (gathers) {
                family.start(a, b, c, f);
                open = true;
            } else if constexpr (requires { family.triangle(a, b, c, f); }) {
                family.triangle(a, b, c, f);
            } else {
                family.start(a, b, c, f);
                family.flush();
            }
        }
        if (strip_end && open) {
            family.flush();
            open = false;
        }
    });
}

// ---------------------------------------------------------------- actions by precision

template <class P>
void plain_call(Frame<P> const& fr, int count, P const* points, bool dc)
{
    if constexpr (is_single<P>) {
        if (dc)
            pv3d::call<11>(fr.renderer, fr.rendition, count, points);
        else
            pv3d::call<10>(fr.renderer, fr.rendition, count, points);
    } else
        pv3d::call<14>(fr.renderer, fr.rendition, count, points);
}

template <class P>
void colorized_call(Frame<P> const& fr, int count, P const* points, PX_RGB32 const* colors, bool one, bool dc)
{
    if constexpr (is_single<P>) {
        if (dc)
            pv3d::call<16>(fr.renderer, fr.rendition, count, points, colors, one);
        else
            pv3d::call<15>(fr.renderer, fr.rendition, count, points, colors, one);
    } else
        pv3d::call<19>(fr.renderer, fr.rendition, count, points, colors, one);
}

template <class P>
void gouraud_call(Frame<P> const& fr, int count, P const* points, PX_RGB32 const* colors, bool dc)
{
    if constexpr (is_single<P>) {
        if (dc)
            pv3d::call<21>(fr.renderer, fr.rendition, count, points, colors);
        else
            pv3d::call<20>(fr.renderer, fr.rendition, count, points, colors);
    } else
        pv3d::call<24>(fr.renderer, fr.rendition, count, points, colors);
}

template <class P>
void textured_call(Frame<P> const& fr, int count, P const* points, PX_RGB32 const* colors,
                   PX_Parameter const* parameters, int width, float const* w, PX_Vector const* normals, bool dc)
{
    if constexpr (is_single<P>) {
        if (dc)
            pv3d::call<31>(fr.renderer, fr.rendition, count, points, colors, parameters, width, w, normals);
        else
            pv3d::call<30>(fr.renderer, fr.rendition, count, points, colors, parameters, width, w, normals);
    } else
        pv3d::call<34>(fr.renderer, fr.rendition, count, points, colors, parameters, width, w, normals);
}

template <class P>
void phong_call(Frame<P> const& fr, int count, P const* points, PX_Vector const* normals, PX_RGB32 const* colors,
                P const* world, float const* w)
{
    if constexpr (is_single<P>)
        pv3d::call<25>(fr.renderer, fr.rendition, count, points, normals, colors, world, w);
    else
        pv3d::call<29>(fr.renderer, fr.rendition, count, points, normals, colors,
                       static_cast<PX_Point_D const*>(nullptr), w);
}

// ---------------------------------------------------------------- unlit family

template <class P>
class Plain_Family {
public:
    explicit Plain_Family(Frame<P> const& fr) : m_fr(fr) {}
    void prepare() { m_points.reserve(m_fr.face_bound); }
    bool gathers() const { return true; }
    void start(int a, int b, int c, int)
    {
        m_points[0] = m_fr.device[a];
        m_points[1] = m_fr.device[b];
        m_points[2] = m_fr.device[c];
        m_count = 3;
    }
    void extend(int, int, int c, int) { m_points[m_count++] = m_fr.device[c]; }
    void flush() { plain_call(m_fr, m_count, m_points.get(), false); }
    void single(int a, int b, int c, int) const
    {
        m_fr.single(a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void draw()
    {
        if (m_fr.whole_strip())
            plain_call(m_fr, m_fr.n, m_fr.device, m_fr.dc());
        else
            walk(m_fr, *this);
    }

private:
    Frame<P> const& m_fr;
    Scratch<P> m_points;
    int m_count = 0;
};

// Per-vertex colours, interpolated.
template <class P>
class Gouraud_Family {
public:
    Gouraud_Family(Frame<P> const& fr, PX_RGB32 const* colors) : m_fr(fr), m_vc(colors) {}
    void prepare()
    {
        m_points.reserve(m_fr.face_bound);
        m_colors.reserve(m_fr.face_bound);
    }
    bool gathers() const { return true; }
    void start(int a, int b, int c, int)
    {
        put(0, a);
        put(1, b);
        put(2, c);
        m_count = 3;
    }
    void extend(int, int, int c, int) { put(m_count++, c); }
    void flush() { gouraud_call(m_fr, m_count, m_points.get(), m_colors.get(), false); }
    void single(int a, int b, int c, int) const
    {
        m_fr.single(a, b, c, &m_vc[a], &m_vc[b], &m_vc[c], nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void draw()
    {
        if (m_fr.whole_strip())
            gouraud_call(m_fr, m_fr.n, m_fr.device, m_vc, m_fr.dc());
        else
            walk(m_fr, *this);
    }

private:
    void put(int k, int v)
    {
        m_points[k] = m_fr.device[v];
        m_colors[k] = m_vc[v];
    }
    Frame<P> const& m_fr;
    PX_RGB32 const* m_vc;
    Scratch<P> m_points;
    Scratch<PX_RGB32> m_colors;
    int m_count = 0;
};

// One colour per face: the segment colours (one entry serving every face when
// one_for_all) or the lit face colours of the flat lighting path.
template <class P>
class Colorized_Family {
public:
    Colorized_Family(Frame<P> const& fr, PX_RGB32 const* colors, int color_count, bool one_for_all)
        : m_fr(fr), m_colors_in(colors), m_color_count(color_count), m_one(one_for_all)
    {
    }
    void prepare()
    {
        m_points.reserve(m_fr.face_bound);
        m_colors.reserve(m_fr.face_bound);
    }
    bool gathers() const { return true; }
    void start(int a, int b, int c, int f)
    {
        m_points[0] = m_fr.device[a];
        m_points[1] = m_fr.device[b];
        m_points[2] = m_fr.device[c];
        m_colors[0] = *face(f);
        m_count = 3;
    }
    void extend(int, int, int c, int f)
    {
        m_colors[m_count - 2] = *face(f);
        m_points[m_count++] = m_fr.device[c];
    }
    void flush() { colorized_call(m_fr, m_count, m_points.get(), m_colors.get(), false, false); }
    void single(int a, int b, int c, int f) const
    {
        m_fr.single(a, b, c, face(f), nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void draw()
    {
        if (m_fr.whole_strip())
            colorized_call(m_fr, m_fr.n, m_fr.device, m_colors_in, m_color_count == 1, m_fr.dc());
        else
            walk(m_fr, *this);
    }

private:
    PX_RGB32 const* face(int f) const { return m_one ? m_colors_in : m_colors_in + f; }
    Frame<P> const& m_fr;
    PX_RGB32 const* m_colors_in;
    int m_color_count;
    bool m_one;
    Scratch<P> m_points;
    Scratch<PX_RGB32> m_colors;
    int m_count = 0;
};

// The strip body with its colours packed for the actions: RGBA vertex colours,
// or (without vertex colours) RGBA segment colours, get their RGB32 form,
// made through the strip handle, when they have none.
template <class P>
PX_Segment_Set_Data* packed_colors(Frame<P> const& fr)
{
    PX_Segment_Set_Data* s = fr.body();
    if (s->vertex_rgb32 == nullptr && s->vertex_rgba != nullptr) {
        s = fr.writeable_body();
        s->validate_vertex_rgb32(fr.n);
    }
    if (s->vertex_rgb32 == nullptr && s->segment_rgb32 == nullptr && s->segment_rgba != nullptr &&
        s->segment_color_count > 0) {
        s = fr.writeable_body();
        s->validate_segment_rgb32(s->segment_color_count);
    }
    return s;
}

template <class P>
void draw_unlit(Frame<P> const& fr)
{
    PX_Segment_Set_Data* const s = packed_colors(fr);
    if (s->vertex_rgb32 != nullptr) {
        Gouraud_Family<P> family(fr, s->vertex_rgb32);
        family.draw();
        return;
    }
    if (s->segment_rgb32 != nullptr && s->segment_color_count > 0 && fr.covers_faces(s->segment_color_count)) {
        Colorized_Family<P> family(fr, s->segment_rgb32, s->segment_color_count, s->segment_color_count == 1);
        family.draw();
        return;
    }
    Plain_Family<P> family(fr);
    family.draw();
}

// ---------------------------------------------------------------- shared by the textured and lit families

// Normals carried by the normal matrix; a normal without a finite direction becomes the zero vector.
void transform_normals(PX_Matrix const& normal_matrix, int count, PX_Vector const* in, PX_Vector* out)
{
    for (int i = 0; i < count; ++i) {
        pv3d::transform_vector(normal_matrix, in[i], out[i]);
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y) || !std::isfinite(out[i].z))
            out[i] = PX_Vector{0.0f, 0.0f, 0.0f};
    }
}

// The matrix that carries normals into world space: the adjoint of the
// modelling matrix; an empty modelling matrix (the identity) needs none.
PX_Matrix normal_matrix_of(PX_Matrix const& model) { return model.empty() ? PX_Matrix() : model.adjoin(); }

// Segment colours, in packed or float form, as the face-colour rule reads them.
template <class T>
struct Face_Colors {
    T const* colors = nullptr;
    bool one = false;
    T const* of(int f) const { return one ? colors : colors + f; }
    explicit operator bool() const { return colors != nullptr; }
};

// ---------------------------------------------------------------- textured family

template <class P>
class Textured_Family {
public:
    enum Normals { Vertex_Normals, Face_Normals, No_Normals };

    Textured_Family(Frame<P> const& fr, PX_Parameter const* parameters, int width, PX_RGB32 const* vertex_colors,
                    Face_Colors<PX_RGB32> face_colors, Normals normals, PX_Vector const* vertex_normals,
                    PX_Vector const* face_normals)
        : m_fr(fr), m_par(parameters), m_width(width), m_vc(vertex_colors), m_fc(face_colors), m_ns(normals),
          m_vn(vertex_normals), m_fn(face_normals)
    {
    }
    void prepare()
    {
        int const corners = gathers() ? m_fr.face_bound : 3;
        m_points.reserve(corners);
        m_w.reserve(corners);
        m_parameters.reserve(static_cast<std::ptrdiff_t>(corners) * m_width);
        if (m_vc != nullptr || m_fc)
            m_colors.reserve(corners);
        if (m_ns != No_Normals)
            m_normals.reserve(corners);
    }
    bool gathers() const { return m_ns != Face_Normals && !m_fc; }
    void start(int a, int b, int c, int f)
    {
        m_count = 0;
        put(a, f);
        put(b, f);
        put(c, f);
    }
    void extend(int, int, int c, int f) { put(c, f); }
    void flush()
    {
        textured_call(m_fr, m_count, m_points.get(), colors(), m_parameters.get(), m_width, m_w.get(), normals(),
                      false);
    }
    void single(int a, int b, int c, int f) const
    {
        PX_RGB32 const* c0 = nullptr;
        PX_RGB32 const* c1 = nullptr;
        PX_RGB32 const* c2 = nullptr;
        if (m_vc != nullptr) {
            c0 = &m_vc[a];
            c1 = &m_vc[b];
            c2 = &m_vc[c];
        } else if (m_fc)
            c0 = m_fc.of(f);
        PX_Vector const* n0 = nullptr;
        PX_Vector const* n1 = nullptr;
        PX_Vector const* n2 = nullptr;
        if (m_ns == Vertex_Normals) {
            n0 = &m_vn[a];
            n1 = &m_vn[b];
            n2 = &m_vn[c];
        } else if (m_ns == Face_Normals)
            n0 = n1 = n2 = &m_fn[f];
        m_fr.single(a, b, c, c0, c1, c2, block(a), block(b), block(c), m_width, n0, n1, n2);
    }
    void draw()
    {
        if (gathers() && m_fr.whole_strip())
            textured_call(m_fr, m_fr.n, m_fr.device, m_vc, m_par, m_width, m_fr.w,
                          m_ns == Vertex_Normals ? m_vn : nullptr, m_fr.dc());
        else
            walk(m_fr, *this);
    }

private:
    PX_Parameter const* block(int v) const { return m_par + static_cast<std::ptrdiff_t>(v) * m_width; }
    PX_RGB32 const* colors() const { return (m_vc != nullptr || m_fc) ? m_colors.get() : nullptr; }
    PX_Vector const* normals() const { return m_ns != No_Normals ? m_normals.get() : nullptr; }
    void put(int v, int f)
    {
        int const k = m_count++;
        m_points[k] = m_fr.device[v];
        m_w[k] = m_fr.w[v];
        std::copy(block(v), block(v) + m_width, m_parameters.get() + static_cast<std::ptrdiff_t>(k) * m_width);
        if (m_vc != nullptr)
            m_colors[k] = m_vc[v];
        else if (m_fc)
            m_colors[k] = *m_fc.of(f);
        if (m_ns == Vertex_Normals)
            m_normals[k] = m_vn[v];
        else if (m_ns == Face_Normals)
            m_normals[k] = m_fn[f];
    }

    Frame<P> const& m_fr;
    PX_Parameter const* m_par;
    int m_width;
    PX_RGB32 const* m_vc;
    Face_Colors<PX_RGB32> m_fc;
    Normals m_ns;
    PX_Vector const* m_vn;
    PX_Vector const* m_fn;
    Scratch<P> m_points;
    Scratch<float> m_w;
    Scratch<PX_Parameter, 512> m_parameters;
    Scratch<PX_RGB32> m_colors;
    Scratch<PX_Vector> m_normals;
    int m_count = 0;
};

template <class P>
void draw_textured(Frame<P> const& fr, PX_Rendition const& work, int width)
{
    PX_Segment_Set_Data* const s = packed_colors(fr);

    bool const has_segment_normals = s->segment_normals != nullptr && s->segment_normal_count > fr.max_face;
    PX_Misc_Data const& misc = work.misc();
    using Family = Textured_Family<P>;
    typename Family::Normals source = Family::No_Normals;
    if (misc.lighting_interpolation != 1 && s->vertex_normals != nullptr)
        source = Family::Vertex_Normals;
    else if (has_segment_normals)
        source = Family::Face_Normals;

    PX_Matrix normal_matrix;
    Scratch<PX_Vector> normals;
    if (source != Family::No_Normals) {
        PX_Matrix const model = work.transform().modelling_matrix;
        normal_matrix = normal_matrix_of(model);
        if (source == Family::Vertex_Normals)
            transform_normals(normal_matrix, fr.n, s->vertex_normals, normals.reserve(fr.n));
        else
            transform_normals(normal_matrix, s->segment_normal_count, s->segment_normals,
                              normals.reserve(s->segment_normal_count));
    }

    uint32_t const flags = misc.advanced_options;
    PX_RGB32 const* vertex_colors = nullptr;
    Face_Colors<PX_RGB32> face_colors;
    if ((flags & Vertex_Colors_Off) == 0 && s->vertex_rgb32 != nullptr)
        vertex_colors = s->vertex_rgb32;
    else if ((flags & Segment_Colors_Off) == 0 && s->segment_rgb32 != nullptr && s->segment_color_count > 0 &&
             fr.covers_faces(s->segment_color_count))
        face_colors = Face_Colors<PX_RGB32>{s->segment_rgb32, s->segment_color_count == 1};

    Family family(fr, s->vertex_parameters, width, vertex_colors, face_colors, source,
                  source == Family::Vertex_Normals ? normals.get() : nullptr,
                  source == Family::Face_Normals ? normals.get() : nullptr);
    family.draw();
}

// ---------------------------------------------------------------- lit families

// The material and the world-space data that every lit path reads.
template <class P>
struct Lighting {
    PX_Rendition const* rendition;
    PX_Shader shader;
    P const* world;  // world points, one per point

    PX_RGB32 shade(PX_Vector const* normal, P const* point, PX_RGBA const* color, int mode,
                   PX_Vector const* face_normal) const
    {
        PX_Shader_Data const* sd = shader.data();
        PX_RGBA lit;
        if (sd == nullptr)
            lit = color != nullptr ? *color : PX_RGBA{0.0f, 0.0f, 0.0f, 1.0f};
        else if constexpr (is_single<P>)
            lit = sd->shade(rendition, normal, point, color, nullptr, mode, face_normal);
        else
            lit = sd->shade_d(rendition, normal, point, color, nullptr, mode, face_normal);
        return pv3d::pack(lit);
    }
};

template <class P>
class Phong_Family {
public:
    Phong_Family(Frame<P> const& fr, Lighting<P> const& light, PX_Vector const* normals, PX_RGB32 const* vertex_colors,
                 Face_Colors<PX_RGB32> face_colors)
        : m_fr(fr), m_light(light), m_vn(normals), m_vc(vertex_colors), m_fc(face_colors)
    {
    }
    void prepare()
    {
        int const corners = gathers() ? m_fr.face_bound : 3;
        m_points.reserve(corners);
        m_normals.reserve(corners);
        m_world.reserve(corners);
        m_w.reserve(corners);
        if (m_vc != nullptr || m_fc)
            m_colors.reserve(corners);
    }
    bool gathers() const { return !m_fc; }
    void start(int a, int b, int c, int f)
    {
        m_count = 0;
        put(a, f);
        put(b, f);
        put(c, f);
    }
    void extend(int, int, int c, int f) { put(c, f); }
    void flush()
    {
        phong_call(m_fr, m_count, m_points.get(), m_normals.get(),
                   (m_vc != nullptr || m_fc) ? m_colors.get() : nullptr, m_world.get(), m_w.get());
    }
    void single(int a, int b, int c, int f) const
    {
        PX_RGB32 const* c0 = nullptr;
        PX_RGB32 const* c1 = nullptr;
        PX_RGB32 const* c2 = nullptr;
        if (m_vc != nullptr) {
            c0 = &m_vc[a];
            c1 = &m_vc[b];
            c2 = &m_vc[c];
        } else if (m_fc)
            c0 = c1 = c2 = m_fc.of(f);
        m_fr.single(a, b, c, c0, c1, c2, nullptr, nullptr, nullptr, 0, &m_vn[a], &m_vn[b], &m_vn[c]);
    }
    void draw() { walk(m_fr, *this); }

private:
    void put(int v, int f)
    {
        int const k = m_count++;
        m_points[k] = m_fr.device[v];
        m_normals[k] = m_vn[v];
        m_world[k] = m_light.world[v];
        m_w[k] = m_fr.w[v];
        if (m_vc != nullptr)
            m_colors[k] = m_vc[v];
        else if (m_fc)
            m_colors[k] = *m_fc.of(f);
    }
    Frame<P> const& m_fr;
    Lighting<P> const& m_light;
    PX_Vector const* m_vn;
    PX_RGB32 const* m_vc;
    Face_Colors<PX_RGB32> m_fc;
    Scratch<P> m_points;
    Scratch<PX_Vector> m_normals;
    Scratch<P> m_world;
    Scratch<float> m_w;
    Scratch<PX_RGB32> m_colors;
    int m_count = 0;
};

// Lit per vertex. With vertex colours or none, each vertex is lit at most once
// per side (the sign of the face's facing value) through two caches; with face
// colours every triangle is lit at its corners and drawn on its own.
template <class P>
class Lit_Gouraud_Family {
public:
    Lit_Gouraud_Family(Frame<P> const& fr, Lighting<P> const& light, PX_Vector const* vertex_normals,
                       PX_Vector const* face_normals, PX_RGBA const* vertex_colors, Face_Colors<PX_RGBA> face_colors)
        : m_fr(fr), m_light(light), m_vn(vertex_normals), m_fn(face_normals), m_vc(vertex_colors), m_fc(face_colors)
    {
    }
    void prepare()
    {
        int const corners = gathers() ? m_fr.face_bound : 3;
        m_points.reserve(corners);
        m_colors.reserve(corners);
        if (gathers()) {
            std::fill_n(m_cache[0].reserve(m_fr.n), m_fr.n, PX_RGB32());
            std::fill_n(m_cache[1].reserve(m_fr.n), m_fr.n, PX_RGB32());
        }
    }
    bool gathers() const { return !m_fc; }
    void start(int a, int b, int c, int f)
    {
        m_side = side(f);
        m_count = 0;
        put(a, f);
        put(b, f);
        put(c, f);
    }
    void extend(int a, int b, int c, int f)
    {
        if (side(f) == m_side) {
            put(c, f);
            return;
        }
        flush();
        start(a, b, c, f);
    }
    void flush() { gouraud_call(m_fr, m_count, m_points.get(), m_colors.get(), false); }
    void triangle(int a, int b, int c, int f)
    {
        m_points[0] = m_fr.device[a];
        m_points[1] = m_fr.device[b];
        m_points[2] = m_fr.device[c];
        m_colors[0] = light(a, f);
        m_colors[1] = light(b, f);
        m_colors[2] = light(c, f);
        m_count = 3;
        flush();
    }
    void single(int a, int b, int c, int f)
    {
        PX_RGB32 t[3];
        if (gathers()) {
            int const s = side(f);
            t[0] = cached(a, f, s);
            t[1] = cached(b, f, s);
            t[2] = cached(c, f, s);
        } else {
            t[0] = light(a, f);
            t[1] = light(b, f);
            t[2] = light(c, f);
        }
        m_fr.single(a, b, c, &t[0], &t[1], &t[2], nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void draw() { walk(m_fr, *this); }

private:
    int side(int f) const { return (m_fr.facing != nullptr && m_fr.facing[f] < 0.0f) ? 0 : 1; }
    PX_RGB32 light(int v, int f) const
    {
        PX_RGBA const* color = m_vc != nullptr ? &m_vc[v] : (m_fc ? m_fc.of(f) : nullptr);
        return m_light.shade(&m_vn[v], &m_light.world[v], color, 0, m_fn != nullptr ? &m_fn[f] : nullptr);
    }
    PX_RGB32 cached(int v, int f, int s)
    {
        PX_RGB32& entry = m_cache[s][v];
        if (entry.value == 0)
            entry = light(v, f);
        return entry;
    }
    void put(int v, int f)
    {
        int const k = m_count++;
        m_points[k] = m_fr.device[v];
        m_colors[k] = cached(v, f, m_side);
    }

    Frame<P> const& m_fr;
    Lighting<P> const& m_light;
    PX_Vector const* m_vn;
    PX_Vector const* m_fn;
    PX_RGBA const* m_vc;
    Face_Colors<PX_RGBA> m_fc;
    Scratch<P> m_points;
    Scratch<PX_RGB32> m_colors;
    Scratch<PX_RGB32> m_cache[2];
    int m_side = 1;
    int m_count = 0;
};

// Flat lighting with per-vertex colours: every triangle lit at its three corners
// with its face normal, drawn on its own.
template <class P>
class Flat_Vertex_Family {
public:
    Flat_Vertex_Family(Frame<P> const& fr, Lighting<P> const& light, PX_Vector const* face_normals,
                       PX_RGBA const* vertex_colors)
        : m_fr(fr), m_light(light), m_fn(face_normals), m_vc(vertex_colors)
    {
    }
    bool gathers() const { return false; }
    void prepare() {}
    void start(int, int, int, int) {}
    void extend(int, int, int, int) {}
    void flush() {}
    void triangle(int a, int b, int c, int f)
    {
        PX_RGB32 t[3];
        lit(a, b, c, f, t);
        P const points[3] = {m_fr.device[a], m_fr.device[b], m_fr.device[c]};
        gouraud_call(m_fr, 3, points, t, false);
    }
    void single(int a, int b, int c, int f) const
    {
        PX_RGB32 t[3];
        lit(a, b, c, f, t);
        m_fr.single(a, b, c, &t[0], &t[1], &t[2], nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    }
    void draw() { walk(m_fr, *this); }

private:
    void lit(int a, int b, int c, int f, PX_RGB32* t) const
    {
        int const v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            t[i] = m_light.shade(&m_fn[f], &m_light.world[v[i]], &m_vc[v[i]], 1, nullptr);
    }
    Frame<P> const& m_fr;
    Lighting<P> const& m_light;
    PX_Vector const* m_fn;
    PX_RGBA const* m_vc;
};

template <class P>
void draw_lit(Frame<P> const& fr, PX_Rendition const& work)
{
    PX_Segment_Set_Data* s = fr.body();
    PX_Misc_Data const& misc = work.misc();
    uint32_t const flags = misc.advanced_options;
    int const mode = misc.lighting_interpolation;
    bool const has_segment_normals = s->segment_normals != nullptr && s->segment_normal_count > fr.max_face;

    Lighting<P> light{&work, work.colors().front_shader, nullptr};
    PX_Matrix const model = work.transform().modelling_matrix;
    PX_Matrix const normal_matrix = normal_matrix_of(model);
    Scratch<P> world;
    if constexpr (is_single<P>)
        pv3d::transform_points(model, fr.n, s->points, world.reserve(fr.n), nullptr, 0.0f);
    else
        pv3d::transform_points(model, fr.n, s->points_d, world.reserve(fr.n), nullptr, 0.0f);
    light.world = world.get();

    Scratch<PX_Vector> vertex_normals;
    Scratch<PX_Vector> face_normals;

    if (mode == 3 && s->vertex_normals != nullptr) {
        transform_normals(normal_matrix, fr.n, s->vertex_normals, vertex_normals.reserve(fr.n));
        s = packed_colors(fr);
        PX_RGB32 const* vc = nullptr;
        Face_Colors<PX_RGB32> fc;
        if ((flags & Vertex_Colors_Off) == 0 && s->vertex_rgb32 != nullptr)
            vc = s->vertex_rgb32;
        else if ((flags & Segment_Colors_Off) == 0 && s->segment_rgb32 != nullptr && s->segment_color_count > 0 &&
                 fr.covers_faces(s->segment_color_count))
            fc = Face_Colors<PX_RGB32>{s->segment_rgb32, s->segment_color_count == 1};
        Phong_Family<P> family(fr, light, vertex_normals.get(), vc, fc);
        family.draw();
        return;
    }

    // Gouraud and flat lighting read the float colours.
    if (s->vertex_rgba == nullptr && s->vertex_rgb32 != nullptr) {
        s = fr.writeable_body();
        s->validate_vertex_rgba(fr.n);
    }
    if (s->vertex_rgba == nullptr && s->segment_rgba == nullptr && s->segment_rgb32 != nullptr &&
        s->segment_color_count > 0) {
        s = fr.writeable_body();
        s->validate_segment_rgba(s->segment_color_count);
    }
    PX_RGBA const* vc = (flags & Vertex_Colors_Off) == 0 ? s->vertex_rgba : nullptr;
    Face_Colors<PX_RGBA> fc;
    if ((flags & Segment_Colors_Off) == 0 && s->segment_rgba != nullptr && s->segment_color_count > 0 &&
        fr.covers_faces(s->segment_color_count))
        fc = Face_Colors<PX_RGBA>{s->segment_rgba, s->segment_color_count == 1};

    if (has_segment_normals)
        transform_normals(normal_matrix, s->segment_normal_count, s->segment_normals,
                          face_normals.reserve(s->segment_normal_count));

    if (mode != 1 && s->vertex_normals != nullptr) {
        transform_normals(normal_matrix, fr.n, s->vertex_normals, vertex_normals.reserve(fr.n));
        Lit_Gouraud_Family<P> family(fr, light, vertex_normals.get(), has_segment_normals ? face_normals.get() : nullptr,
                                     vc, vc != nullptr ? Face_Colors<PX_RGBA>{} : fc);
        family.draw();
        return;
    }

    // Flat lighting: the family choice guarantees face normals here.
    if (!has_segment_normals)
        return;
    if (vc != nullptr) {
        Flat_Vertex_Family<P> family(fr, light, face_normals.get(), vc);
        family.draw();
        return;
    }
    int const faces = s->segment_normal_count;
    Scratch<PX_RGB32> lit;
    std::fill_n(lit.reserve(faces), faces, PX_RGB32());
    for_each_triangle(fr.list, [&](int, int, int v, int f, bool) {
        if (lit[f].value != 0 || (fr.culling.active() && !fr.culling.keeps(fr.facing[f])))
            return;
        lit[f] = light.shade(&face_normals[f], &light.world[v], fc ? fc.of(f) : nullptr, 1, nullptr);
    });
    Colorized_Family<P> family(fr, lit.get(), faces, false);
    family.draw();
}

// ---------------------------------------------------------------- the routine

template <class P>
void draw_tristrip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Tristrip& strip)
{
    PX_Segment_Set_Data* s = strip.data();
    int const n = s->count;

    PX_Rendition work(*rendition);
    PX_Misc_Data const& misc = rendition->misc();

    Scratch<short> codes;
    Scratch<float> w;
    Scratch<P> device;
    short or_codes = 0;
    int const inside = pv3d::device_points(rendition, *s, n, device, w, codes, or_codes);
    if (inside == 0)
        return;

    // Connectivity: a given strip list, or the natural one.
    int face_bound;
    bool natural;
    if (s->connectivity != nullptr && s->connectivity_length > 0) {
        natural = s->natural;
        face_bound = s->connectivity_length / 2 + 1;
    } else {
        s = strip.writeable();
        s->set_natural_connectivity(2);
        natural = true;
        face_bound = n;
    }
    int max_face = -1;
    if (!check_strip_list(s->connectivity, s->connectivity_length, n, max_face))
        return;
    // A natural list is one strip over all points in order only when its length says so.
    natural = natural && s->connectivity_length == 2 * n - 2;

    // Cutting planes: validated for the screen, then taken off the working rendition.
    PX_Cutting_Plane_Set const* planes = nullptr;
    if (!misc.cutting_planes.empty()) {
        misc.cutting_planes->validate_screen_planes(rendition->transform().world_to_device);
        planes = &misc.cutting_planes;
        work.writeable();
        work.writeable_misc()->cutting_planes.release();
    }

    Culling culling = pv3d::culling_of(rendition);
    bool const lights = !rendition->colors().lights.empty();
    Scratch<float> facing;
    bool have_facing = false;
    if (culling.active() || (s->vertex_normals != nullptr && lights)) {
        if (s->segment_normals == nullptr) {
            s = strip.writeable();
            s->generate_segment_normals(2);
        }
        if (s->segment_normals != nullptr && s->segment_normal_count > max_face) {
            if (rendition->transform().object_to_projected.empty()) {
                work.writeable(true);
                work.writeable_transform(true)->validate_object_to_projected();
            }
            PX_Matrix const adjoint = pv3d::adjoint_of(work.transform().object_to_projected);
            float* values = facing.reserve(s->segment_normal_count);
            std::fill_n(values, s->segment_normal_count, 0.0f);
            PX_Vector const* normals = s->segment_normals;
            if constexpr (is_single<P>) {
                PX_Point const* points = s->points;
                for_each_triangle(s->connectivity, [&](int, int, int v, int f, bool) {
                    values[f] = pv3d::plane_value(adjoint, normals[f], points[v]);
                });
            } else {
                PX_Point_D const* points = s->points_d;
                for_each_triangle(s->connectivity, [&](int, int, int v, int f, bool) {
                    values[f] = pv3d::plane_value(adjoint, normals[f], points[v]);
                });
            }
            have_facing = true;
        }
    }
    if (!have_facing)
        culling = Culling{};

    Frame<P> const fr{renderer,      &work,       &strip,     n,       device.get(),
                      w.get(),       codes.get(), inside,     s->connectivity, natural,
                      face_bound,    max_face,    planes,     have_facing ? facing.get() : nullptr,
                      culling,       (or_codes & Behind) != 0};

    // Family: textured, lit or unlit.
    bool textured = false;
    int const width = s->parameter_width;
    if (s->vertex_parameters != nullptr && width > 0) {
        if (PX_Shader_Data const* sd = work.colors().front_shader.data())
            textured = !sd->diffuse_texture().empty();
    }
    if (textured) {
        draw_textured(fr, work, width);
        return;
    }
    bool const has_segment_normals = s->segment_normals != nullptr && s->segment_normal_count > max_face;
    int const mode = misc.lighting_interpolation;
    if (lights && (mode == 1 ? has_segment_normals : (s->vertex_normals != nullptr || has_segment_normals))) {
        draw_lit(fr, work);
        return;
    }
    draw_unlit(fr);
}

}  // namespace

void PV_Standard_Draw_3D_Tristrip(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Tristrip const* tristrip)
{
    if (renderer == nullptr || rendition == nullptr || tristrip == nullptr)
        return;
    PX_Tristrip& strip = const_cast<PX_Tristrip&>(*tristrip);
    PX_Segment_Set_Data const* s = strip.data();
    if (s == nullptr || s->count < 3)
        return;
    if (s->points != nullptr)
        draw_tristrip<PX_Point>(renderer, rendition, strip);
    else if (s->points_d != nullptr)
        draw_tristrip<PX_Point_D>(renderer, rendition, strip);
}
