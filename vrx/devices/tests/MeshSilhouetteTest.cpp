// Dual-vertex silhouettes and the edge-detection channel.

#include <cmath>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeDetectionChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/supplements/TransformHelper.h"

namespace devtest {
namespace {

class MeshSilhouetteTest : public MeshFixture {
protected:
    // Mesh data over (position, normal) vertices with bindings at tolerance 0
    // and its edge-match channel.
    AutoPtr<MeshData> Mesh(const std::vector<float>& data, const std::vector<uint32_t>& indices) {
        vb = Vertices(Format({{0, 2}, {1, 2}}), static_cast<int>(data.size() / 6), data);
        ib = Indices(indices);
        AutoPtr<MeshData> mesh(new MeshData());
        mesh->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(4));
        mesh->InitializeBindings(0.0f);
        EXPECT_TRUE(mesh->BuildChannel(Intern(L"MeshEdgeMatchChannel")));
        return mesh;
    }
    // A closed unit sphere: poles and `rings` x `segments` vertices, normals
    // equal to positions, counter-clockwise from outside.
    AutoPtr<MeshData> Sphere(int rings, int segments) {
        std::vector<float> d = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1};
        for (int r = 1; r <= rings; ++r) {
            const float theta = 3.14159265f * r / (rings + 1);
            for (int s = 0; s < segments; ++s) {
                const float phi = 2 * 3.14159265f * s / segments;
                const float x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi),
                            z = std::cos(theta);
                d.insert(d.end(), {x, y, z, x, y, z});
            }
        }
        auto at = [&](int r, int s) { return static_cast<uint32_t>(2 + (r - 1) * segments + (s % segments)); };
        std::vector<uint32_t> idx;
        for (int s = 0; s < segments; ++s) {
            idx.insert(idx.end(), {0, at(1, s), at(1, s + 1)});
            idx.insert(idx.end(), {1, at(rings, s + 1), at(rings, s)});
            for (int r = 1; r < rings; ++r) {
                idx.insert(idx.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1)});
                idx.insert(idx.end(), {at(r, s), at(r + 1, s + 1), at(r, s + 1)});
            }
        }
        return Mesh(d, idx);
    }
    // Single triangle (0,0,0), (3,0,0), (0,3,0) whose s values are given.
    AutoPtr<MeshData> Triangle(MeshDualVerticesChannel& channel, vec3<float> s) {
        AutoPtr<MeshData> mesh = Mesh({0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1}, {0, 1, 2});
        channel.mDualVertices.Clear();
        for (float v : {s.x, s.y, s.z}) channel.mDualVertices.Append(vec4<float>{v, 0, 0, 0});
        return mesh;
    }
    static std::vector<float> Flat(const Vec3List& points) {
        std::vector<float> out;
        for (int i = 0; i < points.Count(); ++i) out.insert(out.end(), {points[i].x, points[i].y, points[i].z});
        return out;
    }
    AutoPtr<AVertexBuffer> vb;
    AutoPtr<AIndexBuffer> ib;
};

