#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"

namespace VRX::Devices {

using namespace MeshMath;

bool MeshDualVerticesChannel::ConstructData(MeshData* data) {
    if (!data || !data->mVertexBuffer) return false;
    VertexFieldMap map(data->mVertexBuffer, {{0, 1}, {1, 1}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3) return false;
    const int n = map.VertexCount();
    mDualVertices.Clear();
    mDualVertices.SetCapacity(n);
    for (int v = 0; v < n; ++v) {
        const V3 p = Load(map[0](v)), nv = Load(map[1](v));
        mDualVertices.Append(vec4<float>{nv.x, nv.y, nv.z, -(p.x * nv.x + p.y * nv.y + p.z * nv.z)});
    }
    return true;
}

void MeshDualVerticesChannel::GetPerspSilhouette(const vec3<float>& eye, Vec3List& points, MeshData* data) {
    points.Clear();
    mPoints = &points;
    IntersectDualWithPlane({eye.x, eye.y, eye.z, 1.0f}, false, data);
    mPoints = nullptr;
}

void MeshDualVerticesChannel::GetOrthoSilhouette(const vec3<float>& direction, Vec3List& points, MeshData* data) {
    points.Clear();
    mPoints = &points;
    IntersectDualWithPlane({direction.x, direction.y, direction.z, 0.0f}, false, data);
    mPoints = nullptr;
}

void MeshDualVerticesChannel::GetPerspSilhouetteOnMesh(const vec3<float>& eye, MeshCoordList& coords,
                                                       MeshData* data) {
    coords.Clear();
    mCoords = &coords;
    IntersectDualWithPlane({eye.x, eye.y, eye.z, 1.0f}, true, data);
    mCoords = nullptr;
}

void MeshDualVerticesChannel::GetOrthoSilhouetteOnMesh(const vec3<float>& direction, MeshCoordList& coords,
                                                       MeshData* data) {
    coords.Clear();
    mCoords = &coords;
    IntersectDualWithPlane({direction.x, direction.y, direction.z, 0.0f}, true, data);
    mCoords = nullptr;
}

void MeshDualVerticesChannel::IntersectDualWithPlane(const vec4<float>& q, bool onMesh, MeshData* data) {
    if (!data || data->mPrimitiveType != 4) return;
    FaceWrapper faces(data);
    const int triangles = faces.Count() / 3;
    auto* match = data->Channel<MeshEdgeMatchChannel>();
    if (!match || !faces.Valid()) return;
    // Every corner must have its dual vertex.
    if (!faces.IndicesBelow(3 * triangles, mDualVertices.Count())) return;
    mMarks.Length(triangles, false);
    if (onMesh) {
        for (int t = 0; t < triangles; ++t) IntersectTriangleWithPlaneOnMesh(t, q, faces, match);
        return;
    }
    AVertexBuffer* positions = data->mVertexBuffer ? data->mVertexBuffer->GetSubBuffer(0) : nullptr;
    if (!positions) return;
    VertexFieldMap map(positions, {{0, 1}});
    if (!map[0] || map[0].mComponents < 3 || map.VertexCount() < mDualVertices.Count()) return;
    mPositions = map[0].mBase;
    mPositionStride = map[0].mStride;
    mPositionOffset = map[0].mOffset;
    for (int t = 0; t < triangles; ++t) IntersectTriangleWithPlane(t, q, faces, match);
    mPositions = nullptr;
}

void MeshDualVerticesChannel::IntersectTriangleWithPlane(int triangle, const vec4<float>& q, FaceWrapper& faces,
                                                         MeshEdgeMatchChannel* match) {
    Intersect(triangle, q, faces, match, false);
}

void MeshDualVerticesChannel::IntersectTriangleWithPlaneOnMesh(int triangle, const vec4<float>& q,
                                                               FaceWrapper& faces, MeshEdgeMatchChannel* match) {
    Intersect(triangle, q, faces, match, true);
}

void MeshDualVerticesChannel::Intersect(int t, const vec4<float>& q, FaceWrapper& faces,
                                        MeshEdgeMatchChannel* match, bool onMesh) {
    if (onMesh ? !mCoords : (!mPoints || !mPositions)) return;
    int v[3];
    float s[3];
    int sigma[3];
    auto valueOf = [&](int vertex) {
        const vec4<float>& d = mDualVertices[vertex];
        return d.x * q.x + d.y * q.y + d.z * q.z + d.w * q.w;
    };
    auto signOf = [&](float x) { return x > mEpsilon ? 1 : x < -mEpsilon ? -1 : 0; };
    for (int k = 0; k < 3; ++k) {
        v[k] = faces[3 * t + k];
        s[k] = valueOf(v[k]);
        sigma[k] = signOf(s[k]);
    }
    // A point at parameter lambda from corner a towards corner b.
    struct Point {
        int a, b;
        float lambda;
    };
    auto emit = [&](Point from, Point to) {
        if (onMesh) {
            for (const Point& p : {from, to}) {
                float w[3] = {0, 0, 0};
                w[p.a] += 1.0f - p.lambda;
                w[p.b] += p.lambda;
                mCoords->Append(MeshCoord{t, w[0], w[1]});
            }
            return;
        }
        for (const Point& p : {from, to}) {
            const V3 pa = Load(mPositions + static_cast<long long>(v[p.a]) * mPositionStride + mPositionOffset);
            const V3 pb = Load(mPositions + static_cast<long long>(v[p.b]) * mPositionStride + mPositionOffset);
            mPoints->Append(pa * (1.0f - p.lambda) + pb * p.lambda);
        }
    };
    auto corner = [](int c) { return Point{c, c, 0.0f}; };
    auto crossing = [&](int a, int b) { return Point{a, b, s[a] / (s[a] - s[b])}; };
    int f = 0;
    for (int k = 0; k < 3; ++k) f += sigma[k] * sigma[(k + 1) % 3] == -1;
    const int sum = sigma[0] + sigma[1] + sigma[2];
    const int h = sigma[1] == sigma[2] ? 1 : sigma[0] == sigma[2] ? 2 : 0;
    if (f == 0 && sum == 0) {
        for (int k = 0; k < 3; ++k) emit(corner(k), corner((k + 1) % 3));
    } else if (f == 0 && (sum == 1 || sum == -1)) {
        const int other = (h + 2) % 3;
        if (sigma[other] == 0) return;  // one zero corner only: touching
        const int kSign = sigma[other];
        if (mMarks.Bit(t)) return;
        mMarks.Set(t);
        const int m = match->Twin(3 * t + h);
        if (m < 0 || m / 3 >= mMarks.Length() || mMarks.Bit(m / 3)) return;
        mMarks.Set(m / 3);
        const int third = faces[3 * (m / 3) + (m + 2) % 3];
        if (third < 0 || third >= mDualVertices.Count()) return;
        const int w = signOf(valueOf(third));
        if (w == 0 || w == kSign) return;
        if (kSign > 0)
            emit(corner(h), corner((h + 1) % 3));
        else
            emit(corner((h + 1) % 3), corner(h));
    } else if (f == 1) {
        const int g = std::abs(sigma[0] - sigma[2]) == 2 ? 2 : std::abs(sigma[1] - sigma[2]) == 2 ? 1 : 0;
        const int z = (g + 2) % 3;
        const Point x = crossing(g, (g + 1) % 3);
        if (sigma[g] < 0)
            emit(corner(z), x);
        else
            emit(x, corner(z));
    } else if (f == 2) {
        const int c = (h + 2) % 3;
        const Point a = crossing((h + 1) % 3, c), b = crossing(c, h);
        if (sigma[c] < 0)
            emit(a, b);
        else
            emit(b, a);
    }
}

}  // namespace VRX::Devices
