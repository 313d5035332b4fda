// Infinite planes: coefficients, box and cylinder tests, the display square,
// its sampling and curves, and the box cut polygon.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/Polyline.h"
#include "vrx/objects/surfaces/XPlane.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

template <class T>
void ExpectPlane(const XPlane<T>& p, double a, double b, double c, double d) {
    EXPECT_NEAR(double(p.A()), a, 1e-6);
    EXPECT_NEAR(double(p.B()), b, 1e-6);
    EXPECT_NEAR(double(p.C()), c, 1e-6);
    EXPECT_NEAR(double(p.D()), d, 1e-5);
}

SBox3 Box(double x0, double y0, double z0, double x1, double y1, double z1) { return SBox3({x0, y0, z0}, {x1, y1, z1}); }

template <class T>
std::vector<vec3<T>> Cut(XPlane<T>& plane, SBox3 box) {
    ListOfPoints3D<T> pts;
    plane.IntersectWithBox(box, pts);
    std::vector<vec3<T>> out;
    for (int i = 0; i < pts.Count(); ++i) out.push_back(pts[i]);
    return out;
}

void ExpectPoints(const std::vector<vec3<float>>& got, std::initializer_list<vec3<float>> want) {
    ASSERT_EQ(got.size(), want.size());
    int i = 0;
    for (const auto& w : want) vrxtest::ExpectNear(got[i++], w);
}

}  // namespace

TEST(XPlane, ConstructionNormalises) {
    ExpectPlane(XPlane<float>(0, 0, 2, -4), 0, 0, 1, -2);
    XPlane<float> zero(0, 0, 0, 5);
    ExpectPlane(zero, 0, 0, 0, 0);
    vrxtest::ExpectNear(zero.GetPointOnPlane(), 0, 0, 0);
    ExpectPlane(XPlane<double>(vec3<double>{0, 0, 3}, vec3<double>{1, 2, 5}), 0, 0, 1, -5);
    XPlane<float> set;
    ExpectPlane(set, 1, 0, 0, 0);
    set.Set(vec3<float>{0, 0, 3}, vec3<float>{1, 2, 5});
    ExpectPlane(set, 0, 0, 1, -5);
    set.SetPointOnPlane({0, 0, 7});
    ExpectPlane(set, 0, 0, 1, -7);
    ExpectPlane(XPlane<double>(VRX::vec4<double>{3, 4, 0, 10}), 0.6, 0.8, 0, 2);
    EXPECT_EQ(XPlane<float>().GetInterface(XPlane<float>::InterfaceID()) != nullptr, true);
}

TEST(XPlane, DominantAxisAndPointOnPlane) {
    EXPECT_EQ(XPlane<float>(1, -1, 0.5f, 0).DominantDirectionIndex(), 0);
    EXPECT_EQ(XPlane<float>(0.5f, 1, -1, 0).DominantDirectionIndex(), 1);
    EXPECT_EQ(XPlane<float>(0.5f, 0.2f, -1, 0).DominantDirectionIndex(), 2);
    XPlane<double> p(0, 3, 4, -10);
    vrxtest::ExpectNear(p.GetPointOnPlane(), 0, 0, 2.5);
    EXPECT_NEAR(p.Evaluate(p.GetPointOnPlane()), 0, 1e-12);
    vrxtest::ExpectNear(p.GeometryOffset(), 0, 0, 2.5);
}

TEST(XPlane, CopyKeepsCoefficientsAssignmentCopiesAll) {
    XPlane<float> p(0, 0, 1, -1);
    SBox3 box = Box(0, 0, 0, 2, 2, 2);
    p.SetWorldBox(box);
    XPlane<float> copy(p);
    ExpectPlane(copy, 0, 0, 1, -1);
    EXPECT_EQ(copy.Range(), 0.0f);
    XPlane<float> assigned;
    assigned = p;
    EXPECT_EQ(assigned.Range(), p.Range());
    vrxtest::ExpectNear(assigned.Center(), 1, 1, 1);
}

TEST(XPlane, BoxStraddling) {
    XPlane<float> z0(0, 0, 1, 0);
    SBox3 above = Box(-1, -1, 1, 1, 1, 2), touchingTop = Box(-1, -1, -1, 1, 1, 0), touchingBottom = Box(-1, -1, 0, 1, 1, 1),
          across = Box(-1, -1, -1, 1, 1, 1);
    EXPECT_FALSE(z0.Intersect(above));
    EXPECT_TRUE(z0.Intersect(touchingTop));
    EXPECT_FALSE(z0.Intersect(touchingBottom));
    EXPECT_TRUE(z0.Intersect(across));
    XPlane<double> zd(0, 0, 1, 0);
    EXPECT_TRUE(zd.Intersect(touchingTop));
}

