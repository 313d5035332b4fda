// Plane sets: construction, conversion, farthest corners, culling, locale
// moves, unions, and the line crossings of planes and plane sets.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "SurfaceTestSupport.h"
#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/primitives/Ray.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

// A locale at a fixed origin.
class OriginLocale : public ALocale {
public:
    explicit OriginLocale(vec3<double> o) : mOrigin(o) {}
    ADevMatrix CalculateRelativeTransform(const VRX::mat4<double>&, const vec3<double>&) const override { return {}; }
    ADevMatrix CalculateRelativeViewTransform(const VRX::mat4<double>&) const override { return {}; }
    VRX::mat4<double> CalculateAbsoluteTransform(const ADevMatrix&, const vec3<double>&) const override { return {}; }
    VRX::mat4<double> CalculateAbsoluteViewTransform(const ADevMatrix& r) const override {
        VRX::mat4<double> m = VRX::mat4<double>::Identity();
        for (int i = 0; i < 16; ++i) m.m[i] = r[i];
        m.m[12] -= mOrigin.x;
        m.m[13] -= mOrigin.y;
        m.m[14] -= mOrigin.z;
        return m;
    }

private:
    vec3<double> mOrigin;
};

// The box's relation to the set by all eight corners: 0 outside, 1 crossing,
// 2 inside.
template <class T>
int BruteCull(const XPlaneSet<T>& set, const SBox3& box) {
    int result = 2;
    for (int i = 0; i < set.mPlaneCount; ++i) {
        if (!(set.ActiveMask() & (1u << i))) continue;
        int below = 0;
        for (int k = 0; k < 8; ++k) below += set.Plane(i).Evaluate(vec3<T>{T(box[k].x), T(box[k].y), T(box[k].z)}) < 0;
        if (below == 8) return 0;
        if (below > 0) result = 1;
    }
    return result;
}

template <class T>
int CornerCull(XPlaneSet<T>& set, const SBox3& box) {
    const int* corners = set.FarthestCorners();
    int result = 2;
    for (int i = 0; i < set.mPlaneCount; ++i) {
        if (!(set.ActiveMask() & (1u << i))) continue;
        const auto& p = set.Plane(i);
        auto v = [&](int k) { return p.Evaluate(vec3<T>{T(box[k].x), T(box[k].y), T(box[k].z)}); };
        if (v(corners[i]) < 0) return 0;
        if (v(7 - corners[i]) < 0) result = 1;
    }
    return result;
}

}  // namespace

TEST(XPlaneSet, Construction) {
    AutoPtr<XPlaneSet<float>> empty(new XPlaneSet<float>(0, nullptr));
    EXPECT_EQ(empty->mPlaneCount, 0);
    EXPECT_EQ(empty->mEnableMask, 0);
    EXPECT_EQ(empty->Plane(7).A(), 1.0f);
    EXPECT_FALSE(empty->mIsDouble);
    EXPECT_EQ(empty->RefCount(), 1);
    XPlane<float> planes[12];
    for (int i = 0; i < 12; ++i) planes[i].Set(0, 0, 1, float(-i));
    AutoPtr<XPlaneSet<float>> many(new XPlaneSet<float>(12, planes));
    EXPECT_EQ(many->mPlaneCount, 8);
    EXPECT_EQ(many->mEnableMask, 255);
    EXPECT_EQ(many->Plane(7).D(), -7.0f);
    AutoPtr<XPlaneSet<double>> six(new XPlaneSet<double>(6, nullptr));
    EXPECT_EQ(six->mPlaneCount, 6);
    EXPECT_EQ(six->mEnableMask, 63);
    EXPECT_TRUE(six->mIsDouble);
    for (int n : {-1, -20}) {
        XPlaneSet<float> neg(n, planes);
        EXPECT_EQ(neg.mPlaneCount, 0);
        EXPECT_EQ(neg.mEnableMask, 0);
    }
    EXPECT_EQ(many->GetInterface(APlaneSetBase::InterfaceID()), static_cast<IBaseInterface*>(many.Get()));
}

TEST(XPlaneSet, FarthestCorners) {
    XPlane<float> p[3];
    p[0][0] = -0.0f;
    p[0][1] = 0;
    p[0][2] = std::numeric_limits<float>::quiet_NaN();
    p[1].Set(-1, 2, -3, 0);
    p[2].Set(1, 0, 0, 0);
    XPlaneSet<float> set(3, p);
    const int* c = set.FarthestCorners();
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 7);
    EXPECT_TRUE(set.mFarthestCornersValid);
    XPlaneSet<double> d(1, nullptr);
    d.Plane(0)[0] = -1e-50;
    d.Plane(0)[1] = -1;
    d.Plane(0)[2] = 1;
    EXPECT_EQ(d.FarthestCorners()[0], 5);
    XPlaneSet<float> none(0, nullptr);
    none.FarthestCorners();
    EXPECT_TRUE(none.mFarthestCornersValid);
    none.UpdateFarthestCorner(-1);
    none.UpdateFarthestCorner(8);
    // The copy carries the computed cache.
    XPlaneSet<float> copy(set);
    EXPECT_TRUE(copy.mFarthestCornersValid);
    EXPECT_EQ(copy.mFarthestCorner[1], 2);
}

