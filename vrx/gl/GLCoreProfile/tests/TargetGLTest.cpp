#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/MappableRasterGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::DeviceMemory;
using gltest::Held;
using gltest::RecordingErrors;

namespace {

// A target made as the factory makes one: constructed, then initialised.
TargetGL* MakeTarget(AVirtualDevice* device, int w, int h, EFormat format, int samples) {
    auto* target = new TargetGL(device, w, h, format, samples, 0);
    target->AddRef();
    if (!target->Initialize(nullptr, 0)) {
        target->ReleaseRef();
        return nullptr;
    }
    return target;
}

// Clears a target's multisample texture through a frame buffer of the test's
// own, then leaves it bound for further clears; the caller deletes it.
GLuint ClearMultisample(TargetGL* target, float r, float g, float b) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                           target->MultisampleTexture()->Name(), 0);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return fbo;
}

void DeleteFrameBuffer(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
}

}  // namespace

TEST_F(DeviceFixture, TargetStorageBySampleCountAndFormat) {
    struct Case {
        EFormat format;
        int samples;
        bool made;
        int raster;
        bool depth;
    } cases[] = {
        {EFORMAT_R8G8B8A8_UNORM, 1, true, 34, false}, {EFORMAT_R32_FLOAT, 4, true, 14, false},
        {EFORMAT_D24S8, 1, true, 59, true},           {EFORMAT_R24G8, 1, true, 59, false},
        {EFORMAT_D32_FLOAT, 1, true, 58, true},       {EFORMAT_X1_UNORM, 1, false, 0, false},
        {EFORMAT_X3_UNORM_SRGB, 1, false, 0, false},  {EFORMAT_BC7_UNORM, 1, false, 0, false},
        {EFORMAT_UNKNOWN, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        const long before = DeviceMemory();
        TargetGL* target = MakeTarget(mDevice, 32, 16, c.format, c.samples);
        EXPECT_EQ(target != nullptr, c.made) << c.format;
        if (!target) {
            EXPECT_EQ(DeviceMemory(), before);
            continue;
        }
        EXPECT_EQ(target->IsDepthFormat(), c.depth) << c.format;
        EXPECT_EQ(target->State(), 3);
        if (c.samples == 1) {
            ASSERT_NE(target->Texture(), nullptr);
            EXPECT_EQ(target->Texture()->Format(), c.raster);
            EXPECT_EQ(target->MultisampleTexture(), nullptr);
            EXPECT_EQ(target->ResolveTexture(), nullptr);
        } else {
            EXPECT_EQ(target->Texture(), nullptr);
            ASSERT_NE(target->MultisampleTexture(), nullptr);
            EXPECT_EQ(target->MultisampleTexture()->SampleCount(), c.samples);
            ASSERT_NE(target->ResolveTexture(), nullptr);
            EXPECT_EQ(target->ResolveTexture()->SampleCount(), 1);
        }
        EXPECT_EQ(DeviceMemory() - before, target->SizeInMemory(2));
        target->ReleaseRef();
        EXPECT_EQ(DeviceMemory(), before) << c.format;
    }
}

TEST_F(DeviceFixture, MultisampledTargetCountsItsResolveCopy) {
    const long before = DeviceMemory();
    Held<TargetGL> target(MakeTarget(mDevice, 256, 256, EFORMAT_R32_FLOAT, 4));
    ASSERT_TRUE(target);
    target->ReleaseRef();  // Held took its own reference
    EXPECT_EQ(target->SizeInMemory(2), 1310720);
    EXPECT_EQ(DeviceMemory() - before, 1310720);
    EXPECT_TRUE(target->OnDeviceLost());
    EXPECT_EQ(DeviceMemory(), before);
    EXPECT_EQ(target->SizeInMemory(2), 0);
    EXPECT_TRUE(target->DisposeResource());
    EXPECT_EQ(DeviceMemory(), before);
    // Restoring makes new (empty) storage and counts it again.
    EXPECT_TRUE(target->OnDeviceRestored());
    EXPECT_EQ(DeviceMemory() - before, 1310720);
}

TEST_F(DeviceFixture, SampleTypeZeroCountsAsOneSample) {
    TargetGL target(mDevice, 8, 8, EFORMAT_R8G8B8A8_UNORM, 0, 0);
    target.AddRef();
    EXPECT_EQ(target.SizeInMemory(0), 8 * 8 * 4);
    EXPECT_EQ(target.SizeInMemory(2), 0);
    target.RefCount(0);
}

TEST_F(DeviceFixture, TargetObjectResolvesOnlyForSampling) {
    Held<TargetGL> target(MakeTarget(mDevice, 16, 16, EFORMAT_R8G8B8A8_UNORM, 4));
    ASSERT_TRUE(target);
    target->ReleaseRef();
    const GLuint fbo = ClearMultisample(target.get(), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    DeleteFrameBuffer(fbo);
    EXPECT_EQ(target->TargetObject(false, false), target->MultisampleTexture());
    EXPECT_EQ(target->TargetObject(true, true), target->MultisampleTexture());
    EXPECT_EQ(target->TargetObject(true, false), target->ResolveTexture());
    std::vector<unsigned char> texels(16 * 16 * 4, 0);
    ASSERT_TRUE(target->ResolveTexture()->getMipLevel(texels.data(), 0));
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[16 * 16 * 4 - 3], 255);
    // DeviceObject hands out one address holding the last name given.
    void* a = target->DeviceObject(false, false, false);
    void* b = target->DeviceObject(true, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*static_cast<std::uint32_t*>(b), target->ResolveTexture()->Name());
    EXPECT_EQ(target->State() & kResourceStateKeep, 0);
}

TEST_F(DeviceFixture, SubTargetDrawsIntoTheParentAndRefusesSampling) {
    Held<GLTexture2D> parent(new GLTexture2D(mContext, EGLTexture2D, 34, 64, 64, 3, 1));
    ASSERT_TRUE(parent->load(nullptr, kRasterOwnFormat, 0));
    const long before = DeviceMemory();
    TargetGL sub(mDevice, 32, 32, EFORMAT_R8G8B8A8_UNORM, 1, 0);
    sub.AddRef();
    ASSERT_TRUE(sub.Initialize(parent.get(), 1));
    EXPECT_TRUE(sub.IsSubTarget());
    EXPECT_EQ(sub.SubResource(), 1);
    EXPECT_EQ(sub.Pageable(), false);
    EXPECT_EQ(DeviceMemory(), before);
    RecordingErrors errors;
    EXPECT_EQ(sub.TargetObject(true, false), nullptr);
    EXPECT_EQ(errors.Count(L"Can't set a sub-target as a texture,please use parent texture of this sub-target"), 1);
    EXPECT_EQ(sub.TargetObject(false, false), parent.get());
    // Mapping the sub-target reads the parent's level 1, top row first.
    std::vector<unsigned char> level(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &level[(y * 32 + x) * 4];
            p[0] = static_cast<unsigned char>(y);
            p[1] = static_cast<unsigned char>(x);
            p[2] = 9;
            p[3] = 255;
        }
    ASSERT_TRUE(parent->updateMipLevel(level.data(), 0, 0, 0, 0, 0, 32, 32, 1, 1));
    AMappableRaster* surface = sub.MappableSurface(0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(sub.MappableSurface(1), nullptr);
    int row = 0, slice = 0;
    auto* bytes = static_cast<unsigned char*>(surface->Map(1, row, slice));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(row, 32 * 4);
    EXPECT_EQ(bytes[0], 31);  // top row first: GL row 31
    EXPECT_EQ(bytes[31 * row], 0);
    surface->UnMap();
    surface->Delete();
    // A restore makes storage of its own; disposing takes away exactly that.
    ASSERT_TRUE(sub.OnDeviceRestored());
    EXPECT_EQ(DeviceMemory() - before, 32 * 32 * 4);
    sub.DisposeResource();
    EXPECT_EQ(DeviceMemory(), before);
    sub.RefCount(0);
}

TEST_F(DeviceFixture, MappingAMultisampledTargetResolvesTopRowFirst) {
    Held<TargetGL> target(MakeTarget(mDevice, 8, 4, EFORMAT_R8G8B8A8_UNORM, 4));
    ASSERT_TRUE(target);
    target->ReleaseRef();
    const GLuint fbo = ClearMultisample(target.get(), 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 1);  // the bottom GL row becomes red
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    DeleteFrameBuffer(fbo);
    AMappableRaster* surface = target->MappableSurface(0);
    ASSERT_NE(surface, nullptr);
    int row = 0, slice = 0;
    auto* bytes = static_cast<unsigned char*>(surface->Map(1, row, slice));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[2], 255);           // top row blue
    EXPECT_EQ(bytes[3 * row + 0], 255);  // bottom row red
    EXPECT_EQ(bytes[3 * row + 2], 0);
    surface->UnMap();
    surface->Delete();
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}
