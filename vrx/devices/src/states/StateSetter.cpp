#include "vrx/devices/states/StateSetter.h"

#include <type_traits>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using namespace VRX::Objects;

StateSetter::StateSetter(AVirtualDevice* device) : mDevice(device) {
    if (mDevice) mDevice->AddRef();
}

StateSetter::~StateSetter() {
    HoldReference<ARasterizerState>(mPrevRasterizer, nullptr);
    HoldReference<ADepthStencilState>(mPrevDepthStencil, nullptr);
    HoldReference<ABlendState>(mPrevBlend, nullptr);
    HoldReference<ARasterizerState>(mNewRasterizer, nullptr);
    HoldReference<ADepthStencilState>(mNewDepthStencil, nullptr);
    HoldReference<ABlendState>(mNewBlend, nullptr);
    if (mDevice) mDevice->ReleaseRef();
}

void StateSetter::Initialization(AVirtualDevice& device) {
    device.AddRef();
    AVirtualDevice* old = mDevice;
    mDevice = &device;
    if (old) old->ReleaseRef();
}

bool StateSetter::CommitIfValid(bool resync) {
    if (!mDevice) return false;
    mValid[kRasterizer] = mCaptured[kRasterizer] && mPrevRasterizer == mDevice->RasterizerState();
    mValid[kDepthStencil] = mCaptured[kDepthStencil] && mPrevDepthStencil == mDevice->DepthStencilState();
    mValid[kBlend] = mCaptured[kBlend] && mPrevBlend == mDevice->BlendState();
    if (!resync && mValid[0] && mValid[1] && mValid[2]) {
        Commit();
        return true;
    }
    for (bool& captured : mCaptured) captured = true;
    if (!mValid[kRasterizer]) {
        HoldReference(mPrevRasterizer, mDevice->RasterizerState());
        HoldReference<ARasterizerState>(mNewRasterizer, nullptr);
    }
    if (!mValid[kDepthStencil]) {
        HoldReference(mPrevDepthStencil, mDevice->DepthStencilState());
        HoldReference<ADepthStencilState>(mNewDepthStencil, nullptr);
    }
    if (!mValid[kBlend]) {
        HoldReference(mPrevBlend, mDevice->BlendState());
        HoldReference<ABlendState>(mNewBlend, nullptr);
    }
    return false;
}

void StateSetter::CommitNewStates() {
    RenderStateCache* cache = nullptr;
    if (mDevice && mDevice->RealDevice()->CacheManager())
        cache = mDevice->RealDevice()->CacheManager()->RenderStates();
    auto settle = [&](auto*& pending, int kind) {
        using S = std::remove_reference_t<decltype(*pending)>;
        if (!pending || mValid[kind] || mShared[kind]) return;
        S* cached = cache ? static_cast<S*>(cache->Acquire(pending)) : nullptr;
        HoldReference(pending, cached);
    };
    settle(mNewRasterizer, kRasterizer);
    settle(mNewDepthStencil, kDepthStencil);
    settle(mNewBlend, kBlend);
    Commit();
}

void StateSetter::Commit() {
    if (!mDevice) return;
    if (mNewRasterizer) mDevice->RasterizerState(mNewRasterizer, false);
    if (mNewDepthStencil) mDevice->DepthStencilState(mNewDepthStencil, false);
    if (mNewBlend) mDevice->BlendState(mNewBlend, false);
}

void StateSetter::RestorePreviousState() {
    if (!mDevice) return;
    mDevice->RasterizerState(mPrevRasterizer, false);
    mDevice->DepthStencilState(mPrevDepthStencil, false);
    mDevice->BlendState(mPrevBlend, false);
}

void StateSetter::SetRasterizeState(ARasterizerState* state, bool shared) {
    if (mValid[kRasterizer]) return;
    HoldReference(mNewRasterizer, state);
    mShared[kRasterizer] = shared;
}

void StateSetter::SetDepthStencilState(ADepthStencilState* state, bool shared) {
    if (mValid[kDepthStencil]) return;
    HoldReference(mNewDepthStencil, state);
    mShared[kDepthStencil] = shared;
}

