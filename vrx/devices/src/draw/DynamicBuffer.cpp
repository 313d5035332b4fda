#include "vrx/devices/draw/DynamicBuffer.h"

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;

std::atomic<int> DynamicBuffer::mNetObjectCount{0};

namespace {

// Access modes of a write map: discard the old contents, or append without
// disturbing data that pending draws still read.
constexpr int kMapDiscard = 4;
constexpr int kMapNoOverwrite = 5;

// Pool buffers held by the calling thread: such a thread must not wait for
// the pool, since the buffer it would wait for may be its own.
thread_local int tPoolBuffersHeld = 0;

BufferCache* BuffersOf(AVirtualDevice* device) {
    ACacheManager* manager = device ? device->RealDevice()->CacheManager() : nullptr;
    return manager ? manager->Buffers() : nullptr;
}

template <class T>
void Drop(T*& slot) {
    T* old = slot;
    slot = nullptr;
    if (old) old->ReleaseRef();
}

// The predefined format code of one stream of a multi-stream draw; 0 for a
// field that gets no stream buffer.
EVertexFormat StreamFormatCode(const VertexField& field) {
    switch (field.mUsage) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 258:
    case 514:
    case 770: return 0x20000;
    case 3: return 8;
    case 4: return 0x10;
    case 7: return field.mType == 3 ? 0x100 : 0x80;
    default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- DynamicBuffer

DynamicBuffer::DynamicBuffer(AVirtualDevice* device, int vertexCapacity, int indexCapacity, bool multiStream,
                             bool tracking)
    : mDevice(device),
      mVertexCapacity(vertexCapacity),
      mIndexCapacity(indexCapacity),
      mMultiStream(multiStream),
      mCommandListTracking(tracking) {
    ++mNetObjectCount;
    if (!device) return;
    const EResourceUsage usage = tracking ? 3 : 1;
    BufferCache* cache = BuffersOf(device);
    if (multiStream) {
        mpVertexBufferSet = new VertexBufferSet(device, nullptr, 8);
        mpVertexBufferSet->AddRef();
    }
    const int streams = multiStream ? kStreams : 1;
    const int floats = vertexCapacity > 0 ? vertexCapacity / 4 : 0;
    for (int s = 0; s < streams && cache; ++s) {
        VertexBuffer* b = cache->Acquire(nullptr, 0, floats, static_cast<const void*>(nullptr), usage, 2,
                                         kBufferStateDevice, true);
        if (!b) continue;
        b->AddRef();
        b->VirtualDevice(device);
        mpVertexBuffers[s] = b;
    }
    mIndexSize = device->Caps().SixteenBitIndicesOnly() ? 2 : 4;
    if (indexCapacity > 0 && cache) {
        // A capacity that is no whole multiple keeps its remainder as indices.
        const int count = indexCapacity / mIndexSize + indexCapacity % mIndexSize;
        AIndexBuffer* ib = cache->Acquire(count, mIndexSize == 2 ? 0 : 1, mIndexSize == 2, nullptr, usage, 2,
                                          kBufferStateDevice, true);
        if (ib) {
            ib->AddRef();
            ib->VirtualDevice(device);
            mpIndexBuffer = ib;
        }
    }
    mVertexStamp = mIndexStamp = device->CommandListCounter();
}

DynamicBuffer::~DynamicBuffer() {
    for (int s = 0; s < kStreams; ++s) {
        VertexBuffer* b = mpVertexBuffers[s];
        if (b && mpVertexBufferSet) {
            const int at = mpVertexBufferSet->IndexOf(b);
            if (at >= 0) {
                mpVertexBufferSet->mBuffers.RemoveAt(at);
                if (at < mpVertexBufferSet->mNames.Count()) mpVertexBufferSet->mNames.RemoveAt(at);
                b->ReleaseRef();
            }
        }
        if (b) b->DisposeResource();
        Drop(mpVertexBuffers[s]);
        mStreamOffsets[s] = 0;
    }
    Drop(mpVertexBufferSet);
    Drop(mpIndexBuffer);
    --mNetObjectCount;
}

void DynamicBuffer::Rewind() {
    mIndexOffset = 0;
    mVertexStamp = ~mVertexStamp;
    mIndexStamp = ~mIndexStamp;
    for (int& o : mStreamOffsets) o = 0;
}

long long DynamicBuffer::FreeVertexBytes() const {
    long long used = 0;
    for (int o : mStreamOffsets) used += o;
    return mVertexCapacity - used;
}

void DynamicBuffer::VirtualDevice(AVirtualDevice* device) {
    mDevice = device;
    if (mpVertexBufferSet) mpVertexBufferSet->VirtualDevice(device);
    const int streams = mMultiStream ? kStreams : 1;
    for (int s = 0; s < streams; ++s)
        if (mpVertexBuffers[s]) mpVertexBuffers[s]->VirtualDevice(device);
    if (mpIndexBuffer) mpIndexBuffer->VirtualDevice(device);
    if (device) mVertexStamp = mIndexStamp = device->CommandListCounter();
}

int DynamicBuffer::MapMode(int offset, int& stamp) {
    int mode = offset != 0 ? kMapNoOverwrite : kMapDiscard;
    if (mCommandListTracking && mDevice) {
        const int counter = mDevice->CommandListCounter();
        if (counter != stamp) {
            stamp = counter;
            mode = kMapDiscard;
        }
    }
    mLastMapMode = mode;
    return mode;
}

float* DynamicBuffer::MapVertices(int bytes, int stream) {
    VertexBuffer* b = StreamBuffer(stream);
    if (!b || bytes < 0) return nullptr;
    const int mode = MapMode(mStreamOffsets[stream], mVertexStamp);
    return b->Map(0, mode, static_cast<unsigned>(mStreamOffsets[stream] / 4), static_cast<unsigned>(bytes / 4),
                  kBufferStateTemporary);
}

void DynamicBuffer::UnMapVertices(int stream) {
    if (VertexBuffer* b = StreamBuffer(stream)) b->UnMap(0, 0, 0);
}

void* DynamicBuffer::MapIndices(int bytes) {
    if (!mpIndexBuffer || bytes < 0) return nullptr;
    const int mode = MapMode(mIndexOffset, mIndexStamp);
    return mpIndexBuffer->Map(mode, static_cast<unsigned>(mIndexOffset / mIndexSize),
                              static_cast<unsigned>(bytes / mIndexSize), kBufferStateTemporary);
}

void DynamicBuffer::UnMapIndices() {
    if (mpIndexBuffer) mpIndexBuffer->UnMap(0, 0);
}

bool DynamicBuffer::Activate(ADrawContext& context, AVertexFormat* format, int vertexByteOffset, int vertexCount,
                             bool useIndices) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return false;
    bool ok = true;
    if (!mMultiStream) {
        VertexBuffer* b = mpVertexBuffers[0];
        if (!b) return false;
        b->StartOffset(0, vertexByteOffset / 4);
        b->VertexFormat(format);
        ok = b->Activate(context);
        b->VertexCount(vertexCount);
    } else {
        VertexBufferSet* set = mpVertexBufferSet;
        if (!set || !format) return false;
        while (set->mBuffers.Count() > 0) {
            const int last = set->mBuffers.Count() - 1;
            AVertexBuffer* b = set->mBuffers[last];
            set->mBuffers.RemoveAt(last);
            if (last < set->mNames.Count()) set->mNames.RemoveAt(last);
            if (b) b->ReleaseRef();
        }
        set->mNames.Clear();
        AutoPtr<AVertexFormat> clone(static_cast<AVertexFormat*>(format->Clone()));
        for (int i = 0; i < clone->FieldCount(); ++i) {
            const VertexField& field = clone->Field(i);
            const EVertexFormat code = StreamFormatCode(field);
            const int stream = format->IndexOf(field.mUsage);
            // Only the sixteen streams of the buffer can be bound.
            if (code == 0 || stream < 0 || stream >= kStreams || !mpVertexBuffers[stream]) continue;
            mpVertexBuffers[stream]->VertexFormat(AcquireFormat(device, code));
            set->AddStream(mpVertexBuffers[stream]);
        }
        clone->ToMultiStream();
        set->VertexFormat(clone);
        set->VertexCount(vertexCount);
        ok = set->Activate(context);
    }
    device->Indices(useIndices ? mpIndexBuffer : nullptr);
    return ok;
}

bool DynamicBuffer::OnDeviceLost() {
    const bool v = mpVertexBuffers[0] ? mpVertexBuffers[0]->OnDeviceLost() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceLost() : true;
    return v && i;
}

bool DynamicBuffer::OnDeviceDispose() {
    const bool v = mpVertexBuffers[0] ? mpVertexBuffers[0]->OnDeviceDispose() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceDispose() : true;
    return v && i;
}

bool DynamicBuffer::OnDeviceRestored() {
    const bool v = mpVertexBuffers[0] ? mpVertexBuffers[0]->OnDeviceRestored() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceRestored() : true;
    Rewind();
    return v && i;
}

// ------------------------------------------------------------- DynamicBufferSet

DynamicBufferSet::DynamicBufferSet(AVirtualDevice* device, int vertexCapacity, int indexCapacity, int count,
                                   bool multiStream, bool tracking)
    : mVertexCapacity(vertexCapacity), mIndexCapacity(indexCapacity), mMultiStream(multiStream), mBuffers(0) {
    for (int i = 0; i < count; ++i)
        Add(new DynamicBuffer(device, vertexCapacity, indexCapacity, multiStream, tracking));
}

DynamicBufferSet::~DynamicBufferSet() {
    for (int i = 0; i < mBuffers.Count(); ++i) delete mBuffers[i];
    mBuffers.Clear();
}

void DynamicBufferSet::Add(DynamicBuffer* buffer) {
    if (mBuffers.Count() == mBuffers.Capacity()) mBuffers.SetCapacity(mBuffers.Count() * 2 + 2);
    mBuffers.Append(buffer);
}

DynamicBuffer* DynamicBufferSet::Advance() {
    mCurrentIndex = mCurrentIndex + 1 < mBuffers.Count() ? mCurrentIndex + 1 : 0;
    DynamicBuffer* b = mBuffers[mCurrentIndex];
    if (b) b->Rewind();
    return b;
}

DynamicBuffer* DynamicBufferSet::RequestBuffer(int vertexBytes, int indexBytes, bool multiStream) {
    if (mBuffers.Count() <= 0) return nullptr;
    if (mCurrentIndex < 0 || mCurrentIndex >= mBuffers.Count()) mCurrentIndex = 0;
    DynamicBuffer* current = mBuffers[mCurrentIndex];
    if (!current || current->mMultiStream != multiStream) return Advance();
    if (current->FreeVertexBytes() >= vertexBytes && current->FreeIndexBytes() >= indexBytes) {
        if (current->mMultiStream) current->Rewind();
        return current;
    }
    return Advance();
}

DynamicBuffer* DynamicBufferSet::RequestBufferExclusive() {
    const int count = mBuffers.Count();
    if (count <= 0) return nullptr;
    const int at = mCurrentIndex + 1 < count ? mCurrentIndex + 1 : 0;
    DynamicBuffer* b = mBuffers[at];
    mBuffers.RemoveAt(at);
    if (at < mCurrentIndex) --mCurrentIndex;
    if (mCurrentIndex >= mBuffers.Count()) mCurrentIndex = 0;
    if (b) b->Rewind();
    return b;
}

void DynamicBufferSet::ReturnBuffer(DynamicBuffer* buffer) {
    if (!buffer) return;
    if (mBuffers.Count() == mBuffers.Capacity()) mBuffers.SetCapacity(mBuffers.Count() * 2 + 2);
    // Before the current position, or at the end of a ring at position 0;
    // the current index keeps its value.
    if (mCurrentIndex <= 0 || mCurrentIndex > mBuffers.Count())
        mBuffers.Append(buffer);
    else
        mBuffers.Insert(mCurrentIndex, buffer);
}

bool DynamicBufferSet::OnDeviceLost() {
    bool ok = true;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i] && !mBuffers[i]->OnDeviceLost()) ok = false;
    return ok;
}

