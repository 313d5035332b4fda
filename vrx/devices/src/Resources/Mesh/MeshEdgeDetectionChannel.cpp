#include "vrx/devices/Resources/Mesh/MeshEdgeDetectionChannel.h"

#include <cmath>

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/supplements/TransformHelper.h"
#include "vrx/devices/views/RenderCamera.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using namespace MeshMath;

MeshEdgeDetectionChannel::~MeshEdgeDetectionChannel() {
    Clear();
    if (mCamera) mCamera->ReleaseRef();
}

void MeshEdgeDetectionChannel::Clear() {
    delete[] mEdges;
    delete[] mFaceNormals;
    mEdges = nullptr;
    mFaceNormals = nullptr;
    mNumEdges = mCapacity = mNumFaces = 0;
}

bool MeshEdgeDetectionChannel::saveCreaseAngleEdge(int face, int otherFace, vec3<float>* normals,
                                                   vec3<float>& toThirdCorner) const {
    if (otherFace >= face || mCreaseAngle == -1.0f || !normals) return false;
    const float d = Dot(normals[face], normals[otherFace]);
    if (mCreaseCosine <= d) return false;
    if (mConvexOnly && Dot(normals[otherFace], toThirdCorner) > 0.0f) return false;
    return true;
}

bool MeshEdgeDetectionChannel::saveHardAngleEdge(int edge, int otherFace, float* positions, float* normals,
                                                 int positionStride, int positionOffset, int normalStride,
                                                 int normalOffset, FaceWrapper& faces) const {
    if (mHardAngle == -1.0f) return false;
    auto P = [&](int v) { return Load(positions + static_cast<long long>(v) * positionStride + positionOffset); };
    auto N = [&](int v) { return Load(normals + static_cast<long long>(v) * normalStride + normalOffset); };
    const int v = faces.StartVertex(edge);
    const V3 pv = P(v);
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const int w = faces[3 * otherFace + k];
        const V3 pw = P(w);
        if (pw.x == pv.x && pw.y == pv.y && pw.z == pv.z) {
            d = Dot(N(v), N(w));
            break;
        }
    }
    return d < mHardCosine;
}

