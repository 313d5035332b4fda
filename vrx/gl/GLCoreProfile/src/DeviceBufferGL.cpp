#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"

#include <cstring>
#include <vector>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::ObjModel;

namespace {

constexpr const wchar_t* kTooLarge = L"Create buffer failed. Requested size exceeds max limit.";

}  // namespace

// ---- Shared part

DeviceBufferGL::DeviceBufferGL(AVirtualDevice* device, int kind) : mDevice(device), mKind(kind) {
    if (mDevice) mDevice->AddRef();
}

DeviceBufferGL::~DeviceBufferGL() {
    ReleaseGPUResource();
    if (mDevice) mDevice->ReleaseRef();
}

void* DeviceBufferGL::DeviceObject() const {
    if (!mBuffer) return nullptr;
    mName = mBuffer->Name();
    return &mName;
}

void DeviceBufferGL::SetClientObject(const void* object) {
    GLBufferObject* wrapped = nullptr;
    const std::uint32_t name = object ? *static_cast<const std::uint32_t*>(object) : 0;
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (name != 0)
        wrapped = new GLBufferObject(device ? device->MainContext() : nullptr, static_cast<_GLObjectType>(mKind), name);
    if (wrapped) wrapped->AddRef();
    ReleaseGPUResource();
    mBuffer = wrapped;
}

int DeviceBufferGL::SizeInDeviceMemory() const {
    if (!mBuffer) return 0;
    const long long bytes = OwnerBytes();
    return bytes > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(bytes);
}

void DeviceBufferGL::ReleaseGPUResource() {
    // Only what this buffer counted is taken away: client buffers count nothing.
    if (mCounted) ObjModel::mMemoryMonitor.ReduceFromDeviceMemory(mCounted);
    mCounted = 0;
    if (mBuffer) mBuffer->ReleaseRef();
    mBuffer = nullptr;
}

bool DeviceBufferGL::MakeBuffer(const void* data) {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    const long long bytes = OwnerBytes();
    if (!device || bytes <= 0) return false;
    if (bytes > static_cast<long long>(mDevice->Caps().MaxBufferSize())) {
        Sys::Warning(kTooLarge);
        return false;
    }
    auto* buffer = new GLBufferObject(device->MainContext(), static_cast<_GLObjectType>(mKind), static_cast<long>(bytes),
                                      UsageHint(), data);
    buffer->AddRef();
    // A second initialisation replaces the buffer: its size leaves the total
    // before the new one is added.
    ReleaseGPUResource();
    mBuffer = buffer;
    if (!IsClientBuffer()) {
        mCounted = static_cast<unsigned long>(SizeInDeviceMemory());
        ObjModel::mMemoryMonitor.AddToDeviceMemory(mCounted);
    }
    return true;
}

bool DeviceBufferGL::Update(int first, int count, void* data, bool discard) {
    if (first < 0 || count < 0 || !data) return false;
    const long long element = ElementBytes();
    if (element * (static_cast<long long>(first) + count) > OwnerBytes()) return false;
    if (!mBuffer) return false;
    if (count == 0) return true;
    mBuffer->Bind();
    const bool ok = mBuffer->UpdateSubData(static_cast<long>(first * element), static_cast<long>(count * element),
                                           data, discard);
    if (IDeviceResource* owner = OwnerResource()) owner->FrameStamp(Sys::FrameStamp());
    return ok;
}

void* DeviceBufferGL::MapDeviceBuffer(EAccessFlags mode, unsigned first, unsigned count) {
    if (!mBuffer) return nullptr;
    mBuffer->Bind();
    const unsigned int target = mBuffer->Target();
    const long long size = OwnerBytes();
    const long long element = ElementBytes();
    unsigned int access = 0;
    switch (mode) {
        case 1: access = GL_MAP_READ_BIT; break;
        case 2: access = mKind == EGLIndexBuffer ? 0x22u : 0x2u; break;
        case 3: access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT; break;
        case 4: {
            glBufferData(target, size, nullptr, GL_DYNAMIC_DRAW);
            return WholeMapping(glMapBuffer(target, GL_WRITE_ONLY));
        }
        case 5: access = 0x26u; break;
        default: return nullptr;
    }
    if (count == 0) return WholeMapping(mBuffer->Map(0, static_cast<long>(size), access));
    // A range past the buffer's end is refused before GL sees it.
    const long long offset = static_cast<long long>(first) * element;
    const long long length = static_cast<long long>(count) * element;
    if (offset + length > size) return nullptr;
    return mBuffer->Map(static_cast<long>(offset), static_cast<long>(length), access);
}

void DeviceBufferGL::UnMapDeviceBuffer() {
    mUnmapped = false;
    if (!mBuffer) return;
    mBuffer->Bind();
    mUnmapped = glUnmapBuffer(mBuffer->Target()) == GL_TRUE;
}

// ---- Index buffers

IndexDeviceBufferGL::IndexDeviceBufferGL(AVirtualDevice* device, AIndexBuffer* owner, bool sixteenBitSource,
                                         const void* data)
    : DeviceBufferGL(device, EGLIndexBuffer), mOwner(owner) {
    Initialize(sixteenBitSource, data);
}

