#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec4;
using gltest::ColourProgram;
using gltest::DeviceFixture;
using gltest::Held;
using gltest::PixelAt;
using gltest::RecordingErrors;

namespace {

// POSITION (three floats) and COLOR (four floats): seven floats a vertex.
VRX::Devices::VertexFormat* ColourFormat() {
    auto* format = new VRX::Devices::VertexFormat();
    format->AddRef();
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    format->AddField(VertexField(7, 3, 3, 0, nullptr));
    return format;
}

struct Vertex {
    float x, y, z, r, g, b, a;
};

class DrawFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mDevice->SetDefaultState());
        target = new TargetGL(mDevice, 32, 32, EFORMAT_R8G8B8A8_UNORM, 1, 0);
        target->AddRef();
        ASSERT_TRUE(target->Initialize(nullptr, 0));
        ATarget* targets[1] = {target};
        ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
        LocalRasterizer();
        program = new ColourProgram();
        ASSERT_TRUE(program->Linked());
        program->Use();
        format = ColourFormat();
        ASSERT_TRUE(mDevice->VertexFormat(format, false));
        ASSERT_EQ(format->Field(0).mOffset, 0);
        ASSERT_EQ(format->Field(1).mOffset, 3);
        ASSERT_TRUE(mDevice->Clear(1, vec4<float>{0, 0, 0, 1}, 1.0f, 0));
    }
    void TearDown() override {
        if (mDevice && !IsSkipped()) {
            gltest::UnbindAll(mDevice);
        }
        delete program;
        if (format) format->ReleaseRef();
        if (target) target->ReleaseRef();
        if (rasterizer) rasterizer->ReleaseRef();
        DeviceFixture::TearDown();
    }
    // No culling: the tests draw either winding.
    void LocalRasterizer() {
        rasterizer = new ARasterizerState(mDevice);
        rasterizer->AddRef();
        rasterizer->CullMode = eCullNone;
        ASSERT_TRUE(mDevice->RasterizerState(rasterizer, false));
    }
    VertexBuffer* Vertices(const std::vector<Vertex>& v) {
        auto* buffer = new VertexBuffer(format, static_cast<int>(v.size()), 0, v.data(), 0, 3, kBufferStateDevice,
                                        mDevice, false);
        buffer->AddRef();
        return buffer;
    }
    std::vector<unsigned char> Pixel(int x, int y) {
        mDevice->FrameBuffer()->Bind();
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return PixelAt(x, y);
    }
    TargetGL* target = nullptr;
    ARasterizerState* rasterizer = nullptr;
    ColourProgram* program = nullptr;
    VRX::Devices::VertexFormat* format = nullptr;
};

const std::vector<Vertex> kQuad = {
    {-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 1}, {-1, 1, 0, 1, 0, 0, 1},
    {-1, -1, 0, 0, 1, 0, 1}, {0, -1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 0, 1},  {-1, 1, 0, 0, 1, 0, 1},
};

}  // namespace

TEST_F(DrawFixture, NonIndexedAndIndexedTriangles) {
    Held<VertexBuffer> vertices(Vertices(kQuad));
    vertices->ReleaseRef();
    AVertexBuffer* streams[1] = {vertices.get()};
    ASSERT_TRUE(mDevice->SetVertexStreams(1, streams, nullptr));
    EXPECT_FALSE(vertices->DeviceBuffer()->NeedBinding());
    ASSERT_TRUE(mDevice->Draw(static_cast<EPrimitiveType>(4), 0, 1));  // one red triangle: the lower right half
    EXPECT_EQ(Pixel(30, 2), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(2, 30), (std::vector<unsigned char>{0, 0, 0, 255}));
    const std::uint16_t indices[6] = {4, 5, 6, 4, 6, 7};  // the green left half
    auto* index = new AIndexBuffer(6, 0, true, indices, 0, 2, kBufferStateDevice, mDevice, false);
    Held<AIndexBuffer> held(index);
    ASSERT_TRUE(mDevice->Indices(index));
    ASSERT_TRUE(mDevice->Draw(static_cast<EPrimitiveType>(4), 0, 2));
    EXPECT_EQ(Pixel(4, 16), (std::vector<unsigned char>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(30, 2), (std::vector<unsigned char>{255, 0, 0, 255}));
    // Draws past the index buffer, with bad types or counts draw nothing.
    ASSERT_TRUE(mDevice->Clear(1, vec4<float>{0, 0, 0, 1}, 1.0f, 0));
    struct Bad {
        int type, start, primitives;
    } bad[] = {{4, 1, 2}, {4, 0, 3}, {0, 0, 1}, {-1, 0, 1}, {44, 0, 1}, {60, 0, 1}, {4, -1, 1}, {4, 0, -1},
               {4, 0, 0x7fffffff}, {7, 0, 0x40000000}};
    for (const Bad& b : bad) EXPECT_FALSE(mDevice->Draw(static_cast<EPrimitiveType>(b.type), b.start, b.primitives)) << b.type;
    EXPECT_FALSE(mDevice->DrawInstanced(static_cast<EPrimitiveType>(4), 0, 2, 0));
    EXPECT_EQ(Pixel(4, 16), (std::vector<unsigned char>{0, 0, 0, 255}));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    // Row 7 draws six vertices per primitive: the whole index buffer.
    ASSERT_TRUE(mDevice->Draw(static_cast<EPrimitiveType>(7), 0, 1));
    EXPECT_EQ(Pixel(4, 16), (std::vector<unsigned char>{0, 255, 0, 255}));
    ASSERT_TRUE(mDevice->DrawInstanced(static_cast<EPrimitiveType>(4), 3, 1, 2));
    ASSERT_TRUE(mDevice->Indices(nullptr));
}

TEST_F(DrawFixture, StreamsUnbindOnBadCountsAndSkipUnchangedPointers) {
    Held<VertexBuffer> vertices(Vertices(kQuad));
    vertices->ReleaseRef();
    AVertexBuffer* streams[1] = {vertices.get()};
    ASSERT_TRUE(mDevice->SetVertexStreams(1, streams, nullptr));
    EXPECT_EQ(mDevice->VertexStreamCount(), 1);
    EXPECT_EQ(mDevice->VertexStream(0), vertices.get());
    // Explicit offsets: the stride is the field's own size.
    int offsets[1] = {0};
    ASSERT_TRUE(mDevice->SetVertexStreams(1, streams, offsets));
    GLint stride = -1;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, 16);
    ASSERT_TRUE(mDevice->SetVertexStreams(1, streams, nullptr));
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, 28);
    EXPECT_TRUE(mDevice->SetVertexStreams(17, streams, nullptr));
    EXPECT_EQ(mDevice->VertexStreamCount(), 0);
    EXPECT_EQ(mDevice->VertexStream(0), nullptr);
}

