#include "vrx/devices/geometry/SplitMesh.h"

#include <algorithm>

#include "GeomContainers.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/MeshPartition.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/selection/Selection.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::Box3;
using VRX::Objects::IBaseInterface;
using VRX::Objects::UString;

namespace {

// A known count moved by delta; an unknown one stays unknown.
void Adjust(int& cache, int delta) {
    if (cache >= 0) cache += delta;
}

// The model box as a double-precision box, through the matrix (row vectors,
// translation in the fourth row) when there is one.
VRX::Objects::SBox3 WorldBox(const Box3& box, const VRX::Objects::ADevMatrix* m) {
    vec3<double> corners[8];
    for (int i = 0; i < 8; ++i) {
        const double p[3] = {(i & 1) ? box.mMax[0] : box.mMin[0], (i & 2) ? box.mMax[1] : box.mMin[1],
                             (i & 4) ? box.mMax[2] : box.mMin[2]};
        double q[3] = {p[0], p[1], p[2]};
        if (m)
            for (int c = 0; c < 3; ++c)
                q[c] = p[0] * (*m)(0, c) + p[1] * (*m)(1, c) + p[2] * (*m)(2, c) + (*m)(3, c);
        corners[i] = vec3<double>{q[0], q[1], q[2]};
    }
    VRX::Objects::SBox3 out;
    out.FromPoints(8, corners);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// ASplitMesh

ASplitMesh::ASplitMesh() = default;

ASplitMesh::ASplitMesh(ASplitMesh& source)
    : IRenderGeom(),
      NetObjectCountImpl<ASplitMesh>(),
      mPrimitiveType(source.mPrimitiveType),
      mPrimitiveCount(source.mPrimitiveCount),
      mVertexCount(source.mVertexCount),
      mModelBox(source.mModelBox),
      mParts(source.mParts) {}

ASplitMesh::~ASplitMesh() = default;

UString* ASplitMesh::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"ASplitMesh");
    return id;
}

IBaseInterface* ASplitMesh::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IRenderGeom::GetInterface(name);
}

ASplitMesh* ASplitMesh::Clone() {
    return new ASplitMesh(*this);
}

IRenderGeom* ASplitMesh::operator[](int index) const {
    return index >= 0 && index < mParts.Count() ? mParts[index] : nullptr;
}

void ASplitMesh::PrimitiveType(EPrimitiveType type) {
    for (int i = 0; i < mParts.Count(); ++i)
        if (mParts[i]) {
            if (mParts[i]->PrimitiveType() != type) return;
            break;
        }
    mPrimitiveType = type;
}

int ASplitMesh::PrimitiveCount() const {
    if (mPrimitiveCount < 0)
        mPrimitiveCount = GeomContainers::Sum(mParts, [](IRenderGeom* g) { return g->PrimitiveCount(); });
    return mPrimitiveCount;
}

int ASplitMesh::VertexCount() {
    if (mVertexCount < 0)
        mVertexCount = GeomContainers::Sum(mParts, [](IRenderGeom* g) { return g->VertexCount(); });
    return mVertexCount;
}

int ASplitMesh::SizeInMemory(EMemoryScope scope) {
    return GeomContainers::Sum(mParts, [scope](IRenderGeom* g) { return g->SizeInMemory(scope); });
}

void ASplitMesh::StampSubResource(int part, int frame) {
    if (IRenderGeom* p = (*this)[part]) p->StampSubResource(part, frame);
}

bool ASplitMesh::Draw(ADrawContext& context, int lod) {
    return Draw(context, lod, 0, mParts.Count());
}

bool ASplitMesh::Draw(ADrawContext& context, int lod, int start, int count) {
    bool all = true;
    if (count < 1) return all;
    const long long end = std::min<long long>(static_cast<long long>(start) + count, mParts.Count());
    for (long long i = std::max(start, 0); i < end; ++i)
        if (mParts[static_cast<int>(i)] && !mParts[static_cast<int>(i)]->Draw(context, lod)) all = false;
    return all;
}

AVertexFormat* ASplitMesh::VertexFormat() {
    return mParts.Count() > 0 && mParts[0] ? mParts[0]->VertexFormat() : nullptr;
}

const Box3& ASplitMesh::ModelBox() {
    return GeomContainers::UnionBox(mModelBox, mParts);
}

bool ASplitMesh::AddMesh(IRenderGeom* part, Box3* box) {
    if (!part) return false;
    if (mPrimitiveType == 0) mPrimitiveType = part->PrimitiveType();
    if (part->PrimitiveType() != mPrimitiveType) return false;
    Adjust(mPrimitiveCount, part->PrimitiveCount());
    Adjust(mVertexCount, part->VertexCount());
    GeomContainers::IncludeBox(mModelBox, box && !box->IsEmpty() ? *box : part->ModelBox());
    mParts.Append(part);
    return true;
}

