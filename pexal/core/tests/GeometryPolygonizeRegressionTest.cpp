// Polygonization of small contours whose left runs pass over a pending merge:
// the sweep once closed a region there and went on using the edge it had freed.
// Each case must run clean and the polygons must cover exactly the filled region.
#include <gtest/gtest.h>

#include <vector>

#include "pexal/PX_Contour_Set.h"

namespace {

struct Pt {
    double x, y;
};

typedef std::vector<std::vector<Pt>> Polys;

int winding(std::vector<Pt> const& c, double px, double py) {
    int w = 0;
    size_t const n = c.size();
    for (size_t i = 0; i < n; ++i) {
        Pt const& a = c[i];
        Pt const& b = c[(i + 1) % n];
        double const side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
        if (a.y <= py) {
            if (b.y > py && side > 0) ++w;
        } else if (b.y <= py && side < 0) {
            --w;
        }
    }
    return w;
}

void collect(int n, PX_Point const* p, void* user) {
    std::vector<Pt> poly;
    for (int i = 0; i < n; ++i) poly.push_back(Pt{p[i].x, p[i].y});
    static_cast<Polys*>(user)->push_back(poly);
}

void collect_d(int n, PX_Point_D const* p, void* user) {
    std::vector<Pt> poly;
    for (int i = 0; i < n; ++i) poly.push_back(Pt{p[i].x, p[i].y});
    static_cast<Polys*>(user)->push_back(poly);
}

struct Case {
    char const* name;
    std::vector<Pt> contour;
    int limit;
};

}  // namespace

TEST(GeometryPolygonizeRegression, LeftRunOverAPendingMergeCoversTheContour) {
    Case const cases[] = {
        {"six points", {{2, 5}, {2, 6}, {2, 0}, {4, 4}, {6, 0}, {4, 5}}, 6},
        {"seven points", {{6, 5}, {0, 5}, {1, 6}, {3, 2}, {1, 0}, {5, 5}, {3, 1}}, 7},
    };
    for (Case const& c : cases) {
        for (int rule = 0; rule < 2; ++rule) {
            for (int dbl = 0; dbl < 2; ++dbl) {
                SCOPED_TRACE(::testing::Message() << c.name << " rule " << rule << " double " << dbl);
                int const n = int(c.contour.size());
                Polys out;
                if (dbl) {
                    std::vector<PX_Point_D> pts;
                    for (Pt const& p : c.contour) pts.push_back(PX_Point_D{p.x, p.y, 0});
                    PX_Contour_Set s(n, pts.data(), true);
                    s->fill_rule = rule;
                    s->polygonize(collect_d, &out, c.limit);
                } else {
                    std::vector<PX_Point> pts;
                    for (Pt const& p : c.contour) pts.push_back(PX_Point{float(p.x), float(p.y), 0});
                    PX_Contour_Set s(n, pts.data(), true);
                    s->fill_rule = rule;
                    s->polygonize(collect, &out, c.limit);
                }
                ASSERT_FALSE(out.empty());
                for (auto const& p : out) EXPECT_LE(int(p.size()), c.limit);
                // sample off the grid lines and diagonals
                int bad = 0;
                for (int i = 0; i < 21; ++i)
                    for (int j = 0; j < 21; ++j) {
                        double const px = (i + 0.37139) / 3.0 + 0.0071137 * j;
                        double const py = (j + 0.61411) / 3.0 + 0.0043117 * i;
                        int const w = winding(c.contour, px, py);
                        int const want = rule == 0 ? (w & 1) : (w != 0);
                        int got = 0;
                        for (auto const& p : out) got += winding(p, px, py) & 1;
                        bad += got != want;
                    }
                EXPECT_EQ(bad, 0);
            }
        }
    }
}
