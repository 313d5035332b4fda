// The primitive clippers of the mesh clipper: lines, indexed triangles and
// strips, and triangle lists without indices. A triangle crossed by several
// planes keeps a convex polygon whose corners inside the triangle become
// face points; the polygon is filled with triangles of the input's winding.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "MeshBufferAccess.h"
#include "vrx/devices/Resources/Mesh/MeshClipping.h"

namespace VRX::Devices {

using namespace MeshAccess;
using V3 = vec3<float>;

namespace {

V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Lerp(const V3& a, const V3& b, float t) {
    return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
}
// Unit length unless the squared length is 0 or exactly 1.
V3 Normalized(const V3& v) {
    const float s = Dot(v, v);
    if (s == 0.0f || s == 1.0f) return v;
    const float l = std::sqrt(s);
    return {v.x / l, v.y / l, v.z / l};
}

// The order-keeping integer key of a float: +0 and -0 both give 0.
long long UlpKey(float f) {
    int32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b >= 0 ? static_cast<long long>(b) : -2147483648LL - static_cast<long long>(b);
}

bool WithinUlps(float a, float b, int n) {
    const long long d = UlpKey(a) - UlpKey(b);
    return (d < 0 ? -d : d) <= n;
}

V3 Position(const float* positions, int stride, int vertex) {
    const float* p = positions + static_cast<long long>(vertex) * stride;
    return {p[0], p[1], p[2]};
}

struct FacePoint {
    vec2<float> uv;
    int vertex;  // output number (indexed mode)
    float angle;
};

}  // namespace

bool MeshClipping::AllOutsideOnePlane(const int* vertices, int n) const {
    for (int i = 0; i < mPlaneCount; ++i) {
        if (!Active(i)) continue;
        bool all = true;
        for (int k = 0; k < n && all; ++k) all = mOutside[i]->Bit(vertices[k]);
        if (all) return true;
    }
    return false;
}

bool MeshClipping::ClipSegment(int s, int e, const V3& ps, const V3& pe, bool ulpReject, float& entry, float& exit,
                               int& entryPlane, int& exitPlane) const {
    entry = 0.0f;
    exit = 1.0f;
    entryPlane = exitPlane = 0;
    for (int i = 0; i < mPlaneCount; ++i) {
        if (!Active(i)) continue;
        const bool sOut = mOutside[i]->Bit(s), eOut = mOutside[i]->Bit(e);
        if (!sOut && !eOut) continue;
        if (sOut && eOut) return false;
        const float dS = PlaneValue(i, ps), dE = PlaneValue(i, pe);
        const float t = dS / (dS - dE);
        if (sOut) {
            if (t > entry) {
                entry = t;
                entryPlane = i;
            }
        } else if (t < exit) {
            exit = t;
            exitPlane = i;
        }
        if (exit <= entry) return false;
        if (ulpReject && WithinUlps(entry, exit, 2)) return false;
    }
    return true;
}

int MeshClipping::ClipTriangleEdges(const int* c, const bool* kept, const V3* corners, bool ulpReject,
                                   float* parameters, int* planes, bool* rejectedEdges, int& rejectedEdge,
                                   int& survivor) const {
    int rejected = 0;
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        parameters[2 * k] = 0.0f;
        parameters[2 * k + 1] = 1.0f;
        planes[2 * k] = planes[2 * k + 1] = 0;
        rejectedEdges[k] = !(kept[k] && kept[k1]) &&
                           !ClipSegment(c[k], c[k1], corners[k], corners[k1], ulpReject, parameters[2 * k],
                                        parameters[2 * k + 1], planes[2 * k], planes[2 * k + 1]);
        if (rejectedEdges[k]) {
            ++rejected;
            rejectedEdge = k;
        } else {
            survivor = k;
        }
    }
    return rejected;
}

template <class Make>
void MeshClipping::AddLooseTriangle(Make make) {
    make(0);
    make(1);
    make(2);
}

