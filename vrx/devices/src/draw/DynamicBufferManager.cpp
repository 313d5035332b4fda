#include "vrx/devices/draw/DynamicBufferManager.h"

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

// ---------------------------------------------------- ConsolidateDynamicBuffer

ConsolidateDynamicBuffer::~ConsolidateDynamicBuffer() {
    delete mBuffer;
    mBuffer = nullptr;
    for (int& b : mPendingStreamBytes) b = 0;
    Hold(nullptr, nullptr);
}

void ConsolidateDynamicBuffer::Hold(EffectInstance* instance, AVertexFormat* format) {
    if (instance) instance->AddRef();
    if (mEffectInstance) mEffectInstance->ReleaseRef();
    mEffectInstance = instance;
    if (format) format->AddRef();
    if (mVertexFormat) mVertexFormat->ReleaseRef();
    mVertexFormat = format;
}

int ConsolidateDynamicBuffer::VerticesPerPrimitive(EPrimitiveType type) {
    switch (type & 0xfff) {
    case 2: return 2;
    case 4: return 3;
    default: return 1;
    }
}

bool ConsolidateDynamicBuffer::HasUnflushedData() const {
    if (!mBuffer) return false;
    const int stream = mBuffer->mMultiStream ? mPositionStream : 0;
    const int end = stream >= 0 && stream < DynamicBuffer::kStreams ? mBuffer->mStreamOffsets[stream] : 0;
    return mFlushedVertexEnd != end || mFlushedIndexEnd != mBuffer->mIndexOffset;
}

void ConsolidateDynamicBuffer::FlushBuffer(ADrawContext& context) {
    DynamicBuffer* b = mBuffer;
    AVirtualDevice* device = context.VirtualDevice();
    if (!b || !device || !mVertexFormat) return;
    mStates.ActivateStates(context);
    context.mVertexColorIsDWORD = mVertexFormat->SizeOf(7) == 1;
    const int indexEnd = b->mIndexOffset;
    int vertexEnd = 0;
    int stride = 0;
    if (!b->mMultiStream) {
        vertexEnd = b->mStreamOffsets[0];
        stride = mVertexFormat->Stride();
    } else {
        const int stream = mPositionStream >= 0 && mPositionStream < DynamicBuffer::kStreams ? mPositionStream : 0;
        vertexEnd = b->mStreamOffsets[stream];
        stride = 3;
    }
    const int vertexCount = stride > 0 ? (vertexEnd - mFlushedVertexEnd) / (stride * 4) : 0;
    const bool newIndices = indexEnd != mFlushedIndexEnd;
    b->Activate(context, mVertexFormat, mFlushedVertexEnd, vertexCount, newIndices);
    IRenderEffect* effect = mEffectInstance ? mEffectInstance->GetContextEffect(*device) : nullptr;
    if (effect) {
        const int perPrimitive = VerticesPerPrimitive(mPrimitiveType);
        effect->Activate(context, false);
        mEffectInstance->Apply(context);
        const unsigned passes = effect->GetPassCount(context);
        for (unsigned i = 0; i < passes; ++i) {
            effect->ActivatePass(context, i);
            if (!newIndices)
                device->Draw(mPrimitiveType, 0, vertexCount / perPrimitive);
            else
                device->Draw(mPrimitiveType, mFlushedIndexEnd / b->mIndexSize,
                             ((indexEnd - mFlushedIndexEnd) / b->mIndexSize) / perPrimitive);
        }
        effect->PassesFinished(context);
    }
    device->FinishCommands(2);
    if (b->mMultiStream) {
        b->Rewind();
        mFlushedVertexEnd = mFlushedIndexEnd = 0;
    } else {
        mFlushedVertexEnd = vertexEnd;
        mFlushedIndexEnd = indexEnd;
    }
    mStates.RestoreStates(context);
}

void ConsolidateDynamicBuffer::UpdateOffset() {
    if (mBuffer) {
        if (!mBuffer->mMultiStream) {
            mBuffer->mStreamOffsets[0] += mPendingVertexBytes;
        } else {
            for (int s = 0; s < mStreamCount && s < DynamicBuffer::kStreams; ++s) mPendingStreamBytes[s] = 0;
        }
        mBuffer->mIndexOffset += mPendingIndexBytes;
    }
    mPendingVertexBytes = mPendingIndexBytes = 0;
}

