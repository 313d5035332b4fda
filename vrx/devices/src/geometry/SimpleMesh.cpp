#include "vrx/devices/geometry/SimpleMesh.h"

#include <mutex>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/GeometryHelper.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::ObjModel;
using VRX::Objects::SharedMatrix;
using VRX::Objects::UString;

namespace {

VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex>& SpinPool() {
    static VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::SpinMutex> pool;
    return pool;
}
VRX::Objects::Threads::MutexPool<std::recursive_mutex>& SlowPool() {
    static VRX::Objects::Threads::MutexPool<std::recursive_mutex> pool;
    return pool;
}

template <class T>
void Hold(T*& slot, T* value) {
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->ReleaseRef();
}

// The stored device-memory pressure, recomputed when it looks unset.
float GpuPressure() {
    auto& monitor = ObjModel::mMemoryMonitor;
    if (monitor.DeviceMemoryPressure() < 1e-6f) monitor.UpdateDeviceMemoryPressure();
    return monitor.DeviceMemoryPressure();
}

constexpr short kInUse = 0x100;

}  // namespace

// ---------------------------------------------------------------------------
// IConsolidateableGeom

UString* IConsolidateableGeom::InterfaceID() {
    static UString* id = Intern(L"IConsolidateableGeom");
    return id;
}

IBaseInterface* IConsolidateableGeom::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IRenderGeom::GetInterface(name);
}

// ---------------------------------------------------------------------------
// SimpleMesh

SimpleMesh::SimpleMesh() = default;

SimpleMesh::SimpleMesh(EPrimitiveType type, AVertexBuffer* vertices, AIndexBuffer* indices,
                       const VRX::Objects::Box3* box) {
    Hold(mpVertexBuffer, vertices);
    IndexBuffer(indices);
    PrimitiveType(type);
    if (box) mModelBox = *box;
    else if (mpVertexBuffer) mpVertexBuffer->ComputeBoundingBox(mModelBox);
}

SimpleMesh::SimpleMesh(SimpleMesh& source) : IConsolidateableGeom(), NetObjectCountImpl<SimpleMesh>() {
    AutoPtr<AVertexBuffer> vb = source.SafeVertexBuffer();
    AutoPtr<AIndexBuffer> ib = source.SafeIndexBuffer();
    if (vb) {
        auto* copy = static_cast<AVertexBuffer*>(vb->Clone());
        Hold(mpVertexBuffer, copy);
    }
    if (ib) {
        auto* copy = static_cast<AIndexBuffer*>(ib->Clone());
        Hold(mpIndexBuffer, copy);
    }
    mPrimitiveType = source.mPrimitiveType;
    RecomputeCount();
    mModelBox = source.mModelBox;
    mName = source.mName;
}

SimpleMesh::~SimpleMesh() {
    ReleaseAttachments();
    delete mpSupplement;
    if (mpIndexBuffer) mpIndexBuffer->ReleaseRef();
    if (mpVertexBuffer) mpVertexBuffer->ReleaseRef();
}

UString* SimpleMesh::InterfaceID() {
    static UString* id = Intern(L"SimpleMesh");
    return id;
}

IBaseInterface* SimpleMesh::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IConsolidateableGeom::GetInterface(name);
}

void SimpleMesh::RecomputeCount() {
    // Draws may swap in device copies meanwhile: count from held references.
    int n = 0;
    if (AutoPtr<AIndexBuffer> ib = SafeIndexBuffer()) n = ib->ElementCount();
    else if (AutoPtr<AVertexBuffer> vb = SafeVertexBuffer()) n = vb->VertexCount();
    mPrimitiveCount.store(PrimitiveCountOf(mPrimitiveType, n), std::memory_order_relaxed);
}

void SimpleMesh::PrimitiveType(EPrimitiveType type) {
    const int t = type & 0xfff;
    if (t == 6 || t == 7) {
        Sys::Error(L"Illegal PrimitiveType used with SimpleMesh");
        return;
    }
    mPrimitiveType = type;
    RecomputeCount();
}

void SimpleMesh::VertexBuffer(AVertexBuffer* buffer) {
    {
        std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
        if (buffer == mpVertexBuffer) return;
        Hold(mpVertexBuffer, buffer);
        delete mpSupplement;
        mpSupplement = nullptr;
    }
    // The type stays; only the count follows the new buffer (draws read the
    // type meanwhile).
    RecomputeCount();
}

void SimpleMesh::IndexBuffer(AIndexBuffer* buffer) {
    {
        std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
        if (buffer == mpIndexBuffer) return;
        Hold(mpIndexBuffer, buffer);
    }
    RecomputeCount();
}

AutoPtr<AVertexBuffer> SimpleMesh::SafeVertexBuffer() {
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
    return AutoPtr<AVertexBuffer>(mpVertexBuffer);
}

AutoPtr<AIndexBuffer> SimpleMesh::SafeIndexBuffer() {
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
    return AutoPtr<AIndexBuffer>(mpIndexBuffer);
}

int SimpleMesh::VertexCount() {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    return vb ? vb->VertexCount() : 0;
}

