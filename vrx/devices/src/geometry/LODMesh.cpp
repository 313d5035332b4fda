#include "vrx/devices/geometry/LODMesh.h"

#include <cstdlib>
#include <cstring>

#include "GeomContainers.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

using VRX::Objects::Box3;
using VRX::Objects::IBaseInterface;
using VRX::Objects::UString;

void GeomFixedList::RemoveAt(int i) {
    if (i < 0 || i >= mCount) return;
    for (int k = i; k < mCount - 1; ++k) mItems[k] = mItems[k + 1];
    mItems[--mCount] = nullptr;
}

LODMesh::LODMesh() = default;

LODMesh::LODMesh(LODMesh& source)
    : IRenderGeom(),
      NetObjectCountImpl<LODMesh>(),
      mPrimitiveCount(source.mPrimitiveCount),
      mVertexCount(source.mVertexCount),
      mModelBox(source.mModelBox),
      mMembers(source.mMembers) {
    for (int i = 0; i < mMembers.Count(); ++i)
        if (mMembers[i]) mMembers[i]->AddRef();
    std::memcpy(mLevels, source.mLevels, sizeof(mLevels));
    std::memcpy(mClosest, source.mClosest, sizeof(mClosest));
    std::memcpy(mVertexCounts, source.mVertexCounts, sizeof(mVertexCounts));
}

LODMesh::~LODMesh() {
    ReleaseMembers();
}

UString* LODMesh::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"LODMesh");
    return id;
}

IBaseInterface* LODMesh::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IRenderGeom::GetInterface(name);
}

LODMesh* LODMesh::Clone() {
    return new LODMesh(*this);
}

void LODMesh::ReleaseMembers() {
    for (int i = 0; i < mMembers.Count(); ++i)
        if (mMembers[i]) mMembers[i]->ReleaseRef();
}

int LODMesh::MeshCount() const {
    int n = 0;
    for (int i = 0; i < mMembers.Count(); ++i) n += mMembers[i] != nullptr;
    return n;
}

IRenderGeom* LODMesh::operator[](int i) const {
    return i >= 0 && i < mMembers.Count() ? mMembers[i] : nullptr;
}

int LODMesh::ClosestLODIndex(int v) const {
    if (v < 0 || v >= kMaxLevels || mMembers.Count() == 0) return -1;
    const int i = mClosest[v];
    return i >= 0 && i < mMembers.Count() ? i : -1;
}

int LODMesh::ClosestLODValue(int v) {
    const int i = ClosestLODIndex(v);
    return i >= 0 ? mLevels[i] : -1;
}

IRenderGeom* LODMesh::MeshByLOD(int v) const {
    return (*this)[ClosestLODIndex(v)];
}

int LODMesh::VertexCountByLOD(int v) const {
    const int i = ClosestLODIndex(v);
    return i >= 0 && mMembers[i] ? mVertexCounts[i] : 0;
}

int LODMesh::IndexToLOD(int i) const {
    return (*this)[i] ? mLevels[i] : -1;
}

int LODMesh::LODToIndex(int v) const {
    for (int i = 0; i < mMembers.Count() && i < kMaxLevels; ++i)
        if (mMembers[i] && mLevels[i] == v) return i;
    return -1;
}

void LODMesh::ComputeClosestMap() {
    for (int v = 0; v < kMaxLevels; ++v) {
        int best = 16;
        int index = -1;
        for (int i = 0; i < mMembers.Count() && i < kMaxLevels; ++i) {
            const int d = std::abs(mLevels[i] - v);
            if (d < best) {
                best = d;
                index = i;
            }
        }
        mClosest[v] = index;
    }
}

void LODMesh::AddMesh(int level, IRenderGeom* geom, Box3* box) {
    if (level < 0 || level >= kMaxLevels || !geom) return;
    const Box3& grow = box && !box->IsEmpty() ? *box : geom->ModelBox();
    if (mMembers.Count() > 0 && ClosestLODValue(level) == level) {
        Sys::Error(L"lod exists, remove first");
        return;
    }
    if (mMembers.Count() >= kMaxLevels) {
        Sys::Error(L"attempt to add too many LODs");
        return;
    }
    if (mPrimitiveCount < 0) mPrimitiveCount = 0;
    if (mVertexCount < 0) mVertexCount = 0;
    mPrimitiveCount += geom->PrimitiveCount();
    const int vertices = geom->VertexCount();
    mVertexCount += vertices;
    GeomContainers::IncludeBox(mModelBox, grow);
    const int i = mMembers.Append(geom);
    if (i < 0 || i >= kMaxLevels) return;
    mLevels[i] = level;
    mVertexCounts[i] = vertices;
    geom->AddRef();
    ComputeClosestMap();
}

