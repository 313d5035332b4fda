#pragma once
// Device buffers of the OpenGL device: the OpenGL buffer object behind an
// index or vertex buffer of the render geometry, with uploads, mappings and
// device-memory accounting.

#include <cstdint>

#include "vrx/devices/geometry/Buffers.h"

namespace VRX::Devices {

class GLBufferObject;

// What the two device buffers share; `kind` is the buffer object's kind.
class DeviceBufferGL : public ADeviceBuffer {
public:
    DeviceBufferGL(AVirtualDevice* device, int kind);
    ~DeviceBufferGL() override;

    bool Initialize(const void*) override { return false; }
    bool Initialize(bool, const void*) override { return false; }
    void* DeviceObject() const override;
    void SetClientObject(const void* object) override;
    AVirtualDevice* VirtualDevice() const override { return mDevice; }
    bool OnDeviceLostRelease() override { return true; }
    bool OnDeviceDisposeRelease() override { return true; }
    void ReleaseGPUResource() override;
    int SizeInDeviceMemory() const override;
    bool Update(int first, int count, void* data, bool discard) override;
    bool IsMappable(EAccessFlags) override { return true; }
    void* MapDeviceBuffer(EAccessFlags mode, unsigned first, unsigned count) override;
    void UnMapDeviceBuffer() override;
    bool NeedMapToDisk() override { return !IsMappable(1); }
    // The result of the last UnMapDeviceBuffer.
    bool LastUnmapResult() const { return mUnmapped; }

    GLBufferObject* BufferObject() const { return mBuffer; }
    // Bytes of the owner's storage.
    virtual long long OwnerBytes() const = 0;
    // Bytes of one element of Update and MapDeviceBuffer ranges.
    virtual long long ElementBytes() const = 0;
    virtual IDeviceResource* OwnerResource() const = 0;

protected:
    virtual bool IsClientBuffer() const = 0;
    virtual unsigned int UsageHint() const = 0;
    // A new buffer object of the owner's size over `data`; replaces the
    // held one (whose counted size is taken away first).
    bool MakeBuffer(const void* data);
    // Hands a whole-buffer mapping to the owner (vertex buffers).
    virtual void* WholeMapping(void* pointer) { return pointer; }

    AVirtualDevice* mDevice;
    int mKind;
    GLBufferObject* mBuffer = nullptr;
    mutable std::uint32_t mName = 0;
    // Bytes this buffer added to the device-memory total.
    unsigned long mCounted = 0;
    bool mUnmapped = false;
};

class IndexDeviceBufferGL : public DeviceBufferGL {
public:
    IndexDeviceBufferGL(AVirtualDevice* device, AIndexBuffer* owner, bool sixteenBitSource, const void* data);
    bool Initialize(bool sixteenBitSource, const void* data) override;
    using DeviceBufferGL::Initialize;
    ADeviceBuffer* Clone() override;
    long long OwnerBytes() const override;
    long long ElementBytes() const override;
    AIndexBuffer* Owner() const { return mOwner; }
    IDeviceResource* OwnerResource() const override { return mOwner; }

protected:
    bool IsClientBuffer() const override;
    unsigned int UsageHint() const override;

private:
    AIndexBuffer* mOwner;
};

class VertexDeviceBufferGL : public DeviceBufferGL {
public:
    VertexDeviceBufferGL(AVirtualDevice* device, VertexBuffer* owner, const void* data);
    ~VertexDeviceBufferGL() override;
    bool Initialize(const void* data) override;
    using DeviceBufferGL::Initialize;
    ADeviceBuffer* Clone() override;
    long long OwnerBytes() const override;
    long long ElementBytes() const override { return 4; }
    VertexBuffer* Owner() const { return mOwner; }
    IDeviceResource* OwnerResource() const override { return mOwner; }

protected:
    bool IsClientBuffer() const override;
    unsigned int UsageHint() const override;
    void* WholeMapping(void* pointer) override;

private:
    VertexBuffer* mOwner;
};

}  // namespace VRX::Devices
