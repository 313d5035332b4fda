// Generators of the supplied vertex fields: angle-weighted normals and
// U-direction tangents of triangles, tangents and normals of lines,
// bitangents, planar texture coordinates and constant fields. Each works in
// place and releases every mapping it made before returning.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace VRX::Devices {

using namespace MeshMath;

namespace {

float Angle(float dot) { return std::acos(std::clamp(-dot, -1.0f, 1.0f)); }

// Sums a 3-float field over the cycles of the binding (the attribute
// binding when it is specific, else the position binding) and copies each
// sum to every member. A sum whose squared length is below minLength2 leaves
// the members alone. Members beyond vertexCount are left out.
void SumOverBindings(MeshBoundVertex* bound, MeshBinding* position, MeshBinding* attribute,
                     const VertexFieldMap::Field& field, int vertexCount, float minLength2) {
    MeshBinding* binding = attribute && attribute->IsSpecific() ? attribute : position;
    if (!bound || !binding) return;
    const int count = std::min(bound->NumBoundVertices(), binding->NumBoundVertices());
    std::vector<char> visited(static_cast<size_t>(count > 0 ? count : 0), 0);
    auto vertexOf = [&](int j) {
        const int v = j >= 0 && j < count ? bound->Vertex(j) : -1;
        return v >= 0 && v < vertexCount ? v : -1;
    };
    for (int i = 0; i < count; ++i) {
        if (visited[i]) continue;
        visited[i] = 1;
        const int v = vertexOf(i);
        if (v < 0) continue;
        V3 sum = Load(field(v));
        int steps = 0;
        for (int j = binding->Next(i); j != i && steps < count; j = binding->Next(j), ++steps) {
            const int w = vertexOf(j);
            if (w >= 0) sum += Load(field(w));
        }
        if (Length2(sum) < minLength2) continue;
        Store(field(v), sum);
        steps = 0;
        for (int j = binding->Next(i); j != i && steps < count; j = binding->Next(j), ++steps) {
            if (j < 0 || j >= count) break;
            visited[j] = 1;
            const int w = vertexOf(j);
            if (w >= 0) Store(field(w), sum);
        }
    }
}

void Zero3(const VertexFieldMap::Field& f, int count) {
    for (int v = 0; v < count; ++v) Store(f(v), V3{});
}

}  // namespace

void CombineTriangleTangentsInternal(MeshBoundVertex* bound, MeshBinding* position, MeshBinding* attribute,
                                     float* data, int stride, int offset) {
    if (!data) return;
    VertexFieldMap::Field field;
    field.mBase = data;
    field.mStride = stride;
    field.mOffset = offset;
    field.mComponents = 3;
    SumOverBindings(bound, position, attribute, field, INT_MAX, 1e-8f);
}

void MeshSupplement::CreateTriangleNormals(AVertexBuffer* buffer, AIndexBuffer* indices,
                                           VRX::Objects::EPrimitiveType type) {
    if ((type != 4 && type != 5) || !buffer) return;
    VertexFieldMap map(buffer, {{0, 1}, {1, 3}});
    const auto& pos = map[0];
    const auto& nrm = map[1];
    if (!map.All() || pos.mComponents < 3 || nrm.mComponents < 3) return;
    const int count = map.VertexCount();
    FaceWrapper faces(indices);
    const int n = IndexPositions(indices, count);
    if (!faces.IndicesBelow(n, count)) return;
    Zero3(nrm, count);
    ForEachTrianglePositions(type, n, [&](int a, int b, int c) {
        const int v[3] = {faces[a], faces[b], faces[c]};
        const V3 p0 = Load(pos(v[0])), p1 = Load(pos(v[1])), p2 = Load(pos(v[2]));
        V3 e[3] = {p1 - p0, p2 - p1, p0 - p2};
        for (V3& edge : e) {
            const float l = Length(edge);
            if (l == 0.0f) return;
            edge = edge * (1.0f / l);
        }
        V3 face = Cross(e[0], e[1]);
        const float l = Length(face);
        if (l == 0.0f) return;
        face = face * (1.0f / l);
        const float angle[3] = {Angle(Dot(e[0], e[2])), Angle(Dot(e[1], e[0])), Angle(Dot(e[2], e[1]))};
        for (int k = 0; k < 3; ++k) Store(nrm(v[k]), Load(nrm(v[k])) + face * angle[k]);
    });
    SumOverBindings(mBoundVertices, mPositionBinding, mNormalBinding, nrm, count, -1.0f);
    for (int v = 0; v < count; ++v) {
        const V3 a = Load(nrm(v));
        const float l2 = Length2(a);
        if (l2 != 0.0f && l2 != 1.0f) Store(nrm(v), a * (1.0f / std::sqrt(l2)));
    }
}

