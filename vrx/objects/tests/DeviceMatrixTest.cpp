// Device matrices: builders, products and inverses, projections with their
// bounds, view matrices, and the shared matrices.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec3;

namespace {

template <class M>
vec3<double> Apply(const M& m, vec3<double> p) {
    const double x = p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
    const double y = p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13];
    const double z = p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14];
    const double w = p.x * m.m[3] + p.y * m.m[7] + p.z * m.m[11] + m.m[15];
    return {x / w, y / w, z / w};
}

bool IsIdentity(const float* m, float tol = 0.0f) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - (i % 5 == 0 ? 1.0f : 0.0f)) > tol) return false;
    return true;
}

}  // namespace

TEST(ADevMatrix, RotationScaleTranslation) {
    const vec3<double> p = Apply(ADevMatrix::Rotation(2, float(M_PI / 2)), {1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-7);
    EXPECT_NEAR(p.y, -1, 1e-7);
    EXPECT_TRUE(IsIdentity(ADevMatrix::Rotation(5, 1).m));
    const vec3<float> t{1, 2, 3};
    const ADevMatrix r = ADevMatrix::Rotation(2, 0.7f);
    const vec3<double> a = Apply(ADevMatrix::Multiply(ADevMatrix::Translation(t), r), {0, 0, 0});
    const vec3<double> rt = Apply(r, {1, 2, 3});
    EXPECT_NEAR(a.x, rt.x, 1e-6);
    EXPECT_NEAR(a.y, rt.y, 1e-6);
    const vec3<double> b = Apply(ADevMatrix::Multiply(r, ADevMatrix::Translation(t)), {0, 0, 0});
    EXPECT_NEAR(b.x, 1, 1e-6);
    EXPECT_NEAR(b.z, 3, 1e-6);
    const vec3<double> s = Apply(ADevMatrix::Scale({2, 3, 4}), {1, 1, 1});
    EXPECT_EQ(s.z, 4.0);
    const ADevMatrix tt = ADevMatrix::Transpose(ADevMatrix::Translation(t));
    EXPECT_EQ(tt.m[3], 1.0f);
    EXPECT_EQ(tt.m[11], 3.0f);
}

TEST(ADevMatrix, InverseProperties) {
    const ADevMatrix inv = ADevMatrix::Invert(ADevMatrix::Translation({1, -2, 3}));
    EXPECT_EQ(inv.m[12], -1.0f);
    EXPECT_EQ(inv.m[13], 2.0f);
    const ADevMatrix r = ADevMatrix::Rotation(1, 0.3f);
    const ADevMatrix ri = ADevMatrix::Invert(r);
    const ADevMatrix rt = ADevMatrix::Transpose(r);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(ri.m[i], rt.m[i], 1e-6);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2, 2);
    for (int k = 0; k < 100; ++k) {
        ADevMatrix a;
        for (float& e : a.m) e = u(rng);
        for (int i = 0; i < 4; ++i) a.m[5 * i] += 6.0f;  // keep it well conditioned
        EXPECT_TRUE(IsIdentity(ADevMatrix::Multiply(a, ADevMatrix::Invert(a)).m, 1e-4f));
    }
    ADevMatrix singular;
    singular.m[5] = 0;
    const ADevMatrix bad = ADevMatrix::Invert(singular);
    bool anyNonFinite = false;
    for (float e : bad.m) anyNonFinite |= !std::isfinite(e);
    EXPECT_TRUE(anyNonFinite);
}