void StateSetter::SetBlendState(ABlendState* state, bool shared) {
    if (mValid[kBlend]) return;
    HoldReference(mNewBlend, state);
    mShared[kBlend] = shared;
}

namespace {

// Step of the field setters: clone the captured state when nothing is
// pending, clone a shared pending state before changing it.
template <class S>
bool Prepare(S*& pending, bool wasCaptured, S* captured, bool& shared, S* (*fallback)(AVirtualDevice*),
             AVirtualDevice* device) {
    if (!pending) {
        // Nothing captured yet: the setter has nothing to change.
        if (!wasCaptured) return false;
        // A captured null is the device's default state of the kind.
        S* source = captured ? captured : fallback(device);
        if (!source) return false;
        HoldReference(pending, source->Clone());
    }
    if (shared) {
        HoldReference(pending, pending->Clone());
        shared = false;
    }
    return true;
}

}  // namespace

bool StateSetter::AllocOrCloneRastStateIfNeeded() {
    return Prepare<ARasterizerState>(
        mNewRasterizer, mCaptured[kRasterizer], mPrevRasterizer, mShared[kRasterizer],
        [](AVirtualDevice* d) { return d ? d->DefaultRasterizerState() : nullptr; }, mDevice);
}

bool StateSetter::AllocOrCloneDepthStencilStateIfNeeded() {
    return Prepare<ADepthStencilState>(
        mNewDepthStencil, mCaptured[kDepthStencil], mPrevDepthStencil, mShared[kDepthStencil],
        [](AVirtualDevice* d) { return d ? d->DefaultDepthStencilState() : nullptr; }, mDevice);
}

bool StateSetter::AllocOrCloneBlendStateIfNeeded() {
    return Prepare<ABlendState>(
        mNewBlend, mCaptured[kBlend], mPrevBlend, mShared[kBlend],
        [](AVirtualDevice* d) { return d ? d->DefaultBlendState() : nullptr; }, mDevice);
}

ARasterizerState* StateSetter::EditRasterizer() {
    if (mValid[kRasterizer] || !AllocOrCloneRastStateIfNeeded()) return nullptr;
    return mNewRasterizer;
}

ADepthStencilState* StateSetter::EditDepthStencil() {
    if (mValid[kDepthStencil] || !AllocOrCloneDepthStencilStateIfNeeded()) return nullptr;
    return mNewDepthStencil;
}

ABlendState* StateSetter::EditBlend() {
    if (mValid[kBlend] || !AllocOrCloneBlendStateIfNeeded()) return nullptr;
    return mNewBlend;
}

#define VRX_SET_FIELD(Edit, Field, Bit, Value) \
    if (auto* s = Edit()) {                    \
        s->Field = Value;                      \
        s->mChangeMask |= (1u << (Bit));       \
    }