vec3<float> MeshSupplement::GetFaceScalarTangent(const float* u, const vec3<float>* p) {
    float a = u[2] - u[0], b = u[1] - u[2];
    if (a == 0.0f && b == 0.0f) {
        a = -1.0f;
        b = 1.0f;
    }
    const V3 n = Cross(p[1] - p[0], p[2] - p[0]);
    const float n2 = Length2(n);
    if (n2 == 0.0f) return n;
    const V3 s = a * (p[1] - p[2]) + b * (p[0] - p[2]);
    V3 t = Cross(n * (1.0f / std::sqrt(n2)), s);
    if (Length2(t) == 0.0f) return t;
    t = Normalized(t);
    auto sign = [](float x) { return x > 0.0f ? 1 : x < 0.0f ? -1 : 0; };
    int du, dp;
    if (std::fabs(u[1] - u[2]) > std::fabs(u[2] - u[0])) {
        du = sign(u[1] - u[2]);
        dp = sign(Dot(p[1] - p[2], t));
    } else {
        du = sign(u[2] - u[0]);
        dp = sign(Dot(p[2] - p[0], t));
    }
    return du != dp ? t * -1.0f : t;
}

void MeshSupplement::CreateTriangleTangents(AVertexBuffer* buffer, AIndexBuffer* indices,
                                            VRX::Objects::EPrimitiveType type, int set) {
    if ((type != 4 && type != 5) || !buffer || set < 0 || set > 15) return;
    VertexFieldMap map(buffer, {{0, 1}, {1, 1}, {2 + 256 * set, 1}, {3, 3}});
    const auto& pos = map[0];
    const auto& nrm = map[1];
    const auto& uv = map[2];
    const auto& tan = map[3];
    const int count = map.VertexCount();
    if (count <= 0 || !map.All() || pos.mComponents < 3 || nrm.mComponents < 3 || tan.mComponents < 3) return;
    FaceWrapper faces(indices);
    int n = IndexPositions(indices, count);
    if (n < 3) n = 0;
    if (!faces.IndicesBelow(n, count)) return;
    Zero3(tan, count);
    if (n == 0) return;
    ForEachTrianglePositions(type, n, [&](int a, int b, int c) {
        const int v[3] = {faces[a], faces[b], faces[c]};
        const V3 p[3] = {Load(pos(v[0])), Load(pos(v[1])), Load(pos(v[2]))};
        const float u[3] = {uv(v[0])[0], uv(v[1])[0], uv(v[2])[0]};
        const V3 t = GetFaceScalarTangent(u, p);
        if (Length2(t) == 0.0f) return;
        const V3 e[3] = {Normalized(p[1] - p[0]), Normalized(p[2] - p[1]), Normalized(p[0] - p[2])};
        const float angle[3] = {Angle(Dot(e[0], e[2])), Angle(Dot(e[1], e[0])), Angle(Dot(e[2], e[1]))};
        for (int k = 0; k < 3; ++k) Store(tan(v[k]), Load(tan(v[k])) + t * angle[k]);
    });
    SumOverBindings(mBoundVertices, mPositionBinding, mNormalBinding, tan, count, 1e-8f);
    for (int v = 0; v < count; ++v) {
        const V3 nv = Load(nrm(v));
        V3 t = Load(tan(v));
        t = t - nv * Dot(t, nv);
        const float l2 = Length2(t);
        if (std::fabs(l2) >= 1e-5f && std::fabs(l2 - 1.0f) >= 1e-5f) t = t * (1.0f / std::sqrt(l2));
        Store(tan(v), t);
    }
}

