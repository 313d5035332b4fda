// Required vertex data and the generators: what is missing, widening by
// fields and streams, normals, tangents, bitangents, line frames, planar
// coordinates and constant fields.

#include <cmath>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace devtest {
namespace {

class MeshSupplementTest : public MeshFixture {
protected:
    // A cube of 24 vertices, four per face, 12 triangles counter-clockwise
    // seen from outside.
    static void Cube(std::vector<float>& xyz, std::vector<uint32_t>& indices) {
        const float faces[6][4][3] = {
            {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}},
            {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
            {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k) xyz.insert(xyz.end(), faces[f][k], faces[f][k] + 3);
            const uint32_t b = 4 * f;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    }
    static void ExpectNear(const std::vector<float>& got, std::vector<float> want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
    }
};

TEST_F(MeshSupplementTest, WhatIsMissingDecidesWhatCanBeSupplied) {
    struct Case {
        std::initializer_list<std::pair<int, int>> current, required;
        bool result;
    };
    const Case cases[] = {
        {{{0, 2}, {1, 2}}, {{0, 2}, {1, 2}}, false},       // nothing missing
        {{{0, 2}}, {{0, 2}, {1, 2}}, true},                // normal from positions
        {{{1, 2}}, {{1, 2}, {3, 2}}, false},               // tangent needs positions
        {{{1, 2}}, {{5, 0}}, true},                        // draw-order Z alone needs nothing
        {{{0, 2}}, {{7, 3}, {6, 0}}, false},               // colour and object ID are not supplied
        {{{0, 2}, {2, 1}}, {{2 + 256 * 2, 1}}, true},      // another texture set
    };
    for (const Case& c : cases) {
        AVertexFormat* current = Format(c.current);
        AVertexFormat* required = Format(c.required);
        EXPECT_EQ(MeshSupplement::HasRequiredData(current, required), c.result);
    }
    BitArray sets(16, false);
    bool n = false, t = false, b = false, z = false, e = false;
    EXPECT_TRUE(MeshSupplement::HasRequiredDataImp(Format({{0, 2}}), Format({{2 + 256 * 5, 1}, {4, 2}, {12, 0}}), sets,
                                                   n, t, b, z, e));
    EXPECT_TRUE(sets.Bit(5));
    EXPECT_EQ(sets.NumberSet(), 1);
    EXPECT_TRUE(b && e && !n && !t && !z);
}

TEST_F(MeshSupplementTest, CubeGetsCornerNormalsThroughPositionBindings) {
    std::vector<float> xyz;
    std::vector<uint32_t> idx;
    Cube(xyz, idx);
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), 24, xyz);
    AutoPtr<AIndexBuffer> ib = Indices(idx);
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{0, 2}, {1, 2}}), ib.Get(), static_cast<EPrimitiveType>(4),
                                     false, false));
    ASSERT_NE(buffer, vb.Get());
    AutoPtr<AVertexBuffer> wide(buffer);
    EXPECT_EQ(s.mBoundVertices->NumBoundVertices(), 24);
    const float k = 1.0f / std::sqrt(3.0f);
    for (int v = 0; v < 24; ++v) {
        const std::vector<float> p = Field(buffer, 0, v), n = Field(buffer, 1, v);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(n[c], p[c] == 1.0f ? k : -k, 1e-5f) << v;
    }
    EXPECT_TRUE(Unmapped(buffer) && Unmapped(vb.Get()) && Unmapped(ib.Get()));
    // Everything is present now: nothing to do, nothing touched.
    AVertexBuffer* again = buffer;
    EXPECT_FALSE(s.ComputeMissingData(&again, Format({{0, 2}, {1, 2}}), ib.Get(), static_cast<EPrimitiveType>(4),
                                      false, false));
    EXPECT_EQ(again, buffer);
}

TEST_F(MeshSupplementTest, TangentPullsInNormalAndPlanarSetZero) {
    // A quad in the XY plane (flat in Z): planar coordinates span X and Y.
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 2, 0, 0, 2, 4, 0, 0, 4, 0});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 2, 0, 2, 3});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{0, 2}, {3, 2}}), ib.Get(), static_cast<EPrimitiveType>(4),
                                     false, false));
    AutoPtr<AVertexBuffer> wide(buffer);
    AVertexFormat* f = buffer->Format();
    EXPECT_EQ(f->Offset(1), 3);
    EXPECT_EQ(f->Offset(2), 6);
    EXPECT_EQ(f->Offset(3), 8);
    ExpectNear(Field(buffer, 2, 2), {1, 1}, "uv");
    ExpectNear(Field(buffer, 2, 1), {1, 0}, "uv");
    for (int v = 0; v < 4; ++v) {
        ExpectNear(Field(buffer, 1, v), {0, 0, 1}, "normal");
        ExpectNear(Field(buffer, 3, v), {1, 0, 0}, "tangent");
    }
}

