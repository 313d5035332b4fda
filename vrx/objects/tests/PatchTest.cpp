// B-spline, Bezier, rational B-spline and NURBS patches.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/surfaces/BSplineSurface.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

using BS = BSplineCurve<double>;

std::vector<vec3<double>> Net(int nu, int nv, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<vec3<double>> p;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) p.push_back({double(i) + u(rng) * 0.3, double(j) + u(rng) * 0.3, u(rng)});
    return p;
}

// De Casteljau along both directions.
vec3<double> DeCasteljau(std::vector<vec3<double>> p, int nu, int nv, double u, double v) {
    std::vector<vec3<double>> rows;
    for (int i = 0; i < nu; ++i) {
        std::vector<vec3<double>> r(p.begin() + i * nv, p.begin() + (i + 1) * nv);
        for (int k = nv - 1; k > 0; --k)
            for (int j = 0; j < k; ++j)
                r[j] = {r[j].x * (1 - v) + r[j + 1].x * v, r[j].y * (1 - v) + r[j + 1].y * v,
                        r[j].z * (1 - v) + r[j + 1].z * v};
        rows.push_back(r[0]);
    }
    for (int k = nu - 1; k > 0; --k)
        for (int j = 0; j < k; ++j)
            rows[j] = {rows[j].x * (1 - u) + rows[j + 1].x * u, rows[j].y * (1 - u) + rows[j + 1].y * u,
                       rows[j].z * (1 - u) + rows[j + 1].z * u};
    return rows[0];
}


}  // namespace

TEST(BSplineSurface, KnotsAndClampedCubicEqualsBezier) {
    auto net = Net(4, 4, 1);
    BSplineSurface<double> b(3, 3, net.data(), 4, 4, BS::kOpenUniform);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.UKnots(), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 1}));
    BezierSurface<double> z(3, 3, net.data());
    vrxtest::ExpectNear(b.Position(0, 0), net[0], 1e-12);
    vrxtest::ExpectNear(b.Position(1, 1), net[15], 1e-12);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        for (double v : {0.0, 0.3, 0.7, 1.0}) {
            vrxtest::ExpectNear(b.Position(u, v), z.Position(u, v), 1e-9);
            vrxtest::ExpectNear(z.Position(u, v), DeCasteljau(net, 4, 4, u, v), 1e-9);
            vrxtest::ExpectNear(b.DU(u, v), z.DU(u, v), 1e-8);
            vrxtest::ExpectNear(b.DV(u, v), z.DV(u, v), 1e-8);
        }
    vrxtest::ExpectNear(b.Position(0.3, 0.4), b.Position(0.3, 0.4), 0);
    auto five = Net(5, 3, 2);
    BSplineSurface<double> uniform(2, 1, five.data(), 5, 3, BS::kPeriodicUniform);
    EXPECT_EQ(uniform.UKnots(), (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6, 7}));
    BSplineSurface<double> clamped(2, 1, five.data(), 5, 3, BS::kOpenUniform);
    EXPECT_EQ(clamped.UKnots(), (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(clamped.VKnots().size(), 3u + 2u + 1u);
}

TEST(BSplineSurface, SamplesOntoTheSurface) {
    auto net = Net(5, 4, 3);
    BSplineSurface<float> b;
    std::vector<vec3<float>> fnet;
    for (auto p : net) fnet.push_back({float(p.x), float(p.y), float(p.z)});
    BSplineSurface<float> s(2, 2, fnet.data(), 5, 4, BSplineCurve<float>::kOpenUniform);
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    vb.AddPosition(vec3<float>{});
    ListOfInts c = vrxtest::UV(6, 5);
    ASSERT_TRUE(s.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 31);
    vrxtest::ExpectIndicesBelow(ib, vb.Count(), 1);
    EXPECT_EQ(ib.PrimitiveType(), kTriangleList);
    const vec3<double> o = s.GeometryOffset();
    // The last sample lands exactly on the far corner.
    vrxtest::ExpectNear(vb.At(30), vec3<double>{fnet[19].x - o.x, fnet[19].y - o.y, fnet[19].z - o.z}, 1e-5);
    const auto n = vb.normals[12];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-5);
    EXPECT_FALSE(b.SamplePoints(&vb, &ib, c, nullptr));
}

