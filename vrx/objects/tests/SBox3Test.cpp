// Axis-aligned boxes: emptiness, growth, comparisons, plane tests and
// transformation, with property checks against corner oracles.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/primitives/SBox3.h"

using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

namespace {

SBox3 Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return SBox3({x0, y0, z0}, {x1, y1, z1});
}

void ExpectBox(const SBox3& b, double x0, double y0, double z0, double x1, double y1, double z1) {
    EXPECT_DOUBLE_EQ(b.mMin.x, x0);
    EXPECT_DOUBLE_EQ(b.mMin.y, y0);
    EXPECT_DOUBLE_EQ(b.mMin.z, z0);
    EXPECT_DOUBLE_EQ(b.mMax.x, x1);
    EXPECT_DOUBLE_EQ(b.mMax.y, y1);
    EXPECT_DOUBLE_EQ(b.mMax.z, z1);
}

}  // namespace

TEST(SBox3, EmptyBoxAnswersNeutralValues) {
    SBox3 e;
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.mRadius, -1.0);
    EXPECT_EQ(e.mReserved, 0u);
    EXPECT_EQ(e.Volume(), 0.0);
    EXPECT_EQ(e.SurfaceArea(), 0.0);
    EXPECT_EQ(e.LengthByAxis(1), 0.0);
    EXPECT_EQ(e.LengthByAxis(7), 0.0);  // no message for an empty box
    EXPECT_EQ(e.LongestAxis(), 0);
    EXPECT_EQ(e.ShortestAxis(), 0);
    vec3<int> order{9, 9, 9};
    e.AxisByLength(order);
    EXPECT_EQ(order.x, 0);
    EXPECT_EQ(order.y, 1);
    EXPECT_EQ(order.z, 2);
    const SBox3 valid = Box(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(e.Intersects(valid));
    EXPECT_EQ(e.CompareBox(valid), 0);
    EXPECT_EQ(e.PlaneCompare(valid), 63);
    EXPECT_EQ(valid.PlaneCompare(e), 0);
    const vec4<double> p = e.PlaneByAxis(0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.w, 0.0);
    // Only x decides: a minimum x of 1e30 with any other maximum is valid.
    SBox3 odd = Box(1e30, 0, 0, 2e30, 1, 1);
    EXPECT_FALSE(odd.IsEmpty());
    VBox3 vodd({1e30, 0, 0}, {2e30, 1, 1});
    EXPECT_TRUE(vodd.IsEmpty());
}

TEST(SBox3, IncludeBoxCopiesIntoEmptyThenWidensByMargin) {
    SBox3 acc;
    SBox3 b = Box(0, 0, 0, 1, 2, 3);
    b.mReserved = 0;
    b.ValidateSphere();
    acc.IncludeBox(b);
    ExpectBox(acc, 0, 0, 0, 1, 2, 3);
    EXPECT_EQ(acc.mRadius, b.mRadius);  // whole copy, radius included
    acc.IncludeBox(b);
    ExpectBox(acc, -0.001, -0.001, -0.001, 1.001, 2.001, 3.001);
    EXPECT_EQ(acc.mRadius, -1.0);
    SBox3 before = acc;
    before.ValidateSphere();
    before.IncludeBox(SBox3());
    ExpectBox(before, -0.001, -0.001, -0.001, 1.001, 2.001, 3.001);
    EXPECT_EQ(before.mRadius, -1.0);
    acc.IncludeBox(acc);  // self inclusion is harmless
}

TEST(SBox3, IncludePointsFloatComparesInSinglePrecision) {
    SBox3 b;
    const vec3<float> p{0.1f, 0.1f, 0.1f};
    b.IncludePoints(1, &p);
    EXPECT_EQ(b.mMin.x, 0.10000000149011612);
    EXPECT_EQ(b.mMax.z, 0.10000000149011612);
    SBox3 none;
    none.FromPoints<float>(0, nullptr);
    EXPECT_TRUE(none.IsEmpty());
    // A NaN point beats no sentinel: the box stays empty, not 1e30-ish.
    const vec3<float> nan{NAN, NAN, NAN};
    SBox3 n;
    n.IncludePoints(1, &nan);
    EXPECT_TRUE(n.IsEmpty());
    const vec3<double> dp[2] = {{1, -2, 3}, {-1, 5, 0}};
    SBox3 d;
    d.FromPoints(2, dp);
    ExpectBox(d, -1, -2, 0, 1, 5, 3);
}

