// Polygon triangulation: quadrilaterals along the shorter diagonal, strictly
// convex polygons by alternating ears, all others by ear clipping with
// three passes of relaxing tolerance. Triangles keep the polygon's winding.

#include <vector>

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace VRX::Devices {

using namespace MeshMath;
using VRX::Objects::BitArray;

namespace {

struct Polygon {
    const float* positions;
    int offset, stride, n;
    const int* indices;
    V3 P(int position) const {
        return Load(positions + static_cast<long long>(indices[position]) * stride + offset);
    }
    // An edge of the polygon in its own direction.
    bool IsPolygonEdge(int a, int b) const { return b == (a + 1) % n; }
    void Emit(int* output, BitArray* edges, int at, int a, int b, int c) const {
        output[at] = indices[a];
        output[at + 1] = indices[b];
        output[at + 2] = indices[c];
        if (!edges) return;
        edges->Set(at, IsPolygonEdge(a, b));
        edges->Set(at + 1, IsPolygonEdge(b, c));
        edges->Set(at + 2, IsPolygonEdge(c, a));
    }
    V3 Normal() const {
        V3 sum{};
        const V3 p0 = P(0);
        for (int i = 2; i < n; ++i) sum += Cross(P(i - 1) - p0, P(i) - p0);
        return Normalized(sum);
    }
};

std::vector<int> Ring(int n) {
    std::vector<int> next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) next[i] = (i + 1) % n;
    return next;
}

void EarClip(const Polygon& poly, V3 normal, int* output, BitArray* edges) {
    const int n = poly.n;
    std::vector<int> next = Ring(n);
    int r = n, k = 0, v = 0;
    auto isEar = [&](int a, int c, int w, float tolerance) {
        const V3 pa = poly.P(a), pc = poly.P(c), pw = poly.P(w);
        if (Dot(Cross(pc - pa, pw - pa), normal) < tolerance) return false;
        const V3 start[3] = {pa, pc, pw};
        const V3 end[3] = {pc, pw, pa};
        V3 inward[3];
        float offset[3];
        for (int e = 0; e < 3; ++e) {
            V3 dir = end[e] - start[e];
            const float along = Dot(dir, normal);
            if (along != 0.0f) dir = dir - normal * along;
            inward[e] = Cross(normal, Normalized(dir));
            offset[e] = Dot(inward[e], start[e]);
        }
        for (int x = next[w]; x != a; x = next[x]) {
            const V3 px = poly.P(x);
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) inside = Dot(inward[e], px) - offset[e] >= -tolerance;
            if (inside) return false;
        }
        return true;
    };
    while (r > 3) {
        bool found = false;
        int last = v;
        for (int pass = 0; pass < 3 && !found; ++pass) {
            const float tolerance = static_cast<float>(1 - pass) * 1e-6f;
            for (int step = 0; step < r; ++step) {
                last = v;
                if (isEar(v, next[v], next[next[v]], tolerance)) {
                    found = true;
                    break;
                }
                v = next[v];
            }
        }
        if (!found) v = last;
        const int c = next[v], w = next[c];
        poly.Emit(output, edges, k, v, c, w);
        next[v] = w;
        --r;
        k += 3;
        v = w;
    }
    poly.Emit(output, edges, 3 * n - 9, v, next[v], next[next[v]]);
}

}  // namespace

void MeshSupplement::ConvexTriangulation(const float* positions, int offset, int stride, int n, const int* polygon,
                                         int* output, BitArray* edges) {
    if (!positions || !polygon || !output || n < 4) return;
    const Polygon poly{positions, offset, stride, n, polygon};
    std::vector<int> next = Ring(n);
    int s = 0;
    for (int i = 0; i < n - 4; ++i) {
        const int b = next[s], c = next[b];
        poly.Emit(output, edges, 3 * i, s, b, c);
        next[s] = c;
        s = c;
    }
    const int q0 = s, q1 = next[q0], q2 = next[q1], q3 = next[q2];
    const int at = 3 * n - 12;
    if (Length2(poly.P(q1) - poly.P(q3)) > 0.99f * Length2(poly.P(q0) - poly.P(q2))) {
        poly.Emit(output, edges, at, q0, q1, q2);
        poly.Emit(output, edges, at + 3, q2, q3, q0);
    } else {
        poly.Emit(output, edges, at, q1, q2, q3);
        poly.Emit(output, edges, at + 3, q3, q0, q1);
    }
    if (edges) {
        edges->Set(at + 2, false);
        edges->Set(at + 5, false);
    }
}

bool MeshSupplement::TriangulatePolygon(AVertexBuffer* buffer, int n, const int* polygon, int* output, int capacity,
                                        BitArray* edges) {
    if (n < 3 || !buffer || !polygon || !output) return false;
    const int vertexCount = buffer->VertexCount();
    for (int i = 0; i < n; ++i)
        if (polygon[i] < 0 || polygon[i] >= vertexCount) return false;
    // Every triangle is written: a smaller output would be overrun.
    if (n >= 4 && capacity < 3 * (n - 2)) return false;
    if (edges) {
        edges->Length(3 * n - 6, false);
        edges->SetAll();
    }
    if (n == 3) {
        if (capacity >= 3)
            for (int i = 0; i < 3; ++i) output[i] = polygon[i];
        return true;
    }
    VertexFieldMap map(buffer, {{0, 1}});
    const VertexFieldMap::Field& pos = map[0];
    if (!pos || pos.mComponents < 3) return false;
    const Polygon poly{pos.mBase, pos.mOffset, pos.mStride, n, polygon};
    const V3 normal = poly.Normal();
    if (n == 4) {
        int split = -1;
        for (int j = 0; j < 4 && split < 0; ++j) {
            const V3 a = poly.P(j) - poly.P((j + 3) % 4), b = poly.P((j + 1) % 4) - poly.P(j);
            if (Dot(Cross(a, b), normal) <= 0.0f) split = j;
        }
        if (split < 0)
            split = Length2(poly.P(3) - poly.P(1)) <= 0.99f * Length2(poly.P(2) - poly.P(0)) ? 1 : 0;
        if (split % 2 == 1) {
            poly.Emit(output, edges, 0, 1, 2, 3);
            poly.Emit(output, edges, 3, 3, 0, 1);
        } else {
            poly.Emit(output, edges, 0, 0, 1, 2);
            poly.Emit(output, edges, 3, 2, 3, 0);
        }
        if (edges) {
            edges->Set(2, false);
            edges->Set(5, false);
        }
        return true;
    }
    bool convex = true;
    V3 a = poly.P(0) - poly.P(n - 1);
    for (int j = 0; j < n && convex; ++j) {
        const V3 b = poly.P((j + 1) % n) - poly.P(j);
        convex = Dot(Cross(a, b), normal) > 1e-6f;
        a = b;
    }
    if (convex)
        ConvexTriangulation(pos.mBase, pos.mOffset, pos.mStride, n, polygon, output, edges);
    else
        EarClip(poly, normal, output, edges);
    return true;
}

}  // namespace VRX::Devices