void StateSetter::FillMode(EFillMode v) {
    VRX_SET_FIELD(EditRasterizer, FillMode, 0, v)
}
void StateSetter::CullMode(ECull v) {
    VRX_SET_FIELD(EditRasterizer, CullMode, 1, v)
}
void StateSetter::ColorInterpolationEnable(bool v) {
    VRX_SET_FIELD(EditRasterizer, ColorInterpolationEnable, 2, v)
}
void StateSetter::DepthBias(float v) {
    if (auto* s = EditRasterizer()) {
        s->DepthBias(v);
        s->mChangeMask |= 1u << 3;
    }
}
void StateSetter::DepthBiasBits(int v) {
    if (auto* s = EditRasterizer()) {
        s->DepthBiasBits(v);
        s->mChangeMask |= 1u << 3;
    }
}
void StateSetter::DepthBiasClamp(float v) {
    VRX_SET_FIELD(EditRasterizer, DepthBiasClamp, 4, v)
}
void StateSetter::SlopeScaledDepthBias(float v) {
    VRX_SET_FIELD(EditRasterizer, SlopeScaledDepthBias, 5, v)
}
void StateSetter::DepthClipEnable(bool v) {
    VRX_SET_FIELD(EditRasterizer, DepthClipEnable, 6, v)
}
void StateSetter::ScissorEnable(bool v) {
    VRX_SET_FIELD(EditRasterizer, ScissorEnable, 7, v)
}
void StateSetter::MultisampleEnable(bool v) {
    VRX_SET_FIELD(EditRasterizer, MultisampleEnable, 8, v)
}
void StateSetter::AntialiasedLineEnable(bool v) {
    VRX_SET_FIELD(EditRasterizer, AntialiasedLineEnable, 9, v)
}
void StateSetter::PointSize(float v) {
    VRX_SET_FIELD(EditRasterizer, PointSize, 10, v)
}
void StateSetter::BlendFactor(const vec4<float>& v) {
    VRX_SET_FIELD(EditBlend, BlendFactor, 8, v)
}
void StateSetter::AlphaToCoverageEnable(bool v) {
    VRX_SET_FIELD(EditBlend, AlphaToCoverageEnable, 10, v)
}
void StateSetter::IndependentBlendEnable(bool v) {
    VRX_SET_FIELD(EditBlend, IndependentBlendEnable, 0, v)
}
void StateSetter::MultiSampleMask(unsigned int v) {
    VRX_SET_FIELD(EditBlend, MultiSampleMask, 11, v)
}
void StateSetter::DepthEnable(bool v) {
    VRX_SET_FIELD(EditDepthStencil, DepthEnable, 0, v)
}
void StateSetter::DepthWriteEnable(bool v) {
    VRX_SET_FIELD(EditDepthStencil, DepthWriteEnable, 1, v)
}
void StateSetter::DepthFunction(ECompare v) {
    VRX_SET_FIELD(EditDepthStencil, DepthFunction, 2, v)
}
void StateSetter::StencilEnable(bool v) {
    VRX_SET_FIELD(EditDepthStencil, StencilEnable, 3, v)
}
void StateSetter::StencilReadMask(unsigned char v) {
    VRX_SET_FIELD(EditDepthStencil, StencilReadMask, 4, v)
}
void StateSetter::StencilWriteMask(unsigned char v) {
    VRX_SET_FIELD(EditDepthStencil, StencilWriteMask, 5, v)
}
void StateSetter::ReferenceStencil(int v) {
    VRX_SET_FIELD(EditDepthStencil, ReferenceStencil, 6, v)
}
void StateSetter::StencilFrontFaceOp(const _SStencilOperation* v) {
    if (!v) return;
    VRX_SET_FIELD(EditDepthStencil, FrontFace, 7, *v)
}
void StateSetter::StencilBackFaceOp(const _SStencilOperation* v) {
    if (!v) return;
    VRX_SET_FIELD(EditDepthStencil, BackFace, 8, *v)
}
#undef VRX_SET_FIELD

#define VRX_SET_TARGET(Field, Bit)                 \
    if (!ABlendState::ValidTarget(target)) return; \
    if (auto* s = EditBlend()) {                   \
        s->Targets[target].Field = v;              \
        s->mChangeMask |= (1u << (Bit));           \
    }

void StateSetter::SetBlendEnable(int target, bool v) {
    VRX_SET_TARGET(BlendEnable, 1)
}
void StateSetter::SetWriteMask(int target, EColorWriteEnable v) {
    VRX_SET_TARGET(WriteMask, 9)
}
void StateSetter::SourceBlend(int target, EBlend v) {
    VRX_SET_TARGET(SourceBlend, 2)
}
void StateSetter::DestinationBlend(int target, EBlend v) {
    VRX_SET_TARGET(DestinationBlend, 3)
}
void StateSetter::BlendOperation(int target, EBlendOperation v) {
    VRX_SET_TARGET(BlendOperation, 4)
}
void StateSetter::AlphaSourceBlend(int target, EBlend v) {
    VRX_SET_TARGET(AlphaSourceBlend, 5)
}
void StateSetter::AlphaDestinationBlend(int target, EBlend v) {
    VRX_SET_TARGET(AlphaDestinationBlend, 6)
}
void StateSetter::AlphaBlendOperation(int target, EBlendOperation v) {
    VRX_SET_TARGET(AlphaBlendOperation, 7)
}
#undef VRX_SET_TARGET

// ---------------------------------------------------------------------------
// ExtendedStateSetter

ExtendedStateSetter::ExtendedStateSetter(ADrawContext* context)
    : StateSetter(context ? context->VirtualDevice() : nullptr), mContext(context) {
    if (mContext) mContext->AddRef();
}

