// Seeded bad input against the device: boxes, state values, slots, vertex
// formats, draws, buffer ranges, textures from memory, damaged DDS files and
// mapping misuse. Oracles: no sanitizer report, no GL error where none may
// arise, pixels outside the bound target untouched, and the device-memory
// counter back where it started.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/MappableRasterGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/TextureGL.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec4;
using gltest::DeviceFixture;
using gltest::DeviceMemory;
using gltest::Held;
using gltest::RecordingErrors;

namespace {

float WildFloat(std::mt19937& rng) {
    static const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -1e30f, 1e30f, -5.0f, 0.0f,
                                     std::numeric_limits<float>::infinity(), 3e9f, -3e9f};
    std::uniform_int_distribution<int> pick(0, 11);
    const int k = pick(rng);
    if (k < 8) return specials[k];
    return std::uniform_real_distribution<float>(-80.0f, 80.0f)(rng);
}

class BadInputFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(mDevice->SetDefaultState());
        start = DeviceMemory();
    }
    void TearDown() override {
        if (mDevice && !IsSkipped()) {
            gltest::UnbindAll(mDevice);
            // Bound targets and buffers stay held until the states are cleared.
            mDevice->ClearDeviceStates();
            EXPECT_EQ(DeviceMemory(), start);
        }
        DeviceFixture::TearDown();
    }
    TargetGL* Target(int w, int h) {
        auto* t = new TargetGL(mDevice, w, h, EFORMAT_R8G8B8A8_UNORM, 1, 0);
        t->AddRef();
        EXPECT_TRUE(t->Initialize(nullptr, 0));
        return t;
    }
    long start = 0;
};

}  // namespace

TEST_F(BadInputFixture, RandomBoxesLeaveOtherTargetsAndGLErrorsAlone) {
    Held<TargetGL> bound(Target(32, 32));
    Held<TargetGL> other(Target(32, 32));
    bound->ReleaseRef();
    other->ReleaseRef();
    std::vector<unsigned char> sentinel(32 * 32 * 4, 0x3c);
    ASSERT_TRUE(other->Texture()->updateMipLevel(sentinel.data(), 0, 0, 0, 0, 0, 32, 32, 1, 0));
    ATarget* targets[1] = {bound.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> coordinate(-100, 100);
    for (int i = 0; i < 300; ++i) {
        _Box2 box;
        for (float& v : box.mValues) v = WildFloat(rng);
        mDevice->Viewport(&box);
        mDevice->ScissorBox(&box);
        const vec2<int> a{coordinate(rng), coordinate(rng)};
        const vec2<int> b{coordinate(rng), coordinate(rng)};
        mDevice->ClearRegion(a, b, 1 + (i % 7), vec4<float>{1, 0, 0, 1}, 1.0f, 0);
        ASSERT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << i;
    }
    std::vector<unsigned char> read(sentinel.size());
    ASSERT_TRUE(other->Texture()->getMipLevel(read.data(), 0));
    EXPECT_EQ(read, sentinel);
}

TEST_F(BadInputFixture, StateValuesOutsideTheTablesFallBack) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> value(-5, 40);
    for (int i = 0; i < 200; ++i) {
        auto* blend = new ABlendState(mDevice);
        Held<ABlendState> b(blend);
        blend->Targets[0].BlendEnable = i & 1;
        blend->Targets[0].SourceBlend = static_cast<EBlend>(value(rng));
        blend->Targets[0].DestinationBlend = static_cast<EBlend>(value(rng));
        blend->Targets[0].BlendOperation = static_cast<EBlendOperation>(value(rng));
        blend->Targets[0].AlphaBlendOperation = static_cast<EBlendOperation>(value(rng));
        blend->Targets[0].WriteMask = value(rng);
        auto* raster = new ARasterizerState(mDevice);
        Held<ARasterizerState> r(raster);
        raster->CullMode = static_cast<ECull>(value(rng));
        raster->FillMode = static_cast<EFillMode>(value(rng));
        raster->PointSize = WildFloat(rng);
        raster->SlopeScaledDepthBias = WildFloat(rng);
        raster->DepthBiasBits(value(rng) * 1000);
        auto* depth = new ADepthStencilState(mDevice);
        Held<ADepthStencilState> d(depth);
        depth->DepthFunction = static_cast<ECompare>(value(rng));
        depth->FrontFace = {value(rng), value(rng), value(rng), value(rng)};
        depth->BackFace = {value(rng), value(rng), value(rng), value(rng)};
        depth->StencilEnable = true;
        ASSERT_TRUE(mDevice->BlendState(blend, false));
        ASSERT_TRUE(mDevice->RasterizerState(raster, i % 3 == 0));
        ASSERT_TRUE(mDevice->DepthStencilState(depth, false));
        // Only a point size GL cannot take may raise an error.
        const GLenum error = gltest::DrainErrors();
        if (error != GL_NO_ERROR) {
            EXPECT_FALSE(raster->PointSize > 0.0f) << i << " " << error;
        }
        mDevice->BlendState(nullptr, false);
        mDevice->RasterizerState(nullptr, false);
        mDevice->DepthStencilState(nullptr, false);
        gltest::DrainErrors();
    }
    RecordingErrors errors;
    for (int index = -1; index <= 200; ++index) {
        mDevice->SetSamplerState(ePixelShader, index, nullptr, true);
        mDevice->SetSamplerState(static_cast<EShaderType>(index & 7), index, nullptr, true);
        EXPECT_EQ(mDevice->SamplerState(ePixelShader, index), index >= 0 && index < 16
                                                                   ? mDevice->DefaultSamplerState()
                                                                   : nullptr);
        EXPECT_EQ(mDevice->Texture(ePixelShader, index), nullptr);
    }
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BadInputFixture, RandomVertexFormatsNeverTouchAttributesPastTheLimit) {
    RecordingErrors errors;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> usage(0, 20), index(0, 15), type(0, 30), fields(1, 8);
    std::vector<float> data(4096, 0.5f);
    for (int i = 0; i < 120; ++i) {
        auto* format = new VRX::Devices::VertexFormat();
        Held<VRX::Devices::VertexFormat> hold(format);
        int offset = 0;
        const int n = fields(rng);
        for (int f = 0; f < n; ++f) {
            int u = usage(rng);
            const int k = index(rng);
            if (u == 2) u += 256 * k;
            VertexField field(u, type(rng), offset, rng() % 3, nullptr);
            field.mUsageIndex = static_cast<short>(k);
            if (format->AddField(field) >= 0) offset += std::max(1, VertexFieldTypeSize(field.mType) / 4);
        }
        if (format->Stride() < 1) continue;
        if (!mDevice->VertexFormat(format, false)) continue;
        auto* buffer = new VertexBuffer(format, 8, 0, data.data(), 0, 3, kBufferStateDevice, mDevice, false);
        Held<VertexBuffer> vertices(buffer);
        AVertexBuffer* streams[1] = {buffer};
        int offsets[1] = {0};
        mDevice->SetVertexStreams(1, streams, (i & 1) ? offsets : nullptr);
        const GLenum error = gltest::DrainErrors();
        EXPECT_NE(error, static_cast<GLenum>(GL_INVALID_VALUE)) << i;
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << i;
        mDevice->SetVertexStreams(0, nullptr, nullptr);
        mDevice->VertexFormat(nullptr, false);
    }
}