long long IndexDeviceBufferGL::OwnerBytes() const {
    return mOwner ? static_cast<long long>(mOwner->ElementSizeBytes()) * mOwner->ElementCount() : 0;
}

long long IndexDeviceBufferGL::ElementBytes() const { return mOwner ? mOwner->ElementSizeBytes() : 0; }

bool IndexDeviceBufferGL::IsClientBuffer() const { return mOwner && mOwner->BufferState() == kBufferStateClient; }

unsigned int IndexDeviceBufferGL::UsageHint() const {
    return mOwner && (mOwner->Usage() == 1 || mOwner->Usage() == 3) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

bool IndexDeviceBufferGL::Initialize(bool sixteenBitSource, const void* data) {
    if (!mDevice || !mOwner || mOwner->ElementCount() < 1) return false;
    mOwner->State(4);
    mOwner->BufferState(kBufferStateDevice);
    if (OwnerBytes() > static_cast<long long>(mDevice->Caps().MaxBufferSize())) {
        Sys::Warning(kTooLarge);
        return false;
    }
    const int count = mOwner->ElementCount();
    std::vector<unsigned char> converted;
    const void* source = data;
    if (data && sixteenBitSource != (mOwner->ElementSizeBytes() == 2)) {
        converted.resize(static_cast<size_t>(OwnerBytes()));
        if (mOwner->ElementSizeBytes() == 2) {
            const auto* in = static_cast<const std::uint32_t*>(data);
            auto* out = reinterpret_cast<std::uint16_t*>(converted.data());
            for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint16_t>(in[i]);
        } else {
            const auto* in = static_cast<const std::uint16_t*>(data);
            auto* out = reinterpret_cast<std::uint32_t*>(converted.data());
            for (int i = 0; i < count; ++i) out[i] = in[i];
        }
        source = converted.data();
    }
    return MakeBuffer(source);
}

ADeviceBuffer* IndexDeviceBufferGL::Clone() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device || !mBuffer || !mOwner) return nullptr;
    device->MakeThreadContextCurrent();
    // The source is read, whatever access its owner writes with.
    void* contents = MapDeviceBuffer(1, 0, 0);
    if (!contents) return nullptr;
    auto* copy = new IndexDeviceBufferGL(mDevice, mOwner, mOwner->ElementSizeBytes() == 2, contents);
    UnMapDeviceBuffer();
    return copy;
}

// ---- Vertex buffers

VertexDeviceBufferGL::VertexDeviceBufferGL(AVirtualDevice* device, VertexBuffer* owner, const void* data)
    : DeviceBufferGL(device, EGLVertexBuffer), mOwner(owner) {
    Initialize(data);
}

VertexDeviceBufferGL::~VertexDeviceBufferGL() {
    GLContext* current = GLContext::GetCurrentContext();
    GLContext* context = mBuffer ? mBuffer->Context() : nullptr;
    const bool switchContext = context && (!current || (current != context && !current->IsSharedWith(context)));
    if (switchContext) context->MakeContextCurrent(nullptr, nullptr, nullptr);
    ReleaseGPUResource();
    if (switchContext && current) current->MakeContextCurrent(current->CurrentDrawable(), nullptr, nullptr);
}

long long VertexDeviceBufferGL::OwnerBytes() const {
    return mOwner ? static_cast<long long>(mOwner->CapacityInFloats(0)) * 4 : 0;
}

bool VertexDeviceBufferGL::IsClientBuffer() const { return mOwner && mOwner->BufferState() == kBufferStateClient; }

unsigned int VertexDeviceBufferGL::UsageHint() const {
    if (!mOwner) return GL_STATIC_DRAW;
    const int usage = mOwner->Usage();
    return usage == 1 || usage == 3 || (usage & 0x20) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

void* VertexDeviceBufferGL::WholeMapping(void* pointer) {
    if (!mOwner) return pointer;
    mOwner->MappedBuffer(pointer);
    return mOwner->MappedBuffer();
}

bool VertexDeviceBufferGL::Initialize(const void* data) {
    if (!mDevice || !mOwner) return false;
    mOwner->State(mOwner->State() | 4);
    mOwner->BufferState(kBufferStateDevice);
    if (OwnerBytes() > static_cast<long long>(mDevice->Caps().MaxBufferSize())) {
        Sys::Warning(kTooLarge);
        return false;
    }
    if (!MakeBuffer(data)) return false;
    NeedBinding(true);
    return true;
}

ADeviceBuffer* VertexDeviceBufferGL::Clone() {
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device || !mBuffer || !mOwner) return nullptr;
    device->MakeThreadContextCurrent();
    void* saved = mOwner->MappedBuffer();
    void* contents = MapDeviceBuffer(1, 0, 0);
    if (!contents) return nullptr;
    auto* copy = new VertexDeviceBufferGL(mDevice, mOwner, contents);
    UnMapDeviceBuffer();
    mOwner->MappedBuffer(saved);
    return copy;
}

}  // namespace VRX::Devices
