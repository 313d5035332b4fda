#include "vrx/devices/geometry/Buffers.h"

#include <algorithm>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

#include "../system/AttachmentCopy.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::ObjModel;
using VRX::Objects::PageHandle;
using VRX::Objects::UString;

namespace {

using RecursivePool = VRX::Objects::Threads::MutexPool<std::recursive_mutex>;
RecursivePool& VertexPool() {
    static RecursivePool pool;
    return pool;
}
RecursivePool& IndexPool() {
    static RecursivePool pool;
    return pool;
}
VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex>& SetPool() {
    static VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex> pool;
    return pool;
}

bool ValidPage(const PageHandle& handle) {
    if (handle.PageFile() == -1 || handle.PageSize() <= 0) return false;
    if (auto* b = dynamic_cast<const BinaryPageHandle*>(&handle)) return b->Offset() != -1;
    return true;
}

// Moves a buffer to the main device of `device` unless it belongs to it.
void MoveToMainDevice(IBuffer* buffer, AVirtualDevice* main, AVirtualDevice* device) {
    AVirtualDevice* own = buffer->BoundDevice();
    if (own == main || own == device) return;
    AResourceCache* owner = buffer->Owner();
    buffer->AddRef();
    if (owner) owner->Remove(buffer);
    buffer->VirtualDevice(main);
    if (owner) {
        if (ACacheManager* m = main->CacheManager())
            if (auto* cache = dynamic_cast<BufferCache*>(m->Buffers())) cache->Add(buffer);
    }
    buffer->ReleaseRef();
}

}  // namespace

// ---------------------------------------------------------------------------
// AVertexBuffer

int AVertexBuffer::msMinimumHardwareFloats = 0;

AVertexBuffer::AVertexBuffer(AVirtualDevice* device, AVertexFormat* format) : IBuffer(device) { HoldFormat(format); }

AVertexBuffer::~AVertexBuffer() { HoldFormat(nullptr); }

void AVertexBuffer::HoldFormat(AVertexFormat* format) {
    if (format == mpVertexFormat) return;
    if (format) format->AddRef();
    AVertexFormat* old = mpVertexFormat;
    mpVertexFormat = format;
    if (old) old->ReleaseRef();
}

UString* AVertexBuffer::InterfaceID() {
    static UString* id = Intern(L"AVertexBuffer");
    return id;
}

IBaseInterface* AVertexBuffer::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBuffer::GetInterface(name);
}

EAccessFlags AVertexBuffer::CombineAccess(EAccessFlags a, EAccessFlags b) {
    if (a == b || b == 0) return a;
    if (a == 2 || a == 4 || a == 5) return b == 1 || b == 3 ? 3 : 2;
    if (a == 1) return 3;
    return a;
}

// ---------------------------------------------------------------------------
// BufferToTexture: a vertex buffer seen as a one-row float texture.

class BufferToTexture : public IBaseRaster, public VRX::Objects::NetObjectCountImpl<BufferToTexture> {
public:
    explicit BufferToTexture(VertexBuffer* buffer) : IBaseRaster(nullptr), mBuffer(buffer) {
        mWidth = buffer ? buffer->VertexCount() : 0;
        mHeight = 1;
        mDepth = 1;
        mFlags = kInUse;
        const int floats = buffer ? buffer->Stride(0) : 0;
        static const EFormat kFormats[4] = {VRX::Objects::EFORMAT_R32_FLOAT, VRX::Objects::EFORMAT_R32G32_FLOAT,
                                            VRX::Objects::EFORMAT_R32G32B32_FLOAT,
                                            VRX::Objects::EFORMAT_R32G32B32A32_FLOAT};
        if (floats >= 1 && floats <= 4) mFormat = kFormats[floats - 1];
        else Sys::Error(L"can't activate format as texture");
    }
    int AddRef() override { return mBuffer ? mBuffer->AddRef() : IBaseRaster::AddRef(); }
    int ReleaseRef() override { return mBuffer ? mBuffer->ReleaseRef() : IBaseRaster::ReleaseRef(); }
    int RefCount() const override { return mBuffer ? mBuffer->RefCount() : IBaseRaster::RefCount(); }
    int CurObjectCount() const override { return NetObjectCountImpl<BufferToTexture>::mNetObjectCount; }
    int SizeInMemory(EMemoryScope) const override { return 0; }
    bool DisposeResource() override { return true; }
    bool DisposeOld(int, int, float, float) override { return false; }
    void* DeviceObject() const { return mBuffer ? mBuffer->AsDeviceTexture(0) : nullptr; }

private:
    VertexBuffer* mBuffer;
};

// ---------------------------------------------------------------------------
// VertexBuffer

std::atomic<unsigned> VertexBuffer::mTimeStampGenerator{0};

VertexBuffer::VertexBuffer(AVertexFormat* format, int count, int capacityFloats, const void* data,
                           EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device,
                           bool keepSystem)
    : BufferImp<AVertexBuffer>(device, keepSystem) {
    Initialize(format, count, capacityFloats, data, usage, access, state);
}

