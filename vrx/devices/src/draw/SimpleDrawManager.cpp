#include "vrx/devices/draw/SimpleDrawManager.h"

#include <thread>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::SharedMatrix;

namespace {

void Finish(ADrawContext& context, int option) {
    if (AVirtualDevice* device = context.VirtualDevice())
        device->FinishCommands(static_cast<EFinishCommandOptions>(option));
}

void ReleaseObject(ObjectToDraw& o) {
    if (o.mGeometry) o.mGeometry->ReleaseRef();
    if (o.mMatrix) o.mMatrix->ReleaseRef();
    o = ObjectToDraw();
}

}  // namespace

SimpleDrawManager::~SimpleDrawManager() {
    ClearQueue();
    ClearDynamicBufferPool();
}

void SimpleDrawManager::InitializeDynamicBufferPool(AVirtualDevice* device, unsigned floatCapacity,
                                                    unsigned indexCount, unsigned count, bool batch,
                                                    bool sixteenBitIndices, bool keepSystemCopies, bool dynamic) {
    if (mInitialized) return;
    mCount = count == 0 ? 4 : (count > kMaxBuffers ? kMaxBuffers : count);
    mBatch = batch;
    for (unsigned i = 0; i < mCount; ++i)
        mPool[i] = new DynamicBuffer2(device, floatCapacity, indexCount, sixteenBitIndices, keepSystemCopies, dynamic);
    mCurrentIndex = 0;
    mInitialized = true;
}

void SimpleDrawManager::ClearDynamicBufferPool() {
    if (mInitialized)
        for (unsigned i = 0; i < mCount; ++i) {
            delete mPool[i];
            mPool[i] = nullptr;
        }
    mCount = 0;
    mInitialized = false;
}

void SimpleDrawManager::Lock() {
    int spins = 1;
    bool expected = false;
    while (!mLock.compare_exchange_weak(expected, true, std::memory_order_acquire)) {
        expected = false;
        if (spins <= 16) {
            for (int i = 0; i < spins; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
            spins *= 2;
        } else {
            std::this_thread::yield();
        }
    }
}

void SimpleDrawManager::DrawAll(ADrawContext& context) {
    for (unsigned i = 0; i < mCount; ++i)
        if (mPool[i] && !mPool[i]->IsEmpty()) {
            mPool[i]->Draw(context, nullptr);
            Finish(context, 0);
        }
    mCurrentIndex = 0;
}

bool SimpleDrawManager::ImmediateDraw(ADrawContext& context, EffectInstance* instance, IRenderGeom* geometry,
                                      SharedMatrix* matrix) {
    if (!mInitialized || !geometry) return false;
    Lock();
    const DynamicBufferHashKey key(instance, geometry->PrimitiveType());
    bool drawn = false;
    bool failedCopy = false;
    for (int attempt = 0; attempt < 2 && !drawn; ++attempt) {
        DynamicBuffer2* taken = nullptr;
        for (unsigned scanned = 0; scanned < mCount && !taken; ++scanned) {
            DynamicBuffer2* b = mPool[mCurrentIndex.load()];
            if (b->Key()->isNull()) {
                b->Key(key);
                if (b->CheckFormatandCapacity(geometry, false))
                    taken = b;
                else
                    b->ClearKey();
            } else if (b->Key()->HashCode() == key.HashCode() && b->CheckFormatandCapacity(geometry, false)) {
                taken = b;
            }
            if (!taken) Advance();
        }
        if (!taken) {
            if (failedCopy) {
                taken = mPool[mCurrentIndex.load()];
            } else {
                if (mBatch) DrawAll(context);
                continue;
            }
        }
        if (taken->Copy(geometry, nullptr)) {
            taken->Draw(context, matrix);
            Finish(context, mCurrentIndex.load() + 1 == mCount ? 2 : 0);
            Advance();
            drawn = true;
        } else {
            failedCopy = true;
            Finish(context, 2);
        }
    }
    if (!drawn) Sys::Warning(L"ImmediateDraw failed: Insufficient Dynamic Buffers in Pool");
    Unlock();
    return drawn;
}

bool SimpleDrawManager::EnqueueImmediateDraw(EffectInstance* instance, IRenderGeom* geometry, SharedMatrix* matrix) {
    if (!geometry || !matrix) return true;
    geometry->AddRef();
    matrix->AddRef();
    Queue::accessor entry;
    mQueue.insert(entry, DynamicBufferHashKey(instance, geometry->PrimitiveType()));
    entry->second.push_back(ObjectToDraw{geometry, matrix});
    return true;
}

void SimpleDrawManager::FlushQueue(ADrawContext& context) {
    if (mQueue.empty()) return;
    if (!mInitialized) return;
    for (auto& group : mQueue) {
        if (group.second.empty()) continue;
        mPool[mCurrentIndex.load()]->Key(group.first);
        for (ObjectToDraw& o : group.second) {
            DynamicBuffer2* b = mPool[mCurrentIndex.load()];
            if (mBatch) {
                if (!(b->CheckFormatandCapacity(o.mGeometry, true) && b->Copy(o.mGeometry, o.mMatrix))) {
                    b->Draw(context, nullptr);
                    Finish(context, 0);
                    Advance();
                    b = mPool[mCurrentIndex.load()];
                    b->Key(group.first);
                    if (!(b->CheckFormatandCapacity(o.mGeometry, true) && b->Copy(o.mGeometry, o.mMatrix)))
                        Sys::Warning(L"ImmediateDraw failed: Mesh is too large to fit in Dynamic Buffer\n");
                }
            } else {
                if (b->CheckFormatandCapacity(o.mGeometry, false) && b->Copy(o.mGeometry, nullptr)) {
                    b->Draw(context, o.mMatrix);
                    Finish(context, 0);
                }
                Advance();
                mPool[mCurrentIndex.load()]->Key(group.first);
            }
            ReleaseObject(o);
        }
        if (mBatch) {
            mPool[mCurrentIndex.load()]->Draw(context, nullptr);
            Advance();
        }
        Finish(context, mCurrentIndex.load() + 1 == mCount ? 2 : 0);
        group.second.clear();
    }
    // Buffers keyed for a group but given nothing are free again.
    for (unsigned i = 0; i < mCount; ++i)
        if (mPool[i]->IsEmpty()) mPool[i]->ClearKey();
    mQueue.clear();
}

void SimpleDrawManager::Flush(ADrawContext& context) {
    if (mBatch && mInitialized) DrawAll(context);
}

void SimpleDrawManager::ClearQueue() {
    for (auto& group : mQueue) {
        if (group.second.empty()) continue;
        Sys::Warning(L"DrawManager: Objects still pending draw in queue.");
        for (ObjectToDraw& o : group.second) ReleaseObject(o);
        group.second.clear();
    }
    mQueue.clear();
}

bool SimpleDrawManager::OnDeviceLost() {
    bool ok = true;
    for (unsigned i = 0; i < mCount; ++i)
        if (mPool[i] && !mPool[i]->OnDeviceLost()) ok = false;
    return ok;
}

bool SimpleDrawManager::OnDeviceDispose() {
    bool ok = true;
    for (unsigned i = 0; i < mCount; ++i)
        if (mPool[i] && !mPool[i]->OnDeviceDispose()) ok = false;
    return ok;
}

bool SimpleDrawManager::OnDeviceRestored() {
    bool ok = true;
    for (unsigned i = 0; i < mCount; ++i)
        if (mPool[i] && !mPool[i]->OnDeviceRestored()) ok = false;
    return ok;
}

}  // namespace VRX::Devices