void ConsolidateDynamicBuffer::UpdateMultiStreamOffset() {
    if (mBuffer) {
        for (int s = 0; s < mStreamCount && s < DynamicBuffer::kStreams; ++s) {
            mBuffer->mStreamOffsets[s] += mPendingStreamBytes[s];
            mPendingStreamBytes[s] = 0;
        }
        mBuffer->mIndexOffset += mPendingIndexBytes;
    }
    mPendingVertexBytes = mPendingIndexBytes = 0;
}

// -------------------------------------------------------- DynamicBufferManager

DynamicBufferManager::DynamicBufferManager(AVirtualDevice* device) : mDevice(device), mSets(0), mConsolidated(0) {}

DynamicBufferManager::~DynamicBufferManager() {
    RemoveAllDynamicBufferSets();
    LetGoOfRequest();
}

bool DynamicBufferManager::AddDynamicBufferSet(AVirtualDevice* device, int count, int vertexBytes, int indexBytes,
                                               bool multiStream, bool tracking) {
    int at = -1;
    for (int i = 0; i < mSets.Count(); ++i) {
        DynamicBufferSet* s = mSets[i];
        if (!s) continue;
        if (s->mVertexCapacity == vertexBytes && s->mIndexCapacity == indexBytes && s->mMultiStream == multiStream)
            return false;
        if (at < 0 && s->mMultiStream == multiStream &&
            (s->mVertexCapacity > vertexBytes ||
             (s->mVertexCapacity == vertexBytes && s->mIndexCapacity > indexBytes)))
            at = i;
    }
    auto* set = new DynamicBufferSet(device, vertexBytes, indexBytes, count, multiStream, tracking);
    if (at < 0)
        mSets.Append(set);
    else
        mSets.Insert(at, set);
    if (vertexBytes < mConsolidationVertexBytes) {
        mConsolidationVertexBytes = vertexBytes;
        mConsolidationIndexBytes = indexBytes;
    }
    return true;
}

void DynamicBufferManager::LetGoOfRequest() {
    if (mRequest.ReturnSharedBuffer()) return;
    if (mRequest.mBuffer) mRequest.mBuffer->Rewind();
    mRequest.Clear();
}

bool DynamicBufferManager::RemoveDynamicBufferSet(AVirtualDevice*, int vertexBytes, int indexBytes,
                                                  bool multiStream) {
    RemoveAllConsolidatedBuffers();
    // A pool buffer goes back to the pool even while the keep flag is set:
    // the request is cleared and would otherwise lose it.
    LetGoOfRequest();
    mKeepSharedBuffer = false;
    for (int i = 0; i < mSets.Count(); ++i) {
        DynamicBufferSet* s = mSets[i];
        if (s && s->mVertexCapacity == vertexBytes && s->mIndexCapacity == indexBytes &&
            s->mMultiStream == multiStream) {
            mSets.RemoveAt(i);
            delete s;
            return true;
        }
    }
    return false;
}

void DynamicBufferManager::RemoveAllDynamicBufferSets() {
    RemoveAllConsolidatedBuffers();
    LetGoOfRequest();
    mKeepSharedBuffer = false;
    for (int i = 0; i < mSets.Count(); ++i) delete mSets[i];
    mSets.Clear();
}

int DynamicBufferManager::MaxVertexBufferSize() const {
    int size = 0;
    if (mSets.Count() > 0 && mSets[mSets.Count() - 1]) size = mSets[mSets.Count() - 1]->mVertexCapacity;
    if (mSharedPool && mSharedPool->mVertexCapacity > size) size = mSharedPool->mVertexCapacity;
    return size;
}

int DynamicBufferManager::MaxIndexBufferSize() const {
    int size = 0;
    if (mSets.Count() > 0 && mSets[mSets.Count() - 1]) size = mSets[mSets.Count() - 1]->mIndexCapacity;
    if (mSharedPool && mSharedPool->mIndexCapacity > size) size = mSharedPool->mIndexCapacity;
    return size;
}