TEST(BezierSurface, SamplesEqualEvaluation) {
    auto net = Net(4, 3, 9);
    BezierSurface<double> z(3, 2, net.data());
    z.IntervalU(ParamInterval<double>(0.2, 0.9, 0, 1));
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    ListOfInts c = vrxtest::UV(5, 4);
    ASSERT_TRUE(z.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 20);
    const vec3<double> o = z.GeometryOffset();
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 4; ++k) {
            const double u = 0.2 + 0.7 * r / 4, v = k / 3.0;
            const vec3<double> p = z.Position(u, v);
            vrxtest::ExpectNear(vb.At(r * 4 + k), vec3<double>{p.x - o.x, p.y - o.y, p.z - o.z}, 1e-5);
            vec3<double> n = z.Normal(u, v);
            const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            vrxtest::ExpectNear(vb.normals[size_t(r * 4 + k)], vec3<double>{n.x / len, n.y / len, n.z / len}, 1e-5);
        }
}

TEST(BezierSurface, BilinearDerivativesSamplingAndWinding) {
    vec3<float> p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    BezierSurface<float> z(1, 1, p);
    vrxtest::ExpectNear(z.DV(0.5f, 0.5f), 0, 1, 0);
    vrxtest::ExpectNear(z.DU(0.5f, 0.5f), 1, 0, 0);
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->IsLeftHanded(true);
    ctx->TessellateMode(kTessellateLines);
    ListOfInts c = vrxtest::UV(4, 2);
    ASSERT_TRUE(z.SamplePoints(&vb, &ib, c, ctx));
    ASSERT_EQ(vb.Count(), 8);
    auto idx = vrxtest::Indices(ib);
    EXPECT_EQ(std::vector<unsigned>(idx.begin(), idx.begin() + 6), (std::vector<unsigned>{0, 3, 2, 0, 1, 3}));
    EXPECT_EQ(ib.PrimitiveType(), kTriangleList);
    EXPECT_EQ(vb.At(7).x, 1.0f);
    EXPECT_EQ(vb.At(7).y, 1.0f);
    for (const auto& n : vb.normals) vrxtest::ExpectNear(n, 0, 0, 1);
    ListOfPoints3D<float> der;
    z.EvaluatePosition(VRX::vec2<float>{0.5f, 0.5f}, 2, der);
    EXPECT_EQ(der.Count(), 5);
    vrxtest::ExpectNear(z.GeometryOffset(), 0, 0, 0);
}

TEST(RationalSurfaces, EqualWeightsGiveTheBSplinePatch) {
    auto net = Net(4, 5, 4);
    std::vector<double> w(20, 2.5);
    BSplineSurface<double> b(2, 3, net.data(), 4, 5, BS::kOpenUniform);
    RationalBSplineSurface<double> r(2, 3, net.data(), w.data(), 4, 5, BS::kOpenUniform);
    RationalBSplineSurface<double> ones(2, 3, net.data(), nullptr, 4, 5, BS::kOpenUniform);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(ones.Weights()[7], 1.0);
    for (double u : {0.0, 0.4, 1.0, 2.0})
        for (double v : {0.0, 0.5, 1.7}) {
            vrxtest::ExpectNear(r.Position(u, v), b.Position(u, v), 1e-9);
            vrxtest::ExpectNear(r.DU(u, v), b.DU(u, v), 1e-8);
            vrxtest::ExpectNear(r.DV(u, v), b.DV(u, v), 1e-8);
        }
    // Raising an interior weight pulls the surface toward that point; the
    // corners stay on the net's corners.
    std::vector<double> heavy(20, 1.0);
    heavy[7] = 4;
    RationalBSplineSurface<double> h(2, 3, net.data(), heavy.data(), 4, 5, BS::kOpenUniform);
    const vec3<double> q = net[7];
    auto dist = [&](const vec3<double>& p) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z); };
    EXPECT_LT(dist(h.Position(0.7, 0.7)), dist(b.Position(0.7, 0.7)));
    vrxtest::ExpectNear(h.Position(0, 0), net[0], 1e-12);
    std::vector<VRX::vec4<double>> four;
    for (size_t i = 0; i < net.size(); ++i) four.push_back({net[i].x, net[i].y, net[i].z, i == 0 ? 2.0 : 1.0});
    RationalBSplineSurface<double> f(2, 3, four.data(), 4, 5, BS::kOpenUniform);
    EXPECT_EQ(f.Weights()[0], 2.0);
    vrxtest::ExpectNear(f.ControlPoints()[0], net[0], 0);
    ListOfPoints3D<double> der;
    vrxtest::ExpectNear(r.EvaluatePosition(VRX::vec2<double>{0.5, 0.5}, 1, der), r.Position(0.5, 0.5), 0);
    EXPECT_EQ(der.Count(), 2);
    vrxtest::Builders a, bb;
    ListOfInts c = vrxtest::UV(7, 6);
    r.SamplePoints(&a.vb, &a.ib, c, nullptr);
    b.SamplePoints(&bb.vb, &bb.ib, c, nullptr);
    ASSERT_EQ(a.vb.Count(), bb.vb.Count());
    for (int i = 0; i < a.vb.Count(); ++i) vrxtest::ExpectNear(a.vb.At(i), bb.vb.At(i), 1e-5);
}

