#pragma once
// GPU buffers: index buffers, single-stream vertex buffers and multi-stream
// vertex buffer sets. A buffer keeps its data in up to three places at once
// (a system-memory copy, a device buffer, a page of the binary page file) and
// moves it between them on request, under memory pressure and on device loss
// (BufferImp). Vertex buffers count offsets and sizes in floats, index
// buffers in indices.
//
// Mapping protocol: every Map is paired with one UnMap, also when Map returned
// null. Read mappings may overlap; a write mapping is exclusive and only
// granted while nothing else is mapped.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/primitives/Box3.h"

namespace VRX::Devices {

class ADrawContext;
class IBaseRaster;

using EBufferState = int;
using EElementFormat = int;

// Buffer states: where data lives, and requests passed as arguments.
constexpr EBufferState kBufferStateDisk = 0x1;
constexpr EBufferState kBufferStateSystem = 0x2;
constexpr EBufferState kBufferStateDevice = 0x4;
constexpr EBufferState kBufferStateSystemThenDevice = 0x6;
// A client buffer, whose storage the device provides; never paged.
constexpr EBufferState kBufferStateClient = 0xC;
constexpr EBufferState kBufferStateFreeSystem = 0x10;
constexpr EBufferState kBufferStateTemporary = 0x20;
constexpr EBufferState kBufferStateDirectMap = 0x80;
constexpr EBufferState kBufferStateKeepSystem = 0x200;

// The device-side buffer a device creates for a vertex or index buffer,
// deleted by its owner through Delete().
class ADeviceBuffer : public VRX::Objects::HeapOperators {
public:
    virtual ~ADeviceBuffer() = default;
    virtual void Delete() { delete this; }
    virtual bool Initialize(const void* data) = 0;
    virtual bool Initialize(bool sixteenBit, const void* data) = 0;
    virtual ADeviceBuffer* Clone() { return nullptr; }
    // Null when the device object was not created.
    virtual void* DeviceObject() const = 0;
    virtual void SetClientObject(const void*) {}
    virtual AVirtualDevice* VirtualDevice() const = 0;
    virtual void* AsDeviceTexture(int) { return nullptr; }
    virtual void* AsDeviceTexture() { return nullptr; }
    virtual void* AsDeviceTarget(int) { return nullptr; }
    virtual void* AsDeviceTarget() { return nullptr; }
    virtual void* AsUnorderedAccessView(int) { return nullptr; }
    virtual void* AsShaderResourceView(int) { return nullptr; }
    // True when the buffer's data must be dropped on device loss / disposal.
    virtual bool OnDeviceLostRelease() { return true; }
    virtual bool OnDeviceDisposeRelease() { return true; }
    virtual bool OnDeviceRestored() { return true; }
    virtual void ReleaseGPUResource() {}
    virtual int SizeInDeviceMemory() const = 0;
    // Copies count elements from data to element offset.
    virtual bool Update(int offset, int count, void* data, bool flag) = 0;
    virtual bool IsMappable(EAccessFlags) { return true; }
    virtual void* MapDeviceBuffer(EAccessFlags access, unsigned offset, unsigned count) = 0;
    virtual void UnMapDeviceBuffer() = 0;
    // True when the device copy cannot be read back: the data must also be
    // kept on disk.
    virtual bool NeedMapToDisk() { return false; }
    virtual bool NeedBinding() const { return mNeedBinding; }
    virtual void NeedBinding(bool need) { mNeedBinding = need; }

private:
    bool mNeedBinding = false;
};

class IBuffer : public IDeviceResource {
public:
    explicit IBuffer(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    ~IBuffer() override = default;

    // The buffer cache of the device's caches, or of the system-wide caches
    // for a buffer without a device; null while the device system resets.
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    bool DisposeResource() override { return true; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    // Pages the buffer out under memory pressure; never leaves the cache.
    bool DisposeOld(int frame, int ageLimit, float cpuRatio, float gpuRatio) override;

    virtual int BufferType() const = 0;
    virtual EElementFormat ElementFormat() const = 0;
    virtual int ElementSizeBytes() const = 0;
    virtual int ElementCount() const = 0;
    virtual void* DeviceObject() const { return nullptr; }
    virtual IBuffer* Clone() = 0;
    virtual EBufferState BufferState() const = 0;
    // ORs the bits in; never clears any.
    virtual void BufferState(EBufferState bits) = 0;
    virtual bool IsHwBuffer() const = 0;
    virtual bool PageToDisk() = 0;
    virtual bool TransferToHWMemory() = 0;
    virtual bool PageSysToDisk(EBufferState state) = 0;
    virtual bool PageToSysMemory(EBufferState state) = 0;
    virtual bool PageHWToDisk() = 0;
    virtual bool PageToHWMemory() = 0;
    virtual bool RealizeToSysMemory(bool releaseDevice) = 0;
    virtual bool RealizeToHWMemory(bool releaseSystem) = 0;
    virtual bool HasValidDiskBuffer() const = 0;
    // The buffer that holds this buffer's per-instance data.
    virtual IDeviceResource* InstancedBuffer();
    virtual void InstancedBuffer(IBuffer* buffer);
    virtual void* AsUnorderedAccessView(int) { return nullptr; }
    virtual void* AsShaderResourceView(int) { return nullptr; }
    virtual void CreateDeviceBuffer(const void*) {}
    virtual void InitializeDeviceBuffer(const void*) {}
    virtual void* MapImpl(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) = 0;
    virtual void UnMapImpl() = 0;
    virtual void* MapDeviceBuffer(EAccessFlags, unsigned, unsigned) { return nullptr; }
    virtual void UnMapDeviceBuffer() {}
    virtual void ReleaseGPUResource() {}
    virtual void ReleaseDeviceBuffer() {}
    virtual bool IsMappable(EAccessFlags) { return true; }

    // Sets or clears resource-state bits in one atomic step; true when all
    // of them were set before.
    bool MarkResourceState(short bits, bool on) {
        const short before = on ? __atomic_fetch_or(&mState, bits, __ATOMIC_ACQ_REL)
                                : __atomic_fetch_and(&mState, static_cast<short>(~bits), __ATOMIC_ACQ_REL);
        return (before & bits) == bits;
    }
    short ResourceState() const { return __atomic_load_n(&mState, __ATOMIC_ACQUIRE); }

    // The keep-system-copy flag the buffer was made with.
    bool DualBuffered() const { return mDual; }
    // The system copy, null without one.
    const unsigned char* Data() const { return SystemData(); }
    // The logical size in bytes.
    int ByteSize() const { return SizeInMemory(0); }

    static VRX::Objects::UString* mpInstancedBufferTag;

protected:
    virtual const unsigned char* SystemData() const { return nullptr; }

    VRX::Objects::UString* mName = nullptr;
    bool mDual = false;
};

// The storage of a buffer: system copy, device buffer and disk page.
template <class Base>
class BufferImp : public Base {
public:
    BufferImp(AVirtualDevice* device, bool keepSystem);
    ~BufferImp() override;

    int SizeInMemory(EMemoryScope scope) const override;
    bool OnDeviceLost() override;
    bool OnDeviceDispose() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    void* DeviceObject() const override;
    EBufferState BufferState() const override { return mBufferState.load(std::memory_order_acquire); }
    void BufferState(EBufferState bits) override { mBufferState.fetch_or(bits, std::memory_order_acq_rel); }
    bool IsHwBuffer() const override { return (BufferState() & kBufferStateDevice) != 0; }
    bool PageToDisk() override;
    bool TransferToHWMemory() override;
    bool PageSysToDisk(EBufferState state) override { return PageSysToDisk(state, false); }
    bool PageToSysMemory(EBufferState state) override { return PageToSysMemory(state, false); }
    bool PageHWToDisk() override { return PageHWToDisk(false); }
    bool PageToHWMemory() override { return PageToHWMemory(false); }
    bool RealizeToSysMemory(bool releaseDevice) override { return RealizeToSysMemory(releaseDevice, false); }
    bool RealizeToHWMemory(bool releaseSystem) override { return RealizeToHWMemory(releaseSystem, false); }
    bool HasValidDiskBuffer() const override;
    void* AsUnorderedAccessView(int i) override;
    void* AsShaderResourceView(int i) override;
    void* MapDeviceBuffer(EAccessFlags access, unsigned offset, unsigned count) override;
    void UnMapDeviceBuffer() override;
    void ReleaseGPUResource() override;
    void ReleaseDeviceBuffer() override;
    bool IsMappable(EAccessFlags access) override;

    virtual void DeviceBuffer(ADeviceBuffer* buffer);
    virtual ADeviceBuffer* DeviceBuffer() const { return mpDeviceBuffer; }
    virtual void* MappedBuffer() const { return mpMappedBuffer; }
    virtual void MappedBuffer(void* data) { mpMappedBuffer = data; }

    bool IsMapped() const { return mMapState.load() != 0; }
    bool IsMappedReadOnly() const {
        const int w = mMapState.load();
        return w != 0 && (w & 3) == 0;
    }
    bool IsMappedWrite() const { return (mMapState.load() & 3) != 0; }
    int MapWord() const { return mMapState.load(); }
    bool PageSysToDisk(EBufferState state, bool force);
    bool PageToSysMemory(EBufferState state, bool force);
    bool PageHWToDisk(bool force);
    bool PageToHWMemory(bool force);
    bool RealizeToSysMemory(bool releaseDevice, bool force);
    bool RealizeToHWMemory(bool releaseSystem, bool force);
    void DestroySystemMemoryBuffer();
    void ReleaseDiskPage();
    VRX::Objects::PageHandle* DiskPage() const { return mpPageHandle; }
    // Replaces the page handle (reference taken on the new one).
    void HoldPageHandle(VRX::Objects::PageHandle* handle);

protected:
    // Bytes the system copy and the page hold.
    virtual long long StorageBytes() const = 0;
    // Elements the storage holds (the capacity a mapping may reach).
    virtual long long CapacityElements() const = 0;
    // Elements in use, pushed to the device by a whole-buffer write unmap.
    virtual long long UsedElements() const = 0;
    virtual std::recursive_mutex& ModuleMutex() const = 0;
    // Called at the start of a writer's unmap (vertex buffers stamp it).
    virtual void OnWriteUnmap() {}
    const unsigned char* SystemData() const override { return mpSysBuffer; }

    // The mapping protocol in element units.
    void* MapProtocol(EAccessFlags access, unsigned offset, unsigned count, EBufferState state);
    void UnMapProtocol(unsigned offset, unsigned count);
    void* MapBuffer(EAccessFlags access, unsigned offset, unsigned count, EBufferState state);
    bool AllocateSystem(long long bytes);
    void FreeSystem();
    // The page handle holds a page (an offset other than -1).
    bool HoldsPage() const;
    bool IsDynamic() const { return this->Usage() == 1 || this->Usage() == 3; }
    void ClearStateBits(EBufferState bits) { mBufferState.fetch_and(~bits, std::memory_order_acq_rel); }
    void SetStateBits(EBufferState bits) { mBufferState.fetch_or(bits, std::memory_order_acq_rel); }
    // Writes the system copy's bytes to a page (replacing a stale or
    // differently sized one); false when the pager refuses.
    bool WritePage(void* data, long long bytes);

    std::atomic<EBufferState> mBufferState{0};
    std::atomic<int> mMapState{0};
    void* mpMappedBuffer = nullptr;
    unsigned char* mpSysBuffer = nullptr;
    long long mSysBytes = 0;
    ADeviceBuffer* mpDeviceBuffer = nullptr;
    VRX::Objects::PageHandle* mpPageHandle = nullptr;
    // The page's bytes no longer equal the current data.
    bool mPageStale = false;
};

class AVertexBuffer : public IBuffer, public VRX::Objects::NetObjectCountImpl<AVertexBuffer> {
public:
    explicit AVertexBuffer(AVirtualDevice* device = nullptr, AVertexFormat* format = nullptr);
    ~AVertexBuffer() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int BufferType() const override { return 2; }
    EElementFormat ElementFormat() const override { return 2; }
    int ElementSizeBytes() const override { return 4; }

    static int MinimumHardwareFloats() { return msMinimumHardwareFloats; }
    static void MinimumHardwareFloats(int floats) { msMinimumHardwareFloats = floats; }

    AVertexFormat* Format() const { return mpVertexFormat; }
    virtual AVertexBuffer* ToDeviceBuffer(AVirtualDevice* device) = 0;
    virtual void VertexFormat(AVertexFormat* format) = 0;
    virtual int VertexCount() const = 0;
    virtual void VertexCount(int count) = 0;
    virtual int StreamCount() const = 0;
    virtual AVertexBuffer* operator[](int stream) const = 0;
    virtual AVertexBuffer* Buffer(int stream) const = 0;
    virtual int IndexOf(AVertexBuffer* buffer) const = 0;
    virtual bool Contains(AVertexBuffer* buffer) const = 0;
    virtual int StreamIndex(EVertexFieldUsage usage) const = 0;
    virtual AVertexBuffer* GetSubBuffer(EVertexFieldUsage usage) = 0;
    virtual int StartOffset(int stream) const = 0;
    virtual void StartOffset(int stream, int offset) = 0;
    virtual int CapacityInFloats(int stream) const = 0;
    virtual int Stride(int stream) const = 0;
    virtual int VertexToBufferIndex(int stream, int vertex) const = 0;
    virtual IBaseRaster* AsTexture(int stream) = 0;
    virtual void* AsDeviceTexture(int stream) = 0;
    virtual void* AsDeviceTarget(int stream) = 0;
    virtual float* SysBuffer(int stream) = 0;
    virtual bool Activate(ADrawContext& context) = 0;
    virtual VRX::Objects::PageHandle* PageFileHandle(int stream) const = 0;
    virtual void PageFileHandle(int stream, VRX::Objects::PageHandle* handle) = 0;
    virtual float* Map(int stream, EAccessFlags access, unsigned offset, unsigned count, EBufferState state) = 0;
    virtual void UnMap(int stream, unsigned offset, unsigned count) = 0;
    virtual void Map(float** pointers, EVertexFieldUsage* usages, EAccessFlags* accesses, int count,
                     EBufferState state) = 0;
    virtual void UnMap(EVertexFieldUsage* usages, int count) = 0;
    virtual bool Update(int stream, int offset, int count, void* data, bool flag) = 0;
    virtual unsigned BufferUpdateTimeStamp() const = 0;
    virtual void ComputeBoundingBox(VRX::Objects::Box3& box) = 0;

    // The access of one mapping serving several fields: combines b into a.
    static EAccessFlags CombineAccess(EAccessFlags a, EAccessFlags b);

protected:
    void HoldFormat(AVertexFormat* format);

    AVertexFormat* mpVertexFormat = nullptr;  // held
    static int msMinimumHardwareFloats;
};

class BufferToTexture;

class VertexBuffer : public BufferImp<AVertexBuffer>, public VRX::Objects::NetObjectCountImpl<VertexBuffer> {
public:
    VertexBuffer(AVertexFormat* format, int count, int capacityFloats, const void* data, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool keepSystem);
    VertexBuffer(AVertexFormat* format, int count, int capacityFloats, const VRX::Objects::PageHandle& handle,
                 EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device,
                 bool keepSystem);
    VertexBuffer(AVertexBuffer* source, EResourceUsage usage, EAccessFlags access, EBufferState state,
                 AVirtualDevice* device, bool keepSystem);
    ~VertexBuffer() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<VertexBuffer>::mNetObjectCount; }

    int ElementCount() const override { return mVertexCount * mStride; }
    IBuffer* Clone() override;
    void CreateDeviceBuffer(const void* data) override;
    void InitializeDeviceBuffer(const void* data) override;
    void* MapImpl(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) override {
        return Map(0, access, offset, count, state);
    }
    void UnMapImpl() override { UnMap(0, 0, 0); }

    AVertexBuffer* ToDeviceBuffer(AVirtualDevice* device) override;
    void VertexFormat(AVertexFormat* format) override;
    int VertexCount() const override { return mVertexCount; }
    void VertexCount(int count) override;
    int StreamCount() const override { return 1; }
    AVertexBuffer* operator[](int stream) const override { return Buffer(stream); }
    AVertexBuffer* Buffer(int stream) const override {
        return stream == 0 ? const_cast<VertexBuffer*>(this) : nullptr;
    }
    int IndexOf(AVertexBuffer* buffer) const override { return buffer && buffer == this ? 0 : -1; }
    bool Contains(AVertexBuffer* buffer) const override { return buffer == this; }
    int StreamIndex(EVertexFieldUsage usage) const override;
    AVertexBuffer* GetSubBuffer(EVertexFieldUsage usage) override { return StreamIndex(usage) != -1 ? this : nullptr; }
    int StartOffset(int stream) const override { return stream == 0 ? mStartOffset : -1; }
    void StartOffset(int stream, int offset) override;
    int CapacityInFloats(int stream) const override { return stream == 0 ? mCapacityInFloats : -1; }
    int Stride(int stream) const override { return stream == 0 ? mStride : -1; }
    int VertexToBufferIndex(int stream, int vertex) const override { return stream == 0 ? vertex * mStride : -1; }
    IBaseRaster* AsTexture(int stream) override;
    void* AsDeviceTexture(int stream) override;
    void* AsDeviceTarget(int stream) override;
    float* SysBuffer(int stream) override { return stream == 0 ? reinterpret_cast<float*>(mpSysBuffer) : nullptr; }
    bool Activate(ADrawContext& context) override;
    VRX::Objects::PageHandle* PageFileHandle(int stream) const override {
        return stream == 0 ? mpPageHandle : nullptr;
    }
    void PageFileHandle(int stream, VRX::Objects::PageHandle* handle) override {
        if (stream == 0) HoldPageHandle(handle);
    }
    float* Map(int stream, EAccessFlags access, unsigned offset, unsigned count, EBufferState state) override;
    void UnMap(int stream, unsigned offset, unsigned count) override;
    void Map(float** pointers, EVertexFieldUsage* usages, EAccessFlags* accesses, int count,
             EBufferState state) override;
    void UnMap(EVertexFieldUsage* usages, int count) override;
    bool Update(int stream, int offset, int count, void* data, bool flag) override;
    unsigned BufferUpdateTimeStamp() const override { return mTimeStamp; }
    void ComputeBoundingBox(VRX::Objects::Box3& box) override;

    void InitializeDeviceBufferImp();
    bool SetClientData(AVertexFormat* format, int count, const void* data);

    // Compatibility names: vertices in use and the capacity in floats.
    int Count() const { return mVertexCount; }
    long long Floats() const { return mCapacityInFloats; }

    static std::atomic<unsigned> mTimeStampGenerator;

protected:
    long long StorageBytes() const override { return static_cast<long long>(mCapacityInFloats) * 4; }
    long long CapacityElements() const override { return mCapacityInFloats; }
    long long UsedElements() const override { return static_cast<long long>(mVertexCount) * mStride; }
    std::recursive_mutex& ModuleMutex() const override;
    void OnWriteUnmap() override { Stamp(); }

private:
    void Initialize(AVertexFormat* format, int count, int capacityFloats, const void* data, EResourceUsage usage,
                    EAccessFlags access, EBufferState state);
    void Stamp() { mTimeStamp = ++mTimeStampGenerator; }
    bool IsSmall() const { return mCapacityInFloats <= msMinimumHardwareFloats; }

    int mVertexCount = 0;
    int mStride = 1;
    int mCapacityInFloats = 0;
    int mStartOffset = 0;
    BufferToTexture* mpTexture = nullptr;
    unsigned mTimeStamp = 0;
};

class AIndexBuffer : public BufferImp<IBuffer>, public VRX::Objects::NetObjectCountImpl<AIndexBuffer> {
public:
    explicit AIndexBuffer(AVirtualDevice* device = nullptr);
    // `count` indices of 16 bits (format 0) or 32 bits (format 1) from data
    // of 16 bits (sourceIs16Bit) or 32 bits.
    AIndexBuffer(int count, EElementFormat format, bool sourceIs16Bit, const void* data, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool keepSystem);
    AIndexBuffer(int count, EElementFormat format, const VRX::Objects::PageHandle& handle, EResourceUsage usage,
                 EAccessFlags access, EBufferState state, AVirtualDevice* device, bool keepSystem);
    AIndexBuffer(AIndexBuffer* source, EResourceUsage usage, EAccessFlags access, EBufferState state,
                 AVirtualDevice* device, bool keepSystem);
    ~AIndexBuffer() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<AIndexBuffer>::mNetObjectCount; }