void DynamicBufferManager::ReturnRequestBuffer() {
    if (mRequest.mFromSharedPool) {
        mRequest.ReturnSharedBuffer();
        mKeepSharedBuffer = false;
    }
}

void DynamicBufferManager::RequestFromLastSet(int vertexBytes, int indexBytes) {
    // The largest single-stream set that has a buffer, else the last set.
    DynamicBufferSet* chosen = nullptr;
    for (int i = mSets.Count() - 1; i >= 0 && !chosen; --i)
        if (mSets[i] && !mSets[i]->mMultiStream && mSets[i]->Count() > 0) chosen = mSets[i];
    if (!chosen && mSets.Count() > 0) chosen = mSets[mSets.Count() - 1];
    mRequest.Clear();
    mRequest.mBuffer = chosen ? chosen->RequestBuffer(vertexBytes, indexBytes, false) : nullptr;
    mRequest.mVertexBytes = vertexBytes;
    mRequest.mIndexBytes = indexBytes;
    mRequest.mMapWholeBuffer = true;
}

DynamicBufferRequest& DynamicBufferManager::RequestBuffer(int vertexBytes, int indexBytes, bool multiStream) {
    DynamicBuffer* held = mRequest.mBuffer;
    if (held && held->mMultiStream == multiStream && held->FreeVertexBytes() >= vertexBytes &&
        held->FreeIndexBytes() >= indexBytes) {
        mRequest.mVertexBytes = vertexBytes;
        mRequest.mIndexBytes = indexBytes;
        mRequest.mMapWholeBuffer = false;
        if (held->mMultiStream) {
            held->Rewind();
            mRequest.ClearStreamBytes();
        }
        return mRequest;
    }
    ReturnRequestBuffer();
    for (int i = 0; i < mSets.Count(); ++i) {
        DynamicBufferSet* s = mSets[i];
        if (!s || s->mVertexCapacity < vertexBytes || s->mIndexCapacity < indexBytes ||
            s->mMultiStream != multiStream)
            continue;
        DynamicBuffer* b = s->RequestBuffer(vertexBytes, indexBytes, multiStream);
        if (!b) continue;
        mRequest.Clear();
        mRequest.mBuffer = b;
        mRequest.mVertexBytes = vertexBytes;
        mRequest.mIndexBytes = indexBytes;
        b->Rewind();
        return mRequest;
    }
    if (mSharedPool) {
        mRequest.Clear();
        if (mSharedPool->RequestBuffer(mRequest, vertexBytes, indexBytes, multiStream)) {
            mRequest.mBuffer->VirtualDevice(mDevice);
            return mRequest;
        }
    }
    RequestFromLastSet(vertexBytes, indexBytes);
    return mRequest;
}

bool DynamicBufferManager::NeedReleaseSharedBuffer() const {
    return mRequest.mBuffer && mRequest.mFromSharedPool && mSharedPool && mSharedPool->Empty();
}

void DynamicBufferManager::ReleaseSharedBuffer() {
    if (mRequest.mBuffer && mRequest.mFromSharedPool && !mKeepSharedBuffer) mRequest.ReturnSharedBuffer();
}

ConsolidateDynamicBuffer* DynamicBufferManager::RequestConsolidateBuffer(ADrawContext& context,
                                                                         EffectInstance* instance,
                                                                         EPrimitiveType type, AVertexFormat* format,
                                                                         int vertexBytes, int indexBytes,
                                                                         bool identityWorld, bool multiStream) {
    if (ConsolidateDynamicBuffer* found =
            FindConsolidateBuffer(context, instance, type, format, vertexBytes, indexBytes, multiStream,
                                  identityWorld ? 1 : 0))
        return found;
    ConsolidateDynamicBuffer* wrapper = nullptr;
    if (mConsolidated.Count() >= mMaxConsolidatedBuffers)
        wrapper = FlushLeastUsed(context, vertexBytes, indexBytes, multiStream);
    if (!wrapper) {
        for (int i = 0; i < mSets.Count() && !wrapper; ++i) {
            DynamicBufferSet* s = mSets[i];
            if (!s || s->mVertexCapacity < mConsolidationVertexBytes ||
                s->mIndexCapacity < mConsolidationIndexBytes || s->mMultiStream != multiStream || s->Count() <= 0)
                continue;
            DynamicBuffer* b = s->RequestBufferExclusive();
            if (!b) continue;
            wrapper = WrapDynamicBuffer(b);
            wrapper->mLastOfSet = s->Count() == 0;
        }
        if (!wrapper) return nullptr;
    }
    wrapper->mStates.LoadStates(context, identityWorld);
    wrapper->mPendingVertexBytes = vertexBytes;
    wrapper->mPendingIndexBytes = indexBytes;
    wrapper->mIndexed = indexBytes != 0;
    wrapper->Hold(instance, format);
    wrapper->mPrimitiveType = type;
    return wrapper;
}