TEST(SBox3, CompareAndIntersectTable) {
    const SBox3 a = Box(0, 0, 0, 2, 2, 2);
    struct Case {
        SBox3 other;
        bool intersects;
        int compare;
    } cases[] = {
        {Box(2, 0, 0, 3, 2, 2), true, 0},          // shares a face only
        {Box(0, 0, 0, 2, 2, 2), true, -1},         // itself
        {Box(0.5, 0.5, 0.5, 1, 1, 1), true, -1},   // inside
        {Box(-1, -1, -1, 3, 3, 3), true, 1},       // contains a
        {Box(1, 1, 1, 3, 3, 3), true, 1},          // overlaps
        {Box(5, 5, 5, 6, 6, 6), false, 0},         // apart
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.Intersects(c.other), c.intersects);
        EXPECT_EQ(a.CompareBox(c.other), c.compare);
    }
    EXPECT_EQ(Box(0.5, 0.5, 0.5, 1, 1, 1).PlaneCompare(a), 63);
    EXPECT_EQ(Box(-1, 0.5, 0.5, 1, 1, 3).PlaneCompare(a), 2 | 4 | 8 | 16);
}

TEST(SBox3, AxesLengthsAndSlabs) {
    SBox3 b = Box(0, 0, 0, 3, 1, 2);
    vec3<int> o;
    b.AxisByLength(o);
    EXPECT_EQ(o.x, 1);
    EXPECT_EQ(o.y, 2);
    EXPECT_EQ(o.z, 0);
    EXPECT_EQ(b.LongestAxis(), 0);
    EXPECT_EQ(b.ShortestAxis(), 1);
    Box(0, 0, 0, 1, 1, 1).AxisByLength(o);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 1);
    EXPECT_EQ(o.z, 2);
    EXPECT_EQ(b.SurfaceArea(), 2.0 * (3 + 6 + 2));
    EXPECT_EQ(b.Volume(), 6.0);
    vrxtest::RecordingErrorHandler errors;
    EXPECT_EQ(b.LengthByAxis(3), 0.0);
    const vec2<double> s = b.Slab(5);
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(errors.Count(L"axis index out of range"), 2);
    const vec2<double> s0 = b.Slab(0);
    EXPECT_EQ(s0.x, -0.0);
    EXPECT_EQ(s0.y, -3.0);
    SBox3 t = Box(0.1, 0, 0, 1, 1, 1);
    vec2<float> fs;
    t.Slab(0, fs);
    EXPECT_EQ(fs.x, -0.1f);
}

TEST(SBox3, CornersAndPlanes) {
    const SBox3 b = Box(0, 0, 0, 2, 2, 2);
    vrxtest::RecordingErrorHandler errors;
    const vec3<double> c5 = b[5];
    EXPECT_EQ(c5.x, 2.0);
    EXPECT_EQ(c5.y, 0.0);
    EXPECT_EQ(c5.z, 2.0);
    const vec3<double> bad = b[8];
    EXPECT_EQ(bad.x, 0.0);
    vec3<float> out{7, 7, 7};
    b.Corner(-1, out);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(errors.Count(L"box index out of range"), 2);
    vec3<double> pts[8];
    b.ToPoints(pts);
    EXPECT_EQ(pts[7].z, 2.0);
    const vec4<double> p3 = b.PlaneByAxis(3);
    EXPECT_EQ(p3.x, -1.0);
    EXPECT_EQ(p3.w, 2.0);
    EXPECT_EQ(p3.x * 2 + p3.w, 0.0);   // (2, 1, 1) lies on it
    EXPECT_EQ(p3.x * 1 + p3.w, 1.0);   // the centre at distance 1
    EXPECT_EQ(b.PlaneByAxis(6).x, 0.0);
    EXPECT_EQ(b.ComparePoint(vec3<double>{0, 0, 0}), 1);
    EXPECT_EQ(b.ComparePoint(vec3<double>{1, 1, 1}), -1);
    EXPECT_EQ(b.ComparePoint(vec3<double>{2.0000001, 1, 1}), 0);
    EXPECT_TRUE(b.IsPointInEnlargedBox(vec3<float>{2.05f, 1, 1}, 0.1));
    EXPECT_FALSE(SBox3().IsPointInEnlargedBox(vec3<float>{0, 0, 0}, 1e40));
}

