// Polygon ranking and shrinking, and device segment pre-clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pexal/PV_Geometry.h"

TEST(GeometryRank, Classification) {
    struct {
        std::vector<PX_Point> pts;
        int rank;
    } const cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},                                      // any three points
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},                           // square
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},                // repeated point
        {{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},             // collinear midpoint
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},                           // all coincide
        {{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 1},     // L shape
        {{{0, 4, 0}, {4, 3, 0}, {3, 3, 0}, {1, 1, 0}}, 1},                           // reflex at the closing turn
        {{{3, 1, 0}, {2, 3, 0}, {2, 3, 0}, {3, 1, 0}, {2, 0, 0}}, 1},                // doubles back on itself
    };
    for (auto const& c : cases) EXPECT_EQ(PV_Rank_Polygon(int(c.pts.size()), c.pts.data()), c.rank);
    std::vector<PX_Point> star;
    for (int i = 0; i < 5; ++i) {
        double const a = 2 * 3.14159265358979 * (2 * i) / 5;
        star.push_back(PX_Point{float(std::cos(a)), float(std::sin(a)), 0});
    }
    EXPECT_EQ(PV_Rank_Polygon(5, star.data()), 2);
    std::vector<PX_Point_D> sd = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    EXPECT_EQ(PV_Rank_Polygon(6, sd.data()), 1);
}

TEST(GeometryRank, FaceListForm) {
    std::vector<PX_Point> pts(10, PX_Point{0, 0, 0});
    pts[7] = {0, 0, 0};
    pts[2] = {1, 0, 0};
    pts[9] = {1, 1, 0};
    pts[5] = {0, 1, 0};
    int const face[] = {4, 7, 2, 9, 5};
    EXPECT_EQ(PV_Rank_Polygon(pts.data(), face, face + 5), 0);
    pts[9] = {0.2f, 0.2f, 0};
    EXPECT_EQ(PV_Rank_Polygon(pts.data(), face, face + 5), 1);
    // a count larger than the list reads only the list
    int const short_face[] = {9, 7, 2, 9};
    EXPECT_EQ(PV_Rank_Polygon(pts.data(), short_face, short_face + 4), 0);
}

TEST(GeometryShrink, SquareBothOrientationsAndOutward) {
    std::vector<PX_Point> ccw = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<PX_Point> expect = {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}};
    auto p = ccw;
    PV_Shrink_DC_Polygon(4, p.data(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], expect[i]);
    std::vector<PX_Point> cw = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    PV_Shrink_DC_Polygon(4, cw.data(), 1);
    EXPECT_EQ(cw[0], (PX_Point{1, 1, 0}));
    EXPECT_EQ(cw[2], (PX_Point{9, 9, 0}));
    p = ccw;
    PV_Shrink_DC_Polygon(4, p.data(), -1);
    EXPECT_EQ(p[0], (PX_Point{-1, -1, 0}));
    EXPECT_EQ(p[2], (PX_Point{11, 11, 0}));
}

TEST(GeometryShrink, ClosingRepeatDegenerateAndSpike) {
    std::vector<PX_Point> closed = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    PV_Shrink_DC_Polygon(5, closed.data(), 1);
    EXPECT_EQ(closed[4], closed[3]);
    std::vector<PX_Point> same = {{3, 3, 1}, {3, 3, 2}, {3, 3, 3}};
    auto s2 = same;
    PV_Shrink_DC_Polygon(3, s2.data(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s2[i], same[i]);
    auto s3 = closed;
    PV_Shrink_DC_Polygon(5, s3.data(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s3[i], closed[i]);
    // a very sharp spike: the tip slides back by at most one edge length
    std::vector<PX_Point> spike = {{0, 0, 0}, {100, 1, 0}, {0, 2, 0}};
    PV_Shrink_DC_Polygon(3, spike.data(), 1);
    EXPECT_GE(spike[1].x, -1.0f);
    EXPECT_LE(spike[1].x, 101.0f);
}

TEST(GeometryPreclip, HeadTailAndEnds) {
    PX_Int_Rectangle const r{0, 99, 0, 49};
    PX_Point seg[2] = {{-10, 10, 0}, {10, 10, 0}};
    PX_RGB32 cols[2] = {PX_RGB32(0, 0, 0, 7), PX_RGB32(0, 0, 200, 9)};
    PX_DCI_Point out{};
    PX_RGB32 oc(0, 0, 0, 77);
    PV_Preclip_Head(1, r, seg, &out, cols, &oc);
    EXPECT_EQ(out, (PX_DCI_Point{0, 10, 0}));
    EXPECT_EQ(oc.blue(), 100u);
    EXPECT_EQ(oc.alpha(), 77u);  // alpha is not written

    PX_Point_D seg2[2] = {{50, 60, 0}, {50, 20, 0}};
    PV_Preclip_Head(2, r, seg2, &out, nullptr, nullptr);
    EXPECT_EQ(out, (PX_DCI_Point{50, 49, 0}));

    PX_Point seg3[2] = {{-10, -10, 0}, {110, 60, 0}};
    short const codes[2] = {9, 6};
    PX_DCI_Point two[2];
    ASSERT_TRUE(PV_Preclip_Ends(codes, r, seg3, two, nullptr, nullptr));
    double const t0 = std::max(10.0 / 120, 10.0 / 70), t1 = std::min(109.0 / 120, 59.0 / 70);
    EXPECT_EQ(two[0].x, int(-10 + t0 * 120 + 0.5));
    EXPECT_EQ(two[1].y, int(-10 + t1 * 70 + 0.5));

    PX_Point seg4[2] = {{-10, 60, 0}, {10, 80, 0}};
    short const codes4[2] = {3, 2};
    PX_DCI_Point untouched[2] = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_FALSE(PV_Preclip_Ends(codes4, r, seg4, untouched, nullptr, nullptr));
    EXPECT_EQ(untouched[0], (PX_DCI_Point{1, 2, 3}));

    PX_Point tail[2] = {{10, 10, 0}, {200, 10, 0}};
    PV_Preclip_Tail(4, r, tail, &out, nullptr, nullptr);
    EXPECT_EQ(out, (PX_DCI_Point{99, 10, 0}));
}

TEST(GeometryPreclip, RoundingHalvesUp) {
    PX_Int_Rectangle const r{0, 10, -10, 10};
    struct {
        float z;
        int want;
    } const cases[] = {{-2.5f, -2}, {2.5f, 3}, {-0.3f, 0}};
    for (auto const& c : cases) {
        PX_Point seg[2] = {{-10, 0, c.z}, {10, 0, c.z}};
        PX_DCI_Point out;
        PV_Preclip_Head(1, r, seg, &out, nullptr, nullptr);
        EXPECT_EQ(out.z, c.want);
    }
}
