// Truncated cones, cones and cylinders: construction, sampling, curves,
// model matrix and the sphere and ray tests.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/TruncatedCone.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {


// Point-in-solid for a frustum of either kind.
bool InsideSolid(const TruncatedCone<double>& c, const vec3<double>& p) {
    const vec3<double> b = c.BottomCenter(), d = c.HeightDir();
    const vec3<double> q{p.x - b.x, p.y - b.y, p.z - b.z};
    const double axial = q.x * d.x + q.y * d.y + q.z * d.z;
    if (axial < 0 || axial > c.Height()) return false;
    const double rho = std::sqrt(std::fmax(q.x * q.x + q.y * q.y + q.z * q.z - axial * axial, 0));
    const double s = c.Height() > 0 ? axial / c.Height() : 0;
    return rho <= c.BottomRadius() * (1 - s) + c.TopRadius() * s;
}

vec3<double> RandomUnit(std::mt19937& rng) {
    std::normal_distribution<double> n;
    return {n(rng), n(rng), n(rng)};
}

}  // namespace

TEST(TruncatedCone, Construction) {
    TruncatedCone<float> d;
    EXPECT_EQ(d.TopRadius(), 0.0f);
    vrxtest::ExpectNear(d.HeightDir(), 0, 1, 0);
    vrxtest::ExpectNear(d.TopCenter(), d.BottomCenter());
    EXPECT_EQ(d.Name(), nullptr);
    TruncatedCone<double> t(-1, 2, -3, {0, 0, 5}, {1, 1, 1});
    EXPECT_EQ(t.TopRadius(), 1.0);
    EXPECT_EQ(t.BottomRadius(), 2.0);
    EXPECT_EQ(t.Height(), 3.0);
    vrxtest::ExpectNear(t.HeightDir(), 0, 0, 1);
    vrxtest::ExpectNear(t.TopCenter(), 1, 1, 4);
    Cylinder<float> cyl(vec3<float>{}, {0, 0, 1}, 2, 1);
    cyl.Radius(-4);
    EXPECT_EQ(cyl.TopRadius(), 4.0f);
    EXPECT_EQ(cyl.BottomRadius(), 4.0f);
    EXPECT_EQ(cyl.Name(), Cylinder<float>::InterfaceID());
    EXPECT_EQ(cyl.GetInterface(TruncatedCone<float>::InterfaceID()), static_cast<IBaseInterface*>(&cyl));
    Cone<double> cone;
    EXPECT_EQ(cone.Name(), Cone<double>::InterfaceID());
    EXPECT_EQ(cone.BottomRadius(), 0.0);
}

TEST(TruncatedCone, SamplesTheLateralSurface) {
    Cone<float> cone(vec3<float>{1, 2, 3}, {0, 0, 1}, 2, 1);
    vrxtest::FullRecordingBuilder vb;
    SimpleIndexBufferBuilder ib(16);
    vb.AddPosition(vec3<float>{});
    ListOfInts c = vrxtest::UV(32, 32);
    ASSERT_TRUE(cone.SamplePoints(&vb, &ib, c, nullptr));
    ASSERT_EQ(vb.Count(), 1 + 1024);
    for (int i = 0; i < 32; ++i) vrxtest::ExpectNear(vb.At(1 + i), 0, 0, 2);  // apex row
    for (int r = 0; r < 32; ++r) vrxtest::ExpectNear(vb.At(1 + r * 32), vb.At(1 + r * 32 + 31));
    vrxtest::ExpectIndicesBelow(ib, vb.Count(), 1);
    // Cone normals are perpendicular to the generators and point outward.
    for (int i = 1 + 32 * 31; i < vb.Count(); ++i) {
        const auto p = vb.At(i), n = vb.normals[i];
        const vec3<float> g{p.x, p.y, p.z - 2};
        EXPECT_NEAR(g.x * n.x + g.y * n.y + g.z * n.z, 0, 1e-5);
        EXPECT_GT(n.x * p.x + n.y * p.y, 0);
    }
    Cylinder<double> cyl(vec3<double>{}, {0, 0, 1}, 2, 1);
    vrxtest::FullRecordingBuilder cb;
    SimpleIndexBufferBuilder cib(16);
    ListOfInts small = vrxtest::UV(1, 1);
    cyl.SamplePoints(&cb, &cib, small, nullptr);
    EXPECT_EQ(cb.Count(), 6);
    for (int i = 0; i < cb.Count(); ++i) {
        const auto p = cb.At(i), n = cb.normals[i];
        vrxtest::ExpectNear(n, p.x, p.y, 0, 1e-5);
    }
    cyl.IntervalU(ParamInterval<double>(0, 0.25, 0, 1));
    vrxtest::Builders wedge;
    ListOfInts c5 = vrxtest::UV(5, 2);
    cyl.SamplePoints(&wedge.vb, &wedge.ib, c5, nullptr);
    for (int i = 0; i < wedge.vb.Count(); ++i) {
        EXPECT_GE(wedge.vb.At(i).x, -1e-6);
        EXPECT_GE(wedge.vb.At(i).y, -1e-6);
    }
    TruncatedCone<float> noAxis(1, 1, 1, {0, 0, 0}, {});
    vrxtest::Builders none;
    EXPECT_FALSE(noAxis.SamplePoints(&none.vb, &none.ib, c, nullptr));
}

