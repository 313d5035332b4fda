// Transforms between draw spaces and of packed vertex data.

#include <cmath>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/supplements/TransformHelper.h"

namespace devtest {
namespace {

using VRX::mat4;
using VRX::Utilities::ETransformSpace;
using VRX::Utilities::TransformHelper;
using mat4f = mat4<float>;

class TransformSpaces : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        _Box2 viewport{{10, 20, 210, 120}};
        device->Viewport(&viewport);
        context = new ADrawContext(device);
        context->AddRef();
        context->SetViewMatrix(nullptr, nullptr);
        context->SetProjMatrix(nullptr);
    }
    void TearDown() override {
        context->ReleaseRef();
        DeviceFixture::TearDown();
    }
    ADrawContext* context = nullptr;
};

void ExpectNear(const mat4f& a, const mat4f& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

TEST_F(TransformSpaces, WorldToTargetFollowsViewportAndOrigin) {
    ExpectNear(TransformHelper::GetTransform(*context, VRX::Utilities::kWorldSpace, VRX::Utilities::kWorldSpace),
               mat4f::Identity(), 0.0f);
    const vec2<float> a = TransformHelper::WorldToTarget(*context, {1, 1, 0});
    EXPECT_FLOAT_EQ(a.x, 210.0f);
    EXPECT_FLOAT_EQ(a.y, 20.0f);
    const vec2<float> b = TransformHelper::WorldToTarget(*context, {-1, -1, 0});
    EXPECT_FLOAT_EQ(b.x, 10.0f);
    EXPECT_FLOAT_EQ(b.y, 120.0f);
    const vec3<float> back = TransformHelper::TargetToWorld(*context, {210, 20, 0.5f});
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 1.0f, 1e-5);
    EXPECT_NEAR(back.z, 0.5f, 1e-5);
}

TEST_F(TransformSpaces, OppositeTransformsAreInverse) {
    auto* view = new SharedMatrix(ADevMatrix::Translation({3, -2, 7}));
    ADevMatrix p;
    p(2, 3) = 1.0f;  // a perspective-like projection with w = z
    p(3, 3) = 0.0f;
    p(3, 2) = -1.0f;
    auto* projection = new SharedMatrix(p);
    auto* world = new SharedMatrix(ADevMatrix::Multiply(ADevMatrix::Scale({2, 1, 3}), ADevMatrix::Rotation(1, 0.4f)));
    world->AddRef();
    context->SetViewMatrix(view, nullptr);
    context->SetProjMatrix(projection);
    for (int from = 0; from <= 5; ++from)
        for (int to = 0; to <= 5; ++to) {
            const mat4f a = TransformHelper::GetTransform(*context, world, ETransformSpace(from), ETransformSpace(to));
            const mat4f b = TransformHelper::GetTransform(*context, world, ETransformSpace(to), ETransformSpace(from));
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            ExpectNear(TransformHelper::Multiply(a, b), mat4f::Identity(), 2e-3f);
        }
    // A value outside the table gives the zero matrix.
    ExpectNear(TransformHelper::GetTransform(*context, world, ETransformSpace(-1), VRX::Utilities::kViewSpace),
               mat4f(), 0.0f);
    world->ReleaseRef();
}

TEST_F(TransformSpaces, MissingProjectionIsReportedAndTakenAsIdentity) {
    AutoPtr<ADrawContext> fresh(new ADrawContext(device));
    RecordingErrors errors;
    fresh->SetViewMatrix(nullptr, nullptr);
    const mat4f m = TransformHelper::GetTransform(*fresh, nullptr, VRX::Utilities::kViewSpace,
                                                  VRX::Utilities::kProjectionSpace);
    ExpectNear(m, mat4f::Identity(), 0.0f);
    EXPECT_EQ(errors.Count(L"get projection matrix without set"), 1);
}