AVertexFormat* SimpleMesh::VertexFormat() {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    return vb ? vb->Format() : nullptr;
}

int SimpleMesh::SizeInMemory(EMemoryScope scope) {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    AutoPtr<AIndexBuffer> ib = SafeIndexBuffer();
    return (vb ? vb->SizeInMemory(scope) : 0) + (ib ? ib->SizeInMemory(scope) : 0);
}

void SimpleMesh::StampSubResource(int, int frame) {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    AutoPtr<AIndexBuffer> ib = SafeIndexBuffer();
    if (vb) vb->FrameStamp(frame);
    if (ib) ib->FrameStamp(frame);
}

const VRX::Objects::Box3& SimpleMesh::ModelBox() {
    if (mModelBox.IsEmpty()) {
        AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
        if (vb) vb->ComputeBoundingBox(mModelBox);
    }
    return mModelBox;
}

void SimpleMesh::ModelBox(const VRX::Objects::Box3& box) {
    if (&box != &mModelBox) mModelBox = box;
}

SimpleMesh* SimpleMesh::Clone() { return new SimpleMesh(*this); }

bool SimpleMesh::IntersectTest(VRX::Objects::Ray<float>*, VRX::Objects::_Range*) {
    Sys::Warning(L"not implemented");
    return false;
}

bool SimpleMesh::DrawGeometry(ADrawContext& context, int start, int count) {
    if (count < 1) count = PrimitiveCount() - start;
    // Nothing is drawn for no primitives or a start past them.
    if (count < 1 || start < 0 || !context.VirtualDevice()) return false;
    return context.VirtualDevice()->Draw(mPrimitiveType, start, count);
}

bool SimpleMesh::Draw(ADrawContext& context, int, int start, int count) {
    const bool unlocked = context.mSingleThreadedDevice && !context.mParallel;
    AVertexBuffer* vb = nullptr;
    AIndexBuffer* ib = nullptr;
    auto take = [&] {
        vb = mpVertexBuffer;
        ib = mpIndexBuffer;
        if (vb) vb->AddRef();
        if (ib) ib->AddRef();
    };
    if (unlocked) take();
    else {
        std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
        take();
    }
    auto release = [&] {
        if (vb) vb->ReleaseRef();
        if (ib) ib->ReleaseRef();
    };
    if (!vb) {
        release();
        return false;
    }
    AVirtualDevice* device = context.VirtualDevice();
    bool onDevice = vb->IsHwBuffer() && (!ib || ib->IsHwBuffer());
    bool fallback = false;
    if (!onDevice) {
        if (!(vb->ResourceState() & 0x80) && device && GpuPressure() < ObjModel::mThresholdForHighGPUMemoryPressure) {
            // Move the buffers to the device; the references follow.
            auto moveIndices = [&] {
                if (ib && !ib->IsHwBuffer()) {
                    if (AIndexBuffer* moved = ib->ToDeviceBuffer(device)) {
                        if (moved != mpIndexBuffer) Hold(mpIndexBuffer, moved);
                        ib->ReleaseRef();
                        ib = moved;
                    }
                }
            };
            if (unlocked) {
                AVertexBuffer* moved = vb->ToDeviceBuffer(device);
                if (!moved) {
                    release();
                    return false;
                }
                if (moved != mpVertexBuffer) Hold(mpVertexBuffer, moved);
                vb->ReleaseRef();
                vb = moved;
                moveIndices();
            } else {
                std::lock_guard<std::recursive_mutex> slow(SlowPool().Mutex(this));
                AVertexBuffer* moved = vb->ToDeviceBuffer(device);
                if (!moved) {
                    release();
                    return false;
                }
                std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
                if (moved != mpVertexBuffer) Hold(mpVertexBuffer, moved);
                vb->ReleaseRef();
                vb = moved;
                moveIndices();
            }
        } else {
            fallback = true;
        }
    }
    // Mark both in use; only the draw that set the bit clears it.
    const bool vbWasInUse = vb->MarkResourceState(kInUse, true);
    const bool ibWasInUse = ib && ib->MarkResourceState(kInUse, true);

    bool drawn = false;
    if (!fallback) {
        bool active = vb->Activate(context);
        if (active && device) {
            device->Indices(nullptr);
            if (ib) active = ib->Activate(context);
        }
        if (active) drawn = DrawGeometry(context, start, count);
        else fallback = true;
    }
    if (fallback && Sys::mImmediateDrawHandler) {
        SharedMatrix* world = context.CurrentWorldMatrix();
        if (!world) world = SharedMatrix::Identity();
        drawn = Sys::mImmediateDrawHandler->Draw(context, this, world);
    }
    if (!vbWasInUse) vb->MarkResourceState(kInUse, false);
    if (ib && !ibWasInUse) ib->MarkResourceState(kInUse, false);
    release();
    return drawn;
}

