#include "vrx/devices/states/DeviceStates.h"

#include <cmath>
#include <cstring>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {

// A state bound to a device must be compared with states of that device; a
// state bound to none compares with any.
bool SameDevice(const IDeviceResource* a, const IDeviceResource* b) {
    return !b->BoundDevice() || a->BoundDevice() == b->BoundDevice();
}

}  // namespace

AResourceCache* IDeviceState::Owner() const {
    ACacheManager* manager = nullptr;
    if (mDevice) {
        if (Sys::Resetting()) return nullptr;
        manager = mDevice->RealDevice()->CacheManager();
    } else {
        manager = Sys::Caches();
    }
    if (!manager) return nullptr;
    if (DeviceStateType() == eSamplerStateType) return manager->SamplerStates();
    return manager->RenderStates();
}

// ---------------------------------------------------------------------------
// Rasterizer

ARasterizerState::ARasterizerState(const ARasterizerState& other) : TDeviceState(other) {
    CopyValues(other);
}

void ARasterizerState::CopyValues(const ARasterizerState& o) {
    mChangeMask = o.mChangeMask;
    FillMode = o.FillMode;
    CullMode = o.CullMode;
    ColorInterpolationEnable = o.ColorInterpolationEnable;
    DepthBiasIsFloat = o.DepthBiasIsFloat;
    mDepthBias = o.mDepthBias;
    DepthBiasClamp = o.DepthBiasClamp;
    SlopeScaledDepthBias = o.SlopeScaledDepthBias;
    DepthClipEnable = o.DepthClipEnable;
    ScissorEnable = o.ScissorEnable;
    MultisampleEnable = o.MultisampleEnable;
    AntialiasedLineEnable = o.AntialiasedLineEnable;
    PointSize = o.PointSize;
}

ARasterizerState& ARasterizerState::operator=(const ARasterizerState& other) {
    if (this == &other) return *this;
    CopyValues(other);
    if (other.VirtualDevice()) VirtualDevice(other.VirtualDevice());
    return *this;
}

float ARasterizerState::DepthBiasFloat() const {
    float f;
    std::memcpy(&f, &mDepthBias, sizeof f);
    return f;
}

void ARasterizerState::DepthBias(float value) {
    std::memcpy(&mDepthBias, &value, sizeof value);
    DepthBiasIsFloat = true;
}

void ARasterizerState::DepthBiasBits(int value) {
    mDepthBias = value;
    DepthBiasIsFloat = false;
}

bool ARasterizerState::Activate(ADrawContext& context, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    return device && device->RasterizerState(this, force);
}

bool ARasterizerState::ValueEquals(const ARasterizerState* o) const {
    if (!o) return false;
    if (o == this) return true;
    if (!SameDevice(this, o)) return false;
    return mChangeMask == o->mChangeMask && FillMode == o->FillMode && CullMode == o->CullMode &&
           ColorInterpolationEnable == o->ColorInterpolationEnable &&
           DepthBiasIsFloat == o->DepthBiasIsFloat && mDepthBias == o->mDepthBias &&
           DepthBiasClamp == o->DepthBiasClamp && SlopeScaledDepthBias == o->SlopeScaledDepthBias &&
           DepthClipEnable == o->DepthClipEnable && ScissorEnable == o->ScissorEnable &&
           MultisampleEnable == o->MultisampleEnable && AntialiasedLineEnable == o->AntialiasedLineEnable &&
           PointSize == o->PointSize;
}

namespace {

// The override takes a field when its bit is set in the override's mask and
// clear in the current state's.
inline bool Takes(unsigned short current, unsigned short override, int bit) {
    return !(current & (1u << bit)) && (override & (1u << bit));
}

// The resolution shell shared by the three render-state kinds: a temporary
// copy of the current state takes the override's fields (through `take`),
// then the device's cache answers the shared state equal to it.
template <class S, class Take>
S* ResolveWith(const S* current, AVirtualDevice* device, const S* o, Take take) {
    if (!o || o->mChangeMask == 0) return const_cast<S*>(current);
    S temporary(*current);
    take(temporary, current->mChangeMask, o->mChangeMask);
    return device ? static_cast<S*>(AcquireRenderState(device, &temporary)) : nullptr;
}

}  // namespace