TEST(RationalSurfaces, NurbsWithExplicitKnots) {
    auto net = Net(4, 4, 5);
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    NurbsSurface<double> plain(3, 3, 4, 4, net.data(), 8, 8, knots, knots, false, nullptr, BS::kOpenUniform);
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.UKnots()[0], 0.0);
    BSplineSurface<double> b(3, 3, net.data(), 4, 4, BS::kOpenUniform);
    vrxtest::ExpectNear(plain.Position(0.3, 0.6), b.Position(0.3, 0.6), 1e-12);
    std::vector<double> w(16, 1.0);
    NurbsSurface<double> rational(3, 3, 4, 4, net.data(), 8, 8, knots, knots, true, w.data(), BS::kOpenUniform);
    vrxtest::ExpectNear(rational.Position(0.3, 0.6), b.Position(0.3, 0.6), 1e-12);
    EXPECT_TRUE(rational.IsRational());
}

TEST(RationalSurfaces, BadShapesAreRefused) {
    auto net = Net(4, 4, 6);
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> w(16, 1.0), bad(16, 1.0);
    bad[3] = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> nanW(16, 1.0);
    nanW[5] = nan;
    NurbsSurface<double> cases[] = {
        NurbsSurface<double>(3, 3, 4, 4, net.data(), 7, 8, knots, knots, false, nullptr, BS::kOpenUniform),
        NurbsSurface<double>(3, 3, 4, 4, net.data(), 8, 8, knots, knots, true, nullptr, BS::kOpenUniform),
        NurbsSurface<double>(3, 3, 4, 4, net.data(), 8, 8, knots, knots, true, bad.data(), BS::kOpenUniform),
        NurbsSurface<double>(3, 3, 4, 4, net.data(), 8, 8, knots, knots, true, nanW.data(), BS::kOpenUniform),
        NurbsSurface<double>(4, 3, 4, 4, net.data(), 9, 8, knots, knots, false, nullptr, BS::kOpenUniform),
        NurbsSurface<double>(3, 3, 4, 4, net.data(), 8, 8, knots, knots, false, nullptr, BS::EBSplineType(7)),
    };
    for (auto& c : cases) {
        EXPECT_FALSE(c.IsValid());
        vrxtest::ExpectNear(c.Position(0.5, 0.5), 0, 0, 0);
        vrxtest::Builders b;
        ListOfInts counts = vrxtest::UV(4, 4);
        EXPECT_FALSE(c.SamplePoints(&b.vb, &b.ib, counts, nullptr));
        EXPECT_EQ(b.vb.Count(), 0);
    }
    EXPECT_FALSE(BSplineSurface<double>(3, 3, net.data(), 3, 4, BS::kOpenUniform).IsValid());
    EXPECT_FALSE(BSplineSurface<double>(-1, 3, net.data(), 4, 4, BS::kOpenUniform).IsValid());
    EXPECT_FALSE(BSplineSurface<double>(3, 3, nullptr, 4, 4, BS::kOpenUniform).IsValid());
    EXPECT_FALSE(RationalBSplineSurface<double>(3, 3, net.data(), bad.data(), 4, 4, BS::kOpenUniform).IsValid());
    EXPECT_FALSE(BezierSurface<double>(40, 1, net.data()).IsValid());
    // A net past the basis routine's knot limit is refused, not overrun.
    auto big = Net(80, 2, 7);
    EXPECT_FALSE(BSplineSurface<double>(3, 1, big.data(), 80, 2, BS::kOpenUniform).IsValid());
    // Intervals outside [0, 1] and odd counts still give finite output.
    BSplineSurface<double> s(3, 3, net.data(), 4, 4, BS::kOpenUniform);
    s.IntervalU(ParamInterval<double>(-0.5, 1.5, -1, 2));
    for (auto cnt : {std::make_pair(1, 1), std::make_pair(0, 5), std::make_pair(-3, 2), std::make_pair(9, 2)}) {
        vrxtest::Builders b;
        ListOfInts counts = vrxtest::UV(cnt.first, cnt.second);
        s.SamplePoints(&b.vb, &b.ib, counts, nullptr);
        for (int i = 0; i < b.vb.Count(); ++i) EXPECT_TRUE(std::isfinite(b.vb.At(i).x));
        vrxtest::ExpectIndicesBelow(b.ib, b.vb.Count());
    }
}
