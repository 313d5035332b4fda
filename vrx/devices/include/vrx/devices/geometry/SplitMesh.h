#pragma once
// Split meshes: render geometry made of several parts of one primitive type,
// drawn one after the other and tested part by part. A coherent split mesh
// cuts one large mesh into spatially coherent simple meshes of a bounded
// size, each culled and selected on its own.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

// The parts of a split mesh; one reference held per entry.
class GeomList : public VRX::Objects::_ArrayList<IRenderGeom*, VRX::Objects::RefCountedLifetime> {
public:
    using _ArrayList::_ArrayList;
};

class ASplitMesh : public IRenderGeom, public VRX::Objects::NetObjectCountImpl<ASplitMesh> {
public:
    ASplitMesh();
    // Shares the parts (a reference on each); no name, no attachments.
    ASplitMesh(ASplitMesh& source);
    ASplitMesh(const ASplitMesh&) = delete;
    ~ASplitMesh() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<ASplitMesh>::mNetObjectCount; }

    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    EPrimitiveType PrimitiveType() const override { return mPrimitiveType; }
    void PrimitiveType(EPrimitiveType type) override;
    int PrimitiveCount() const override;
    int VertexCount() override;
    int SizeInMemory(EMemoryScope scope) override;
    void StampSubResource(int part, int frame) override;
    // True when every part drawn answered true.
    bool Draw(ADrawContext& context, int lod) override;
    bool Draw(ADrawContext& context, int lod, int start, int count) override;
    AVertexFormat* VertexFormat() override;
    const VRX::Objects::Box3& ModelBox() override;
    void ModelBox(const VRX::Objects::Box3& box) override { mModelBox = box; }
    bool ComputeMissingVertexData(AVertexFormat* required, int x) override;
    bool SelectTest(ADrawContext& context, const SelectionContext& selection, NodeState& node,
                    VRX::Objects::ADevMatrix* model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                    IIntersectionList* list) override;
    // True when any part reported a domain.
    bool GetTextureDomain(vec3<float>& min, vec3<float>& max) override;

    // Always an ASplitMesh sharing the parts.
    virtual ASplitMesh* Clone();
    virtual int MeshCount() const { return mParts.Count(); }
    // The part at an index, null out of range.
    virtual IRenderGeom* operator[](int index) const;
    virtual bool AddMesh(IRenderGeom* part, VRX::Objects::Box3* box);
    virtual void RemoveMesh(IRenderGeom* part);
    virtual GeomList& GetMeshList() { return mParts; }
    virtual void Clear();

protected:
    EPrimitiveType mPrimitiveType = static_cast<EPrimitiveType>(0);
    mutable int mPrimitiveCount = -1;
    int mVertexCount = -1;
    VRX::Objects::UString* mName = nullptr;
    VRX::Objects::Box3 mModelBox;
    GeomList mParts;
};

class CoherentSplitMesh : public ASplitMesh, public VRX::Objects::NetObjectCountImpl<CoherentSplitMesh> {
public:
    // Cuts the mesh into simple meshes of at most about splitCount vertices.
    CoherentSplitMesh(EPrimitiveType type, AVertexBuffer* vertices, AIndexBuffer* indices, int splitCount);

    int CurObjectCount() const override { return NetObjectCountImpl<CoherentSplitMesh>::mNetObjectCount; }
    int SplitCount() const { return mSplitCount; }

private:
    int mSplitCount = 0;
};

}  // namespace VRX::Devices
