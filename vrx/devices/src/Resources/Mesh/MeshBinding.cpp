// Vertex bindings: the binding types and their detection over a vertex
// buffer's positions and attributes.

#include "vrx/devices/Resources/Mesh/MeshBinding.h"

#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace VRX::Devices {

using VRX::Objects::BitArray;
using VRX::Objects::IntTable;

// ---------------------------------------------------------------------------
// MeshBoundVertex

int MeshBoundVertex::BoundIndex(int vertex) const {
    const int n = mVertices.Count();
    const int p = mVertices.FindPosition(vertex, 0, n);
    return p < n && mVertices[p] == vertex ? p : -1;
}

void MeshBoundVertex::CloneAndDeleteEntries(const BitArray& bits, int n, MeshBoundVertex& out) const {
    if (bits.Length() != mVertices.Count()) return;
    mVertices.CloneAndDelete(bits, n, out.mVertices);
}

int MeshBoundVertex::GenerateLookupTable(int count, int* table) const {
    const int b = mVertices.Count();
    if (!table) return b;
    for (int i = 0; i < count; ++i) table[i] = -1;
    for (int j = 0; j < b; ++j) {
        const int v = mVertices[j];
        if (v >= 0 && v < count) table[v] = j;
    }
    return b;
}

void MeshBoundVertex::Chain2Vertices(int count, int* array) const {
    if (!array) return;
    const int b = mVertices.Count();
    for (int i = 0; i < count; ++i) array[i] = array[i] >= 0 && array[i] < b ? mVertices[array[i]] : -1;
}

// ---------------------------------------------------------------------------
// MeshBinding

MeshBinding::MeshBinding(const MeshBinding& other)
    : HeapOperators(), NetObjectCountImpl<MeshBinding>(), mFull(other.mFull),
      mNumBoundVertices(other.mNumBoundVertices) {
    if (other.mCycle) mCycle = new IntTable(*other.mCycle);
}

void MeshBinding::AllocateCycle() {
    if (!mCycle) mCycle = new IntTable();
    mCycle->Count(mNumBoundVertices);
}

void MeshBinding::FreeCycle() {
    delete mCycle;
    mCycle = nullptr;
}

void MeshBinding::NumBoundVertices(int n) {
    mNumBoundVertices = n > 0 ? n : 0;
    if (mCycle) mCycle->Count(mNumBoundVertices);
}

void MeshBinding::CloneAndResize(int n, MeshBinding& out) const {
    if (&out == this) return;
    out.mFull = mFull;
    out.mNumBoundVertices = n > 0 ? n : 0;
    if (!mCycle) {
        out.FreeCycle();
        return;
    }
    if (!out.mCycle) out.mCycle = new IntTable();
    mCycle->CloneAndResize(out.mNumBoundVertices, *out.mCycle);
}

void MeshBinding::CloneAndDeleteEntries(const BitArray& bits, int n, MeshBinding& out) const {
    if (&out == this) return;
    out.mFull = mFull;
    out.mNumBoundVertices = n > 0 ? n : 0;
    if (!mCycle) {
        out.FreeCycle();
        return;
    }
    if (!out.mCycle) out.mCycle = new IntTable();
    mCycle->CloneAndDelete(bits, out.mNumBoundVertices, *out.mCycle);
}

void MeshBinding::MakeSpecificFromEmpty() {
    AllocateCycle();
    for (int i = 0; i < mNumBoundVertices; ++i) (*mCycle)[i] = i;
}

int MeshBinding::GetChainLength(int i) const {
    if (!mCycle || mCycle->Count() == 0 || i < 0 || i >= mCycle->Count()) return 1;
    const int limit = mCycle->Count();
    int n = 1;
    for (int j = Next(i); j != i && n < limit; j = Next(j)) ++n;
    return n;
}

bool MeshBinding::ChainContains(int i, int j) const {
    if (i == j) return true;
    if (!mCycle) return false;
    const int limit = mCycle->Count();
    int k = i;
    for (int step = 0; step < limit; ++step) {
        k = Next(k);
        if (k == j) return true;
        if (k == i) break;
    }
    return false;
}

