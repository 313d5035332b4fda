#pragma once
// The edge-detection channel: the feature edges of a triangle mesh, found
// once as candidates (borders, creases between face normals, hard edges
// between stored vertex normals) and turned into line indices on request,
// all of them or only those between a face turned towards a camera and one
// turned away.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class SharedMatrix;
}

namespace VRX::Devices {

class IndexBufferBuilder;
class IRenderCamera;

class MeshEdgeDetectionChannel : public MeshChannelImpl<MeshEdgeDetectionChannel, AMeshChannel> {
public:
    static constexpr const wchar_t* kChannelName = L"MeshEdgeDetectionChannel";
    static VRX::Objects::UString* ChannelName() { return InterfaceID(); }

    // start vertex, end vertex, face, other face (-1 on a border)
    struct Edge {
        int mStart, mEnd, mFace, mOtherFace;
    };

    MeshEdgeDetectionChannel() = default;
    ~MeshEdgeDetectionChannel() override;

    int ChannelSize() const override {
        return 80 + (mEdges ? 16 * mCapacity : 0) + (mFaceNormals ? 12 * mNumFaces : 0);
    }

    bool ConstructData(MeshData* data, bool creaseOnly, bool borderEdges, float creaseAngle, float hardAngle,
                       bool convexOnly, bool counterClockwise);
    bool GetLineBuffer(IndexBufferBuilder* builder) const;
    bool GetViewLineBuffer(MeshData* data, IRenderCamera* camera, IndexBufferBuilder* builder,
                           const VRX::Objects::SharedMatrix* world);
    bool saveCreaseAngleEdge(int face, int otherFace, vec3<float>* faceNormals, vec3<float>& toThirdCorner) const;
    bool saveHardAngleEdge(int edge, int otherFace, float* positions, float* normals, int positionStride,
                           int positionOffset, int normalStride, int normalOffset, FaceWrapper& faces) const;
    void Clear();
    void DebugOutput(FILE* file) const;

    Edge* mEdges = nullptr;
    vec3<float>* mFaceNormals = nullptr;
    int mNumEdges = 0;
    int mCapacity = 0;
    int mNumFaces = 0;
    bool mCreaseOnly = true;
    bool mBorderEdges = false;
    float mCreaseAngle = -1.0f;
    float mCreaseCosine = 1.0f;
    float mHardAngle = -1.0f;
    float mHardCosine = 0.99984771f;  // cos(-1 degree)
    bool mConvexOnly = false;
    bool mCounterClockwise = false;
    IRenderCamera* mCamera = nullptr;
};

}  // namespace VRX::Devices
