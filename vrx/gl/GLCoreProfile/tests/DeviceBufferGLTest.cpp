#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using gltest::DeviceFixture;
using gltest::DeviceMemory;
using gltest::RecordingErrors;

namespace {

// Reads `bytes` bytes of a buffer object back through a read mapping.
std::vector<unsigned char> Contents(GLBufferObject* buffer, long bytes) {
    std::vector<unsigned char> out(static_cast<size_t>(bytes));
    buffer->Bind();
    void* p = glMapBufferRange(buffer->Target(), 0, bytes, GL_MAP_READ_BIT);
    if (p) std::memcpy(out.data(), p, out.size());
    glUnmapBuffer(buffer->Target());
    return out;
}

AIndexBuffer* Indices(AVirtualDevice* device, int count, int format, bool source16, const void* data,
                      EResourceUsage usage = 0, EAccessFlags access = 2) {
    auto* buffer = new AIndexBuffer(count, format, source16, data, usage, access, kBufferStateDevice, device, false);
    buffer->AddRef();
    return buffer;
}

VertexBuffer* Floats(AVirtualDevice* device, int floats, const float* data, EResourceUsage usage = 0) {
    auto* buffer = new VertexBuffer(nullptr, 0, floats, data, usage, 3, kBufferStateDevice, device, false);
    buffer->AddRef();
    return buffer;
}

}  // namespace

TEST_F(DeviceFixture, IndexWidthsConvertAtUpload) {
    const std::uint16_t small[4] = {1, 2, 65535, 7};
    const std::uint32_t wide[4] = {70000, 3, 65536, 9};
    // Built directly over an owner, as the device system's geometry does.
    AIndexBuffer* owner32 = Indices(mDevice, 4, 1, false, wide);
    IndexDeviceBufferGL fromSmall(mDevice, owner32, true, small);
    std::vector<unsigned char> bytes = Contents(fromSmall.BufferObject(), 16);
    std::uint32_t read32[4];
    std::memcpy(read32, bytes.data(), 16);
    EXPECT_EQ(read32[2], 65535u);
    EXPECT_EQ(read32[3], 7u);
    AIndexBuffer* owner16 = Indices(mDevice, 4, 0, true, small);
    IndexDeviceBufferGL fromWide(mDevice, owner16, false, wide);
    bytes = Contents(fromWide.BufferObject(), 8);
    std::uint16_t read16[4];
    std::memcpy(read16, bytes.data(), 8);
    EXPECT_EQ(read16[0], 4464);
    EXPECT_EQ(read16[2], 0);
    EXPECT_EQ(fromWide.SizeInDeviceMemory(), 8);
    EXPECT_EQ(owner16->State() & 4, 4);
    owner32->ReleaseRef();
    owner16->ReleaseRef();
}

TEST_F(DeviceFixture, DeviceBuffersCountTheirMemoryOnce) {
    const long before = DeviceMemory();
    float data[64];
    for (int i = 0; i < 64; ++i) data[i] = static_cast<float>(i);
    VertexBuffer* owner = Floats(mDevice, 64, data);
    auto* device = dynamic_cast<VertexDeviceBufferGL*>(owner->DeviceBuffer());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->NeedBinding());
    EXPECT_EQ(DeviceMemory() - before, 256);
    // A second initialisation replaces the buffer without counting it twice.
    ASSERT_TRUE(device->Initialize(data));
    EXPECT_EQ(DeviceMemory() - before, 256);
    ADeviceBuffer* copy = device->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DeviceMemory() - before, 512);
    auto* glCopy = static_cast<VertexDeviceBufferGL*>(copy);
    std::vector<unsigned char> bytes = Contents(glCopy->BufferObject(), 256);
    EXPECT_EQ(std::memcmp(bytes.data(), data, 256), 0);
    copy->Delete();
    EXPECT_EQ(DeviceMemory() - before, 256);
    owner->ReleaseRef();
    EXPECT_EQ(DeviceMemory(), before);
}

