#pragma once
// What render geometry uses of hit testing: the selection context, the node
// state of one test, selection regions, hit records and the hit list. The
// hit-testing subsystem supplies the concrete regions and records.

#include <atomic>
#include <vector>

#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Box3.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class ADevMatrix;
class ALocale;
class SharedMatrix;
}  // namespace VRX::Objects

namespace VRX::Devices {

class ADrawContext;
class IRenderItem;
class IRenderGeom;
class IIntersection;
class ARenderNode;
class Occurrence;

using ESelectionLevel = int;
using EVertexState = int;

struct SelectionCBData;
using SelectionCallback = bool (*)(SelectionCBData*);

struct SelectionContext {
    int mSelectionType = 3;  // 1 enclosing, 2 fence, 3 crossing
    ESelectionLevel mSelectionLevel = 1;
    // Bit 0: keep only the nearest hit; bit 1: vertex hits measured on
    // screen from the region's centre.
    unsigned mFlags = 0;
    unsigned char mExactTest = 0;
    // Bits 0-3: compute hit points; 1-3: transform them; 2: projectively.
    unsigned mPointMode = 0;
    SelectionCallback mCallback = nullptr;
    void* mUserData = nullptr;
};

// Per-node state of a selection test.
class NodeState : public VRX::Objects::HeapOperators {
public:
    explicit NodeState(unsigned flags = 0, ESelectionLevel level = 1) : mFlags(flags), mSelectionLevel(level) {}
    // A copy shares the transform matrix (with a reference), copies the
    // lists and starts without a hit id or mapped positions.
    NodeState(const NodeState& other);
    NodeState& operator=(const NodeState&) = delete;
    virtual ~NodeState();
    virtual void* HitID() const { return mHitID; }
    virtual void HitID(void* id) { mHitID = id; }
    // Replaces the transform matrix (reference taken).
    void TransformMatrix(VRX::Objects::SharedMatrix* matrix);

    unsigned mFlags;
    ESelectionLevel mSelectionLevel;
    void* mHitID = nullptr;
    std::vector<int> mPrimitiveSubset;
    std::vector<int> mVertexSubset;
    std::vector<int>* mReportedLines = nullptr;  // borrowed
    ARenderNode* mHitNode = nullptr;
    Occurrence* mHitPath = nullptr;
    VRX::Objects::SharedMatrix* mWorldMatrix = nullptr;  // borrowed
    float* mMappedPositions = nullptr;
    int mMappedStride = -1;
    VRX::Objects::SharedMatrix* mTransformMatrix = nullptr;  // held
    std::vector<int> mMarks;
    int mInstanceIndex = -1;
};

// A hit record, reference counted.
class IIntersection : public VRX::Objects::ARefCounted {
public:
    virtual void HitID(void* id) { mHitID = id; }
    virtual void HitNode(ARenderNode* node) { mHitNode = node; }
    virtual void HitItem(IRenderItem* item) { mHitItem = item; }
    virtual void HitGeom(IRenderGeom* geom) { mHitGeom = geom; }
    virtual void HitPath(Occurrence* path) { mHitPath = path; }
    virtual void WorldMatrix(VRX::Objects::SharedMatrix* matrix) { mWorld = matrix; }
    virtual void FacetIndex(int index) { mFacetIndex = index; }
    virtual void Index(int index) { mIndex = index; }
    virtual void UV(vec2<float> uv) { mUV = uv; }
    virtual void Lambda(float t) { mLambda = t; }
    virtual void IntersectionPoint(vec3<float> p) { mPoint = p; }
    virtual void IntersectionNormal(vec3<float> n) { mNormal = n; }

