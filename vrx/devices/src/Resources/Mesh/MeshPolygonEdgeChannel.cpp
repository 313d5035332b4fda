#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"

#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"

namespace VRX::Devices {

void MeshPolygonEdgeChannel::NumEdges(int n) {
    if (n == mNumEdges) return;
    if (n <= 0) {
        mNumEdges = 0;
        mFlags.Length(0, false);
        return;
    }
    mNumEdges = n;
    if (mFlags.Length() != 0) mFlags.Length(n, true);
}

void MeshPolygonEdgeChannel::Set(int edge, bool polygonEdge) {
    if (edge < 0 || edge >= mNumEdges) return;
    if (mFlags.Length() == 0) {
        if (polygonEdge) return;
        mFlags.Length(mNumEdges, false);
        mFlags.SetAll();
    }
    mFlags.Set(edge, polygonEdge);
}

bool MeshPolygonEdgeChannel::DoubleCheck(int edge, MeshEdgeMatchChannel* match) const {
    if (mFlags.Length() == 0) return true;
    if (Flag(edge)) return true;
    if (!match) return false;
    const int twin = match->Twin(edge);
    if (twin < 0) return true;
    return Flag(twin);
}

bool MeshPolygonEdgeChannel::MakeSeamsPolygonEdges(MeshEdgeMatchChannel* match, AIndexBuffer* indices) {
    if (!match || !indices || mFlags.Length() == 0) return false;
    FaceWrapper faces(indices);
    const int n = mFlags.Length() < match->mNumEdges ? mFlags.Length() : match->mNumEdges;
    if (!faces.Valid() || n > faces.Count()) return false;
    VRX::Objects::BitArray handled(mFlags.Length(), false);
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        if (handled.Bit(i)) continue;
        handled.Set(i);
        if (mFlags.Bit(i)) continue;
        const int m = match->Twin(i);
        if (m >= 0 && m < n) {
            handled.Set(m);
            if (!mFlags.Bit(m)) {
                if (match->HasSeam(i, faces)) {
                    mFlags.Set(i);
                    mFlags.Set(m);
                    changed = true;
                }
            } else {
                mFlags.Set(i);
                changed = true;
            }
        } else {
            mFlags.Set(i);
            changed = true;
        }
    }
    return changed;
}

}  // namespace VRX::Devices
