// Mesh data: buffers, bindings and channels of one triangle mesh, built on
// demand, and the container that keeps mesh data per mesh.

#include "vrx/devices/Resources/Mesh/MeshData.h"

#include <cstring>

#include "MeshAccess.h"
#include "MeshChannelRegistry.h"
#include "vrx/devices/geometry/Buffers.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::UString;

// ---------------------------------------------------------------------------
// Channel bases

UString* AMeshChannel::InterfaceID() {
    static UString* id = Intern(L"AMeshChannel");
    return id;
}

IBaseInterface* AMeshChannel::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

UString* ADerivedMeshChannel::InterfaceID() {
    static UString* id = Intern(L"ADerivedMeshChannel");
    return id;
}

IBaseInterface* ADerivedMeshChannel::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return AMeshChannel::GetInterface(id);
}

// ---------------------------------------------------------------------------
// MeshData

namespace {

template <class T>
void Hold(T*& slot, T* value) {
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->ReleaseRef();
}

}  // namespace

UString* MeshData::InterfaceID() {
    static UString* id = Intern(L"MeshData");
    return id;
}

IBaseInterface* MeshData::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

MeshData::~MeshData() {
    AMeshChannel** order[] = {&mVertexIDPolygon, &mVertexID,         &mVertexFace, &mPolygonPerimeter,
                              &mPolygonID,       &mPolygonEdgeSeamID, &mPolygonEdge, &mEdgeDetection,
                              &mEdgeMatch,       &mDualVertices};
    for (AMeshChannel** slot : order) Replace(*slot, nullptr);
    delete mSupplement;
    mSupplement = nullptr;
    Hold<AVertexBuffer>(mVertexBuffer, nullptr);
    Hold<AIndexBuffer>(mIndexBuffer, nullptr);
}

void MeshData::Initialize(AIndexBuffer* indices, AVertexBuffer* vertices, VRX::Objects::EPrimitiveType type) {
    if (!vertices || (type != 4 && type != 5)) return;
    const int vertexCount = vertices->VertexCount();
    const int c = indices ? indices->ElementCount() : vertexCount;
    if (indices) {
        FaceWrapper faces(indices);
        if (!faces.IndicesBelow(c, vertexCount)) return;
    }
    Hold(mIndexBuffer, indices);
    Hold(mVertexBuffer, vertices);
    mNumVertices = vertexCount;
    mPrimitiveType = type;
    if (type == 5) {
        // Fewer than three strip indices make no triangle.
        mNumTriangles = c >= 3 ? c - 2 : 0;
        mNumIndices = 3 * mNumTriangles;
    } else {
        mNumIndices = c;
        mNumTriangles = c / 3;
    }
}

void MeshData::InitializeBindings(float tolerance) {
    delete mSupplement;
    mSupplement = new MeshSupplement();
    mSupplement->DetectPositionBindings(mVertexBuffer, tolerance);
}

void MeshData::BuildBinding(EVertexFieldUsage usage, float tolerance) {
    if (!mSupplement) InitializeBindings(tolerance);
    if (usage != 0) mSupplement->DetectVertexBindings(mVertexBuffer, usage, tolerance);
}

AMeshChannel** MeshData::Slot(UString* name) {
    if (!name) return nullptr;
    static UString* const names[] = {
        Intern(L"MeshDualVerticesChannel"),     Intern(L"MeshEdgeMatchChannel"),
        Intern(L"MeshEdgeDetectionChannel"),    Intern(L"MeshPolygonEdgeChannel"),
        Intern(L"MeshPolygonEdgeSeamIDChannel"), Intern(L"MeshPolygonIDChannel"),
        Intern(L"MeshPolygonPerimeterChannel"), Intern(L"MeshVertexFaceChannel"),
        Intern(L"MeshVertexIDChannel"),         Intern(L"MeshVertexIDPolygonChannel")};
    AMeshChannel** slots[] = {&mDualVertices, &mEdgeMatch,        &mEdgeDetection, &mPolygonEdge,
                              &mPolygonEdgeSeamID, &mPolygonID,   &mPolygonPerimeter, &mVertexFace,
                              &mVertexID,     &mVertexIDPolygon};
    for (int i = 0; i < 10; ++i)
        if (names[i] == name) return slots[i];
    return nullptr;
}

void MeshData::Replace(AMeshChannel*& slot, AMeshChannel* channel) { Hold(slot, channel); }

AMeshChannel* MeshData::GetChannel(UString* name) const {
    AMeshChannel** slot = const_cast<MeshData*>(this)->Slot(name);
    return slot ? *slot : nullptr;
}

void MeshData::SetChannel(AMeshChannel* channel) {
    if (!channel) return;
    UString* name = channel->ClassName();
    if (name == Intern(L"MeshDualVerticesChannel")) return;
    AMeshChannel** slot = Slot(name);
    if (!slot) return;
    Replace(*slot, channel->GetInterface(name) ? channel : nullptr);
}

void MeshData::VertexBuffer(AVertexBuffer* vertices) {
    if (!vertices) return;
    Hold(mVertexBuffer, vertices);
    mNumVertices = vertices->VertexCount();
}

void MeshData::PolygonEdge(AMeshChannel* channel) {
    Replace(mPolygonEdge, channel);
    Replace(mPolygonID, nullptr);
    Replace(mPolygonEdgeSeamID, nullptr);
    Replace(mPolygonPerimeter, nullptr);
    Replace(mVertexIDPolygon, nullptr);
}

bool MeshData::BuildChannel(UString* name) {
    AMeshChannel** slot = Slot(name);
    if (!slot) return false;
    if (*slot) return true;
    return MeshChannelRegistry::Build(*this, name, *slot);
}

// ---------------------------------------------------------------------------
// CloneVertices

