// Vertex and index buffer builders: layouts, growth, field access and
// colour conversion, runs, appending buffers, editing, and the round trip
// into buffers.

#include <cmath>
#include <cstring>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/BinaryPager.h"

namespace devtest {
namespace {

using vec2f = vec2<float>;
using vec3f = vec3<float>;
using vec4f = vec4<float>;

AutoPtr<VertexFormat> Format(std::initializer_list<std::pair<int, int>> fields) {
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->ClearFields();
    for (auto [usage, type] : fields) f->AddField(VertexField(usage, type, 0, 0, nullptr));
    f->SetStdOffsets();
    return f;
}

class BuildersTest : public DeviceFixture {};

TEST_F(BuildersTest, DefaultCapacityAndGrowth) {
    // position (3), normal (3), packed colour (1): stride 7.
    AutoPtr<VertexFormat> f = Format({{0, 2}, {1, 2}, {7, 4}});
    ASSERT_EQ(f->Stride(), 7);
    VertexBufferBuilder b;
    b.SetVertexFormat(f);
    EXPECT_EQ(b.VertexCapacity(), 146);
    EXPECT_EQ(b.CurrentVertex(), -1);
    for (int i = 0; i < 146; ++i) b.AddPosition(static_cast<float>(i), 0, 0);
    b.AddPosition(146, 0, 0);
    EXPECT_EQ(b.VertexCapacity(), 220);
    EXPECT_EQ(b.VertexCount(), 147);
    b.CurrentVertex(145);
    EXPECT_EQ(b.Position().x, 145.0f);
    b.CurrentVertex(220);  // ignored
    EXPECT_EQ(b.CurrentVertex(), 145);
    // Capacity below the count clamps the count.
    EXPECT_TRUE(b.SetVertexCapacity(10));
    EXPECT_EQ(b.VertexCount(), 10);
    EXPECT_LT(b.CurrentVertex(), 10);

    AutoPtr<VertexFormat> empty(new VertexFormat());
    VertexBufferBuilder none;
    none.SetVertexFormat(empty);  // stride -1: refused
    EXPECT_EQ(none.VertexFormat(), nullptr);
    none.AddPosition(1, 2, 3);
    EXPECT_EQ(none.VertexCount(), 0);
}

TEST_F(BuildersTest, VerticesColoursAndSlots) {
    AutoPtr<VertexFormat> f = Format({{0, 2}, {7, 4}, {2, 1}, {2 + 256, 1}});
    VertexBufferBuilder b(4, f);
    b.AddVertex({1, 2, 3}, {0, 0, 1}, {1, 0.5f, 0, 1}, {0.25f, 0.75f});
    EXPECT_EQ(b.ColorAsDWORD(), 0xFFFF7F00u);
    const vec4f c = b.Color();
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 127.0f / 255.0f);
    EXPECT_EQ(b.TexCoord2D(0).y, 0.75f);
    EXPECT_EQ(b.TexCoord2D(1).x, 0.0f);
    EXPECT_EQ(b.Normal().x, -1.0f);  // no normal field
    b.Color(vec4f{NAN, 2.0f, -1.0f, 1e30f});  // converts without undefined behaviour
    b.Color(static_cast<unsigned char>(1), 2, 3, 4);
    EXPECT_EQ(b.ColorAsDWORD(), 0x04010203u);

    AutoPtr<VertexFormat> f3 = Format({{0, 2}, {7, 2}, {2 + 256, 2}});
    VertexBufferBuilder b3(4, f3);
    b3.AddPosition(0, 0, 0);
    b3.Color(0x80FF0000u);
    EXPECT_EQ(b3.Color().w, 1.0f);
    EXPECT_EQ(b3.Color().x, 1.0f);
    EXPECT_EQ(b3.ColorAsDWORD(), 0xFFFF0000u);
    b3.TexCoord2D(1, vec2f{5, 6});  // slot 1 has three floats: no write
    b3.TexCoord3D(1, vec3f{7, 8, 9});
    EXPECT_EQ(b3.TexCoord3D(1).z, 9.0f);
    EXPECT_EQ(b3.TexCoord2D(1).x, -1.0f);
    EXPECT_EQ(b3.TexCoord2D(16).x, -1.0f);

