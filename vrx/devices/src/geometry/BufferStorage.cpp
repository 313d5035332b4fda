// Buffer storage: the system copy, the device buffer and the disk page of a
// buffer, moving data between them, and the mapping protocol.

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::ObjModel;
using VRX::Objects::PageHandle;
using VRX::Objects::UString;

namespace {

VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex>& InstancedPool() {
    static VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex> pool;
    return pool;
}

}  // namespace

UString* IBuffer::mpInstancedBufferTag = VRX::Objects::Intern(L"InstancedBufferTag");

AResourceCache* IBuffer::Owner() const {
    if (Sys::Resetting()) return nullptr;
    ACacheManager* manager = mDevice ? mDevice->RealDevice()->CacheManager() : Sys::Caches();
    return manager ? manager->Buffers() : nullptr;
}

bool IBuffer::DisposeOld(int frame, int ageLimit, float cpuRatio, float gpuRatio) {
    if ((State() & 0x100) || Usage() == 1 || Usage() == 3 || BufferState() == kBufferStateClient) return false;
    const bool overAge = IsOverAge(frame, ageLimit);
    bool pagedSystem = false;
    if (cpuRatio >= ObjModel::mThresholdForCPUMemoryPaging &&
        (cpuRatio >= ObjModel::mThresholdForHighCPUMemoryPressure || overAge))
        pagedSystem = PageSysToDisk(kBufferStateFreeSystem);
    if (gpuRatio >= ObjModel::mThresholdForGPUMemoryPaging &&
        (gpuRatio >= ObjModel::mThresholdForHighGPUMemoryPressure || overAge)) {
        if (pagedSystem) ReleaseDeviceBuffer();
        else if (cpuRatio >= ObjModel::mThresholdForHighCPUMemoryPressure || HasValidDiskBuffer()) PageHWToDisk();
        else RealizeToSysMemory(true);
    }
    return false;
}

IDeviceResource* IBuffer::InstancedBuffer() {
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(InstancedPool().Mutex(this));
    VRX::Objects::Attachment* a = GetAttachment(mpInstancedBufferTag);
    if (!a) return nullptr;
    if (a->GetKind() == VRX::Objects::Attachment::kRefCounted)
        return dynamic_cast<IDeviceResource*>(a->RefCountedData());
    return static_cast<IDeviceResource*>(a->VoidData());
}

void IBuffer::InstancedBuffer(IBuffer* buffer) {
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(InstancedPool().Mutex(this));
    RemoveAttachment(mpInstancedBufferTag);
    if (!buffer) return;
    // The buffer itself is attached plainly, so that it holds no reference
    // to itself.
    if (buffer == this) AddVoidAttachment(mpInstancedBufferTag, static_cast<IDeviceResource*>(buffer));
    else AddRefCountedAttachment(mpInstancedBufferTag, buffer);
}

// ---------------------------------------------------------------------------
// BufferImp

template <class Base>
BufferImp<Base>::BufferImp(AVirtualDevice* device, bool keepSystem) : Base(device) {
    this->mDual = keepSystem;
    mBufferState.store(keepSystem ? kBufferStateKeepSystem : 0);
}

template <class Base>
BufferImp<Base>::~BufferImp() {
    if (mpPageHandle) mpPageHandle->ReleaseRef();
    mpPageHandle = nullptr;
}

template <class Base>
bool BufferImp<Base>::HoldsPage() const {
    if (!mpPageHandle) return false;
    if (auto* b = dynamic_cast<BinaryPageHandle*>(mpPageHandle)) return b->Offset() != -1 && b->IsValid();
    return mpPageHandle->IsValid();
}

template <class Base>
void BufferImp<Base>::HoldPageHandle(PageHandle* handle) {
    if (handle == mpPageHandle) return;
    if (handle) handle->AddRef();
    if (mpPageHandle) mpPageHandle->ReleaseRef();
    mpPageHandle = handle;
    mPageStale = false;
}