TEST(XPlaneSet, ConcurrentFarthestCornersAgree) {
    for (int round = 0; round < 20; ++round) {
        XPlaneSet<float> set(6, nullptr);
        for (int i = 0; i < 6; ++i) set.Plane(i).Set(float(i % 2 ? -1 : 1), float(i % 3 ? 1 : -1), -1, 0);
        std::vector<std::thread> threads;
        std::vector<int> results(4 * 6);
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                const int* c = set.FarthestCorners();
                for (int i = 0; i < 6; ++i) results[t * 6 + i] = c[i];
            });
        for (auto& th : threads) th.join();
        for (int t = 1; t < 4; ++t)
            for (int i = 0; i < 6; ++i) EXPECT_EQ(results[t * 6 + i], results[i]);
    }
}

TEST(XPlaneSet, FarthestCornerCullingMatchesAllCorners) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int i = 0; i < 1000; ++i) {
        XPlaneSet<double> set(1 + i % 8, nullptr);
        for (int k = 0; k < set.mPlaneCount; ++k) set.Plane(k).Set(u(rng), u(rng), u(rng), u(rng));
        set.mEnableMask = std::uint16_t(rng() & 0xffff);
        const double x = u(rng), y = u(rng), z = u(rng);
        SBox3 box({x, y, z}, {x + std::fabs(u(rng)), y + std::fabs(u(rng)), z + std::fabs(u(rng))});
        EXPECT_EQ(CornerCull(set, box), BruteCull(set, box)) << i;
    }
}

TEST(XPlaneSet, ConversionAcrossPrecisions) {
    XPlaneSet<double> d(3, nullptr);
    d.Plane(2).Set(0, 0, 1, -0.1);
    d.FarthestCorners();
    XPlaneSet<float> f(d);
    EXPECT_EQ(f.mPlaneCount, 3);
    EXPECT_EQ(f.mEnableMask, 7);
    EXPECT_TRUE(f.mFarthestCornersValid);
    EXPECT_FALSE(f.mIsDouble);
    EXPECT_EQ(f.Plane(2).D(), -0.1f);
    XPlaneSet<double> back(static_cast<const APlaneSetBase&>(f));
    EXPECT_TRUE(back.mIsDouble);
    EXPECT_EQ(back.Plane(2).D(), double(-0.1f));
}

TEST(XPlaneSet, TransformLocaleMovesDistances) {
    OriginLocale l(vec3<double>{10, 0, 0});
    XPlaneSet<float> set(1, nullptr);
    set.Plane(0).Set(1, 0, 0, -5);
    AutoPtr<XPlaneSet<float>> same(set.TransformLocale(&l, &l));
    EXPECT_EQ(same->Plane(0).D(), -5.0f);
    AutoPtr<XPlaneSet<float>> moved(set.TransformLocale(nullptr, &l));
    EXPECT_EQ(moved->Plane(0).D(), 5.0f);
    XPlaneSet<double> d(1, nullptr);
    d.Plane(0).Set(1, 0, 0, -5.000000001);
    AutoPtr<XPlaneSet<float>> fromDouble(d.TransformLocale(nullptr, &l));
    EXPECT_EQ(fromDouble->Plane(0).D(), float(10 - 5.000000001));
    EXPECT_FALSE(fromDouble->mIsDouble);
}

TEST(XPlaneSet, CombinePlanes) {
    AutoPtr<XPlaneSet<float>> a(new XPlaneSet<float>(2, nullptr));
    a->Plane(1).Set(0, 1, 0, -1);
    a->mEnableMask = 2;
    a->FarthestCorners();
    EXPECT_EQ(APlaneSetBase::CombinePlanes(a, nullptr), a.Get());
    EXPECT_EQ(APlaneSetBase::CombinePlanes(nullptr, a), a.Get());
    EXPECT_EQ(APlaneSetBase::CombinePlanes(a, a), a.Get());
    AutoPtr<XPlaneSet<double>> b(new XPlaneSet<double>(3, nullptr));
    b->Plane(0).Set(0, -1, 0, 0);
    b->mEnableMask = 5;
    AutoPtr<APlaneSetBase> c(APlaneSetBase::CombinePlanes(a, b));
    ASSERT_TRUE(c->mIsDouble);
    auto* cd = static_cast<XPlaneSet<double>*>(c.Get());
    EXPECT_EQ(cd->mPlaneCount, 5);
    EXPECT_EQ(cd->mEnableMask, 2 | (5 << 2));
    EXPECT_EQ(cd->Plane(1).B(), 1.0);
    EXPECT_EQ(cd->Plane(2).B(), -1.0);
    EXPECT_EQ(cd->FarthestCorners()[2], XPlane<double>::FarthestCornerIndex(0, -1, 0));
    EXPECT_EQ(a->mPlaneCount, 2);
    AutoPtr<XPlaneSet<float>> five(new XPlaneSet<float>(5, nullptr)), four(new XPlaneSet<float>(4, nullptr));
    AutoPtr<APlaneSetBase> cut(APlaneSetBase::CombinePlanes(five, four));
    EXPECT_EQ(cut->mPlaneCount, 5);
    EXPECT_FALSE(cut->mIsDouble);
}

