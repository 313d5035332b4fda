#include "vrx/devices/geometry/Buffers.h"

#include <cstring>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::PageHandle;
using VRX::Objects::UString;

// ---------------------------------------------------------------------------
// IBuffer

IBuffer::~IBuffer() {
    if (mPage) mPage->ReleaseRef();
}

AResourceCache* IBuffer::Owner() const {
    if (Sys::Resetting()) return nullptr;
    ACacheManager* manager = mDevice ? mDevice->RealDevice()->CacheManager() : Sys::Caches();
    return manager ? manager->Buffers() : nullptr;
}

int IBuffer::SizeInMemory(EMemoryScope scope) const {
    return scope == 0 || scope == 1 ? ByteSize() : 0;
}

void IBuffer::Initialize(long long bytes, const void* data, long long dataBytes, EResourceUsage usage,
                         EAccessFlags access, EBufferState state, bool dual) {
    Usage(usage);
    Access(access);
    mBufferState = state;
    mDual = dual;
    if (state == kBufferStateClient || bytes <= 0) return;
    mData.assign(static_cast<size_t>(bytes), 0);
    if (dataBytes > bytes) dataBytes = bytes;
    if (data && dataBytes > 0) std::memcpy(mData.data(), data, static_cast<size_t>(dataBytes));
}

void IBuffer::HoldPage(const PageHandle& handle) {
    // The buffer keeps its own handle to the page its data lives in.
    auto* page = new PageHandle(handle.PageFile(), handle.PageSize());
    page->AddRef();
    if (mPage) mPage->ReleaseRef();
    mPage = page;
}

// ---------------------------------------------------------------------------
// AIndexBuffer

namespace {

long long IndexBytes(int count, EElementFormat format) {
    if (count < 1 || format < 0 || format > 1) return 0;
    return static_cast<long long>(count) * (format == 1 ? 4 : 2);
}

}  // namespace

AIndexBuffer::AIndexBuffer(int count, EElementFormat format, bool flag, const void* data, EResourceUsage usage,
                           EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual)
    : IBuffer(device), mCount(IndexBytes(count, format) > 0 ? count : 0), mElementFormat(format), mFlag(flag) {
    Initialize(IndexBytes(count, format), data, IndexBytes(count, format), usage, access, state, dual);
}

AIndexBuffer::AIndexBuffer(int count, EElementFormat format, const PageHandle& handle, EResourceUsage usage,
                           EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual)
    : IBuffer(device), mCount(IndexBytes(count, format) > 0 ? count : 0), mElementFormat(format) {
    Initialize(0, nullptr, 0, usage, access, state, dual);
    HoldPage(handle);
}

UString* AIndexBuffer::InterfaceID() {
    static UString* id = Intern(L"AIndexBuffer");
    return id;
}

IBaseInterface* AIndexBuffer::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBuffer::GetInterface(name);
}

// ---------------------------------------------------------------------------
// AVertexBuffer

AVertexBuffer::AVertexBuffer(AVirtualDevice* device, AVertexFormat* format) : IBuffer(device) {
    HoldReference(mFormat, format);
}

AVertexBuffer::~AVertexBuffer() {
    HoldReference(mFormat, static_cast<AVertexFormat*>(nullptr));
}

// ---------------------------------------------------------------------------
// VertexBuffer

long long VertexBuffer::FloatsFor(AVertexFormat* format, int count, int minFloats) {
    if (format && format->StreamCount() > 1) return 0;
    const long long stride = format && format->Stride() > 0 ? format->Stride() : 0;
    const long long n = count > 0 ? stride * count : 0;
    const long long least = minFloats > 0 ? minFloats : 0;
    return n > least ? n : least;
}

VertexBuffer::VertexBuffer(AVertexFormat* format, int count, int minFloats, const void* data, EResourceUsage usage,
                           EAccessFlags access, EBufferState state, AVirtualDevice* device, bool dual)
    : AVertexBuffer(device, format), mCount(count > 0 ? count : 0), mFloats(FloatsFor(format, count, minFloats)) {
    // The caller's data covers its vertices; the rest up to minFloats is zero.
    Initialize(mFloats * 4, data, FloatsFor(format, count, 0) * 4, usage, access, state, dual);
}

VertexBuffer::VertexBuffer(AVertexFormat* format, int count, int minFloats, const PageHandle& handle,
                           EResourceUsage usage, EAccessFlags access, EBufferState state, AVirtualDevice* device,
                           bool dual)
    : AVertexBuffer(device, format), mCount(count > 0 ? count : 0), mFloats(FloatsFor(format, count, minFloats)) {
    Initialize(0, nullptr, 0, usage, access, state, dual);
    HoldPage(handle);
}

UString* VertexBuffer::InterfaceID() {
    static UString* id = Intern(L"VertexBuffer");
    return id;
}

IBaseInterface* VertexBuffer::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AVertexBuffer::GetInterface(name);
}

// ---------------------------------------------------------------------------
// VertexBufferSet

VertexBufferSet::VertexBufferSet(AVirtualDevice* device, AVertexFormat* format, int streams)
    : AVertexBuffer(device, format), mCapacity(streams > 0 ? streams : 0) {}

VertexBufferSet::~VertexBufferSet() {
    for (int i = 0; i < mStreams.Count(); ++i)
        if (mStreams[i]) mStreams[i]->ReleaseRef();
    mStreams.Clear();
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

int VertexBufferSet::SizeInMemory(EMemoryScope scope) const {
    int bytes = 0;
    for (int i = 0; i < mStreams.Count(); ++i)
        if (mStreams[i]) bytes += mStreams[i]->SizeInMemory(scope);
    return bytes;
}

bool VertexBufferSet::AddStream(AVertexBuffer* buffer) {
    if (!buffer || !mStreams.Append(buffer)) return false;
    buffer->AddRef();
    mNames.Append(nullptr);
    return true;
}

}  // namespace VRX::Devices
