#include "vrx/devices/geometry/MeshPartition.h"

#include <algorithm>
#include <cstring>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

namespace {

// The vertices of one primitive of the type; 1 for points and other types.
int VerticesPerPrimitive(VRX::Objects::EPrimitiveType type) {
    const int size = IndexedTopology::Size(type);
    return size > 0 ? size : 1;
}

int* CopyInts(int count, const int* values) {
    if (count <= 0) return nullptr;
    int* copy = new int[static_cast<size_t>(count)];
    std::memcpy(copy, values, static_cast<size_t>(count) * sizeof(int));
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// MeshSubSet

MeshSubSet::MeshSubSet(int vertexCount, const int* vertices, int primitiveCount, const int* primitives)
    : mVertexCount(std::max(vertexCount, 0)),
      mpVertices(CopyInts(vertexCount, vertices)),
      mPrimitiveCount(std::max(primitiveCount, 0)),
      mpPrimitives(CopyInts(primitiveCount, primitives)) {}

MeshSubSet::~MeshSubSet() {
    delete[] mpVertices;
    delete[] mpPrimitives;
}

// ---------------------------------------------------------------------------
// PartitionState

PartitionState::PartitionState(int primitiveCount, AVertexBuffer* vertices, AIndexBuffer* indices,
                               MeshAdjTris* adjacency, EPrimitiveType type)
    : mPrimitiveType(type),
      mPrimitiveCount(std::max(primitiveCount, 0)),
      mVertexCount(vertices ? vertices->VertexCount() : 0),
      mUsedPrimitives(mPrimitiveCount),
      mPieceVertexMarks(mVertexCount),
      mpAdjacency(adjacency),
      mpIndexBuffer(indices),
      mpVertexBuffer(vertices) {
    if (mpIndexBuffer) {
        mpIndices = mpIndexBuffer->Map(1, 0, 0, kBufferStateTemporary);
        mSixteenBit = mpIndexBuffer->ElementSizeBytes() == 2;
    }
}

PartitionState::~PartitionState() {
    if (mpIndexBuffer) mpIndexBuffer->UnMap(0, 0);
}

void PartitionState::SelectVertex(int vertex) {
    if (mPieceVertexMarks.Bit(vertex)) return;
    mPieceVertexMarks.Set(vertex);
    mPieceVertices.push_back(vertex);
    mQueue.push_back(vertex);
    ++mQueueLength;
}

void PartitionState::SelectPrimitive(int primitive) {
    mUsedPrimitives.Set(primitive);
    mPiecePrimitives.push_back(primitive);
    const int size = IndexedTopology::Size(mPrimitiveType);
    if (!mpIndices || size == 0) return;
    const long long first = IndexedTopology::FirstPosition(mPrimitiveType, primitive);
    for (int k = 0; k < size; ++k)
        SelectVertex(static_cast<int>(IndexedTopology::At(mpIndices, mSixteenBit, first + k)));
}

int PartitionState::NextPrimitive() {
    while (mQueuePosition < mQueueLength) {
        const int v = mQueue[mQueuePosition];
        const int* set = mpAdjacency ? mpAdjacency->Set(v) : nullptr;
        const int size = mpAdjacency ? mpAdjacency->SetSize(v) : 0;
        for (int k = 0; k < size; ++k) {
            // The sets cover the whole index buffer; primitives past the
            // partitioned count are never handed out.
            const int p = set[k];
            if (p < mPrimitiveCount && !mUsedPrimitives.Bit(p)) return p;
        }
        ++mQueuePosition;
    }
    while (mScanPosition < mPrimitiveCount) {
        if (!mUsedPrimitives.Bit(mScanPosition)) return mScanPosition;
        ++mScanPosition;
    }
    return -1;
}

MeshSubSet* PartitionState::GetSubset() {
    MeshSubSet* piece = nullptr;
    if (!mPieceVertices.empty())
        piece = new MeshSubSet(static_cast<int>(mPieceVertices.size()), mPieceVertices.data(),
                               static_cast<int>(mPiecePrimitives.size()), mPiecePrimitives.data());
    StartPiece();
    return piece;
}

void PartitionState::StartPiece() {
    // Only this piece's vertices are marked: clearing them alone keeps the
    // cost per piece bounded by its size.
    for (int v : mPieceVertices) mPieceVertexMarks.Clear(v);
    mPieceVertices.clear();
    mPiecePrimitives.clear();
    mQueue.clear();
    mQueuePosition = 0;
    mQueueLength = 0;
}

// ---------------------------------------------------------------------------
// MeshPartition

MeshPartition::MeshPartition(AVertexBuffer* vertices, AIndexBuffer* indices, int primitiveCount,
                             EPrimitiveType type, int splitCount)
    : mSplitCount(std::max(splitCount, VerticesPerPrimitive(type))),
      mRemaining(primitiveCount),
      mpIndexBuffer(indices),
      mpVertexBuffer(vertices),
      mPrimitiveType(type) {
    if (mpVertexBuffer) {
        mpVertexBuffer->AddRef();
        mpDevice = mpVertexBuffer->VirtualDevice();
        if (mpDevice) mpDevice->AddRef();
    }
    if (mpIndexBuffer) mpIndexBuffer->AddRef();
}

MeshPartition::~MeshPartition() {
    delete mpState;
    if (mpIndexBuffer) mpIndexBuffer->ReleaseRef();
    if (mpVertexBuffer) mpVertexBuffer->ReleaseRef();
    if (mpDevice) mpDevice->ReleaseRef();
}

VRX::Objects::EPrimitiveType MeshPartition::PrimitiveType() const {
    if (mpIndexBuffer) {
        if ((mPrimitiveType & 0xfff) == 5) return static_cast<EPrimitiveType>(4);
        if ((mPrimitiveType & 0xfff) == 3) return static_cast<EPrimitiveType>(2);
    }
    return mPrimitiveType;
}

bool MeshPartition::Partition(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers) {
    if (!mpVertexBuffer) return false;
    return mpIndexBuffer ? PartitionIndexed(vertexBuffers, indexBuffers)
                         : PartitionRuns(vertexBuffers, indexBuffers);
}

bool MeshPartition::PartitionIndexed(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers) {
    if (IndexedTopology::Size(mPrimitiveType) > 0 &&
        mRemaining > IndexedTopology::PrimitiveCount(mPrimitiveType, mpIndexBuffer->ElementCount()))
        return false;
    if (mRemaining <= 0) return true;
    MeshAdjTris adjacency(mpVertexBuffer, mpIndexBuffer, mPrimitiveType);
    if (!adjacency.Valid()) return false;
    mpState = new PartitionState(mRemaining, mpVertexBuffer, mpIndexBuffer, &adjacency, mPrimitiveType);
    std::vector<MeshSubSet*> pieces;
    if (mpState->IsMapped())
        while (MeshSubSet* piece = NextSubMesh()) pieces.push_back(piece);
    const bool mapped = mpState->IsMapped();
    delete mpState;
    mpState = nullptr;
    for (MeshSubSet* piece : pieces) {
        AVertexBuffer* vb = nullptr;
        AIndexBuffer* ib = nullptr;
        ExtractMesh(vb, ib, piece);
        vertexBuffers.Append(vb);
        indexBuffers.Append(ib);
        delete piece;
    }
    return mapped;
}

MeshSubSet* MeshPartition::NextSubMesh() {
    if (mRemaining <= 0 || !mpState) return nullptr;
    while (mpState->PieceVertexCount() < mSplitCount) {
        const int p = mpState->NextPrimitive();
        if (p == -1) break;
        mpState->SelectPrimitive(p);
        --mRemaining;
    }
    return mpState->GetSubset();
}

void MeshPartition::ExtractMesh(AVertexBuffer*& vertices, AIndexBuffer*& indices, MeshSubSet* piece) {
    vertices = nullptr;
    indices = nullptr;
    if (!piece || !mpVertexBuffer || !mpIndexBuffer) return;
    const int sourceVertices = mpVertexBuffer->VertexCount();
    for (int k = 0; k < piece->mVertexCount; ++k)
        if (piece->mpVertices[k] < 0 || piece->mpVertices[k] >= sourceVertices) return;

    // Every stream of the source, one whole vertex at a time.
    VertexBufferBuilder vbb(piece->mVertexCount, mpVertexBuffer->Format());
    if (!vbb.SetVertexCount(piece->mVertexCount)) return;
    const int streams = std::min(mpVertexBuffer->StreamCount(), vbb.StreamCount());
    for (int s = 0; s < streams; ++s) {
        const float* src = mpVertexBuffer->Map(s, 1, 0, 0, kBufferStateTemporary);
        float* dst = vbb.Stream(s);
        const int srcStride = mpVertexBuffer->Stride(s);
        const int dstStride = vbb.Stride(s);
        const int floats = std::min(srcStride, dstStride);
        if (src && dst && floats > 0)
            for (int k = 0; k < piece->mVertexCount; ++k)
                std::memcpy(dst + static_cast<long long>(k) * dstStride,
                            src + static_cast<long long>(piece->mpVertices[k]) * srcStride,
                            static_cast<size_t>(floats) * sizeof(float));
        mpVertexBuffer->UnMap(s, 0, 0);
    }
    vertices = vbb.ToVertexBuffer(mpDevice, 0, 3, kBufferStateSystem, true);

    const int size = IndexedTopology::Size(mPrimitiveType);
    if (size == 0) return;
    std::vector<int> remap(static_cast<size_t>(sourceVertices), -1);
    for (int k = 0; k < piece->mVertexCount; ++k) remap[piece->mpVertices[k]] = k;

    const void* data = mpIndexBuffer->Map(1, 0, 0, kBufferStateTemporary);
    const bool sixteen = mpIndexBuffer->ElementSizeBytes() == 2;
    const bool strip = (mPrimitiveType & 0xfff) == 5;
    IndexBufferBuilder ibb(piece->mPrimitiveCount * size, false);
    bool complete = data != nullptr;
    for (int i = 0; complete && i < piece->mPrimitiveCount; ++i) {
        const int p = piece->mpPrimitives[i];
        const long long first = IndexedTopology::FirstPosition(mPrimitiveType, p);
        int v[3] = {0, 0, 0};
        for (int k = 0; k < size; ++k) {
            const unsigned int index = IndexedTopology::At(data, sixteen, first + k);
            v[k] = index < static_cast<unsigned int>(sourceVertices) ? remap[index] : -1;
            complete = complete && v[k] >= 0;
        }
        if (!complete) break;
        if (size == 3) {
            // Odd triangles of a strip swap their last two vertices, so every
            // triangle keeps the strip's winding.
            if (strip && (p & 1)) std::swap(v[1], v[2]);
            complete = ibb.AddTriangle(v[0], v[1], v[2]);
        } else {
            complete = ibb.AddIndex(v[0]) && ibb.AddIndex(v[1]);
        }
    }
    mpIndexBuffer->UnMap(0, 0);
    if (!complete) return;
    const bool sixteenBit = mpDevice ? mpDevice->Caps().SixteenBitIndicesOnly() : true;
    indices = ibb.ToIndexBuffer(nullptr, sixteenBit, 0, 3, kBufferStateSystem, true);
}

bool MeshPartition::PartitionRuns(VertexBufferList& vertexBuffers, IndexBufferList& indexBuffers) {
    const int t = mPrimitiveType & 0xfff;
    int run = mSplitCount;
    if (t == 2) run += run & 1;
    if (t == 4) run -= run % 3;
    const int overlap = t == 5 ? 2 : t == 3 ? 1 : 0;
    const int total = mpVertexBuffer->VertexCount();
    VertexBufferBuilder builder(mSplitCount, mpVertexBuffer->Format());
    for (long long d = 0; d < total; d += run) {
        const long long left = total - d;
        const long long first = d == 0 ? 0 : d - overlap;
        const long long count =
            d == 0 ? std::min<long long>(left, run) : std::min<long long>(left, run) + overlap;
        builder.Clear();
        if (builder.AddVertexBuffer(mpVertexBuffer, static_cast<int>(first), static_cast<int>(count),
                                    nullptr) < 0)
            continue;
        AVertexBuffer* vb = builder.ToVertexBuffer(nullptr, 0, 3, kBufferStateSystem, true);
        if (!vb) continue;
        if (vertexBuffers.Append(vb)) indexBuffers.Append(nullptr);
    }
    return true;
}

}  // namespace VRX::Devices