VertexBuffer::VertexBuffer(AVertexFormat* format, int count, int capacityFloats, const PageHandle& handle,
                           EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device,
                           bool keepSystem)
    : BufferImp<AVertexBuffer>(device, keepSystem) {
    // Refused: several streams, nothing to hold, a stride below 1, no page.
    if (!format || format->StreamCount() != 1 || format->Stride() < 1 || (count <= 0 && capacityFloats <= 0) ||
        count < 0 || capacityFloats < 0 || !ValidPage(handle))
        return;
    Stamp();
    HoldPageHandle(const_cast<PageHandle*>(&handle));
    HoldFormat(format);
    mStride = format->Stride();
    const long long floats = std::max<long long>(static_cast<long long>(count) * mStride, capacityFloats);
    if (floats > 0x7fffffffLL / 4) {
        HoldPageHandle(nullptr);
        HoldFormat(nullptr);
        return;
    }
    mCapacityInFloats = static_cast<int>(floats);
    mVertexCount = count;
    BufferState(state);
    Usage(usage);
    Access(access);
    State(0);
    switch (state & ~kBufferStateKeepSystem) {
    case kBufferStateDevice: PageToHWMemory(); break;
    case kBufferStateSystem:
        PageToSysMemory(kBufferStateSystem);
        if (IsSmall()) State(State() | 0x80);
        break;
    case kBufferStateDisk:
        if (IsSmall()) State(0x80);
        break;
    default: Sys::Warning(L"Invalid buffer state."); break;
    }
}

VertexBuffer::VertexBuffer(AVertexBuffer* source, EResourceUsage usage, EAccessFlags access, EBufferState state,
                           AVirtualDevice* device, bool keepSystem)
    : BufferImp<AVertexBuffer>(device, keepSystem) {
    if (!source) return;
    const float* data = source->Map(0, 1, 0, 0, kBufferStateTemporary);
    Initialize(source->Format(), source->VertexCount(), source->CapacityInFloats(0), data, usage, access, state);
    source->UnMap(0, 0, 0);
    CopyAttachments(*this, *source);
}

VertexBuffer::~VertexBuffer() {
    delete mpTexture;
    mpTexture = nullptr;
    ReleaseAttachments();
    DisposeResource();
}

void VertexBuffer::Initialize(AVertexFormat* format, int count, int capacityFloats, const void* data,
                              EResourceUsage usage, EAccessFlags access, EBufferState state) {
    Stamp();
    if (state == kBufferStateClient) {
        mBufferState.store(kBufferStateClient);
        Access(access);
        if (mDevice) DeviceBuffer(mDevice->NewVertexDeviceBuffer(this, nullptr));
        return;
    }
    // Refused: several streams, a stride below 1, negative counts.
    if (format && (format->StreamCount() != 1 || format->Stride() < 1)) return;
    if (count < 0 || capacityFloats < 0) return;
    if (!format && !data && count == 0 && capacityFloats == 0) return;
    const int stride = format ? format->Stride() : 1;
    const long long floats = std::max<long long>(static_cast<long long>(count) * stride, capacityFloats);
    if (floats > 0x7fffffffLL / 4) return;
    HoldFormat(format);
    mStride = stride;
    mCapacityInFloats = static_cast<int>(floats);
    mVertexCount = count;
    Usage(usage);
    Access(access);
    const long long usedBytes = static_cast<long long>(mStride) * mVertexCount * 4;
    auto buildSystem = [&]() {
        if (!AllocateSystem(StorageBytes())) return false;
        if (data && usedBytes > 0) std::memcpy(mpSysBuffer, data, static_cast<size_t>(usedBytes));
        return true;
    };
    EBufferState result = 0;
    switch (state & ~kBufferStateKeepSystem) {
    case kBufferStateDisk: {
        // The caller's bytes, zero-padded to the capacity, are paged.
        std::vector<unsigned char> block(static_cast<size_t>(StorageBytes()));
        if (data && usedBytes > 0) std::memcpy(block.data(), data, static_cast<size_t>(usedBytes));
        if (WritePage(block.data(), StorageBytes())) result = kBufferStateDisk;
        else if (buildSystem()) result = kBufferStateSystem;
        State(IsSmall() ? 0x82 : 2);
        break;
    }
    case kBufferStateSystem:
        if (buildSystem()) result = kBufferStateSystem;
        State(IsSmall() ? 0x82 : 2);
        break;
    case kBufferStateDevice: {
        if (!mDevice) return;
        State(2);
        std::vector<unsigned char> block;
        const void* initial = data;
        if (data && usedBytes < StorageBytes()) {
            block.assign(static_cast<size_t>(StorageBytes()), 0);
            std::memcpy(block.data(), data, static_cast<size_t>(usedBytes));
            initial = block.data();
        }
        DeviceBuffer(mDevice->NewVertexDeviceBuffer(this, initial));
        if (!mpDeviceBuffer) {
            if (buildSystem()) result = kBufferStateSystem;
        } else {
            result = kBufferStateDevice;
            if (mpDeviceBuffer->NeedMapToDisk() && initial) {
                std::vector<unsigned char> page(static_cast<size_t>(StorageBytes()));
                std::memcpy(page.data(), initial, static_cast<size_t>(initial == data ? usedBytes : StorageBytes()));
                if (WritePage(page.data(), StorageBytes())) result |= kBufferStateDisk;
            }
        }
        break;
    }
    case kBufferStateSystemThenDevice:
        if (buildSystem()) result = kBufferStateSystem;
        State(IsSmall() ? 0x82 : 2);
        break;
    default: Sys::Warning(L"Invalid buffer state!"); break;
    }
    BufferState(result);
}