bool SimpleMesh::ComputeMissingVertexData(AVertexFormat* required, int) {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    if (!vb) return false;
    if (!MeshSupplement::HasRequiredData(vb->Format(), required)) return true;
    std::lock_guard<std::recursive_mutex> slow(SlowPool().Mutex(this));
    if (!mpSupplement || mSupplementStamp != vb->BufferUpdateTimeStamp()) {
        delete mpSupplement;
        mpSupplement = new MeshSupplement();
        mSupplementStamp = vb->BufferUpdateTimeStamp();
    }
    AVertexBuffer* buffer = vb.Get();
    AutoPtr<AIndexBuffer> ib = SafeIndexBuffer();
    const bool ok = mpSupplement->ComputeMissingData(&buffer, required, ib.Get(), mPrimitiveType, false, false);
    if (buffer && buffer != vb.Get()) {
        std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(SpinPool().Mutex(this));
        buffer->InstancedBuffer(dynamic_cast<IBuffer*>(vb->InstancedBuffer()));
        Hold(mpVertexBuffer, buffer);
    }
    return ok;
}

bool SimpleMesh::ConvertPrimitiveType(EPrimitiveType target) {
    if (IRenderGeom::ConvertPrimitiveType(target)) return true;
    if (target != 14 || (mPrimitiveType & 0xfff) != 5) return true;
    const int triangles = PrimitiveCount();
    // No strip conversion without triangles.
    if (triangles < 1) return true;
    unsigned int* none = nullptr;
    int size = 0;
    GeometryHelper::CreateIndices(none, size, static_cast<const unsigned int*>(nullptr), 0, triangles,
                                  static_cast<EPrimitiveType>(5));
    AVirtualDevice* device = mpVertexBuffer ? mpVertexBuffer->BoundDevice() : nullptr;
    ACacheManager* manager = device ? device->RealDevice()->CacheManager() : Sys::Caches();
    BufferCache* cache = manager ? dynamic_cast<BufferCache*>(manager->Buffers()) : nullptr;
    if (!cache) return true;
    AutoPtr<AIndexBuffer> list(cache->Acquire(size, 1, false, nullptr, 0, 1, kBufferStateSystem, true));
    if (!list || list->ElementCount() != size) return true;
    auto* out = static_cast<unsigned int*>(list->Map(2, 0, 0, kBufferStateTemporary));
    if (out) {
        AutoPtr<AIndexBuffer> source = SafeIndexBuffer();
        if (source) {
            const void* in = source->Map(1, 0, 0, kBufferStateTemporary);
            // The strip must hold triangles + 2 indices to be read.
            if (in && source->ElementCount() >= triangles + 2) {
                if (source->ElementSizeBytes() == 2)
                    GeometryHelper::CreateIndices(out, size, static_cast<const unsigned short*>(in), 0, triangles,
                                                  static_cast<EPrimitiveType>(5));
                else
                    GeometryHelper::CreateIndices(out, size, static_cast<const unsigned int*>(in), 0, triangles,
                                                  static_cast<EPrimitiveType>(5));
            }
            source->UnMap(0, 0);
        } else {
            GeometryHelper::CreateIndices(out, size, static_cast<const unsigned int*>(nullptr), 0, triangles,
                                          static_cast<EPrimitiveType>(5));
        }
    }
    list->UnMap(0, 0);
    if (!out) return true;
    IndexBuffer(list.Get());
    PrimitiveType(static_cast<EPrimitiveType>(14));
    return true;
}

bool SimpleMesh::GetTextureDomain(vec3<float>& min, vec3<float>& max) {
    AutoPtr<AVertexBuffer> vb = SafeVertexBuffer();
    if (!vb || vb->VertexCount() <= 0 || !vb->Format()) {
        min = {0, 0, 0};
        max = {1, 1, 1};
        return false;
    }
    AVertexFormat* format = vb->Format();
    const int field = format->IndexOf(2);
    if (field < 0) return false;
    const VertexField& f = format->Field(field);
    const int stream = vb->StreamIndex(2);
    const int stride = vb->Stride(stream);
    const int components = f.SizeInMemory() / 4;
    const float* data = vb->Map(stream, 1, 0, 0, kBufferStateTemporary);
    if (!data || stride < 1 || components < 1 || f.mOffset + std::min(components, 3) > stride) {
        vb->UnMap(stream, 0, 0);
        min = {0, 0, 0};
        max = {512, 512, 512};
        return false;
    }
    const int n = std::min(components, 3);
    // Steps by the sub-buffer's own stride.
    const float* v = data + f.mOffset;
    min.x = max.x = v[0];
    if (n >= 2) min.y = max.y = v[1];
    else min.y = 0, max.y = 1;
    if (n >= 3) min.z = v[2], max.z = 1;
    else min.z = 0, max.z = 1;
    for (int i = 1; i < vb->VertexCount(); ++i) {
        const float* p = data + static_cast<long long>(i) * stride + f.mOffset;
        min.x = std::min(min.x, p[0]);
        max.x = std::max(max.x, p[0]);
        if (n >= 2) min.y = std::min(min.y, p[1]), max.y = std::max(max.y, p[1]);
        if (n >= 3) min.z = std::min(min.z, p[2]), max.z = std::max(max.z, p[2]);
    }
    vb->UnMap(stream, 0, 0);
    return false;
}

}  // namespace VRX::Devices