TEST(SBox3, PlaneTestsShareOneCode) {
    SBox3 b = Box(0, 0, 0, 2, 2, 2);
    const double r = std::sqrt(3.0);
    EXPECT_EQ(b.ComparePlaneSphere(vec4<double>{1, 0, 0, -1}), 1);  // through the centre
    EXPECT_DOUBLE_EQ(b.mRadius, r);                                 // cached
    EXPECT_EQ(b.ComparePlaneSphere(vec4<double>{1, 0, 0, -1 + r}), 1);
    EXPECT_EQ(b.ComparePlaneSphere(vec4<double>{1, 0, 0, 5}), -1);
    EXPECT_EQ(b.ComparePlaneSphere(vec4<float>{1, 0, 0, -5}), 0);
    EXPECT_EQ(b.ComparePlane(vec4<double>{1, 0, 0, 0}), -1);   // face on the plane counts as in front
    EXPECT_EQ(b.ComparePlane(vec4<double>{-1, 0, 0, 0}), 1);
    EXPECT_EQ(b.ComparePlane(vec4<float>{1, 0, 0, -3}), 0);
    SBox3 e;
    EXPECT_EQ(e.ComparePlane(vec4<double>{1, 0, 0, 0}), 0);
    EXPECT_EQ(e.ComparePlaneSphere(vec4<double>{1, 0, 0, 0}), 0);
}

TEST(SBox3, ComparePlaneAgreesWithAllCornerOracle) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int k = 0; k < 500; ++k) {
        const double x0 = u(rng), y0 = u(rng), z0 = u(rng);
        SBox3 b = Box(x0, y0, z0, x0 + std::fabs(u(rng)), y0 + std::fabs(u(rng)), z0 + std::fabs(u(rng)));
        vec4<double> pl{u(rng), u(rng), u(rng), u(rng)};
        const double len = std::sqrt(pl.x * pl.x + pl.y * pl.y + pl.z * pl.z);
        pl = {pl.x / len, pl.y / len, pl.z / len, pl.w / len};  // the sphere test needs a unit normal
        int front = 0, behind = 0;
        for (int i = 0; i < 8; ++i) {
            const vec3<double> c = b[i];
            (pl.x * c.x + pl.y * c.y + pl.z * c.z + pl.w < 0 ? behind : front)++;
        }
        const int expected = front && behind ? 1 : (front ? -1 : 0);
        ASSERT_EQ(b.ComparePlane(pl), expected);
        // For a unit normal the sphere test never claims a side the box does not lie on.
        const int sphere = b.ComparePlaneSphere(pl);
        if (sphere != 1) {
            ASSERT_EQ(sphere, expected);
        }
    }
}

TEST(SBox3, ScaleNormalizeEnlargeTranslate) {
    SBox3 b = Box(0, 0, 0, 2, 4, 6);
    b.Scale(-1);
    EXPECT_GT(b.mMin.x, b.mMax.x);
    b.Normalize();
    ExpectBox(b, 0, 0, 0, 2, 4, 6);
    b.Scale(2, EBoxPlanes(kBoxMaxX));
    ExpectBox(b, 0, 0, 0, 3, 4, 6);
    b.ValidateSphere();
    b.Scale(1, EBoxPlanes(0));
    EXPECT_EQ(b.mRadius, -1.0);
    b.Enlarge(vec3<float>{-1, 1, 0});
    ExpectBox(b, -1, 0, 0, 3, 5, 6);
    b.Enlarge(1.0);
    ExpectBox(b, -2, -1, -1, 4, 6, 7);
    b.ValidateSphere();
    const double r = b.mRadius;
    b.Translate(vec3<float>{1, 1, 1});
    EXPECT_EQ(b.mRadius, r);
    ExpectBox(b, -1, 0, 0, 5, 7, 8);
    SBox3 e;
    e.Scale(3);
    e.Enlarge(2.0);
    e.Translate(1.0, 1.0, 1.0);
    EXPECT_TRUE(e.IsEmpty());
}

TEST(SBox3, ExpandWorld) {
    SBox3 world = Box(0, 0, 0, 10, 10, 10);
    SBox3 oldB = Box(0, 2, 2, 10, 8, 8);
    SBox3 newB = Box(-1, 1, 1, 12, 9, 9);
    world.ExpandWorld(oldB, newB);
    ExpectBox(world, -1, 0, 0, 12, 10, 10);  // only faces equal to the old box move
    SBox3 emptyOld;
    world.ValidateSphere();
    const double r = world.mRadius;
    world.ExpandWorld(emptyOld, newB);
    ExpectBox(emptyOld, -1, 1, 1, 12, 9, 9);
    EXPECT_EQ(world.mRadius, r);
    SBox3 w2 = Box(0, 0, 0, 10, 10, 10);
    w2.ExpandWorld(oldB, newB, EBoxPlanes(kBoxMaxX));
    ExpectBox(w2, 0, 0, 0, 12, 10, 10);
}