UString* VertexBuffer::InterfaceID() {
    static UString* id = Intern(L"VertexBuffer");
    return id;
}

IBaseInterface* VertexBuffer::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AVertexBuffer::GetInterface(name);
}

std::recursive_mutex& VertexBuffer::ModuleMutex() const { return VertexPool().Mutex(this); }

IBuffer* VertexBuffer::Clone() {
    auto* copy = new VertexBuffer(this, Usage(), Access(), BufferState() & 0xF, mDevice, true);
    if (AResourceCache* owner = Owner())
        if (auto* cache = dynamic_cast<BufferCache*>(owner)) cache->Add(copy);
    return copy;
}

void VertexBuffer::CreateDeviceBuffer(const void* data) {
    if (mDevice) DeviceBuffer(mDevice->NewVertexDeviceBuffer(this, data));
}

void VertexBuffer::InitializeDeviceBuffer(const void* data) {
    if (mpDeviceBuffer) mpDeviceBuffer->Initialize(data);
}

void VertexBuffer::InitializeDeviceBufferImp() { Sys::Warning(L"Not used anymore."); }

AVertexBuffer* VertexBuffer::ToDeviceBuffer(AVirtualDevice* device) {
    if (!device) return nullptr;
    FrameStamp(Sys::FrameStamp());
    AVirtualDevice* main = device->RealDevice();
    if ((mDevice == main || mDevice == device) && IsHwBuffer()) {
        AddRef();
        return this;
    }
    std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
    MoveToMainDevice(this, main, device);
    bool ready = IsHwBuffer();
    if (!ready) {
        if (mpSysBuffer) ready = RealizeToHWMemory(!(BufferState() & kBufferStateKeepSystem));
        else ready = PageToHWMemory();
    }
    if (!ready) return nullptr;
    AddRef();
    return this;
}

void VertexBuffer::VertexFormat(AVertexFormat* format) {
    if (!format || format == mpVertexFormat || format->Stride() < 1) return;
    const long long used = static_cast<long long>(mStride) * mVertexCount;
    HoldFormat(format);
    mStride = format->Stride();
    mVertexCount = static_cast<int>(used / mStride);
    if (mpDeviceBuffer) mpDeviceBuffer->NeedBinding(true);
}

void VertexBuffer::VertexCount(int count) {
    if (count < 0) return;
    mVertexCount = static_cast<long long>(count) * mStride > mCapacityInFloats ? mCapacityInFloats / mStride : count;
}

int VertexBuffer::StreamIndex(EVertexFieldUsage usage) const {
    return mpVertexFormat && mpVertexFormat->IndexOf(usage) >= 0 ? 0 : -1;
}

void VertexBuffer::StartOffset(int stream, int offset) {
    if (stream != 0 || offset < 0 || offset == mStartOffset) return;
    mStartOffset = offset;
    if (mpDeviceBuffer) mpDeviceBuffer->NeedBinding(true);
}

IBaseRaster* VertexBuffer::AsTexture(int stream) {
    if (stream != 0) return nullptr;
    if (!mpTexture) mpTexture = new BufferToTexture(this);
    return mpTexture;
}

void* VertexBuffer::AsDeviceTexture(int stream) {
    if (stream != 0 || !mpDeviceBuffer) return nullptr;
    FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer->AsDeviceTexture(0);
}

void* VertexBuffer::AsDeviceTarget(int stream) {
    if (stream != 0 || !mpDeviceBuffer) return nullptr;
    FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer->AsDeviceTarget(0);
}

bool VertexBuffer::Activate(ADrawContext& context) {
    FrameStamp(Sys::FrameStamp());
    if (!TransferToHWMemory()) return false;
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return false;
    device->VertexFormat(mpVertexFormat, false);
    AVertexBuffer* streams[1] = {this};
    device->SetVertexStreams(1, streams, nullptr);
    return true;
}

float* VertexBuffer::Map(int stream, EAccessFlags access, unsigned offset, unsigned count, EBufferState state) {
    if (stream != 0) return nullptr;
    return static_cast<float*>(MapProtocol(access, offset, count, state));
}

void VertexBuffer::UnMap(int stream, unsigned offset, unsigned count) {
    if (stream == 0) UnMapProtocol(offset, count);
}

void VertexBuffer::Map(float** pointers, EVertexFieldUsage* usages, EAccessFlags* accesses, int count,
                       EBufferState state) {
    if (!pointers || !usages || !accesses || count <= 0 || !mpVertexFormat || count > mpVertexFormat->FieldCount())
        return;
    EAccessFlags access = accesses[0];
    for (int i = 1; i < count; ++i) access = CombineAccess(access, accesses[i]);
    bool mapped = false;
    float* p = nullptr;
    for (int i = 0; i < count; ++i) {
        if (mpVertexFormat->IndexOf(usages[i]) < 0) {
            pointers[i] = nullptr;
            continue;
        }
        if (!mapped) {
            p = Map(0, access, 0, 0, state);
            mapped = true;
        }
        pointers[i] = p;
    }
}

