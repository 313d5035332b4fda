#include "vrx/devices/geometry/MeshAdjTris.h"

#include <climits>
#include <vector>

namespace VRX::Devices {

int IndexedTopology::Size(EPrimitiveType type) {
    switch (type & 0xfff) {
        case 2:
        case 3:
            return 2;
        case 4:
        case 5:
            return 3;
        default:
            return 0;
    }
}

int IndexedTopology::PrimitiveCount(EPrimitiveType type, int count) {
    int n = 0;
    switch (type & 0xfff) {
        case 2:
            n = count / 2;
            break;
        case 3:
            n = count - 1;
            break;
        case 4:
            n = count / 3;
            break;
        case 5:
            n = count - 2;
            break;
        default:
            break;
    }
    return n > 0 ? n : 0;
}

long long IndexedTopology::FirstPosition(EPrimitiveType type, int primitive) {
    const int t = type & 0xfff;
    const bool list = t == 2 || t == 4;
    return list ? static_cast<long long>(primitive) * Size(type) : primitive;
}

bool IndexedTopology::IndicesBelow(const void* data, bool sixteenBit, int start, int count, int vertexCount) {
    for (long long p = start; p < static_cast<long long>(start) + count; ++p)
        if (At(data, sixteenBit, p) >= static_cast<unsigned int>(vertexCount)) return false;
    return true;
}

MeshAdjTris::MeshAdjTris(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type, int start,
                         int count)
    : mpSets(new VRX::Objects::ArrayOfSets(vertices ? vertices->VertexCount() : 0)),
      mPrimitiveType(type),
      mpVertexBuffer(vertices),
      mpIndexBuffer(indices),
      mStart(start),
      mElementCount(count == 0 && indices ? indices->ElementCount() : count) {
    switch (type & 0xfff) {
        case 2:
            FindAdjacentLines(vertices, indices);
            break;
        case 3:
            FindAdjacentLineStrips(vertices, indices);
            break;
        case 4:
            FindAdjacentTriangles(vertices, indices);
            break;
        case 5:
            FindAdjacentTriangleStrips(vertices, indices);
            break;
        default:
            mValid = vertices && indices;
            break;
    }
}

MeshAdjTris::MeshAdjTris(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type)
    : MeshAdjTris(vertices, indices, type, 0, 0) {}

MeshAdjTris::~MeshAdjTris() {
    delete mpSets;
}

int MeshAdjTris::NumBytesUsed() const {
    return 4 * mpSets->Offsets().Count() + 4 * mpSets->Members().Count() + 40;
}

void MeshAdjTris::FindAdjacentLines(AVertexBuffer* vertices, AIndexBuffer* indices) {
    Build(vertices, indices);
}
void MeshAdjTris::FindAdjacentLineStrips(AVertexBuffer* vertices, AIndexBuffer* indices) {
    Build(vertices, indices);
}
void MeshAdjTris::FindAdjacentTriangles(AVertexBuffer* vertices, AIndexBuffer* indices) {
    Build(vertices, indices);
}
void MeshAdjTris::FindAdjacentTriangleStrips(AVertexBuffer* vertices, AIndexBuffer* indices) {
    Build(vertices, indices);
}

void MeshAdjTris::Build(AVertexBuffer* vertices, AIndexBuffer* indices) {
    mValid = false;
    VRX::Objects::ListOfInts& offsets = mpSets->Offsets();
    for (int v = 0; v < offsets.Count(); ++v) offsets[v] = 0;
    mpSets->SetSetsSize(0);
    if (!vertices || !indices || mStart < 0 || mElementCount < 0 ||
        static_cast<long long>(mStart) + mElementCount > indices->ElementCount())
        return;
    const int vertexCount = offsets.Count();
    const int size = IndexedTopology::Size(mPrimitiveType);
    const int primitives = IndexedTopology::PrimitiveCount(mPrimitiveType, mElementCount);
    const long long total = static_cast<long long>(primitives) * size;
    if (total > INT_MAX) return;
    if (primitives == 0) {
        mValid = true;
        return;
    }
    const void* data = indices->Map(1, 0, 0, kBufferStateTemporary);
    const bool sixteen = indices->ElementSizeBytes() == 2;
    const int used =
        primitives > 0
            ? static_cast<int>(IndexedTopology::FirstPosition(mPrimitiveType, primitives - 1) + size)
            : 0;
    if (!data || !IndexedTopology::IndicesBelow(data, sixteen, mStart, used, vertexCount)) {
        indices->UnMap(0, 0);
        return;
    }
    auto forEach = [&](auto&& visit) {
        for (int i = 0; i < primitives; ++i) {
            const long long first = mStart + IndexedTopology::FirstPosition(mPrimitiveType, i);
            for (int k = 0; k < size; ++k)
                visit(i, static_cast<int>(IndexedTopology::At(data, sixteen, first + k)));
        }
    };
    forEach([&](int, int v) { ++offsets[v]; });
    VRX::Objects::ArrayOfSets::ConvertSizesToOffsets(offsets);
    mpSets->SetSetsSize(static_cast<int>(total));
    std::vector<int> fill(static_cast<size_t>(vertexCount), 0);
    VRX::Objects::ListOfInts& members = mpSets->Members();
    forEach([&](int i, int v) { members[offsets[v] + fill[v]++] = i; });
    indices->UnMap(0, 0);
    mValid = true;
}

}  // namespace VRX::Devices
