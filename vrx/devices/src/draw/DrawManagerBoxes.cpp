// Box drawing: axis-aligned boxes drawn as unit cubes that a world matrix
// stretches over the box, filled or as their twelve edges.

#include "OverlaySupport.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/SolidEffect.h"
#include "vrx/devices/effects/StockEffectNames.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;

namespace {

constexpr EVertexFormat kFilledFormat = 0x10003;  // position, normal, texture coordinate 0
constexpr EVertexFormat kWireFormat = 3;           // position, normal

// Six faces of two triangles: x, y, z, nx, ny, nz, u, v.
// clang-format off
constexpr float kFilledCube[36 * 8] = {
    // +x
    1,0,1, 1,0,0, 0,0,  1,0,0, 1,0,0, 0,1,  1,1,1, 1,0,0, 1,0,
    1,1,1, 1,0,0, 1,0,  1,0,0, 1,0,0, 0,1,  1,1,0, 1,0,0, 1,1,
    // -y
    0,0,1, 0,-1,0, 0,0,  0,0,0, 0,-1,0, 0,1,  1,0,1, 0,-1,0, 1,0,
    1,0,1, 0,-1,0, 1,0,  0,0,0, 0,-1,0, 0,1,  1,0,0, 0,-1,0, 1,1,
    // -x
    0,1,1, -1,0,0, 0,0,  0,1,0, -1,0,0, 0,1,  0,0,1, -1,0,0, 1,0,
    0,0,1, -1,0,0, 1,0,  0,1,0, -1,0,0, 0,1,  0,0,0, -1,0,0, 1,1,
    // +y
    1,1,1, 0,1,0, 0,0,  1,1,0, 0,1,0, 0,1,  0,1,1, 0,1,0, 1,0,
    0,1,1, 0,1,0, 1,0,  1,1,0, 0,1,0, 0,1,  0,1,0, 0,1,0, 1,1,
    // +z
    1,1,1, 0,0,1, 0,0,  0,1,1, 0,0,1, 0,1,  1,0,1, 0,0,1, 1,0,
    1,0,1, 0,0,1, 1,0,  0,1,1, 0,0,1, 0,1,  0,0,1, 0,0,1, 1,1,
    // -z
    0,1,0, 0,0,-1, 0,0,  1,1,0, 0,0,-1, 0,1,  0,0,0, 0,0,-1, 1,0,
    0,0,0, 0,0,-1, 1,0,  1,1,0, 0,0,-1, 0,1,  1,0,0, 0,0,-1, 1,1,
};
// Twelve edges as vertex pairs: x, y, z, nx, ny, nz.
constexpr float kWireCube[24 * 6] = {
    // bottom square
    0,0,0, 0,0,1,  0,0,1, 0,0,1,   0,0,1, 0,0,1,  1,0,1, 0,0,1,
    1,0,1, 0,0,1,  1,0,0, 0,0,1,   1,0,0, 0,0,1,  0,0,0, 0,0,1,
    // top square
    0,1,0, 0,0,1,  0,1,1, 0,0,1,   0,1,1, 0,0,1,  1,1,1, 0,0,1,
    1,1,1, 0,0,1,  1,1,0, 0,0,1,   1,1,0, 0,0,1,  0,1,0, 0,0,1,
    // uprights
    0,0,0, 0,0,1,  0,1,0, 0,0,1,   0,0,1, 0,0,1,  0,1,1, 0,0,1,
    1,0,1, 0,0,1,  1,1,1, 0,0,1,   1,0,0, 0,0,1,  1,1,0, 0,0,1,
};
// clang-format on

SimpleMesh* MakeCube(AVirtualDevice* device, EVertexFormat code, const float* vertices, int count,
                     EPrimitiveType type) {
    ACacheManager* system = Sys::Caches();
    AVertexFormat* format = system && system->Formats() ? system->Formats()->Acquire(code) : nullptr;
    ACacheManager* owner = device ? static_cast<ACacheManager*>(device->CacheManager()) : system;
    BufferCache* buffers = owner ? owner->Buffers() : nullptr;
    return Overlay::MakeMesh(buffers, format, vertices, count, true, type,
                             device ? kBufferStateDevice : kBufferStateSystem, false);
}

// Fills an empty slot with a new geometry (one reference kept).
template <class Make>
void FillSlot(VRX::Objects::ARefCounted*& slot, Make make) {
    if (slot) return;
    if (IRenderGeom* made = make()) {
        made->AddRef();
        slot = made;
    }
}

}  // namespace