template <class Base>
int BufferImp<Base>::SizeInMemory(EMemoryScope scope) const {
    switch (scope) {
    case 0: return static_cast<int>(StorageBytes());
    case 1: return mpSysBuffer ? static_cast<int>(mSysBytes) : 0;
    case 2: return mpDeviceBuffer ? mpDeviceBuffer->SizeInDeviceMemory() : 0;
    case 3: return HoldsPage() && mpPageHandle->PageSize() > 0 ? mpPageHandle->PageSize() : 0;
    default: return 0;
    }
}

template <class Base>
bool BufferImp<Base>::AllocateSystem(long long bytes) {
    if (bytes <= 0) return false;
    auto* p = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!p) return false;
    FreeSystem();
    mpSysBuffer = p;
    mSysBytes = bytes;
    ObjModel::mMemoryMonitor.AddToSystemMemory(static_cast<unsigned long>(bytes));
    return true;
}

template <class Base>
void BufferImp<Base>::FreeSystem() {
    if (!mpSysBuffer) return;
    std::free(mpSysBuffer);
    ObjModel::mMemoryMonitor.ReduceFromSystemMemory(static_cast<unsigned long>(mSysBytes));
    mpSysBuffer = nullptr;
    mSysBytes = 0;
}

template <class Base>
void BufferImp<Base>::DestroySystemMemoryBuffer() {
    FreeSystem();
    ClearStateBits(kBufferStateSystem | kBufferStateTemporary);
}

template <class Base>
void BufferImp<Base>::ReleaseDiskPage() {
    if (HoldsPage()) HoldPageHandle(nullptr);
}

template <class Base>
void BufferImp<Base>::ReleaseDeviceBuffer() {
    if (mpDeviceBuffer) mpDeviceBuffer->Delete();
    mpDeviceBuffer = nullptr;
    ClearStateBits(kBufferStateDevice);
}

template <class Base>
void BufferImp<Base>::DeviceBuffer(ADeviceBuffer* buffer) {
    if (buffer == mpDeviceBuffer) return;
    if (mpDeviceBuffer) mpDeviceBuffer->Delete();
    mpDeviceBuffer = buffer;
}

template <class Base>
void* BufferImp<Base>::DeviceObject() const {
    return mpDeviceBuffer ? mpDeviceBuffer->DeviceObject() : nullptr;
}

template <class Base>
bool BufferImp<Base>::HasValidDiskBuffer() const {
    return HoldsPage() && !mPageStale && !IsMappedWrite();
}

template <class Base>
bool BufferImp<Base>::WritePage(void* data, long long bytes) {
    if (!data || bytes <= 0 || bytes > 0x7fffffffLL) return false;
    if (mpPageHandle && (!HoldsPage() || mpPageHandle->PageSize() != bytes)) HoldPageHandle(nullptr);
    BinaryPager* pager = DiskManager::BinaryPager(true);
    if (!pager) return false;
    if (mpPageHandle) {
        if (!mPageStale && !IsMappedWrite()) return true;
        if (!pager->UpdatePage(mpPageHandle, data, static_cast<int>(bytes))) return false;
        mPageStale = false;
        return true;
    }
    BinaryPageHandle* page = pager->CreatePageHandle(data, static_cast<int>(bytes));
    if (!page) return false;
    HoldPageHandle(page);
    return true;
}

template <class Base>
bool BufferImp<Base>::PageSysToDisk(EBufferState state, bool force) {
    // Storage moves of one buffer never overlap (the lock is recursive).
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMapped()) return false;
    if (!mpSysBuffer || mSysBytes <= 0) return false;
    // The system copy is freed only once a valid page holds the current data.
    if (!WritePage(mpSysBuffer, mSysBytes)) return false;
    if (state == kBufferStateFreeSystem) DestroySystemMemoryBuffer();
    else ClearStateBits(kBufferStateTemporary);
    SetStateBits(kBufferStateDisk);
    return true;
}