ExtendedStateSetter::~ExtendedStateSetter() {
    if (mContext) mContext->ReleaseRef();
}

void ExtendedStateSetter::Initialization(ADrawContext* context) {
    if (!context) return;
    context->AddRef();
    ADrawContext* old = mContext;
    mContext = context;
    if (old) old->ReleaseRef();
    if (context->VirtualDevice()) StateSetter::Initialization(*context->VirtualDevice());
}

void ExtendedStateSetter::AlphaTestEnabled(bool enable) {
    mNewEnable = enable;
    mAlphaChanged = true;
}

void ExtendedStateSetter::AlphaTestFunction(ECompare function) {
    mNewFunction = function;
    mAlphaChanged = true;
}

void ExtendedStateSetter::AlphaTestReference(float reference) {
    mAlphaChanged = true;
    if (reference >= 0.0f && reference <= 1.0f) mNewReference = reference;
}

namespace {

bool InUnitRange(float v) {
    return v >= 0.0f && v <= 1.0f;
}

}  // namespace

bool ExtendedStateSetter::CommitIfValid(bool) {
    if (!mContext) return false;
    if (!mFirstCycle && mContext->mAlphaTest == mPrevEnable &&
        mContext->mAlphaTestFunction == mPrevFunction && mContext->mAlphaTestReference == mPrevReference)
        return StateSetter::CommitIfValid(false);
    mFirstCycle = false;
    mPrevEnable = mContext->mAlphaTest;
    mPrevFunction = mContext->mAlphaTestFunction;
    if (InUnitRange(mContext->mAlphaTestReference)) mPrevReference = mContext->mAlphaTestReference;
    mNewEnable = mPrevEnable;
    mNewFunction = mPrevFunction;
    mNewReference = mPrevReference;
    mAlphaChanged = false;
    StateSetter::CommitIfValid(true);
    return false;
}

void ExtendedStateSetter::Commit() {
    if (mContext && mAlphaChanged) {
        mContext->mAlphaTest = mNewEnable;
        mContext->mAlphaTestFunction = mNewFunction;
        if (InUnitRange(mNewReference)) mContext->mAlphaTestReference = mNewReference;
    }
    StateSetter::Commit();
}

void ExtendedStateSetter::RestorePreviousState() {
    if (mContext) {
        mContext->mAlphaTest = mPrevEnable;
        mContext->mAlphaTestFunction = mPrevFunction;
        if (InUnitRange(mPrevReference)) mContext->mAlphaTestReference = mPrevReference;
    }
    StateSetter::RestorePreviousState();
}

// ---------------------------------------------------------------------------
// StateChangeConverter

namespace {

struct NameCode {
    const wchar_t* name;
    int code;
};

int Lookup(UString* name, const NameCode* table, int count, int fallback) {
    if (!name) return fallback;
    for (int i = 0; i < count; ++i)
        if (Intern(table[i].name) == name) return table[i].code;
    return fallback;
}

template <int N>
int Lookup(UString* name, const NameCode (&table)[N], int fallback) {
    return Lookup(name, table, N, fallback);
}

constexpr int kForce = 0x7FFFFFFF;

}  // namespace

int StateChangeConverter::StringToStateChangeOp(UString* name) {
    static const NameCode table[] = {
        {L"FillMode", 1},
        {L"CullMode", 2},
        {L"ColorInterpolationEnable", 3},
        {L"DepthBias", 4},
        {L"DepthBiasBits", 5},
        {L"DepthBiasClamp", 6},
        {L"SlopeScaledDepthBias", 7},
        {L"DepthClipEnable", 8},
        {L"ScissorEnable", 9},
        {L"MultisampleEnable", 10},
        {L"AntialiasedLineEnable", 11},
        {L"PointSize", 12},
        {L"BlendFactor", 13},
        {L"AlphaToCoverageEnable", 14},
        {L"IndependentBlendEnable", 15},
        {L"SetBlendEnable", 16},
        {L"SetWriteMask", 17},
        {L"SourceBlend", 18},
        {L"DestinationBlend", 19},
        {L"BlendOperation", 20},
        {L"AlphaSourceBlend", 21},
        {L"AlphaDestinationBlend", 22},
        {L"AlphaBlendOperation", 23},
        {L"MultiSampleMask", 24},
        {L"DepthEnable", 25},
        {L"DepthWriteEnable", 26},
        {L"DepthFunction", 27},
        {L"StencilEnable", 28},
        {L"StencilReadMask", 29},
        {L"StencilWriteMask", 30},
        {L"ReferenceStencil", 31},
        {L"StencilFrontFace", 32},
        {L"StencilBackFace", 33},
        {L"AlphaTestEnabled", 34},
        {L"AlphaTestFunction", 35},
        {L"AlphaTestReference", 36},
    };
    return Lookup(name, table, 0);
}

