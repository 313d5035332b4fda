// Geometric tools of both precisions and barycentric points.

#include "vrx/objects/primitives/GeometricTools.h"

#include <gtest/gtest.h>

#include "vrx/objects/primitives/Barycentric.h"

using namespace VRX;
using namespace VRX::Objects;

namespace {

template <class T>
class GeometricToolsTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeometricToolsTest, Precisions);

template <class T>
void ExpectNear(const vec3<T>& a, const vec3<T>& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

TYPED_TEST(GeometricToolsTest, ClipLineSegmentFollowsTheLineAndKeepsAWhenParallel) {
    using T = TypeParam;
    const vec3<T> a{0, 0, 0}, b{2, 4, 6};
    vec3<T> out;
    GeometricTools<T>::ClipLineSegment(a, b, 0, T(1), out);
    ExpectNear(out, vec3<T>{1, 2, 3});
    GeometricTools<T>::ClipLineSegment(a, b, 0, T(4), out);
    ExpectNear(out, vec3<T>{4, 8, 12});
    GeometricTools<T>::ClipLineSegment(a, b, 2, T(3), out);
    ExpectNear(out, vec3<T>{1, 2, 3});
    const vec3<T> c{5, 1, 7}, d{9, 1, 2};
    GeometricTools<T>::ClipLineSegment(c, d, 1, T(3), out);
    ExpectNear(out, c);
    GeometricTools<T>::ClipLineSegment(a, b, 3, T(3), out);  // no such axis
    ExpectNear(out, a);
}

TYPED_TEST(GeometricToolsTest, ExtremesOfCylinder) {
    using T = TypeParam;
    struct Case {
        vec3<T> dir, first, second;
    };
    const Case cases[] = {
        {{1, 0, 1}, {-2, 0, -1}, {2, 0, 1}},
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}},
        {{1, 0, -1}, {-2, 0, 1}, {2, 0, -1}},
        {{0, 3, 4}, {0, -2, -1}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        vec3<T> f, s;
        GeometricTools<T>::GetExtremesOfCylinder(T(1), T(2), c.dir, f, s);
        ExpectNear(f, c.first);
        ExpectNear(s, c.second);
    }
}

TYPED_TEST(GeometricToolsTest, SegmentAgainstDisc) {
    using T = TypeParam;
    struct Case {
        vec2<T> p0, p1;
        bool hit;
    };
    const vec2<T> centre{0, 0};
    const Case cases[] = {
        {{0.5, 0}, {5, 0}, true},     // p0 inside, leading away
        {{-5, 0.5}, {5, 0.5}, true},  // passes through, both ends outside
        {{-5, 0}, {-2, 0}, false},    // ends before the disc
        {{2, 0}, {5, 0}, false},      // points away from outside
        {{-5, 2}, {5, 2}, false},     // passes too far
        {{-5, 0}, {-1, 0}, true},     // ends on the rim
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometricTools<T>::LineSegmentCircleIntersect(c.p0, c.p1, centre, T(1)), c.hit)
            << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
}

TYPED_TEST(GeometricToolsTest, SegmentAgainstPlaneIsDirected) {
    using T = TypeParam;
    const vec3<T> n{0, 0, 1}, o{0, 0, 0};
    EXPECT_TRUE(GeometricTools<T>::LineSegmentPlaneIntersect({0, 0, -1}, {0, 0, 1}, n, o));
    EXPECT_FALSE(GeometricTools<T>::LineSegmentPlaneIntersect({0, 0, 1}, {0, 0, -1}, n, o));
    EXPECT_TRUE(GeometricTools<T>::LineSegmentPlaneIntersect({0, 0, 0}, {0, 0, 1}, n, o));
    EXPECT_FALSE(GeometricTools<T>::LineSegmentPlaneIntersect({0, 0, 1}, {0, 0, 2}, n, o));
}

TYPED_TEST(GeometricToolsTest, LineAgainstParallelogram) {
    using T = TypeParam;
    struct Case {
        vec3<T> point, dir;
        bool hit;
    };
    const Case cases[] = {
        {{0.5, 0.5, 5}, {0, 0, 1}, true},   {{0.5, 0.5, 5}, {0, 0, -1}, true},
        {{0.5, 0.5, -5}, {0, 0, 1}, true},  {{1.5, 0.5, 5}, {0, 0, 1}, false},
        {{0.5, 0.5, 5}, {1, 0, 0}, false},  {{0.5, -0.5, 5}, {0, 0, 1}, false},
        {{0, 0, 1}, {0.5, 0.5, -1}, true},  {{1, 1, 3}, {0, 0, 1}, true},
    };
    const vec3<T> corner{0, 0, 0}, e1{1, 0, 0}, e2{0, 1, 0};
    for (const Case& c : cases)
        EXPECT_EQ(GeometricTools<T>::LineParallelogramIntersect(c.point, c.dir, corner, e1, e2), c.hit)
            << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(BaryPointTest, ArithmeticAndStatics) {
    const BaryPoint a{0.25f, 0.5f}, b{0.75f, 0.0f};
    const BaryPoint mid = BaryPoint::Interpolate(a, b, 0.5f);
    const BaryPoint avg = BaryPoint::Average(a, b);
    EXPECT_NEAR(mid.u, avg.u, 1e-7);
    EXPECT_NEAR(mid.v, avg.v, 1e-7);
    EXPECT_EQ(BaryPoint::Interpolate(a, b, 0.0f), a);
    EXPECT_EQ(BaryPoint::Interpolate(a, b, 1.0f), b);
    const BaryPoint ext = BaryPoint::Interpolate(a, b, 2.0f);
    EXPECT_NEAR(ext.u, 1.25f, 1e-6);
    EXPECT_NEAR(ext.v, -0.5f, 1e-6);
    EXPECT_EQ(BaryPoint::Center().u, 0.33333334f);
    EXPECT_EQ(BaryPoint::Center().v, 0.33333334f);
    const BaryVector d = b - a;
    EXPECT_EQ(a + d, b);
    EXPECT_EQ(b - d, a);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(BaryVector::mZero.u, 0.0f);
}

}  // namespace
