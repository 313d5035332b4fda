#pragma once
// Dynamic buffers: recycled device buffers into which immediate draws write
// their vertices and indices. A DynamicBuffer is filled from the front; each
// map discards the old contents when writing at the start (or after the
// device's command list moved on) and appends without disturbing pending
// draws otherwise. A DynamicBufferSet hands its buffers out round-robin, the
// SharedDynamicBufferManager is one pool of large buffers shared by all
// threads, and a DynamicBufferRequest is what one draw obtained.

#include <atomic>
#include <mutex>

#include <tbb/concurrent_queue.h>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class AVertexFormat;
class AIndexBuffer;
class VertexBuffer;
class VertexBufferSet;
class SharedDynamicBufferManager;

class DynamicBuffer : public VRX::Objects::HeapOperators {
public:
    static constexpr int kStreams = 16;

    DynamicBuffer(AVirtualDevice* device, int vertexCapacity, int indexCapacity, bool multiStream, bool tracking);
    DynamicBuffer(const DynamicBuffer&) = delete;
    DynamicBuffer& operator=(const DynamicBuffer&) = delete;
    virtual ~DynamicBuffer();

    // Moves the buffer and its resources to another device.
    void VirtualDevice(AVirtualDevice* device);
    AVirtualDevice* VirtualDevice() const { return mDevice; }
    // Binds the vertex data (and optionally the indices) for a draw.
    bool Activate(ADrawContext& context, AVertexFormat* format, int vertexByteOffset, int vertexCount,
                  bool useIndices);
    // The stream's buffer at its write offset, or null. A map never moves
    // the write offsets: the caller advances them by what it wrote.
    float* MapVertices(int bytes, int stream);
    void UnMapVertices(int stream);
    void* MapIndices(int bytes);
    void UnMapIndices();
    bool OnDeviceLost();
    bool OnDeviceDispose();
    bool OnDeviceRestored();
    // Back to empty; the next map of either kind discards.
    void Rewind();

    // Free bytes: capacity minus everything written.
    long long FreeVertexBytes() const;
    int FreeIndexBytes() const { return mIndexCapacity - mIndexOffset; }
    VertexBuffer* StreamBuffer(int stream) const {
        return stream >= 0 && stream < kStreams ? mpVertexBuffers[stream] : nullptr;
    }
    AIndexBuffer* IndexBuffer() const { return mpIndexBuffer; }
    VertexBufferSet* BufferSet() const { return mpVertexBufferSet; }

    static int CurObjectCount() { return mNetObjectCount.load(); }
    // The access mode of the last map (4 discard, 5 append).
    int LastMapMode() const { return mLastMapMode; }

    AVirtualDevice* mDevice;
    int mVertexCapacity;
    int mIndexCapacity;
    bool mMultiStream;
    int mStreamOffsets[kStreams] = {};
    int mIndexOffset = 0;
    int mIndexSize = 4;
    int mVertexStamp = 0;
    int mIndexStamp = 0;
    bool mCommandListTracking;

private:
    // The access mode of a map at `offset`, updating `stamp` with tracking.
    int MapMode(int offset, int& stamp);

    int mLastMapMode = 0;
    VertexBuffer* mpVertexBuffers[kStreams] = {};  // held
    AIndexBuffer* mpIndexBuffer = nullptr;          // held
    VertexBufferSet* mpVertexBufferSet = nullptr;   // held

    static std::atomic<int> mNetObjectCount;
};

using DynamicBufferList = VRX::Objects::_ArrayList<DynamicBuffer*, VRX::Objects::NoLifetime>;

// A ring of equally sized dynamic buffers of one device.
class DynamicBufferSet : public VRX::Objects::HeapOperators {
public:
    DynamicBufferSet(AVirtualDevice* device, int vertexCapacity, int indexCapacity, int count, bool multiStream,
                     bool tracking);
    DynamicBufferSet(const DynamicBufferSet&) = delete;
    DynamicBufferSet& operator=(const DynamicBufferSet&) = delete;
    ~DynamicBufferSet();