template <class Base>
bool BufferImp<Base>::PageToSysMemory(EBufferState state, bool force) {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMapped()) return false;
    if (mpSysBuffer) return true;
    if (!HoldsPage() || mPageStale) return false;
    const int size = mpPageHandle->PageSize();
    if (size <= 0) return false;
    BinaryPager* pager = DiskManager::BinaryPager(true);
    if (!pager || !AllocateSystem(size)) return false;
    void* data = mpSysBuffer;
    if (!pager->LoadPage(mpPageHandle, &data)) {
        FreeSystem();
        return false;
    }
    SetStateBits(state);
    return true;
}

template <class Base>
bool BufferImp<Base>::PageHWToDisk(bool force) {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMapped()) return false;
    if (IsDynamic()) return false;
    if (!mpDeviceBuffer || !mpDeviceBuffer->DeviceObject()) return false;
    const int deviceSize = mpDeviceBuffer->SizeInDeviceMemory();
    if (deviceSize <= 0) return false;
    if (!HasValidDiskBuffer()) {
        const EBufferState s = BufferState();
        const bool fromSystem = (s & kBufferStateSystem) && (s & kBufferStateDevice) && mpSysBuffer;
        void* source = fromSystem ? mpSysBuffer : mpDeviceBuffer->MapDeviceBuffer(1, 0, 0);
        if (!source) {
            if (!fromSystem) mpDeviceBuffer->UnMapDeviceBuffer();
            return false;
        }
        const long long bytes = fromSystem ? mSysBytes : deviceSize;
        const bool written = WritePage(source, bytes);
        if (!fromSystem) mpDeviceBuffer->UnMapDeviceBuffer();
        if (!written) return false;
    }
    ReleaseDeviceBuffer();
    ClearStateBits(kBufferStateDisk | kBufferStateDevice);
    SetStateBits(kBufferStateDisk);
    return true;
}

template <class Base>
bool BufferImp<Base>::PageToHWMemory(bool force) {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMapped()) return false;
    if (mpDeviceBuffer && mpDeviceBuffer->DeviceObject()) return true;
    if (!HasValidDiskBuffer()) return false;
    const int size = mpPageHandle->PageSize();
    if (size <= 0) return false;
    BinaryPager* pager = DiskManager::BinaryPager(true);
    if (!pager) return false;
    std::vector<unsigned char> staging(static_cast<size_t>(size));
    void* data = staging.data();
    if (!pager->LoadPage(mpPageHandle, &data)) return false;
    if (mpDeviceBuffer) this->InitializeDeviceBuffer(data);
    else this->CreateDeviceBuffer(data);
    if (!mpDeviceBuffer || !mpDeviceBuffer->DeviceObject()) return false;
    SetStateBits(kBufferStateDevice);
    return true;
}

template <class Base>
bool BufferImp<Base>::RealizeToSysMemory(bool releaseDevice, bool force) {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMapped()) return false;
    if (mpSysBuffer) {
        if (releaseDevice) ReleaseDeviceBuffer();
        return true;
    }
    if (IsDynamic() || !mpDeviceBuffer || !mpDeviceBuffer->DeviceObject()) return false;
    const int size = mpDeviceBuffer->SizeInDeviceMemory();
    if (size <= 0) return false;
    void* mapped = this->MapImpl(1, 0, 0, kBufferStateTemporary);
    // The mapping may have loaded a temporary copy: keep it as the copy.
    if (!mpSysBuffer) {
        if (!AllocateSystem(size)) {
            this->UnMapImpl();
            return false;
        }
        if (mapped) std::memcpy(mpSysBuffer, mapped, static_cast<size_t>(std::min<long long>(size, mSysBytes)));
    }
    this->UnMapImpl();
    if (!mpSysBuffer && !AllocateSystem(size)) return false;
    if (releaseDevice) ReleaseDeviceBuffer();
    SetStateBits(kBufferStateSystem);
    return true;
}

