#include "glyphkit14/PathBuilder.h"

#include <cstring>
#include <new>

#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

namespace {
// Largest number of steps a quadratic segment is cut into.
constexpr int Max_Conic_Steps = 256;

PX_Point to_point(FT_Vector const* v)
{
    return PX_Point{static_cast<float>(v->x) / 64.0f, static_cast<float>(v->y) / 64.0f, 0.0f};
}

bool same(PX_Point const& a, PX_Point const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace

PathBuilder::PathBuilder(int contour_capacity, int contour_step, int point_capacity, int point_step)
    : m_lengths_capacity(contour_capacity > 0 ? contour_capacity : 1),
      m_lengths_step(contour_step > 0 ? contour_step : 1),
      m_points_capacity(point_capacity > 0 ? point_capacity : 1),
      m_points_step(point_step > 0 ? point_step : 1)
{
    m_lengths = new int32_t[m_lengths_capacity];
    m_points = new PX_Point[m_points_capacity];
}

PathBuilder::~PathBuilder()
{
    delete[] m_lengths;
    delete[] m_points;
}

template <class T>
void PathBuilder::grow(T*& array, int& capacity, int step, int index)
{
    if (index < capacity)
        return;
    int wanted = capacity;
    while (wanted <= index)
        wanted += step;
    T* bigger = new T[wanted];
    std::memcpy(static_cast<void*>(bigger), array, sizeof(T) * static_cast<std::size_t>(capacity));
    delete[] array;
    array = bigger;
    capacity = wanted;
}

int PathBuilder::AddPath()
{
    EndPath();
    ++m_contour;
    grow(m_lengths, m_lengths_capacity, m_lengths_step, m_contour);
    m_lengths[m_contour] = 0;
    return m_contour;
}

void PathBuilder::EndPath()
{
    if (m_contour < 0 || m_lengths[m_contour] >= 2)
        return;
    m_last_point -= m_lengths[m_contour];
    --m_contour;
}

void PathBuilder::AddPoint(PX_Point p)
{
    if (m_contour < 0)
        AddPath();  // a point without a contour starts one
    PX_Point const q{p.x * m_scale_x + m_offset.x, p.y * m_scale_y + m_offset.y, p.z};
    if (m_lengths[m_contour] > 0 && same(q, m_points[m_last_point]))
        return;
    ++m_last_point;
    grow(m_points, m_points_capacity, m_points_step, m_last_point);
    m_points[m_last_point] = q;
    ++m_lengths[m_contour];
}

void PathBuilder::AddConic(PX_Point& p0, PX_Point& p1, PX_Point& p2, int n)
{
    if (n > Max_Conic_Steps)
        n = Max_Conic_Steps;
    if (n > 1) {
        float const t = 1.0f / static_cast<float>(n);
        float const t2 = t * t;
        // Forward differences of B(t) = p0 + 2t (p1 - p0) + t^2 (p0 - 2 p1 + p2).
        float const ax = p0.x - 2.0f * p1.x + p2.x, ay = p0.y - 2.0f * p1.y + p2.y;
        float dx = 2.0f * (p1.x - p0.x) * t + ax * t2, dy = 2.0f * (p1.y - p0.y) * t + ay * t2;
        float const ddx = 2.0f * ax * t2, ddy = 2.0f * ay * t2;
        float x = p0.x, y = p0.y;
        for (int k = 1; k < n; ++k) {
            x += dx;
            y += dy;
            dx += ddx;
            dy += ddy;
            AddPoint(PX_Point{x, y, p0.z});
        }
    }
    AddPoint(p2);
}

void PathBuilder::AddCubic(PX_Point&, PX_Point&, PX_Point&, PX_Point& p3, int)
{
    AddPoint(p3);
}

PX_Contour_Set PathBuilder::ContourSet(bool copy)
{
    int contours = m_contour + 1;
    if (contours > 0 && m_lengths[m_contour] < 2)
        --contours;
    if (contours <= 0)
        return PX_Contour_Set();
    PX_Contour_Set set(contours, m_lengths, m_points, copy);
    set.writeable()->fill_rule = 1;
    return set;
}

FreeType_Draw_Glyph_Impl::FreeType_Draw_Glyph_Impl(PathBuilder* builder)
    : FreeType_Draw_Glyph_Funcs{&DrawGlyph_move_to, &DrawGlyph_line_to, &DrawGlyph_conic_to, &DrawGlyph_cubic_to,
                                0, 0, &DrawGlyph_begin_text, &DrawGlyph_end_text, &DrawGlyph_begin_path,
                                &DrawGlyph_draw_path},
      m_builder(builder),
      m_given(builder != nullptr)
{
}

FreeType_Draw_Glyph_Impl::~FreeType_Draw_Glyph_Impl()
{
    if (!m_given)
        delete m_builder;
}

FreeType_Draw_Glyph_Impl* FreeType_Draw_Glyph_Impl::of(void* context)
{
    return static_cast<FreeType_Draw_Glyph_Impl*>(static_cast<FreeType_Draw_Glyph_Data*>(context)->funcs);
}

void FreeType_Draw_Glyph_Impl::DrawGlyph_begin_text(void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        self->m_builder = new PathBuilder(10, 10, 100, 100);
}

void FreeType_Draw_Glyph_Impl::DrawGlyph_end_text(void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        return;
    if (self->m_given) {
        self->m_builder->EndPath();
    } else {
        delete self->m_builder;
        self->m_builder = nullptr;
    }
}

void FreeType_Draw_Glyph_Impl::DrawGlyph_begin_path(void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        DrawGlyph_begin_text(context);
    self->m_builder->Reset();
    self->m_open = false;
}

int FreeType_Draw_Glyph_Impl::DrawGlyph_move_to(FT_Vector const* to, void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        return 0;
    if (self->m_open && !same(self->m_start, self->m_current))
        self->m_builder->AddPoint(self->m_start);
    self->m_start = self->m_current = to_point(to);
    self->m_builder->AddPath();
    self->m_builder->AddPoint(self->m_current);
    self->m_open = true;
    return 0;
}

int FreeType_Draw_Glyph_Impl::DrawGlyph_line_to(FT_Vector const* to, void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        return 0;
    self->m_current = to_point(to);
    self->m_builder->AddPoint(self->m_current);
    return 0;
}

int FreeType_Draw_Glyph_Impl::DrawGlyph_conic_to(FT_Vector const* control, FT_Vector const* to, void* context)
{
    FreeType_Draw_Glyph_Impl* self = of(context);
    if (self->m_builder == nullptr)
        return 0;
    PX_Point const a = self->m_current;
    PX_Point const c = to_point(control);
    PX_Point const b = to_point(to);
    float const third = 1.0f / 3.0f, ninth = 1.0f / 9.0f;
    float const sx = a.x - 2.0f * c.x + b.x, sy = a.y - 2.0f * c.y + b.y;
    float dx = (c.x - a.x) * 2.0f * third + sx * ninth, dy = (c.y - a.y) * 2.0f * third + sy * ninth;
    float const ddx = 2.0f * sx * ninth, ddy = 2.0f * sy * ninth;
    PX_Point p{a.x + dx, a.y + dy, a.z};
    self->m_builder->AddPoint(p);
    dx += ddx;
    dy += ddy;
    p = PX_Point{p.x + dx, p.y + dy, a.z};
    self->m_builder->AddPoint(p);
    self->m_current = PX_Point{b.x, b.y, 0.0f};
    self->m_builder->AddPoint(self->m_current);
    return 0;
}

int FreeType_Draw_Glyph_Impl::DrawGlyph_cubic_to(FT_Vector const*, FT_Vector const*, FT_Vector const* to,
                                                 void* context)
{
    return DrawGlyph_line_to(to, context);
}

void FreeType_Draw_Glyph_Impl::DrawGlyph_draw_path(void* context)
{
    auto* data = static_cast<FreeType_Draw_Glyph_Data*>(context);
    FreeType_Draw_Glyph_Impl* self = of(context);
    PathBuilder* builder = self->m_builder;
    if (builder == nullptr || builder->contour_count() == 0)
        return;
    if (!same(self->m_start, self->m_current))
        builder->AddPoint(self->m_start);
    builder->EndPath();
    self->m_open = false;
    if (builder->contour_count() == 0 || data->device == nullptr)
        return;
    PX_Contour_Set set = builder->ContourSet(false);
    if (!set.empty())
        set->triangulate(static_cast<PX_Contour_Set_Data::Simple_Triangle_Callback>(&DrawTriangle), context);
}

void FreeType_Draw_Glyph_Impl::DrawTriangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context)
{
    auto* data = static_cast<FreeType_Draw_Glyph_Data*>(context);
    if (data->device == nullptr || data->rendition == nullptr)
        return;
    PX_Point_D const points[3] = {{a->x, a->y, a->z}, {b->x, b->y, b->z}, {c->x, c->y, c->z}};
    PV_Call_Action<PX_Action::Draw_2DD_Polytriangle>(*data->device, data->rendition, 3,
                                                       static_cast<PX_Point_D const*>(points));
}
