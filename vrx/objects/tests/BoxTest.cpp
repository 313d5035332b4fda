// Oriented boxes: construction, corners, sampling, curves, model matrix and
// the ray, sphere and box tests.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/Box.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

Box<double> Turned(double degrees, vec3<double> c, double lx, double ly, double lz) {
    const double a = degrees * 3.141592653589793 / 180;
    return Box<double>(c, {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}, lx, ly, lz);
}

// The box as its local coordinates of a point, and inside by half-lengths.
bool InsideBox(const Box<double>& b, const vec3<double>& p, double m = 0) {
    const vec3<double> d{p.x - b.Center().x, p.y - b.Center().y, p.z - b.Center().z};
    for (int i = 0; i < 3; ++i) {
        const auto& a = b.Axes()[i];
        if (std::fabs(a.x * d.x + a.y * d.y + a.z * d.z) > b.Length()[i] + m) return false;
    }
    return true;
}

}  // namespace

TEST(Box, ConstructionAndCorners) {
    Box<float> d;
    ListOfPoints3D<float> c;
    d.GetVertices(c);
    ASSERT_EQ(c.Count(), 8);
    vrxtest::ExpectNear(c[0], -1, -1, -1);
    vrxtest::ExpectNear(c[2], 1, 1, -1);
    vrxtest::ExpectNear(c[7], -1, 1, 1);
    SBox3 bb = d.BoundingBox();
    vrxtest::ExpectNear(bb.mMax, 1, 1, 1);
    EXPECT_EQ(d.Name(), Box<float>::InterfaceID());
    Box<double> s(vec3<double>{}, {2, 0, 0}, {0, 3, 0}, {0, 0, -4}, 1, 1, 1);
    vrxtest::ExpectNear(s.Axes()[0], 1, 0, 0);
    vrxtest::ExpectNear(s.Axes()[2], 0, 0, 1);
    Box<double> z(vec3<double>{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1, 1);
    vrxtest::ExpectNear(z.Axes()[2], 0, 0, 0);
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->GeomLOD(0);
    ListOfInts counts;
    d.ActiveSamplingCount(counts, ctx);
    ASSERT_EQ(counts.Count(), 3);
    EXPECT_EQ(counts[2], 4);
    EXPECT_EQ(d.GetInterface(ASolid<float>::InterfaceID()), static_cast<IBaseInterface*>(&d));
}

TEST(Box, SamplesSixFacesAndCurves) {
    Box<float> d;
    d.Center({5, 0, 0});
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    ListOfInts counts;
    d.ActiveSamplingCount(counts, nullptr);
    ASSERT_TRUE(d.SamplePoints(&vb, &ib, counts, nullptr));
    ASSERT_EQ(vb.Count(), 96);
    vrxtest::ExpectIndicesBelow(ib, vb.Count());
    EXPECT_EQ(ib.Count(), 6 * 9 * 6);
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2;
        const float sign = f % 2 ? -1.0f : 1.0f;
        for (int i = 0; i < 16; ++i) {
            const auto p = vb.At(f * 16 + i), n = vb.normals[f * 16 + i];
            EXPECT_NEAR((&p.x)[axis], sign, 1e-6) << f;  // relative to the centre
            EXPECT_NEAR((&n.x)[axis], sign, 1e-6) << f;
        }
    }
    AutoPtr<ListOfCurves<float>> curves(new ListOfCurves<float>());
    d.GetSampleCurves(*curves, 0);
    d.GetSampleCurves(*curves, 0);
    EXPECT_EQ(curves->Count(), 8);
}

TEST(Box, ModelMatrix) {
    AutoPtr<Box<float>> unit(new Box<float>());
    AutoPtr<Box<float>> b(new Box<float>(vec3<float>{4, 5, 6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 2, 3, 4));
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->Offset({1, 1, 1});
    ctx->mOffsetActive = true;
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    b->RealizeModelMatrix(m, unit, ctx);
    EXPECT_EQ(m->mMatrix[0], 2.0f);
    EXPECT_EQ(m->mMatrix[5], 3.0f);
    EXPECT_EQ(m->mMatrix[10], 4.0f);
    EXPECT_EQ(m->mMatrix[12], 3.0f);
    EXPECT_EQ(m->mMatrix[14], 5.0f);
    b->RealizeModelMatrix(m, nullptr, ctx);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    EXPECT_EQ(m->mMatrix[12], 0.0f);
}

TEST(Box, RayTests) {
    Box<float> d;
    float t0 = 0, t1 = 0;
    EXPECT_TRUE(d.Intersect(Ray<float>(vec3<float>{-5, 0, 0}, {1, 0, 0}), t0, t1));
    EXPECT_FLOAT_EQ(t0, 4);
    EXPECT_FLOAT_EQ(t1, 6);
    EXPECT_TRUE(d.Intersect(Ray<float>(vec3<float>{0, 0, 0}, {1, 0, 0}), t0, t1));
    EXPECT_FLOAT_EQ(t0, -1);
    EXPECT_FALSE(d.Intersect(Ray<float>(vec3<float>{5, 0, 0}, {1, 0, 0}), t0, t1));
    EXPECT_FALSE(d.Intersect(Ray<float>(vec3<float>{-5, 2, 0}, {1, 0, 0}), t0, t1));
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int i = 0; i < 300; ++i) {
        Box<double> b = Turned(u(rng) * 30, {u(rng) / 3, u(rng) / 3, u(rng) / 3}, std::fabs(u(rng)) / 2 + 0.1,
                               std::fabs(u(rng)) / 2 + 0.1, std::fabs(u(rng)) / 2 + 0.1);
        const vec3<double> o{u(rng), u(rng), u(rng)};
        Ray<double> ray(o, vec3<double>{-o.x + u(rng) / 3, -o.y + u(rng) / 3, -o.z + u(rng) / 3});
        double a = 0, c = 0;
        const bool hit = b.Intersect(ray, a, c);
        double lo = 1e30, hi = -1e30;
        for (double t = 0; t < 10; t += 0.002)
            if (InsideBox(b, ray.PointAtDistance(t))) {
                lo = std::fmin(lo, t);
                hi = std::fmax(hi, t);
            }
        if (hi - lo > 0.01) {
            EXPECT_TRUE(hit) << i;
            EXPECT_NEAR(std::fmax(a, 0.0), lo, 0.005) << i;
            EXPECT_NEAR(c, hi, 0.005) << i;
        }
    }
}

