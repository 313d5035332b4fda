// The 3D selector object, its setup, and the capture of 3D primitives: each is
// transformed into device space, broken into pieces, clipped at the eye plane
// and handed to the tests of the current mode.
#include "pick3d14/Select3dRenderer.h"

#include "pexal/PX_Matrix.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Text.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

wchar_t const selector_type_3d[] = L"3D";

Select3dRenderer* selector_of(PX_Renderer_Data const* owner)
{
    return static_cast<Select3dRenderer*>(const_cast<PX_Renderer_Data*>(owner));
}

bool usable(PX_Point_D const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && !std::isnan(p.z); }

// Model points of a body as doubles, and the transform into device space.
class Capture {
public:
    Capture(PX_Rendition const* rendition, PX_Point_Set_Data const* body)
        : m_body(body),
          m_matrix(rendition->object_to_projected()),
          near_limit(static_cast<float>(rendition->transform().scaled_wlimit))
    {
    }

    PX_Point_D model(int i) const
    {
        if (m_body->points_d != nullptr)
            return m_body->points_d[i];
        PX_Point const& p = m_body->points[i];
        return PX_Point_D{p.x, p.y, p.z};
    }

    void device(PX_Point_D const& in, PX_Point_D& out, float& w) const
    {
        if (PX_Matrix_Double_Data const* d = m_matrix.double_body()) {
            d->transform(1, &in, &out, &w, near_limit);
        } else if (PX_Matrix_Single_Data const* s = m_matrix.single_body()) {
            s->transform(1, &in, &out, &w, near_limit);
        } else {
            out = in;
            w = 1.0f;
        }
    }

    void point(int i, PX_Point_D& out, float& w) const { device(model(i), out, w); }

    PX_Point_Set_Data const* m_body;
    PX_Matrix const& m_matrix;
    float near_limit;
};

bool has_points(PX_Point_Set_Data const* body)
{
    return body != nullptr && (body->points != nullptr || body->points_d != nullptr) && body->count > 0;
}

// The strips of a linestrip (stride 1) or triangle strip (stride 2) vertex
// index list (without a list, one strip of all points), each as its vertex indices. Every index and the list's end are
// checked against the point count and the list length: a bad entry ends the
// list there, keeping the strips before it and the part of the strip read.
std::vector<std::vector<int>> strips_of(PX_Vertex_Set_Data const* body, int stride)
{
    std::vector<std::vector<int>> strips;
    if (body->connectivity == nullptr) {
        // No list: one strip of all points in order.
        strips.emplace_back(static_cast<size_t>(body->count));
        for (int i = 0; i < body->count; ++i)
            strips.back()[static_cast<size_t>(i)] = i;
        return strips;
    }
    int const* list = body->connectivity;
    int const length = body->connectivity_length;
    int const count = body->count;
    auto valid = [&](int v) { return v >= 0 && v < count; };
    int pos = 0;
    while (pos < length) {
        std::vector<int> strip;
        bool ok = true;
        for (int i = 0; i < stride; ++i) {
            if (pos >= length || !valid(list[pos])) {
                ok = false;
                break;
            }
            strip.push_back(list[pos++]);
        }
        bool more = false;
        while (ok) {
            if (pos + 1 >= length) {
                ok = false;
                break;
            }
            int const v = list[pos];
            int const second = list[pos + 1];
            pos += 2;
            bool const last = v < 0;
            int const index = last ? -v - 1 : v;
            if (!valid(index)) {
                ok = false;
                break;
            }
            strip.push_back(index);
            if (last) {
                more = second >= 0;
                break;
            }
        }
        strips.push_back(std::move(strip));
        if (!ok || !more)
            break;
    }
    return strips;
}

}  // namespace

// ---- The object and its setup -------------------------------------------------------

Select3dRenderer::Select3dRenderer()
    : dot_test(&Select3dRenderer::processNothing),
      vec_test(&Select3dRenderer::processNothing),
      tri_test(&Select3dRenderer::processNothing),
      poly_test(&Select3dRenderer::processPolyNothing)
{
    hit.miss = true;
    hit.index = 0;
    auto const local = PX_Option_Enum::Local;
    own_option_table().add(PX_Option(PX_String(L"Selector Type"), local, static_cast<void const*>(selector_type_3d)));
    own_option_table().add(PX_Option(PX_String(L"Selection 3D Setup Func"), local,
                                     reinterpret_cast<void const*>(&Selection3DSetup)));
    own_option_table().add(PX_Option(PX_String(L"Selection Get this"), local, static_cast<void const*>(this)));
    current_option_table().add(PX_Option(PX_String(L"Draw Render Buffer"), local,
                                         reinterpret_cast<void const*>(&select3d_draw_3d_renderbuffer)));
    // Slots are filled below (pieces of the 3D primitives are tested, all
    // other primitives are dropped).
    extern void select3d_take_slots(Select3dRenderer*);
    select3d_take_slots(this);
}

