#include "vrx/devices/states/StateCaches.h"

#include "vrx/devices/states/StockStates.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using namespace VRX::Objects;

// ---------------------------------------------------------------------------
// RenderStateCache

void RenderStateCache::AddDefaults() {
    AddStockRenderStates(*this, mDevice);
}

int RenderStateCache::IndexOf(UString* name) const {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i)
        if (mList[i] && mList[i]->Name() == name) return i;
    return -1;
}

IDeviceState* RenderStateCache::Acquire(UString* name) {
    Threads::Lock lock(mMutex);
    const int slot = IndexOf(name);
    if (slot < 0) {
        ObjModel::Error(L"does not exist");
        return nullptr;
    }
    return static_cast<IDeviceState*>(mList[slot]);
}

namespace {

// Slot of the first cached state of the given state's type that the given
// state is value-equal to, or -1.
template <class S, class List>
int FirstEqual(const List& list, const S* state, int type) {
    for (int i = 0; i < list.Count(); ++i) {
        auto* cached = static_cast<IDeviceState*>(list[i]);
        if (cached && cached->DeviceStateType() == type && state->ValueEquals(static_cast<S*>(cached)))
            return i;
    }
    return -1;
}

}  // namespace

int RenderStateCache::IndexOf(IDeviceState* state) const {
    if (!state) return -1;
    Threads::Lock lock(mMutex);
    switch (const int type = state->DeviceStateType()) {
        case eRasterizerStateType:
            return FirstEqual(mList, static_cast<ARasterizerState*>(state), type);
        case eDepthStencilStateType:
            return FirstEqual(mList, static_cast<ADepthStencilState*>(state), type);
        case eBlendStateType:
            return FirstEqual(mList, static_cast<ABlendState*>(state), type);
        default:
            return -1;
    }
}

IDeviceState* RenderStateCache::Acquire(IDeviceState* state) {
    if (!state) return nullptr;
    Threads::Lock lock(mMutex);
    const int type = state->DeviceStateType();
    if (type == eSamplerStateType) {
        Sys::Warning(L"Sampler states object should go to SamplerStateCache");
        return nullptr;
    }
    if (type != eRasterizerStateType && type != eDepthStencilStateType && type != eBlendStateType) {
        Sys::Warning(L"Invalid input");
        return nullptr;
    }
    const int slot = IndexOf(state);
    if (slot >= 0) return static_cast<IDeviceState*>(mList[slot]);
    IDeviceState* copy = nullptr;
    switch (type) {
        case eRasterizerStateType:
            copy = new ARasterizerState(*static_cast<ARasterizerState*>(state));
            break;
        case eDepthStencilStateType:
            copy = new ADepthStencilState(*static_cast<ADepthStencilState*>(state));
            break;
        default:
            copy = new ABlendState(*static_cast<ABlendState*>(state));
            break;
    }
    copy->Name(state->Name());
    copy->AddRef();
    const bool added = InternalAdd(copy);
    copy->ReleaseRef();
    return added ? copy : nullptr;
}

// ---------------------------------------------------------------------------
// SamplerStateCache

void SamplerStateCache::AddDefaults() {
    AddStockSamplerStates(*this);
}

ASamplerState* SamplerStateCache::Acquire(UString* name) {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        auto* s = static_cast<ASamplerState*>(static_cast<IDeviceState*>(mList[i]));
        if (s && s->Name() == name) {
            s->VirtualDevice(mDevice);
            return s;
        }
    }
    return nullptr;
}

ASamplerState* SamplerStateCache::Acquire(ETextureFilter filter, ETextureAddress address) {
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        auto* s = static_cast<ASamplerState*>(static_cast<IDeviceState*>(mList[i]));
        if (s && s->Filters == filter && s->AddressU == address && s->AddressV == address &&
            s->AddressW == address) {
            s->VirtualDevice(mDevice);
            return s;
        }
    }
    auto* s = new ASamplerState(mDevice);
    s->AddressU = s->AddressV = s->AddressW = address;
    s->Filters = filter;
    s->AddRef();
    const bool added = InternalAdd(s);
    s->ReleaseRef();
    return added ? s : nullptr;
}

ASamplerState* SamplerStateCache::Acquire(ASamplerState* state) {
    if (!state) return nullptr;
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mList.Count(); ++i) {
        auto* s = static_cast<ASamplerState*>(static_cast<IDeviceState*>(mList[i]));
        if (s && s->ValueEquals(state)) {
            s->VirtualDevice(mDevice);
            return s;
        }
    }
    ASamplerState* clone = state->Clone();
    if (!clone) {
        Sys::Warning(L"out of memory");
        return nullptr;
    }
    clone->VirtualDevice(mDevice);
    clone->AddRef();
    const bool added = InternalAdd(clone);
    clone->ReleaseRef();
    return added ? clone : nullptr;
}

}  // namespace VRX::Devices