void VertexBuffer::UnMap(EVertexFieldUsage* usages, int count) {
    if (!usages || count <= 0 || !mpVertexFormat || count > mpVertexFormat->FieldCount()) return;
    for (int i = 0; i < count; ++i)
        if (mpVertexFormat->IndexOf(usages[i]) >= 0) {
            UnMap(0, 0, 0);
            return;
        }
}

bool VertexBuffer::Update(int stream, int offset, int count, void* data, bool flag) {
    if (stream != 0 || offset < 0 || count < 0 || IsMapped() || !data ||
        static_cast<long long>(offset) + count > mCapacityInFloats)
        return false;
    if (!mpSysBuffer && mpDeviceBuffer) {
        Stamp();
        if (mpPageHandle) mPageStale = true;
        return mpDeviceBuffer->Update(offset, count, data, flag);
    }
    float* p = Map(0, 2, 0, 0, kBufferStateTemporary);
    if (p) std::memcpy(p + offset, data, static_cast<size_t>(count) * 4);
    UnMap(0, 0, 0);
    return p != nullptr;
}

void VertexBuffer::ComputeBoundingBox(VRX::Objects::Box3& box) {
    box.MakeEmpty();
    if (mVertexCount <= 0 || !mpVertexFormat) return;
    const int field = mpVertexFormat->IndexOf(0);
    if (field < 0) return;
    const int offset = mpVertexFormat->Field(field).mOffset;
    if (offset < 0 || offset + 3 > mStride) return;
    const float* p = Map(0, 1, 0, 0, kBufferStateTemporary);
    if (p) {
        for (int i = 0; i < mVertexCount; ++i) {
            const float* v = p + static_cast<long long>(i) * mStride + offset;
            box.Include(v[0], v[1], v[2]);
        }
    }
    UnMap(0, 0, 0);
}

bool VertexBuffer::SetClientData(AVertexFormat* format, int count, const void* data) {
    if (data && (!format || count <= 0)) return false;
    if (format && format->Stride() < 1) return false;
    Stamp();
    HoldFormat(format);
    mStride = format ? format->Stride() : 1;
    mCapacityInFloats = count > 0 ? count * mStride : 0;
    mVertexCount = count > 0 ? count : 0;
    if (mpPageHandle) mPageStale = true;
    if (mpDeviceBuffer) mpDeviceBuffer->SetClientObject(data);
    return true;
}

// ---------------------------------------------------------------------------
// AIndexBuffer

AIndexBuffer::AIndexBuffer(AVirtualDevice* device) : BufferImp<IBuffer>(device, false) {}

AIndexBuffer::AIndexBuffer(int count, EElementFormat format, bool sourceIs16Bit, const void* data,
                           EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device,
                           bool keepSystem)
    : BufferImp<IBuffer>(device, keepSystem) {
    Initialize(count, format, sourceIs16Bit, data, usage, access, state);
}

AIndexBuffer::AIndexBuffer(int count, EElementFormat format, const PageHandle& handle, EResourceUsage usage,
                           EAccessFlags access, EBufferState state, AVirtualDevice* device, bool keepSystem)
    : BufferImp<IBuffer>(device, keepSystem) {
    if (!ValidPage(handle)) return;
    if (count < 1 || format < 0 || format > 1) return;
    const int size = format == 1 ? 4 : 2;
    // A page smaller than the indices it should hold is refused.
    if (handle.PageSize() < static_cast<long long>(count) * size) return;
    HoldPageHandle(const_cast<PageHandle*>(&handle));
    mElementCount = count;
    mElementFormat = static_cast<short>(format);
    mElementSize = static_cast<short>(size);
    mSizeInBytes = static_cast<long long>(count) * size;
    Usage(usage);
    Access(access);
    State(2);
    switch (state & ~kBufferStateKeepSystem) {
    case kBufferStateDevice: PageToHWMemory(); break;
    case kBufferStateSystem: PageToSysMemory(kBufferStateSystem); break;
    case kBufferStateDisk: BufferState(kBufferStateDisk); break;
    default: Sys::Warning(L"Invalid buffer state."); break;
    }
}

AIndexBuffer::AIndexBuffer(AIndexBuffer* source, EResourceUsage usage, EAccessFlags access, EBufferState state,
                           AVirtualDevice* device, bool keepSystem)
    : BufferImp<IBuffer>(device, keepSystem) {
    if (!source) return;
    const EElementFormat format = source->ElementFormat();
    const void* data = source->Map(1, 0, 0, kBufferStateTemporary);
    // The copy reads no more indices than the source holds bytes for.
    const long long held = source->ElementSizeBytes() > 0 ? source->StorageBytes() / source->ElementSizeBytes() : 0;
    const int count = static_cast<int>(std::min<long long>(source->ElementCount(), held));
    Initialize(count, format, format == 0, data, usage, access, state);
    source->UnMap(0, 0);
    CopyAttachments(*this, *source);
}

AIndexBuffer::~AIndexBuffer() {
    ReleaseAttachments();
    DisposeResource();
}