Select3dRenderer::~Select3dRenderer() { delete contour_set; }

void Select3dRenderer::Setup3D(Selection3DSetupData* data)
{
    if (data == nullptr)
        return;
    is_set_up = true;
    setup = *data;
    hit.user_data = setup.user_data;
    if (!setup.keep_state) {
        hit.index = 0;
        current_geometry = nullptr;
        resume_geometry = nullptr;
        delete contour_set;
        contour_set = nullptr;
    }
    // The four tests of each mode; a mode outside 1 to 5 keeps the tests it had.
    struct Tests {
        Piece_Test dot, vec, tri;
        Poly_Test poly;
    };
    using S = Select3dRenderer;
    static Tests const by_mode[] = {
        {&S::processDotCrossing, &S::processVecCrossing, &S::processTriCrossing, &S::processPolyCrossing},
        {&S::processDotWindow, &S::processVecWindow, &S::processTriWindow, &S::processPolyWindow},
        {&S::processDotCPoly, &S::processVecCPoly, &S::processTriCPoly, &S::processPolyCPoly},
        {&S::processDotWPoly, &S::processVecWPoly, &S::processTriWPoly, &S::processPolyWPoly},
        {&S::processDotFence, &S::processVecFence, &S::processTriFence, &S::processPolyFence},
    };
    static Tests const crossing_z{&S::processDotCrossingZ, &S::processVecCrossingZ, &S::processTriCrossingZ,
                                  &S::processPolyCrossingZ};
    if (setup.mode < 1 || setup.mode > 5)
        return;
    if (setup.mode == 3 || setup.mode == 4)
        makeContourSet();
    Tests const& t = setup.mode == 1 && (setup.use_z_min || setup.use_z_max)
                         ? crossing_z
                         : by_mode[setup.mode - 1];
    dot_test = t.dot;
    vec_test = t.vec;
    tri_test = t.tri;
    poly_test = t.poly;
}

void Select3dRenderer::makeContourSet()
{
    // keep_state keeps the earlier set, but one is built when there is none.
    if (setup.keep_state && contour_set != nullptr)
        return;
    delete contour_set;
    contour_set = nullptr;
    PX_Point_D const* p = setup.polygon_points;
    int const n = setup.polygon_count;
    if (p == nullptr || n < 1)
        return;
    contour_set = new PX_Contour_Set(n, p, true);
    polygon_box[0] = polygon_box[1] = p[0].x;
    polygon_box[2] = polygon_box[3] = p[0].y;
    for (int i = 1; i < n; ++i) {
        if (p[i].x < polygon_box[0])
            polygon_box[0] = p[i].x;
        else if (p[i].x > polygon_box[1])
            polygon_box[1] = p[i].x;
        if (p[i].y < polygon_box[2])
            polygon_box[2] = p[i].y;
        else if (p[i].y > polygon_box[3])
            polygon_box[3] = p[i].y;
    }
}

extern "C" void Selection3DSetup(Select3dRenderer* selector, Selection3DSetupData* data)
{
    if (selector != nullptr)
        selector->Setup3D(data);
}

// ---- Pieces --------------------------------------------------------------------------

bool Select3dRenderer::begin(void const* primitive, int kind, int& s)
{
    hit.kind = kind;
    current_geometry = primitive;
    if (resume_geometry != nullptr) {
        if (resume_geometry != primitive)
            return false;
        resume_geometry = nullptr;
        s = hit.index;
        return true;
    }
    hit.index = 0;
    s = 0;
    return true;
}

bool Select3dRenderer::dot_piece(PX_Point_D const& p, float w, float near_limit)
{
    m_piece[0] = p;
    hit.count = 1;
    hit.points = m_piece;
    if (!usable(p))
        return report_miss();
    return (this->*dot_test)(m_piece, w < near_limit);
}

