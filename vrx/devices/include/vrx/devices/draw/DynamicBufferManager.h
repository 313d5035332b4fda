#pragma once
// The per-device dynamic buffer manager: it places the data of an immediate
// draw in a buffer of one of the device's buffer sets or in a buffer borrowed
// from the draw manager's shared pool, and consolidates small draws of equal
// state into one ConsolidateDynamicBuffer drawn with one pass loop.

#include "vrx/devices/draw/DynamicBuffer.h"
#include "vrx/devices/draw/ImmediateStockContext.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class AVertexFormat;
class EffectInstance;

using EPrimitiveType = VRX::Objects::EPrimitiveType;

// A dynamic buffer that collects draws sharing effect instance, primitive
// type, vertex format and states; flushed as one draw per pass.
class ConsolidateDynamicBuffer : public VRX::Objects::HeapOperators {
public:
    explicit ConsolidateDynamicBuffer(DynamicBuffer* buffer) : mBuffer(buffer) {}
    ConsolidateDynamicBuffer(const ConsolidateDynamicBuffer&) = delete;
    ConsolidateDynamicBuffer& operator=(const ConsolidateDynamicBuffer&) = delete;
    ~ConsolidateDynamicBuffer();

    // Draws what was collected since the last flush.
    void FlushBuffer(ADrawContext& context);
    // Commit the current draw's pending bytes to the buffer's write offsets.
    void UpdateOffset();
    void UpdateMultiStreamOffset();

    // Data written behind the last flush.
    bool HasUnflushedData() const;
    // Replaces the held effect instance and format (references).
    void Hold(EffectInstance* instance, AVertexFormat* format);
    // Vertices per primitive of the five consolidated types (1 otherwise).
    static int VerticesPerPrimitive(EPrimitiveType type);

    DynamicBuffer* mBuffer;
    bool mLastOfSet = false;
    EffectInstance* mEffectInstance = nullptr;  // held
    EPrimitiveType mPrimitiveType = static_cast<EPrimitiveType>(0);
    ImmediateStockContext mStates;
    AVertexFormat* mVertexFormat = nullptr;  // held
    int mPendingVertexBytes = 0;
    int mPendingIndexBytes = 0;
    int mFlushedVertexEnd = 0;
    int mFlushedIndexEnd = 0;
    bool mIndexed = false;
    int mPendingStreamBytes[DynamicBuffer::kStreams] = {};
    int mStreamCount = 0;
    int mPositionStream = 0;
};

using DynamicBufferSetList = VRX::Objects::_ArrayList<DynamicBufferSet*, VRX::Objects::NoLifetime>;
using ConsolidateBufferList = VRX::Objects::_ArrayList<ConsolidateDynamicBuffer*, VRX::Objects::NoLifetime>;

class DynamicBufferManager : public VRX::Objects::HeapOperators {
public:
    explicit DynamicBufferManager(AVirtualDevice* device);
    DynamicBufferManager(const DynamicBufferManager&) = delete;
    DynamicBufferManager& operator=(const DynamicBufferManager&) = delete;
    virtual ~DynamicBufferManager();

    AVirtualDevice* Device() const { return mDevice; }

    bool AddDynamicBufferSet(AVirtualDevice* device, int count, int vertexBytes, int indexBytes, bool multiStream,
                             bool tracking);
    bool RemoveDynamicBufferSet(AVirtualDevice* device, int vertexBytes, int indexBytes, bool multiStream);
    void RemoveAllDynamicBufferSets();
    int MaxVertexBufferSize() const;
    int MaxIndexBufferSize() const;
    int DynamicBufferSetCount() const { return mSets.Count(); }
    DynamicBufferSet* Set(int i) const { return i >= 0 && i < mSets.Count() ? mSets[i] : nullptr; }

    // Fills the manager's request with a buffer for the sizes; a request
    // left without a buffer (no sets, no pool) has none to draw into.
    DynamicBufferRequest& RequestBuffer(int vertexBytes, int indexBytes, bool multiStream);
    DynamicBufferRequest& Request() { return mRequest; }
    bool NeedReleaseSharedBuffer() const;
    void ReleaseSharedBuffer();

    ConsolidateDynamicBuffer* RequestConsolidateBuffer(ADrawContext& context, EffectInstance* instance,
                                                       EPrimitiveType type, AVertexFormat* format,
                                                       int vertexBytes, int indexBytes, bool identityWorld,
                                                       bool multiStream);
    // With identityWorld 0 or 1, a group whose world mode differs does not
    // match: pre-transformed and model-space draws never share a group.
    ConsolidateDynamicBuffer* FindConsolidateBuffer(ADrawContext& context, EffectInstance* instance,
                                                    EPrimitiveType type, AVertexFormat* format, int vertexBytes,
                                                    int indexBytes, bool multiStream, int identityWorld = -1);
    ConsolidateDynamicBuffer* FlushLeastUsed(ADrawContext& context, int vertexBytes, int indexBytes,
                                             bool multiStream);
    int FlushConsolidated(ADrawContext& context);
    int FlushConsolidated(ADrawContext& context, EffectInstance* instance);

    ConsolidateDynamicBuffer* WrapDynamicBuffer(DynamicBuffer* buffer);
    void UnwrapConsolidatedBuffer(ConsolidateDynamicBuffer* wrapper);
    void ResetBuffer(ConsolidateDynamicBuffer* wrapper);
    void RemoveConsolidatedBuffer(int index);
    void RemoveAllConsolidatedBuffers();
    int ConsolidatedCount() const { return mConsolidated.Count(); }
    ConsolidateDynamicBuffer* Consolidated(int i) const {
        return i >= 0 && i < mConsolidated.Count() ? mConsolidated[i] : nullptr;
    }

    bool OnDeviceLost();
    bool OnDeviceDispose();
    bool OnDeviceRestored();

    // Free room of a buffer: capacity minus everything written.
    static long long FreeVertexRoom(const DynamicBuffer* b) { return b ? b->FreeVertexBytes() : 0; }
    static int FreeIndexRoom(const DynamicBuffer* b) { return b ? b->FreeIndexBytes() : 0; }

    AVirtualDevice* mDevice;
    DynamicBufferSetList mSets;
    DynamicBufferRequest mRequest;
    ConsolidateBufferList mConsolidated;
    ConsolidateDynamicBuffer* mCurrentConsolidated = nullptr;
    SharedDynamicBufferManager* mSharedPool = nullptr;
    bool mKeepSharedBuffer = false;
    int mMaxConsolidatedBuffers = 1;
    int mConsolidationVertexBytes = 0x20000;
    int mConsolidationIndexBytes = 0xC000;
    int mMinVertexRoom = 0;
    int mMinIndexRoom = 0;

private:
    // Gives a pool buffer held by the request back before the request takes
    // another buffer, so that no pool buffer is lost.
    void ReturnRequestBuffer();
    // The last (largest) set's buffer mapped whole, when nothing else fits.
    void RequestFromLastSet(int vertexBytes, int indexBytes);
    // Gives a held buffer back (pool) or rewinds it, and clears the request.
    void LetGoOfRequest();
};

}  // namespace VRX::Devices