bool DynamicBufferSet::OnDeviceDispose() {
    bool ok = true;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i] && !mBuffers[i]->OnDeviceDispose()) ok = false;
    return ok;
}

bool DynamicBufferSet::OnDeviceRestored() {
    bool ok = true;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i] && !mBuffers[i]->OnDeviceRestored()) ok = false;
    return ok;
}

// --------------------------------------------------------- DynamicBufferRequest

DynamicBufferRequest::~DynamicBufferRequest() {
    if (!ReturnSharedBuffer()) {
        if (mBuffer) mBuffer->Rewind();
        Clear();
    }
}

void DynamicBufferRequest::ClearStreamBytes() {
    for (int& b : mStreamBytes) b = 0;
}

void DynamicBufferRequest::Clear() {
    ClearStreamBytes();
    mBuffer = nullptr;
    mMapWholeBuffer = false;
    mFromSharedPool = false;
    mPool = nullptr;
}

bool DynamicBufferRequest::ReturnSharedBuffer() {
    if (!mBuffer || !mFromSharedPool || !mPool) return false;
    DynamicBuffer* b = mBuffer;
    SharedDynamicBufferManager* pool = mPool;
    b->Rewind();
    Clear();
    pool->ReleaseBuffer(b);
    return true;
}

// --------------------------------------------------- SharedDynamicBufferManager