namespace {

// One stream of a buffer mapped as a whole, unmapped when it ends.
struct StreamMap {
    AVertexBuffer* buffer = nullptr;
    float* data = nullptr;
    long long capacity = 0;
    int stride = 0;
    StreamMap() = default;
    StreamMap(AVertexBuffer* b, EAccessFlags access) { Map(b, access); }
    void Map(AVertexBuffer* b, EAccessFlags access) {
        buffer = b;
        data = b->Map(0, access, 0, 0, kBufferStateTemporary);
        capacity = b->CapacityInFloats(0);
        stride = b->Stride(0);
    }
    ~StreamMap() {
        if (buffer) buffer->UnMap(0, 0, 0);
    }
    StreamMap(const StreamMap&) = delete;
    StreamMap& operator=(const StreamMap&) = delete;
    // Vertex v's field of `width` floats at `offset` lies inside the stream.
    bool Holds(long long v, int offset, int width) const {
        return data && v >= 0 && offset >= 0 && v * stride + offset + width <= capacity;
    }
};

}  // namespace

void MeshData::CloneVertices(AVertexBuffer* source, AVertexBuffer* destination, const int* index) {
    if (!source || !destination || !source->Format() || !destination->Format()) return;
    const int c = source->VertexCount();
    const int x = destination->VertexCount() - c;
    if (x < 0 || (x > 0 && !index)) return;

    if (source->StreamCount() == 1 && destination->StreamCount() == 1 &&
        source->Format() == destination->Format()) {
        StreamMap src(source, 1), dst(destination, 2);
        if (!src.data || !dst.data || src.stride != dst.stride) return;
        const int stride = dst.stride;
        const long long block = static_cast<long long>(c) * stride;
        if (block <= dst.capacity && block <= src.capacity)
            std::memcpy(dst.data, src.data, static_cast<size_t>(block) * sizeof(float));
        for (int k = 0; k < x; ++k) {
            const long long at = static_cast<long long>(c + k) * stride;
            if (at + stride > dst.capacity) break;
            const int from = index[k];
            if (from < 0 || from >= c || static_cast<long long>(from + 1) * stride > src.capacity) continue;
            std::memcpy(dst.data + at, src.data + static_cast<long long>(from) * stride, stride * sizeof(float));
        }
        return;
    }

    StreamMap wholeSrc, wholeDst;
    if (source->StreamCount() == 1) wholeSrc.Map(source, 1);
    if (destination->StreamCount() == 1) wholeDst.Map(destination, 2);
    AVertexFormat* dstFormat = destination->Format();
    AVertexFormat* srcFormat = source->Format();
    for (int f = 0; f < dstFormat->FieldCount(); ++f) {
        const VertexField& field = dstFormat->Field(f);
        const EVertexFieldUsage usage = field.mUsage;
        StreamMap dstSub;
        const StreamMap* dst = &wholeDst;
        if (destination->StreamCount() != 1) {
            AVertexBuffer* sub = destination->GetSubBuffer(usage);
            if (!sub) return;
            dstSub.Map(sub, 2);
            dst = &dstSub;
        }
        if (!dst->data) return;
        const int g = field.SizeInMemory() / 4;
        const int dOffset = field.mOffset;
        const int srcField = srcFormat->IndexOf(usage);
        if (srcField >= 0) {
            StreamMap srcSub;
            const StreamMap* src = &wholeSrc;
            if (source->StreamCount() != 1) {
                AVertexBuffer* sub = source->GetSubBuffer(usage);
                if (!sub) return;
                srcSub.Map(sub, 1);
                src = &srcSub;
            }
            if (!src->data) return;
            const int u = srcFormat->Field(srcField).SizeInMemory() / 4;
            const int sOffset = srcFormat->Field(srcField).mOffset;
            const int copy = g < u ? g : u;
            auto copyVertex = [&](long long to, long long from) {
                if (!dst->Holds(to, dOffset, g) || !src->Holds(from, sOffset, copy)) return;
                float* d = dst->data + to * dst->stride + dOffset;
                const float* s = src->data + from * src->stride + sOffset;
                for (int k = 0; k < copy; ++k) d[k] = s[k];
                for (int k = copy; k < g; ++k) d[k] = 0.0f;
            };
            for (int v = 0; v < c; ++v) copyVertex(v, v);
            for (int k = 0; k < x; ++k)
                if (index[k] >= 0 && index[k] < c) copyVertex(c + k, index[k]);
        } else {
            for (int v = 0; v < c + x; ++v) {
                if (!dst->Holds(v, dOffset, g)) continue;
                float* d = dst->data + static_cast<long long>(v) * dst->stride + dOffset;
                for (int k = 0; k < g; ++k) d[k] = 0.0f;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// MeshDataContainer

MeshDataContainer::MeshToDataPair::MeshToDataPair(IRenderGeom* mesh, MeshData* data) : mMesh(mesh), mData(data) {
    if (mMesh) mMesh->AddRef();
    if (mData) mData->AddRef();
}

MeshDataContainer::MeshToDataPair::MeshToDataPair(const MeshToDataPair& other)
    : MeshToDataPair(other.mMesh, other.mData) {}

MeshDataContainer::MeshToDataPair& MeshDataContainer::MeshToDataPair::operator=(const MeshToDataPair& other) {
    Hold(mMesh, other.mMesh);
    Hold(mData, other.mData);
    return *this;
}

MeshDataContainer::MeshToDataPair::~MeshToDataPair() {
    Hold<IRenderGeom>(mMesh, nullptr);
    Hold<MeshData>(mData, nullptr);
}

UString* MeshDataContainer::InterfaceID() {
    static UString* id = Intern(L"MeshDataContainer");
    return id;
}

IBaseInterface* MeshDataContainer::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

}  // namespace VRX::Devices