bool MeshClipping::ClipLines(unsigned int* vertexMap, float* positions, int stride) {
    const int before = mFirstSource.Count();
    IndexList list(mpInputIndices, mpInputVertices->VertexCount());
    if (!list.Valid()) return false;
    const bool strip = mPrimitiveType == VRX::Objects::kLineStrip;
    const int segments = strip ? list.Count() - 1 : list.Count() / 2;
    for (int q = 0; q < segments; ++q) {
        const int h = static_cast<int>(list[strip ? q : 2 * q]);
        const int g = static_cast<int>(list[strip ? q + 1 : 2 * q + 1]);
        const bool hKept = Kept(h), gKept = Kept(g);
        if (hKept && gKept) {
            mIndices.AddIndex(static_cast<int>(vertexMap[h]));
            mIndices.AddIndex(static_cast<int>(vertexMap[g]));
            continue;
        }
        const int ends[2] = {h, g};
        if (!hKept && !gKept && AllOutsideOnePlane(ends, 2)) continue;
        float entry, exit;
        int entryPlane, exitPlane;
        if (!ClipSegment(h, g, Position(positions, stride, h), Position(positions, stride, g), false, entry, exit,
                         entryPlane, exitPlane))
            continue;
        const int a = hKept ? static_cast<int>(vertexMap[h]) : AddEdgePoint(h, g, entry);
        const int b = gKept ? static_cast<int>(vertexMap[g]) : AddEdgePoint(h, g, exit);
        mIndices.AddIndex(a);
        mIndices.AddIndex(b);
    }
    return mFirstSource.Count() > before;
}

bool MeshClipping::ClipTriangles(unsigned int* vertexMap, float* positions, int stride) {
    const int before = mFirstSource.Count();
    IndexList list(mpInputIndices, mpInputVertices->VertexCount());
    if (!list.Valid()) return false;
    const bool strip = mPrimitiveType == VRX::Objects::kTriangleStrip;
    const int step = strip ? 1 : 3;
    auto mapped = [vertexMap](int v) { return static_cast<int>(vertexMap[v]); };
    for (int p = 0; p + 2 < list.Count(); p += step) {
        int c[3] = {static_cast<int>(list[p]), static_cast<int>(list[p + 1]), static_cast<int>(list[p + 2])};
        if (strip && (p & 1)) std::swap(c[1], c[2]);
        const bool kept[3] = {Kept(c[0]), Kept(c[1]), Kept(c[2])};
        if (kept[0] && kept[1] && kept[2]) {
            mIndices.AddTriangle(mapped(c[0]), mapped(c[1]), mapped(c[2]));
            continue;
        }
        if (!kept[0] && !kept[1] && !kept[2] && AllOutsideOnePlane(c, 3)) continue;

        const V3 corners[3] = {Position(positions, stride, c[0]), Position(positions, stride, c[1]),
                               Position(positions, stride, c[2])};
        float parameters[6];
        int planes[6];
        bool rejectedEdges[3];
        int rejectedEdge = 0, survivor = 0;
        const int rejected = ClipTriangleEdges(c, kept, corners, true, parameters, planes, rejectedEdges,
                                               rejectedEdge, survivor);
        int edges[6];
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            if (rejectedEdges[k]) {
                edges[2 * k] = edges[2 * k + 1] = -1;
                continue;
            }
            edges[2 * k] = kept[k] ? mapped(c[k]) : AddEdgePoint(c[k], c[k1], parameters[2 * k]);
            edges[2 * k + 1] = kept[k1] ? mapped(c[k1]) : AddEdgePoint(c[k], c[k1], parameters[2 * k + 1]);
        }

        switch (rejected) {
        case 0:
            mIndices.AddTriangle(edges[0], edges[2], edges[4]);
            for (int k = 0; k < 3; ++k) {
                const int k1 = (k + 1) % 3;
                if (kept[k1]) continue;
                mIndices.AddTriangle(edges[2 * k], edges[2 * k + 1], edges[2 * k1]);
                AddPlaneTriangles(p, corners, parameters, planes, k, k1, edges);
            }
            break;
        case 1: {
            const int j = (rejectedEdge + 1) % 3, q = (rejectedEdge + 2) % 3;
            mIndices.AddTriangle(edges[2 * j], edges[2 * q], edges[2 * q + 1]);
            AddPlaneTriangles(p, corners, parameters, planes, q, j, edges);
            if (!kept[q]) {
                mIndices.AddTriangle(edges[2 * j], edges[2 * j + 1], edges[2 * q]);
                AddPlaneTriangles(p, corners, parameters, planes, j, q, edges);
            }
            break;
        }
        case 2: AddPlaneTriangles(p, corners, parameters, planes, survivor, survivor, edges); break;
        default: AddPlanesInFaceInterior(corners, p, true); break;
        }
    }
    return mFirstSource.Count() > before;
}

