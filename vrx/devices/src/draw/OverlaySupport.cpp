#include "OverlaySupport.h"

#include <vector>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices::Overlay {

using VRX::Objects::AutoPtr;
using VRX::Objects::Intern;
using VRX::Objects::UString;

std::mutex& SlotMutex() {
    static std::mutex mutex;
    return mutex;
}

SimpleMesh* MakeMesh(BufferCache* buffers, AVertexFormat* format, const float* vertices, int count, bool indexed,
                     EPrimitiveType type, EBufferState state, bool dual) {
    if (!buffers || !format) return nullptr;
    AutoPtr<VertexBuffer> vb(buffers->Acquire(format, count, 0, vertices, 0, 0, state, dual));
    if (!vb || vb->VertexCount() != count) return nullptr;
    AutoPtr<AIndexBuffer> ib;
    if (indexed) {
        std::vector<unsigned short> indices(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) indices[static_cast<size_t>(i)] = static_cast<unsigned short>(i);
        ib = buffers->Acquire(count, 0, true, indices.data(), 0, 0, state, false);
        if (!ib || ib->ElementCount() != count) return nullptr;
    }
    return new SimpleMesh(type, vb.Get(), ib.Get(), nullptr);
}

AutoPtr<EffectInstance> AcquireStockInstance(AVirtualDevice& device, UString* effectName, UString* name,
                                             EStockInstance slot) {
    DevCacheManager* caches = device.CacheManager();
    EffectCache* effects = caches ? caches->Effects() : nullptr;
    EffectInstanceCache* instances = caches ? caches->EffectInstances() : nullptr;
    if (!instances) return AutoPtr<EffectInstance>();
    IRenderEffect* effect = effects ? effects->Acquire(effectName, &device) : nullptr;
    std::lock_guard<std::mutex> lock(SlotMutex());
    AutoPtr<EffectInstance> instance = instances->Acquire(name);
    if (instance || !effect) return instance;
    AutoPtr<EffectInstance> made(effect->NewInstance());
    if (!made) return made;
    made->Name(name);
    instances->InternalAdd(made.Get());
    instance = instances->Acquire(name);
    // The cache does not own its entries: the device keeps the shared
    // instance so that later draws find it.
    if (instance) {
        VRX::Objects::ARefCounted*& kept = device.Settings().mStockInstances[slot];
        instance->AddRef();
        if (kept) kept->ReleaseRef();
        kept = instance.Get();
    }
    return instance;
}

StateSwitch::StateSwitch(AVirtualDevice& device, bool on, bool blendOver) : mDevice(device), mOn(on) {
    if (!mOn) return;
    static UString* const kBlendOff = Intern(L"BlendOff");
    static UString* const kBlendOver = Intern(L"BlendOver");
    static UString* const kFillNoCull = Intern(L"FillNoCull");
    static UString* const kZOff = Intern(L"ZOff");
    mDevice.PushBlendState();
    mDevice.PushRasterizerState();
    mDevice.PushDepthStencilState();
    if (auto* blend = dynamic_cast<ABlendState*>(AcquireRenderState(&mDevice, blendOver ? kBlendOver : kBlendOff)))
        mDevice.BlendState(blend, false);
    if (auto* raster = dynamic_cast<ARasterizerState*>(AcquireRenderState(&mDevice, kFillNoCull)))
        mDevice.RasterizerState(raster, false);
    if (auto* depth = dynamic_cast<ADepthStencilState*>(AcquireRenderState(&mDevice, kZOff)))
        mDevice.DepthStencilState(depth, false);
}

StateSwitch::~StateSwitch() {
    if (!mOn) return;
    mDevice.PopBlendState(false);
    mDevice.PopRasterizerState(false);
    mDevice.PopDepthStencilState(false);
}

}  // namespace VRX::Devices::Overlay