bool Select3dRenderer::segment_piece(PX_Point_D const& a, float wa, PX_Point_D const& b, float wb, float near_limit)
{
    PX_Point_D const pair[2] = {a, b};
    float const ws[2] = {wa, wb};
    return vecWithEyeClip(pair, ws, near_limit);
}

bool Select3dRenderer::triangle_piece(PX_Point_D const* p, float const* w, float near_limit)
{
    return triWithEyeClip(p, w, near_limit);
}

namespace {

// The cut at w = near of the homogeneous segment from the front end f (divided
// by its w) to the behind end b (undivided); depth 0.
PX_Point_D eye_cut(PX_Point_D const& f, float wf, PX_Point_D const& b, float wb, float near_limit)
{
    double const t = (double(near_limit) - wf) / (double(wb) - wf);
    double const x = (wf * f.x + t * (b.x - wf * f.x)) / near_limit;
    double const y = (wf * f.y + t * (b.y - wf * f.y)) / near_limit;
    return PX_Point_D{x, y, 0.0};
}

}  // namespace

bool Select3dRenderer::vecWithEyeClip(PX_Point_D const* points, float const* ws, float near_limit)
{
    bool const b0 = ws[0] < near_limit, b1 = ws[1] < near_limit;
    hit.count = 2;
    hit.points = m_piece;
    m_piece[0] = points[0];
    m_piece[1] = points[1];
    if (b0 && b1)
        return report_miss();
    if (b0 || b1) {
        // Without a positive near limit there is no cut point to place.
        if (!(near_limit > 0.0f))
            return report_miss();
        int const front = b0 ? 1 : 0;
        m_piece[1 - front] = eye_cut(points[front], ws[front], points[1 - front], ws[1 - front], near_limit);
    }
    if (!usable(m_piece[0]) || !usable(m_piece[1]))
        return report_miss();
    return (this->*vec_test)(m_piece, b0 || b1);
}

bool Select3dRenderer::triWithEyeClip(PX_Point_D const* p, float const* ws, float near_limit)
{
    bool const behind[3] = {ws[0] < near_limit, ws[1] < near_limit, ws[2] < near_limit};
    hit.count = 3;
    hit.points = m_piece;
    auto test = [&](PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c, bool clipped) {
        m_piece[0] = a;
        m_piece[1] = b;
        m_piece[2] = c;
        hit.count = 3;
        hit.points = m_piece;
        if (!usable(a) || !usable(b) || !usable(c))
            return report_miss();
        return (this->*tri_test)(m_piece, clipped);
    };
    if (behind[0] && behind[1] && behind[2])
        return report_miss();
    if (!behind[0] && !behind[1] && !behind[2])
        return test(p[0], p[1], p[2], false);
    if (!(near_limit > 0.0f))
        return report_miss();
    int k, r, q;
    if (!behind[0]) {
        if (behind[2]) {
            k = 0, r = 1, q = 2;
        } else {
            k = 2, r = 0, q = 1;
        }
    } else if (behind[1]) {
        k = 2, r = 0, q = 1;
    } else {
        k = 1, r = 2, q = 0;
    }
    if (behind[r]) {
        PX_Point_D const ir = eye_cut(p[k], ws[k], p[r], ws[r], near_limit);
        PX_Point_D const iq = eye_cut(p[k], ws[k], p[q], ws[q], near_limit);
        return test(p[k], ir, iq, true);
    }
    PX_Point_D const ik = eye_cut(p[k], ws[k], p[q], ws[q], near_limit);
    PX_Point_D const ir = eye_cut(p[r], ws[r], p[q], ws[q], near_limit);
    if (test(p[k], p[r], ik, true))
        return true;
    return test(p[r], ik, ir, true);
}

namespace {

struct Eye_Context {
    Select3dRenderer* selector;
    Capture const* capture;
    bool stop;
};

void triangle_action_d(PX_Point_D const* a, PX_Point_D const* b, PX_Point_D const* c, void* context)
{
    auto* e = static_cast<Eye_Context*>(context);
    if (e->stop)
        return;
    PX_Point_D t[3];
    float w[3];
    e->capture->device(*a, t[0], w[0]);
    e->capture->device(*b, t[1], w[1]);
    e->capture->device(*c, t[2], w[2]);
    e->stop = e->selector->triWithEyeClip(t, w, e->capture->near_limit);
}

}  // namespace