void AIndexBuffer::Initialize(int count, EElementFormat format, bool sourceIs16Bit, const void* data,
                              EResourceUsage usage, EAccessFlags access, EBufferState state) {
    if (state == kBufferStateClient) {
        mBufferState.store(kBufferStateClient);
        Access(access);
        if (mDevice) DeviceBuffer(mDevice->NewIndexDeviceBuffer(this, true, nullptr));
        return;
    }
    if (count < 1 || format < 0 || format > 1) return;
    mElementCount = count;
    mElementFormat = static_cast<short>(format);
    mElementSize = static_cast<short>(format == 1 ? 4 : 2);
    mSizeInBytes = static_cast<long long>(count) * mElementSize;
    Usage(usage);
    Access(access);
    State(2);
    EBufferState result = 0;
    switch (state & ~kBufferStateKeepSystem) {
    case kBufferStateDisk:
        if (BuildSystemCopy(count, sourceIs16Bit, data)) {
            result = PageSysToDisk(kBufferStateFreeSystem) ? kBufferStateDisk : kBufferStateSystem;
        }
        break;
    case kBufferStateSystem:
    case kBufferStateSystemThenDevice:
        if (BuildSystemCopy(count, sourceIs16Bit, data)) result = kBufferStateSystem;
        break;
    case kBufferStateDevice:
        if (!mDevice) return;
        // The device takes the indices in the buffer's own width.
        if (BuildSystemCopy(count, sourceIs16Bit, data)) {
            DeviceBuffer(mDevice->NewIndexDeviceBuffer(this, mElementSize == 2, mpSysBuffer));
            if (mpDeviceBuffer) {
                result = kBufferStateDevice;
                if (mpDeviceBuffer->NeedMapToDisk() && PageSysToDisk(kBufferStateFreeSystem)) result |= kBufferStateDisk;
                else if (!mpDeviceBuffer->NeedMapToDisk()) FreeSystem();
                if (mpSysBuffer) result |= kBufferStateSystem;
            } else {
                result = kBufferStateSystem;
            }
        }
        break;
    default: Sys::Warning(L"Invalid buffer state!"); break;
    }
    BufferState(result);
}

bool AIndexBuffer::BuildSystemCopy(int count, bool sourceIs16Bit, const void* data) {
    if (!AllocateSystem(mSizeInBytes)) return false;
    if (!data || count <= 0) return true;
    if (sourceIs16Bit == (mElementSize == 2)) {
        std::memcpy(mpSysBuffer, data, static_cast<size_t>(mSizeInBytes));
    } else if (sourceIs16Bit) {
        const auto* s = static_cast<const uint16_t*>(data);
        auto* d = reinterpret_cast<uint32_t*>(mpSysBuffer);
        for (int i = 0; i < count; ++i) d[i] = s[i];
    } else {
        const auto* s = static_cast<const uint32_t*>(data);
        auto* d = reinterpret_cast<uint16_t*>(mpSysBuffer);
        for (int i = 0; i < count; ++i) d[i] = static_cast<uint16_t>(s[i]);
    }
    return true;
}

UString* AIndexBuffer::InterfaceID() {
    static UString* id = Intern(L"AIndexBuffer");
    return id;
}

IBaseInterface* AIndexBuffer::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBuffer::GetInterface(name);
}

std::recursive_mutex& AIndexBuffer::ModuleMutex() const { return IndexPool().Mutex(this); }

long long AIndexBuffer::CapacityElements() const {
    // Never more elements than the bytes held allow.
    if (mElementSize <= 0) return 0;
    return std::min<long long>(mElementCount, mSizeInBytes / mElementSize);
}

int AIndexBuffer::SizeInMemory(EMemoryScope scope) const {
    if (scope == 1) return mpSysBuffer ? static_cast<int>(mSizeInBytes) : 0;
    return BufferImp<IBuffer>::SizeInMemory(scope);
}

IBuffer* AIndexBuffer::Clone() {
    auto* copy = new AIndexBuffer(this, Usage(), Access(), BufferState() & 0xF, mDevice, true);
    if (AResourceCache* owner = Owner())
        if (auto* cache = dynamic_cast<BufferCache*>(owner)) cache->Add(copy);
    return copy;
}

void AIndexBuffer::CreateDeviceBuffer(const void* data) {
    if (mDevice) DeviceBuffer(mDevice->NewIndexDeviceBuffer(this, mElementSize == 2, data));
}

void AIndexBuffer::InitializeDeviceBuffer(const void* data) {
    if (mpDeviceBuffer) mpDeviceBuffer->Initialize(mElementSize == 2, data);
}

void AIndexBuffer::InitializeDeviceBufferImp() { Sys::Warning(L"Not used anymore."); }

AIndexBuffer* AIndexBuffer::ToDeviceBuffer(AVirtualDevice* device) {
    if (!device) return nullptr;
    FrameStamp(Sys::FrameStamp());
    AVirtualDevice* main = device->RealDevice();
    if ((mDevice == main || mDevice == device) && IsHwBuffer()) {
        AddRef();
        return this;
    }
    std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
    MoveToMainDevice(this, main, device);
    bool ready = IsHwBuffer();
    if (!ready) {
        if (mpSysBuffer) ready = RealizeToHWMemory(!(BufferState() & kBufferStateKeepSystem));
        else ready = PageToHWMemory();
    }
    if (!ready) return nullptr;
    AddRef();
    return this;
}

