// The pairwise intersection tests.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/surfaces/IntersectionTest.h"

using namespace VRX::Objects;
using VRX::vec3;
using IT = IntersectionTest<double>;
using ITf = IntersectionTest<float>;

TEST(IntersectionTest, BoundedPlaneTests) {
    BoundedPlane<double> square;
    EXPECT_FALSE(IT::Intersect(square, Sphere<double>(vec3<double>{0.5, 0.5, 5}, 1)));
    EXPECT_TRUE(IT::Intersect(square, Sphere<double>(vec3<double>{0.5, 0.5, 0.5}, 1)));
    EXPECT_TRUE(IT::Intersect(square, Circle<double>(vec3<double>{0.5, 0.5, 5}, 1, vec3<double>{0, 0, 1})));
    EXPECT_FALSE(IT::Intersect(square, Circle<double>(vec3<double>{3, 0.5, 0}, 1, vec3<double>{0, 0, 1})));
    EXPECT_TRUE(IT::Intersect(square, SBox3({0.5, 0.5, -1}, {2, 2, 1})));
    EXPECT_FALSE(IT::Intersect(square, SBox3({1.5, 0.5, -1}, {2, 2, 1})));
    double t = -1;
    EXPECT_TRUE(IT::Intersect(square, Linear<double>(vec3<double>{0.2, 0.2, 1}, {0, 0, -1}), t));
    EXPECT_DOUBLE_EQ(t, 1);
    // A flat parallelogram gets a defined answer.
    BoundedPlane<double> flat(vec3<double>{}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(IT::Intersect(flat, Sphere<double>(vec3<double>{0.5, 3, 0}, 1)));
    EXPECT_TRUE(IT::Intersect(flat, Sphere<double>(vec3<double>{0.5, 0.5, 0}, 1)));
    // Against dense sampling.
    std::mt19937 rng(71);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 300; ++i) {
        BoundedPlane<double> p(vec3<double>{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                               {u(rng), u(rng), u(rng)}, {0, 0, 0});
        Sphere<double> s(vec3<double>{u(rng), u(rng), u(rng)}, std::fabs(u(rng)));
        double best = 1e30;
        for (int a = 0; a <= 100; ++a)
            for (int b = 0; b <= 100; ++b) {
                const double ss = a / 100.0, tt = b / 100.0;
                const vec3<double> q{p.Origin().x + p.UAxis().x * ss + p.VAxis().x * tt,
                                     p.Origin().y + p.UAxis().y * ss + p.VAxis().y * tt,
                                     p.Origin().z + p.UAxis().z * ss + p.VAxis().z * tt};
                best = std::fmin(best, std::hypot(q.x - s.Center().x, q.y - s.Center().y, q.z - s.Center().z));
            }
        if (best < s.Radius() - 1e-9) {
            EXPECT_TRUE(IT::Intersect(p, s)) << i;
        }
        if (best > s.Radius() + 0.1) {
            EXPECT_FALSE(IT::Intersect(p, s)) << i;
        }
    }
}

TEST(IntersectionTest, BoxesAndRays) {
    Box<double> unit;
    double n = 0, f = 0;
    EXPECT_TRUE(IT::Intersect(unit, Ray<double>(vec3<double>{-5, 0.9, 0}, {1, 0, 0}), n, f));
    EXPECT_DOUBLE_EQ(n, 4);
    EXPECT_DOUBLE_EQ(f, 6);
    EXPECT_FALSE(IT::Intersect(unit, Ray<double>(vec3<double>{-5, 1.1, 0}, {1, 0, 0}), n, f));
    EXPECT_TRUE(IT::Intersect(unit, Ray<double>(vec3<double>{0, 0, 0}, {0, 1, 0}), n, f));
    EXPECT_LT(n, 0);
    EXPECT_TRUE(IT::Intersect(unit, SBox3()));
    Box<double> away(vec3<double>{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
    EXPECT_FALSE(IT::Intersect(away, SBox3()));
    EXPECT_TRUE(IT::Intersect(SBox3({-1, -1, -1}, {1, 1, 1}), Sphere<double>(vec3<double>{2, 0, 0}, 1)));
    EXPECT_FALSE(IT::Intersect(SBox3(), Sphere<double>(vec3<double>{}, 1)));
    EXPECT_TRUE(IT::Intersect(unit, Sphere<double>(vec3<double>{1.5, 0, 0}, 0.6)));
}

TEST(IntersectionTest, CircleSphereAndArcCodes) {
    const vec3<double> z{0, 0, 1};
    EXPECT_EQ(IT::Intersect(Sphere<double>(vec3<double>{}, 2), Sphere<double>(vec3<double>{}, 2)), 3);
    EXPECT_EQ(IT::IntersectOnOnePlane(Circle<double>(vec3<double>{}, 2, z), Circle<double>(vec3<double>{}, 2, z)), 2);
    struct Case {
        double d;
        int code;
    } cases[] = {{1, 3}, {5, 0}, {3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(IT::IntersectOnOnePlane(Circle<double>(vec3<double>{}, 1, z), Circle<double>(vec3<double>{c.d, 0, 0}, 3, z)),
                  c.code)
            << c.d;
    const double halfPi = 1.5707963267948966;
    CircleArc<double> arc(vec3<double>{}, vec3<double>{1, 0, 0}, z, 1.0, 0.0, halfPi);
    EXPECT_EQ(IT::IntersectOnOnePlane(Circle<double>(vec3<double>{1, 0, 0}, 0.5, z), arc), 1);
    EXPECT_EQ(IT::IntersectOnOnePlane(Circle<double>(vec3<double>{-1, 0, 0}, 0.5, z), arc), 0);
    EXPECT_EQ(IT::IntersectOnOnePlane(Circle<double>(vec3<double>{}, 5, z), arc), 2);
    EXPECT_EQ(IT::Intersect(arc, Sphere<double>(vec3<double>{}, 5)), 2);
    EXPECT_EQ(IT::Intersect(arc, Sphere<double>(vec3<double>{0, 0, 3}, 1)), 0);
    EXPECT_EQ(IT::Intersect(arc, Sphere<double>(vec3<double>{1, 0, 0.1}, 0.5)), 1);
    EXPECT_EQ(IT::Intersect(Circle<double>(vec3<double>{}, 1, z), Sphere<double>(vec3<double>{}, 5)), 3);
    // Tangent circles (acos arguments at +-1) give a defined code.
    const int code = IT::IntersectOnOnePlane(Circle<double>(vec3<double>{2, 0, 0}, 1, z), arc);
    EXPECT_TRUE(code >= 0 && code <= 2);
}

TEST(IntersectionTest, CylindersConesAndTori) {
    Cylinder<double> c(vec3<double>{0, 0, -1}, {0, 0, 1}, 2, 1);
    double n = 0, f = 0;
    EXPECT_TRUE(IT::Intersect(c, Ray<double>(vec3<double>{5, 0, 0}, {-1, 0, 0}), n, f));
    EXPECT_DOUBLE_EQ(n, 4);
    EXPECT_TRUE(IT::Intersect(c, Sphere<double>(vec3<double>{1.5, 0, 0}, 0.6)));
    // The plane test ignores the cylinder's placement.
    Cylinder<double> moved(vec3<double>{50, 50, 50}, {1, 0, 0}, 2, 1);
    XPlane<double> p(0, 0, 1, -0.5);
    EXPECT_EQ(IT::Intersect(c, p), IT::Intersect(moved, p));
    EXPECT_TRUE(IT::Intersect(c, p));
    TruncatedCone<double> cone(1, 2, 1, {0, 0, 1}, {0, 0, 0});
    EXPECT_TRUE(IT::Intersect(Sphere<double>(vec3<double>{0, 0, 2}, 1), cone));
    EXPECT_TRUE(IT::Intersect(Ray<double>(vec3<double>{0, 0, -3}, {0, 0, 1}), cone, n, f));
    EXPECT_NEAR(n, 3, 1e-9);
    Torus<double> torus(vec3<double>{}, 3, 1);
    EXPECT_TRUE(IT::Intersect(Sphere<double>(vec3<double>{3, 0, 1.4}, 0.5), torus));
    EXPECT_TRUE(IT::Intersect(Sphere<double>(vec3<double>{}, 1), XPlane<double>(0, 0, 1, -1)));
}

TEST(IntersectionTest, LinesAgainstPlanes) {
    XPlane<float> z1(0, 0, 1, -1);
    float t = -7;
    EXPECT_TRUE(ITf::Intersect(Ray<float>(vec3<float>{0, 0, 0}, {0, 0, 1}), z1, t));
    EXPECT_FLOAT_EQ(t, 1);
    t = -7;
    EXPECT_FALSE(ITf::Intersect(Ray<float>(vec3<float>{0, 0, 2}, {0, 0, 1}), z1, t));
    EXPECT_EQ(t, -7);
    // Lying in the plane: false, t untouched.
    EXPECT_FALSE(ITf::Intersect(XLine<float>(vec3<float>{0, 0, 1}, {1, 0, 0}), z1, t));
    EXPECT_EQ(t, -7);
    EXPECT_TRUE(ITf::Intersect(Linear<float>(vec3<float>{0, 0, 2}, {0, 0, 1}), z1, t));
    EXPECT_FLOAT_EQ(t, -1);
    XPlaneSet<float> six(6, nullptr);
    for (int i = 0; i < 6; ++i) six.Plane(i).Set(1, 0, 0, 10);
    six.Plane(5).Set(-1, 0, 0, -20);  // the sixth would exclude everything
    float n = 0, f = 0;
    EXPECT_TRUE(ITf::Intersect(Ray<float>(vec3<float>{0, 0, 0}, {1, 0, 0}), six, n, f));
    // The three-plane set: unused default slots do not clip.
    XPlaneSet<float> three(3, nullptr);
    three.Plane(0).Set(1, 0, 0, -1);
    three.Plane(1).Set(-1, 0, 0, 3);
    three.Plane(2).Set(0, 1, 0, 5);
    EXPECT_TRUE(ITf::Intersect(XLine<float>(vec3<float>{0, 0, 0}, {1, 0, 0}), three, n, f));
    EXPECT_FLOAT_EQ(n, 1);
    EXPECT_FLOAT_EQ(f, 3);
    EXPECT_FALSE(ITf::Intersect(Ray<float>(vec3<float>{5, 0, 0}, {1, 0, 0}), three, n, f));
    EXPECT_TRUE(ITf::Intersect(SBox3({-1, -1, -1}, {1, 1, 1}), XPlane<float>(0, 0, 1, 0)));
    EXPECT_FALSE(ITf::Intersect(SBox3({-1, -1, 0}, {1, 1, 1}), XPlane<float>(0, 0, 1, 0)));
}