SharedDynamicBufferManager::~SharedDynamicBufferManager() { RemoveAllSharedBuffers(); }

void SharedDynamicBufferManager::Initialize(AVirtualDevice* device, int count, int vertexBytes, int indexBytes,
                                            bool multiStream, bool tracking) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mInitialized) return;
    AddDynamicBuffers(device, count, vertexBytes, indexBytes, multiStream, tracking);
    mVertexCapacity = vertexBytes;
    mIndexCapacity = indexBytes;
    mMultiStream = multiStream;
    mInitialized = true;
}

bool SharedDynamicBufferManager::AddDynamicBuffers(AVirtualDevice* device, int count, int vertexBytes,
                                                   int indexBytes, bool multiStream, bool tracking) {
    for (int i = 0; i < count; ++i) {
        ++mTotal;
        mFreeBuffers.push(new DynamicBuffer(device, vertexBytes, indexBytes, multiStream, tracking));
    }
    return true;
}

bool SharedDynamicBufferManager::RequestBuffer(DynamicBufferRequest& request, int vertexBytes, int indexBytes,
                                               bool multiStream) {
    DynamicBuffer* b = nullptr;
    // Waiting is safe only while another thread can give a buffer back.
    if (!mFreeBuffers.try_pop(b)) {
        if (tPoolBuffersHeld > 0 || mTotal.load() <= 0) return false;
        mFreeBuffers.pop(b);
    }
    ++tPoolBuffersHeld;
    request.mFromSharedPool = true;
    request.mPool = this;
    request.mBuffer = b;
    request.mVertexBytes = vertexBytes;
    request.mIndexBytes = indexBytes;
    request.mMapWholeBuffer = b->mVertexCapacity < vertexBytes || b->mIndexCapacity < indexBytes ||
                              mMultiStream != multiStream;
    return true;
}

void SharedDynamicBufferManager::ReleaseBuffer(DynamicBuffer* buffer) {
    if (!buffer) return;
    if (tPoolBuffersHeld > 0) --tPoolBuffersHeld;
    mFreeBuffers.push(buffer);
}

void SharedDynamicBufferManager::RemoveAllSharedBuffers() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Buffers added before Initialize belong to the pool as well: they are
    // deleted too, so that none is lost.
    DynamicBuffer* b = nullptr;
    while (mFreeBuffers.try_pop(b)) {
        --mTotal;
        delete b;
    }
    if (!mInitialized) return;
    mVertexCapacity = mIndexCapacity = 0;
    mMultiStream = false;
    mInitialized = false;
}

}  // namespace VRX::Devices