bool MeshClipping::ClipTriangleList_NoIndex(float* positions, int stride) {
    const int before = mFirstSource.Count();
    const int n = mpInputVertices->VertexCount();
    for (int e = 0; e + 2 < n; e += 3) {
        const int c[3] = {e, e + 1, e + 2};
        const bool kept[3] = {Kept(c[0]), Kept(c[1]), Kept(c[2])};
        if (kept[0] && kept[1] && kept[2]) {
            AddLooseTriangle([&](int k) { AddCopy(c[k]); });
            continue;
        }
        if (!kept[0] && !kept[1] && !kept[2] && AllOutsideOnePlane(c, 3)) continue;

        const V3 corners[3] = {Position(positions, stride, c[0]), Position(positions, stride, c[1]),
                               Position(positions, stride, c[2])};
        float parameters[6];
        int planes[6];
        bool rejectedEdges[3];
        int rejectedEdge = 0, survivor = 0;
        const int rejected = ClipTriangleEdges(c, kept, corners, false, parameters, planes, rejectedEdges,
                                               rejectedEdge, survivor);
        // Points on edge k at its entry or exit parameter.
        auto entryPoint = [&](int k) { AddEdgePoint(c[k], c[(k + 1) % 3], parameters[2 * k]); };
        auto exitPoint = [&](int k) { AddEdgePoint(c[k], c[(k + 1) % 3], parameters[2 * k + 1]); };
        auto startOf = [&](int k) {
            if (kept[k])
                AddCopy(c[k]);
            else
                entryPoint(k);
        };
        auto joinPlanes = [&](int from, int to) {
            if (planes[2 * from + 1] != planes[2 * to])
                AddPlaneTriangles(e, corners, parameters, planes, from, to, nullptr);
        };

        switch (rejected) {
        case 0:
            AddLooseTriangle([&](int k) { startOf(k); });
            for (int k = 0; k < 3; ++k) {
                const int k1 = (k + 1) % 3;
                if (kept[k1]) continue;
                startOf(k);
                exitPoint(k);
                entryPoint(k1);
                joinPlanes(k, k1);
            }
            break;
        case 1: {
            const int j = (rejectedEdge + 1) % 3, q = (rejectedEdge + 2) % 3;
            entryPoint(j);
            startOf(q);
            exitPoint(q);
            joinPlanes(q, j);
            if (!kept[q]) {
                entryPoint(j);
                exitPoint(j);
                entryPoint(q);
                joinPlanes(j, q);
            }
            break;
        }
        case 2: joinPlanes(survivor, survivor); break;
        default: AddPlanesInFaceInterior(corners, e, false); break;
        }
    }
    return mFirstSource.Count() > before;
}

