#pragma once
// A level-of-detail mesh: up to 16 alternative geometries of one object, each
// under a level from 0 to 15 (15 the best), drawing the one whose level is
// closest to the level asked for. The member closest to 15 answers for the
// whole mesh where no level is named.

#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

// The members of a level-of-detail mesh; the mesh, not the list, holds their
// references. An add reuses the first null entry.
class GeomFixedList : public VRX::Objects::_FixedList<IRenderGeom*, VRX::Objects::NoLifetime> {
public:
    using _FixedList::_FixedList;
    // Removes entry i, closing the gap in order.
    void RemoveAt(int i);
};

class LODMesh : public IRenderGeom, public VRX::Objects::NetObjectCountImpl<LODMesh> {
public:
    static constexpr int kMaxLevels = 16;

    LODMesh();
    // Shares the members (a new reference on each); no name, no attachments.
    LODMesh(LODMesh& source);
    LODMesh(const LODMesh&) = delete;
    ~LODMesh() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return NetObjectCountImpl<LODMesh>::mNetObjectCount; }

    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    EPrimitiveType PrimitiveType() const override;
    // Refused: the members decide their types.
    void PrimitiveType(EPrimitiveType type) override;
    int PrimitiveCount() const override;
    int VertexCount() override;
    int SizeInMemory(EMemoryScope scope) override;
    void StampSubResource(int level, int frame) override;
    bool Draw(ADrawContext& context, int level, int start, int count) override;
    bool Draw(ADrawContext& context, int level) override;
    AVertexFormat* VertexFormat() override;
    AVertexFormat* VertexFormat(int level) override;
    const VRX::Objects::Box3& ModelBox() override;
    void ModelBox(const VRX::Objects::Box3& box) override { mModelBox = box; }
    bool ComputeMissingVertexData(AVertexFormat* required, int level) override;
    bool SelectTest(ADrawContext& context, const SelectionContext& selection, NodeState& node,
                    VRX::Objects::ADevMatrix* model, const VRX::Objects::ALocale* locale, IRenderItem* item,
                    IIntersectionList* list) override;

    virtual LODMesh* Clone();
    virtual int MeshCount() const;
    virtual int ArrayCount() const { return mMembers.Count(); }
    // Member i, null out of range.
    virtual IRenderGeom* operator[](int i) const;
    virtual void AddMesh(int level, IRenderGeom* geom, VRX::Objects::Box3* box);
    virtual void RemoveMesh(IRenderGeom* geom);
    virtual void Clear();
    // The level of the member closest to v; -1 out of range or without one.
    virtual int ClosestLODValue(int v);
    // The member index closest to level v; -1 out of range or without one.
    virtual int ClosestLODIndex(int v) const;
    virtual int BestLODIndex() const { return ClosestLODIndex(15); }
    virtual IRenderGeom* MeshByLOD(int v) const;
    virtual IRenderGeom* BestMesh() const { return MeshByLOD(15); }
    virtual int VertexCountByLOD(int v) const;
    virtual int IndexToLOD(int i) const;
    virtual int LODToIndex(int v) const;

    void ComputeClosestMap();

private:
    void ReleaseMembers();

    mutable int mPrimitiveCount = -1;
    int mVertexCount = -1;
    VRX::Objects::UString* mName = nullptr;
    VRX::Objects::Box3 mModelBox;
    GeomFixedList mMembers;
    int mLevels[kMaxLevels] = {};
    int mClosest[kMaxLevels] = {};
    int mVertexCounts[kMaxLevels] = {};
};

}  // namespace VRX::Devices