SimpleMesh* DrawManager::CreateFilledBox(AVirtualDevice* device) {
    return MakeCube(device, kFilledFormat, kFilledCube, 36, static_cast<EPrimitiveType>(4));
}

SimpleMesh* DrawManager::CreateWireFrameBox(AVirtualDevice* device) {
    return MakeCube(device, kWireFormat, kWireCube, 24, static_cast<EPrimitiveType>(2));
}

IRenderGeom* DrawManager::GetBoxData(AVirtualDevice* device, bool filled) {
    if (!device) return nullptr;
    _SDeviceStateSettings& slots = device->Settings();
    std::lock_guard<std::mutex> lock(Overlay::SlotMutex());
    FillSlot(slots.mWireBoxMesh, [&]() { return CreateWireFrameBox(device); });
    FillSlot(slots.mFilledBoxMesh, [&]() { return CreateFilledBox(device); });
    return dynamic_cast<IRenderGeom*>(filled ? slots.mFilledBoxMesh : slots.mWireBoxMesh);
}

void DrawManager::DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld) {
    if (box.mMin.x == SBox3::mInfinity.x && box.mMax.x == -SBox3::mInfinity.x) return;
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return;
    SharedMatrix* world = context.CurrentWorldMatrix();
    const ADevMatrix saved = world ? world->Matrix() : ADevMatrix();
    AutoPtr<IRenderGeom> previous(context.CurrentRenderGeom());

    // The unit cube stretched over the box, then carried into world space.
    ADevMatrix& s = *mScratchMatrix;
    s = ADevMatrix();
    const float lo[3] = {static_cast<float>(box.mMin.x), static_cast<float>(box.mMin.y),
                         static_cast<float>(box.mMin.z)};
    const float hi[3] = {static_cast<float>(box.mMax.x), static_cast<float>(box.mMax.y),
                         static_cast<float>(box.mMax.z)};
    for (int i = 0; i < 3; ++i) {
        s(i, i) = hi[i] - lo[i];
        s(3, i) = lo[i];
    }
    if (applyWorld) s = ADevMatrix::Multiply(s, saved);
    AutoPtr<SharedMatrix> placed(new SharedMatrix(s));
    context.Invalidate(ADrawContext::kChangeWorld);
    context.SetWorldMatrix(placed.Get());

    IRenderGeom* cube = GetBoxData(device, filled);
    if (cube) {
        context.RenderGeom(cube);
        context.SetBit(2);
        StdDraw(context);
    }
    // The values go back; the process-wide identity is never written.
    SharedMatrix* now = context.CurrentWorldMatrix();
    if (now && now != SharedMatrix::Identity()) now->Matrix() = saved;
    if (previous) {
        context.RenderGeom(previous.Get());
        context.SetBit(2);
    }
    device->FinishCommands(0);
}

void DrawManager::DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld,
                          const EffectInstance& instance) {
    EffectInstance* previous = context.mOverrideEffectInstance;
    context.Invalidate(ADrawContext::kChangeEffectInstance);
    context.mOverrideEffectInstance = const_cast<EffectInstance*>(&instance);
    DrawBox(context, box, filled, applyWorld);
    context.Invalidate(ADrawContext::kChangeEffectInstance);
    context.mOverrideEffectInstance = previous;
}

void DrawManager::DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld, const vec4<float>& color) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return;
    static VRX::Objects::UString* const kName = VRX::Objects::Intern(L"DrawBoxSolidTex");
    AutoPtr<EffectInstance> instance =
        Overlay::AcquireStockInstance(*device, StockEffectNames::Solid(), kName, Overlay::kBoxInstance);
    if (!instance) return;
    if (auto* solid = dynamic_cast<SolidEffectInstance*>(instance.Get())) {
        solid->Color({color.x, color.y, color.z});
        solid->Opacity(color.w);
    }
    DrawBox(context, box, filled, applyWorld, *instance);
}

}  // namespace VRX::Devices
