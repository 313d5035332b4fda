// Transform with clip codes, 3D polylines, the cut at the near limit and the
// cut of 2DW polylines by screen planes.
#include "Std3DTestSupport.h"

#include <limits>
#include <random>

using namespace std3dtest;

namespace {

float const NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Std3DTransform, CodesAndResults)
{
    Scene s;
    struct Case {
        std::vector<PX_Point> points;
        std::vector<short> codes;
        int result;
        short any;
    } const cases[] = {
        {{{10, 10, 0}, {0, 0, 0}, {99, 99, 0}}, {0, 0, 0}, 3, 0},               // edges count as inside
        {{{-1, 10, 0}, {-5, 200, 0}}, {1, 3}, 0, 3},                            // all left
        {{{10, -1, 0}, {50, -9, 0}}, {8, 8}, 0, 8},                             // all below
        {{{-1, 10, 0}, {100, 10, 0}}, {1, 4}, -1, 5},                           // left and right
        {{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {300, 3, 0}}, {0, 0, 0, 4}, 3, 4},   // three inside
        {{{NaN, 1, 0}, {1, NaN, 0}, {1, 1, NaN}}, {16, 16, 16}, 0, 16},         // NaN is never inside
        {{{1e30f, 1, 0}, {std::numeric_limits<float>::infinity(), 1, 0}}, {4, 16}, -1, 20},
    };
    for (auto const& c : cases) {
        int const n = static_cast<int>(c.points.size());
        std::vector<PX_Point> out(n);
        std::vector<float> w(n);
        std::vector<short> codes(n, -7);
        short any = -7;
        EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, n, c.points.data(), out.data(), w.data(), codes.data(), &any),
                  c.result);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(any, c.any);
        // The double forms code alike.
        std::vector<PX_Point_D> in_d(n), out_d(n);
        for (int i = 0; i < n; ++i)
            in_d[i] = PX_Point_D{c.points[i].x, c.points[i].y, c.points[i].z};
        std::vector<short> codes_d(n);
        EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, n, in_d.data(), out_d.data(), w.data(), codes_d.data(), nullptr),
                  c.result);
        EXPECT_EQ(codes_d, c.codes);
    }
}

TEST(Std3DTransform, NearLimitCountAndMissingMatrix)
{
    Scene s(true, 0.5f);
    PX_Point const in[3] = {{10, 10, 0.5f}, {5, 5, 1}, {1, 1, 0.25f}};
    PX_Point out[3];
    float w[3];
    short codes[3] = {7, 7, 7};
    short any = 0;
    EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, 3, in, out, w, codes, &any), 1);
    EXPECT_EQ(codes[0], 16);  // w exactly at the limit
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 16);
    EXPECT_EQ(out[0].x, 10.0f);  // undivided
    EXPECT_EQ(out[1].x, 5.0f);
    EXPECT_EQ(w[1], 1.0f);
    // Count below 1 writes nothing; no code array answers -1.
    EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, 0, in, out, w, codes, &any), 0);
    EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, 1, &in[1], out, w, nullptr, nullptr), -1);
    // Every point behind: 0.
    PX_Point const behind[2] = {{1, 1, 0.1f}, {2, 2, 0.2f}};
    EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, 2, behind, out, w, codes, nullptr), 0);
    // One behind and one left: -1.
    PX_Point const mixed[2] = {{1, 1, 0.1f}, {-4, 2, 1}};
    EXPECT_EQ(PV_Transform_And_Clip(&s.rendition, 2, mixed, out, w, codes, nullptr), -1);

    // Without an object-to-device matrix the points pass unchanged with w = 1,
    // and the shared transform body is left as it was.
    PX_Rendition other = s.rendition;
    other.writeable_transform()->object_to_device.release();
    PX_Rendition sharer = other;
    EXPECT_EQ(PV_Transform_And_Clip(&other, 1, &in[1], out, w, codes, nullptr), 1);
    EXPECT_EQ(out[0], in[1]);
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_TRUE(sharer.transform().object_to_device.empty());
}

TEST(Std3DPolyline, WholeDoubleAndEmpty)
{
    Scene s;
    PX_Point const pts[2] = {{1, 1, 0}, {50, 60, 0}};
    PX_Polyline line(2, pts, false);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 36);
    EXPECT_EQ(s.calls()[0].count, 2);
    s.calls().clear();

    PX_Point_D const pd[2] = {{1, 1, 0}, {50, 60, 0}};
    PX_Polyline line_d(2, pd, false);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line_d);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 39);
    s.calls().clear();

    PX_Polyline one(1, pts, false);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &one);
    EXPECT_TRUE(s.calls().empty());
}