TEST(TransformHelperMath, PointsVectorsAndNormals) {
    mat4f t = mat4f::Identity();
    t(3, 0) = 5;
    t(3, 1) = -1;
    t(3, 2) = 2;
    float vectors[6] = {1, 2, 3, -4, 5, 0.5f};
    float out[6];
    TransformHelper::TransformVectors(out, false, vectors, t, 2, 3, 0, 3, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], vectors[i]);
    TransformHelper::TransformPoints(out, vectors, t, 2, 3, 0, 3, 0);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[4], 4.0f);

    // TransformPoint writes n components; four gives the weight too.
    float p[4] = {-1, -1, -1, -1};
    float src[3] = {1, 1, 1};
    TransformHelper::TransformPoint(p, 2, src, t);
    EXPECT_EQ(p[0], 6.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], -1.0f);
    TransformHelper::TransformPoint(p, 4, src, t);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(p[3], 1.0f);
    float v[4] = {0, 0, 0, 9};
    float dir[3] = {3, 0, 4};
    TransformHelper::TransformVector(v, 4, true, dir, t);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    EXPECT_EQ(v[3], 0.0f);

    mat4f s = mat4f::Identity();
    s(0, 0) = 2;
    const vec3<float> n = TransformHelper::TransformNormal(s, {1, 1, 0}, false);
    EXPECT_FLOAT_EQ(n.x, 0.5f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    const vec3<float> u = TransformHelper::TransformNormal(s, {1, 1, 0}, true);
    EXPECT_NEAR(u.x, 0.5f / std::sqrt(1.25f), 1e-6);
    EXPECT_NEAR(u.y, 1.0f / std::sqrt(1.25f), 1e-6);
}

TEST(TransformHelperMath, PlaneFollowsItsPoints) {
    XPlane<float> plane(0, 0, 1, -2);  // z = 2
    const ADevMatrix m = ADevMatrix::Multiply(ADevMatrix::Scale({1, 1, 3}), ADevMatrix::Translation({0, 0, 1}));
    XPlane<float> moved = TransformHelper::TransformPlane(plane, m);
    // z = 2 maps to z = 7.
    EXPECT_NEAR(moved.Evaluate({4, -3, 7}), 0.0f, 1e-5);
    EXPECT_NEAR(moved.C(), 1.0f, 1e-6);
}