bool Select3dRenderer::polyWithEyeClip(PX_Rendition const* rendition, int count, PX_Point_D const* points)
{
    PX_Point_Set_Data const body(count, points, false);
    Capture const capture(rendition, &body);
    Eye_Context context{this, &capture, false};
    PX_Contour_Set contour(count, points, false);
    if (contour.data() != nullptr)
        contour->triangulate(&triangle_action_d, &context);
    return context.stop;
}

// ---- Primitives -------------------------------------------------------------------------

void Select3dRenderer::draw_3d_polyline(PX_Rendition const* rendition, PX_Polyline const* primitive)
{
    PX_Point_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || !has_points(body) || !begin(primitive, 0, s))
        return;
    Capture const c(rendition, body);
    if (body->count == 1) {
        if (s != 0)
            return;
        PX_Point_D p;
        float w;
        c.point(0, p, w);
        bool const stop = dot_piece(p, w, c.near_limit);
        hit.index = s + 1;
        (void)stop;
        return;
    }
    for (int k = s; k + 1 < body->count && is_set_up; ++k) {
        PX_Point_D a, b;
        float wa, wb;
        c.point(k, a, wa);
        c.point(k + 1, b, wb);
        bool const stop = segment_piece(a, wa, b, wb, c.near_limit);
        hit.index = k + 1;
        if (stop)
            return;
    }
}

void Select3dRenderer::draw_3d_polymarker(PX_Rendition const* rendition, PX_Polymarker const* primitive)
{
    PX_Point_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || rendition->marker().marker_symbol != 0 || !has_points(body) || !begin(primitive, 0, s))
        return;
    Capture const c(rendition, body);
    for (int k = s; k < body->count && is_set_up; ++k) {
        PX_Point_D p;
        float w;
        c.point(k, p, w);
        bool const stop = dot_piece(p, w, c.near_limit);
        hit.index = k + 1;
        if (stop)
            return;
    }
}

void Select3dRenderer::draw_3d_linestrip(PX_Rendition const* rendition, PX_Linestrip const* primitive)
{
    PX_Vertex_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || !has_points(body) || body->count < 2 || !begin(primitive, 0, s))
        return;
    Capture const c(rendition, body);
    std::vector<std::vector<int>> const strips = strips_of(body, 1);
    int number = 0;
    for (auto const& strip : strips)
        for (size_t k = 0; k + 1 < strip.size(); ++k, ++number) {
            if (number < s)
                continue;
            if (!is_set_up)
                return;
            PX_Point_D a, b;
            float wa, wb;
            c.point(strip[k], a, wa);
            c.point(strip[k + 1], b, wb);
            bool const stop = segment_piece(a, wa, b, wb, c.near_limit);
            hit.index = number + 1;
            if (stop)
                return;
        }
}

// Triangles of index triples; number counts them, s is where to start.
template <class Indices>
static bool walk_triangles(Select3dRenderer* self, Capture const& c, Indices const& indices, int& number, int s,
                           bool (*stopped)(Select3dRenderer*))
{
    for (size_t k = 0; k + 2 < indices.size(); ++k, ++number) {
        if (number < s)
            continue;
        if (stopped(self))
            return true;
        PX_Point_D p[3];
        float w[3];
        for (int i = 0; i < 3; ++i)
            c.point(indices[k + static_cast<size_t>(i)], p[i], w[i]);
        bool const stop = self->triWithEyeClip(p, w, c.near_limit);
        self->hit.index = number + 1;
        if (stop)
            return true;
    }
    return false;
}

static bool not_set_up(Select3dRenderer* s) { return !s->is_set_up; }

void Select3dRenderer::draw_3d_polytriangle(PX_Rendition const* rendition, PX_Polytriangle const* primitive)
{
    PX_Point_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || setup.skip_meshes || !has_points(body) || body->count < 2 || !begin(primitive, 2, s))
        return;
    Capture const c(rendition, body);
    if (body->count == 2) {
        if (s != 0)
            return;
        PX_Point_D a, b;
        float wa, wb;
        c.point(0, a, wa);
        c.point(1, b, wb);
        segment_piece(a, wa, b, wb, c.near_limit);
        hit.index = 1;
        return;
    }
    std::vector<int> all(static_cast<size_t>(body->count));
    for (int i = 0; i < body->count; ++i)
        all[static_cast<size_t>(i)] = i;
    int number = 0;
    walk_triangles(this, c, all, number, s, &not_set_up);
}

