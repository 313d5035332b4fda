// Contour sets in both precisions: construction, every Boolean operation code
// (with another set, itself and none), triangulation, polygonization,
// containment, and the face routines beside them (face triangulation, rank,
// shrink). Oracles: no sanitizer report; triangles and polygons handed out
// have finite corners when the input's are finite.

#include "Fuzz_Input.h"

#include "pexal/PV_Geometry.h"
#include "pexal/PX_Contour_Set.h"

#include <cmath>
#include <vector>

using cgfuzz::Fuzz_Input;

namespace {

struct Contours {
    std::vector<int> lengths;
    std::vector<PX_Point> points;
    std::vector<PX_Point_D> points_d;
    bool finite = true;
};

Contours read_contours(Fuzz_Input& in)
{
    Contours c;
    int const count = 1 + in.below(4);
    for (int k = 0; k < count; ++k) {
        int const n = in.below(10);
        c.lengths.push_back(n);
        for (int i = 0; i < n; ++i) {
            // Mostly a small grid (many coincident and collinear points),
            // sometimes any number.
            double x = in.below(16) - 4, y = in.below(16) - 4;
            if (in.byte() >= 224) {
                x = in.number();
                y = in.number();
            }
            c.finite = c.finite && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 3e38 && std::fabs(y) < 3e38;
            c.points.push_back(PX_Point{static_cast<float>(x), static_cast<float>(y), 0.0f});
            c.points_d.push_back(PX_Point_D{x, y, 0.0});
        }
    }
    return c;
}

PX_Contour_Set make_set(Contours const& c, bool dbl, int rule)
{
    int const count = static_cast<int>(c.lengths.size());
    PX_Contour_Set s = dbl ? PX_Contour_Set(count, c.lengths.data(), c.points_d.data(), true)
                           : PX_Contour_Set(count, c.lengths.data(), c.points.data(), true);
    if (!s.empty())
        s.writeable()->fill_rule = rule;
    return s;
}

bool g_finite = true;
void check(double x, double y)
{
    if (g_finite && !(std::isfinite(x) && std::isfinite(y)))
        cgfuzz::fail("a corner handed out is not finite");
}
void triangle_f(PX_Point const* a, PX_Point const* b, PX_Point const* c, void*)
{
    check(a->x, a->y);
    check(b->x, b->y);
    check(c->x, c->y);
}
void triangle_d(PX_Point_D const* a, PX_Point_D const* b, PX_Point_D const* c, void*)
{
    check(a->x, a->y);
    check(b->x, b->y);
    check(c->x, c->y);
}
void polygon_f(int n, PX_Point const* p, void*)
{
    for (int i = 0; i < n; ++i)
        check(p[i].x, p[i].y);
}
void polygon_d(int n, PX_Point_D const* p, void*)
{
    for (int i = 0; i < n; ++i)
        check(p[i].x, p[i].y);
}
void face_triangle(void*, int, int, int, int) {}

void exercise(PX_Contour_Set_Data* body, bool dbl, int limit)
{
    if (body == nullptr)
        return;
    if (dbl) {
        body->triangulate(PX_Contour_Set_Data::Simple_Triangle_Callback_D(triangle_d), nullptr);
        body->polygonize(PX_Contour_Set_Data::Simple_Polygon_Callback_D(polygon_d), nullptr, limit);
        body->point_inside(PX_Point_D{0.5, 0.5, 0});
    } else {
        body->triangulate(PX_Contour_Set_Data::Simple_Triangle_Callback(triangle_f), nullptr);
        body->polygonize(PX_Contour_Set_Data::Simple_Polygon_Callback(polygon_f), nullptr, limit);
        body->point_inside(PX_Point{0.5f, 0.5f, 0});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz_Input in(data, size);
    bool const dbl = in.flag();
    int const rule = in.below(3);
    int const limit = in.below(12);
    int const code = in.below(8);
    int const with = in.below(3);  // another set, itself, none
    Contours const a = read_contours(in), b = read_contours(in);
    PX_Contour_Set sa = make_set(a, dbl, rule), sb = make_set(b, dbl, in.below(3));
    g_finite = a.finite && b.finite;
    if (!sa.empty()) {
        exercise(sa.writeable(), dbl, limit);
        PX_Contour_Set_Data const* other = with == 0 ? sb.data() : (with == 1 ? sa.data() : nullptr);
        PX_Contour_Set result(sa->process(PX_Contour_Operation{code}, other));
        if (!result.empty())
            exercise(result.writeable(), dbl, limit);
    }

    // Face routines over the first set's points, with a face list read from
    // the input (lengths and indices checked against the points given).
    std::vector<PX_Point> pts = a.points;
    if (pts.size() >= 3) {
        std::vector<int> face;
        int const faces = 1 + in.below(3);
        for (int f = 0; f < faces; ++f) {
            int const n = in.byte() < 240 ? 3 + in.below(static_cast<int>(pts.size()) - 2) : in.integer();
            face.push_back(n);
            if (!(n > 0 && n <= static_cast<int>(pts.size())))
                break;  // a length the list cannot hold ends it: what follows would be read as indices
            for (int i = 0; i < n; ++i)
                face.push_back(in.below(static_cast<int>(pts.size())));
        }
        int const corners = face[0] > 0 && face[0] <= static_cast<int>(pts.size()) ? face[0] : 0;
        PV_Rank_Polygon(pts.data(), face.data(), face.data() + 1 + corners);
        PX_Vector const normal{0.0f, 0.0f, 1.0f};
        PV_Triangulate_Face(pts.data(), &normal, face.data(), face.data() + face.size(), face_triangle, nullptr);
        PV_Rank_Polygon(static_cast<int>(pts.size()), pts.data());
        PV_Rank_Polygon(static_cast<int>(a.points_d.size()), a.points_d.data());
        PV_Shrink_DC_Polygon(static_cast<int>(pts.size()), pts.data(), in.integer());
    }
    return 0;
}