bool MeshEdgeDetectionChannel::ConstructData(MeshData* data, bool creaseOnly, bool borderEdges, float creaseAngle,
                                             float hardAngle, bool convexOnly, bool counterClockwise) {
    Clear();
    mCreaseOnly = creaseOnly;
    mBorderEdges = borderEdges;
    mCreaseAngle = creaseAngle;
    mHardAngle = hardAngle;
    mConvexOnly = convexOnly;
    mCounterClockwise = counterClockwise;
    const double toRadians = 3.14159265358979323846 / 180.0;
    mCreaseCosine = static_cast<float>(std::cos(static_cast<double>(creaseAngle) * toRadians));
    mHardCosine = static_cast<float>(std::cos(static_cast<double>(hardAngle) * toRadians));
    auto* match = data ? data->Channel<MeshEdgeMatchChannel>() : nullptr;
    if (!match || !data->mVertexBuffer) return false;
    VertexFieldMap map(data->mVertexBuffer, {{0, 1}, {1, 1}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3) return false;
    FaceWrapper faces(data);
    const int triangles = data->mNumTriangles;
    if (!faces.Valid() || !faces.IndicesBelow(3 * triangles, map.VertexCount()) || match->mNumEdges < 3 * triangles)
        return false;
    mCapacity = match->mNumUniqueEdges;
    mEdges = new Edge[mCapacity > 0 ? mCapacity : 1];
    mNumFaces = triangles;
    mFaceNormals = new vec3<float>[triangles > 0 ? triangles : 1];
    const auto& pos = map[0];
    const auto& nrm = map[1];
    for (int g = 0; g < triangles; ++g) {
        const V3 p[3] = {Load(pos(faces[3 * g])), Load(pos(faces[3 * g + 1])), Load(pos(faces[3 * g + 2]))};
        V3 n = Cross(p[1] - p[0], p[2] - p[1]);
        if (!counterClockwise) n = n * -1.0f;
        mFaceNormals[g] = Normalized(n);
    }
    auto record = [&](int j, int g, int o) {
        if (mNumEdges >= mCapacity) return;
        mEdges[mNumEdges++] = {faces.StartVertex(j), faces.EndVertex(j), g, o};
    };
    for (int g = 0; g < triangles; ++g) {
        for (int i = 0; i < 3; ++i) {
            const int j = 3 * g + i;
            const int m = match->Twin(j);
            if (j < m) continue;
            if (m < 0) {
                if (borderEdges) record(j, g, -1);
                continue;
            }
            const int o = m / 3;
            if (o >= triangles) continue;
            V3 r = Load(pos(faces[3 * g + (i + 2) % 3])) - Load(pos(faces[j]));
            const bool crease = saveCreaseAngleEdge(g, o, mFaceNormals, r);
            if (crease || (!creaseOnly && saveHardAngleEdge(j, o, pos.mBase, nrm.mBase, pos.mStride, pos.mOffset,
                                                             nrm.mStride, nrm.mOffset, faces)))
                record(j, g, o);
        }
    }
    if (mNumEdges < mCapacity) {
        Edge* shrunk = new Edge[mNumEdges > 0 ? mNumEdges : 1];
        for (int k = 0; k < mNumEdges; ++k) shrunk[k] = mEdges[k];
        delete[] mEdges;
        mEdges = shrunk;
        mCapacity = mNumEdges;
    }
    return true;
}

bool MeshEdgeDetectionChannel::GetLineBuffer(IndexBufferBuilder* builder) const {
    if (mNumEdges == 0 || !builder) return false;
    for (int k = 0; k < mNumEdges; ++k) {
        builder->AddIndex(mEdges[k].mStart);
        builder->AddIndex(mEdges[k].mEnd);
    }
    return true;
}

bool MeshEdgeDetectionChannel::GetViewLineBuffer(MeshData* data, IRenderCamera* camera, IndexBufferBuilder* builder,
                                                 const VRX::Objects::SharedMatrix* world) {
    if (mNumEdges == 0 || !data || !camera || !builder || !data->mVertexBuffer) return false;
    AVertexBuffer* positions = data->mVertexBuffer->GetSubBuffer(0);
    if (!positions) return false;
    VertexFieldMap map(positions, {{0, 1}});
    FaceWrapper faces(data);
    auto* match = data->Channel<MeshEdgeMatchChannel>();
    camera->AddRef();
    if (mCamera) mCamera->ReleaseRef();
    mCamera = camera;
    if (!map[0] || map[0].mComponents < 3 || !faces.Valid()) return false;
    const int vertices = map.VertexCount();
    V3 eye = camera->Position();
    V3 d = Normalized(camera->Direction());
    if (world) {
        const VRX::Objects::ADevMatrix& w = world->Matrix();
        bool identity = true;
        for (int i = 0; i < 16; ++i) identity &= w[i] == (i % 5 == 0 ? 1.0f : 0.0f);
        if (!identity) {
            mat4<float> m;
            for (int i = 0; i < 16; ++i) m.m[i] = w[i];
            const mat4<float> inv = VRX::Utilities::TransformHelper::Inverse(m);
            float e[4];
            for (int c = 0; c < 4; ++c) e[c] = eye.x * inv(0, c) + eye.y * inv(1, c) + eye.z * inv(2, c) + inv(3, c);
            eye = {e[0], e[1], e[2]};
            if (e[3] != 1.0f && e[3] != 0.0f) eye = eye * (1.0f / e[3]);
            d = {w(0, 0) * d.x + w(0, 1) * d.y + w(0, 2) * d.z, w(1, 0) * d.x + w(1, 1) * d.y + w(1, 2) * d.z,
                 w(2, 0) * d.x + w(2, 1) * d.y + w(2, 2) * d.z};
        }
    }
    const bool perspective = camera->IsPerspective();
    auto facesValid = [&](int f) { return f >= 0 && f < mNumFaces && 3 * f + 2 < faces.Count(); };
    auto viewVector = [&](int face) {
        if (!perspective) return d;
        const int v = faces[3 * face];
        if (v < 0 || v >= vertices) return d;
        return Normalized(Load(map[0](v)) - eye);
    };
    for (int k = 0; k < mNumEdges; ++k) {
        const Edge& e = mEdges[k];
        if (e.mOtherFace < 0) {
            builder->AddIndex(e.mStart);
            builder->AddIndex(e.mEnd);
            continue;
        }
        if (!facesValid(e.mFace) || !facesValid(e.mOtherFace)) continue;
        const V3 view = viewVector(e.mFace);
        const float a = Dot(mFaceNormals[e.mFace], view), b = Dot(mFaceNormals[e.mOtherFace], view);
        if (a == b || !((a >= 0 && b <= 0) || (a < 0 && b > 0))) continue;
        if (Length2(mFaceNormals[e.mFace]) != 0.0f && Length2(mFaceNormals[e.mOtherFace]) != 0.0f) {
            builder->AddIndex(e.mStart);
            builder->AddIndex(e.mEnd);
            continue;
        }
        int z, y;
        if (a == 0.0f) {
            z = e.mFace;
            y = e.mOtherFace;
        } else if (b == 0.0f) {
            z = e.mOtherFace;
            y = e.mFace;
        } else {
            continue;
        }
        bool front = false;
        for (int s = 3 * z; s < 3 * z + 3 && match && !front; ++s) {
            const int t = match->Twin(s);
            if (t < 0 || t / 3 == y || t / 3 >= mNumFaces) continue;
            front = Dot(mFaceNormals[t / 3], view) > 0.0f;
        }
        if (front) {
            builder->AddIndex(e.mStart);
            builder->AddIndex(e.mEnd);
        }
    }
    return true;
}

void MeshEdgeDetectionChannel::DebugOutput(FILE* file) const {
    if (!file) return;
    std::fprintf(file, "MeshEdgeDetectionChannel::DebugOutput\n");
    std::fprintf(file, "  Number of faces = %d\n", mNumFaces);
    std::fprintf(file, "  Number of candidate edges = %d\n", mNumEdges);
}

}  // namespace VRX::Devices