int StateChangeConverter::StringToFillMode(UString* name) {
    static const NameCode table[] = {
        {L"EFillSolid", 3}, {L"EFillWireFrame", 2}, {L"FILLMODE_FORCE_DWORD", kForce}};
    return Lookup(name, table, 3);
}

int StateChangeConverter::StringToCullMode(UString* name) {
    static const NameCode table[] = {
        {L"ECullFront", 2}, {L"ECullBack", 3}, {L"ECullNone", 1}, {L"CULL_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

int StateChangeConverter::StringToMultiSampleType(UString* name) {
    static const NameCode table[] = {{L"SampleNone", 1},
                                     {L"TwoSamples", 2},
                                     {L"FourSamples", 4},
                                     {L"EightSamples", 8},
                                     {L"TwelveSamples", 12},
                                     {L"SixteenSamples", 16},
                                     {L"MULTISAMPLE_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

int StateChangeConverter::StringToColorWriteEnable(UString* name) {
    static const NameCode table[] = {{L"None", 0},
                                     {L"Alpha", 8},
                                     {L"Blue", 4},
                                     {L"Green", 2},
                                     {L"Red", 1},
                                     {L"RedGreenBlue", 7},
                                     {L"RedGreenBlueAlpha", 15},
                                     {L"WRITEENABLE_FORCE_DWORD", kForce}};
    return Lookup(name, table, 0);
}

int StateChangeConverter::StringToBlend(UString* name) {
    static const NameCode table[] = {{L"BlendFactor", 14},
                                     {L"BothInvSourceAlpha", 13},
                                     {L"BothSourceAlpha", 12},
                                     {L"DestinationAlpha", 7},
                                     {L"DestinationColor", 9},
                                     {L"InvBlendFactor", 15},
                                     {L"InvDestinationAlpha", 8},
                                     {L"InvDestinationColor", 10},
                                     {L"InvSourceAlpha", 6},
                                     {L"InvSourceColor", 4},
                                     {L"SourceAlpha", 5},
                                     {L"SourceAlphaSat", 11},
                                     {L"SourceColor", 3},
                                     {L"Zero", 1},
                                     {L"One", 2},
                                     {L"BLEND_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

int StateChangeConverter::StringToBlendOperation(UString* name) {
    static const NameCode table[] = {{L"Add", 1},
                                     {L"Max", 5},
                                     {L"Min", 4},
                                     {L"Subtract", 2},
                                     {L"ReverseSubtract", 3},
                                     {L"BLENDOP_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

int StateChangeConverter::StringToCompare(UString* name) {
    static const NameCode table[] = {
        {L"Always", 8},       {L"Equal", 3},    {L"Greater", 5},
        {L"GreaterEqual", 7}, {L"Less", 2},     {L"LessEqual", 4},
        {L"Never", 1},        {L"NotEqual", 6}, {L"COMPARE_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

int StateChangeConverter::StringToStencilOperation(UString* name) {
    static const NameCode table[] = {{L"Decrement", 8},
                                     {L"DecrementSaturation", 5},
                                     {L"Increment", 7},
                                     {L"IncrementSaturation", 4},
                                     {L"Invert", 6},
                                     {L"Keep", 1},
                                     {L"Replace", 3},
                                     {L"ZeroStencil", 2},
                                     {L"STENCILOP_FORCE_DWORD", kForce}};
    return Lookup(name, table, 1);
}

}  // namespace VRX::Devices