void MeshSupplement::CombineTriangleTangents(AVertexBuffer* buffer) {
    if (!buffer || buffer->VertexCount() <= 0) return;
    VertexFieldMap map(buffer, {{1, 1}, {3, 3}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3) return;
    const auto& nrm = map[0];
    const auto& tan = map[1];
    const int count = map.VertexCount();
    SumOverBindings(mBoundVertices, mPositionBinding, mNormalBinding, tan, count, 1e-8f);
    for (int v = 0; v < count; ++v) {
        const V3 nv = Load(nrm(v));
        V3 t = Load(tan(v));
        t = t - nv * Dot(t, nv);
        const float l2 = Length2(t);
        if (l2 != 0.0f && l2 != 1.0f) t = t * (1.0f / std::sqrt(l2));
        Store(tan(v), t);
    }
}

void MeshSupplement::CreateBitangents(AVertexBuffer* buffer, bool normalize) {
    if (!buffer || buffer->VertexCount() <= 0) return;
    VertexFieldMap map(buffer, {{1, 1}, {3, 1}, {4, 3}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3 || map[2].mComponents < 3) return;
    for (int v = 0; v < map.VertexCount(); ++v) {
        V3 b = Cross(Load(map[0](v)), Load(map[1](v)));
        const float l2 = Length2(b);
        if (normalize && l2 != 0.0f && l2 != 1.0f) b = b * (1.0f / std::sqrt(l2));
        Store(map[2](v), b);
    }
}

void MeshSupplement::CreateLineTangents(AVertexBuffer* buffer, AIndexBuffer* indices,
                                        VRX::Objects::EPrimitiveType type) {
    if ((type != 2 && type != 3) || !buffer || buffer->VertexCount() <= 0) return;
    VertexFieldMap map(buffer, {{0, 1}, {3, 3}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3) return;
    const auto& pos = map[0];
    const auto& tan = map[1];
    const int count = map.VertexCount();
    const int n = IndexPositions(indices, count);
    FaceWrapper faces;
    if (n > 0) faces.Map(indices);
    if (n > 0 && !faces.IndicesBelow(n, count)) return;
    Zero3(tan, count);
    if (n <= 0) return;
    if (type == 2) {
        for (int i = 0; i + 1 < n; i += 2) {
            const int a = faces[i], b = faces[i + 1];
            const V3 d = Normalized(Load(pos(b)) - Load(pos(a)));
            Store(tan(a), d);
            Store(tan(b), d);
        }
        return;
    }
    auto P = [&](int i) { return Load(pos(faces[i])); };
    const V3 first = P(0), last = P(n - 1);
    const bool closed = n >= 4 && first.x == last.x && first.y == last.y && first.z == last.z;
    for (int i = 0; i < n; ++i) {
        const int prev = i > 0 ? i - 1 : (closed ? n - 2 : 0);
        const int next = i < n - 1 ? i + 1 : (closed ? 1 : i);
        const V3 a = P(i) - P(prev), b = P(next) - P(i);
        const float la = Length(a), lb = Length(b);
        V3 t{};
        if (la != 0.0f && lb != 0.0f) {
            t = a * (1.0f / la) + b * (1.0f / lb);
            const float l = Length(t);
            if (l > 0.0f && l != 1.0f) t = t * (1.0f / l);
        } else if (la != 0.0f) {
            t = a * (1.0f / la);
        } else if (lb != 0.0f) {
            t = b * (1.0f / lb);
        }
        Store(tan(faces[i]), t);
    }
}

void MeshSupplement::CreateLineNormals(AVertexBuffer* buffer, AIndexBuffer* indices,
                                       VRX::Objects::EPrimitiveType type) {
    if ((type != 2 && type != 3) || !buffer || buffer->VertexCount() <= 0) return;
    VertexFieldMap map(buffer, {{0, 1}, {1, 3}, {3, 1}});
    if (!map.All() || map[0].mComponents < 3 || map[1].mComponents < 3 || map[2].mComponents < 3) return;
    const auto& pos = map[0];
    const auto& nrm = map[1];
    const auto& tan = map[2];
    const int count = map.VertexCount();
    const int n = IndexPositions(indices, count);
    FaceWrapper faces;
    if (n > 0) faces.Map(indices);
    if (n > 0 && !faces.IndicesBelow(n, count)) return;
    Zero3(nrm, count);
    if (n <= 0) return;
    if (type == 3) {
        V3 plane{};
        for (int i = 0; i + 2 < n; ++i) {
            const V3 p0 = Load(pos(faces[i])), p1 = Load(pos(faces[i + 1])), p2 = Load(pos(faces[i + 2]));
            plane += Cross(p1 - p0, p2 - p1);
        }
        const float l = Length(plane);
        plane = l != 0.0f ? plane * (1.0f / l) : V3{0, 1, 0};
        for (int i = 0; i < n; ++i) {
            const V3 t = Load(tan(faces[i]));
            const float d = Dot(plane, t);
            Store(nrm(faces[i]), d == 0.0f ? plane : Normalized(plane - t * d));
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float* t = tan(faces[i]);
        int k = std::fabs(t[0]) > std::fabs(t[1]) ? 1 : 0;
        if (std::fabs(t[k]) > std::fabs(t[2])) k = 2;
        float perp[3];
        perp[k] = 0.0f;
        perp[(k + 1) % 3] = -t[(k + 2) % 3];
        perp[(k + 2) % 3] = t[(k + 1) % 3];
        Store(nrm(faces[i]), Normalized(Load(perp)));
    }
}

void MeshSupplement::CreatePlanarUV(AVertexBuffer* buffer, const vec3<float>& u, const vec3<float>& v,
                                    const vec3<float>& origin, int set) {
    if (!buffer || set < 0 || set > 15 || !buffer->Format()) return;
    AVertexFormat* format = buffer->Format();
    const int field = format->IndexOf(2 + 256 * set);
    if (field < 0 || format->Field(field).mType != 1) return;
    VertexFieldMap map(buffer, {{0, 1}, {2 + 256 * set, 3}});
    if (!map.All() || map[0].mComponents < 3) return;
    auto scaled = [](V3 axis) {
        const float l2 = Length2(axis);
        return l2 > 0.0f && l2 != 1.0f ? axis * (1.0f / l2) : axis;
    };
    const V3 su = scaled(u), sv = scaled(v);
    for (int k = 0; k < map.VertexCount(); ++k) {
        const V3 d = Load(map[0](k)) - origin;
        float* out = map[1](k);
        out[0] = Dot(su, d);
        out[1] = Dot(sv, d);
    }
}

namespace {

void FillConstant(AVertexBuffer* buffer, EVertexFieldUsage usage, float value) {
    AVertexBuffer* sub = buffer ? buffer->GetSubBuffer(usage) : nullptr;
    if (!sub || sub->VertexCount() <= 0) return;
    VertexFieldMap map(sub, {{usage, 3}});
    if (!map[0]) return;
    for (int v = 0; v < map.VertexCount(); ++v) map[0](v)[0] = value;
}

}  // namespace

void MeshSupplement::CreateDrawOrderZ(AVertexBuffer* buffer) { FillConstant(buffer, 5, 1.0f); }

void MeshSupplement::CreateEdgeNormalIndices(AVertexBuffer* buffer) { FillConstant(buffer, 12, -1.0f); }

}  // namespace VRX::Devices
