#pragma once
// The interface of every piece of drawable geometry: render items hold one,
// the draw manager calls its Draw once per pass, selection its SelectTest.

#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Box3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class ADevMatrix;
class ALocale;
}  // namespace VRX::Objects

namespace VRX::Devices {

class ADrawContext;
class AVertexFormat;
class IRenderItem;
class IIntersectionList;
class NodeState;
struct SelectionContext;

using VRX::Objects::EPrimitiveType;

// Primitive count of n elements of a topology (low 12 bits of the type); 0
// for none, for types 6 and 7 and for n below 1.
int PrimitiveCountOf(int type, int n);

class IRenderGeom : public VRX::Objects::ARefCounted,
                    public VRX::Objects::AAttachable,
                    public VRX::Objects::NetObjectCountImpl<IRenderGeom> {
public:
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    virtual int CurObjectCount() const = 0;
    virtual VRX::Objects::UString* Name() const = 0;
    virtual void Name(VRX::Objects::UString* name) = 0;
    virtual EPrimitiveType PrimitiveType() const = 0;
    virtual void PrimitiveType(EPrimitiveType type) = 0;
    virtual int PrimitiveCount() const = 0;
    virtual int VertexCount() = 0;
    virtual int SizeInMemory(EMemoryScope scope) = 0;
    virtual void StampSubResource(int lod, int frame) = 0;
    virtual bool Draw(ADrawContext& context, int lod, int start, int count) = 0;
    virtual bool Draw(ADrawContext& context, int lod) = 0;
    virtual AVertexFormat* VertexFormat() = 0;
    virtual AVertexFormat* VertexFormat(int) { return VertexFormat(); }
    virtual const VRX::Objects::Box3& ModelBox() = 0;
    virtual void ModelBox(const VRX::Objects::Box3& box) = 0;
    virtual bool ComputeMissingVertexData(AVertexFormat*, int) { return false; }
    virtual bool ConvertPrimitiveType(EPrimitiveType type);
    virtual bool CanConsolidatePrimitiveType();
    virtual bool SelectTest(ADrawContext&, const SelectionContext&, NodeState&, VRX::Objects::ADevMatrix*,
                            const VRX::Objects::ALocale*, IRenderItem*, IIntersectionList*) {
        return false;
    }
    virtual bool GetTextureDomain(vec3<float>& min, vec3<float>& max) {
        min = {0, 0, 0};
        max = {1, 1, 1};
        return false;
    }
};

}  // namespace VRX::Devices