void Select3dRenderer::draw_3d_tristrip(PX_Rendition const* rendition, PX_Tristrip const* primitive)
{
    PX_Vertex_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || setup.skip_meshes || !has_points(body) || body->count < 3 || !begin(primitive, 2, s))
        return;
    Capture const c(rendition, body);
    std::vector<std::vector<int>> const strips = strips_of(body, 2);
    int number = 0;
    for (auto const& strip : strips)
        if (walk_triangles(this, c, strip, number, s, &not_set_up))
            return;
}

void Select3dRenderer::draw_3d_shell(PX_Rendition const* rendition, PX_Shell const* primitive)
{
    PX_Complex_Segment_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || setup.skip_meshes || !has_points(body) || body->count < 3 || !begin(primitive, 2, s))
        return;
    Capture const c(rendition, body);
    int const* list = body->connectivity;
    int const length = body->connectivity_length;
    if (list == nullptr || body->segment_lengths == nullptr)
        return;
    // Runs laid end to end; a run past the list or an index outside the
    // points ends the shell there.
    int p = 0;
    for (int r = 0; r < body->segment_count && is_set_up; ++r) {
        int const run = body->segment_lengths[r];
        if (run < 0 || run > length - p)
            return;
        for (int k = 0; k + 2 < run; ++k) {
            if (p + k < s)
                continue;
            if (!is_set_up)
                return;
            PX_Point_D pt[3];
            float w[3];
            for (int i = 0; i < 3; ++i) {
                int const v = list[p + k + i];
                if (v < 0 || v >= body->count)
                    return;
                c.point(v, pt[i], w[i]);
            }
            bool const stop = triWithEyeClip(pt, w, c.near_limit);
            hit.index = p + k + 1;
            if (stop)
                return;
        }
        p += run;
    }
}

void Select3dRenderer::draw_3d_polygon(PX_Rendition const* rendition, PX_Polygon const* primitive)
{
    PX_Point_Set_Data const* body = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || !has_points(body) || !begin(primitive, 2, s) || s != 0)
        return;
    Capture const c(rendition, body);
    int const n = body->count;
    std::vector<PX_Point_D> points(static_cast<size_t>(n));
    std::vector<float> ws(static_cast<size_t>(n));
    bool behind = false;
    for (int i = 0; i < n; ++i) {
        c.point(i, points[static_cast<size_t>(i)], ws[static_cast<size_t>(i)]);
        behind = behind || ws[static_cast<size_t>(i)] < c.near_limit;
    }
    hit.count = n;
    hit.points = points.data();
    if (n == 1)
        dot_piece(points[0], ws[0], c.near_limit);
    else if (n == 2)
        segment_piece(points[0], ws[0], points[1], ws[1], c.near_limit);
    else if (n == 3)
        triWithEyeClip(points.data(), ws.data(), c.near_limit);
    else if (behind) {
        for (int i = 0; i < n; ++i)
            points[static_cast<size_t>(i)] = c.model(i);
        polyWithEyeClip(rendition, n, points.data());
    } else {
        bool ok = true;
        for (PX_Point_D const& p : points)
            ok = ok && usable(p);
        if (ok)
            (this->*poly_test)(n, points.data(), false);
        else
            report_miss();
    }
    hit.index = 1;
    // The hit record must not point at the buffer once it is gone.
    hit.points = nullptr;
}

void Select3dRenderer::draw_3d_renderbuffer(PX_Rendition const* rendition, PX_RenderBuffer const* primitive)
{
    PX_RenderBuffer_Data const* b = primitive != nullptr ? primitive->data() : nullptr;
    int s = 0;
    if (!is_set_up || b == nullptr || b->primitive != 1 || b->vertex_format != 1 || b->word_2 == 0 ||
        b->vertex_count == 0 || b->vertices == nullptr || !begin(primitive, 0, s))
        return;
    PX_Point_Set_Data const none(0, static_cast<PX_Point const*>(nullptr), false);
    Capture const c(rendition, &none);
    for (uint32_t k = static_cast<uint32_t>(s); k < b->vertex_count && is_set_up; ++k) {
        float const* v = b->vertices + 4 * k;  // 16 bytes per vertex
        PX_Point_D p;
        float w;
        c.device(PX_Point_D{v[0], v[1], v[2]}, p, w);
        bool const stop = dot_piece(p, w, c.near_limit);
        hit.index = static_cast<int32_t>(k + 1);
        if (stop)
            return;
    }
}