    AutoPtr<VertexFormat> noPosition = Format({{1, 2}});
    VertexBufferBuilder np(4, noPosition);
    np.AddPosition(1, 1, 1);
    EXPECT_EQ(np.VertexCount(), 0);
    np.AddVertex({1, 1, 1}, {0, 1, 0}, {0, 0, 0, 0}, {0, 0});
    EXPECT_EQ(np.VertexCount(), 1);
    EXPECT_EQ(np.Normal().y, 1.0f);
    EXPECT_EQ(np.ColorAsDWORD(), 0xFFFFFFFFu);
}

TEST_F(BuildersTest, RunSetters) {
    AutoPtr<VertexFormat> f = Format({{0, 2}, {1, 2}, {7, 4}, {2, 1}});
    VertexBufferBuilder b(0, f);
    std::vector<vec3f> normals(5, vec3f{0, 0, 1});
    b.SetNormals(10, 5, normals.data());
    EXPECT_EQ(b.VertexCount(), 15);
    b.CurrentVertex(12);
    EXPECT_EQ(b.Normal().z, 1.0f);

    VertexBufferBuilder c(8, f);
    for (int i = 0; i < 5; ++i) c.AddPosition(0, 0, 0);
    std::vector<vec4f> colours(1);
    c.SetColors(20, 0, colours.data());
    EXPECT_EQ(c.VertexCount(), 20);
    std::vector<unsigned> packed(1);
    VertexBufferBuilder d(8, f);
    for (int i = 0; i < 5; ++i) d.AddPosition(0, 0, 0);
    d.SetColors(20, 0, packed.data());
    EXPECT_EQ(d.VertexCount(), 5);
    std::vector<vec2f> uv(10);
    VertexBufferBuilder e(8, f);
    e.SetTexCoord2D(0, 0, 10, uv.data());
    EXPECT_EQ(e.VertexCount(), 0);
}

TEST_F(BuildersTest, RoundTripThroughBuffersAndPaging) {
    AutoPtr<VertexFormat> f = Format({{0, 2}, {1, 2}});
    VertexBufferBuilder b(0, f);
    std::vector<vec3f> p(100), n(100);
    for (int i = 0; i < 100; ++i) {
        p[i] = {static_cast<float>(i), static_cast<float>(i * 2), -1.0f};
        n[i] = {0, 1, 0};
    }
    b.AddVertices(100, p.data(), n.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(b.VertexCount(), 100);
    AutoPtr<AVertexBuffer> vb(b.ToVertexBuffer(device, 0, 3, kBufferStateSystem, true));
    ASSERT_NE(vb.Get(), nullptr);
    ASSERT_TRUE(vb->PageToDisk());
    ASSERT_TRUE(vb->PageToSysMemory(kBufferStateSystem));
    const float* data = vb->SysBuffer(0);
    EXPECT_EQ(std::memcmp(data, b.Stream(0), 600 * sizeof(float)), 0);
    Box3 box;
    b.ComputeBoundingBox(box, 0, 99);
    EXPECT_EQ(box.mMax[1], 198.0f);
    Box3 one;
    b.ComputeBoundingBox(one, 7, 7);
    EXPECT_EQ(one.mMin[0], 7.0f);
    EXPECT_EQ(one.mMax[0], 7.0f);

    // Appending the buffer transformed, and refusals.
    VertexBufferBuilder c(0, f);
    ADevMatrix t = ADevMatrix::Translation({10, 0, 0});
    EXPECT_EQ(c.AddVertexBuffer(vb, 2, 3, &t), 2);
    c.CurrentVertex(0);
    EXPECT_EQ(c.Position().x, 12.0f);
    EXPECT_EQ(c.AddVertexBuffer(vb, 99, 2, nullptr), -1);
    AutoPtr<VertexFormat> other = Format({{0, 2}});
    VertexBufferBuilder d(0, other);
    EXPECT_EQ(d.AddVertexBuffer(vb, nullptr), -1);
    EXPECT_EQ(d.VertexCount(), 0);
    DiskManager::SetBinaryPager(nullptr);
}

TEST_F(BuildersTest, MultiStreamBuildersMakeSets) {
    AutoPtr<VertexFormat> f = Format({{0, 2}, {2, 1}});
    f->ToMultiStream();
    VertexBufferBuilder b(0, f);
    EXPECT_EQ(b.StreamCount(), 2);
    EXPECT_EQ(b.Stride(0), 3);
    EXPECT_EQ(b.Stride(1), 2);
    EXPECT_EQ(b.Stride(-1), 5);
    for (int i = 0; i < 10; ++i) {
        b.AddPosition(static_cast<float>(i), 0, 0);
        b.TexCoord2D(0, vec2f{static_cast<float>(i), 1});
    }
    AutoPtr<AVertexBuffer> set(b.ToVertexBuffer(device, 0, 3, kBufferStateSystem, true));
    ASSERT_NE(set.Get(), nullptr);
    ASSERT_EQ(set->StreamCount(), 2);
    EXPECT_EQ(set->SysBuffer(1)[18], 9.0f);
    EXPECT_EQ(set->SysBuffer(0)[27], 9.0f);
}

TEST_F(BuildersTest, EditingABuffer) {
    AutoPtr<VertexFormat> f = Format({{0, 2}});
    std::vector<float> data(12, 1.0f);
    AutoPtr<VertexBuffer> vb(new VertexBuffer(f, 4, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
    {
        VertexBufferBuilder b;
        b.EditBuffer(3, vb);
        EXPECT_TRUE(b.IsFixedCapacity());
        EXPECT_EQ(b.VertexCapacity(), 4);
        b.CurrentVertex(2);
        b.Position(vec3f{7, 8, 9});
        b.AddPosition(0, 0, 0);  // past the buffer: refused
        EXPECT_EQ(b.VertexCount(), 4);
        EXPECT_EQ(b.Clone(), nullptr);
        EXPECT_EQ(b.EndEdit(), vb.Get());
        EXPECT_EQ(b.VertexCount(), 0);
        EXPECT_EQ(b.VertexCapacity(), 0);
    }
    EXPECT_EQ(vb->SysBuffer(0)[6], 7.0f);
    EXPECT_EQ(vb->VertexCount(), 4);
    EXPECT_EQ(vb->MapWord(), 0);
}

// ---- index builder ----

TEST_F(BuildersTest, IndexGrowthWidthsAndRuns) {
    IndexBufferBuilder narrow(4, true);
    EXPECT_TRUE(narrow.AddIndex(70000));
    EXPECT_EQ(narrow.GetAt(0), 4464u);
    EXPECT_TRUE(narrow.CheckShortIndex());

    IndexBufferBuilder b(64, false);
    for (int i = 0; i < 64; ++i) b.AddIndex(i);
    b.AddIndex(64);
    EXPECT_EQ(b.Capacity(), 130);
    const unsigned values[3] = {5, 6, 7};
    EXPECT_TRUE(b.SetIndices(0, 0, 3, values, 0));
    EXPECT_EQ(b.Count(), 3);
    EXPECT_FALSE(b.SetIndices(-1, 0, 3, values, 0));
    EXPECT_EQ(b[5000], 0u);  // out of range: a scratch element
    EXPECT_EQ(b.GetAt(-3), 0u);
    EXPECT_TRUE(b.SetCapacity(2));
    EXPECT_EQ(b.Count(), 2);

    // A 16-bit request with a large index still gets a 32-bit buffer.
    IndexBufferBuilder big(4, false);
    big.AddIndex(65536);
    AutoPtr<AIndexBuffer> wide(big.ToIndexBuffer(device, true, 0, 3, kBufferStateSystem, true));
    ASSERT_NE(wide.Get(), nullptr);
    EXPECT_EQ(wide->ElementFormat(), 1);
    device->TestCaps().mSixteenBitOnly = true;
    EXPECT_EQ(big.ToIndexBuffer(device, false, 0, 3, kBufferStateSystem, true), nullptr);
    IndexBufferBuilder small(4, false);
    small.AddIndex(65535);
    AutoPtr<AIndexBuffer> s16(small.ToIndexBuffer(device, false, 0, 3, kBufferStateSystem, true));
    ASSERT_NE(s16.Get(), nullptr);
    EXPECT_EQ(s16->ElementFormat(), 0);
    device->TestCaps().mSixteenBitOnly = false;
}

TEST_F(BuildersTest, IndexConversionFromBuffers) {
    for (int width : {0, 1}) {
        const unsigned strip[5] = {1, 2, 3, 4, 5};
        AutoPtr<AIndexBuffer> src(new AIndexBuffer(5, width, false, strip, 0, 3, kBufferStateSystem, device, false));
        for (bool sixteen : {false, true}) {
            IndexBufferBuilder b(2, sixteen);
            EXPECT_TRUE(b.AddIndices(src, 100, static_cast<EPrimitiveType>(5)));
            std::vector<unsigned> got;
            for (int i = 0; i < b.Count(); ++i) got.push_back(b.GetAt(i));
            EXPECT_EQ(got, (std::vector<unsigned>{101, 102, 103, 104, 103, 102, 103, 104, 105}));
            IndexBufferBuilder l(2, sixteen);
            EXPECT_TRUE(l.AddIndices(src, 0, static_cast<EPrimitiveType>(3)));
            EXPECT_EQ(l.Count(), 8);
            // A list whose last primitive is partial drops it.
            IndexBufferBuilder t(2, sixteen);
            EXPECT_TRUE(t.AddIndices(src, 0, static_cast<EPrimitiveType>(4)));
            EXPECT_EQ(t.Count(), 3);
        }
        const unsigned two[2] = {1, 2};
        AutoPtr<AIndexBuffer> shortStrip(new AIndexBuffer(2, width, false, two, 0, 3, kBufferStateSystem, device, false));
        IndexBufferBuilder b(2, false);
        EXPECT_TRUE(b.AddIndices(shortStrip, 0, static_cast<EPrimitiveType>(5)));
        EXPECT_EQ(b.Count(), 0);
    }
}

TEST_F(BuildersTest, IndexEditing) {
    std::vector<unsigned> idx(12, 3);
    AutoPtr<AIndexBuffer> buf(new AIndexBuffer(12, 1, false, idx.data(), 0, 3, kBufferStateSystem, device, false));
    RecordingErrors errors;
    IndexBufferBuilder b(buf);
    EXPECT_TRUE(b.IsFixedCapacity());
    b.SetAt(0, 9);
    EXPECT_FALSE(b.AddIndex(13));
    EXPECT_EQ(errors.Count(L"can't change size of existing buffer"), 0);
    EXPECT_FALSE(b.SetCapacity(20));
    EXPECT_EQ(errors.Count(L"can't change size of existing buffer"), 1);
    AIndexBuffer* same = b.ToIndexBuffer(device, false, 0, 3, kBufferStateSystem, true);
    EXPECT_EQ(same, buf.Get());
    EXPECT_EQ(b.Capacity(), 64);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_TRUE(b.AddIndex(1));
    EXPECT_EQ(static_cast<const unsigned*>(buf->SysBuffer())[0], 9u);
    EXPECT_EQ(buf->ElementCount(), 12);
    EXPECT_EQ(buf->MapWord(), 0);
}

}  // namespace
}  // namespace devtest