void MeshClipping::AddPlaneTriangles(int trianglePosition, const V3* corners, const float* parameters,
                                     const int* planes, int fromEdge, int toEdge, const int* edgeVertices) {
    const int exitPlane = planes[2 * fromEdge + 1], entryPlane = planes[2 * toEdge];
    if (exitPlane == entryPlane) return;
    const float tE = parameters[2 * fromEdge + 1], tS = parameters[2 * toEdge];
    const int fromEnd = (fromEdge + 1) % 3, toEnd = (toEdge + 1) % 3;
    const V3 normal = Normalized(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])));
    const V3 e = Lerp(corners[fromEdge], corners[fromEnd], tE);
    const V3 s = Lerp(corners[toEdge], corners[toEnd], tS);

    std::vector<int> involved{exitPlane, entryPlane};
    for (int i = 0; i < mPlaneCount; ++i) {
        if (!Active(i) || i == exitPlane || i == entryPlane) continue;
        const float v[3] = {PlaneValue(i, corners[0]), PlaneValue(i, corners[1]), PlaneValue(i, corners[2])};
        if (v[0] > 0.0f && v[1] > 0.0f && v[2] > 0.0f) continue;
        const float atE = v[fromEdge] * (1.0f - tE) + v[fromEnd] * tE;
        const float atS = v[toEdge] * (1.0f - tS) + v[toEnd] * tS;
        if (atE >= 0.0f && atS >= 0.0f) involved.push_back(i);
    }

    const bool indexed = edgeVertices != nullptr;
    const int base = indexed ? 0 : trianglePosition;
    // One output triangle E, F, S: indexed by number, or as three new vertices.
    auto addTriangle = [&](const FacePoint* a, const FacePoint* b) {
        if (indexed) {
            mIndices.AddTriangle(a ? a->vertex : edgeVertices[2 * fromEdge + 1], b->vertex,
                                 edgeVertices[2 * toEdge]);
            return;
        }
        if (a)
            AddFacePoint(trianglePosition, a->uv);
        else
            AddEdgePoint(base + fromEdge, base + fromEnd, tE);
        AddFacePoint(trianglePosition, b->uv);
        AddEdgePoint(base + toEdge, base + toEnd, tS);
    };

    if (involved.size() == 2) {
        FacePoint f{};
        if (!FindTrianglePlanePlaneIntersection(corners, exitPlane, entryPlane, f.uv, false)) return;
        if (indexed) f.vertex = AddFacePoint(trianglePosition, f.uv);
        addTriangle(nullptr, &f);
        return;
    }

    // Several planes meet inside the triangle: every pairwise point that no
    // other involved plane cuts away is a corner of the polygon.
    for (size_t a = 1; a < involved.size(); ++a)
        for (size_t b = a; b > 0 && involved[b - 1] > involved[b]; --b) std::swap(involved[b - 1], involved[b]);
    std::vector<FacePoint> kept;
    for (size_t a = 0; a < involved.size(); ++a) {
        for (size_t b = a + 1; b < involved.size(); ++b) {
            FacePoint f{};
            if (!FindTrianglePlanePlaneIntersection(corners, involved[a], involved[b], f.uv, true)) continue;
            const float w = 1.0f - f.uv.x - f.uv.y;
            const V3 x{f.uv.x * corners[0].x + f.uv.y * corners[1].x + w * corners[2].x,
                       f.uv.x * corners[0].y + f.uv.y * corners[1].y + w * corners[2].y,
                       f.uv.x * corners[0].z + f.uv.y * corners[1].z + w * corners[2].z};
            bool inside = true;
            for (size_t c = 0; c < involved.size() && inside; ++c)
                if (c != a && c != b) inside = PlaneValue(involved[c], x) >= 0.0f;
            if (!inside) continue;
            if (indexed) f.vertex = AddFacePoint(trianglePosition, f.uv);
            kept.push_back(f);
        }
    }
    if (kept.empty()) return;
    if (kept.size() == 1) {
        addTriangle(nullptr, &kept[0]);
        return;
    }
    auto point = [&](const FacePoint& f) {
        const float w = 1.0f - f.uv.x - f.uv.y;
        return V3{f.uv.x * corners[0].x + f.uv.y * corners[1].x + w * corners[2].x,
                  f.uv.x * corners[0].y + f.uv.y * corners[1].y + w * corners[2].y,
                  f.uv.x * corners[0].z + f.uv.y * corners[1].z + w * corners[2].z};
    };
    V3 centroid{e.x + s.x, e.y + s.y, e.z + s.z};
    for (const FacePoint& f : kept) {
        const V3 x = point(f);
        centroid = {centroid.x + x.x, centroid.y + x.y, centroid.z + x.z};
    }
    const float m = static_cast<float>(kept.size() + 2);
    centroid = {centroid.x / m, centroid.y / m, centroid.z / m};
    const V3 reference = Normalized(Sub(e, centroid));
    for (FacePoint& f : kept) {
        const V3 q = Sub(point(f), centroid);
        f.angle = std::atan2(Dot(normal, Cross(reference, q)), Dot(reference, q));
        if (f.angle < 0.0f) f.angle += 6.2831855f;
    }
    // Insertion sort: safe for any angles, NaN included.
    for (size_t a = 1; a < kept.size(); ++a)
        for (size_t b = a; b > 0 && kept[b].angle < kept[b - 1].angle; --b) std::swap(kept[b - 1], kept[b]);
    addTriangle(nullptr, &kept[0]);
    for (size_t k = 1; k < kept.size(); ++k) addTriangle(&kept[k - 1], &kept[k]);
}