void AIndexBuffer::ElementFormat(EElementFormat format) {
    if (format < 0 || format > 1) return;
    mElementFormat = static_cast<short>(format);
    mElementSize = static_cast<short>(format == 1 ? 4 : 2);
}

void AIndexBuffer::ElementCount(int count) {
    if (count >= 0) mElementCount = count;
}

void* AIndexBuffer::AsDeviceTexture() {
    FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer ? mpDeviceBuffer->AsDeviceTexture() : nullptr;
}

void* AIndexBuffer::AsDeviceTarget() {
    FrameStamp(Sys::FrameStamp());
    return mpDeviceBuffer ? mpDeviceBuffer->AsDeviceTarget() : nullptr;
}

bool AIndexBuffer::Activate(ADrawContext& context) {
    FrameStamp(Sys::FrameStamp());
    if (!TransferToHWMemory()) return false;
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return false;
    device->Indices(this);
    return true;
}

bool AIndexBuffer::SetClientData(EElementFormat format, int count, const void* data) {
    if (!mpDeviceBuffer || (data && count <= 0) || format < 0 || format > 1 || count < 0) return false;
    mElementFormat = static_cast<short>(format);
    mElementSize = static_cast<short>(format == 1 ? 4 : 2);
    mElementCount = count;
    mSizeInBytes = static_cast<long long>(count) * mElementSize;
    if (mpPageHandle) mPageStale = true;
    mpDeviceBuffer->SetClientObject(data);
    return true;
}

void* AIndexBuffer::Map(EAccessFlags access, unsigned offset, unsigned count, EBufferState state) {
    return MapProtocol(access, offset, count, state);
}

void AIndexBuffer::UnMap(unsigned offset, unsigned count) { UnMapProtocol(offset, count); }

bool AIndexBuffer::Update(int offset, int count, void* data, bool flag) {
    if (offset < 0 || count < 0 || IsMapped() || !data || static_cast<long long>(offset) + count > CapacityElements())
        return false;
    if (!mpSysBuffer && mpDeviceBuffer) {
        if (mpPageHandle) mPageStale = true;
        return mpDeviceBuffer->Update(offset, count, data, flag);
    }
    auto* p = static_cast<unsigned char*>(Map(2, 0, 0, kBufferStateTemporary));
    if (p) std::memcpy(p + static_cast<long long>(offset) * mElementSize, data, static_cast<size_t>(count) * mElementSize);
    UnMap(0, 0);
    return p != nullptr;
}

// ---------------------------------------------------------------------------
// VertexBufferSet

VertexBufferSet::VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int capacity)
    : AVertexBuffer(device, format), mBuffers(capacity > 0 ? capacity : 0), mNames(capacity > 0 ? capacity : 0) {
    Usage(0);
    Access(3);
}

VertexBufferSet::VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int count, AVertexBuffer** buffers)
    : AVertexBuffer(device, format) {
    Usage(0);
    Access(3);
    if (count > 0 && buffers && buffers[0]) {
        Usage(buffers[0]->Usage());
        Access(buffers[0]->Access());
    }
    for (int i = 0; buffers && i < count; ++i)
        if (buffers[i]) AddStream(buffers[i]);
}

VertexBufferSet::VertexBufferSet(AVirtualDevice* device, VertexBufferSet& source, EResourceUsage usage,
                                 EAccessFlags access)
    : AVertexBuffer(device, source.Format()) {
    for (int i = 0; i < source.mBuffers.Count(); ++i) {
        AVertexBuffer* b = source.mBuffers[i];
        if (b) b->AddRef();
        mBuffers.Append(b);
        mNames.Append(i < source.mNames.Count() ? source.mNames[i] : nullptr);
    }
    mUseStreamOffsets = source.mUseStreamOffsets;
    Usage(usage);
    Access(access);
}

VertexBufferSet::~VertexBufferSet() {
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i]) mBuffers[i]->ReleaseRef();
    mBuffers.Clear();
    mNames.Clear();
}

UString* VertexBufferSet::InterfaceID() {
    static UString* id = Intern(L"VertexBufferSet");
    return id;
}

IBaseInterface* VertexBufferSet::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AVertexBuffer::GetInterface(name);
}

template <class F>
bool VertexBufferSet::All(F&& f) const {
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i] && !f(mBuffers[i])) return false;
    return true;
}

int VertexBufferSet::SizeInMemory(EMemoryScope scope) const {
    int bytes = 0;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i]) bytes += mBuffers[i]->SizeInMemory(scope);
    return bytes;
}

bool VertexBufferSet::OnDeviceLost() {
    All([](AVertexBuffer* b) { b->OnDeviceLost(); return true; });
    return true;
}
bool VertexBufferSet::OnDeviceDispose() {
    All([](AVertexBuffer* b) { b->OnDeviceDispose(); return true; });
    return true;
}
bool VertexBufferSet::OnDeviceRestored() {
    All([](AVertexBuffer* b) { b->OnDeviceRestored(); return true; });
    return true;
}
bool VertexBufferSet::DisposeResource() {
    All([](AVertexBuffer* b) { b->DisposeResource(); return true; });
    return true;
}

EResourceState VertexBufferSet::SetState() const { return mBuffers.Count() && mBuffers[0] ? mBuffers[0]->State() : 0; }
void VertexBufferSet::SetState(EResourceState state) {
    All([state](AVertexBuffer* b) { b->State(state); return true; });
}

