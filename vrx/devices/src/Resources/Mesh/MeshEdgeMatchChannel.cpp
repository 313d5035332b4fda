#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"

#include <atomic>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"

namespace VRX::Devices {

using VRX::Objects::IntTable;

// ---------------------------------------------------------------------------
// Matching task

int ConstructVertexEdgeListsTask::BoundEntry(int vertex) const {
    const int j = mBoundVertices->BoundIndex(vertex);
    if (j < 0 || mPositionBinding->Next(j) == j) return -1;
    return j;
}

int ConstructVertexEdgeListsTask::Scan(int own, int from, int to) const {
    const MeshVertexFaceChannel& vf = *mVertexFace;
    if (from < 0 || from >= vf.mNumVertices) return -1;
    for (int p = vf.Begin(from); p < vf.End(from); ++p) {
        const int w = vf.Face(p);
        if (w == own) continue;
        const int u = vf.GetCorner(mFaces, p, from);
        if (u >= 0 && mFaces[3 * w + (u + 1) % 3] == to) return 3 * w + u;
    }
    return -1;
}

int ConstructVertexEdgeListsTask::FindTwin(int c, int f) const {
    const int s = mFaces.StartVertex(f), m = mFaces.EndVertex(f);
    int o = Scan(c, m, s);
    if (o >= 0 || !mBoundVertices || !mPositionBinding) return o;
    const int bs = BoundEntry(s), bm = BoundEntry(m);
    if (bs < 0 && bm < 0) return -1;
    const MeshVertexFaceChannel& vf = *mVertexFace;
    if (bm < 0) {
        mPositionBinding->GetChain(bs, mChainS);
        for (int k = 1; k < mChainS.Count(); ++k) {
            o = Scan(c, m, mBoundVertices->Vertex(mChainS[k]));
            if (o >= 0) return o;
        }
        return -1;
    }
    if (bs < 0) {
        mPositionBinding->GetChain(bm, mChainM);
        for (int k = 1; k < mChainM.Count(); ++k) {
            const int mv = mBoundVertices->Vertex(mChainM[k]);
            if (s < 0 || s >= vf.mNumVertices) return -1;
            for (int p = vf.Begin(s); p < vf.End(s); ++p) {
                const int w = vf.Face(p);
                if (w == c) continue;
                const int d = vf.GetCorner(mFaces, p, s);
                if (d < 0) continue;
                const int edge = 3 * w + (d + 2) % 3;
                if (mFaces.StartVertex(edge) == mv) return edge;
            }
        }
        return -1;
    }
    mPositionBinding->GetChain(bm, mChainM);
    mPositionBinding->GetChain(bs, mChainS);
    for (int a = 0; a < mChainM.Count(); ++a) {
        const int mv = mBoundVertices->Vertex(mChainM[a]);
        for (int k = a == 0 ? 1 : 0; k < mChainS.Count(); ++k) {
            o = Scan(c, mv, mBoundVertices->Vertex(mChainS[k]));
            if (o >= 0) return o;
        }
    }
    return -1;
}

void ConstructVertexEdgeListsTask::operator()(const tbb::blocked_range<int>& range) const {
    for (int c = range.begin(); c != range.end(); ++c) {
        // Each edge writes only its own entry, found from the shared
        // read-only lists: no entry depends on which worker ran first.
        for (int f = 3 * c; f < 3 * c + 3; ++f) mChannel->StoreTwin(f, FindTwin(c, f));
    }
}

// ---------------------------------------------------------------------------
// MeshEdgeMatchChannel

void MeshEdgeMatchChannel::ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const {
    names.Clear();
    names.Append(VRX::Objects::Intern(L"MeshVertexFaceChannel"));
}

void MeshEdgeMatchChannel::Clear() {
    delete[] mMatch;
    mMatch = nullptr;
    mNumEdges = 0;
    mNumUniqueEdges = 0;
}

int MeshEdgeMatchChannel::Twin(int edge) const {
    if (!mMatch || edge < 0 || edge >= mNumEdges) return -1;
    return std::atomic_ref<int>(mMatch[edge]).load(std::memory_order_relaxed);
}

void MeshEdgeMatchChannel::StoreTwin(int edge, int twin) {
    if (!mMatch || edge < 0 || edge >= mNumEdges) return;
    std::atomic_ref<int>(mMatch[edge]).store(twin, std::memory_order_relaxed);
}

bool MeshEdgeMatchChannel::ConstructData(MeshData* data) {
    Clear();
    auto* vf = data ? data->Channel<MeshVertexFaceChannel>() : nullptr;
    if (!vf) return false;
    MeshSupplement* s = data->mSupplement;
    FaceWrapper faces(data);
    if (!faces.Valid()) return false;
    mNumEdges = data->mNumIndices > 0 ? data->mNumIndices : 0;
    mMatch = new int[mNumEdges > 0 ? mNumEdges : 1];
    for (int e = 0; e < mNumEdges; ++e) mMatch[e] = -1;
    // The vertex-face lists must describe these indices.
    if (vf->mOffsets && (vf->mNumVertices != data->mNumVertices || vf->mNumFaces * 3 < mNumEdges / 3 * 3)) {
        Clear();
        return false;
    }
    if (vf->mOffsets && mNumEdges >= 3) {
        ConstructVertexEdgeListsTask task(faces, vf, s ? s->mBoundVertices : nullptr,
                                          s ? s->mPositionBinding : nullptr, this);
        tbb::parallel_for(tbb::blocked_range<int>(0, mNumEdges / 3, 100000), task, tbb::auto_partitioner());
    }
    // An edge found as twin by a partner that it did not find itself takes
    // the partner, in ascending order.
    for (int e = 0; e < mNumEdges; ++e) {
        const int o = mMatch[e];
        if (o >= 0 && mMatch[o] == -1) mMatch[o] = e;
    }
    for (int e = 0; e < mNumEdges; ++e) mNumUniqueEdges += mMatch[e] < e;
    return true;
}

void MeshEdgeMatchChannel::Match(int a, int b) {
    if (!mMatch || a < 0 || b < 0 || a >= mNumEdges || b >= mNumEdges || mMatch[a] == b) return;
    mMatch[a] = b;
    mMatch[b] = a;
}

bool MeshEdgeMatchChannel::HasSeam(int edge, FaceWrapper& faces) const {
    if (!mMatch) return true;
    const int m = Twin(edge);
    if (m < 0) return true;
    return !(faces.EndVertex(m) == faces.StartVertex(edge) && faces.EndVertex(edge) == faces.StartVertex(m));
}

int MeshEdgeMatchChannel::GetEdgesAroundVertex(int face, int corner, IntTable& incoming, IntTable& outgoing) const {
    incoming.Count(0);
    outgoing.Count(0);
    const int total = mNumEdges / 3;
    if (!mMatch || face < 0 || face >= total || corner < 0 || corner > 2) return 0;
    int f = 3 * face + (corner + 2) % 3;
    int n = 1;
    int g = f;
    if (mNumEdges >= 6) {
        for (;;) {
            g = Twin(FaceWrapper::NextEdge(g));
            if (g < 0 || g == f) break;
            if (++n >= total) break;
        }
    }
    if (g < 0 && n < total) {
        while (n < total) {
            const int h = Twin(f);
            if (h < 0) break;
            f = FaceWrapper::PrevEdge(h);
            ++n;
        }
    }
    int written = 0;
    for (; written < n && f >= 0; ++written) {
        incoming.Append(f);
        f = FaceWrapper::NextEdge(f);
        outgoing.Append(f);
        f = Twin(f);
    }
    return written;
}

void MeshEdgeMatchChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshEdgeMatchChannel::DebugOutput\n");
    std::fprintf(file, "  Number of edges = %d, number of unique edges = %d\n", mNumEdges, mNumUniqueEdges);
    if (!mMatch) {
        std::fprintf(file, "  Contains no data.\n\n");
        return;
    }
    std::fprintf(file, "  Edge matches: each side of each face has a (face,side) pair for its other side.\n");
    for (int t = 0; t < mNumEdges / 3; ++t) {
        std::fprintf(file, "    Face %04d: ", t);
        for (int e = 3 * t; e < 3 * t + 3; ++e) {
            const int m = mMatch[e];
            if (m < 0)
                std::fprintf(file, "(----,-) ");
            else
                std::fprintf(file, "(%04d,%d) ", m / 3, m % 3);
        }
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n");
}

}  // namespace VRX::Devices