TEST_F(MeshSilhouetteTest, TriangleCasesCutAtTheZeroOfS) {
    struct Case {
        vec3<float> s;
        std::vector<float> points;
    };
    const Case cases[] = {
        {{2, -1, 0}, {2, 0, 0, 0, 3, 0}},            // F = 1: crossing to corner 2
        {{1, -1, -1}, {1.5f, 0, 0, 0, 1.5f, 0}},     // F = 2: midpoints
        {{-1, 1, 1}, {0, 1.5f, 0, 1.5f, 0, 0}},      // reversed sides, reversed segment
        {{1e-9f, -1e-9f, 0}, {0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0}},  // all zero
        {{1, 1, 1}, {}},
        {{1e-9f, 1, 1}, {}},  // touching in one corner
    };
    for (const Case& c : cases) {
        AutoPtr<MeshDualVerticesChannel> channel(new MeshDualVerticesChannel());
        AutoPtr<MeshData> mesh = Triangle(*channel, c.s);
        Vec3List points;
        channel->GetOrthoSilhouette({1, 0, 0}, points, mesh.Get());
        const std::vector<float> got = Flat(points);
        ASSERT_EQ(got.size(), c.points.size()) << c.s.x << " " << c.s.y << " " << c.s.z;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.points[i], 1e-5f);
        // Coordinate mode names the same points on the triangle.
        MeshCoordList coords;
        channel->GetOrthoSilhouetteOnMesh({1, 0, 0}, coords, mesh.Get());
        ASSERT_EQ(coords.Count() * 3, static_cast<int>(got.size()));
        for (int i = 0; i < coords.Count(); ++i) {
            const float w2 = 1 - coords[i].mWeight0 - coords[i].mWeight1;
            EXPECT_NEAR(3 * coords[i].mWeight1, got[3 * i], 1e-5f);
            EXPECT_NEAR(3 * w2, got[3 * i + 1], 1e-5f);
        }
        EXPECT_TRUE(Unmapped(vb.Get()) && Unmapped(ib.Get()));
    }
}

TEST_F(MeshSilhouetteTest, EdgeOnTheSilhouetteIsEmittedOncePerQuery) {
    AutoPtr<MeshData> mesh =
        Mesh({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 2, 2, 1, 3});
    AutoPtr<MeshDualVerticesChannel> channel(new MeshDualVerticesChannel());
    for (float v : {1.0f, 0.0f, 0.0f, -1.0f}) channel->mDualVertices.Append(vec4<float>{v, 0, 0, 0});
    for (int query = 0; query < 2; ++query) {
        Vec3List points;
        channel->GetOrthoSilhouette({1, 0, 0}, points, mesh.Get());
        EXPECT_EQ(Flat(points), (std::vector<float>{1, 0, 0, 0, 1, 0}));
    }
}

TEST_F(MeshSilhouetteTest, SphereSilhouetteIsOneClosedLoop) {
    AutoPtr<MeshData> sphere = Sphere(12, 24);
    ASSERT_TRUE(sphere->BuildChannel(Intern(L"MeshDualVerticesChannel")));
    auto* dual = sphere->Channel<MeshDualVerticesChannel>();
    EXPECT_EQ(dual->ChannelSize(), 16 * (2 + 12 * 24));
    Vec3List points;
    dual->GetPerspSilhouette({0, 0, 5}, points, sphere.Get());
    const int segments = points.Count() / 2;
    ASSERT_GT(segments, 10);
    int starts = 0;
    for (int i = 0; i < segments; ++i) {
        const vec3<float> a = points[2 * i], b = points[2 * i + 1];
        // Points lie on chords near z = 0.2, all turning the same way.
        EXPECT_NEAR(a.z, 0.2f, 0.05f);
        EXPECT_GT(a.x * b.y - a.y * b.x, 0.0f) << i;
        for (int j = 0; j < segments; ++j) {
            const vec3<float> c = points[2 * j];
            starts += std::fabs(c.x - b.x) + std::fabs(c.y - b.y) + std::fabs(c.z - b.z) < 1e-5f;
        }
    }
    EXPECT_EQ(starts, segments);  // every end is the start of another segment
    MeshCoordList coords;
    dual->GetPerspSilhouetteOnMesh({0, 0, 5}, coords, sphere.Get());
    EXPECT_EQ(coords.Count(), points.Count());
    Vec3List ortho;
    dual->GetOrthoSilhouette({0, 0, 1}, ortho, sphere.Get());
    EXPECT_GT(ortho.Count(), 0);
    // Without the edge match, a query gives nothing.
    AutoPtr<MeshData> bare(new MeshData());
    bare->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(4));
    dual->GetPerspSilhouette({0, 0, 5}, points, bare.Get());
    EXPECT_EQ(points.Count(), 0);
}

