#pragma once
// The simple mesh: one vertex buffer, an optional index buffer, a primitive
// type and its primitive count, a name and a model-space box. It moves its
// buffers to the device on its first draw while memory pressure allows and
// otherwise draws through the immediate-draw handler.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/selection/Selection.h"
#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {
template <class T>
class Ray;
struct _Range;
}  // namespace VRX::Objects

namespace VRX::Devices {

class MeshSupplement;
class ISelectionRegion;

// Geometry whose buffers can be read out safely for merging.
class IConsolidateableGeom : public IRenderGeom {
public:
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    virtual VRX::Objects::AutoPtr<AVertexBuffer> SafeVertexBuffer() = 0;
    virtual VRX::Objects::AutoPtr<AIndexBuffer> SafeIndexBuffer() = 0;
    virtual void IndexBuffer(AIndexBuffer* buffer) = 0;
};

class SimpleMesh : public IConsolidateableGeom, public VRX::Objects::NetObjectCountImpl<SimpleMesh> {
public:
    SimpleMesh();
    SimpleMesh(EPrimitiveType type, AVertexBuffer* vertices, AIndexBuffer* indices, const VRX::Objects::Box3* box);
    // Deep copy: clones of both buffers, the same type, box and name.
    SimpleMesh(SimpleMesh& source);
    SimpleMesh(const SimpleMesh&) = delete;
    ~SimpleMesh() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<SimpleMesh>::mNetObjectCount; }

    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    EPrimitiveType PrimitiveType() const override { return mPrimitiveType; }
    void PrimitiveType(EPrimitiveType type) override;
    int PrimitiveCount() const override { return mPrimitiveCount.load(std::memory_order_relaxed); }
    int VertexCount() override;
    int SizeInMemory(EMemoryScope scope) override;
    void StampSubResource(int lod, int frame) override;
    bool Draw(ADrawContext& context, int lod, int start, int count) override;
    bool Draw(ADrawContext& context, int lod) override { return Draw(context, lod, 0, 0); }
    AVertexFormat* VertexFormat() override;
    const VRX::Objects::Box3& ModelBox() override;
    void ModelBox(const VRX::Objects::Box3& box) override;
    bool ComputeMissingVertexData(AVertexFormat* required, int) override;
    bool ConvertPrimitiveType(EPrimitiveType target) override;
    bool GetTextureDomain(vec3<float>& min, vec3<float>& max) override;
    // Selection at object, facet, edge or vertex level against the draw
    // context's selection region (SimpleMeshSelection.cpp).
    bool SelectTest(ADrawContext& context, const SelectionContext& selection, NodeState& node,
                    VRX::Objects::ADevMatrix* model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                    IIntersectionList* list) override;
    // A simple mesh has no acceleration grid.
    void* GetAccGrid(float*) { return nullptr; }

    VRX::Objects::AutoPtr<AVertexBuffer> SafeVertexBuffer() override;
    VRX::Objects::AutoPtr<AIndexBuffer> SafeIndexBuffer() override;
    void IndexBuffer(AIndexBuffer* buffer) override;

    virtual SimpleMesh* Clone();
    virtual void VertexBuffer(AVertexBuffer* buffer);
    virtual bool IntersectTest(VRX::Objects::Ray<float>* ray, VRX::Objects::_Range* range);
    virtual bool DrawGeometry(ADrawContext& context, int start, int count);

    // The buffers without a reference (callers that keep one take it).
    AVertexBuffer* VertexBufferPtr() const { return mpVertexBuffer; }
    AIndexBuffer* IndexBufferPtr() const { return mpIndexBuffer; }

protected:
    void RecomputeCount();
    bool ObjectTest(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns, VRX::Objects::ADevMatrix& model,
                    const VRX::Objects::ALocale* locale, IRenderItem* item, IIntersectionList* list,
                    ADrawContext& context);
    bool CollectFacets(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                       VRX::Objects::ADevMatrix& model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                       IIntersectionList* list, ADrawContext& context);
    bool CollectEdges(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                      VRX::Objects::ADevMatrix& model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                      IIntersectionList* list, ADrawContext& context);
    bool CollectVertices(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                         VRX::Objects::ADevMatrix& model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                         IIntersectionList* list, ADrawContext& context);
    // Shared walk of the three collections: level 2 facets, 4 edges, 8 vertices.
    bool Collect(int level, ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                 VRX::Objects::ADevMatrix& model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                 IIntersectionList* list, ADrawContext& context);

    EPrimitiveType mPrimitiveType = static_cast<EPrimitiveType>(0);
    std::atomic<int> mPrimitiveCount{0};
    VRX::Objects::UString* mName = nullptr;
    AIndexBuffer* mpIndexBuffer = nullptr;   // held
    AVertexBuffer* mpVertexBuffer = nullptr;  // held
    MeshSupplement* mpSupplement = nullptr;  // owned
    unsigned mSupplementStamp = 0;
    VRX::Objects::Box3 mModelBox;
};

}  // namespace VRX::Devices