TEST(Box, SphereTests) {
    const double c30 = std::cos(3.141592653589793 / 6), s30 = std::sin(3.141592653589793 / 6);
    Box<double> b = Turned(30, {}, 2, 0.5, 0.5);
    EXPECT_TRUE(b.Intersect(Sphere<double>(vec3<double>{1.5 * c30, 1.5 * s30, 0}, 0.1)));
    EXPECT_FALSE(b.Intersect(Sphere<double>(vec3<double>{-1.5 * s30, 1.5 * c30, 0}, 0.1)));
    Box<float> d;
    EXPECT_TRUE(d.ContainedIn(Sphere<float>(vec3<float>{}, 5)));
    EXPECT_TRUE(d.Intersect(Sphere<float>(vec3<float>{}, 1.5f)));
    EXPECT_FALSE(d.ContainedIn(Sphere<float>(vec3<float>{}, 1.5f)));
}

TEST(Box, AxisAlignedBoxTests) {
    Box<double> d;
    EXPECT_TRUE(d.Intersect(SBox3({1, 1, 1}, {2, 2, 2})));
    EXPECT_FALSE(d.Intersect(SBox3({1.01, 1.01, 1.01}, {2, 2, 2})));
    EXPECT_FALSE(Turned(45, {}, 1, 1, 1).Intersect(SBox3({1.2, 1.2, -1}, {2, 2, 1})));
    EXPECT_FALSE(d.Intersect(SBox3()));
    SBox3 same({-1, -1, -1}, {1, 1, 1}), smaller({-1, -1, -1}, {0.999, 1, 1}), empty;
    EXPECT_TRUE(d.ContainedIn(same));
    EXPECT_FALSE(d.ContainedIn(smaller));
    EXPECT_FALSE(d.ContainedIn(empty));
    // Against sampling of the oriented box.
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        const double ax = u(rng), ay = u(rng), az = u(rng);
        Box<double> b(vec3<double>{u(rng) / 2, u(rng) / 2, u(rng) / 2}, {ax, ay, az},
                      {-ay, ax, 0}, {-ax * az, -ay * az, ax * ax + ay * ay}, std::fabs(u(rng)) / 2 + 0.05,
                      std::fabs(u(rng)) / 2 + 0.05, std::fabs(u(rng)) / 2 + 0.05);
        const double x = u(rng), y = u(rng), z = u(rng);
        const SBox3 box({x, y, z}, {x + std::fabs(u(rng)) / 2, y + std::fabs(u(rng)) / 2, z + std::fabs(u(rng)) / 2});
        // Does any sample of the box lie in the AABB?
        bool any = false;
        vec3<double> corner[8];
        ListOfPoints3D<double> cs;
        b.GetVertices(cs);
        for (int k = 0; k < 8; ++k) corner[k] = cs[k];
        const int n = 24;
        for (int a = 0; a <= n && !any; ++a)
            for (int bb = 0; bb <= n && !any; ++bb)
                for (int cc = 0; cc <= n && !any; ++cc) {
                    const double s = double(a) / n, t = double(bb) / n, w = double(cc) / n;
                    vec3<double> p{};
                    for (int k = 0; k < 8; ++k) {
                        const double f = (k == 1 || k == 2 || k == 5 || k == 6 ? s : 1 - s) *
                                         (k == 2 || k == 3 || k == 6 || k == 7 ? t : 1 - t) * (k >= 4 ? w : 1 - w);
                        p.x += f * corner[k].x;
                        p.y += f * corner[k].y;
                        p.z += f * corner[k].z;
                    }
                    any = p.x >= box.mMin.x && p.x <= box.mMax.x && p.y >= box.mMin.y && p.y <= box.mMax.y &&
                          p.z >= box.mMin.z && p.z <= box.mMax.z;
                }
        if (any) {
            EXPECT_TRUE(b.Intersect(box)) << i;
        }
    }
}