TEST_F(DrawFixture, ColliderFieldsAndFieldsPastTheLimitAreSkipped) {
    RecordingErrors errors;
    auto* odd = new VRX::Devices::VertexFormat();
    Held<VRX::Devices::VertexFormat> hold(odd);
    odd->AddField(VertexField(0, 2, 0, 0, nullptr));          // POSITION -> 0
    VertexField second(0, 0, 3, 0, nullptr);                  // POSITION index 1 -> 9
    second.mUsageIndex = 1;
    odd->AddField(second);
    odd->AddField(VertexField(2 + 256 * 2, 1, 4, 0, nullptr));  // TEXCOORD2 -> 9, taken
    odd->AddField(VertexField(2 + 256 * 9, 1, 6, 0, nullptr));  // TEXCOORD9 -> 16, past the limit
    odd->AddField(VertexField(10, 3, 8, 0, nullptr));           // BLEND_INDICES: refused
    ASSERT_TRUE(mDevice->VertexFormat(odd, false));
    std::vector<float> data(static_cast<size_t>(odd->Stride()) * 3, 0.0f);
    auto* buffer = new VertexBuffer(odd, 3, 0, data.data(), 0, 3, kBufferStateDevice, mDevice, false);
    Held<VertexBuffer> vertices(buffer);
    AVertexBuffer* streams[1] = {buffer};
    EXPECT_FALSE(mDevice->SetVertexStreams(1, streams, nullptr));
    EXPECT_GE(errors.Count(L"bad vertex field"), 3);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(mDevice->VertexFormat(format, false));
}

TEST_F(DrawFixture, LocationTableAndFieldTypes) {
    struct Row {
        int kind, index, location;
    } rows[] = {{0, 0, 0},  {0, 1, 9},  {0, 3, 11}, {0, 4, -1}, {1, 0, 1},  {2, 3, 10}, {3, 0, 13},
                {4, 0, 14}, {5, 0, 3},  {6, 0, 4},  {7, 0, 2},  {9, 12, 5}, {9, 13, 6}, {9, 0, -1},
                {12, 0, 8}, {8, 0, -2}, {10, 0, -2}, {11, 0, -2}, {13, 0, -2}};
    for (const Row& r : rows) EXPECT_EQ(VirtualDeviceGL::AttributeLocation(r.kind, r.index), r.location) << r.kind;
    RecordingErrors errors;
    int components = 0;
    unsigned int type = 0;
    for (int t = -1; t <= 30; ++t) {
        const bool known = (t >= 0 && t <= 7) || (t >= 20 && t <= 23);
        EXPECT_EQ(mDevice->mapVertexFieldTypeToGL(t, components, type), known) << t;
    }
    EXPECT_EQ(errors.Count(L"bad vertex field"), 32 - 12);
}

TEST_F(DrawFixture, LegacyEnableStateSwitchesTheBitsLocations) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    auto enabled = [](GLuint location) {
        GLint on = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    // Position, colour (the packed bit folds into 0x80), texture sets 0 and 9, a point size.
    const EVertexFormat bits = 0x1u | 0x100u | 0x10000u | (0x10000u << 9) | (1u << 28);
    ASSERT_TRUE(mDevice->SetVertexArrayEnableState(0, bits));
    for (GLuint location : {0u, 9u, 10u, 11u, 2u, 7u, 6u}) EXPECT_TRUE(enabled(location)) << location;
    EXPECT_FALSE(enabled(1));
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));  // set 9 is past the limit: untouched
    ASSERT_TRUE(mDevice->SetVertexArrayEnableState(bits, 0x2u));
    EXPECT_FALSE(enabled(0));
    EXPECT_FALSE(enabled(7));
    EXPECT_TRUE(enabled(6));  // point sizes are only ever enabled
    EXPECT_TRUE(enabled(1));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    mContext->RefreshObjectBindings();
    mDevice->VertexFormat(format, true);
}