template <class Base>
bool BufferImp<Base>::RealizeToHWMemory(bool releaseSystem, bool force) {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    if (!force && IsMappedWrite()) return false;
    if (mpDeviceBuffer && mpDeviceBuffer->DeviceObject()) {
        if (releaseSystem) DestroySystemMemoryBuffer();
        return true;
    }
    if (!mpSysBuffer) return false;
    if (mpDeviceBuffer) this->InitializeDeviceBuffer(mpSysBuffer);
    else this->CreateDeviceBuffer(mpSysBuffer);
    if (!mpDeviceBuffer || !mpDeviceBuffer->DeviceObject()) return false;
    if (!mpDeviceBuffer->IsMappable(1) && !HasValidDiskBuffer()) PageSysToDisk(kBufferStateFreeSystem, force);
    if (releaseSystem) DestroySystemMemoryBuffer();
    SetStateBits(kBufferStateDevice);
    return true;
}

template <class Base>
bool BufferImp<Base>::PageToDisk() {
    const EBufferState s = BufferState();
    if (s & kBufferStateDevice) return PageHWToDisk();
    if (s & kBufferStateSystem) return PageSysToDisk(kBufferStateFreeSystem);
    return false;
}

template <class Base>
bool BufferImp<Base>::TransferToHWMemory() {
    const EBufferState s = BufferState();
    if (s & kBufferStateDevice) return true;
    // The system copy goes unless the buffer was made to keep it.
    if (s & kBufferStateSystem) return RealizeToHWMemory(!(s & kBufferStateKeepSystem));
    return PageToHWMemory();
}

template <class Base>
bool BufferImp<Base>::DisposeResource() {
    std::lock_guard<std::recursive_mutex> guard(ModuleMutex());
    ReleaseDeviceBuffer();
    FreeSystem();
    if (HoldsPage()) HoldPageHandle(nullptr);
    return true;
}

template <class Base>
bool BufferImp<Base>::OnDeviceLost() {
    if (mpDeviceBuffer && mpDeviceBuffer->OnDeviceLostRelease()) DisposeResource();
    return true;
}

template <class Base>
bool BufferImp<Base>::OnDeviceDispose() {
    if (mpDeviceBuffer && mpDeviceBuffer->OnDeviceDisposeRelease()) DisposeResource();
    return true;
}

template <class Base>
bool BufferImp<Base>::OnDeviceRestored() {
    if (!mpDeviceBuffer && IsDynamic()) this->CreateDeviceBuffer(mpSysBuffer);
    return true;
}

template <class Base>
void* BufferImp<Base>::MapDeviceBuffer(EAccessFlags access, unsigned offset, unsigned count) {
    return mpDeviceBuffer && mpDeviceBuffer->DeviceObject() ? mpDeviceBuffer->MapDeviceBuffer(access, offset, count)
                                                            : nullptr;
}

template <class Base>
void BufferImp<Base>::UnMapDeviceBuffer() {
    if (mpDeviceBuffer && mpDeviceBuffer->DeviceObject()) mpDeviceBuffer->UnMapDeviceBuffer();
}

template <class Base>
void BufferImp<Base>::ReleaseGPUResource() {
    if (mpDeviceBuffer && mpDeviceBuffer->DeviceObject()) mpDeviceBuffer->ReleaseGPUResource();
}

template <class Base>
bool BufferImp<Base>::IsMappable(EAccessFlags access) {
    if (!mpDeviceBuffer || !mpDeviceBuffer->DeviceObject()) return true;
    return mpDeviceBuffer->IsMappable(access);
}

template <class Base>
void* BufferImp<Base>::AsUnorderedAccessView(int i) {
    this->FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer ? mpDeviceBuffer->AsUnorderedAccessView(i) : nullptr;
}

template <class Base>
void* BufferImp<Base>::AsShaderResourceView(int i) {
    this->FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer ? mpDeviceBuffer->AsShaderResourceView(i) : nullptr;
}

