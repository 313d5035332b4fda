#include "vrx/devices/draw/RenderItem.h"

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

#include "../system/AttachmentCopy.h"

namespace VRX::Devices {

using VRX::Objects::APlaneSetBase;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;
using VRX::Objects::UString;

namespace {

// Holds `object` in `slot` (reference added first, so the object already
// held survives being set again).
template <class T>
void Hold(T*& slot, T* object) {
    if (object) object->AddRef();
    T* old = slot;
    slot = object;
    if (old) old->ReleaseRef();
}

UString* TextureMatrixKey() { return VRX::Objects::ARefCounted::InterfaceID(); }

}  // namespace

// ---- AItemKey

const std::uint64_t AItemKey::gMasks[33] = {
    0x0ull,        0x1ull,        0x3ull,        0x7ull,        0xFull,        0x1Full,      0x3Full,
    0x7Full,       0xFFull,       0x1FFull,      0x3FFull,      0x7FFull,      0xFFFull,     0x1FFFull,
    0x3FFFull,     0x7FFFull,     0xFFFFull,     0x1FFFFull,    0x3FFFFull,    0x7FFFFull,   0xFFFFFull,
    0x1FFFFFull,   0x3FFFFFull,   0x7FFFFFull,   0xFFFFFFull,   0x1FFFFFFull,  0x3FFFFFFull, 0x7FFFFFFull,
    0xFFFFFFFull,  0x1FFFFFFFull, 0x3FFFFFFFull, 0x7FFFFFFFull, 0xFFFFFFFFull,
};

void AItemKey::MakeSortKey(IRenderItem* item) {
    if (!item) return;
    mKey = 0;
    EffectInstance* instance = item->EffectInst();
    if (!instance) return;
    constexpr int kShift = 45;
    const std::uint64_t field = gMasks[16] << kShift;
    // The field is 16 bits wide but receives only the low byte of the address.
    const std::uint64_t value = (reinterpret_cast<std::uintptr_t>(instance) & gMasks[16]) & 0xFFu;
    mKey = (mKey & ~field) | (value << kShift);
}

// ---- IRenderItem

VRX::Objects::UString* IRenderItem::InterfaceID() {
    static VRX::Objects::UString* id = VRX::Objects::Intern(L"VRX.Devices.IRenderItem");
    return id;
}

VRX::Objects::IBaseInterface* IRenderItem::GetInterface(VRX::Objects::UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

// ---- RenderItem

std::atomic<int> RenderItem::msNextUniqueID{1};

RenderItem::RenderItem() : mDrawMethod(&DrawManager::StdDraw), mDrawPassMethod(&DrawManager::StdDrawPass) {
    Hold(mWorldMatrix, new SharedMatrix());
    mObjectID = msNextUniqueID.fetch_add(1);
}

RenderItem::~RenderItem() {
    Hold(mClippingPlanes, static_cast<APlaneSetBase*>(nullptr));
    Hold(mEffectInstance, static_cast<EffectInstance*>(nullptr));
    Hold(mRenderGeom, static_cast<IRenderGeom*>(nullptr));
    Hold(mWorldMatrix, static_cast<SharedMatrix*>(nullptr));
}

VRX::Objects::UString* RenderItem::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"RenderItem");
    return id;
}

