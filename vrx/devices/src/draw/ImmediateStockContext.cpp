#include "vrx/devices/draw/ImmediateStockContext.h"

#include <cstring>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::SharedMatrix;

namespace {

template <class T>
void Hold(T*& slot, T* value) {
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->ReleaseRef();
}

// Gives the context a world matrix object of its own holding `m`.
void InstallWorld(ADrawContext& context, const ADevMatrix& m) {
    SharedMatrix* matrix = new SharedMatrix(m);
    context.SetWorldMatrix(matrix ? matrix : SharedMatrix::Identity());
    context.Invalidate(ADrawContext::kChangeWorld);
    context.SetBit(9);
}

}  // namespace

ImmediateStockContext::~ImmediateStockContext() {
    Hold(mDepthStencilState, static_cast<ADepthStencilState*>(nullptr));
    Hold(mRasterizerState, static_cast<ARasterizerState*>(nullptr));
    Hold(mBlendState, static_cast<ABlendState*>(nullptr));
}

void ImmediateStockContext::LoadStates(ADrawContext& context, bool identityWorld) {
    mIdentityWorld = identityWorld;
    if (identityWorld) {
        mWorldMatrix = ADevMatrix();
    } else {
        SharedMatrix* world = context.CurrentWorldMatrix();
        mWorldMatrix = world ? world->Matrix() : ADevMatrix();
    }
    AVirtualDevice* device = context.VirtualDevice();
    Hold(mBlendState, device ? device->BlendState() : nullptr);
    Hold(mDepthStencilState, device ? device->DepthStencilState() : nullptr);
    Hold(mRasterizerState, device ? device->RasterizerState() : nullptr);
}

void ImmediateStockContext::ActivateStates(ADrawContext& context) {
    SharedMatrix* world = context.CurrentWorldMatrix();
    mPreviousWorldMatrix = world ? world->Matrix() : ADevMatrix();
    mSavedLocale = context.mWorldLocale;
    InstallWorld(context, mWorldMatrix);
    if (context.mWorldLocale) {
        context.mWorldLocale = nullptr;
        context.Invalidate(ADrawContext::kChangeWorldLocale);
    }
    if (AVirtualDevice* device = context.VirtualDevice()) {
        device->PushBlendState();
        device->BlendState(mBlendState, false);
        device->PushDepthStencilState();
        device->DepthStencilState(mDepthStencilState, false);
        device->PushRasterizerState();
        device->RasterizerState(mRasterizerState, false);
    }
}

void ImmediateStockContext::RestoreStates(ADrawContext& context) {
    InstallWorld(context, mPreviousWorldMatrix);
    if (mSavedLocale != context.mWorldLocale) {
        context.mWorldLocale = mSavedLocale;
        context.Invalidate(ADrawContext::kChangeWorldLocale);
    }
    if (AVirtualDevice* device = context.VirtualDevice()) {
        device->PopBlendState(false);
        device->PopDepthStencilState(false);
        device->PopRasterizerState(false);
    }
}

bool ImmediateStockContext::ConsolidateStatesEqual(ADrawContext& context) {
    if (!mIdentityWorld) {
        SharedMatrix* world = context.CurrentWorldMatrix();
        const ADevMatrix& current = world ? world->Matrix() : *ADevMatrix::Identity();
        if (std::memcmp(current.m, mWorldMatrix.m, sizeof current.m) != 0) return false;
    }
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return !mBlendState && !mDepthStencilState && !mRasterizerState;
    return mBlendState == device->BlendState() && mDepthStencilState == device->DepthStencilState() &&
           mRasterizerState == device->RasterizerState();
}

}  // namespace VRX::Devices
