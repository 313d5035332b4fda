#pragma once
// The render item interface: one render geometry, the effect instance that
// shades it, a world matrix, optional clipping planes and the callbacks that
// draw it. The concrete RenderItem comes with standard drawing.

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


// The 64-bit sort key by which callers order items.
using AItemKey = std::uint64_t;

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

// A list of render items holding one reference on each.
using ListOfRenderables = VRX::Objects::_ArrayList<IRenderItem*, VRX::Objects::RefCountedLifetime>;

}  // namespace VRX::Devices