TEST(ADevMatrix, IsOrthogonalTable) {
    ADevMatrix zero = *ADevMatrix::Zero();
    ADevMatrix big = ADevMatrix::Multiply(ADevMatrix::Rotation(0, 0.3f), ADevMatrix::Scale({1000, 1000, 1000}));
    ADevMatrix big2 = ADevMatrix::Multiply(big, ADevMatrix::Rotation(2, 0.7f));
    struct Case {
        ADevMatrix m;
        bool expected;
    } cases[] = {
        {ADevMatrix::Rotation(1, 0.4f), true},
        {ADevMatrix::Scale({2, 2, 2}), true},
        {ADevMatrix::Scale({1, 2, 1}), false},
        {zero, false},
        {big2, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m.IsOrthogonal(), c.expected);
}

TEST(ADevMatrix, PerspectiveProjectionAndBounds) {
    mat4<float> m;
    ADevMatrix::ComputeFOVProjection(m, float(M_PI / 2), 2.0f, 1.0f, 101.0f, true);
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[5], 1.0f);
    EXPECT_FLOAT_EQ(m.m[10], 1.01f);
    EXPECT_FLOAT_EQ(m.m[14], -1.01f);
    EXPECT_EQ(m.m[11], 1.0f);
    EXPECT_EQ(m.m[15], 0.0f);
    EXPECT_NEAR(Apply(m, {0, 0, 1}).z, 0.0, 1e-6);
    EXPECT_NEAR(Apply(m, {0, 0, 101}).z, 1.0, 1e-6);
    float l, r, b, t, n, f;
    ADevMatrix::ComputePerspectiveProjectionBounds(m, l, r, b, t, n, f);
    EXPECT_NEAR(n, 1, 1e-5);
    EXPECT_NEAR(f, 101, 1e-2);
    EXPECT_NEAR(l, -2, 1e-5);
    EXPECT_NEAR(r, 2, 1e-5);
    EXPECT_NEAR(b, -1, 1e-5);
    EXPECT_NEAR(t, 1, 1e-5);
    mat4<double> off{};
    off.m[0] = 1;
    off.m[5] = 1;
    off.m[8] = -1;
    off.m[10] = 2;
    off.m[14] = -2;
    off.m[11] = 1;
    double dl, dr, db, dt, dn, df;
    ADevMatrix::ComputePerspectiveProjectionBounds(off, dl, dr, db, dt, dn, df);
    EXPECT_EQ(dl, 0.0);
    EXPECT_EQ(dr, 2.0);
    ADevMatrix::ComputeFOVProjection(m, 1.0f, 0.0f, 1.0f, 10.0f, true);
    EXPECT_TRUE(IsIdentity(m.m));
    ADevMatrix::ComputeFOVProjection(m, 1.0f, 1.0f, 1.0f, 10.0f, false);
    EXPECT_LT(m.m[0], 0.0f);
}

TEST(ADevMatrix, FarPlaneNeverCollapsesOntoNear) {
    for (float nearZ : {1.0f, 1000.0f, 1e6f, 1e20f}) {
        mat4<float> m;
        ADevMatrix::ComputeFOVProjection(m, 1.0f, 1.0f, nearZ, nearZ, true);
        for (float e : m.m) ASSERT_TRUE(std::isfinite(e)) << nearZ;
        ADevMatrix::ComputeOrthoProjection(m, 1.0f, 1.0f, nearZ, nearZ - 5, true);
        for (float e : m.m) ASSERT_TRUE(std::isfinite(e)) << nearZ;
    }
    mat4<double> d;
    ADevMatrix::ComputeFOVProjection(d, 1.0, 1.0, 1.0, 1.0, true);
    // The double instance compares with the single-precision 1e-6 widened.
    EXPECT_DOUBLE_EQ(d.m[10], (1.0 + 9.999999974752427e-7) / 9.999999974752427e-7);
}

TEST(ADevMatrix, OrthographicProjectionAndBounds) {
    mat4<float> m;
    ADevMatrix::ComputeOrthoProjection(m, 4.0f, 2.0f, 0.0f, 10.0f, true);
    EXPECT_EQ(m.m[0], 0.5f);
    EXPECT_EQ(m.m[5], 1.0f);
    EXPECT_FLOAT_EQ(m.m[10], 0.1f);
    EXPECT_EQ(m.m[14], 0.0f);
    float l, r, b, t, n, f;
    ADevMatrix::ComputeOrthoProjectionBounds(m, l, r, b, t, n, f);
    EXPECT_FLOAT_EQ(l, -2);
    EXPECT_FLOAT_EQ(r, 2);
    EXPECT_FLOAT_EQ(b, -1);
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_FLOAT_EQ(n, 0);
    EXPECT_FLOAT_EQ(f, 10);
    ADevMatrix::ComputeOrthoProjection(m, -1.0f, 2.0f, 0.0f, 10.0f, true);
    EXPECT_TRUE(IsIdentity(m.m));
    // Off-centre round trip: left 1, right 5.
    mat4<double> o = mat4<double>::Identity();
    o.m[0] = 2.0 / 4;
    o.m[12] = 6.0 / -4;
    o.m[5] = 1;
    o.m[10] = 1;
    double dl, dr, db, dt, dn, df;
    ADevMatrix::ComputeOrthoProjectionBounds(o, dl, dr, db, dt, dn, df);
    EXPECT_NEAR(dl, 1, 1e-12);
    EXPECT_NEAR(dr, 5, 1e-12);
}

