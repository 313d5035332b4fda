#pragma once
// Bases of GPU buffers as the device system creates and binds them: index
// buffers, single-stream vertex buffers and multi-stream vertex buffer sets,
// holding their data in system memory. The geometry subsystem adds mapping,
// paging and device storage.

#include <vector>

#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/MemoryManager.h"

namespace VRX::Devices {

using EBufferState = int;
using EElementFormat = int;

// Buffer state of a client buffer, whose storage the device provides.
constexpr EBufferState kBufferStateClient = 12;

class IBuffer : public IDeviceResource {
public:
    explicit IBuffer(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    ~IBuffer() override;

    // The buffer cache of the device's caches, or of the system-wide caches
    // for a buffer without a device; null while the device system resets.
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope scope) const override;
    bool DisposeResource() override { return true; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    // Buffers never leave their cache by age: under memory pressure they page
    // their data out instead.
    bool DisposeOld(int, int, float, float) override { return false; }

    EBufferState BufferState() const { return mBufferState; }
    bool DualBuffered() const { return mDual; }
    const unsigned char* Data() const { return mData.empty() ? nullptr : mData.data(); }
    int ByteSize() const { return static_cast<int>(mData.size()); }
    // The page holding the buffer's data when it was made from one.
    VRX::Objects::PageHandle* Page() const { return mPage; }

protected:
    // Stores usage, access and state; unless the buffer is a client buffer,
    // holds `bytes` bytes, the first `dataBytes` copied from `data` and the
    // rest zero.
    void Initialize(long long bytes, const void* data, long long dataBytes, EResourceUsage usage,
                    EAccessFlags access, EBufferState state, bool dual);
    void HoldPage(const VRX::Objects::PageHandle& handle);

    VRX::Objects::UString* mName = nullptr;
    EBufferState mBufferState = 0;
    bool mDual = false;
    std::vector<unsigned char> mData;
    VRX::Objects::PageHandle* mPage = nullptr;
};

class AIndexBuffer : public IBuffer, public VRX::Objects::NetObjectCountImpl<AIndexBuffer> {
public:
    explicit AIndexBuffer(AVirtualDevice* device = nullptr) : IBuffer(device) {}
    // `count` indices of 16 bits (format 0) or 32 bits (format 1); a count
    // below 1 or another format leaves the buffer empty.
    AIndexBuffer(int count, EElementFormat format, bool flag, const void* data, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual);
    AIndexBuffer(int count, EElementFormat format, const VRX::Objects::PageHandle& handle, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual);

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<AIndexBuffer>::mNetObjectCount; }

    int Count() const { return mCount; }
    EElementFormat ElementFormat() const { return mElementFormat; }
    bool Flag() const { return mFlag; }

protected:
    int mCount = 0;
    EElementFormat mElementFormat = 0;
    bool mFlag = false;
};

class AVertexBuffer : public IBuffer {
public:
    explicit AVertexBuffer(AVirtualDevice* device = nullptr, AVertexFormat* format = nullptr);
    ~AVertexBuffer() override;

    AVertexFormat* Format() const { return mFormat; }
    virtual int StreamCount() const = 0;

protected:
    AVertexFormat* mFormat = nullptr;  // held
};

class VertexBuffer : public AVertexBuffer, public VRX::Objects::NetObjectCountImpl<VertexBuffer> {
public:
    // Holds the larger of count x the format's vertex size and minFloats
    // floats; a format with more than one stream leaves the buffer empty.
    VertexBuffer(AVertexFormat* format, int count, int minFloats, const void* data, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual);
    VertexBuffer(AVertexFormat* format, int count, int minFloats, const VRX::Objects::PageHandle& handle,
                 EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual);

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<VertexBuffer>::mNetObjectCount; }
    int StreamCount() const override { return 1; }

    int Count() const { return mCount; }
    long long Floats() const { return mFloats; }

private:
    static long long FloatsFor(AVertexFormat* format, int count, int minFloats);

    int mCount = 0;
    long long mFloats = 0;
};

using VertexBufferList = VRX::Objects::_ArrayList<AVertexBuffer*, VRX::Objects::NoLifetime>;
using UStringList = VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime>;

// Several single-stream buffers drawn together; one reference held on each.
class VertexBufferSet : public AVertexBuffer, public VRX::Objects::NetObjectCountImpl<VertexBufferSet> {
public:
    VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int streams);
    ~VertexBufferSet() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<VertexBufferSet>::mNetObjectCount; }
    int StreamCount() const override { return mStreams.Count(); }
    int SizeInMemory(EMemoryScope scope) const override;

    // Appends a stream (one reference taken) with a null name.
    bool AddStream(AVertexBuffer* buffer);
    AVertexBuffer* Stream(int i) const { return i >= 0 && i < mStreams.Count() ? mStreams[i] : nullptr; }
    int Capacity() const { return mCapacity; }

private:
    int mCapacity;
    VertexBufferList mStreams;
    UStringList mNames;
};

}  // namespace VRX::Devices