// ---- Slots --------------------------------------------------------------------------

namespace {

void select3d_draw_3d_polyline(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Polyline const* p)
{
    selector_of(owner)->draw_3d_polyline(rendition, p);
}

void select3d_draw_3d_linestrip(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Linestrip const* p)
{
    selector_of(owner)->draw_3d_linestrip(rendition, p);
}

void select3d_draw_3d_polymarker(PX_Renderer_Data const* owner, PX_Rendition const* rendition,
                                 PX_Polymarker const* p)
{
    selector_of(owner)->draw_3d_polymarker(rendition, p);
}

void select3d_draw_3d_polygon(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Polygon const* p)
{
    selector_of(owner)->draw_3d_polygon(rendition, p);
}

void select3d_draw_3d_polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* rendition,
                                   PX_Polytriangle const* p)
{
    selector_of(owner)->draw_3d_polytriangle(rendition, p);
}

void select3d_draw_3d_tristrip(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Tristrip const* p)
{
    selector_of(owner)->draw_3d_tristrip(rendition, p);
}

// Lattices, markerstrips and 3D text are not tested.
void select3d_draw_3d_lattice(PX_Renderer_Data const*, PX_Rendition const*, PX_Lattice const*) {}
void select3d_draw_3d_markerstrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Markerstrip const*) {}
void select3d_draw_3d_text(PX_Renderer_Data const*, PX_Rendition const*, PX_Text const*) {}

void select3d_draw_3d_shell(PX_Renderer_Data const* owner, PX_Rendition const* rendition, PX_Shell const* shell)
{
    // A shell without connectivity is given it: one run of all its vertices.
    if (shell != nullptr && shell->data() != nullptr && shell->data()->connectivity == nullptr) {
        auto* writable = const_cast<PX_Shell*>(shell)->writeable();
        writable->set_natural_connectivity();
    }
    selector_of(owner)->draw_3d_shell(rendition, shell);
}

// Every other slot the selector owns draws nothing.
template <class F>
struct Nothing;
template <class... A>
struct Nothing<void (*)(A...)> {
    static void call(A...) {}
};

template <int Slot>
void take_nothing(Select3dRenderer* s)
{
    s->set_action<Slot>(&Nothing<typename PX_Action_Function<Slot>::type>::call);
}

template <int... Slots>
void take_nothing_all(Select3dRenderer* s, std::integer_sequence<int, Slots...>)
{
    (take_nothing<Slots + 9>(s), ...);
}

}  // namespace

void select3d_take_slots(Select3dRenderer* s)
{
    // Slots 9 to 115 draw nothing; the 3D primitives below are tested.
    take_nothing_all(s, std::make_integer_sequence<int, 107>());
    s->set_action<PX_Action::Draw_3D_Shell>(&select3d_draw_3d_shell);
    s->set_action<PX_Action::Draw_3D_Lattice>(&select3d_draw_3d_lattice);
    s->set_action<PX_Action::Draw_3D_Tristrip>(&select3d_draw_3d_tristrip);
    s->set_action<PX_Action::Draw_3D_Linestrip>(&select3d_draw_3d_linestrip);
    s->set_action<PX_Action::Draw_3D_Markerstrip>(&select3d_draw_3d_markerstrip);
    s->set_action<PX_Action::Draw_3D_Polytriangle>(&select3d_draw_3d_polytriangle);
    s->set_action<PX_Action::Draw_3D_Polyline>(&select3d_draw_3d_polyline);
    s->set_action<PX_Action::Draw_3D_Polymarker>(&select3d_draw_3d_polymarker);
    s->set_action<PX_Action::Draw_3D_Polygon>(&select3d_draw_3d_polygon);
    s->set_action<PX_Action::Draw_3D_Text>(&select3d_draw_3d_text);
}

bool select3d_draw_3d_renderbuffer(Select3dRenderer* selector, PX_Rendition const* rendition,
                                   PX_RenderBuffer* buffer)
{
    if (selector != nullptr && rendition != nullptr)
        selector->draw_3d_renderbuffer(rendition, buffer);
    return true;
}

extern "C" PX_Renderer_Data* PV_Selector() { return new Select3dRenderer(); }