// A unit cube of 8 shared vertices (normals averaged) or 24 split ones
// (face normals), counter-clockwise from outside.
void CubeData(bool split, std::vector<float>& data, std::vector<uint32_t>& idx) {
    const int faces[6][4] = {{1, 5, 7, 3}, {4, 0, 2, 6}, {5, 4, 6, 7}, {0, 1, 3, 2}, {3, 7, 6, 2}, {0, 4, 5, 1}};
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    auto corner = [](int c) { return std::vector<float>{float(c >> 2 & 1), float(c >> 1 & 1), float(c & 1)}; };
    if (!split) {
        for (int c = 0; c < 8; ++c) {
            std::vector<float> p = corner(c);
            data.insert(data.end(), p.begin(), p.end());
            for (float v : p) data.push_back((v * 2 - 1) / std::sqrt(3.0f));
        }
    }
    for (int f = 0; f < 6; ++f) {
        uint32_t v[4];
        for (int k = 0; k < 4; ++k) {
            if (split) {
                std::vector<float> p = corner(faces[f][k]);
                data.insert(data.end(), p.begin(), p.end());
                data.insert(data.end(), normals[f], normals[f] + 3);
                v[k] = static_cast<uint32_t>(4 * f + k);
            } else {
                v[k] = static_cast<uint32_t>(faces[f][k]);
            }
        }
        idx.insert(idx.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
}

TEST_F(MeshSilhouetteTest, EdgeDetectionFindsCreasesBordersAndHardEdges) {
    struct Case {
        const char* name;
        bool split;
        bool creaseOnly, border;
        float crease, hard;
        int candidates;
    };
    const Case cases[] = {
        {"crease 30", false, true, false, 30, -1, 12},
        {"crease disabled", false, true, true, -1, -1, 0},
        {"hard edges of split faces", true, false, false, -1, 10, 12},
        {"averaged normals are not hard", false, false, false, -1, 10, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> d;
        std::vector<uint32_t> idx;
        CubeData(c.split, d, idx);
        AutoPtr<MeshData> cube = Mesh(d, idx);
        ASSERT_TRUE(cube->BuildChannel(Intern(L"MeshEdgeDetectionChannel"))) << c.name;
        auto* ed = cube->Channel<MeshEdgeDetectionChannel>();
        EXPECT_EQ(ed->mNumEdges, 0);  // built later by its user
        ASSERT_TRUE(ed->ConstructData(cube.Get(), c.creaseOnly, c.border, c.crease, c.hard, false, false)) << c.name;
        EXPECT_EQ(ed->mNumEdges, c.candidates) << c.name;
        IndexBufferBuilder lines(16, false);
        EXPECT_EQ(ed->GetLineBuffer(&lines), c.candidates > 0) << c.name;
        EXPECT_EQ(lines.Count(), 2 * c.candidates);
        for (int k = 0; k < ed->mNumEdges; ++k) {
            // No face diagonal: the two ends differ in exactly one coordinate.
            const int a = ed->mEdges[k].mStart, b = ed->mEdges[k].mEnd;
            int differ = 0;
            for (int i = 0; i < 3; ++i) differ += d[6 * a + i] != d[6 * b + i];
            EXPECT_EQ(differ, 1) << c.name;
        }
        EXPECT_TRUE(Unmapped(vb.Get()) && Unmapped(ib.Get()));
    }
}

TEST_F(MeshSilhouetteTest, FlatGridBordersAndConvexFolds) {
    // Two triangles in a plane: borders only when asked.
    AutoPtr<MeshData> grid =
        Mesh({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 2, 2, 1, 3});
    AutoPtr<MeshEdgeDetectionChannel> ed(new MeshEdgeDetectionChannel());
    ASSERT_TRUE(ed->ConstructData(grid.Get(), true, true, 30, -1, false, false));
    EXPECT_EQ(ed->mNumEdges, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ed->mEdges[k].mOtherFace, -1);
    ASSERT_TRUE(ed->ConstructData(grid.Get(), true, false, 30, -1, false, false));
    EXPECT_EQ(ed->mNumEdges, 0);
    EXPECT_FALSE(ed->GetLineBuffer(nullptr));
    // A 90-degree fold: exactly one normal orientation sees it as convex.
    AutoPtr<MeshData> fold =
        Mesh({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2, 0, 3, 1});
    int kept = 0;
    for (bool ccw : {false, true}) {
        ASSERT_TRUE(ed->ConstructData(fold.Get(), true, false, 30, -1, true, ccw));
        kept += ed->mNumEdges;
        ASSERT_TRUE(ed->ConstructData(fold.Get(), true, false, 30, -1, false, ccw));
        EXPECT_EQ(ed->mNumEdges, 1);
    }
    EXPECT_EQ(kept, 1);
    // Without an edge-match channel the construction fails.
    AutoPtr<MeshData> bare(new MeshData());
    bare->Initialize(ib.Get(), vb.Get(), static_cast<EPrimitiveType>(4));
    EXPECT_FALSE(ed->ConstructData(bare.Get(), true, false, 30, -1, false, false));
}

TEST_F(MeshSilhouetteTest, ViewLinesSeparateFrontAndBackFaces) {
    AutoPtr<MeshData> sphere = Sphere(12, 24);
    AutoPtr<MeshEdgeDetectionChannel> ed(new MeshEdgeDetectionChannel());
    ASSERT_TRUE(ed->ConstructData(sphere.Get(), true, true, 1, -1, false, true));
    const int all = ed->mNumEdges;
    AutoPtr<TestCamera> camera(new TestCamera({0, 0, 5}, {0, 0, -1}, true));
    IndexBufferBuilder lines(16, false);
    ASSERT_TRUE(ed->GetViewLineBuffer(sphere.Get(), camera.Get(), &lines, nullptr));
    EXPECT_EQ(ed->mCamera, camera.Get());
    ASSERT_GT(lines.Count(), 0);
    EXPECT_LT(lines.Count(), 2 * all);
    const std::vector<float> data = Floats(vb.Get());
    for (int i = 0; i < lines.Count(); ++i) EXPECT_NEAR(data[6 * lines.GetAt(i) + 2], 0.2f, 0.3f);
    // A world matrix moving the sphere away changes nothing but the eye.
    AutoPtr<SharedMatrix> world(new SharedMatrix(ADevMatrix::Translation({0, 0, 1})));
    IndexBufferBuilder moved(16, false);
    ASSERT_TRUE(ed->GetViewLineBuffer(sphere.Get(), camera.Get(), &moved, world.Get()));
    EXPECT_GT(moved.Count(), 0);
    EXPECT_TRUE(Unmapped(vb.Get()) && Unmapped(ib.Get()));
}

}  // namespace
}  // namespace devtest

namespace devtest {
namespace {

TEST(MeshCameraWinding, CameraFormsUseItsViewAndProjection) {
    AutoPtr<TestCamera> camera(new TestCamera({0, 0, 0}, {0, 0, 1}, false));
    const vec3<float> ccw[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const vec3<float> cw[4] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    EXPECT_FALSE(VRX::Utilities::TransformHelper::IsClockwisePolygon(*camera, ccw, 4));
    EXPECT_TRUE(VRX::Utilities::TransformHelper::IsClockwisePolygon(*camera, cw, 4));
    EXPECT_TRUE(VRX::Utilities::TransformHelper::IsClockwiseTriangle(*camera, cw[0], cw[1], cw[2]));
    // A mirroring view turns the winding over.
    ADevMatrix mirror = ADevMatrix::Scale({-1, 1, 1});
    camera->ViewMatrix(new SharedMatrix(mirror));
    EXPECT_TRUE(VRX::Utilities::TransformHelper::IsClockwisePolygon(*camera, reinterpret_cast<const float*>(ccw), 3, 4));
}

}  // namespace
}  // namespace devtest