TEST(SBox3, TransformAndRebox) {
    SBox3 b = Box(-1, -2, -3, 1, 2, 3);
    b.TransformAndRebox(mat4<float>::Identity());
    ExpectBox(b, -1, -2, -3, 1, 2, 3);
    mat4<double> t = mat4<double>::Identity();
    t.m[12] = 5;
    b.TransformAndRebox(t);
    ExpectBox(b, 4, -2, -3, 6, 2, 3);
    // A projective matrix copying z into w: corners at z = 0 have W = 0.
    SBox3 p = Box(1, 1, 0, 2, 2, 1);
    mat4<float> m = mat4<float>::Identity();
    m.m[11] = 1;
    m.m[15] = 0;
    p.TransformAndRebox(m);
    EXPECT_EQ(p.mMax.x, 3.4028234663852886e38);
    EXPECT_EQ(p.mMin.x, 1.0);  // corners at z = 1 divide by W = 1
    EXPECT_EQ(p.mMin.z, 0.0);  // a zero coordinate stays 0 when W = 0
    SBox3 e;
    e.TransformAndRebox(m);
    EXPECT_TRUE(e.IsEmpty());
}

TEST(SBox3, TransformAndReboxHoldsTransformedCornersAndEqualsTheirBoxWhenAffine) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int k = 0; k < 200; ++k) {
        mat4<double> m = mat4<double>::Identity();
        for (int i = 0; i < 15; ++i)
            if (i != 3 && i != 7 && i != 11) m.m[i] = u(rng);
        SBox3 b = Box(u(rng), u(rng), u(rng), 4, 4, 4);
        SBox3 oracle;
        for (int i = 0; i < 8; ++i) {
            const vec3<double> c = b[i];
            const vec3<double> q{c.x * m.m[0] + c.y * m.m[4] + c.z * m.m[8] + m.m[12],
                                 c.x * m.m[1] + c.y * m.m[5] + c.z * m.m[9] + m.m[13],
                                 c.x * m.m[2] + c.y * m.m[6] + c.z * m.m[10] + m.m[14]};
            oracle.IncludePoints(1, &q);
        }
        b.TransformAndRebox(m);
        ASSERT_NEAR(b.mMin.x, oracle.mMin.x, 1e-9);
        ASSERT_NEAR(b.mMax.y, oracle.mMax.y, 1e-9);
        ASSERT_NEAR(b.mMax.z, oracle.mMax.z, 1e-9);
        ASSERT_NEAR(b.mMin.z, oracle.mMin.z, 1e-9);
    }
}

TEST(VBox3, SameOperationsOnThePairedLayout) {
    EXPECT_EQ(alignof(VBox3::Pair), 16u);
    VBox3 v;
    EXPECT_TRUE(v.IsEmpty());
    const vec3<float> pts[2] = {{0, 0, 0}, {1, 2, 3}};
    v.IncludePoints(2, pts);
    EXPECT_EQ(v.Volume(), 6.0);
    vrxtest::RecordingErrorHandler errors;
    vec3<float> c{5, 5, 5};
    v.Corner(9, c);
    EXPECT_EQ(c.x, 0.0f);  // the minimum corner, unlike SBox3
    EXPECT_EQ(errors.Count(L"box index out of range"), 1);
    VRBox3 r;
    EXPECT_EQ(r.Radius(), 0.0);
    r.FromPoints(2, pts);
    EXPECT_DOUBLE_EQ(r.Radius(), std::sqrt(0.25 + 1 + 2.25));
    r.Enlarge(1.0);
    EXPECT_DOUBLE_EQ(r.Radius(), std::sqrt(1.5 * 1.5 + 2 * 2 + 2.5 * 2.5));
    EXPECT_EQ(r.ComparePlaneSphere(vec4<double>{1, 0, 0, 100}), -1);
    VRBox3 copy;
    copy.IncludeBox(r);
    EXPECT_EQ(copy.Radius(), r.Radius());
}