TEST_F(MeshSupplementTest, BitangentAloneIsNormalCrossTangent) {
    AVertexFormat* f = Format({{0, 2}, {1, 2}, {3, 2}});
    AutoPtr<AVertexBuffer> vb = Vertices(f, 3, {0, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0,
                                                0, 1, 0, 0, 0, 2, 1, 0, 0});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{4, 2}}), nullptr, static_cast<EPrimitiveType>(4), false,
                                     false));
    AutoPtr<AVertexBuffer> wide(buffer);
    EXPECT_EQ(buffer->Format()->FieldCount(), 4);
    ExpectNear(Field(buffer, 4, 0), {0, 2, 0}, "unnormalised bitangent");
    ExpectNear(Field(buffer, 1, 0), {0, 0, 2}, "normal kept");
}

TEST_F(MeshSupplementTest, PlanarFrameFollowsFlatAxis) {
    struct Case {
        std::vector<float> xyz;
        int vertex;
        std::vector<float> uv;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 2, 0, 0, 2, 4}, 2, {1, 1}},   // flat in X: Y and Z
        {{0, 0, 0, 2, 0, 0, 2, 4, 0}, 2, {1, 1}},   // flat in Z: X and Y
        {{0, 0, 0, 2, 4, 6, 2, 0, 6}, 2, {1, 1}},   // otherwise X and Z
    };
    for (const Case& c : cases) {
        AutoPtr<AVertexBuffer> vb = Positions(c.xyz);
        AVertexBuffer* buffer = vb.Get();
        MeshSupplement s;
        ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{2, 1}}), nullptr, static_cast<EPrimitiveType>(1), false,
                                         false));
        AutoPtr<AVertexBuffer> wide(buffer);
        ExpectNear(Field(buffer, 2, c.vertex), c.uv, "uv");
    }
    // A set required as float3 is added as float3 and stays zero.
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 1, 1, 1});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{2, 2}}), nullptr, static_cast<EPrimitiveType>(1), false,
                                     false));
    AutoPtr<AVertexBuffer> wide(buffer);
    ExpectNear(Field(buffer, 2, 1), {0, 0, 0}, "float3 set");
    // The planar generator itself: a box (0,0,0)-(2,4,6), U = (2,0,0), V = (0,0,6).
    AutoPtr<AVertexBuffer> box = Vertices(Format({{0, 2}, {2, 1}}), 1, {2, 4, 6});
    MeshSupplement::CreatePlanarUV(box.Get(), {2, 0, 0}, {0, 0, 6}, {0, 0, 0}, 0);
    ExpectNear(Field(box.Get(), 2, 0), {1, 1}, "box corner");
    MeshSupplement::CreatePlanarUV(wide.Get(), {2, 0, 0}, {0, 0, 6}, {0, 0, 0}, 0);  // float3: nothing
    ExpectNear(Field(wide.Get(), 2, 1), {0, 0, 0}, "float3 untouched");
}

TEST_F(MeshSupplementTest, LinesGetTangentsBeforeNormals) {
    // An open strip along X then Y, and a straight one.
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 1, 0, 0, 1, 1, 0});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{1, 2}}), nullptr, static_cast<EPrimitiveType>(3), false,
                                     false));
    AutoPtr<AVertexBuffer> wide(buffer);
    ASSERT_GE(buffer->Format()->IndexOf(3), 0);
    ExpectNear(Field(buffer, 3, 0), {1, 0, 0}, "first tangent");
    ExpectNear(Field(buffer, 3, 2), {0, 1, 0}, "last tangent");
    const float h = std::sqrt(0.5f);
    ExpectNear(Field(buffer, 3, 1), {h, h, 0}, "bisector");
    ExpectNear(Field(buffer, 1, 0), {0, 0, 1}, "plane normal");

    AVertexFormat* frame = Format({{0, 2}, {1, 2}, {3, 2}});
    AutoPtr<AVertexBuffer> straight = Vertices(frame, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          2, 0, 0, 0, 0, 0, 0, 0, 0});
    MeshSupplement::CreateLineTangents(straight.Get(), nullptr, static_cast<EPrimitiveType>(3));
    MeshSupplement::CreateLineNormals(straight.Get(), nullptr, static_cast<EPrimitiveType>(3));
    ExpectNear(Field(straight.Get(), 1, 1), {0, 1, 0}, "straight strip normal");

    // Closed strip: first position repeated at the end gives bisectors.
    AutoPtr<AVertexBuffer> closed = Vertices(frame, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 0});
    MeshSupplement::CreateLineTangents(closed.Get(), nullptr, static_cast<EPrimitiveType>(3));
    ExpectNear(Field(closed.Get(), 3, 0), {h, -h, 0}, "closed start");

    // A line list tangent (1,0,0) takes the perpendicular (0,0,-1).
    AutoPtr<AVertexBuffer> list = Vertices(frame, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1});
    MeshSupplement::CreateLineTangents(list.Get(), ib.Get(), static_cast<EPrimitiveType>(2));
    MeshSupplement::CreateLineNormals(list.Get(), ib.Get(), static_cast<EPrimitiveType>(2));
    ExpectNear(Field(list.Get(), 1, 1), {0, 0, -1}, "list normal");
    EXPECT_TRUE(Unmapped(list.Get()) && Unmapped(ib.Get()));
}

