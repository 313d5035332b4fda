#pragma once
// Vertex bindings. A vertex is bound when another vertex shares its
// position; bound vertices are numbered 0 .. B-1 in ascending vertex order
// (their bound index). A binding links bound indices into cycles: following
// the links from any member returns to it, a lone member links to itself.
//
// MeshBoundVertex maps bound index to vertex index. MeshBinding holds the
// cycles; without a cycle table it is empty, and an empty binding whose
// mFull is true stands for the position binding itself (every member of a
// position cycle shares the attribute).

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/BitArray.h"
#include "vrx/objects/NumericTables.h"

namespace VRX::Devices {

class MeshBoundVertex : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<MeshBoundVertex> {
public:
    MeshBoundVertex() = default;
    explicit MeshBoundVertex(int n) : mVertices(n) {}
    MeshBoundVertex(const MeshBoundVertex& other) = default;
    MeshBoundVertex& operator=(const MeshBoundVertex&) = default;

    int NumBoundVertices() const { return mVertices.Count(); }
    void NumBoundVertices(int n) { mVertices.Count(n > 0 ? n : 0); }
    int Vertex(int bound) const { return mVertices[bound]; }
    // The bound index of a vertex, or -1 when the vertex is not bound.
    int BoundIndex(int vertex) const;

    void CloneAndResize(int n, MeshBoundVertex& out) const { mVertices.CloneAndResize(n, out.mVertices); }
    // Only when the bit array has one bit per bound vertex.
    void CloneAndDeleteEntries(const VRX::Objects::BitArray& bits, int n, MeshBoundVertex& out) const;
    // table[v] becomes the bound index of vertex v (or -1) for v < count;
    // returns B.
    int GenerateLookupTable(int count, int* table) const;
    // Replaces each of the first count bound indices by its vertex (-1 when
    // out of range).
    void Chain2Vertices(int count, int* array) const;

    static int CurObjectCount() { return mNetObjectCount; }

    VRX::Objects::IntTable mVertices;
};

class MeshBinding : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<MeshBinding> {
public:
    MeshBinding() = default;
    MeshBinding(const MeshBinding& other);
    MeshBinding& operator=(const MeshBinding&) = delete;
    ~MeshBinding() { FreeCycle(); }

    void AllocateCycle();
    void FreeCycle();
    int NumBoundVertices() const { return mNumBoundVertices; }
    void NumBoundVertices(int n);
    bool HasCycle() const { return mCycle != nullptr; }
    // The member after i in its cycle (i itself without a cycle table or
    // outside the table).
    int Next(int i) const {
        return mCycle && i >= 0 && i < mCycle->Count() ? (*mCycle)[i] : i;
    }
    // An attribute binding describes its own cycles, or stands for the
    // position binding when empty and full.
    bool IsSpecific() const { return mCycle != nullptr || !mFull; }

    void CloneAndResize(int n, MeshBinding& out) const;
    void CloneAndDeleteEntries(const VRX::Objects::BitArray& bits, int n, MeshBinding& out) const;
    // An identity cycle table of B entries.
    void MakeSpecificFromEmpty();
    int GetChainLength(int i) const;
    bool ChainContains(int i, int j) const;
    int GetChainPrev(int i) const;
    void GetChain(int i, int count, int* array) const;
    void GetChain(int i, VRX::Objects::IntTable& table) const;

    static int CurObjectCount() { return mNetObjectCount; }

    bool mFull = true;
    int mNumBoundVertices = 0;
    VRX::Objects::IntTable* mCycle = nullptr;
};

}  // namespace VRX::Devices