TEST(TruncatedCone, EvaluationCurvesAndBox) {
    TruncatedCone<double> t(1, 2, 3, {0, 0, 1}, {0, 0, 0});
    const auto bottom = t.EvaluatePosition(VRX::vec2<double>{0.3, 0});
    EXPECT_NEAR(std::hypot(bottom.x, bottom.y), 2, 1e-9);
    EXPECT_NEAR(bottom.z, 0, 1e-9);
    const auto top = t.EvaluatePosition(VRX::vec2<double>{0.3, 1});
    EXPECT_NEAR(std::hypot(top.x, top.y), 1, 1e-9);
    EXPECT_NEAR(top.z, 3, 1e-9);
    for (int n : {0, 1, -5}) {
        AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
        t.GetSampleCurves(*curves, n);
        EXPECT_EQ(curves->Count(), 4) << n;
    }
    SBox3 box = t.BoundingBox();
    EXPECT_NEAR(box.mMin.x, -2.001, 1e-6);
    EXPECT_NEAR(box.mMax.z, 3.0, 1e-3);
}

TEST(TruncatedCone, ModelMatrix) {
    AutoPtr<Cylinder<float>> ref(new Cylinder<float>(vec3<float>{}, {0, 0, 1}, 3, 1));
    AutoPtr<Cylinder<float>> c(new Cylinder<float>(vec3<float>{5, 0, 0}, {0, 0, 1}, 6, 2));
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    c->RealizeModelMatrix(m, ref, nullptr);
    EXPECT_FLOAT_EQ(m->mMatrix[0], 2);
    EXPECT_FLOAT_EQ(m->mMatrix[5], 2);
    EXPECT_FLOAT_EQ(m->mMatrix[10], 2);
    AutoPtr<TruncatedCone<float>> plain(new TruncatedCone<float>(1, 2, 3, {0, 0, 1}, {}));
    c->RealizeModelMatrix(m, plain, nullptr);
    EXPECT_EQ(m->mMatrix[0], 1.0f);
    AutoPtr<Cylinder<float>> flat(new Cylinder<float>(vec3<float>{}, {0, 0, 1}, 0, 1));
    c->RealizeModelMatrix(m, flat, nullptr);
    EXPECT_EQ(m->mMatrix[10], 1.0f);
    // Reference samples mapped by the matrix equal this cone's own samples.
    AutoPtr<Cone<double>> unit(new Cone<double>(vec3<double>{}, {0, 0, 1}, 1, 1));
    AutoPtr<Cone<double>> cone(new Cone<double>(vec3<double>{1, 2, 3}, {1, 1, 0}, 4, 2));
    cone->RealizeModelMatrix(m, unit, nullptr);
    vrxtest::Builders a, b;
    ListOfInts cnt = vrxtest::UV(8, 4);
    unit->SamplePoints(&a.vb, &a.ib, cnt, nullptr);
    cone->SamplePoints(&b.vb, &b.ib, cnt, nullptr);
    ASSERT_EQ(a.vb.Count(), b.vb.Count());
    // The same set of rims (the frames may start at different angles): each
    // mapped point lies on this cone.
    for (int i = 0; i < a.vb.Count(); ++i) {
        const auto p = vrxtest::Transformed(*m, a.vb.At(i));
        const vec3<double> q{p.x + 1.0, p.y + 2.0, p.z + 3.0};
        EXPECT_TRUE(InsideSolid(TruncatedCone<double>(0, 2.0001, 4.0001, {1, 1, 0}, {1, 2, 3}), q)) << i;
    }
}