int MeshBinding::GetChainPrev(int i) const {
    if (!mCycle) return i;
    const int limit = mCycle->Count();
    int k = i;
    for (int step = 0; step < limit; ++step) {
        const int next = Next(k);
        if (next == i) return k;
        k = next;
    }
    return i;
}

void MeshBinding::GetChain(int i, int count, int* array) const {
    if (!array || count <= 0 || i < 0) return;
    array[0] = i;
    if (!mCycle) return;
    int written = 1;
    for (int k = Next(i); k != i && written < count && written < mCycle->Count(); k = Next(k)) array[written++] = k;
    for (int k = written; k < count; ++k) array[k] = -1;
}

void MeshBinding::GetChain(int i, IntTable& table) const {
    if (i < 0 || i >= mNumBoundVertices) return;
    table.Count(0);
    table.Append(i);
    if (!mCycle || i >= mCycle->Count()) return;
    for (int k = Next(i); k != i && table.Count() < mNumBoundVertices; k = Next(k)) table.Append(k);
}

// ---------------------------------------------------------------------------
// Detection

namespace {

// Ascending keys with NaN after every number, so that the sort sees a
// strict weak order whatever the positions hold.
struct KeyLess {
    bool operator()(const MeshSupplement::SPosData& a, const MeshSupplement::SPosData& b) const {
        const bool an = std::isnan(a.mKey), bn = std::isnan(b.mKey);
        if (an || bn) return !an && bn;
        return a.mKey < b.mKey;
    }
};

}  // namespace

void MeshSupplement::DetectPositionBindings(AVertexBuffer* buffer, float tolerance) {
    AVertexBuffer* positions = buffer ? buffer->GetSubBuffer(0) : nullptr;
    if (!positions) return;
    VertexFieldMap map(positions, {{0, 1}});
    const VertexFieldMap::Field& p = map[0];
    if (!p || p.mComponents < 3) return;
    const int n = map.VertexCount();

    std::vector<SPosData> sorted(static_cast<size_t>(n > 0 ? n : 0));
    for (int v = 0; v < n; ++v) {
        const float* q = p(v);
        sorted[v] = {v, (q[1] * 1.0471976f + q[0]) + q[2] * 1.045493f};
    }
    if (n < 500)
        std::sort(sorted.begin(), sorted.end(), KeyLess());
    else
        tbb::parallel_sort(sorted.begin(), sorted.end(), KeyLess());

    IntTable next(n);
    for (int v = 0; v < n; ++v) next[v] = v;
    const float window = 1.9052559f * tolerance;
    for (int s = 0; s < n;) {
        int e = s + 1;
        while (e < n && !(sorted[e].mKey - window > sorted[s].mKey)) ++e;
        for (int k = s; k < e; ++k) {
            const int g = sorted[k].mVertex;
            if (next[g] != g) continue;
            const float* a = p(g);
            int last = g;
            for (int l = k + 1; l < e; ++l) {
                const int o = sorted[l].mVertex;
                if (next[o] != o) continue;
                const float* b = p(o);
                bool bound;
                if (tolerance != 0.0f) {
                    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
                    bound = dx * dx + dy * dy + dz * dz <= tolerance;
                } else {
                    bound = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
                }
                if (!bound) continue;
                next[last] = o;
                next[o] = g;
                last = o;
            }
        }
        s = e;
    }

    // The sort entries are done with: their vertex field becomes the bound
    // index of each vertex.
    int b = 0;
    for (int v = 0; v < n; ++v) sorted[v].mVertex = next[v] != v ? b++ : -1;
    delete mBoundVertices;
    delete mPositionBinding;
    delete mNormalBinding;
    mBoundVertices = new MeshBoundVertex(b);
    mPositionBinding = new MeshBinding();
    mPositionBinding->NumBoundVertices(b);
    mNormalBinding = new MeshBinding();
    mNormalBinding->NumBoundVertices(b);
    if (b == 0) return;
    mPositionBinding->AllocateCycle();
    for (int v = 0; v < n; ++v) {
        const int j = sorted[v].mVertex;
        if (j < 0) continue;
        mBoundVertices->mVertices[j] = v;
        (*mPositionBinding->mCycle)[j] = sorted[next[v]].mVertex;
    }
}