ConsolidateDynamicBuffer* DynamicBufferManager::FindConsolidateBuffer(ADrawContext& context,
                                                                      EffectInstance* instance, EPrimitiveType type,
                                                                      AVertexFormat* format, int vertexBytes,
                                                                      int indexBytes, bool multiStream,
                                                                      int identityWorld) {
    for (int i = 0; i < mConsolidated.Count(); ++i) {
        ConsolidateDynamicBuffer* w = mConsolidated[i];
        if (!w || !w->mBuffer || w->mEffectInstance != instance || w->mPrimitiveType != type ||
            w->mVertexFormat != format)
            continue;
        if (FreeVertexRoom(w->mBuffer) < vertexBytes || FreeIndexRoom(w->mBuffer) < indexBytes) continue;
        if (w->mIndexed != (indexBytes != 0) || w->mBuffer->mMultiStream != multiStream) continue;
        if (identityWorld >= 0 && w->mStates.mIdentityWorld != (identityWorld != 0)) continue;
        if (!w->mStates.ConsolidateStatesEqual(context)) continue;
        mConsolidated.RemoveAt(i);
        mConsolidated.Append(w);
        w->mPendingVertexBytes = vertexBytes;
        w->mPendingIndexBytes = indexBytes;
        return w;
    }
    return nullptr;
}

ConsolidateDynamicBuffer* DynamicBufferManager::FlushLeastUsed(ADrawContext& context, int vertexBytes,
                                                               int indexBytes, bool multiStream) {
    if (mConsolidated.Count() == 0) return nullptr;
    ConsolidateDynamicBuffer* w = mConsolidated[0];
    mConsolidated.RemoveAt(0);
    if (!w) return nullptr;
    if (w->HasUnflushedData()) w->FlushBuffer(context);
    DynamicBuffer* b = w->mBuffer;
    if (b && FreeVertexRoom(b) > vertexBytes && FreeIndexRoom(b) > indexBytes && b->mMultiStream == multiStream &&
        FreeVertexRoom(b) >= mMinVertexRoom && FreeIndexRoom(b) >= mMinIndexRoom) {
        mConsolidated.Append(w);
        return w;
    }
    UnwrapConsolidatedBuffer(w);
    return nullptr;
}

int DynamicBufferManager::FlushConsolidated(ADrawContext& context) { return FlushConsolidated(context, nullptr); }

int DynamicBufferManager::FlushConsolidated(ADrawContext& context, EffectInstance* instance) {
    int flushed = 0;
    for (int i = mConsolidated.Count() - 1; i >= 0; --i) {
        ConsolidateDynamicBuffer* w = mConsolidated[i];
        if (!w) {
            mConsolidated.RemoveAt(i);
            continue;
        }
        if (instance && w->mEffectInstance != instance) continue;
        if (!w->HasUnflushedData()) continue;
        w->FlushBuffer(context);
        ++flushed;
        if (FreeVertexRoom(w->mBuffer) < mMinVertexRoom || FreeIndexRoom(w->mBuffer) < mMinIndexRoom ||
            w->mLastOfSet) {
            mConsolidated.RemoveAt(i);
            UnwrapConsolidatedBuffer(w);
        }
    }
    return flushed;
}