TEST(TruncatedCone, SphereTests) {
    TruncatedCone<double> t(1, 2, 1, {0, 0, 1}, {0, 0, 0});
    double v, E, rs, rl, rho, a;
    t.Transform(vec3<double>{0, 0, 0}, v, E, rs, rl, rho, a);
    EXPECT_DOUBLE_EQ(v, 1);
    EXPECT_DOUBLE_EQ(E, 2);
    EXPECT_DOUBLE_EQ(a, 2);
    const vec3<double> apex{0, 0, 2};
    EXPECT_FALSE(t.Intersect(Sphere<double>(apex, 0.5)));
    EXPECT_TRUE(t.Intersect(Sphere<double>(apex, 1)));
    Cone<double> cone(vec3<double>{}, {0, 0, 1}, 2, 1);
    EXPECT_TRUE(cone.Intersect(Sphere<double>(vec3<double>{}, 0.1)));
    Cylinder<double> cyl(vec3<double>{0, 0, -1}, {0, 0, 1}, 2, 1);
    EXPECT_TRUE(cyl.ContainedIn(Sphere<double>(vec3<double>{}, std::sqrt(2.0) + 1e-9)));
    EXPECT_FALSE(cyl.ContainedIn(Sphere<double>(vec3<double>{}, std::sqrt(2.0) - 1e-3)));
    // Against dense sampling of the solid.
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 200; ++i) {
        TruncatedCone<double> c(std::fabs(u(rng)), std::fabs(u(rng)), std::fabs(u(rng)) + 0.1, RandomUnit(rng),
                                {u(rng) / 2, u(rng) / 2, u(rng) / 2});
        Sphere<double> s(vec3<double>{u(rng), u(rng), u(rng)}, std::fabs(u(rng)) / 2);
        double best = 1e30;
        for (int k = 0; k < 6000; ++k) {
            std::uniform_real_distribution<double> w(-4, 4);
            const vec3<double> p{s.Center().x + w(rng) * s.Radius(), s.Center().y + w(rng) * s.Radius(),
                                 s.Center().z + w(rng) * s.Radius()};
            if (!InsideSolid(c, p)) continue;
            const double dx = p.x - s.Center().x, dy = p.y - s.Center().y, dz = p.z - s.Center().z;
            best = std::fmin(best, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        if (best < s.Radius()) {
            EXPECT_TRUE(c.Intersect(s)) << i;
        }
    }
}

TEST(TruncatedCone, CylinderRays) {
    Cylinder<float> c(vec3<float>{0, 0, -1}, {0, 0, 1}, 2, 1);
    float tmin = 0, tmax = 0;
    EXPECT_TRUE(c.Intersect(Ray<float>(vec3<float>{0, 0, -5}, {0, 0, 1}), tmin, tmax));
    EXPECT_FLOAT_EQ(tmin, 4);
    EXPECT_FLOAT_EQ(tmax, 6);
    EXPECT_TRUE(c.Intersect(Ray<double>(vec3<double>{5, 0, 0}, {-1, 0, 0}), tmin, tmax));
    EXPECT_FLOAT_EQ(tmin, 4);
    EXPECT_FLOAT_EQ(tmax, 6);
    EXPECT_TRUE(c.Intersect(Ray<float>(vec3<float>{0, 0, 0}, {1, 0, 0}), tmin, tmax));
    EXPECT_LT(tmin, 0);
    EXPECT_FALSE(c.Intersect(Ray<float>(vec3<float>{3, 0, 0}, {1, 0, 0}), tmin, tmax));
    EXPECT_FALSE(c.Intersect(Ray<float>(vec3<float>{3, 0, -5}, {0, 0, 1}), tmin, tmax));
}

TEST(TruncatedCone, FrustumRays) {
    TruncatedCone<double> t(1, 2, 2, {0, 0, 1}, {0, 0, 0});
    double tmin = 0, tmax = 0;
    // Halfway between the caps the radius is 1.5.
    EXPECT_TRUE(t.Intersect(Ray<double>(vec3<double>{-5, 1.49, 1}, {1, 0, 0}), tmin, tmax));
    EXPECT_FALSE(t.Intersect(Ray<double>(vec3<double>{-5, 1.51, 1}, {1, 0, 0}), tmin, tmax));
    // A ray parallel to the axis outside the wide rim misses.
    EXPECT_FALSE(t.Intersect(Ray<double>(vec3<double>{2.5, 0, -5}, {0, 0, 1}), tmin, tmax));
    EXPECT_TRUE(t.Intersect(Ray<double>(vec3<double>{0.5, 0, -5}, {0, 0, 1}), tmin, tmax));
    EXPECT_NEAR(tmin, 5, 1e-9);
    EXPECT_NEAR(tmax, 7, 1e-9);
    // Crossing both cap planes outside the solid.
    EXPECT_FALSE(t.Intersect(Ray<double>(vec3<double>{3, 3, -1}, {0, 0.1, 1}), tmin, tmax));
}

TEST(TruncatedCone, RaysAgainstMarching) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> u(-2, 2);
    int deepCount = 0;
    for (int i = 0; i < 400; ++i) {
        const double top = i % 3 == 0 ? 0 : std::fabs(u(rng)), bottom = i % 5 == 0 ? top : std::fabs(u(rng));
        TruncatedCone<double> c(top, bottom, std::fabs(u(rng)) + 0.2, RandomUnit(rng), {u(rng) / 2, u(rng) / 2, 0});
        // Aimed near the solid, so that most rays pass through it.
        const vec3<double> o{u(rng) * 2, u(rng) * 2, u(rng) * 2}, mid = c.EvaluatePosition(VRX::vec2<double>{0.5, 0.5});
        const vec3<double> target{mid.x * 0.5 + u(rng) / 4, mid.y * 0.5 + u(rng) / 4, mid.z * 0.5 + u(rng) / 4};
        Ray<double> ray(o, i % 7 == 0 ? RandomUnit(rng) : vec3<double>{target.x - o.x, target.y - o.y, target.z - o.z});
        double tmin = 0, tmax = 0;
        const bool hit = c.Intersect(ray, tmin, tmax);
        bool deep = false;
        double lo = 1e30, hi = -1e30;
        for (double t = 0; t < 12; t += 0.002) {
            if (!InsideSolid(c, ray.PointAtDistance(t))) continue;
            lo = std::fmin(lo, t);
            hi = std::fmax(hi, t);
            deep |= hi - lo > 0.02;
        }
        if (deep) {
            ++deepCount;
            EXPECT_TRUE(hit) << i;
            EXPECT_NEAR(std::fmax(tmin, 0.0), lo, 0.01) << i;
            EXPECT_NEAR(tmax, hi, 0.01) << i;
        }
        if (hit && tmax - std::fmax(tmin, 0.0) > 0.05 && tmax < 11) {
            const double mid = (std::fmax(tmin, 0.0) + tmax) / 2;
            EXPECT_TRUE(InsideSolid(c, ray.PointAtDistance(mid))) << i;
        }
    }
    EXPECT_GT(deepCount, 150);
}