TEST(ADevMatrix, ViewAndLookAt) {
    mat4<double> v;
    ADevMatrix::ComputeViewMatrix(v, vec3<double>{0, 0, -5}, vec3<double>{0, 0, 1}, vec3<double>{0, 1, 0});
    const vec3<double> o = Apply(v, {0, 0, 0});
    EXPECT_NEAR(o.z, 5, 1e-12);
    EXPECT_NEAR(o.x, 0, 1e-12);
    ADevMatrix::ComputeViewMatrix(v, vec3<double>{1, 2, 3}, vec3<double>{0, 2, 0}, vec3<double>{0, 1, 0});
    EXPECT_TRUE(IsIdentity(ADevMatrix().m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(v.m[i], i % 5 == 0 ? 1.0 : 0.0);
    mat4<float> a, b;
    const vec3<float> e{3, -1, 2};
    ADevMatrix::LookAtMatrix(a, e, vec3<float>{3, -1, 3}, vec3<float>{0, 1, 0});
    ADevMatrix::ComputeViewMatrix(b, e, vec3<float>{0, 0, 1}, vec3<float>{0, 1, 0});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]);
}

TEST(ADevMatrix, SharedIdentityAndZeroAreMadeOnceUnderConcurrency) {
    // Simulate the device shutdown first so that the threads race to create.
    delete ADevMatrix::mIdentity;
    ADevMatrix::mIdentity = nullptr;
    std::vector<ADevMatrix*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = ADevMatrix::Identity(); });
    for (auto& t : threads) t.join();
    for (ADevMatrix* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_TRUE(IsIdentity(seen[0]->m));
    const ADevMatrix* z = ADevMatrix::Zero();
    for (float e : z->m) EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(z, ADevMatrix::Zero());
    EXPECT_TRUE(IsIdentity(VRX::id4x4().m));
}

TEST(SharedMatrix, IdentityIsOneObjectAndClonesAreDistinct) {
    std::vector<SharedMatrix*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = SharedMatrix::Identity(); });
    for (auto& t : threads) t.join();
    for (SharedMatrix* p : seen) EXPECT_EQ(p, seen[0]);
    SharedMatrix* id = SharedMatrix::Identity();
    EXPECT_EQ(id->RefCount(), 1);
    EXPECT_TRUE(IsIdentity(id->mMatrix.m));
    const int before = id->CurObjectCount();
    IClone* c = id->Clone();
    auto* copy = static_cast<SharedMatrix*>(c);
    EXPECT_NE(copy, id);
    EXPECT_EQ(copy->RefCount(), 0);
    EXPECT_EQ(copy->CurObjectCount(), before + 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->mMatrix.m[i], id->mMatrix.m[i]);
    copy->AddRef();
    copy->ReleaseRef();
    EXPECT_EQ(SharedMatrix::NetObjectCount(), before);
    for (float e : SharedMatrix::Zero()->mMatrix.m) EXPECT_EQ(e, 0.0f);
}

TEST(ADevMatrix, ProjectionBoundsRoundTrip) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> fov(0.2, 2.5), aspect(0.3, 3), nearZ(0.1, 50), depth(1, 1000);
    for (int k = 0; k < 200; ++k) {
        const double f = fov(rng), a = aspect(rng), n = nearZ(rng), fr = n + depth(rng);
        mat4<double> p;
        ADevMatrix::ComputeFOVProjection(p, f, a, n, fr, true);
        double l, r, b, t, nn, ff;
        ADevMatrix::ComputePerspectiveProjectionBounds(p, l, r, b, t, nn, ff);
        EXPECT_NEAR(nn, n, 1e-9 * fr);
        EXPECT_NEAR(ff, fr, 1e-6 * fr);
        EXPECT_NEAR(t, n * std::tan(f / 2), 1e-9 * fr);
        EXPECT_NEAR(r, n * std::tan(f / 2) * a, 1e-9 * fr);
        EXPECT_NEAR(l, -r, 1e-9 * fr);
        const double w = 1 + depth(rng), h = 1 + depth(rng);
        ADevMatrix::ComputeOrthoProjection(p, w, h, n, fr, true);
        ADevMatrix::ComputeOrthoProjectionBounds(p, l, r, b, t, nn, ff);
        EXPECT_NEAR(r - l, w, 1e-9 * w);
        EXPECT_NEAR(t, h / 2, 1e-9 * h);
        EXPECT_NEAR(ff, fr, 1e-9 * fr);
    }
}