// Points along a line in a perspective rendition: z is w.
std::vector<PX_Point> walk_points(std::initializer_list<float> ws)
{
    std::vector<PX_Point> p;
    float x = 10;
    for (float w : ws) {
        p.push_back(PX_Point{x * w, 20 * w, w});
        x += 10;
    }
    return p;
}

TEST(Std3DPolyline, NearLimitPieces)
{
    struct Case {
        std::initializer_list<float> ws;
        std::vector<int> piece_sizes;
    } const cases[] = {
        {{1, 0.25f, 1}, {2, 2}},           // P1 behind: two pieces
        {{0.25f, 0.25f, 1, 1}, {3}},       // starts at the cut toward P2
        {{1, 1, 0.25f}, {3}},              // last point behind
        {{0.25f, 0.25f}, {}},              // all behind
        {{1, 0.25f, 0.25f, 1, 1}, {2, 3}},
    };
    for (auto const& c : cases) {
        Scene s(true, 0.5f);
        auto pts = walk_points(c.ws);
        PX_Polyline line(static_cast<int>(pts.size()), pts.data(), false);
        PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
        std::vector<int> sizes;
        for (auto const& call : s.calls()) {
            EXPECT_EQ(call.slot, 35);
            sizes.push_back(call.count);
        }
        EXPECT_EQ(sizes, c.piece_sizes);
        expect_sound_calls(s);
    }
    // The cut point of P1 (behind) toward P0: on the w = 0.5 plane, z = 0.
    Scene s(true, 0.5f);
    auto pts = walk_points({1, 0.25f, 1});
    PX_Polyline line(3, pts.data(), false);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
    ASSERT_EQ(s.calls().size(), 2u);
    PX_Point_D const cut = s.calls()[0].points[1];
    // Homogeneous: P0 = (10, 20, 1, 1), P1 = (5, 5, 0.25, 0.25); t = 2/3.
    EXPECT_NEAR(cut.x, (10 + (5 - 10) * (2.0 / 3)) / 0.5, 1e-4);
    EXPECT_NEAR(cut.y, (20 + (5 - 20) * (2.0 / 3)) / 0.5, 1e-4);
    EXPECT_EQ(cut.z, 0.0);
}

TEST(Std3DPolyline, SixtyFiveAndSixtyFourPointsAndCuttingPlanes)
{
    for (int n : {64, 65}) {
        Scene s(true, 0.5f);
        std::vector<PX_Point> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(PX_Point{float(i % 90), float(i % 7), i == 30 ? 0.1f : 1.0f});
        PX_Polyline line(n, pts.data(), false);
        PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
        ASSERT_EQ(s.calls().size(), 2u);
        EXPECT_EQ(s.calls()[0].count + s.calls()[1].count, n + 1);  // two cut points replace the one behind
    }
    // With planes every piece goes through the cut, also when wholly inside;
    // the actions receive a rendition without planes and the caller keeps its set.
    Scene s;
    s.set_planes({PX_Plane{1, 0, 0, -50}});  // keeps x < 50
    PX_Point const pts[3] = {{10, 10, 0}, {30, 10, 0}, {70, 10, 0}};
    PX_Polyline line(3, pts, false);
    PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line);
    ASSERT_EQ(s.calls().size(), 2u);
    for (auto const& c : s.calls()) {
        EXPECT_EQ(c.slot, 35);
        EXPECT_EQ(c.count, 2);
        EXPECT_TRUE(c.rendition->misc().cutting_planes.empty());
    }
    EXPECT_NEAR(s.calls()[1].points[1].x, 50.0, 1e-4);
    EXPECT_EQ(s.rendition.misc().cutting_planes.count(), 1);
}