ARasterizerState* ARasterizerState::Resolve(AVirtualDevice* device, const ARasterizerState* o) const {
    return ResolveWith(this, device, o, [o](ARasterizerState& t, unsigned short c, unsigned short m) {
        if (Takes(c, m, 0)) t.FillMode = o->FillMode;
        if (Takes(c, m, 1)) t.CullMode = o->CullMode;
        if (Takes(c, m, 2)) t.ColorInterpolationEnable = o->ColorInterpolationEnable;
        if (Takes(c, m, 3)) {
            t.mDepthBias = o->mDepthBias;
            t.DepthBiasIsFloat = o->DepthBiasIsFloat;
        }
        if (Takes(c, m, 4)) t.DepthBiasClamp = o->DepthBiasClamp;
        if (Takes(c, m, 5)) t.SlopeScaledDepthBias = o->SlopeScaledDepthBias;
        if (Takes(c, m, 6)) t.DepthClipEnable = o->DepthClipEnable;
        if (Takes(c, m, 7)) t.ScissorEnable = o->ScissorEnable;
        if (Takes(c, m, 8)) t.MultisampleEnable = o->MultisampleEnable;
        if (Takes(c, m, 9)) t.AntialiasedLineEnable = o->AntialiasedLineEnable;
        if (Takes(c, m, 10)) t.PointSize = o->PointSize;
    });
}

// ---------------------------------------------------------------------------
// Depth-stencil

ADepthStencilState::ADepthStencilState(const ADepthStencilState& o)
    : TDeviceState(o),
      mChangeMask(o.mChangeMask),
      DepthEnable(o.DepthEnable),
      DepthWriteEnable(o.DepthWriteEnable),
      DepthFunction(o.DepthFunction),
      StencilEnable(o.StencilEnable),
      StencilReadMask(o.StencilReadMask),
      StencilWriteMask(o.StencilWriteMask),
      FrontFace(o.FrontFace),
      BackFace(o.BackFace),
      ReferenceStencil(o.ReferenceStencil) {}

bool ADepthStencilState::Activate(ADrawContext& context, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    return device && device->DepthStencilState(this, force);
}

bool ADepthStencilState::ValueEquals(const ADepthStencilState* o) const {
    if (!o) return false;
    if (o == this) return true;
    if (!SameDevice(this, o)) return false;
    return mChangeMask == o->mChangeMask && DepthEnable == o->DepthEnable &&
           DepthWriteEnable == o->DepthWriteEnable && DepthFunction == o->DepthFunction &&
           StencilEnable == o->StencilEnable && StencilReadMask == o->StencilReadMask &&
           StencilWriteMask == o->StencilWriteMask && FrontFace == o->FrontFace && BackFace == o->BackFace &&
           ReferenceStencil == o->ReferenceStencil;
}

ADepthStencilState* ADepthStencilState::Resolve(AVirtualDevice* device, const ADepthStencilState* o) const {
    return ResolveWith(this, device, o, [o](ADepthStencilState& t, unsigned short c, unsigned short m) {
        if (Takes(c, m, 0)) t.DepthEnable = o->DepthEnable;
        if (Takes(c, m, 1)) t.DepthWriteEnable = o->DepthWriteEnable;
        if (Takes(c, m, 2)) t.DepthFunction = o->DepthFunction;
        if (Takes(c, m, 3)) t.StencilEnable = o->StencilEnable;
        if (Takes(c, m, 4)) t.StencilReadMask = o->StencilReadMask;
        if (Takes(c, m, 5)) t.StencilWriteMask = o->StencilWriteMask;
        if (Takes(c, m, 6)) t.ReferenceStencil = o->ReferenceStencil;
        if (Takes(c, m, 7)) t.FrontFace = o->FrontFace;
        if (Takes(c, m, 8)) t.BackFace = o->BackFace;
    });
}

// ---------------------------------------------------------------------------
// Blend

ABlendState::ABlendState(const ABlendState& o)
    : TDeviceState(o),
      mChangeMask(o.mChangeMask),
      AlphaToCoverageEnable(o.AlphaToCoverageEnable),
      IndependentBlendEnable(o.IndependentBlendEnable),
      BlendFactor(o.BlendFactor),
      MultiSampleMask(o.MultiSampleMask) {
    for (int i = 0; i < kTargets; ++i) Targets[i] = o.Targets[i];
}

bool ABlendState::Activate(ADrawContext& context, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    return device && device->BlendState(this, force);
}