TEST(XPlane, BoxStraddlingAgainstAllCorners) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int i = 0; i < 2000; ++i) {
        XPlane<double> p(u(rng), u(rng), u(rng), u(rng));
        double x0 = u(rng), y0 = u(rng), z0 = u(rng);
        SBox3 box = Box(x0, y0, z0, x0 + std::fabs(u(rng)), y0 + std::fabs(u(rng)), z0 + std::fabs(u(rng)));
        bool pos = false, neg = false;
        for (int k = 0; k < 8; ++k) {
            const vec3<double> c = box[k];
            const double v = p.Evaluate(c);
            pos |= v >= 0;
            neg |= v < 0;
        }
        EXPECT_EQ(p.Intersect(box), pos && neg) << i;
    }
}

TEST(XPlane, CylinderStraddling) {
    EXPECT_TRUE(XPlane<float>(0, 0, 1, -0.5f).Intersect(1.0f, 1.0f));
    EXPECT_FALSE(XPlane<float>(0, 0, 1, -1.5f).Intersect(1.0f, 1.0f));
    EXPECT_TRUE(XPlane<double>(1, 0, 0, -0.9).Intersect(1.0, 1.0));
    EXPECT_FALSE(XPlane<double>(1, 0, 0, -1.1).Intersect(1.0, 1.0));
}

TEST(XPlane, WorldBoxGivesCentreAndRange) {
    XPlane<float> p(0, 0, 1, 0);
    SBox3 box = Box(0, 0, 0, 2, 2, 2);
    p.SetWorldBox(box);
    vrxtest::ExpectNear(p.Center(), 1, 1, 0);
    EXPECT_NEAR(p.Range(), 100 * std::sqrt(3.0), 1e-3);
    EXPECT_EQ(p.BoundingBox().mMax.x, 2.0);
}

TEST(XPlane, DisplaySquare) {
    XPlane<float> p(0, 0, 1, 0);
    SBox3 box = Box(-0.01, -0.01, -0.01, 0.01, 0.01, 0.01);  // range 100 * sqrt(3) * 0.01
    p.SetWorldBox(box);
    ListOfPoints3D<float> sq;
    p.GetPlaneBoundary(sq);
    ASSERT_EQ(sq.Count(), 4);
    const float r = p.Range();
    vrxtest::ExpectNear(sq[0], 0, r, 0);
    vrxtest::ExpectNear(sq[1], -r, 0, 0);
    vrxtest::ExpectNear(sq[2], 0, -r, 0);
    vrxtest::ExpectNear(sq[3], r, 0, 0);
}

TEST(XPlane, SamplesTheSquareAsAGrid) {
    XPlane<float> p(0, 0, 1, 0);
    SBox3 box = Box(-1, -1, -1, 1, 1, 1);
    p.SetWorldBox(box);
    ListOfPoints3D<float> sq;
    p.GetPlaneBoundary(sq);
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    ListOfInts counts;
    counts.Append(2);
    counts.Append(2);
    ASSERT_TRUE(p.SamplePoints(&vb, &ib, counts, nullptr));
    ASSERT_EQ(vb.Count(), 4);
    // Offset: the plane's point on z, (0, 0, 0).
    vrxtest::ExpectNear(vb.At(0), sq[0]);
    vrxtest::ExpectNear(vb.At(1), sq[3]);
    vrxtest::ExpectNear(vb.At(2), sq[1]);
    vrxtest::ExpectNear(vb.At(3), sq[2]);
    for (const auto& n : vb.normals) vrxtest::ExpectNear(n, 0, 0, 1);
    EXPECT_EQ(vb.uvs[3].x, 1.0f);
    EXPECT_EQ(vb.uvs[3].y, 1.0f);
    EXPECT_EQ(ib.Count(), 6);
    EXPECT_EQ(ib.PrimitiveType(), kTriangleList);
    // Larger grids: every index refers to a written vertex; the last
    // vertex is snapped exactly onto the far corner.
    vrxtest::FullRecordingBuilder vb2;
    SimpleIndexBufferBuilder ib2(16);
    vb2.AddPosition(vec3<float>{});
    ListOfInts c2;
    c2.Append(11);
    c2.Append(7);
    p.SamplePoints(&vb2, &ib2, c2, nullptr);
    EXPECT_EQ(vb2.Count(), 1 + 77);
    vrxtest::ExpectNear(vb2.At(77), sq[2], 1e-3);
    vrxtest::ExpectIndicesBelow(ib2, vb2.Count(), 1);
}

TEST(XPlane, SampleCurvesDrawA200UnitGrid) {
    struct Case {
        double side;
        int points;
    } cases[] = {{420, 8}, {600, 8}, {100, 4}, {1010, 12}};
    for (const auto& c : cases) {
        XPlane<double> p(0, 0, 1, 0);
        // Range r = 100 * |d| / 2; a square of side s has r = s / sqrt(2).
        const double h = c.side / std::sqrt(2.0) / 100.0 / std::sqrt(3.0);
        SBox3 box = Box(-h, -h, -h, h, h, h);
        p.SetWorldBox(box);
        AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
        p.GetSampleCurves(*curves, 5);
        ASSERT_EQ(curves->Count(), 2) << c.side;
        auto* line = static_cast<Polyline<double>*>((*curves)[0]);
        EXPECT_EQ(line->mPoints.Count(), c.points) << c.side;
    }
    // A zero square (no world box) and a NaN one append nothing.
    XPlane<float> bare(0, 0, 1, 0);
    AutoPtr<ListOfCurves<float>> none(new ListOfCurves<float>());
    bare.GetSampleCurves(*none, 1);
    EXPECT_EQ(none->Count(), 0);
    SBox3 empty;
    bare.SetWorldBox(empty);
    bare.GetSampleCurves(*none, 1);
    EXPECT_EQ(none->Count(), 0);
}