TEST(LinearPlanes, CrossingAPlane) {
    Linear<float> down(vec3<float>{0, 0, 5}, vec3<float>{0, 0, -1});
    float t = -7;
    EXPECT_TRUE(down.Intersect(XPlane<double>(0, 0, 1, -1), t));
    EXPECT_FLOAT_EQ(t, 4);
    Linear<double> inPlane(vec3<double>{0, 0, 1}, vec3<double>{1, 0, 0});
    double td = -7;
    EXPECT_TRUE(inPlane.Intersect(XPlane<float>(0, 0, 1, -1), td));
    EXPECT_EQ(td, -7);
    Linear<double> off(vec3<double>{0, 0, 2}, vec3<double>{1, 0, 0});
    EXPECT_FALSE(off.Intersect(XPlane<double>(0, 0, 1, -1), td));
    Linear<double> behind(vec3<double>{0, 0, -3}, vec3<double>{0, 0, -1});
    EXPECT_TRUE(behind.Intersect(XPlane<double>(0, 0, 1, 0), td));
    EXPECT_DOUBLE_EQ(td, -3);
}

TEST(LinearPlanes, PlaneSetIntervalReadsEnabledPlanesInUse) {
    // The slab 1 <= x <= 3 (normals facing inside).
    XPlaneSet<float> slab(2, nullptr);
    slab.Plane(0).Set(1, 0, 0, -1);
    slab.Plane(1).Set(-1, 0, 0, 3);
    Linear<float> x(vec3<float>{0, 0, 0}, vec3<float>{1, 0, 0});
    float n = 0, f = 0;
    ASSERT_TRUE(x.Intersect(slab, n, f));
    EXPECT_FLOAT_EQ(n, 1);
    EXPECT_FLOAT_EQ(f, 3);
    // The unused default slots (x = 0) do not clip.
    Linear<float> y(vec3<float>{2, -5, 0}, vec3<float>{1, 1, 0});
    ASSERT_TRUE(y.Intersect(slab, n, f));
    // Disabled planes bound nothing.
    slab.mEnableMask = 1;
    ASSERT_TRUE(x.Intersect(slab, n, f));
    EXPECT_GT(f, 1e12f);
    // Sixth and later planes are not read.
    XPlaneSet<double> eight(8, nullptr);
    for (int i = 0; i < 8; ++i) eight.Plane(i).Set(1, 0, 0, 100);
    eight.Plane(5).Set(-1, 0, 0, -100);  // would empty the interval
    Linear<double> xd(vec3<double>{0, 0, 0}, vec3<double>{1, 0, 0});
    double nd = 0, fd = 0;
    EXPECT_TRUE(xd.Intersect(eight, nd, fd));
    // A missed interval writes nothing.
    eight.Plane(4).Set(-1, 0, 0, -200);
    nd = fd = 42;
    EXPECT_FALSE(xd.Intersect(eight, nd, fd));
    EXPECT_EQ(nd, 42);
    // A plane containing the line bounds nothing.
    XPlaneSet<float> holding(1, nullptr);
    holding.Plane(0).Set(0, 1, 0, 0);
    ASSERT_TRUE(x.Intersect(holding, n, f));
    EXPECT_LT(n, -1e12f);
}

TEST(LinearPlanes, PlaneSetAgainstMarching) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 300; ++i) {
        XPlaneSet<double> set(5, nullptr);
        for (int k = 0; k < 5; ++k) set.Plane(k).Set(u(rng), u(rng), u(rng), 0.5 + u(rng) * 0.4);
        Linear<double> line(vec3<double>{u(rng), u(rng), u(rng)}, vec3<double>{u(rng), u(rng), u(rng)});
        double n = 0, f = 0;
        const bool hit = line.Intersect(set, n, f);
        auto inside = [&](double t) {
            const vec3<double> p = line.PointAtDistance(t);
            for (int k = 0; k < 5; ++k)
                if (set.Plane(k).Evaluate(p) < -1e-9) return false;
            return true;
        };
        bool any = false;
        for (double t = -50; t <= 50; t += 0.01) any |= inside(t);
        if (any) {
            EXPECT_TRUE(hit) << i;
        }
        if (hit && n > -40 && f < 40) {
            EXPECT_TRUE(inside((n + f) / 2)) << i;
            EXPECT_FALSE(inside(n - 0.01)) << i;
            EXPECT_FALSE(inside(f + 0.01)) << i;
        }
    }
}