void MeshClipping::AddPlanesInFaceInterior(const V3* corners, int trianglePosition, bool indexed) {
    if (mPlaneCount <= 2) return;
    // The corners of the kept polygon are the meeting points of two planes
    // that no other plane of the region cuts away, in the order of their
    // angle about their centre in (u, v): counter-clockwise there is the
    // input triangle's winding.
    std::vector<vec2<float>> points;
    for (int i = 0; i < mPlaneCount; ++i) {
        for (int j = i + 1; j < mPlaneCount; ++j) {
            vec2<float> uv;
            if (!FindTrianglePlanePlaneIntersection(corners, i, j, uv, true)) continue;
            const float w = 1.0f - uv.x - uv.y;
            const V3 x{uv.x * corners[0].x + uv.y * corners[1].x + w * corners[2].x,
                       uv.x * corners[0].y + uv.y * corners[1].y + w * corners[2].y,
                       uv.x * corners[0].z + uv.y * corners[1].z + w * corners[2].z};
            bool inside = true;
            for (int k = 0; k < mPlaneCount && inside; ++k)
                if (k != i && k != j) inside = PlaneValue(k, x) >= 0.0f;
            if (inside) points.push_back(uv);
        }
    }
    if (points.size() < 3) return;
    vec2<float> centre{0.0f, 0.0f};
    for (const vec2<float>& q : points) centre = {centre.x + q.x, centre.y + q.y};
    centre = {centre.x / static_cast<float>(points.size()), centre.y / static_cast<float>(points.size())};
    std::vector<float> angles;
    for (const vec2<float>& q : points) angles.push_back(std::atan2(q.y - centre.y, q.x - centre.x));
    // Insertion sort: safe for any angles, NaN included.
    for (size_t a = 1; a < points.size(); ++a)
        for (size_t b = a; b > 0 && angles[b] < angles[b - 1]; --b) {
            std::swap(angles[b], angles[b - 1]);
            std::swap(points[b], points[b - 1]);
        }
    const vec2<float>&p0 = points[0], &p1 = points[1];
    // The orientation of the whole polygon in (u, v): positive keeps the
    // input triangle's winding (robust where corners coincide).
    float orientation = 0.0f;
    const int count = static_cast<int>(points.size());
    for (int k = 2; k < count; ++k) {
        const vec2<float>&a = points[static_cast<size_t>(k - 1)], &b = points[static_cast<size_t>(k)];
        orientation += (a.x - p0.x) * (b.y - p0.y) - (a.y - p0.y) * (b.x - p0.x);
    }
    const bool forward = orientation >= 0.0f;
    if (indexed) {
        const int first = AddFacePoint(trianglePosition, p0);
        AddFacePoint(trianglePosition, p1);
        for (int k = 2; k < count; ++k) {
            AddFacePoint(trianglePosition, points[static_cast<size_t>(k)]);
            if (forward)
                mIndices.AddTriangle(first, first + k - 1, first + k);
            else
                mIndices.AddTriangle(first, first + k, first + k - 1);
        }
        return;
    }
    for (int k = 2; k < count; ++k) {
        const vec2<float>& previous = points[static_cast<size_t>(k - 1)];
        const vec2<float>& current = points[static_cast<size_t>(k)];
        AddFacePoint(trianglePosition, p0);
        AddFacePoint(trianglePosition, forward ? previous : current);
        AddFacePoint(trianglePosition, forward ? current : previous);
    }
}

bool MeshClipping::FindTrianglePlanePlaneIntersection(const V3* corners, int planeA, int planeB, vec2<float>& uv,
                                                      bool lenient) {
    uv = {-1.0f, -1.0f};
    const vec4<float>&a = mPlanes[planeA], &b = mPlanes[planeB];
    const bool same = WithinUlps(a.x, b.x, 1) && WithinUlps(a.y, b.y, 1) && WithinUlps(a.z, b.z, 1);
    const bool opposite = WithinUlps(a.x, -b.x, 1) && WithinUlps(a.y, -b.y, 1) && WithinUlps(a.z, -b.z, 1);
    if (same || opposite) return false;
    const float a0 = PlaneValue(planeA, corners[0]), a1 = PlaneValue(planeA, corners[1]),
                a2 = PlaneValue(planeA, corners[2]);
    const float b0 = PlaneValue(planeB, corners[0]), b1 = PlaneValue(planeB, corners[1]),
                b2 = PlaneValue(planeB, corners[2]);
    const float A = a2 - a0, B = a2 - a1, C = b2 - b0, D = b2 - b1;
    const float det = A * D - B * C;
    if (WithinUlps(det, 0.0f, 2)) return false;
    const float u = (a2 * D - B * b2) / det;
    const float v = (A * b2 - C * a2) / det;
    uv = {u, v};
    if (!lenient) return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
    return u >= -1e-6f && v >= -1e-6f && (u + v <= 1.0f || WithinUlps(u + v, 1.0f, 2));
}

}  // namespace VRX::Devices