void ASplitMesh::RemoveMesh(IRenderGeom* part) {
    const int i = mParts.IndexOf(part);
    if (i < 0) return;
    if (part) {
        Adjust(mPrimitiveCount, -part->PrimitiveCount());
        Adjust(mVertexCount, -part->VertexCount());
    }
    mParts.RemoveAt(i);
}

void ASplitMesh::Clear() {
    mParts.Clear();
    mPrimitiveType = static_cast<EPrimitiveType>(0);
    mPrimitiveCount = -1;
    mVertexCount = -1;
    mModelBox.MakeEmpty();
}

bool ASplitMesh::ComputeMissingVertexData(AVertexFormat* required, int x) {
    AVertexFormat* own = VertexFormat();
    if (!required || !own) return false;
    if (MeshSupplement::HasRequiredData(own, required)) return true;
    bool all = true;
    for (int i = 0; i < mParts.Count(); ++i)
        if (mParts[i] && !mParts[i]->ComputeMissingVertexData(required, x)) all = false;
    return all;
}

bool ASplitMesh::GetTextureDomain(vec3<float>& min, vec3<float>& max) {
    bool first = true;
    bool any = false;
    for (int i = 0; i < mParts.Count(); ++i) {
        if (!mParts[i]) continue;
        if (first) {
            any = mParts[i]->GetTextureDomain(min, max) || any;
            first = false;
            continue;
        }
        vec3<float> lo, hi;
        any = mParts[i]->GetTextureDomain(lo, hi) || any;
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    return any;
}

bool ASplitMesh::SelectTest(ADrawContext& context, const SelectionContext& sc, NodeState& ns,
                            VRX::Objects::ADevMatrix* model, const VRX::Objects::ALocale* locale,
                            IRenderItem* item, IIntersectionList* list) {
    if (!model && item && item->WorldMatrix()) model = &item->WorldMatrix()->Matrix();
    ISelectionRegion* region = context.mSelectionRegion;
    if (mParts.Count() == 0 || !region) return false;
    bool hit = false;
    for (int i = 0; i < mParts.Count(); ++i) {
        IRenderGeom* part = mParts[i];
        if (!part) continue;
        VRX::Objects::SBox3 box = WorldBox(part->ModelBox(), model);
        const int c = region->CompareToBoundingBox(sc, ns, box);
        if (c == 0) continue;
        NodeState copy(ns);
        if (c == 2) copy.mFlags |= 1;
        if (part->SelectTest(context, sc, copy, model, locale, item, list)) hit = true;
    }
    return hit;
}

// ---------------------------------------------------------------------------
// CoherentSplitMesh

CoherentSplitMesh::CoherentSplitMesh(EPrimitiveType type, AVertexBuffer* vertices, AIndexBuffer* indices,
                                     int splitCount) {
    const int n = indices ? indices->ElementCount() : vertices ? vertices->VertexCount() : 0;
    if (!vertices || n == 0) {
        mPrimitiveCount = 0;
        mPrimitiveType = type;
        return;
    }
    if ((type & 0xfff) > 5) {
        Sys::Error(L"Illegal PrimitiveType used with SimpleMesh");
        return;
    }
    mPrimitiveCount = PrimitiveCountOf(type, n);
    mPrimitiveType = type;
    mSplitCount = splitCount;
    MeshPartition partition(vertices, indices, mPrimitiveCount, type, splitCount);
    MeshPartition::VertexBufferList vbs;
    MeshPartition::IndexBufferList ibs;
    const bool made = partition.Partition(vbs, ibs);
    // The new buffers come without a reference: hold each until its mesh does.
    std::vector<AutoPtr<AVertexBuffer>> heldVertices;
    std::vector<AutoPtr<AIndexBuffer>> heldIndices;
    for (int i = 0; i < vbs.Count(); ++i) heldVertices.emplace_back(vbs[i]);
    for (int i = 0; i < ibs.Count(); ++i) heldIndices.emplace_back(ibs[i]);
    mParts.Clear();
    if (!made) {
        // Indices past the vertex buffer: no parts, nothing to draw.
        mPrimitiveCount = 0;
        return;
    }
    for (size_t i = 0; i < heldVertices.size() && i < heldIndices.size(); ++i) {
        if (!heldVertices[i]) continue;
        AutoPtr<SimpleMesh> piece(
            new SimpleMesh(partition.PrimitiveType(), heldVertices[i].Get(), heldIndices[i].Get(), nullptr));
        mParts.Append(piece.Get());
    }
}

}  // namespace VRX::Devices