    float mDepth = 1.001f;
    int mEdgeVertex[2] = {-1, -1};
    int mInstanceIndex = -1;
    void* mHitID = nullptr;
    ARenderNode* mHitNode = nullptr;
    IRenderItem* mHitItem = nullptr;
    IRenderGeom* mHitGeom = nullptr;
    Occurrence* mHitPath = nullptr;
    VRX::Objects::SharedMatrix* mWorld = nullptr;
    int mFacetIndex = -1;
    int mIndex = -1;
    vec2<float> mUV;
    float mLambda = 0.0f;
    vec3<float> mPoint;
    vec3<float> mNormal;
};

class FacetIntersection : public IIntersection {
public:
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    static VRX::Objects::UString* InterfaceID();
};

struct SelectionCBData {
    SelectionCBData(IIntersection* record, void* userData);
    ~SelectionCBData();
    SelectionCBData(const SelectionCBData&) = delete;
    SelectionCBData& operator=(const SelectionCBData&) = delete;
    IIntersection* mRecord;  // held
    void* mUserData;
};

class IIntersectionCreator {
public:
    virtual ~IIntersectionCreator() = default;
    virtual IIntersection* NewItemIntersection() = 0;
    virtual IIntersection* NewVertexIntersection() = 0;
    virtual IIntersection* NewFacetIntersection() = 0;
    virtual IIntersection* NewEdgeIntersection() = 0;
};

// The hit list: records owned with one reference each.
class IIntersectionList : public VRX::Objects::HeapOperators {
public:
    explicit IIntersectionList(IIntersectionCreator* creator = nullptr) : mCreator(creator) {}
    virtual ~IIntersectionList();
    IIntersectionList(const IIntersectionList&) = delete;
    IIntersectionList& operator=(const IIntersectionList&) = delete;

    int Count() const { return static_cast<int>(mItems.size()); }
    IIntersection* operator[](int i) const { return i >= 0 && i < Count() ? mItems[i] : nullptr; }
    IIntersectionCreator* Creator() const { return mCreator; }
    void Clear();
    // Appends with a reference under the list's lock.
    bool Append(IIntersection* record);
    // True when b's depth is at least a's.
    static bool CompareDistance(IIntersection* a, IIntersection* b) { return b->mDepth >= a->mDepth; }
    // Keeps only the nearer of the listed first record and this one.
    bool AddIfShortestDistance(IIntersection* record, bool lock);

    VRX::Objects::Threads::SpinMutex mLock;

private:
    std::vector<IIntersection*> mItems;
    IIntersectionCreator* mCreator;
};

// Selection regions. Bits 28-30 of RegionType give the category (1 screen,
// 2 world), the low 28 bits the kind (1 rectangle, 2 point, 4 polygon,
// 8 fence, 0x10 circle, ...).
class ISelectionRegion : public VRX::Objects::IBaseInterface {
public:
    static constexpr float EPSILON = 1e-5f;