TEST_F(BadInputFixture, DrawsWithWildTypesAndCounts) {
    Held<TargetGL> bound(Target(16, 16));
    bound->ReleaseRef();
    ATarget* targets[1] = {bound.get()};
    ASSERT_TRUE(mDevice->SetTargets(1, targets, nullptr, false, true));
    auto* format = new VRX::Devices::VertexFormat();
    Held<VRX::Devices::VertexFormat> hold(format);
    format->AddField(VertexField(0, 2, 0, 0, nullptr));
    ASSERT_TRUE(mDevice->VertexFormat(format, false));
    std::vector<float> data(3 * 64, 0.0f);
    auto* buffer = new VertexBuffer(format, 64, 0, data.data(), 0, 3, kBufferStateDevice, mDevice, false);
    Held<VertexBuffer> vertices(buffer);
    AVertexBuffer* streams[1] = {buffer};
    ASSERT_TRUE(mDevice->SetVertexStreams(1, streams, nullptr));
    std::vector<std::uint16_t> indices(60);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i);
    auto* index = new AIndexBuffer(60, 0, true, indices.data(), 0, 2, kBufferStateDevice, mDevice, false);
    Held<AIndexBuffer> holdIndex(index);
    std::mt19937 rng(5);
    const int counts[] = {-7, 0, 1, 2, 19, 20, 21, 1 << 20, 0x7fffffff};
    for (int pass = 0; pass < 2; ++pass) {
        mDevice->Indices(pass ? index : nullptr);
        for (int type = -1; type <= 60; ++type) {
            for (int count : counts) {
                const int startAt = static_cast<int>(rng() % 80) - 10;
                mDevice->Draw(static_cast<EPrimitiveType>(type), startAt, count);
                mDevice->DrawInstanced(static_cast<EPrimitiveType>(type), startAt, count, 1 + static_cast<int>(rng() % 3));
                // GL may refuse the mode against the program, never a size.
                const GLenum error = gltest::DrainErrors();
                EXPECT_TRUE(error == GL_NO_ERROR || error == GL_INVALID_OPERATION) << type << " " << count;
            }
        }
    }
}

TEST_F(BadInputFixture, BufferRangesAndModes) {
    std::vector<float> data(256, 1.0f);
    auto* owner = new VertexBuffer(nullptr, 0, 256, data.data(), 0, 3, kBufferStateDevice, mDevice, false);
    Held<VertexBuffer> hold(owner);
    auto* device = static_cast<DeviceBufferGL*>(owner->DeviceBuffer());
    ASSERT_NE(device, nullptr);
    std::mt19937 rng(11);
    const int edges[] = {-1, 0, 1, 255, 256, 257, 0x3fffffff, 0x7fffffff, -0x7fffffff};
    for (int i = 0; i < 400; ++i) {
        const int first = edges[rng() % 9], count = edges[rng() % 9];
        const bool ok = device->Update(first, count, data.data(), (i & 1) != 0);
        EXPECT_EQ(ok, first >= 0 && count >= 0 && static_cast<long long>(first) + count <= 256) << first << " "
                                                                                                  << count;
        const int mode = static_cast<int>(rng() % 10);
        void* p = device->MapDeviceBuffer(mode, static_cast<unsigned>(first), static_cast<unsigned>(count));
        if (p) device->UnMapDeviceBuffer();
        owner->MappedBuffer(nullptr);
        ASSERT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR)) << i;
    }
}