bool ABlendState::ValueEquals(const ABlendState* o) const {
    if (!o) return false;
    if (o == this) return true;
    const int targets = IndependentBlendEnable ? kTargets : 1;
    for (int i = 0; i < targets; ++i)
        if (!(Targets[i] == o->Targets[i])) return false;
    if (!SameDevice(this, o)) return false;
    if (mChangeMask != o->mChangeMask || AlphaToCoverageEnable != o->AlphaToCoverageEnable ||
        IndependentBlendEnable != o->IndependentBlendEnable || MultiSampleMask != o->MultiSampleMask)
        return false;
    const float a[4] = {BlendFactor.x, BlendFactor.y, BlendFactor.z, BlendFactor.w};
    const float b[4] = {o->BlendFactor.x, o->BlendFactor.y, o->BlendFactor.z, o->BlendFactor.w};
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) < 1e-6f)) return false;
    return true;
}

EBlend ABlendState::AlphaSourceBlend(int target) const {
    if (!ValidTarget(target)) return eBlendOne;
    if (mDevice && !mDevice->Caps().SupportsSeparateAlphaBlendState()) return Targets[target].SourceBlend;
    return Targets[target].AlphaSourceBlend;
}

EBlend ABlendState::AlphaDestinationBlend(int target) const {
    if (!ValidTarget(target)) return eBlendZero;
    if (mDevice && !mDevice->Caps().SupportsSeparateAlphaBlendState())
        return Targets[target].DestinationBlend;
    return Targets[target].AlphaDestinationBlend;
}

ABlendState* ABlendState::Resolve(AVirtualDevice* device, const ABlendState* o) const {
    return ResolveWith(this, device, o, [o](ABlendState& t, unsigned short c, unsigned short m) {
        if (Takes(c, m, 0)) t.IndependentBlendEnable = o->IndependentBlendEnable;
        for (int i = 0; i < kTargets; ++i) {
            BlendTarget& d = t.Targets[i];
            const BlendTarget& s = o->Targets[i];
            if (Takes(c, m, 1)) d.BlendEnable = s.BlendEnable;
            if (Takes(c, m, 2)) d.SourceBlend = s.SourceBlend;
            if (Takes(c, m, 3)) d.DestinationBlend = s.DestinationBlend;
            if (Takes(c, m, 4)) d.BlendOperation = s.BlendOperation;
            if (Takes(c, m, 5)) d.AlphaSourceBlend = s.AlphaSourceBlend;
            if (Takes(c, m, 6)) d.AlphaDestinationBlend = s.AlphaDestinationBlend;
            if (Takes(c, m, 7)) d.AlphaBlendOperation = s.AlphaBlendOperation;
            if (Takes(c, m, 9)) d.WriteMask = s.WriteMask;
        }
        if (Takes(c, m, 8)) t.BlendFactor = o->BlendFactor;
        if (Takes(c, m, 10)) t.AlphaToCoverageEnable = o->AlphaToCoverageEnable;
        if (Takes(c, m, 11)) t.MultiSampleMask = o->MultiSampleMask;
    });
}

// ---------------------------------------------------------------------------
// Sampler

ASamplerState::ASamplerState(const ASamplerState& other) : TDeviceState(other) {
    CopyValues(other);
}

void ASamplerState::CopyValues(const ASamplerState& o) {
    Filters = o.Filters;
    AddressU = o.AddressU;
    AddressV = o.AddressV;
    AddressW = o.AddressW;
    LODBias = o.LODBias;
    MaxAnisotropy = o.MaxAnisotropy;
    BorderColor = o.BorderColor;
    MinLOD = o.MinLOD;
    MaxLOD = o.MaxLOD;
    LinearizeSRGB = o.LinearizeSRGB;
    MultiSampled = o.MultiSampled;
    ElementIndex = o.ElementIndex;
    TextureCoordCount = o.TextureCoordCount;
}

UString* ASamplerState::InterfaceID() {
    static UString* id = Intern(L"ASamplerState");
    return id;
}

IBaseInterface* ASamplerState::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IDeviceResource::GetInterface(name);
}

bool ASamplerState::Activate(ADrawContext&, bool) {
    Sys::Error(L"set sampler w/o unit");
    return false;
}

bool ASamplerState::Activate(ADrawContext& context, EShaderType stage, int unit, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    return device && device->SetSamplerState(stage, unit, this, force);
}

void ASamplerState::SetDefault() {
    CopyValues(ASamplerState());
}