TEST(XPlane, CutPolygonCases) {
    XPlane<float> z(0, 0, 1, -0.5f);
    ExpectPoints(Cut(z, Box(0, 0, 0, 1, 1, 1)), {{0, 0, 0.5f}, {1, 0, 0.5f}, {1, 1, 0.5f}, {0, 1, 0.5f}});
    XPlane<float> diag(1, -1, 0, 0);
    ExpectPoints(Cut(diag, Box(0, 0, 0, 1, 1, 1)), {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}});
    XPlane<float> hex(1, 1, 1, -1.5f);
    EXPECT_EQ(Cut(hex, Box(0, 0, 0, 1, 1, 1)).size(), 6u);
    XPlane<float> top(0, 0, 1, -1);
    ExpectPoints(Cut(top, Box(0, 0, 0, 1, 1, 1)), {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    XPlane<float> x(1, 0, 0, -0.1f);
    ExpectPoints(Cut(x, Box(0.1, 0.2, 0.3, 0.7, 1.1, 2.9)),
                 {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 2.9f}, {0.1f, 1.1f, 2.9f}, {0.1f, 1.1f, 0.3f}});
    XPlane<float> corner(1, 1, 1, 0);
    EXPECT_TRUE(Cut(corner, Box(0, 0, 0, 1, 1, 1)).empty());
    XPlane<float> miss(0, 0, 1, -2);
    EXPECT_TRUE(Cut(miss, Box(0, 0, 0, 1, 1, 1)).empty());
    ListOfPoints3D<float> kept;
    kept.Append({9, 9, 9});
    SBox3 unit = Box(0, 0, 0, 1, 1, 1);
    z.IntersectWithBox(unit, kept);
    EXPECT_EQ(kept.Count(), 5);
    vrxtest::ExpectNear(kept[0], 9, 9, 9);
}

TEST(XPlane, CutPolygonLiesOnPlaneAndBoxEdges) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 1000; ++i) {
        XPlane<double> p(u(rng), u(rng), u(rng), u(rng) * 0.8);
        SBox3 box = Box(-1, -1, -1, 1, 1, 1);
        auto poly = Cut(p, box);
        ASSERT_LE(poly.size(), 6u);
        // Crossings of the twelve edges, counted by sign changes.
        int crossings = 0;
        for (int a = 0; a < 8; ++a)
            for (int b = a + 1; b < 8; ++b) {
                if (__builtin_popcount(unsigned(a ^ b)) != 1) continue;
                if ((p.Evaluate(box[a]) > 0) != (p.Evaluate(box[b]) > 0)) ++crossings;
            }
        EXPECT_EQ(int(poly.size()), crossings) << i;
        for (size_t k = 0; k < poly.size(); ++k) {
            EXPECT_NEAR(p.Evaluate(poly[k]), 0, 1e-9);
            // Consecutive vertices share a box face.
            const auto& q = poly[k];
            const auto& r = poly[(k + 1) % poly.size()];
            auto onFace = [](double a, double b) {
                return (std::fabs(std::fabs(a) - 1) < 1e-9 && std::fabs(a - b) < 1e-9);
            };
            EXPECT_TRUE(onFace(q.x, r.x) || onFace(q.y, r.y) || onFace(q.z, r.z)) << i;
        }
    }
}

TEST(XPlane, BadInputNeverMisbehaves) {
    std::mt19937 rng(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double specials[] = {0, 1, -1, nan, 1e300, -1e-300};
    std::uniform_int_distribution<int> pick(0, 5);
    for (int i = 0; i < 500; ++i) {
        XPlane<float> p(float(specials[pick(rng)]), float(specials[pick(rng)]), float(specials[pick(rng)]),
                        float(specials[pick(rng)]));
        SBox3 box = i % 3 == 0 ? SBox3() : Box(-1e30, -1, nan, 1, 1e300, 1);
        (void)p.Intersect(box);
        ListOfPoints3D<float> pts;
        p.IntersectWithBox(box, pts);
        EXPECT_LE(pts.Count(), 6);
        p.SetWorldBox(box);
        AutoPtr<ListOfCurves<float>> curves(new ListOfCurves<float>());
        p.GetSampleCurves(*curves, 0);
        vrxtest::Builders b;
        ListOfInts counts;
        counts.Append(3);
        counts.Append(3);
        p.SamplePoints(&b.vb, &b.ib, counts, nullptr);
    }
}