TEST(TransformHelperMath, WindingOnScreen) {
    const mat4f id = mat4f::Identity();
    const vec3<float> ccw[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const vec3<float> cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
    EXPECT_FALSE(TransformHelper::IsClockwisePolygon(id, id, ccw, 4));
    EXPECT_TRUE(TransformHelper::IsClockwisePolygon(id, id, cw, 4));
    EXPECT_FALSE(TransformHelper::IsClockwisePolygon(id, id, ccw, 2));

    // Perspective: the camera at z = -5 looking down +z sees the same winding.
    mat4f view = mat4f::Identity();
    view(3, 2) = 5;
    mat4<float> proj;
    ADevMatrix::ComputeFOVProjection<float>(proj, 1.0f, 1.0f, 0.1f, 100.0f, false);
    EXPECT_EQ(TransformHelper::IsClockwiseTriangle(view, proj, ccw[0], ccw[1], ccw[2]),
              !TransformHelper::IsClockwiseTriangle(view, proj, ccw[2], ccw[1], ccw[0]));
}

TEST(TransformHelperMath, NearAndFarFromProjection) {
    mat4<float> ortho;
    ADevMatrix::ComputeOrthoProjection<float>(ortho, 2.0f, 2.0f, 1.0f, 100.0f, false);
    AutoPtr<SharedMatrix> m(new SharedMatrix(ADevMatrix(ortho.m)));
    const vec2<float> nf = TransformHelper::GetNearFarFromProjection(m);
    EXPECT_NEAR(nf.x, 1.0f, 1e-4);
    EXPECT_NEAR(nf.y, 100.0f, 1e-2);
    m->Matrix()(2, 2) = 0.0f;
    EXPECT_EQ(TransformHelper::GetNearFarFromProjection(m).x, 1e-5f);
}

// ---- vertex buffer transform ----

struct PackedMesh {
    explicit PackedMesh(int count) : format(new VertexFormat()), data(static_cast<size_t>(count) * 9) {
        // Position, normal and tangent: nine floats per vertex.
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->AddField(VertexField(1, 2, 3, 0, nullptr));
        format->AddField(VertexField(3, 2, 6, 0, nullptr));
        format->SetStdOffsets();
        for (int i = 0; i < count; ++i) {
            float* v = &data[static_cast<size_t>(i) * 9];
            v[0] = static_cast<float>(i);
            v[1] = static_cast<float>(i % 7);
            v[2] = 1.0f;
            v[3] = 0.0f;
            v[4] = 0.6f;
            v[5] = 0.8f;
            v[6] = 1.0f;
            v[7] = 0.0f;
            v[8] = 0.0f;
        }
    }
    ~PackedMesh() { delete format; }
    bool Transform(int first, int count, ADevMatrix m) {
        float* streams[1] = {data.data()};
        return TransformHelper::TransformBuffer(streams, format, first, count, &m);
    }
    VertexFormat* format;
    std::vector<float> data;
};

TEST(TransformBuffer, IdentityAndTranslation) {
    PackedMesh mesh(10);
    ASSERT_EQ(mesh.format->Stride(), 9);
    const std::vector<float> before = mesh.data;
    EXPECT_TRUE(mesh.Transform(0, 10, ADevMatrix()));
    EXPECT_EQ(mesh.data, before);
    EXPECT_TRUE(mesh.Transform(2, 3, ADevMatrix::Translation({1, 2, 3})));
    for (int i = 0; i < 10; ++i) {
        const bool moved = i >= 2 && i < 5;
        EXPECT_EQ(mesh.data[i * 9 + 0], before[i * 9 + 0] + (moved ? 1.0f : 0.0f));
        EXPECT_EQ(mesh.data[i * 9 + 2], before[i * 9 + 2] + (moved ? 3.0f : 0.0f));
        for (int k = 3; k < 9; ++k) EXPECT_EQ(mesh.data[i * 9 + k], before[i * 9 + k]);
    }
    float* streams[1] = {mesh.data.data()};
    ADevMatrix m;
    EXPECT_FALSE(TransformHelper::TransformBuffer(streams, nullptr, 0, 1, &m));
    EXPECT_FALSE(TransformHelper::TransformBuffer(nullptr, mesh.format, 0, 1, &m));
    EXPECT_FALSE(TransformHelper::TransformBuffer(streams, mesh.format, 0, 1, nullptr));
    EXPECT_FALSE(TransformHelper::TransformBuffer(streams, mesh.format, -1, 1, &m));
}

TEST(TransformBuffer, UniformScaleAndProjectiveZero) {
    PackedMesh mesh(4);
    const std::vector<float> before = mesh.data;
    EXPECT_TRUE(mesh.Transform(0, 4, ADevMatrix::Scale({2, 2, 2})));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.data[i * 9 + 0], 2 * before[i * 9 + 0]);
        EXPECT_NEAR(mesh.data[i * 9 + 4], 0.6f, 1e-6);  // unit normal stays unit
        EXPECT_NEAR(mesh.data[i * 9 + 5], 0.8f, 1e-6);
        EXPECT_EQ(mesh.data[i * 9 + 6], 2.0f);  // tangent doubles
    }
    // w' = x: vertex 0 (x = 0) keeps its undivided values.
    PackedMesh p(2);
    ADevMatrix m;
    m(0, 3) = 1.0f;
    m(3, 3) = 0.0f;
    EXPECT_TRUE(p.Transform(0, 2, m));
    EXPECT_EQ(p.data[0], 0.0f);
    EXPECT_EQ(p.data[2], 1.0f);
    EXPECT_EQ(p.data[9 + 0], 1.0f);  // (1, 1, 1) / 1
    EXPECT_EQ(p.data[9 + 2], 1.0f);
}

TEST(TransformBuffer, LargeRunEqualsPiecewiseRuns) {
    const ADevMatrix m =
        ADevMatrix::Multiply(ADevMatrix::Rotation(2, 0.3f), ADevMatrix::Multiply(ADevMatrix::Scale({1, 2, 3}),
                                                                                 ADevMatrix::Translation({4, 5, 6})));
    PackedMesh whole(120000), parts(120000);
    EXPECT_TRUE(whole.Transform(0, 120000, m));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(parts.Transform(k * 40000, 40000, m));
    EXPECT_EQ(whole.data, parts.data);
}

TEST(TransformBuffer, MultiStreamStrides) {
    VertexFormat format;
    format.ClearFields();
    format.AddField(VertexField(0, 2, 0, 0, nullptr));
    format.AddField(VertexField(1, 2, 0, 0, nullptr));
    format.ToMultiStream();
    ASSERT_EQ(format.StreamCount(), 2);
    std::vector<float> positions = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    std::vector<float> normals = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    float* streams[2] = {positions.data(), normals.data()};
    ADevMatrix s = ADevMatrix::Scale({2, 1, 1});
    EXPECT_TRUE(TransformHelper::TransformBuffer(streams, &format, 1, 2, &s));
    EXPECT_EQ(positions[0], 0.0f);
    EXPECT_EQ(positions[3], 2.0f);
    EXPECT_EQ(positions[6], 4.0f);
    EXPECT_EQ(normals[3], 1.0f);  // renormalised
}

}  // namespace
}  // namespace devtest