TEST_F(DeviceFixture, CloneReadsAWriteOnlyOwnersBuffer) {
    const std::uint32_t values[3] = {5, 6, 7};
    // Owner access 4 (write-discard) would orphan the source if used to read it.
    AIndexBuffer* owner = Indices(mDevice, 3, 1, false, values, 1, 4);
    auto* device = dynamic_cast<IndexDeviceBufferGL*>(owner->DeviceBuffer());
    ASSERT_NE(device, nullptr);
    ADeviceBuffer* copy = device->Clone();
    ASSERT_NE(copy, nullptr);
    std::vector<unsigned char> bytes = Contents(static_cast<IndexDeviceBufferGL*>(copy)->BufferObject(), 12);
    EXPECT_EQ(std::memcmp(bytes.data(), values, 12), 0);
    bytes = Contents(device->BufferObject(), 12);
    EXPECT_EQ(std::memcmp(bytes.data(), values, 12), 0);
    copy->Delete();
    owner->ReleaseRef();
}

TEST_F(DeviceFixture, UpdateAndMapRanges) {
    float data[16] = {};
    VertexBuffer* owner = Floats(mDevice, 16, data);
    auto* device = static_cast<VertexDeviceBufferGL*>(owner->DeviceBuffer());
    float four[4] = {1, 2, 3, 4};
    struct Case {
        int first, count;
        bool ok;
    } cases[] = {{0, 4, true},   {12, 4, true},          {13, 4, false}, {-1, 4, false},
                 {0, -1, false}, {0x7fffffff, 4, false}, {4, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(device->Update(c.first, c.count, four, false), c.ok) << c.first << " " << c.count;
    EXPECT_FALSE(device->Update(0, 4, nullptr, false));
    std::vector<unsigned char> bytes = Contents(device->BufferObject(), 64);
    float read[16];
    std::memcpy(read, bytes.data(), 64);
    EXPECT_EQ(read[13], 2.0f);
    // A range map leaves the owner's pointer; a whole map sets it.
    void* range = device->MapDeviceBuffer(1, 10, 5);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(static_cast<float*>(range)[2], 1.0f);
    EXPECT_EQ(owner->MappedBuffer(), nullptr);
    device->UnMapDeviceBuffer();
    EXPECT_TRUE(device->LastUnmapResult());
    void* whole = device->MapDeviceBuffer(1, 0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(owner->MappedBuffer(), whole);
    device->UnMapDeviceBuffer();
    owner->MappedBuffer(nullptr);
    for (int mode = 0; mode <= 9; ++mode) {
        void* p = device->MapDeviceBuffer(mode, 0, 4);
        EXPECT_EQ(p != nullptr, mode >= 1 && mode <= 5) << mode;
        if (p) device->UnMapDeviceBuffer();
        owner->MappedBuffer(nullptr);
    }
    EXPECT_EQ(device->MapDeviceBuffer(1, 14, 4), nullptr);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    owner->ReleaseRef();
}

TEST_F(DeviceFixture, ClientBuffersAndLimits) {
    const long before = DeviceMemory();
    AIndexBuffer* owner = Indices(mDevice, 4, 0, true, nullptr);
    IndexDeviceBufferGL device(mDevice, owner, true, nullptr);
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mContext->RefreshObjectBindings();
    device.SetClientObject(&name);
    ASSERT_NE(device.BufferObject(), nullptr);
    EXPECT_EQ(device.BufferObject()->Name(), name);
    EXPECT_EQ(*static_cast<std::uint32_t*>(device.DeviceObject()), name);
    const std::uint32_t zero = 0;
    device.SetClientObject(&zero);
    EXPECT_EQ(device.BufferObject(), nullptr);
    EXPECT_EQ(device.DeviceObject(), nullptr);
    EXPECT_TRUE(glIsBuffer(name));  // the client's name is never deleted
    glDeleteBuffers(1, &name);
    owner->ReleaseRef();
    EXPECT_EQ(DeviceMemory(), before);
    // An empty index buffer makes nothing.
    AIndexBuffer empty(mDevice);
    empty.AddRef();
    IndexDeviceBufferGL none(mDevice, &empty, true, nullptr);
    EXPECT_EQ(none.BufferObject(), nullptr);
    EXPECT_EQ(none.SizeInDeviceMemory(), 0);
    empty.RefCount(0);
}