ConsolidateDynamicBuffer* DynamicBufferManager::WrapDynamicBuffer(DynamicBuffer* buffer) {
    auto* w = new ConsolidateDynamicBuffer(buffer);
    mConsolidated.Append(w);
    return w;
}

void DynamicBufferManager::UnwrapConsolidatedBuffer(ConsolidateDynamicBuffer* wrapper) {
    if (!wrapper) return;
    // A wrapper given back is no longer anyone's current buffer.
    const int at = mConsolidated.IndexOf(wrapper);
    if (at >= 0) mConsolidated.RemoveAt(at);
    if (mCurrentConsolidated == wrapper) mCurrentConsolidated = nullptr;
    wrapper->Hold(nullptr, wrapper->mVertexFormat);
    wrapper->mPrimitiveType = static_cast<EPrimitiveType>(0);
    DynamicBuffer* b = wrapper->mBuffer;
    wrapper->mBuffer = nullptr;
    wrapper->mFlushedVertexEnd = wrapper->mFlushedIndexEnd = 0;
    if (b) {
        DynamicBufferSet* home = nullptr;
        for (int i = mSets.Count() - 1; i >= 0 && !home; --i)
            if (mSets[i] && mSets[i]->mVertexCapacity == b->mVertexCapacity &&
                mSets[i]->mIndexCapacity == b->mIndexCapacity)
                home = mSets[i];
        if (home)
            home->ReturnBuffer(b);
        else
            delete b;
    }
    delete wrapper;
}

void DynamicBufferManager::ResetBuffer(ConsolidateDynamicBuffer* wrapper) {
    if (!wrapper) return;
    const int at = mConsolidated.IndexOf(wrapper);
    if (at >= 0) mConsolidated.RemoveAt(at);
    wrapper->Hold(nullptr, wrapper->mVertexFormat);
    wrapper->mPrimitiveType = static_cast<EPrimitiveType>(0);
    wrapper->mFlushedVertexEnd = wrapper->mFlushedIndexEnd = 0;
    if (wrapper->mBuffer) wrapper->mBuffer->Rewind();
    mConsolidated.Append(wrapper);
}

void DynamicBufferManager::RemoveConsolidatedBuffer(int index) {
    if (index < 0 || index >= mConsolidated.Count()) return;
    ConsolidateDynamicBuffer* w = mConsolidated[index];
    mConsolidated.RemoveAt(index);
    UnwrapConsolidatedBuffer(w);
}

void DynamicBufferManager::RemoveAllConsolidatedBuffers() {
    while (mConsolidated.Count() > 0) RemoveConsolidatedBuffer(mConsolidated.Count() - 1);
    mCurrentConsolidated = nullptr;
}

bool DynamicBufferManager::OnDeviceLost() {
    bool ok = true;
    for (int i = 0; i < mSets.Count(); ++i)
        if (mSets[i] && !mSets[i]->OnDeviceLost()) ok = false;
    for (int i = 0; i < mConsolidated.Count(); ++i)
        if (mConsolidated[i] && mConsolidated[i]->mBuffer && !mConsolidated[i]->mBuffer->OnDeviceLost()) ok = false;
    return ok;
}

bool DynamicBufferManager::OnDeviceDispose() {
    bool ok = true;
    for (int i = 0; i < mSets.Count(); ++i)
        if (mSets[i] && !mSets[i]->OnDeviceDispose()) ok = false;
    for (int i = 0; i < mConsolidated.Count(); ++i)
        if (mConsolidated[i] && mConsolidated[i]->mBuffer && !mConsolidated[i]->mBuffer->OnDeviceDispose())
            ok = false;
    return ok;
}

bool DynamicBufferManager::OnDeviceRestored() {
    bool ok = true;
    for (int i = 0; i < mSets.Count(); ++i)
        if (mSets[i] && !mSets[i]->OnDeviceRestored()) ok = false;
    for (int i = 0; i < mConsolidated.Count(); ++i)
        if (mConsolidated[i] && mConsolidated[i]->mBuffer && !mConsolidated[i]->mBuffer->OnDeviceRestored())
            ok = false;
    return ok;
}

}  // namespace VRX::Devices