int VertexBufferSet::ElementCount() const {
    if (!mBuffers.Count() || !mBuffers[0] || !mpVertexFormat) return 0;
    return mpVertexFormat->Stride() * mBuffers[0]->VertexCount();
}

void* VertexBufferSet::DeviceObject() const {
    if (mBuffers.Count() == 1 && mBuffers[0]) return mBuffers[0]->DeviceObject();
    ObjModel::Error(L"no device object in a set");
    return nullptr;
}

IBuffer* VertexBufferSet::Clone() { return new VertexBufferSet(mDevice, *this, Usage(), Access()); }

EBufferState VertexBufferSet::BufferState() const {
    return mBuffers.Count() && mBuffers[0] ? mBuffers[0]->BufferState() : 0;
}
void VertexBufferSet::BufferState(EBufferState bits) {
    All([bits](AVertexBuffer* b) { b->BufferState(bits); return true; });
}
bool VertexBufferSet::IsHwBuffer() const {
    if (!mBuffers.Count()) return false;
    return All([](AVertexBuffer* b) { return b->IsHwBuffer(); });
}
bool VertexBufferSet::PageToDisk() { return All([](AVertexBuffer* b) { return b->PageToDisk(); }); }
bool VertexBufferSet::TransferToHWMemory() { return All([](AVertexBuffer* b) { return b->TransferToHWMemory(); }); }
bool VertexBufferSet::PageSysToDisk(EBufferState s) { return All([s](AVertexBuffer* b) { return b->PageSysToDisk(s); }); }
bool VertexBufferSet::PageToSysMemory(EBufferState s) {
    return All([s](AVertexBuffer* b) { return b->PageToSysMemory(s); });
}
bool VertexBufferSet::PageHWToDisk() { return All([](AVertexBuffer* b) { return b->PageHWToDisk(); }); }
bool VertexBufferSet::PageToHWMemory() { return All([](AVertexBuffer* b) { return b->PageToHWMemory(); }); }
bool VertexBufferSet::RealizeToSysMemory(bool r) { return All([r](AVertexBuffer* b) { return b->RealizeToSysMemory(r); }); }
bool VertexBufferSet::RealizeToHWMemory(bool r) { return All([r](AVertexBuffer* b) { return b->RealizeToHWMemory(r); }); }
bool VertexBufferSet::HasValidDiskBuffer() const {
    return All([](AVertexBuffer* b) { return b->HasValidDiskBuffer(); });
}

AVertexBuffer* VertexBufferSet::ToDeviceBuffer(AVirtualDevice* device) {
    for (int i = 0; i < mBuffers.Count(); ++i) {
        AVertexBuffer* entry = SafeBuffer(i);
        if (!entry) continue;
        AVertexBuffer* ready = entry->ToDeviceBuffer(device);
        if (ready) {
            SwapBuffer(i, ready);
            ready->ReleaseRef();
        }
        entry->ReleaseRef();
    }
    AddRef();
    return this;
}

int VertexBufferSet::VertexCount() const {
    int n = 0;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i]) n = std::max(n, mBuffers[i]->VertexCount());
    return n;
}

void VertexBufferSet::VertexCount(int count) {
    All([count](AVertexBuffer* b) { b->VertexCount(count); return true; });
}

int VertexBufferSet::IndexOf(AVertexBuffer* buffer) const {
    if (!buffer) return -1;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i] == buffer) return i;
    return -1;
}

int VertexBufferSet::StreamIndex(EVertexFieldUsage usage) const {
    if (!mpVertexFormat) return -1;
    const int f = mpVertexFormat->IndexOf(usage);
    return f < 0 ? -1 : mpVertexFormat->Field(f).mStream;
}

AVertexBuffer* VertexBufferSet::GetSubBuffer(EVertexFieldUsage usage) { return Buffer(StreamIndex(usage)); }

int VertexBufferSet::StartOffset(int stream) const {
    if (stream < 0 || stream >= kMaxStreamOffsets || stream >= mBuffers.Count()) return -1;
    if (mUseStreamOffsets) return mStreamOffsets[stream];
    return mBuffers[stream] ? mBuffers[stream]->StartOffset(0) : -1;
}

void VertexBufferSet::StartOffset(int stream, int offset) {
    if (stream < 0 || stream >= kMaxStreamOffsets || stream >= mBuffers.Count()) return;
    if (mUseStreamOffsets) mStreamOffsets[stream] = offset;
    else if (mBuffers[stream]) mBuffers[stream]->StartOffset(0, offset);
}

int VertexBufferSet::CapacityInFloats(int stream) const {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->CapacityInFloats(0) : -1;
}
int VertexBufferSet::Stride(int stream) const {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->Stride(0) : -1;
}
int VertexBufferSet::VertexToBufferIndex(int stream, int vertex) const {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->VertexToBufferIndex(0, vertex) : -1;
}
IBaseRaster* VertexBufferSet::AsTexture(int stream) {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->AsTexture(0) : nullptr;
}
void* VertexBufferSet::AsDeviceTexture(int stream) {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->AsDeviceTexture(0) : nullptr;
}
void* VertexBufferSet::AsDeviceTarget(int stream) {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->AsDeviceTarget(0) : nullptr;
}
float* VertexBufferSet::SysBuffer(int stream) {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->SysBuffer(0) : nullptr;
}
PageHandle* VertexBufferSet::PageFileHandle(int stream) const {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->PageFileHandle(0) : nullptr;
}
void VertexBufferSet::PageFileHandle(int stream, PageHandle* handle) {
    if (AVertexBuffer* b = Buffer(stream)) b->PageFileHandle(0, handle);
}

