// The texture-coordinate projectors: strip conversion and output buffers of
// the base, the box, cylinder, plane and sphere projections with their seams,
// caps and duplicated vertices, and meshes they must refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MeshTestBuffers.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/devices/Resources/Mesh/MeshTextureBox.h"
#include "vrx/devices/Resources/Mesh/MeshTextureCylinder.h"
#include "vrx/devices/Resources/Mesh/MeshTexturePlane.h"
#include "vrx/devices/Resources/Mesh/MeshTextureSphere.h"

namespace devtest {
namespace {

using V = vec3<float>;
using VRX::mat4;
constexpr float kPi = 3.14159265f;

// A box projector that answers its triangle classification.
class OpenBox : public MeshTextureBox {
public:
    using MeshTextureBox::MeshTextureBox;
    using MeshTextureBox::TriangleRegion;
    void Mirror(bool on) { mMirrored = on; }
};

class MeshTexturerTest : public SystemCachesFixture {
protected:
    AVertexFormat* Positions() { return Format({{0, 2}}); }
    // The cube of corners +-1, 12 outward triangles.
    std::vector<float> CubeVertices() {
        std::vector<float> v;
        for (int k = 0; k < 8; ++k) {
            const float z = k < 4 ? -1.0f : 1.0f;
            const int r = k % 4;
            v.insert(v.end(), {r == 0 || r == 3 ? -1.0f : 1.0f, r < 2 ? -1.0f : 1.0f, z});
        }
        return v;
    }
    std::vector<uint32_t> CubeIndices() {
        return {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    }
    // An open tube of radius 1 and height 1 around Z: rings of 8 vertices at
    // 22.5 + 45 k degrees, bottom ring first.
    std::vector<float> TubeVertices() {
        std::vector<float> v;
        for (int ring = 0; ring < 2; ++ring)
            for (int k = 0; k < 8; ++k) {
                const float a = (22.5f + 45.0f * k) * kPi / 180.0f;
                v.insert(v.end(), {std::cos(a), std::sin(a), static_cast<float>(ring)});
            }
        return v;
    }
    std::vector<uint32_t> TubeIndices() {
        std::vector<uint32_t> t;
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t a = k, b = (k + 1) % 8;
            t.insert(t.end(), {a, b, b + 8, a, b + 8, a + 8});
        }
        return t;
    }
    // Output vertex i's texture coordinate (the field after the position).
    std::vector<float> Coordinate(AMeshTexturer& t, int vertex) {
        const std::vector<float> v = Floats(t.OutputVertexBuffer());
        const int stride = t.OutputVertexBuffer()->Stride(0);
        const int offset = t.OutputVertexBuffer()->Format()->Offset(t.TextureUsage());
        return std::vector<float>(v.begin() + vertex * stride + offset,
                                  v.begin() + vertex * stride + offset + t.TextureDimension());
    }
    // Position and u of every corner of every output triangle.
    struct Corner {
        V p;
        float u, v;
    };
    std::vector<std::vector<Corner>> Triangles(AMeshTexturer& t) {
        const std::vector<float> v = Floats(t.OutputVertexBuffer());
        const int stride = t.OutputVertexBuffer()->Stride(0);
        const int offset = t.OutputVertexBuffer()->Format()->Offset(t.TextureUsage());
        std::vector<uint32_t> indices = IndexValues(t.OutputIndexBuffer());
        std::vector<std::vector<Corner>> out;
        for (size_t k = 0; k + 2 < indices.size(); k += 3) {
            std::vector<Corner> tri;
            for (int c = 0; c < 3; ++c) {
                const float* p = &v[indices[k + c] * stride];
                tri.push_back({{p[0], p[1], p[2]}, p[offset], t.TextureDimension() > 1 ? p[offset + 1] : 0});
            }
            out.push_back(tri);
        }
        return out;
    }
};

TEST_F(MeshTexturerTest, StripsBecomeListsAndBadMeshesAreRefused) {
    AutoPtr<AVertexBuffer> vb = Vertices(Positions(), {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0});
    AutoPtr<AIndexBuffer> strip = Indices({0, 1, 2, 3, 4}, true);
    MeshTexturePlane plane;
    plane.Initialize(vb.Get(), strip.Get(), VRX::Objects::kTriangleStrip);
    ASSERT_NE(plane.GetMeshData(), nullptr);
    EXPECT_EQ(IndexValues(plane.GetMeshData()->mIndexBuffer), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    // Without a strip buffer the vertex numbers are the strip.
    plane.Initialize(vb.Get(), nullptr, VRX::Objects::kTriangleStrip);
    EXPECT_EQ(IndexValues(plane.GetMeshData()->mIndexBuffer), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    // 32-bit strip into a 16-bit list and back.
    AutoPtr<AIndexBuffer> wideStrip = Indices({4, 3, 2, 1});
    AutoPtr<AIndexBuffer> narrowList = Indices({9, 9, 9, 9, 9, 9}, true);
    AMeshTexturer::ConvertStripToList(wideStrip.Get(), narrowList.Get());
    EXPECT_EQ(IndexValues(narrowList.Get()), (std::vector<uint32_t>{4, 3, 2, 2, 3, 1}));

    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        EPrimitiveType type;
    } refused[] = {
        {"strip of two", {0, 1}, VRX::Objects::kTriangleStrip},
        {"strip of none", {}, VRX::Objects::kTriangleStrip},
        {"index past the vertices", {0, 1, 5}, VRX::Objects::kTriangleList},
        {"strip index past the vertices", {0, 1, 2, 9}, VRX::Objects::kTriangleStrip},
        {"lines", {0, 1}, VRX::Objects::kLineList},
    };
    for (const Case& c : refused) {
        AutoPtr<AIndexBuffer> ib = c.indices.empty() ? AutoPtr<AIndexBuffer>() : Indices(c.indices);
        AutoPtr<AVertexBuffer> two =
            c.indices.empty() ? Vertices(Positions(), {0, 0, 0, 1, 0, 0}) : AutoPtr<AVertexBuffer>(vb);
        MeshTextureBox box;
        box.Initialize(two.Get(), ib.Get(), c.type);
        EXPECT_EQ(box.GetMeshData(), nullptr) << c.name;
        box.ApplyTexture();
        EXPECT_EQ(box.OutputVertexBuffer(), nullptr) << c.name;
    }
    ExpectBalanced();
}

TEST_F(MeshTexturerTest, OutputBuffers) {
    // A format that already has a two-float texture field: no new vertex and
    // no separate output write into the mesh's own buffer.
    AVertexFormat* withTexture = Format({{0, 2}, {2, 1}});
    AutoPtr<AVertexBuffer> vb = Vertices(withTexture, {0, 0, 0, 9, 9, 2, 0, 0, 9, 9, 0, 3, 0, 9, 9});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    MeshTexturePlane plane;
    plane.TextureDimension(2);
    plane.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    plane.ApplyTexture();
    EXPECT_EQ(plane.OutputVertexBuffer(), vb.Get());
    EXPECT_EQ(plane.OutputIndexBuffer(), ib.Get());
    EXPECT_EQ(Floats(vb.Get()), (std::vector<float>{0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 3, 0, 0, 3}));

    // Separate output: the input stays as it was.
    AutoPtr<AVertexBuffer> kept = Vertices(withTexture, {0, 0, 0, 9, 9, 2, 0, 0, 9, 9, 0, 3, 0, 9, 9});
    MeshTexturePlane separate(2, 0, 3, kBufferStateSystem, true);
    separate.Initialize(kept.Get(), ib.Get(), VRX::Objects::kTriangleList);
    separate.ApplyTexture();
    ASSERT_NE(separate.OutputVertexBuffer(), kept.Get());
    EXPECT_EQ(Floats(kept.Get())[3], 9.0f);
    EXPECT_EQ(Coordinate(separate, 1), (std::vector<float>{2, 0}));

    // A texture field of another size is replaced where it stands and the
    // fields after it move; the normals come along.
    AVertexFormat* narrow = Format({{0, 2}, {2, 0}, {1, 2}});
    AutoPtr<AVertexBuffer> mixed = Vertices(narrow, {1, 2, 3, 7, 0, 0, 1, 4, 5, 6, 7, 0, 1, 0, 7, 8, 9, 7, 1, 0, 0});
    MeshTexturePlane wider;
    wider.TextureDimension(3);
    wider.Initialize(mixed.Get(), ib.Get(), VRX::Objects::kTriangleList);
    wider.ApplyTexture();
    AVertexFormat* out = wider.OutputVertexBuffer()->Format();
    EXPECT_EQ(out->Offset(2), 3);
    EXPECT_EQ(out->SizeOf(2), 3);
    EXPECT_EQ(out->Offset(1), 6);
    EXPECT_EQ(Floats(wider.OutputVertexBuffer()),
              (std::vector<float>{1, 2, 3, 1, 2, 3, 0, 0, 1, 4, 5, 6, 4, 5, 6, 0, 1, 0, 7, 8, 9, 7, 8, 9, 1, 0, 0}));

    // Duplicating vertices without separate output rewrites the shared index
    // buffer in place; with it, a new index buffer takes the changes.
    for (bool own : {false, true}) {
        AutoPtr<AVertexBuffer> cube = Vertices(Positions(), CubeVertices());
        AutoPtr<AIndexBuffer> cubeIb = Indices(CubeIndices(), true);
        MeshTextureBox box(2, 0, 3, kBufferStateSystem, own);
        box.Initialize(cube.Get(), cubeIb.Get(), VRX::Objects::kTriangleList);
        box.ApplyTexture();
        ASSERT_NE(box.OutputVertexBuffer(), nullptr);
        EXPECT_EQ(box.OutputVertexBuffer()->VertexCount(), 24);
        EXPECT_EQ(box.OutputIndexBuffer() == cubeIb.Get(), !own);
        EXPECT_EQ(IndexValues(cubeIb.Get()) == CubeIndices(), own);
        ExpectBalanced({box.OutputVertexBuffer(), box.OutputIndexBuffer()});
    }
    ExpectBalanced({wider.OutputVertexBuffer(), separate.OutputVertexBuffer()});
}

TEST_F(MeshTexturerTest, MappingSpace) {
    MeshTextureBox box;
    mat4<float> m = mat4<float>::Identity();
    m(0, 3) = 1.0f;  // w' = x + 1
    box.MappingTransform(m);
    const V divided = box.TransformPoint({1, 2, 4});
    EXPECT_FLOAT_EQ(divided.x, 0.5f);
    EXPECT_FLOAT_EQ(divided.z, 2.0f);
    const V undivided = box.TransformPoint({-1, 2, 4});  // w' = 0
    EXPECT_EQ(undivided.y, 2.0f);
    EXPECT_EQ(undivided.z, 4.0f);

    mat4<float> scale = mat4<float>::Identity();
    scale(0, 0) = 2.0f;
    box.MappingTransform(scale);
    const V n = box.TransformNormal({1, 1, 0}, false);
    EXPECT_FLOAT_EQ(n.x, 0.5f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    const V unit = box.TransformNormal({1, 1, 0}, true);
    EXPECT_NEAR(unit.x * unit.x + unit.y * unit.y, 1.0f, 1e-6);

    const AxisDirection directions[] = {kAxisPositiveX, kAxisNegativeX, kAxisPositiveY, kAxisNegativeY,
                                        kAxisPositiveZ, kAxisNegativeZ, static_cast<AxisDirection>(9)};
    const float expected[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
    for (int i = 0; i < 7; ++i) {
        const V v = AMeshTexturer::AxisToVector(directions[i]);
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.z, expected[i][2]);
    }
    V lo, hi;
    EXPECT_FALSE(box.GetBoundingBoxAfterTransform(lo, hi));
}

TEST_F(MeshTexturerTest, BoxSides) {
    // Every side's own axis ends at the box: w is 1 on every outward side,
    // with or without a mirroring transform.
    mat4<float> mirror = mat4<float>::Identity();
    mirror(0, 0) = -1.0f;
    for (const mat4<float>& m : {mat4<float>::Identity(), mirror}) {
        // Fresh buffers: the projection rewrites the shared indices.
        AutoPtr<AVertexBuffer> vb = Vertices(Positions(), CubeVertices());
        AutoPtr<AIndexBuffer> ib = Indices(CubeIndices());
        MeshTextureBox box;
        box.TextureDimension(3);
        box.MappingTransform(m);
        box.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
        ASSERT_TRUE(box.InitializeDomainToBoundingBox(false));
        box.ApplyTexture();
        ASSERT_EQ(box.OutputVertexBuffer()->VertexCount(), 24);
        for (int v = 0; v < 24; ++v) EXPECT_FLOAT_EQ(Coordinate(box, v)[2], 1.0f) << v;
        ExpectBalanced({box.OutputVertexBuffer(), box.OutputIndexBuffer()});
    }

    // Ties go to x: |n.x| = |n.y| > |n.z| is an X side.
    OpenBox open;
    const V tie[3] = {{0, 0, 0}, {-1, 1, 0}, {0, 0, 1}};  // normal (1, 1, 0)
    EXPECT_EQ(open.TriangleRegion(tie), 2);              // +X
    const V down[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};  // normal (0, 0, -1)
    EXPECT_EQ(open.TriangleRegion(down), 16);
    open.Mirror(true);
    EXPECT_EQ(open.TriangleRegion(down), 32);
    EXPECT_EQ(open.GetSide({0, 0, 0}), kAxisPositiveX);  // a zero component picks the positive side
    EXPECT_EQ(open.GetSide({0.1f, -2, 1}), kAxisNegativeY);

    // An odd u code negates, an odd v code gives 1 - v.
    const int uCodes[6] = {1, 1, 1, 1, 1, 1}, vCodes[6] = {3, 3, 3, 3, 3, 3};
    MeshTextureBox flipped(2, 0, 3, kBufferStateSystem, false, uCodes, vCodes);
    const V p = flipped.ProjectPoint(kAxisPositiveZ, {0.25f, 0.25f, 0});
    EXPECT_FLOAT_EQ(p.x, -0.25f);
    EXPECT_FLOAT_EQ(p.y, 0.75f);
    EXPECT_EQ(p.z, 0.0f);

    // A cube domain makes a flat mesh's box square and centred on it.
    AutoPtr<AVertexBuffer> flat = Vertices(Positions(), {0, 0, 0, 4, 0, 0, 0, 2, 0});
    MeshTextureBox square;
    square.Initialize(flat.Get(), nullptr, VRX::Objects::kTriangleList);
    ASSERT_TRUE(square.InitializeDomainToBoundingBox(true));
    EXPECT_FLOAT_EQ(square.DomainMinimum().y, -1.0f);
    EXPECT_FLOAT_EQ(square.DomainMaximum().y, 3.0f);
    EXPECT_FLOAT_EQ(square.DomainMinimum().z, -2.0f);
    EXPECT_FLOAT_EQ(square.DomainMaximum().z, 2.0f);
    // Without indices nothing is copied.
    square.ApplyTexture();
    EXPECT_EQ(square.OutputVertexBuffer()->VertexCount(), 3);
    ExpectBalanced({square.OutputVertexBuffer()});
}

TEST_F(MeshTexturerTest, CylinderSeamAndCaps) {
    MeshTextureCylinder side;
    EXPECT_FLOAT_EQ(side.ProjectPoint(kAxisPositiveX, {0, -2, 0}).x, 0.5f);
    EXPECT_FLOAT_EQ(side.ProjectPoint(kAxisPositiveX, {0, 0, 0}).x, 0.5f);
    EXPECT_FLOAT_EQ(side.ProjectPoint(kAxisPositiveX, {-1, 0, 0}).x, 0.25f);
    EXPECT_FLOAT_EQ(side.ProjectPoint(kAxisPositiveX, {1, 0, 0}).x, 0.75f);

    // An open tube: the two vertices shared by the quadrants on either side
    // of the seam get one copy each, and no triangle spans the texture.
    AutoPtr<AVertexBuffer> tube = Vertices(Positions(), TubeVertices());
    AutoPtr<AIndexBuffer> tubeIb = Indices(TubeIndices());
    MeshTextureCylinder::Caps none;
    none.enabled = false;
    MeshTextureCylinder open(2, 0, 3, kBufferStateSystem, false, none);
    open.Initialize(tube.Get(), tubeIb.Get(), VRX::Objects::kTriangleList);
    open.InitializeDomainToBoundingBox();
    open.ApplyTexture();
    EXPECT_EQ(open.OutputVertexBuffer()->VertexCount(), 18);
    bool below = false, above = false;
    for (const auto& tri : Triangles(open)) {
        float lo = 9, hi = -9;
        for (const auto& c : tri) {
            lo = std::min(lo, c.u);
            hi = std::max(hi, c.u);
            EXPECT_FLOAT_EQ(c.v, c.p.z);
            below = below || c.u < 0;
            above = above || c.u > 1;
        }
        EXPECT_LT(hi - lo, 0.5f);
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(above);

    // Closed with caps: every rim vertex gets a copy for its cap; a cap
    // corner takes the cap's planar coordinates in the fitted domain
    // (x and y within +-cos 22.5 degrees).
    std::vector<float> closed = TubeVertices();
    closed.insert(closed.end(), {0, 0, 0, 0, 0, 1});
    std::vector<uint32_t> closedIb = TubeIndices();
    for (uint32_t k = 0; k < 8; ++k) {
        closedIb.insert(closedIb.end(), {16, (k + 1) % 8, k});           // bottom, facing -Z
        closedIb.insert(closedIb.end(), {17, k + 8, (k + 1) % 8 + 8});  // top, facing +Z
    }
    for (bool dominant : {false, true}) {
        AutoPtr<AVertexBuffer> can = Vertices(Positions(), closed);
        AutoPtr<AIndexBuffer> canIb = Indices(closedIb);
        MeshTextureCylinder::Caps caps;
        caps.byDominantAxis = dominant;
        MeshTextureCylinder capped(2, 0, 3, kBufferStateSystem, false, caps);
        capped.Initialize(can.Get(), canIb.Get(), VRX::Objects::kTriangleList);
        capped.InitializeDomainToBoundingBox();
        capped.ApplyTexture();
        ASSERT_NE(capped.OutputVertexBuffer(), nullptr);
        EXPECT_EQ(capped.OutputVertexBuffer()->VertexCount(), 36);
        for (const auto& tri : Triangles(capped)) {
            const bool cap = tri[0].p.z == tri[1].p.z && tri[1].p.z == tri[2].p.z;
            for (const auto& c : tri) {
                if (cap) {
                    const float r = std::cos(22.5f * kPi / 180.0f);
                    EXPECT_NEAR(c.u, (c.p.x + r) / (2 * r), 1e-5);
                    EXPECT_NEAR(c.v, (c.p.y + r) / (2 * r), 1e-5);
                } else {
                    EXPECT_FLOAT_EQ(c.v, c.p.z);
                }
            }
        }
        EXPECT_EQ(capped.GetCap({0, 0, 2}), 4);
        EXPECT_EQ(capped.GetCap({0, 0.1f, -2}), 5);
        EXPECT_EQ(capped.GetCap({1, 0, 0.5f}), 0);
        ExpectBalanced({capped.OutputVertexBuffer(), capped.OutputIndexBuffer()});
    }

    // A cap angle of 0 takes only triangles facing exactly +Z or -Z.
    AutoPtr<AVertexBuffer> two = Vertices(Positions(), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0.01f});
    AutoPtr<AIndexBuffer> twoIb = Indices({0, 1, 2, 3, 4, 5});
    MeshTextureCylinder::Caps exact;
    exact.angle = 0;
    MeshTextureCylinder strict(2, 0, 3, kBufferStateSystem, false, exact);
    strict.Initialize(two.Get(), twoIb.Get(), VRX::Objects::kTriangleList);
    strict.ApplyTexture();
    const std::vector<float> first = Coordinate(strict, 1), second = Coordinate(strict, 4);
    EXPECT_FLOAT_EQ(first[0], 1.0f);           // top cap: u = x
    EXPECT_FLOAT_EQ(second[0], 0.75f);         // side: the longitude of +X
    // Caps disabled: flat ends are side triangles; no indices, no copies.
    MeshTextureCylinder flatSide(2, 0, 3, kBufferStateSystem, false, none);
    flatSide.Initialize(two.Get(), nullptr, VRX::Objects::kTriangleList);
    flatSide.ApplyTexture();
    EXPECT_EQ(flatSide.OutputVertexBuffer()->VertexCount(), 6);
    EXPECT_FLOAT_EQ(Coordinate(flatSide, 1)[0], 0.75f);
    ExpectBalanced({open.OutputVertexBuffer(), open.OutputIndexBuffer(), strict.OutputVertexBuffer()});
}

TEST_F(MeshTexturerTest, PlaneProjection) {
    AutoPtr<AVertexBuffer> vb = Vertices(Positions(), {1, 2, 3, 5, 2, 3, 1, 6, 7});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2});
    struct Case {
        const char* name;
        int dimension;
        bool fit;
        std::vector<float> second;  // coordinate of vertex 1
    } cases[] = {
        {"identity, two floats", 2, false, {5, 2}},
        {"identity, three floats", 3, false, {5, 2, 3}},
        // Bounds x 1..5, y 2..6, z 3..7 onto [0, 1].
        {"fitted", 3, true, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        MeshTexturePlane plane;
        plane.TextureDimension(static_cast<unsigned char>(c.dimension));
        plane.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
        if (c.fit) {
            ASSERT_TRUE(plane.InitializeDomainToBoundingBox());
        }
        plane.ApplyTexture();
        EXPECT_EQ(Coordinate(plane, 1), c.second) << c.name;
        EXPECT_EQ(plane.OutputVertexBuffer()->VertexCount(), 3) << c.name;
        EXPECT_EQ(plane.OutputIndexBuffer(), ib.Get()) << c.name;
        ExpectBalanced({plane.OutputVertexBuffer()});
    }
    // A flat domain axis is shifted but not scaled.
    AutoPtr<AVertexBuffer> flat = Vertices(Positions(), {1, 2, 0, 5, 2, 0, 1, 6, 0});
    MeshTexturePlane shifted;
    shifted.TextureDimension(3);
    shifted.Initialize(flat.Get(), nullptr, VRX::Objects::kTriangleList);
    ASSERT_TRUE(shifted.InitializeDomainToBoundingBox());
    const V q = shifted.ProjectPoint({3, 4, 2});
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    EXPECT_FLOAT_EQ(q.z, 2.0f);
    EXPECT_FALSE(shifted.ClonesVertices());

    // Perspective: divided by w' except where w' is 0.
    mat4<float> m = mat4<float>::Identity();
    m(2, 3) = 1.0f;
    m(3, 3) = 0.0f;  // w' = z
    MeshTexturePlane perspective;
    perspective.TextureDimension(4);
    perspective.MappingTransform(m);
    perspective.Initialize(flat.Get(), nullptr, VRX::Objects::kTriangleList);
    perspective.ApplyTexture();
    EXPECT_EQ(Coordinate(perspective, 1), (std::vector<float>{5, 2, 0, 0}));
    perspective.Initialize(vb.Get(), nullptr, VRX::Objects::kTriangleList);
    perspective.ApplyTexture();
    EXPECT_EQ(Coordinate(perspective, 1), (std::vector<float>{5.0f / 3, 2.0f / 3, 1, 1}));
    ExpectBalanced({perspective.OutputVertexBuffer()});
}

TEST_F(MeshTexturerTest, SphereProjection) {
    MeshTextureSphere sphere;
    sphere.TextureDimension(3);
    const struct {
        V p;
        float u, v;
    } points[] = {{{0, 0, 2}, 0.5f, 1}, {{0, 0, -2}, 0.5f, 0}, {{0, 0, 0}, 0.5f, 0.5f}, {{0, -1, 0}, 0.5f, 0.5f}};
    for (const auto& c : points) {
        const V q = sphere.ProjectPoint(c.p);
        EXPECT_FLOAT_EQ(q.x, c.u);
        EXPECT_FLOAT_EQ(q.y, c.v);
    }
    EXPECT_FLOAT_EQ(sphere.ProjectPoint({0, 0, -2}).z, 2.0f);

    mat4<float> m;
    MeshTextureSphere::CreateOrientationTransform(kAxisPositiveZ, kAxisPositiveY, false, m);
    mat4<float> identity = mat4<float>::Identity();
    EXPECT_TRUE(std::equal(m.m, m.m + 16, identity.m));
    MeshTextureSphere::CreateOrientationTransform(kAxisPositiveZ, kAxisPositiveY, true, m);
    identity(0, 0) = -1.0f;
    EXPECT_TRUE(std::equal(m.m, m.m + 16, identity.m));

    // A closed sphere: only seam vertices of the upper half are copied, and
    // no triangle spans the texture.
    std::vector<float> v{0, 0, -1};
    const int rings = 5, sectors = 8;
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const float lat = -kPi / 2 + kPi * r / rings, lon = (22.5f + 45.0f * s) * kPi / 180.0f;
            v.insert(v.end(), {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)});
        }
    v.insert(v.end(), {0, 0, 1});
    const uint32_t top = 1 + (rings - 1) * sectors;
    std::vector<uint32_t> t;
    for (uint32_t s = 0; s < sectors; ++s) {
        const uint32_t n = (s + 1) % sectors;
        t.insert(t.end(), {0, 1 + n, 1 + s});
        for (uint32_t r = 0; r + 2 < rings; ++r) {
            const uint32_t a = 1 + r * sectors + s, b = 1 + r * sectors + n;
            t.insert(t.end(), {a, b, b + sectors, a, b + sectors, a + sectors});
        }
        t.insert(t.end(), {top, 1 + (rings - 2) * sectors + s, 1 + (rings - 2) * sectors + n});
    }
    AutoPtr<AVertexBuffer> vb = Vertices(Positions(), v);
    AutoPtr<AIndexBuffer> ib = Indices(t);
    MeshTextureSphere textured;
    textured.Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
    textured.ApplyTexture();
    const int n = static_cast<int>(v.size() / 3);
    // At most the two vertices beside the seam per ring, and the poles.
    EXPECT_GT(textured.OutputVertexBuffer()->VertexCount(), n);
    EXPECT_LE(textured.OutputVertexBuffer()->VertexCount(), n + 2 * (rings - 1) + 2);
    for (const auto& tri : Triangles(textured)) {
        float lo = 9, hi = -9;
        for (const auto& c : tri) {
            lo = std::min(lo, c.u);
            hi = std::max(hi, c.u);
        }
        // The poles get no special treatment: their fans are left out.
        bool pole = false;
        for (const auto& c : tri) pole = pole || (c.p.x == 0 && c.p.y == 0);
        if (!pole && tri[0].p.y + tri[1].p.y + tri[2].p.y > 0) {
            EXPECT_LT(hi - lo, 0.5f);
        }
    }
    ExpectBalanced({textured.OutputVertexBuffer(), textured.OutputIndexBuffer()});
}

TEST_F(MeshTexturerTest, SeededBadMeshesProjectSoundly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN positions, coincident vertices, a degenerate and a repeated-corner triangle.
    const std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0, nan, 1, 0, 1, 1, 0, 1, 1, 0, 0, -1, 1};
    const std::vector<uint32_t> indices{0, 1, 2, 1, 3, 2, 4, 5, 2, 0, 0, 6, 1, 1, 1, 2, 6, 4};
    std::vector<std::unique_ptr<AMeshTexturer>> projectors;
    projectors.emplace_back(new MeshTextureBox());
    projectors.emplace_back(new MeshTextureCylinder());
    projectors.emplace_back(new MeshTexturePlane());
    projectors.emplace_back(new MeshTextureSphere());
    for (auto& projector : projectors) {
        for (bool sixteen : {false, true}) {
            AutoPtr<AVertexBuffer> vb = Vertices(Positions(), positions);
            AutoPtr<AIndexBuffer> ib = Indices(indices, sixteen);
            projector->TextureDimension(3);
            projector->Initialize(vb.Get(), ib.Get(), VRX::Objects::kTriangleList);
            projector->ApplyTexture();
            ASSERT_NE(projector->OutputVertexBuffer(), nullptr);
            const int n = projector->OutputVertexBuffer()->VertexCount();
            for (uint32_t i : IndexValues(projector->OutputIndexBuffer())) EXPECT_LT(i, static_cast<uint32_t>(n));
            ExpectBalanced({projector->OutputVertexBuffer(), projector->OutputIndexBuffer()});
        }
    }
}

}  // namespace
}  // namespace devtest
