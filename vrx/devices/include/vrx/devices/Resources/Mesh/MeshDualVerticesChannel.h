#pragma once
// The dual-vertices channel: every vertex as the coefficients of its tangent
// plane, (n, -n.p). For a view vector q ((eye, 1) in perspective, (direction,
// 0) in orthographic), s = dual . q changes sign where the surface turns away
// from the viewer; cutting each triangle where the linear interpolation of s
// crosses zero gives the silhouette, as 3D segments or as surface
// coordinates. Each segment has the side with s > 0 on its left.

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/objects/BitArray.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class MeshEdgeMatchChannel;

// A point on the surface: triangle and the weights of corners 0 and 1 (the
// weight of corner 2 is the rest).
struct MeshCoord {
    int mTriangle = 0;
    float mWeight0 = 0.0f;
    float mWeight1 = 0.0f;
    bool operator==(const MeshCoord& o) const {
        return mTriangle == o.mTriangle && mWeight0 == o.mWeight0 && mWeight1 == o.mWeight1;
    }
};

using Vec3List = VRX::Objects::_ArrayList<vec3<float>, VRX::Objects::NoLifetime>;
using Vec4List = VRX::Objects::_ArrayList<vec4<float>, VRX::Objects::NoLifetime>;
using MeshCoordList = VRX::Objects::_ArrayList<MeshCoord, VRX::Objects::NoLifetime>;

class MeshDualVerticesChannel : public MeshChannelImpl<MeshDualVerticesChannel, ADerivedMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshDualVerticesChannel";

    MeshDualVerticesChannel() = default;
    ~MeshDualVerticesChannel() override = default;

    int ChannelSize() const override { return 16 * mDualVertices.Count(); }
    void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const override { names.Clear(); }
    bool ConstructData(MeshData* data) override;

    void GetPerspSilhouette(const vec3<float>& eye, Vec3List& points, MeshData* data);
    void GetOrthoSilhouette(const vec3<float>& direction, Vec3List& points, MeshData* data);
    void GetPerspSilhouetteOnMesh(const vec3<float>& eye, MeshCoordList& coords, MeshData* data);
    void GetOrthoSilhouetteOnMesh(const vec3<float>& direction, MeshCoordList& coords, MeshData* data);
    void IntersectDualWithPlane(const vec4<float>& q, bool onMesh, MeshData* data);
    void IntersectTriangleWithPlane(int triangle, const vec4<float>& q, FaceWrapper& faces,
                                    MeshEdgeMatchChannel* match);
    void IntersectTriangleWithPlaneOnMesh(int triangle, const vec4<float>& q, FaceWrapper& faces,
                                          MeshEdgeMatchChannel* match);

    Vec4List mDualVertices;
    VRX::Objects::BitArray mMarks;
    float mEpsilon = 1e-8f;
    Vec3List* mPoints = nullptr;
    MeshCoordList* mCoords = nullptr;
    const float* mPositions = nullptr;
    int mPositionStride = 0;
    int mPositionOffset = 0;

private:
    // The per-triangle step of both modes.
    void Intersect(int triangle, const vec4<float>& q, FaceWrapper& faces, MeshEdgeMatchChannel* match,
                   bool onMesh);
};

}  // namespace VRX::Devices
