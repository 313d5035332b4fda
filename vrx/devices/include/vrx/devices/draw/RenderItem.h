#pragma once
// The render item interface: one render geometry, the effect instance that
// shades it, a world matrix, optional clipping planes and the callbacks that
// draw it, and RenderItem, the concrete item the scene layer derives from.

#include <atomic>
#include <cstdint>

#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {
class SharedMatrix;
class APlaneSetBase;
}  // namespace VRX::Objects

namespace VRX::Graphics {
class ConsolidationItem;
}

namespace VRX::Devices {

using VRX::Graphics::ConsolidationItem;
class ADrawContext;
class IRenderGeom;
class EffectInstance;
class ShaderStageSet;


class IRenderItem;

// The 64-bit sort key by which callers order items. One field is in use: 16
// bits at bit 45, filled from the item's effect instance.
class AItemKey {
public:
    // Entry n is 2^n - 1.
    static const std::uint64_t gMasks[33];

    AItemKey(std::uint64_t key = 0) : mKey(key) {}
    operator std::uint64_t() const { return mKey; }
    // Recomputes the key from the item (a null item leaves it as it is).
    void MakeSortKey(IRenderItem* item);

    std::uint64_t mKey;
};

class IRenderItem : public VRX::Objects::ARefCounted,
                    public VRX::Objects::AAttachable,
                    public VRX::Objects::IClone,
                    public VRX::Objects::NetObjectCountImpl<IRenderItem> {
public:
    using DrawMethod = void (*)(ADrawContext&);
    using DrawPassMethod = void (*)(ADrawContext&, const EffectInstance&);

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCountImpl<IRenderItem>::mNetObjectCount; }

    virtual ConsolidationItem* ConsolidatedGeom() const = 0;
    virtual void ConsolidatedGeom(ConsolidationItem* item) = 0;
    virtual void Reset() = 0;
    virtual AItemKey SortKey() = 0;
    virtual VRX::Objects::SharedMatrix* WorldMatrix() const = 0;
    virtual void WorldMatrix(VRX::Objects::SharedMatrix* matrix) = 0;
    virtual VRX::Objects::APlaneSetBase* ClippingPlanes() const = 0;
    virtual void ClippingPlanes(VRX::Objects::APlaneSetBase* planes) = 0;
    virtual bool IgnoreDCClippingPlanes() const = 0;
    virtual void IgnoreDCClippingPlanes(bool ignore) = 0;
    virtual IRenderGeom* RenderGeometry() const = 0;
    virtual void RenderGeometry(IRenderGeom* geom) = 0;
    virtual EffectInstance* EffectInst() const = 0;
    virtual void EffectInst(EffectInstance* instance) = 0;
    virtual unsigned short SubMaterialID() const = 0;
    virtual void SubMaterialID(unsigned short id) = 0;
    virtual short SubRenderIndex() const = 0;
    virtual void SubRenderIndex(short index) = 0;
    virtual bool IgnoreParentTransform() const { return false; }
    virtual void IgnoreParentTransform(bool) {}
    virtual bool RenderHidden() const { return false; }
    virtual void RenderHidden(bool) {}
    virtual bool Unselectable() const { return false; }
    virtual void Unselectable(bool) {}
    virtual bool NeedsMissingChannels() const { return true; }
    virtual void ValidateMissingChannels() {}
    virtual void Draw(ADrawContext& context, bool flag) = 0;
    virtual void DrawPass(ADrawContext& context, const EffectInstance& instance) = 0;
    virtual DrawMethod DrawMethodCB() const = 0;
    virtual void DrawMethodCB(DrawMethod method) = 0;
    virtual DrawPassMethod DrawPassCB() const = 0;
    virtual void DrawPassCB(DrawPassMethod method) = 0;
    virtual int ObjectID() const = 0;
    virtual void ObjectID(int id) = 0;
    virtual unsigned char StyleID() const = 0;
    virtual void StyleID(unsigned char id) = 0;
    virtual ShaderStageSet* LocalShaderStageSet() const { return nullptr; }
    virtual void LocalShaderStageSet(ShaderStageSet*) {}
    virtual void TextureMatrix(VRX::Objects::SharedMatrix*) {}
    virtual VRX::Objects::SharedMatrix* TextureMatrix() const { return nullptr; }
};

class RenderItem : public IRenderItem, public VRX::Objects::NetObjectCountImpl<RenderItem> {
public:
    // Flag bits.
    static constexpr unsigned int kIgnoreParentTransform = 0x01;
    static constexpr unsigned int kChannelsValidated = 0x02;
    static constexpr unsigned int kIgnoreDCClippingPlanes = 0x04;
    static constexpr unsigned int kRenderHidden = 0x08;
    static constexpr unsigned int kUnselectable = 0x10;
    static constexpr unsigned int kHasShaderStageSet = 0x20;
    static constexpr unsigned int kHasTextureMatrix = 0x40;