TEST_F(MeshSupplementTest, StripWindingAndDegenerateTriangles) {
    // A strip of four vertices in the XY plane: both triangles face +Z.
    AutoPtr<AVertexBuffer> strip =
        Vertices(Format({{0, 2}, {1, 2}}), 4, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0});
    MeshSupplement s;
    s.CreateTriangleNormals(strip.Get(), nullptr, static_cast<EPrimitiveType>(5));
    for (int v = 0; v < 4; ++v) ExpectNear(Field(strip.Get(), 1, v), {0, 0, 1}, "strip normal");

    // A zero-area triangle contributes nothing; a repeated corner neither.
    AutoPtr<AVertexBuffer> flat =
        Vertices(Format({{0, 2}, {1, 2}}), 3, {0, 0, 0, 9, 9, 9, 1, 0, 0, 9, 9, 9, 2, 0, 0, 9, 9, 9});
    s.CreateTriangleNormals(flat.Get(), nullptr, static_cast<EPrimitiveType>(4));
    ExpectNear(Field(flat.Get(), 1, 1), {0, 0, 0}, "degenerate");

    // Equal U values: the in-plane direction perpendicular to P0P1.
    const vec3<float> p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float u[3] = {0.5f, 0.5f, 0.5f};
    const vec3<float> t = MeshSupplement::GetFaceScalarTangent(u, p);
    EXPECT_NEAR(std::fabs(t.y), 1.0f, 1e-6f);
    EXPECT_NEAR(t.x, 0.0f, 1e-6f);
    const vec3<float> line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const float ramp[3] = {0, 1, 2};
    const vec3<float> none = MeshSupplement::GetFaceScalarTangent(ramp, line);
    EXPECT_EQ(none.x * none.x + none.y * none.y + none.z * none.z, 0.0f);
}

TEST_F(MeshSupplementTest, ConstantFieldsAndStreams) {
    // A point list: normals, draw-order Z and edge-normal index are added
    // as streams of a new set whose first stream is the old buffer.
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 1, 1, 1});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    ASSERT_TRUE(s.ComputeMissingData(&buffer, Format({{0, 2}, {1, 2}, {5, 0}, {12, 0}}), nullptr,
                                     static_cast<EPrimitiveType>(1), true, false));
    AutoPtr<AVertexBuffer> set(buffer);
    ASSERT_NE(dynamic_cast<VertexBufferSet*>(buffer), nullptr);
    EXPECT_EQ(buffer->StreamCount(), 4);
    EXPECT_EQ(buffer->Buffer(0), vb.Get());
    EXPECT_EQ(buffer->VertexCount(), 2);
    ExpectNear(Field(buffer, 1, 1), {0, 0, 0}, "zero normal");
    ExpectNear(Field(buffer, 5, 1), {1}, "draw-order Z");
    ExpectNear(Field(buffer, 12, 0), {-1}, "edge-normal index");
    EXPECT_TRUE(Unmapped(buffer));

    // A set gains a further stream; a present usage is refused.
    AVertexBuffer* same = buffer;
    EXPECT_TRUE(MeshSupplement::AddField(&same, 4, 2, true, true));
    EXPECT_EQ(same, buffer);
    EXPECT_EQ(buffer->StreamCount(), 5);
    EXPECT_FALSE(MeshSupplement::AddField(&same, 4, 2, true, true));

    // The vertex index field, interleaved.
    AutoPtr<AVertexBuffer> plain = Positions({0, 0, 0, 1, 1, 1, 2, 2, 2});
    AVertexBuffer* indexed = plain.Get();
    ASSERT_TRUE(MeshSupplement::AddVertexIndexField(&indexed, 6));
    AutoPtr<AVertexBuffer> hold(indexed);
    ExpectNear(Field(indexed, 6, 2), {2, 2}, "vertex index");
    ASSERT_TRUE(MeshSupplement::AddVertexIndexField(&indexed, 6));  // reused
    ExpectNear(Field(indexed, 6, 1), {1, 1}, "vertex index again");

    MeshSupplement::CreateDrawOrderZ(plain.Get());  // no such field: nothing
    EXPECT_EQ(Floats(plain.Get()), (std::vector<float>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

TEST_F(MeshSupplementTest, OutOfRangeIndicesLeaveTheBufferAlone) {
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
    AutoPtr<AIndexBuffer> ib = Indices({0, 1, 3});
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement s;
    EXPECT_FALSE(s.ComputeMissingData(&buffer, Format({{0, 2}, {1, 2}}), ib.Get(), static_cast<EPrimitiveType>(4),
                                      false, false));
    EXPECT_EQ(buffer, vb.Get());
    EXPECT_EQ(vb->Format()->FieldCount(), 1);
    EXPECT_TRUE(Unmapped(vb.Get()) && Unmapped(ib.Get()));
}

}  // namespace
}  // namespace devtest