void LODMesh::RemoveMesh(IRenderGeom* geom) {
    const int i = geom ? mMembers.IndexOf(geom) : -1;
    if (i >= 0) {
        if (mPrimitiveCount >= 0) mPrimitiveCount -= geom->PrimitiveCount();
        if (mVertexCount >= 0) mVertexCount -= geom->VertexCount();
        geom->ReleaseRef();
        mMembers.RemoveAt(i);
        for (int k = i; k < kMaxLevels - 1; ++k) {
            mLevels[k] = mLevels[k + 1];
            mVertexCounts[k] = mVertexCounts[k + 1];
        }
        mLevels[kMaxLevels - 1] = 0;
        mVertexCounts[kMaxLevels - 1] = 0;
    }
    ComputeClosestMap();
}

void LODMesh::Clear() {
    ReleaseMembers();
    while (mMembers.Count() > 0) mMembers.RemoveAt(mMembers.Count() - 1);
    std::memset(mLevels, 0, sizeof(mLevels));
    std::memset(mClosest, 0, sizeof(mClosest));
    std::memset(mVertexCounts, 0, sizeof(mVertexCounts));
    mPrimitiveCount = -1;
    mVertexCount = -1;
    mModelBox.MakeEmpty();
}

EPrimitiveType LODMesh::PrimitiveType() const {
    IRenderGeom* best = BestMesh();
    return best ? best->PrimitiveType() : static_cast<EPrimitiveType>(0);
}

void LODMesh::PrimitiveType(EPrimitiveType) {
    Sys::Error(L"The Primitive Type is not settable for an LODMesh.");
}

int LODMesh::PrimitiveCount() const {
    if (mPrimitiveCount < 0)
        mPrimitiveCount = GeomContainers::Sum(mMembers, [](IRenderGeom* g) { return g->PrimitiveCount(); });
    return mPrimitiveCount;
}

int LODMesh::VertexCount() {
    if (mVertexCount < 0)
        mVertexCount = GeomContainers::Sum(mMembers, [](IRenderGeom* g) { return g->VertexCount(); });
    return mVertexCount;
}

int LODMesh::SizeInMemory(EMemoryScope scope) {
    return GeomContainers::Sum(mMembers, [scope](IRenderGeom* g) { return g->SizeInMemory(scope); });
}

void LODMesh::StampSubResource(int level, int frame) {
    if (IRenderGeom* m = MeshByLOD(level)) m->StampSubResource(level, frame);
}

bool LODMesh::Draw(ADrawContext& context, int level, int start, int count) {
    IRenderGeom* m = MeshByLOD(level);
    return m && m->Draw(context, level, start, count);
}

bool LODMesh::Draw(ADrawContext& context, int level) {
    IRenderGeom* m = MeshByLOD(level);
    return m && m->Draw(context, level);
}

AVertexFormat* LODMesh::VertexFormat() {
    IRenderGeom* best = BestMesh();
    return best ? best->VertexFormat() : nullptr;
}

AVertexFormat* LODMesh::VertexFormat(int level) {
    IRenderGeom* m = MeshByLOD(level);
    return m ? m->VertexFormat(level) : nullptr;
}

const Box3& LODMesh::ModelBox() {
    return GeomContainers::UnionBox(mModelBox, mMembers);
}

bool LODMesh::ComputeMissingVertexData(AVertexFormat* required, int level) {
    IRenderGeom* m = MeshByLOD(level);
    return m && m->ComputeMissingVertexData(required, level);
}

bool LODMesh::SelectTest(ADrawContext& context, const SelectionContext& selection, NodeState& node,
                         VRX::Objects::ADevMatrix* model, const VRX::Objects::ALocale* locale,
                         IRenderItem* item, IIntersectionList* list) {
    IRenderGeom* best = BestMesh();
    return best && best->SelectTest(context, selection, node, model, locale, item, list);
}

}  // namespace VRX::Devices
