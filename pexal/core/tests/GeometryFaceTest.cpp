// Face triangulation by vertex indices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pexal/PV_Geometry.h"

namespace {

struct FaceTri {
    int flag, a, b, c;
};

void collect(void* user, int flag, int a, int b, int c) {
    static_cast<std::vector<FaceTri>*>(user)->push_back(FaceTri{flag, a, b, c});
}

std::vector<FaceTri> run(std::vector<PX_Point> const& pts, std::vector<int> const& face, PX_Vector const* n = nullptr) {
    std::vector<FaceTri> out;
    PV_Triangulate_Face(pts.data(), n, face.data(), face.data() + face.size(), collect, &out);
    return out;
}

double signed_area(std::vector<PX_Point> const& p, int a, int b, int c) {
    return 0.5 * ((double(p[b].x) - p[a].x) * (double(p[c].y) - p[a].y) -
                  (double(p[c].x) - p[a].x) * (double(p[b].y) - p[a].y));
}

}  // namespace

TEST(GeometryFace, DirectRules) {
    std::vector<PX_Point> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}};
    auto t = run(pts, {3, 2, 0, 1});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].flag, 0);
    EXPECT_EQ(t[0].a, 2);
    EXPECT_EQ(t[0].b, 0);
    EXPECT_EQ(t[0].c, 1);
    auto q = run(pts, {4, 0, 1, 2, 3});
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ((std::vector<int>{q[0].flag, q[0].a, q[0].b, q[0].c}), (std::vector<int>{1, 0, 1, 3}));
    EXPECT_EQ((std::vector<int>{q[1].flag, q[1].a, q[1].b, q[1].c}), (std::vector<int>{1, 1, 2, 3}));
    auto p5 = run(pts, {5, 0, 1, 2, 4, 3});
    ASSERT_EQ(p5.size(), 3u);
    EXPECT_EQ((std::vector<int>{p5[2].a, p5[2].b, p5[2].c}), (std::vector<int>{3, 2, 4}));
    EXPECT_TRUE(run(pts, {2, 0, 1}).empty());
    EXPECT_TRUE(run(pts, {-4, 0, 1, 2, 3}).empty());
}

TEST(GeometryFace, ConcaveLoopAndHoles) {
    // L shape, counter-clockwise
    std::vector<PX_Point> l = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    for (bool reverse : {false, true}) {
        std::vector<int> face = {6, 0, 1, 2, 3, 4, 5};
        if (reverse) std::reverse(face.begin() + 1, face.end());
        auto t = run(l, face);
        ASSERT_EQ(t.size(), 4u);
        double area = 0;
        for (auto const& tr : t) {
            EXPECT_EQ(tr.flag, 0);
            double const a = signed_area(l, tr.a, tr.b, tr.c);
            EXPECT_TRUE(reverse ? a < 0 : a > 0);
            area += std::fabs(a);
        }
        EXPECT_NEAR(area, 5.0, 1e-6);
    }
    // square with a square hole: 4 - 2 + 2 * 4 ... n = 8 vertices in all, h = 1
    std::vector<PX_Point> sq = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
    auto h = run(sq, {4, 0, 1, 2, 3, -4, 7, 6, 5, 4});
    ASSERT_EQ(h.size(), 8u);
    double area = 0;
    for (auto const& tr : h) {
        double const a = signed_area(sq, tr.a, tr.b, tr.c);
        EXPECT_GT(a, 0);
        area += a;
    }
    EXPECT_NEAR(area, 12.0, 1e-6);
}

TEST(GeometryFace, ProjectionByExtentAndNormal) {
    // L shape in the plane x = 1: triangulated in (y, z)
    std::vector<PX_Point> l = {{1, 0, 0}, {1, 3, 0}, {1, 3, 1}, {1, 1, 1}, {1, 1, 3}, {1, 0, 3}};
    std::vector<int> face = {6, 0, 1, 2, 3, 4, 5};
    auto t = run(l, face);
    EXPECT_EQ(t.size(), 4u);
    PX_Vector const zero{0, 0, 0};
    EXPECT_EQ(run(l, face, &zero).size(), 4u);
    PX_Vector const nx{-2, 0.1f, 0};
    EXPECT_EQ(run(l, face, &nx).size(), 4u);
}

TEST(GeometryFace, ShortCountsAndBadIndicesStayInsideTheList) {
    std::vector<PX_Point> pts = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    // first count larger than the list: nothing is read past the end
    std::vector<int> longer = {9, 0, 1, 2};
    EXPECT_TRUE(run(pts, longer).empty());
    // a hole loop whose count runs past the end
    std::vector<int> hole = {6, 0, 1, 2, 3, 4, 5, 7, 0, 1};
    run(pts, hole);
    // negative indices
    EXPECT_TRUE(run(pts, {4, 0, -1, 2, 3}).empty());
    std::mt19937 rng(5);
    for (int it = 0; it < 500; ++it) {
        std::vector<int> f;
        int const len = 1 + int(rng() % 12);
        for (int i = 0; i < len; ++i) f.push_back(int(rng() % 8) - 2);  // indices -2 .. 5
        if (!f.empty()) f[0] = int(rng() % 8);
        run(pts, f);  // must stay within f; negative indices are refused
    }
}

TEST(GeometryFace, RandomStarShapedLoopsWithAndWithoutHoles) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> radius(2, 5), small(0.3f, 0.9f);
    int bad = 0;
    for (int it = 0; it < 300; ++it) {
        int const n = 5 + int(rng() % 20);
        std::vector<PX_Point> pts;
        for (int i = 0; i < n; ++i) {
            double const a = 2 * 3.14159265358979 * (i + 0.3 * (rng() % 3) / 3.0) / n;
            float const r = radius(rng);
            pts.push_back(PX_Point{float(r * std::cos(a)), float(r * std::sin(a)), 0});
        }
        std::vector<int> face = {n};
        for (int i = 0; i < n; ++i) face.push_back(i);
        bool const with_hole = it % 2;
        int const h = 4 + int(rng() % 4);
        if (with_hole) {
            face.push_back(-h);
            for (int i = 0; i < h; ++i) {
                double const a = -2 * 3.14159265358979 * i / h;
                float const r = small(rng);
                pts.push_back(PX_Point{float(r * std::cos(a)), float(r * std::sin(a)), 0});
                face.push_back(n + i);
            }
        }
        double want = 0;
        auto ring_area = [&](int from, int count) {
            double s = 0;
            for (int i = 0; i < count; ++i) {
                auto const& p = pts[from + i];
                auto const& q = pts[from + (i + 1) % count];
                s += double(p.x) * q.y - double(q.x) * p.y;
            }
            return 0.5 * s;
        };
        want = ring_area(0, n) + (with_hole ? ring_area(n, h) : 0.0);
        auto t = run(pts, face);
        double got = 0;
        for (auto const& tr : t) got += signed_area(pts, tr.a, tr.b, tr.c);
        size_t const expect_count = with_hole ? size_t(n + h - 2 + 2) : size_t(n - 2);
        if (std::fabs(got - want) > 1e-3 || t.size() != expect_count) {
            ++bad;
            if (bad < 6) ADD_FAILURE() << "hole " << with_hole << " n " << n << " got " << got << " want " << want << " count " << t.size() << " expect " << expect_count;
        }
    }
    EXPECT_EQ(bad, 0);
}