    virtual void Initialize(ADrawContext& context, const SelectionContext& selection) = 0;
    virtual int RegionType() const = 0;
    virtual bool IsConvex() const = 0;
    // 0 outside, 1 partly inside, 2 wholly inside.
    virtual int CompareToBoundingBox(const SelectionContext&, NodeState&, VRX::Objects::SBox3&) = 0;
    virtual int CompareToModelBox(const VRX::Objects::Box3&, VRX::Objects::ADevMatrix&, const VRX::Objects::ALocale*,
                                  const SelectionContext&, NodeState&) = 0;
    // Maps the vertices into the node state (or `out`).
    virtual void TransformVertices(int count, int stride, float* positions, VRX::Objects::ADevMatrix& world,
                                   const VRX::Objects::ALocale*, NodeState&, vec4<float>* out) = 0;
    // 0 no hit possible, 3 decided by the vertices, 1 or 2 test primitives.
    virtual int TestVerticesToBox(int count, int stride, float* positions, VRX::Objects::EPrimitiveType,
                                  VRX::Objects::ADevMatrix& world, const VRX::Objects::ALocale*,
                                  const SelectionContext&, NodeState&, float& depth, int& index) = 0;
    virtual bool TestVerticesIn(int count, int stride, float* positions, VRX::Objects::ADevMatrix& world,
                                const VRX::Objects::ALocale*, const SelectionContext&, NodeState&, float& depth,
                                int& index) = 0;
    virtual bool TestTrianglesCrossing(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                                       const SelectionContext&, NodeState&, float& depth, int* triangle,
                                       vec2<float>& uv) = 0;
    virtual bool TestLinesCrossing(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                                   const SelectionContext&, NodeState&, float& depth, int* segment, float& t) = 0;
    virtual bool TestTrianglesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                                 const SelectionContext&, NodeState&, float& depth, int* triangle,
                                 vec2<float>& uv) = 0;
    virtual bool TestLinesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                             const SelectionContext&, NodeState&, float& depth, int* segment, float& t) = 0;
    virtual bool CollectVertices(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                                 IRenderItem*, IRenderGeom*, const SelectionContext&, NodeState&,
                                 IIntersectionList*) = 0;
    virtual bool CollectFacets(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType, IRenderItem*,
                               IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) = 0;
    virtual bool CollectEdges(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType, IRenderItem*,
                              IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) = 0;
    virtual bool CollectLines(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType, IRenderItem*,
                              IRenderGeom*, const SelectionContext&, NodeState&, IIntersectionList*) = 0;
    // A representative point of the geometry.
    virtual vec3<float> GetIntersectionPoint(IRenderGeom*, NodeState&) = 0;
    // Barycentric coordinates of the hit on a triangle; parameter on an edge.
    virtual vec2<float> GetIntersectionPoint(int, int, int, EVertexState, EVertexState, EVertexState, NodeState&) = 0;
    virtual float GetIntersectionPoint(int, int, EVertexState, EVertexState, NodeState&) = 0;

    // A new matrix (no reference held) mapping model points to the space the
    // point mode asks for; null when none applies.
    virtual VRX::Objects::SharedMatrix* ComputeTransformMatrix(const SelectionContext&, ADrawContext&,
                                                               VRX::Objects::ADevMatrix* model);
    // Stores the hit point of (u, v) on a triangle (and, for facet records,
    // the normal); false outside the triangle by more than EPSILON.
    bool ComputeIntersectionPoint(float* positions, int stride, int v0, int v1, int v2, vec2<float>& uv,
                                  VRX::Objects::SharedMatrix* m, bool projective, IIntersection& hit);
    bool ComputeIntersectionPoint(float* positions, int stride, int v0, int v1, float t, VRX::Objects::SharedMatrix* m,
                                  bool projective, IIntersection& hit);
};

// Screen-space regions: screen size, its reciprocals and the view-projection
// they were made for.
class ISelectionRegion2D : public ISelectionRegion {
public:
    ~ISelectionRegion2D() override;
    void Initialize(ADrawContext& context, const SelectionContext& selection) override;
    virtual vec2<float> CenterNDC() const = 0;

    float mScreenWidth = 0, mScreenHeight = 0, mInvScreenWidth = 0, mInvScreenHeight = 0;
    VRX::Objects::SharedMatrix* mViewProj = nullptr;  // held
    const VRX::Objects::ALocale* mLocale = nullptr;
};

// One line of a mesh's "LineIndexMapping": index positions first to last
// (inclusive), the line's two end vertices and its id (negative: no line).
struct LineMappingDesc {
    int mFirst = 0;
    int mLast = 0;
    int mVertex[2] = {0, 0};
    int mReserved = 0;
    int mLineID = -1;
};

// The line records of a mesh, sorted by first position; attached to the
// mesh as an owned object under AttachmentName().
class LineMappings : public VRX::Objects::IDelete, public VRX::Objects::IClone {
public:
    static VRX::Objects::UString* AttachmentName();
    VRX::Objects::IClone* Clone() const override { return new LineMappings(*this); }
    void Add(const LineMappingDesc& d) { mRecords.push_back(d); }
    int Count() const { return static_cast<int>(mRecords.size()); }
    const LineMappingDesc& operator[](int i) const { return mRecords[static_cast<size_t>(i)]; }
    // The record whose range holds the index position, or null.
    const LineMappingDesc* Find(int position) const;

private:
    std::vector<LineMappingDesc> mRecords;
};

}  // namespace VRX::Devices