void MeshSupplement::DetectVertexBindings(AVertexBuffer* buffer, EVertexFieldUsage usage, float tolerance) {
    if (!buffer || !mBoundVertices || !mPositionBinding || usage == 0) return;
    AVertexBuffer* sub = buffer->GetSubBuffer(usage);
    if (!sub) return;
    MeshBinding** slot = nullptr;
    if (usage == 1) {
        slot = &mNormalBinding;
    } else if (usage == 7) {
        slot = &mColorBinding;
    } else if ((usage & 0xff) == 2) {
        const int set = (usage - 2) >> 8;
        if (set < 0 || set >= 16) return;
        if (!mTexCoordBindings) {
            mTexCoordBindings = new MeshBinding*[16];
            for (int i = 0; i < 16; ++i) mTexCoordBindings[i] = nullptr;
        }
        slot = &mTexCoordBindings[set];
    }
    auto* binding = new MeshBinding();
    if (slot) {
        delete *slot;
        *slot = binding;
    }
    // An unrecorded binding is still built and then dropped.
    struct Drop {
        MeshBinding* b;
        bool owned;
        ~Drop() {
            if (owned) delete b;
        }
    } drop{binding, slot == nullptr};

    const int count = mBoundVertices->NumBoundVertices();
    if (count < 2) return;
    binding->NumBoundVertices(count);
    VertexFieldMap map(sub, {{usage, 1}});
    const VertexFieldMap::Field& f = map[0];
    if (!f) return;
    const int vertices = map.VertexCount();
    for (int j = 0; j < count; ++j)
        if (mBoundVertices->Vertex(j) < 0 || mBoundVertices->Vertex(j) >= vertices) return;

    auto agree = [&](int i, int j) {
        const float* a = f(mBoundVertices->Vertex(i));
        const float* c = f(mBoundVertices->Vertex(j));
        for (int k = 0; k < f.mComponents; ++k) {
            if (tolerance != 0.0f ? !(std::fabs(a[k] - c[k]) <= tolerance) : a[k] != c[k]) return false;
        }
        return true;
    };
    const MeshBinding& pos = *mPositionBinding;
    std::vector<char> mark(static_cast<size_t>(count), 0);
    IntTable walk;
    int stop = -1;
    for (int i = 0; i < count && stop < 0; ++i) {
        if (mark[i]) continue;
        mark[i] = 1;
        if (pos.GetChainLength(i) < 2) continue;
        pos.GetChain(i, walk);
        for (int k = 1; k < walk.Count(); ++k) {
            mark[walk[k]] = 1;
            if (!agree(i, walk[k])) {
                stop = i;
                break;
            }
        }
    }
    if (stop < 0) return;
    binding->MakeSpecificFromEmpty();
    IntTable& cycle = *binding->mCycle;
    std::fill(mark.begin(), mark.end(), 0);
    for (int j = 0; j < stop; ++j) {
        if (mark[j] || pos.GetChainLength(j) < 2) continue;
        pos.GetChain(j, walk);
        for (int k = 0; k < walk.Count(); ++k) {
            cycle[walk[k]] = walk[(k + 1) % walk.Count()];
            mark[walk[k]] = 1;
        }
    }
    for (int k = stop; k < count; ++k) {
        if (mark[k] || pos.GetChainLength(k) < 2) continue;
        pos.GetChain(k, walk);
        for (int a = 0; a < walk.Count(); ++a) {
            const int m = walk[a];
            if (mark[m]) continue;
            mark[m] = 1;
            int last = m;
            for (int c = 0; c < walk.Count(); ++c) {
                const int q = walk[c];
                if (mark[q] || !agree(m, q)) continue;
                cycle[last] = q;
                cycle[q] = m;
                mark[q] = 1;
                last = q;
            }
        }
    }
}

}  // namespace VRX::Devices