TEST_F(BadInputFixture, TexturesFromMemoryOverTypesFormatsLevelsAndPitches) {
    RecordingErrors errors;
    std::mt19937 rng(21);
    std::vector<unsigned char> data(1 << 20, 0x11);
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 16, 32, 99};
    for (int i = 0; i < 300; ++i) {
        const int type = types[rng() % 10];
        const int format = static_cast<int>(rng() % 91);
        const int w = 1 + static_cast<int>(rng() % 24), h = 1 + static_cast<int>(rng() % 24);
        const int d = 1 + static_cast<int>(rng() % 4);
        const int mips = static_cast<int>(rng() % 9) - 2;
        // Pitches at least as long as a row of the widest format, so the
        // data given always covers what it claims.
        const int pitch = (rng() & 1) ? 0 : w * 16 + static_cast<int>(rng() % 16);
        auto* texture = new TextureGL(mDevice, static_cast<ETextureType>(type), w, h, d, static_cast<EFormat>(format), mips, 1, 0, 3, 0, nullptr,
                                      (rng() & 1) ? data.data() : nullptr, pitch, pitch * h);
        texture->AddRef();
        if (texture->Texture()) {
            for (int k = 0; k < texture->SubTextureCount() && k < 4; ++k) {
                AMappableRaster* raster = texture->SubTexture(k);
                if (!raster) continue;
                int row = 0, slice = 0;
                if (raster->Map(static_cast<EAccessFlags>(rng() % 6), row, slice)) {
                    EXPECT_GT(row, 0);
                }
                raster->UnMap();
                raster->Delete();
            }
        }
        texture->ReleaseRef();
        gltest::DrainErrors();
    }
}

TEST_F(BadInputFixture, DamagedDDSFilesAreRefusedSafely) {
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i);
    auto* source = new TextureGL(mDevice, static_cast<ETextureType>(3), 16, 16, 1, EFORMAT_R8G8B8A8_UNORM, 3, 1, 0, 3, 0, nullptr, pixels.data(),
                                 64, 0);
    Held<TextureGL> hold(source);
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string good = dir + "/glcore_bad_" + std::to_string(getpid()) + ".dds";
    const KString goodName(std::wstring(good.begin(), good.end()).c_str());
    ASSERT_TRUE(source->SaveTexture(goodName));
    std::ifstream in(good, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 128u);
    RecordingErrors errors;
    std::mt19937 rng(3);
    const std::string bad = dir + "/glcore_damaged_" + std::to_string(getpid()) + ".dds";
    const KString badName(std::wstring(bad.begin(), bad.end()).c_str());
    for (int i = 0; i < 120; ++i) {
        std::vector<unsigned char> damaged = bytes;
        if (i % 2 == 0) {
            damaged.resize(rng() % bytes.size());
        } else {
            for (int flips = 0; flips < 4; ++flips) damaged[rng() % 148] ^= static_cast<unsigned char>(1u << (rng() % 8));
        }
        std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                   static_cast<std::streamsize>(damaged.size()));
        auto* loaded = new TextureGL(mDevice, badName, 0, 0, 0, EFORMAT_R8G8B8A8_UNORM, 0, 0, 3, nullptr);
        loaded->AddRef();
        loaded->ReleaseRef();
        auto* plain = new TextureGL(mDevice, badName, nullptr);
        plain->AddRef();
        plain->ReleaseRef();
        gltest::DrainErrors();
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST_F(BadInputFixture, MapAndUnMapMisuse) {
    std::vector<unsigned char> pixels(8 * 8 * 4, 9);
    auto* texture =
        new TextureGL(mDevice, static_cast<ETextureType>(3), 8, 8, 1, EFORMAT_R8G8B8A8_UNORM, 2, 1, 0, 3, 0, nullptr, pixels.data(), 0, 0);
    Held<TextureGL> hold(texture);
    std::mt19937 rng(17);
    AMappableRaster* raster = texture->SubTexture(1);
    ASSERT_NE(raster, nullptr);
    for (int i = 0; i < 300; ++i) {
        int row = 0, slice = 0;
        switch (rng() % 3) {
            case 0: {
                auto* p = static_cast<unsigned char*>(raster->Map(static_cast<EAccessFlags>(rng() % 8), row, slice));
                if (p) p[0] = static_cast<unsigned char>(i);
                break;
            }
            case 1: raster->UnMap(); break;
            default: raster->UnMap(); raster->UnMap(); break;
        }
    }
    raster->UnMap();
    raster->Delete();
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}