    // The buffer to write into, or null when the set is empty.
    DynamicBuffer* RequestBuffer(int vertexBytes, int indexBytes, bool multiStream);
    // Takes the buffer after the current one out of the ring (rewound).
    DynamicBuffer* RequestBufferExclusive();
    // Puts a buffer back into the ring before the current position.
    void ReturnBuffer(DynamicBuffer* buffer);
    bool OnDeviceLost();
    bool OnDeviceDispose();
    bool OnDeviceRestored();

    int Count() const { return mBuffers.Count(); }
    DynamicBuffer* Buffer(int i) const { return i >= 0 && i < mBuffers.Count() ? mBuffers[i] : nullptr; }

    int mVertexCapacity;
    int mIndexCapacity;
    int mCurrentIndex = 0;
    bool mMultiStream;

private:
    DynamicBuffer* Advance();
    // Appends with the growth rule of the ring: twice the count plus 2.
    void Add(DynamicBuffer* buffer);

    DynamicBufferList mBuffers;
};

// What one draw obtained: the buffer, the sizes asked for and how it is to
// be mapped.
class DynamicBufferRequest : public VRX::Objects::HeapOperators {
public:
    DynamicBufferRequest() = default;
    DynamicBufferRequest(const DynamicBufferRequest&) = delete;
    DynamicBufferRequest& operator=(const DynamicBufferRequest&) = delete;
    // A pool buffer still held goes back to its pool; any other is rewound.
    virtual ~DynamicBufferRequest();

    // Forgets the buffer (stream counts, buffer, map-whole flag) without
    // returning it anywhere.
    void Clear();
    void ClearStreamBytes();
    // Gives a held pool buffer back (rewound) and clears the request; true
    // when one was given back.
    bool ReturnSharedBuffer();

    DynamicBuffer* mBuffer = nullptr;
    bool mMapWholeBuffer = false;
    int mVertexBytes = 0;
    int mIndexBytes = 0;
    int mStreamBytes[DynamicBuffer::kStreams] = {};
    int mStreamCount = 0;
    int mPositionStream = 0;
    bool mFromSharedPool = false;
    // The pool the buffer came from (with mFromSharedPool).
    SharedDynamicBufferManager* mPool = nullptr;
};

// One pool of large dynamic buffers shared by every thread of the draw
// manager. Buffers pass between threads through a concurrent queue.
class SharedDynamicBufferManager : public VRX::Objects::HeapOperators {
public:
    SharedDynamicBufferManager() = default;
    SharedDynamicBufferManager(const SharedDynamicBufferManager&) = delete;
    SharedDynamicBufferManager& operator=(const SharedDynamicBufferManager&) = delete;
    virtual ~SharedDynamicBufferManager();

    void Initialize(AVirtualDevice* device, int count, int vertexBytes, int indexBytes, bool multiStream,
                    bool tracking);
    bool AddDynamicBuffers(AVirtualDevice* device, int count, int vertexBytes, int indexBytes, bool multiStream,
                           bool tracking);
    // Hands a buffer to the request. Waits for one while other threads hold
    // them; a thread that holds a pool buffer itself, or a pool with no
    // buffer at all, does not wait: false when none was free.
    bool RequestBuffer(DynamicBufferRequest& request, int vertexBytes, int indexBytes, bool multiStream);
    void ReleaseBuffer(DynamicBuffer* buffer);
    void RemoveAllSharedBuffers();

    bool Empty() const { return mFreeBuffers.empty(); }
    // Buffers waiting in the queue (an estimate while other threads work).
    int FreeCount() const { return static_cast<int>(mFreeBuffers.size()); }
    // Buffers the pool made and has not deleted.
    int TotalCount() const { return mTotal.load(); }
    bool Initialized() const { return mInitialized; }

    int mVertexCapacity = 0;
    int mIndexCapacity = 0;
    bool mMultiStream = false;

private:
    tbb::concurrent_bounded_queue<DynamicBuffer*> mFreeBuffers;
    std::recursive_mutex mMutex;
    bool mInitialized = false;
    std::atomic<int> mTotal{0};
};

}  // namespace VRX::Devices
