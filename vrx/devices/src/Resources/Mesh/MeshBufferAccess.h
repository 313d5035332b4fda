#pragma once
// Scoped access to the buffers of a mesh for the mesh algorithms: every
// mapping is undone when the guard goes out of scope, also when the map call
// answered null, so no exit can leave a buffer mapped.

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices::MeshAccess {

// Replaces a held reference: the new object is referenced before the old
// one is released.
template <class T>
void Hold(T*& slot, T* object) {
    if (object) object->AddRef();
    T* old = slot;
    slot = object;
    if (old) old->ReleaseRef();
}

// The caches that serve a buffer's device, or the system's for a buffer
// without one.
inline ACacheManager* CachesFor(IDeviceResource* buffer) {
    AVirtualDevice* device = buffer ? buffer->BoundDevice() : nullptr;
    if (device && device->RealDevice()) return device->RealDevice()->CacheManager();
    return Sys::Caches();
}

inline BufferCache* BufferCacheFor(IDeviceResource* buffer) {
    ACacheManager* caches = CachesFor(buffer);
    return caches ? caches->Buffers() : nullptr;
}

// The indices of a mesh as one list: a mapped 16-bit or 32-bit index
// buffer, or without one the vertex numbers 0 .. vertexCount - 1.
class IndexList {
public:
    IndexList(AIndexBuffer* buffer, int vertexCount, EAccessFlags access = 1) : mBuffer(buffer) {
        if (!buffer) {
            mCount = vertexCount > 0 ? vertexCount : 0;
            return;
        }
        mData = buffer->Map(access, 0, 0, kBufferStateTemporary);
        mSixteen = buffer->ElementSizeBytes() == 2;
        mCount = mData ? buffer->ElementCount() : 0;
    }
    IndexList(const IndexList&) = delete;
    IndexList& operator=(const IndexList&) = delete;
    ~IndexList() {
        if (mBuffer) mBuffer->UnMap(0, 0);
    }

    // False when a buffer could not be mapped.
    bool Valid() const { return !mBuffer || mData; }
    int Count() const { return mCount; }
    unsigned operator[](int i) const {
        if (!mBuffer) return static_cast<unsigned>(i);
        return mSixteen ? static_cast<const unsigned short*>(mData)[i] : static_cast<const unsigned*>(mData)[i];
    }
    void Set(int i, unsigned value) {
        if (mSixteen)
            static_cast<unsigned short*>(mData)[i] = static_cast<unsigned short>(value);
        else
            static_cast<unsigned*>(mData)[i] = value;
    }
    bool SixteenBit() const { return mSixteen; }
    bool Indexed() const { return mBuffer != nullptr; }
    // True when every index lies below the vertex count.
    bool Below(int vertexCount) const {
        for (int i = 0; i < mCount; ++i)
            if ((*this)[i] >= static_cast<unsigned>(vertexCount)) return false;
        return true;
    }

private:
    AIndexBuffer* mBuffer;
    void* mData = nullptr;
    bool mSixteen = false;
    int mCount = 0;
};

// One mapped stream of a vertex buffer with its stride and capacity in floats.
class StreamMap {
public:
    StreamMap() = default;
    StreamMap(AVertexBuffer* buffer, int stream, EAccessFlags access) { Map(buffer, stream, access); }
    StreamMap(const StreamMap&) = delete;
    StreamMap& operator=(const StreamMap&) = delete;
    ~StreamMap() { UnMap(); }

    void Map(AVertexBuffer* buffer, int stream, EAccessFlags access) {
        UnMap();
        if (!buffer) return;
        mBuffer = buffer;
        mStream = stream;
        mData = buffer->Map(stream, access, 0, 0, kBufferStateTemporary);
        mStride = buffer->Stride(stream);
        mCapacity = mData ? buffer->CapacityInFloats(stream) : 0;
    }
    void UnMap() {
        if (mBuffer) mBuffer->UnMap(mStream, 0, 0);
        mBuffer = nullptr;
        mData = nullptr;
        mCapacity = 0;
    }

    float* Data() const { return mData; }
    int Stride() const { return mStride; }
    int Capacity() const { return mCapacity; }
    // True when floats [first, first + n) lie inside the mapped stream.
    bool Holds(long long first, long long n) const { return mData && first >= 0 && n >= 0 && first + n <= mCapacity; }

private:
    AVertexBuffer* mBuffer = nullptr;
    int mStream = 0;
    float* mData = nullptr;
    int mStride = 0;
    int mCapacity = 0;
};

}  // namespace VRX::Devices::MeshAccess