TEST(Std3DCutPolyline, PlanesColoursAndParameters)
{
    Scene s;
    s.set_planes({PX_Plane{1, 0, 0, -50}});
    PX_Cutting_Plane_Set const* planes = s.screen_planes();
    PX_Point const pts[2] = {{0, 0, 0}, {100, 0, 0}};
    PX_RGB32 const cols[2] = {PX_RGB32(0, 0, 0, 0), PX_RGB32(255, 255, 255, 255)};
    PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, pts, cols, false, nullptr, 1, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 45);
    EXPECT_EQ(s.calls()[0].colours[1], PX_RGB32(127, 127, 127, 127));  // truncated, not rounded
    s.calls().clear();

    // Per-segment colours: colorized with the segment's colour and true.
    PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, pts, cols, true, nullptr, 1, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 40);
    EXPECT_TRUE(s.calls()[0].flag);
    s.calls().clear();

    // A segment lying in the plane is dropped; one wholly inside is unchanged.
    PX_Point const in_plane[2] = {{50, 0, 0}, {50, 40, 0}};
    PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, in_plane, nullptr, false, nullptr, 1, nullptr, nullptr);
    EXPECT_TRUE(s.calls().empty());
    PX_Point const inside[2] = {{10, 1, 2}, {20, 3, 4}};
    PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, inside, nullptr, false, nullptr, 1, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 35);
    EXPECT_EQ(s.calls()[0].points[1], (PX_Point_D{20, 3, 4}));
    s.calls().clear();

    // Parameters go to slot 55 (single form only); the double form ignores them.
    std::vector<PX_Parameter> par(2 * 9, PX_Parameter{1, 2, 3});
    for (int width : {8, 9}) {
        PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, pts, nullptr, false, par.data(), width, nullptr,
                            nullptr);
        ASSERT_EQ(s.calls().size(), 1u);
        EXPECT_EQ(s.calls()[0].slot, 55);
        s.calls().clear();
    }
    PX_Point_D const pd[2] = {{0, 0, 0}, {100, 0, 0}};
    PV_Cut_2DW_Polyline(s.renderer(), &s.rendition, planes, 2, pd, nullptr, false, par.data(), 3, nullptr, nullptr);
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].slot, 39);
}

TEST(Std3DLineClip, CutPointColourAndNoLimit)
{
    Scene s(true, 0.5f);
    PX_Point const front{10, 20, 0.3f};  // divided, w = 1
    PX_Point const behind{5, 5, 0.1f};   // undivided, w = 0.25
    PX_RGB32 const cf(0, 0, 0, 0), cb(255, 255, 255, 255);
    PX_Point r{};
    PX_RGB32 rc;
    float const t = PV_Compute_2DW_Line_Clip(s.renderer(), &s.rendition, &front, &behind, 1.0f, 0.25f, &r, &cf, &cb, &rc);
    EXPECT_NEAR(t, 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(r.x, (10 + (5 - 10) * t) / 0.5f, 1e-4f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(rc.red(), 170u);
    // A zero limit gives no finite cut point (and never divides by it).
    s.rendition.writeable_transform()->scaled_wlimit = 0.0;
    PV_Compute_2DW_Line_Clip(s.renderer(), &s.rendition, &front, &behind, 1.0f, -0.25f, &r, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(r.x));
}

}  // namespace

namespace {

// Codes by the plain rule, for points already transformed.
short reference_code(PX_Point const& p, float w, float limit, PX_Int_Rectangle const& r)
{
    if (!(w > limit) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return 16;
    short c = p.x > float(r.right) ? 4 : 0;
    if (p.x < float(r.left))
        c = 1;
    if (p.y < float(r.bottom))
        c |= 8;
    else if (p.y > float(r.top))
        c |= 2;
    return c;
}

TEST(Std3DTransform, ManyPointsCodeLikeTheRule)
{
    for (PX_Int_Rectangle const clip : {PX_Int_Rectangle{0, 99, 0, 99}, PX_Int_Rectangle{60, 40, 70, 20}}) {
        Scene s(true, 0.5f, clip);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-50, 150);
        std::vector<PX_Point> in(2051);
        for (size_t i = 0; i < in.size(); ++i) {
            float const w = i % 17 == 0 ? 0.5f : (i % 13 == 0 ? -1.0f : 1.0f + u(rng) / 100);
            float const x = i % 101 == 0 ? NaN : u(rng), y = i % 103 == 0 ? 3e38f : u(rng);
            in[i] = PX_Point{x * w, y * w, i % 107 == 0 ? NaN : w};
        }
        int const n = static_cast<int>(in.size());
        std::vector<PX_Point> out(n);
        std::vector<float> w(n);
        std::vector<short> codes(n);
        short any = 0;
        int const result = PV_Transform_And_Clip(&s.rendition, n, in.data(), out.data(), w.data(), codes.data(), &any);
        int inside = 0;
        short all = -1, or_codes = 0;
        for (int i = 0; i < n; ++i) {
            short const c = reference_code(out[i], w[i], 0.5f, clip);
            ASSERT_EQ(codes[i], c) << i;
            inside += c == 0;
            all = static_cast<short>(all & c);
            or_codes = static_cast<short>(or_codes | c);
        }
        EXPECT_EQ(any, or_codes);
        EXPECT_EQ(result, inside > 0 ? inside : (all != 0 ? 0 : -1));
    }
}

}  // namespace
