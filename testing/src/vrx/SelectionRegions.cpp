#include "testing/vrx/SelectionRegions.h"

#include <algorithm>

#include "vrx/objects/primitives/SharedMatrix.h"

namespace cgtest {

using VRX::Objects::ADevMatrix;

namespace {

float Cross(const vec3<float>& o, const vec3<float>& a, const vec3<float>& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SegmentsCross(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c, const vec3<float>& d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

}  // namespace

void RectangleRegion::TransformVertices(int count, int stride, float* positions, ADevMatrix& world,
                                        const VRX::Objects::ALocale*, NodeState&, vec4<float>* out) {
    mProjected.assign(static_cast<size_t>(std::max(count, 0)), vec3<float>{});
    if (!positions || !mViewProj) return;
    const ADevMatrix m = ADevMatrix::Multiply(world, mViewProj->Matrix());
    for (int i = 0; i < count; ++i) {
        const float* p = positions + static_cast<long long>(i) * stride;
        float c[4];
        for (int j = 0; j < 4; ++j) c[j] = p[0] * m(0, j) + p[1] * m(1, j) + p[2] * m(2, j) + m(3, j);
        const float w = c[3] != 0.0f ? c[3] : 1.0f;
        mProjected[i] = {c[0] / w, c[1] / w, c[2] / w};
        if (out) out[i] = {c[0], c[1], c[2], c[3]};
    }
}

int RectangleRegion::CompareToModelBox(const VRX::Objects::Box3& box, ADevMatrix& world, const VRX::Objects::ALocale*,
                                       const SelectionContext&, NodeState& ns) {
    if (box.IsEmpty()) return 0;
    float corners[24];
    for (int i = 0; i < 8; ++i) {
        corners[i * 3] = i & 1 ? box.mMax[0] : box.mMin[0];
        corners[i * 3 + 1] = i & 2 ? box.mMax[1] : box.mMin[1];
        corners[i * 3 + 2] = i & 4 ? box.mMax[2] : box.mMin[2];
    }
    TransformVertices(8, 3, corners, world, nullptr, ns, nullptr);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool all = true;
    for (const auto& p : mProjected) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        all = all && Inside(p);
    }
    if (all) return 2;
    if (x1 < mX0 || x0 > mX1 || y1 < mY0 || y0 > mY1) return 0;
    return 1;
}

int RectangleRegion::TestVerticesToBox(int count, int stride, float* positions, VRX::Objects::EPrimitiveType,
                                       ADevMatrix& world, const VRX::Objects::ALocale* locale, const SelectionContext&,
                                       NodeState& ns, float& depth, int& index) {
    TransformVertices(count, stride, positions, world, locale, ns, nullptr);
    index = -1;
    for (int i = 0; i < count; ++i)
        if (Inside(mProjected[i]) && mProjected[i].z < depth) {
            depth = mProjected[i].z;
            index = i;
        }
    return index >= 0 ? (mKind == 2 ? 1 : 3) : 1;
}

bool RectangleRegion::TestVerticesIn(int count, int stride, float* positions, ADevMatrix& world,
                                     const VRX::Objects::ALocale* locale, const SelectionContext&, NodeState& ns,
                                     float& depth, int& index) {
    TransformVertices(count, stride, positions, world, locale, ns, nullptr);
    index = -1;
    bool all = count > 0;
    for (int i = 0; i < count; ++i) {
        if (Inside(mProjected[i])) {
            if (index < 0) index = i;
            depth = std::min(depth, mProjected[i].z);
        } else {
            all = false;
        }
    }
    return all;
}

bool RectangleRegion::SegmentHits(const vec3<float>& a, const vec3<float>& b) const {
    if (Inside(a) || Inside(b)) return true;
    const vec3<float> c[4] = {{mX0, mY0, 0}, {mX1, mY0, 0}, {mX1, mY1, 0}, {mX0, mY1, 0}};
    for (int i = 0; i < 4; ++i)
        if (SegmentsCross(a, b, c[i], c[(i + 1) % 4])) return true;
    return false;
}

bool RectangleRegion::TriangleHits(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) const {
    if (SegmentHits(a, b) || SegmentHits(b, c) || SegmentHits(c, a)) return true;
    // The rectangle's centre inside the triangle.
    const vec3<float> m = {(mX0 + mX1) / 2, (mY0 + mY1) / 2, 0};
    const float s1 = Cross(a, b, m), s2 = Cross(b, c, m), s3 = Cross(c, a, m);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

std::vector<std::vector<int>> RectangleRegion::Primitives(int count, void* indices, bool sixteenBit, int type) const {
    auto at = [&](int p) {
        if (!indices) return p;
        return sixteenBit ? static_cast<int>(static_cast<unsigned short*>(indices)[p])
                          : static_cast<int>(static_cast<unsigned*>(indices)[p]);
    };
    std::vector<std::vector<int>> out;
    const int t = type & 0xfff;
    if (t == 4)
        for (int f = 0; f + 2 < count; f += 3) out.push_back({at(f), at(f + 1), at(f + 2)});
    if (t == 5)
        for (int f = 0; f + 2 < count; ++f) out.push_back({at(f), at(f + 1), at(f + 2)});
    if (t == 2)
        for (int s = 0; s + 1 < count; s += 2) out.push_back({at(s), at(s + 1)});
    if (t == 3)
        for (int s = 0; s + 1 < count; ++s) out.push_back({at(s), at(s + 1)});
    return out;
}

template <class F>
bool RectangleRegion::Walk(int count, void* indices, bool sixteenBit, int type, float& depth, F&& test, int* out) {
    bool hit = false;
    for (const auto& prim : Primitives(count, indices, sixteenBit, type)) {
        bool valid = true;
        for (int v : prim) valid = valid && v >= 0 && v < static_cast<int>(mProjected.size());
        if (!valid || !test(prim)) continue;
        float z = 1e30f;
        for (int v : prim) z = std::min(z, mProjected[v].z);
        if (z < depth) {
            depth = z;
            for (size_t k = 0; k < prim.size(); ++k) out[k] = prim[k];
        }
        hit = true;
    }
    return hit;
}

bool RectangleRegion::TestTrianglesCrossing(int count, void* indices, bool sixteenBit,
                                            VRX::Objects::EPrimitiveType type, const SelectionContext&, NodeState&,
                                            float& depth, int* triangle, vec2<float>& uv) {
    uv = {0, 0};
    return Walk(count, indices, sixteenBit, type, depth,
                [&](const std::vector<int>& p) { return TriangleHits(mProjected[p[0]], mProjected[p[1]], mProjected[p[2]]); },
                triangle);
}

bool RectangleRegion::TestLinesCrossing(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                        const SelectionContext&, NodeState&, float& depth, int* segment, float& t) {
    t = 0.0f;
    return Walk(count, indices, sixteenBit, type, depth,
                [&](const std::vector<int>& p) { return SegmentHits(mProjected[p[0]], mProjected[p[1]]); }, segment);
}

bool RectangleRegion::TestTrianglesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                      const SelectionContext&, NodeState&, float& depth, int* triangle,
                                      vec2<float>& uv) {
    uv = {0, 0};
    return Walk(count, indices, sixteenBit, type, depth,
                [&](const std::vector<int>& p) {
                    return Inside(mProjected[p[0]]) && Inside(mProjected[p[1]]) && Inside(mProjected[p[2]]);
                },
                triangle);
}

bool RectangleRegion::TestLinesIn(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                  const SelectionContext&, NodeState&, float& depth, int* segment, float& t) {
    t = 0.0f;
    return Walk(count, indices, sixteenBit, type, depth,
                [&](const std::vector<int>& p) { return Inside(mProjected[p[0]]) && Inside(mProjected[p[1]]); },
                segment);
}

bool RectangleRegion::CollectVertices(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType,
                                      IRenderItem* item, IRenderGeom* geom, const SelectionContext&, NodeState&,
                                      IIntersectionList* list) {
    std::vector<bool> seen(mProjected.size(), false);
    bool any = false;
    for (int p = 0; p < count; ++p) {
        const int v = !indices ? p
                               : sixteenBit ? static_cast<int>(static_cast<unsigned short*>(indices)[p])
                                            : static_cast<int>(static_cast<unsigned*>(indices)[p]);
        if (v < 0 || v >= static_cast<int>(seen.size()) || seen[v] || !Inside(mProjected[v])) continue;
        seen[v] = true;
        VRX::Objects::AutoPtr<IIntersection> r(list->Creator()->NewVertexIntersection());
        r->HitItem(item);
        r->HitGeom(geom);
        r->Index(v);
        r->mDepth = mProjected[v].z;
        list->Append(r);
        any = true;
    }
    return any;
}

bool RectangleRegion::CollectFacets(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                    IRenderItem* item, IRenderGeom* geom, const SelectionContext&, NodeState&,
                                    IIntersectionList* list) {
    const auto prims = Primitives(count, indices, sixteenBit, type);
    bool any = false;
    for (size_t f = 0; f < prims.size(); ++f) {
        const auto& p = prims[f];
        bool valid = true;
        for (int v : p) valid = valid && v >= 0 && v < static_cast<int>(mProjected.size());
        if (!valid || !TriangleHits(mProjected[p[0]], mProjected[p[1]], mProjected[p[2]])) continue;
        VRX::Objects::AutoPtr<IIntersection> r(list->Creator()->NewFacetIntersection());
        r->HitItem(item);
        r->HitGeom(geom);
        r->FacetIndex(static_cast<int>(f));
        list->Append(r);
        any = true;
    }
    return any;
}

bool RectangleRegion::CollectEdges(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                   IRenderItem* item, IRenderGeom* geom, const SelectionContext&, NodeState&,
                                   IIntersectionList* list) {
    const auto prims = Primitives(count, indices, sixteenBit, type);
    bool any = false;
    for (size_t f = 0; f < prims.size(); ++f)
        for (int e = 0; e < 3; ++e) {
            const int a = prims[f][e], b = prims[f][(e + 1) % 3];
            if (a < 0 || b < 0 || a >= static_cast<int>(mProjected.size()) || b >= static_cast<int>(mProjected.size()) ||
                !SegmentHits(mProjected[a], mProjected[b]))
                continue;
            VRX::Objects::AutoPtr<IIntersection> r(list->Creator()->NewEdgeIntersection());
            r->HitItem(item);
            r->HitGeom(geom);
            r->FacetIndex(static_cast<int>(f));
            r->Index(e);
            list->Append(r);
            any = true;
        }
    return any;
}

bool RectangleRegion::CollectLines(int count, void* indices, bool sixteenBit, VRX::Objects::EPrimitiveType type,
                                   IRenderItem* item, IRenderGeom* geom, const SelectionContext&, NodeState&,
                                   IIntersectionList* list) {
    const auto prims = Primitives(count, indices, sixteenBit, type);
    bool any = false;
    for (size_t s = 0; s < prims.size(); ++s) {
        const int a = prims[s][0], b = prims[s][1];
        if (a < 0 || b < 0 || a >= static_cast<int>(mProjected.size()) || b >= static_cast<int>(mProjected.size()) ||
            !SegmentHits(mProjected[a], mProjected[b]))
            continue;
        VRX::Objects::AutoPtr<IIntersection> r(list->Creator()->NewEdgeIntersection());
        r->HitItem(item);
        r->HitGeom(geom);
        r->Index(static_cast<int>(s));
        list->Append(r);
        any = true;
    }
    return any;
}

}  // namespace cgtest