    RenderItem();
    RenderItem(const RenderItem&) = delete;
    RenderItem& operator=(const RenderItem&) = delete;
    ~RenderItem() override;

    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const override { return NetObjectCountImpl<RenderItem>::mNetObjectCount; }
    // A new item (own object id and identity world matrix) with this
    // item's values copied in.
    VRX::Objects::IClone* Clone() const override;
    // Takes the source's geometry, effect instance, planes, values, world
    // matrix (shared) and attachments; not its consolidated geometry.
    virtual void Copy(RenderItem* source);

    ConsolidationItem* ConsolidatedGeom() const override { return mConsolidatedGeom; }
    void ConsolidatedGeom(ConsolidationItem* item) override { mConsolidatedGeom = item; }
    void Reset() override;
    AItemKey SortKey() override;
    VRX::Objects::SharedMatrix* WorldMatrix() const override { return mWorldMatrix; }
    void WorldMatrix(VRX::Objects::SharedMatrix* matrix) override;
    VRX::Objects::APlaneSetBase* ClippingPlanes() const override { return mClippingPlanes; }
    void ClippingPlanes(VRX::Objects::APlaneSetBase* planes) override;
    bool IgnoreDCClippingPlanes() const override { return mFlags & kIgnoreDCClippingPlanes; }
    void IgnoreDCClippingPlanes(bool ignore) override { SetFlag(kIgnoreDCClippingPlanes, ignore); }
    IRenderGeom* RenderGeometry() const override { return mRenderGeom; }
    void RenderGeometry(IRenderGeom* geom) override;
    EffectInstance* EffectInst() const override { return mEffectInstance; }
    void EffectInst(EffectInstance* instance) override;
    unsigned short SubMaterialID() const override { return mSubMaterialID; }
    void SubMaterialID(unsigned short id) override { mSubMaterialID = id; }
    short SubRenderIndex() const override { return mSubRenderIndex; }
    void SubRenderIndex(short index) override { mSubRenderIndex = index; }
    bool IgnoreParentTransform() const override { return mFlags & kIgnoreParentTransform; }
    void IgnoreParentTransform(bool on) override { SetFlag(kIgnoreParentTransform, on); }
    bool RenderHidden() const override { return mFlags & kRenderHidden; }
    void RenderHidden(bool on) override { SetFlag(kRenderHidden, on); }
    bool Unselectable() const override { return mFlags & kUnselectable; }
    void Unselectable(bool on) override { SetFlag(kUnselectable, on); }
    bool NeedsMissingChannels() const override { return !(mFlags & kChannelsValidated); }
    void ValidateMissingChannels() override { mFlags |= kChannelsValidated; }
    void Draw(ADrawContext& context, bool makeCurrent) override;
    void DrawPass(ADrawContext& context, const EffectInstance& instance) override;
    DrawMethod DrawMethodCB() const override { return mDrawMethod; }
    void DrawMethodCB(DrawMethod method) override;
    DrawPassMethod DrawPassCB() const override { return mDrawPassMethod; }
    void DrawPassCB(DrawPassMethod method) override;
    int ObjectID() const override { return mObjectID; }
    void ObjectID(int id) override { mObjectID = id; }
    unsigned char StyleID() const override { return mStyleID; }
    void StyleID(unsigned char id) override { mStyleID = id; }
    ShaderStageSet* LocalShaderStageSet() const override;
    void LocalShaderStageSet(ShaderStageSet* set) override;
    void TextureMatrix(VRX::Objects::SharedMatrix* matrix) override;
    VRX::Objects::SharedMatrix* TextureMatrix() const override;
    unsigned int Flags() const { return mFlags; }

    // The next object id; the first item made gets 1.
    static std::atomic<int> msNextUniqueID;

protected:
    void SetFlag(unsigned int bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    // Makes this item the context's current render item.
    void MakeCurrent(ADrawContext& context);

    // 0 until computed; written lazily by SortKey, possibly from drawing threads.
    std::atomic<std::uint64_t> mSortKey{0};
    VRX::Objects::SharedMatrix* mWorldMatrix = nullptr;  // held
    IRenderGeom* mRenderGeom = nullptr;                 // held
    EffectInstance* mEffectInstance = nullptr;          // held
    VRX::Objects::APlaneSetBase* mClippingPlanes = nullptr;  // held
    ConsolidationItem* mConsolidatedGeom = nullptr;     // not owned
    DrawMethod mDrawMethod;
    DrawPassMethod mDrawPassMethod;
    int mObjectID = 0;
    unsigned int mFlags = 0;
    unsigned char mStyleID = 0;
    unsigned short mSubMaterialID = 0xFFFF;
    short mSubRenderIndex = 0;
};

// A list of render items holding one reference on each.
using ListOfRenderables = VRX::Objects::_ArrayList<IRenderItem*, VRX::Objects::RefCountedLifetime>;

}  // namespace VRX::Devices
