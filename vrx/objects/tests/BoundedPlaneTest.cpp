// Bounded planes: axes, sampling, curves, model matrix, the selection tests
// and the line crossing.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/BoundedPlane.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

using BP = BoundedPlane<double>;


// Points of the active parallelogram on a dense grid.
template <class F>
bool AnySample(const BP& p, int n, F inside) {
    vec3<double> p0, e0, e1;
    p.ComputeRealCorners(p0, e0, e1);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double s = double(i) / n, t = double(j) / n;
            const vec3<double> q{p0.x + e0.x * s + e1.x * t, p0.y + e0.y * s + e1.y * t, p0.z + e0.z * s + e1.z * t};
            if (inside(q)) return true;
        }
    return false;
}

}  // namespace

TEST(BoundedPlane, ConstructionAndAxes) {
    BP d;
    vrxtest::ExpectNear(d.UAxis(), 1, 0, 0);
    vrxtest::ExpectNear(d.Normal(), 0, 0, 1);
    EXPECT_EQ(d.LatitudeNumber(), 4);
    EXPECT_EQ(d.SupportedChannels(), 0x10003);
    BP swapped(vec3<double>{}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    vrxtest::ExpectNear(swapped.UAxis(), 1, 0, 0);
    vrxtest::ExpectNear(swapped.VAxis(), 0, 1, 0);
    BP zeroNormal(vec3<double>{}, {2, 0, 0}, {0, 0, 3}, {0, 0, 0});
    vrxtest::ExpectNear(zeroNormal.Normal(), 0, -1, 0);
    d.LongitudeNumber(0);
    EXPECT_EQ(d.LongitudeNumber(), 4);
    d.LongitudeNumber(7);
    BP copy;
    copy = d;
    EXPECT_EQ(copy.LongitudeNumber(), 7);
    EXPECT_EQ(d.Name(), BP::InterfaceID());
}

TEST(BoundedPlane, SamplesTheActiveGrid) {
    BP p(vec3<double>{1, 1, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1});
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    vb.AddPosition(vec3<float>{});
    ListOfInts c = vrxtest::UV(4, 4);
    ASSERT_TRUE(p.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 17);
    vrxtest::ExpectNear(vb.At(1), 0, 3, 0);   // origin + V - offset
    vrxtest::ExpectNear(vb.At(16), 2, 0, 0);  // origin + U - offset
    EXPECT_EQ(vb.uvs[1].x, 0.0f);
    EXPECT_EQ(vb.uvs[16].x, 1.0f);
    EXPECT_EQ(vb.uvs[16].y, 1.0f);
    vrxtest::ExpectNear(vb.normals[5], 0, 0, 1);
    vrxtest::ExpectIndicesBelow(ib, vb.Count(), 1);
    EXPECT_EQ(ib.Count(), 9 * 6);
    p.IntervalU(ParamInterval<double>(0.25, 0.75, 0, 1));
    SBox3 box = p.BoundingBox();
    EXPECT_NEAR(box.mMin.x, 1.5, 1e-9);
    EXPECT_NEAR(box.mMax.x, 2.5, 1e-9);
    vrxtest::ExpectNear(p.EvaluatePosition(VRX::vec2<double>{0, 0}), 1, 1, 0);
    ListOfPoints3D<double> der;
    p.EvaluatePosition(VRX::vec2<double>{0, 0}, 2, der);
    ASSERT_EQ(der.Count(), 3);
    vrxtest::ExpectNear(der[2], 0, 0, 6);
    vrxtest::Builders none;
    ListOfInts zero = vrxtest::UV(3, 0);
    p.SamplePoints(&none.vb, &none.ib, zero, nullptr);
    EXPECT_EQ(none.vb.Count(), 0);
}

TEST(BoundedPlane, CurvesModelMatrixAndSharing) {
    BP p(vec3<double>{}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1});
    p.LongitudeNumber(2);
    p.LatitudeNumber(3);
    AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
    p.GetSampleCurves(*curves, 99);
    ASSERT_EQ(curves->Count(), 5);
    auto* last = static_cast<LineSegment<double>*>((*curves)[4]);
    vrxtest::ExpectNear(last->Start(), 2, 0, 0);
    vrxtest::ExpectNear(last->End(), 2, 3, 0);
    AutoPtr<BP> ref(new BP());
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    p.RealizeModelMatrix(m, ref, nullptr);
    EXPECT_EQ(m->mMatrix[0], 2.0f);
    EXPECT_EQ(m->mMatrix[5], 3.0f);
    EXPECT_EQ(m->mMatrix[10], 1.0f);
    AutoPtr<BP> flat(new BP(vec3<double>{}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    p.RealizeModelMatrix(m, flat, nullptr);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    BP skew(vec3<double>{}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1});
    EXPECT_FALSE(skew.IsSharable());
}

TEST(BoundedPlane, SphereTests) {
    BP p;
    EXPECT_TRUE(p.Intersect(Sphere<double>(vec3<double>{-1, 0, 0}, 1)));  // touches a corner
    EXPECT_FALSE(p.Intersect(Sphere<double>(vec3<double>{-1.01, 0, 0}, 1)));
    EXPECT_TRUE(p.Intersect(Sphere<double>(vec3<double>{0.5, 0.5, 0}, 0.001)));
    EXPECT_TRUE(p.ContainedIn(Sphere<double>(vec3<double>{0.5, 0.5, 0}, 0.75)));
    EXPECT_FALSE(p.ContainedIn(Sphere<double>(vec3<double>{0.5, 0.5, 0}, 0.7)));
    // Against dense sampling.
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        BP q(vec3<double>{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {0, 0, 0});
        Sphere<double> s(vec3<double>{u(rng), u(rng), u(rng)}, std::fabs(u(rng)));
        auto within = [&](double extra) {
            return AnySample(q, 60, [&](const vec3<double>& x) {
                const double dx = x.x - s.Center().x, dy = x.y - s.Center().y, dz = x.z - s.Center().z;
                return std::sqrt(dx * dx + dy * dy + dz * dz) <= s.Radius() + extra;
            });
        };
        EXPECT_TRUE(!within(-0.01) || q.Intersect(s)) << i;
        EXPECT_TRUE(within(0.2) || !q.Intersect(s)) << i;
    }
}

TEST(BoundedPlane, FlatParallelogramIsNotEverywhere) {
    BP flat(vec3<double>{}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(flat.Intersect(Circle<double>(vec3<double>{0, 5, 0}, 1, vec3<double>{0, 0, 1})));
    EXPECT_TRUE(flat.Intersect(Circle<double>(vec3<double>{1, 0.5, 0}, 1, vec3<double>{0, 0, 1})));
}

TEST(BoundedPlane, BoxTests) {
    BP p;
    SBox3 all({-1, -1, -1}, {2, 2, 2}), corner({1, 1, -1}, {2, 2, 1}), beside({2, -1, -1}, {3, 2, 1}),
        empty;
    EXPECT_TRUE(p.Intersect(all));
    EXPECT_TRUE(p.ContainedIn(all));
    EXPECT_TRUE(p.Intersect(corner));
    EXPECT_FALSE(p.ContainedIn(corner));
    EXPECT_FALSE(p.Intersect(beside));
    EXPECT_FALSE(p.Intersect(empty));
    // A tilted square whose plane cuts a box lying beside it.
    BP tilted(vec3<double>{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {0, 0, 0});
    SBox3 off({2.5, 0, 2}, {3.5, 1, 4});
    EXPECT_FALSE(tilted.Intersect(off));
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        BP q(vec3<double>{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {0, 0, 0});
        const double x = u(rng), y = u(rng), z = u(rng);
        SBox3 box({x, y, z}, {x + std::fabs(u(rng)), y + std::fabs(u(rng)), z + std::fabs(u(rng))});
        auto inBox = [&](double m) {
            return AnySample(q, 80, [&](const vec3<double>& p) {
                return p.x >= box.mMin.x - m && p.x <= box.mMax.x + m && p.y >= box.mMin.y - m &&
                       p.y <= box.mMax.y + m && p.z >= box.mMin.z - m && p.z <= box.mMax.z + m;
            });
        };
        const bool hit = q.Intersect(box);
        EXPECT_TRUE(!inBox(0) || hit) << i;
        EXPECT_TRUE(inBox(0.15) || !hit) << i;
    }
}

TEST(BoundedPlane, CylinderTests) {
    BP flat(vec3<double>{-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1});
    EXPECT_TRUE(flat.Intersect(1.0, 0.1));
    BP lifted(vec3<double>{-1, -1, 1.5}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1});
    EXPECT_FALSE(lifted.Intersect(1.0, 0.1));
    BP small(vec3<double>{-0.1, -0.1, 0}, {0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 1});
    EXPECT_TRUE(small.ContainedIn(1.0, 0.2));
    EXPECT_FALSE(flat.ContainedIn(1.0, 0.2));
    vec3<double> k[4];
    BP tilted(vec3<double>{0, 0, 0}, {1, 0, 2}, {0, 1, -1}, {0, 0, 0});
    tilted.Reorder(2, k);
    EXPECT_LE(k[0].z, k[1].z);
    EXPECT_LE(k[1].z, k[2].z);
    EXPECT_LE(k[2].z, k[3].z);
    std::mt19937 rng(14);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        BP q(vec3<double>{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {0, 0, 0});
        const double h = std::fabs(u(rng)) + 0.1, r = std::fabs(u(rng)) / 2 + 0.1;
        auto in = [&](double m) {
            return AnySample(q, 80, [&](const vec3<double>& p) {
                return std::fabs(p.z) <= h + m && std::sqrt(p.x * p.x + p.y * p.y) <= r + m;
            });
        };
        const bool hit = q.Intersect(h, r);
        EXPECT_TRUE(!in(-0.01) || hit) << i;
        EXPECT_TRUE(in(0.15) || !hit) << i;
    }
}

TEST(BoundedPlane, LineCrossing) {
    BP p(vec3<double>{}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1});
    Linear<float> through(vec3<float>{0, 0, 3}, vec3<float>{0, 0, -1});
    float t = -1;
    EXPECT_TRUE(through.Intersect(p, t));
    EXPECT_FLOAT_EQ(t, 3);
    Linear<double> outside(vec3<double>{2.002, 0.5, 3}, vec3<double>{0, 0, -1});
    double td = -1;
    EXPECT_FALSE(outside.Intersect(p, td));
    EXPECT_EQ(td, -1);
    Linear<double> inPlane(vec3<double>{0.5, 0.5, 0}, vec3<double>{1, 0, 0});
    EXPECT_FALSE(inPlane.Intersect(p, td));
}