    int BufferType() const override { return 1; }
    EElementFormat ElementFormat() const override { return mElementFormat; }
    int ElementSizeBytes() const override { return mElementSize; }
    int ElementCount() const override { return mElementCount; }
    int SizeInMemory(EMemoryScope scope) const override;
    IBuffer* Clone() override;
    void CreateDeviceBuffer(const void* data) override;
    void InitializeDeviceBuffer(const void* data) override;
    void* MapImpl(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) override {
        return Map(access, offset, count, state);
    }
    void UnMapImpl() override { UnMap(0, 0); }

    void InitializeDeviceBufferImp();
    virtual AIndexBuffer* ToDeviceBuffer(AVirtualDevice* device);
    // The format and count change; the data and the byte size do not, so
    // neither lets a mapping reach past the bytes held.
    virtual void ElementFormat(EElementFormat format);
    virtual void ElementCount(int count);
    virtual void* AsDeviceTexture();
    virtual void* AsDeviceTarget();
    virtual void* SysBuffer() { return mpSysBuffer; }
    virtual bool Activate(ADrawContext& context);
    virtual bool SetClientData(EElementFormat format, int count, const void* data);
    virtual VRX::Objects::PageHandle* PageFileHandle() const { return mpPageHandle; }
    virtual void PageFileHandle(VRX::Objects::PageHandle* handle) { HoldPageHandle(handle); }
    virtual void* Map(EAccessFlags access, unsigned offset, unsigned count, EBufferState state);
    virtual void UnMap(unsigned offset, unsigned count);
    virtual bool Update(int offset, int count, void* data, bool flag);