template <class Base>
void* BufferImp<Base>::MapBuffer(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) {
    if (state != kBufferStateSystem && state != kBufferStateTemporary) return nullptr;
    if (count == 0 && offset != 0) return nullptr;
    const long long capacity = CapacityElements();
    if (static_cast<long long>(offset) + count > capacity) return nullptr;
    const long long byteOffset = static_cast<long long>(offset) * this->ElementSizeBytes();
    if (mpSysBuffer) return byteOffset < mSysBytes || byteOffset == 0 ? mpSysBuffer + byteOffset : nullptr;
    if (mpMappedBuffer) return static_cast<unsigned char*>(mpMappedBuffer) + byteOffset;
    if (mpDeviceBuffer && mpDeviceBuffer->DeviceObject() && IsMappable(access)) {
        void* p = mpDeviceBuffer->MapDeviceBuffer(access, offset, count);
        if (p) {
            SetStateBits(kBufferStateDirectMap);
            return p;
        }
        mpDeviceBuffer->UnMapDeviceBuffer();
    }
    if (PageToSysMemory(state, true) && mpSysBuffer && byteOffset + 0 <= mSysBytes) return mpSysBuffer + byteOffset;
    return nullptr;
}

template <class Base>
void* BufferImp<Base>::MapProtocol(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) {
    this->FrameStamp(Sys::FrameStamp());
    if (access == 1) {
        std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
        const int before = mMapState.fetch_add(4);
        if (before & 1) return nullptr;
        auto* whole = static_cast<unsigned char*>(MapBuffer(1, 0, 0, state));
        if (!whole) return nullptr;
        // A direct device mapping of the whole buffer starts at element 0.
        if (static_cast<long long>(offset) + count > CapacityElements()) return nullptr;
        return whole + static_cast<long long>(offset) * this->ElementSizeBytes();
    }
    int expected = 0;
    if (!mMapState.compare_exchange_strong(expected, 3)) {
        mMapState.fetch_add(4);
        return nullptr;
    }
    void* p = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
        p = MapBuffer(access, offset, count, state);
    }
    // 3 -> 5: one writer holding the mapping, setup finished.
    int word = mMapState.load();
    while (!mMapState.compare_exchange_weak(word, (word + 4) & ~2)) {
    }
    return p;
}

template <class Base>
void BufferImp<Base>::UnMapProtocol(unsigned offset, unsigned count) {
    int word = mMapState.load();
    if (word & 1) {
        // The writer's own unmap turns 5 into 3; others only undo their count.
        while (!mMapState.compare_exchange_weak(word, word >= 4 ? word - 4 : word)) {
        }
        if (word != 5) return;
        std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
        OnWriteUnmap();
        const EBufferState s = BufferState();
        if (s & kBufferStateDirectMap) {
            mpDeviceBuffer->UnMapDeviceBuffer();
            ClearStateBits(kBufferStateDirectMap);
            ReleaseDiskPage();
        } else if (mpSysBuffer) {
            if ((s & kBufferStateSystem) && (s & kBufferStateDevice) && mpDeviceBuffer) {
                if (count == 0) {
                    offset = 0;
                    count = static_cast<unsigned>(UsedElements());
                }
                mpDeviceBuffer->Update(static_cast<int>(offset), static_cast<int>(count),
                                       mpSysBuffer + static_cast<long long>(offset) * this->ElementSizeBytes(), false);
            } else if (mpDeviceBuffer) {
                ReleaseDeviceBuffer();
            }
            // The page no longer holds the current data.
            if (mpPageHandle) mPageStale = true;
            if (s & kBufferStateTemporary) PageSysToDisk(kBufferStateFreeSystem, true);
        }
        mpMappedBuffer = nullptr;
        mMapState.fetch_and(~3);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
    if (mMapState.load() == 4) {
        const EBufferState s = BufferState();
        if ((s & kBufferStateTemporary) && mpSysBuffer) {
            FreeSystem();
            ClearStateBits(kBufferStateTemporary);
        }
        if ((s & kBufferStateDirectMap) && mpDeviceBuffer) {
            mpDeviceBuffer->UnMapDeviceBuffer();
            ClearStateBits(kBufferStateDirectMap);
        }
        mpMappedBuffer = nullptr;
    }
    word = mMapState.load();
    while (word >= 4 && !mMapState.compare_exchange_weak(word, word - 4)) {
    }
}

template class BufferImp<IBuffer>;
template class BufferImp<AVertexBuffer>;

}  // namespace VRX::Devices