VRX::Objects::IBaseInterface* RenderItem::GetInterface(UString* name) {
    if (name == InterfaceID() || name == IRenderItem::InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

VRX::Objects::IClone* RenderItem::Clone() const {
    auto* item = new RenderItem();
    item->Copy(const_cast<RenderItem*>(this));
    return item;
}

void RenderItem::Copy(RenderItem* source) {
    if (!source || source == this) return;
    RenderGeometry(source->RenderGeometry());
    EffectInst(source->EffectInst());
    ClippingPlanes(source->ClippingPlanes());
    mSortKey.store(source->mSortKey.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mSubMaterialID = source->mSubMaterialID;
    mSubRenderIndex = source->mSubRenderIndex;
    mDrawMethod = source->mDrawMethod;
    mDrawPassMethod = source->mDrawPassMethod;
    mFlags = source->mFlags;
    mObjectID = source->mObjectID;
    mStyleID = source->mStyleID;
    WorldMatrix(source->WorldMatrix());
    ReleaseAttachments();
    CopyAttachments(*this, *source);
}

void RenderItem::Reset() {
    if (mWorldMatrix) Hold(mWorldMatrix, SharedMatrix::Identity());
    ClippingPlanes(nullptr);
    mSortKey.store(0, std::memory_order_relaxed);
    Hold(mRenderGeom, static_cast<IRenderGeom*>(nullptr));
    Hold(mEffectInstance, static_cast<EffectInstance*>(nullptr));
    mSubMaterialID = 0xFFFF;
    mSubRenderIndex = 0;
    mStyleID = 0;
    mFlags = 0;
    mDrawMethod = &DrawManager::StdDraw;
    mDrawPassMethod = &DrawManager::StdDrawPass;
}

AItemKey RenderItem::SortKey() {
    const std::uint64_t key = mSortKey.load(std::memory_order_acquire);
    if (key != 0) return key;
    AItemKey made;
    made.MakeSortKey(this);
    mSortKey.store(made.mKey, std::memory_order_release);
    return made;
}

void RenderItem::WorldMatrix(SharedMatrix* matrix) { Hold(mWorldMatrix, matrix); }

void RenderItem::ClippingPlanes(APlaneSetBase* planes) { Hold(mClippingPlanes, planes); }

void RenderItem::RenderGeometry(IRenderGeom* geom) {
    Hold(mRenderGeom, geom);
    mFlags &= ~kChannelsValidated;
}

void RenderItem::EffectInst(EffectInstance* instance) {
    Hold(mEffectInstance, instance);
    mSortKey.store(0, std::memory_order_release);
    mFlags &= ~kChannelsValidated;
}

void RenderItem::DrawMethodCB(DrawMethod method) { mDrawMethod = method ? method : &DrawManager::StdDraw; }

void RenderItem::DrawPassCB(DrawPassMethod method) {
    mDrawPassMethod = method ? method : &DrawManager::StdDrawPass;
}

ShaderStageSet* RenderItem::LocalShaderStageSet() const {
    if (!(mFlags & kHasShaderStageSet)) return nullptr;
    return dynamic_cast<ShaderStageSet*>(GetAttachmentRefCountedData(ShaderStageSet::InterfaceID()));
}

void RenderItem::LocalShaderStageSet(ShaderStageSet* set) {
    if (set == LocalShaderStageSet()) return;
    if (set) mFlags |= kHasShaderStageSet;
    UString* key = ShaderStageSet::InterfaceID();
    if (!GetAttachment(key))
        AddRefCountedAttachment(key, set);
    else if (set)
        SetRefCountedAttachment(key, set);
    else
        RemoveAttachment(key);
}

void RenderItem::TextureMatrix(SharedMatrix* matrix) {
    UString* key = TextureMatrixKey();
    if (mFlags & kHasTextureMatrix) {
        if (matrix) {
            SetRefCountedAttachment(key, matrix);
        } else {
            RemoveAttachment(key);
            mFlags &= ~kHasTextureMatrix;
        }
    } else if (matrix) {
        AddRefCountedAttachment(key, matrix);
        mFlags |= kHasTextureMatrix;
    }
}

SharedMatrix* RenderItem::TextureMatrix() const {
    if (!(mFlags & kHasTextureMatrix)) return nullptr;
    return dynamic_cast<SharedMatrix*>(GetAttachmentRefCountedData(TextureMatrixKey()));
}

void RenderItem::MakeCurrent(ADrawContext& context) { context.SetRenderItem(this); }

void RenderItem::Draw(ADrawContext& context, bool makeCurrent) {
    if (makeCurrent) MakeCurrent(context);
    APlaneSetBase* own = ClippingPlanes();
    AutoPtr<APlaneSetBase> saved(context.ClippingPlanes());
    bool restore = own != nullptr;
    if (saved && IgnoreDCClippingPlanes()) {
        context.ClippingPlanes(own);
        restore = true;
    } else if (own) {
        context.ClippingPlanes(APlaneSetBase::CombinePlanes(own, saved.Get()));
    }
    DrawMethod method = nullptr;
    if (context.IsSet(4)) {
        method = context.mDrawMethodCB;
    } else if (context.mDrawMethodOverride) {
        method = context.mDrawMethodOverride;
        context.mDrawMethodCB = method;
    } else if (IRenderItem* current = context.RenderItem()) {
        method = current->DrawMethodCB();
        context.mDrawMethodCB = method;
        context.SetBit(4);
    }
    if (method) method(context);
    if (restore) context.ClippingPlanes(saved.Get());
}

void RenderItem::DrawPass(ADrawContext& context, const EffectInstance& instance) {
    MakeCurrent(context);
    mDrawPassMethod(context, instance);
}

}  // namespace VRX::Devices