bool VertexBufferSet::Activate(ADrawContext& context) {
    if (!mpVertexFormat) return false;
    // Streams past the sixteen start offsets cannot be bound with them.
    if (mUseStreamOffsets && mBuffers.Count() > kMaxStreamOffsets) return false;
    bool ok = true;
    for (int i = 0; i < mBuffers.Count(); ++i) {
        if (!mBuffers[i]) continue;
        mBuffers[i]->FrameStamp(Sys::FrameStamp());
        if (!mBuffers[i]->TransferToHWMemory()) ok = false;
    }
    if (!ok) return false;
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return false;
    device->VertexFormat(mpVertexFormat, false);
    device->SetVertexStreams(mBuffers.Count(), mBuffers.Count() ? &mBuffers[0] : nullptr,
                             mUseStreamOffsets ? mStreamOffsets : nullptr);
    return true;
}

float* VertexBufferSet::Map(int stream, EAccessFlags access, unsigned offset, unsigned count, EBufferState state) {
    AVertexBuffer* b = Buffer(stream);
    if (!b) return nullptr;
    if (mUseStreamOffsets && stream < kMaxStreamOffsets) offset += static_cast<unsigned>(mStreamOffsets[stream]);
    return b->Map(0, access, offset, count, state);
}

void VertexBufferSet::UnMap(int stream, unsigned offset, unsigned count) {
    AVertexBuffer* b = Buffer(stream);
    if (!b) return;
    if (count != 0) b->UnMap(0, offset, count);
    else b->UnMap(0, 0, 0);
}

void VertexBufferSet::Map(float** pointers, EVertexFieldUsage* usages, EAccessFlags* accesses, int count,
                          EBufferState state) {
    if (!pointers || !usages || !accesses || count <= 0 || !mpVertexFormat || count > mpVertexFormat->FieldCount())
        return;
    std::vector<int> streams(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) streams[i] = StreamIndex(usages[i]);
    for (int i = 0; i < count; ++i) {
        int earlier = -1;
        for (int j = 0; j < i && earlier < 0; ++j)
            if (streams[j] == streams[i]) earlier = j;
        if (earlier >= 0) {
            pointers[i] = pointers[earlier];
            continue;
        }
        if (streams[i] < 0) {
            pointers[i] = nullptr;
            continue;
        }
        EAccessFlags access = accesses[i];
        for (int j = i + 1; j < count; ++j)
            if (streams[j] == streams[i]) access = CombineAccess(access, accesses[j]);
        pointers[i] = Map(streams[i], access, 0, 0, state);
    }
}

void VertexBufferSet::UnMap(EVertexFieldUsage* usages, int count) {
    if (!usages || count <= 0 || !mpVertexFormat || count > mpVertexFormat->FieldCount()) return;
    std::vector<int> seen;
    for (int i = 0; i < count; ++i) {
        const int s = StreamIndex(usages[i]);
        if (s < 0 || std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        UnMap(s, 0, 0);
    }
}

bool VertexBufferSet::Update(int stream, int offset, int count, void* data, bool flag) {
    AVertexBuffer* b = Buffer(stream);
    return b ? b->Update(0, offset, count, data, flag) : false;
}

unsigned VertexBufferSet::BufferUpdateTimeStamp() const {
    unsigned stamp = 0;
    for (int i = 0; i < mBuffers.Count(); ++i)
        if (mBuffers[i]) stamp = std::max(stamp, mBuffers[i]->BufferUpdateTimeStamp());
    return stamp;
}

void VertexBufferSet::ComputeBoundingBox(VRX::Objects::Box3& box) {
    box.MakeEmpty();
    for (int i = 0; i < mBuffers.Count(); ++i) {
        AVertexBuffer* b = mBuffers[i];
        if (b && b->Format() && b->Format()->Contains(0)) {
            b->ComputeBoundingBox(box);
            return;
        }
    }
}

AVertexBuffer* VertexBufferSet::SafeBuffer(int stream) const {
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SetPool().Mutex(this));
    AVertexBuffer* b = Buffer(stream);
    if (b) b->AddRef();
    return b;
}

bool VertexBufferSet::SwapBuffer(int stream, AVertexBuffer* buffer) {
    AVertexBuffer* old = nullptr;
    {
        std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SetPool().Mutex(this));
        if (stream < 0 || stream >= mBuffers.Count()) return false;
        if (buffer) buffer->AddRef();
        old = mBuffers[stream];
        mBuffers[stream] = buffer;
    }
    if (old) old->ReleaseRef();
    return true;
}

bool VertexBufferSet::AddStream(AVertexBuffer* buffer) {
    if (!buffer || !mBuffers.Append(buffer)) return false;
    buffer->AddRef();
    mNames.Append(nullptr);
    return true;
}

}  // namespace VRX::Devices