bool ASamplerState::ValueEquals(const ASamplerState* o) const {
    if (!o) return false;
    if (o == this) return true;
    return Filters == o->Filters && AddressU == o->AddressU && AddressV == o->AddressV &&
           AddressW == o->AddressW && LODBias == o->LODBias && MaxAnisotropy == o->MaxAnisotropy &&
           BorderColor.x == o->BorderColor.x && BorderColor.y == o->BorderColor.y &&
           BorderColor.z == o->BorderColor.z && BorderColor.w == o->BorderColor.w && MinLOD == o->MinLOD &&
           MaxLOD == o->MaxLOD && LinearizeSRGB == o->LinearizeSRGB && MultiSampled == o->MultiSampled &&
           ElementIndex == o->ElementIndex && TextureCoordCount == o->TextureCoordCount;
}

// ---------------------------------------------------------------------------
// OverrideDeviceState

OverrideDeviceState::OverrideDeviceState(const OverrideDeviceState& o)
    : IClone(), HeapOperators(), NetObjectCountImpl<OverrideDeviceState>() {
    for (int i = 0; i < 3; ++i) {
        HoldReference(mRasterizer[i], o.mRasterizer[i]);
        HoldReference(mDepthStencil[i], o.mDepthStencil[i]);
        HoldReference(mBlend[i], o.mBlend[i]);
    }
}

OverrideDeviceState::~OverrideDeviceState() {
    for (int i = 0; i < 3; ++i) {
        HoldReference<ARasterizerState>(mRasterizer[i], nullptr);
        HoldReference<ADepthStencilState>(mDepthStencil[i], nullptr);
        HoldReference<ABlendState>(mBlend[i], nullptr);
    }
}

namespace {

template <class S>
void SetOverride(S* (&slots)[3], S* state) {
    if (state && (state->mChangeMask == 0 || state->ValueEquals(slots[0]))) return;
    HoldReference(slots[0], state);
    HoldReference<S>(slots[1], nullptr);
    HoldReference<S>(slots[2], nullptr);
}

template <class S>
void ResolveKind(S* (&slots)[3], S* current, AVirtualDevice& device) {
    if (!slots[0]) return;
    if (slots[1] && slots[1] == current) return;
    S* resolved = current ? current->Resolve(&device, slots[0]) : nullptr;
    HoldReference(slots[2], resolved);
    HoldReference(slots[1], current);
}

template <class S>
bool InCache(const S* s) {
    return s && s->CacheIndex() != -1;
}

}  // namespace

void OverrideDeviceState::RasterizerState(ARasterizerState* state) {
    SetOverride(mRasterizer, state);
}
void OverrideDeviceState::DepthStencilState(ADepthStencilState* state) {
    SetOverride(mDepthStencil, state);
}
void OverrideDeviceState::BlendState(ABlendState* state) {
    SetOverride(mBlend, state);
}

void OverrideDeviceState::Resolve(AVirtualDevice& device) {
    ResolveKind(mRasterizer, device.RasterizerState(), device);
    ResolveKind(mDepthStencil, device.DepthStencilState(), device);
    ResolveKind(mBlend, device.BlendState(), device);
    if (mRasterizer[2]) {
        device.PushRasterizerState();
        device.RasterizerState(mRasterizer[2], false);
    }
    if (mDepthStencil[2]) {
        device.PushDepthStencilState();
        device.DepthStencilState(mDepthStencil[2], false);
    }
    if (mBlend[2]) {
        device.PushBlendState();
        device.BlendState(mBlend[2], false);
    }
}

void OverrideDeviceState::Restore(AVirtualDevice& device) {
    if (mRasterizer[2]) device.PopRasterizerState(false);
    if (mDepthStencil[2]) device.PopDepthStencilState(false);
    if (mBlend[2]) device.PopBlendState(false);
}

int OverrideDeviceState::SizeInMemory(EMemoryScope scope) const {
    int size = 0;
    if (InCache(mRasterizer[0])) size += mRasterizer[0]->SizeInMemory(scope);
    if (InCache(mDepthStencil[0])) size += mDepthStencil[0]->SizeInMemory(scope);
    if (InCache(mBlend[0])) size += mBlend[0]->SizeInMemory(scope);
    if (scope != 2) size += static_cast<int>(sizeof(OverrideDeviceState));
    return size;
}

namespace {

template <class S>
bool PairEquals(const S* a, const S* b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    return a->ValueEquals(b);
}

}  // namespace

bool OverrideDeviceState::ValueEquals(const OverrideDeviceState* o) const {
    if (!o) return false;
    if (o == this) return true;
    return PairEquals(mRasterizer[0], o->mRasterizer[0]) &&
           PairEquals(mDepthStencil[0], o->mDepthStencil[0]) && PairEquals(mBlend[0], o->mBlend[0]);
}

}  // namespace VRX::Devices