    // Compatibility name of ElementCount.
    int Count() const { return mElementCount; }

protected:
    long long StorageBytes() const override { return mSizeInBytes; }
    long long CapacityElements() const override;
    long long UsedElements() const override { return CapacityElements(); }
    std::recursive_mutex& ModuleMutex() const override;

private:
    void Initialize(int count, EElementFormat format, bool sourceIs16Bit, const void* data, EResourceUsage usage,
                    EAccessFlags access, EBufferState state);
    // The system copy of count indices from data of the given width.
    bool BuildSystemCopy(int count, bool sourceIs16Bit, const void* data);

    short mElementSize = 0;
    short mElementFormat = 0;
    int mElementCount = 0;
    long long mSizeInBytes = 0;
};

using VertexBufferList = VRX::Objects::_ArrayList<AVertexBuffer*, VRX::Objects::NoLifetime>;
using UStringList = VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime>;

// The vertex buffer of a multi-stream format: one buffer per stream, bound
// together. One reference is held on each entry.
class VertexBufferSet : public AVertexBuffer, public VRX::Objects::NetObjectCountImpl<VertexBufferSet> {
public:
    using VertexBufferList = VRX::Devices::VertexBufferList;
    using UStringList = VRX::Devices::UStringList;
    static constexpr int kMaxStreamOffsets = 16;

    VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int capacity);
    VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int count, AVertexBuffer** buffers);
    VertexBufferSet(AVirtualDevice* device, VertexBufferSet& source, EResourceUsage usage, EAccessFlags access);
    ~VertexBufferSet() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<VertexBufferSet>::mNetObjectCount; }
    int SizeInMemory(EMemoryScope scope) const override;
    bool OnDeviceLost() override;
    bool OnDeviceDispose() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    bool DisposeOld(int, int, float, float) override { return false; }
    // The first entry's resource state (0 for an empty set); setting passes
    // the state to every entry.
    EResourceState SetState() const;
    void SetState(EResourceState state);
    int ElementCount() const override;
    void* DeviceObject() const override;
    IBuffer* Clone() override;
    EBufferState BufferState() const override;
    void BufferState(EBufferState bits) override;
    bool IsHwBuffer() const override;
    bool PageToDisk() override;
    bool TransferToHWMemory() override;
    bool PageSysToDisk(EBufferState state) override;
    bool PageToSysMemory(EBufferState state) override;
    bool PageHWToDisk() override;
    bool PageToHWMemory() override;
    bool RealizeToSysMemory(bool releaseDevice) override;
    bool RealizeToHWMemory(bool releaseSystem) override;
    bool HasValidDiskBuffer() const override;
    void* MapImpl(EAccessFlags, unsigned, unsigned, EBufferState) override { return nullptr; }
    void UnMapImpl() override {}

    AVertexBuffer* ToDeviceBuffer(AVirtualDevice* device) override;
    void VertexFormat(AVertexFormat* format) override { HoldFormat(format); }
    int VertexCount() const override;
    void VertexCount(int count) override;
    int StreamCount() const override { return mBuffers.Count(); }
    AVertexBuffer* operator[](int stream) const override { return Buffer(stream); }
    AVertexBuffer* Buffer(int stream) const override {
        return stream >= 0 && stream < mBuffers.Count() ? mBuffers[stream] : nullptr;
    }
    int IndexOf(AVertexBuffer* buffer) const override;
    bool Contains(AVertexBuffer* buffer) const override { return IndexOf(buffer) >= 0; }
    int StreamIndex(EVertexFieldUsage usage) const override;
    AVertexBuffer* GetSubBuffer(EVertexFieldUsage usage) override;
    int StartOffset(int stream) const override;
    void StartOffset(int stream, int offset) override;
    int CapacityInFloats(int stream) const override;
    int Stride(int stream) const override;
    int VertexToBufferIndex(int stream, int vertex) const override;
    IBaseRaster* AsTexture(int stream) override;
    void* AsDeviceTexture(int stream) override;
    void* AsDeviceTarget(int stream) override;
    float* SysBuffer(int stream) override;
    bool Activate(ADrawContext& context) override;
    VRX::Objects::PageHandle* PageFileHandle(int stream) const override;
    void PageFileHandle(int stream, VRX::Objects::PageHandle* handle) override;
    float* Map(int stream, EAccessFlags access, unsigned offset, unsigned count, EBufferState state) override;
    void UnMap(int stream, unsigned offset, unsigned count) override;
    void Map(float** pointers, EVertexFieldUsage* usages, EAccessFlags* accesses, int count,
             EBufferState state) override;
    void UnMap(EVertexFieldUsage* usages, int count) override;
    bool Update(int stream, int offset, int count, void* data, bool flag) override;
    unsigned BufferUpdateTimeStamp() const override;
    void ComputeBoundingBox(VRX::Objects::Box3& box) override;

    // Entry i with a new reference (the caller releases it); entries are
    // swapped under the same lock, so a released one is never returned.
    AVertexBuffer* SafeBuffer(int stream) const;
    // Replaces entry i under the set's lock (references as SafeBuffer).
    bool SwapBuffer(int stream, AVertexBuffer* buffer);
    // Appends an entry with a new reference and a null name.
    bool AddStream(AVertexBuffer* buffer);
    AVertexBuffer* Stream(int i) const { return Buffer(i); }
    int Capacity() const { return mBuffers.Capacity(); }

    VertexBufferList mBuffers;
    UStringList mNames;
    bool mUseStreamOffsets = false;
    int mStreamOffsets[kMaxStreamOffsets] = {};

private:
    // Every entry in order until one answers false.
    template <class F>
    bool All(F&& f) const;
};

}  // namespace VRX::Devices
