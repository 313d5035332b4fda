// Selection tests of a simple mesh: whole object, facets, edges and
// vertices against the draw context's selection region, nearest hit kept
// when asked.

#include <cmath>
#include <mutex>
#include <vector>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/selection/Selection.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::ALocale;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;

namespace {

constexpr float kNoDepth = 1.001f;

bool IsTriangles(int t) { return t == 4 || t == 5; }
bool IsLines(int t) { return t == 2 || t == 3; }

// The mesh's positions and indices mapped for reading for one test.
struct MappedMesh {
    explicit MappedMesh(SimpleMesh& mesh) {
        vb = mesh.SafeVertexBuffer();
        ib = mesh.SafeIndexBuffer();
        if (!vb || !vb->Format()) return;
        stream = vb->StreamIndex(0);
        AVertexBuffer* sub = stream >= 0 ? vb->Buffer(stream) : nullptr;
        if (!sub) return;
        n = sub->VertexCount();
        const int field = vb->Format()->IndexOf(0);
        const int offset = field >= 0 ? vb->Format()->Field(field).mOffset : -1;
        stride = vb->Stride(stream);
        if (n < 1 || offset < 0 || stride < offset + 3) return;
        base = vb->Map(stream, 1, 0, 0, kBufferStateTemporary);
        mappedVertices = true;
        if (!base) return;
        positions = base + offset;
        if (ib) {
            indices = ib->Map(1, 0, 0, kBufferStateTemporary);
            mappedIndices = true;
            if (!indices) return;
            sixteen = ib->ElementSizeBytes() == 2;
            count = ib->ElementCount();
            // Indices outside the mesh refuse the test.
            for (int p = 0; p < count; ++p)
                if (Index(p) < 0 || Index(p) >= n) return;
        } else {
            count = n;
        }
        ok = true;
    }
    ~MappedMesh() {
        if (mappedIndices) ib->UnMap(0, 0);
        if (mappedVertices) vb->UnMap(stream, 0, 0);
    }
    MappedMesh(const MappedMesh&) = delete;
    MappedMesh& operator=(const MappedMesh&) = delete;

    int Index(long long p) const {
        if (!indices) return static_cast<int>(p);
        return sixteen ? static_cast<const unsigned short*>(indices)[p] : static_cast<int>(static_cast<const unsigned*>(indices)[p]);
    }
    vec3<float> Position(int v) const {
        const float* q = positions + static_cast<long long>(v) * stride;
        return {q[0], q[1], q[2]};
    }

    AutoPtr<AVertexBuffer> vb;
    AutoPtr<AIndexBuffer> ib;
    int stream = -1;
    int n = 0;
    int stride = 0;
    float* base = nullptr;
    float* positions = nullptr;
    void* indices = nullptr;
    bool sixteen = false;
    int count = 0;
    bool ok = false;
    bool mappedVertices = false;
    bool mappedIndices = false;
};

void Fill(IIntersection& r, IRenderItem* item, IRenderGeom* geom, const NodeState& ns) {
    r.HitItem(item);
    r.HitGeom(geom);
    r.HitNode(ns.mHitNode);
    r.HitPath(ns.mHitPath);
    r.WorldMatrix(ns.mWorldMatrix);
    r.mInstanceIndex = ns.mInstanceIndex;
}

void Append(IIntersectionList* list, IIntersection* r, const SelectionContext& sc, NodeState& ns) {
    if (!list->Append(r)) return;
    if (sc.mCallback) {
        SelectionCBData data(r, sc.mUserData);
        if (sc.mCallback(&data)) ns.mFlags |= 8;
    }
}

vec3<float> TransformPoint(const vec3<float>& p, SharedMatrix* m, bool projective) {
    if (!m) return p;
    const ADevMatrix& a = m->Matrix();
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p.x * a(0, j) + p.y * a(1, j) + p.z * a(2, j) + a(3, j);
    if (projective && r[3] != 0.0f) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}

vec3<float> Mix(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c, float u, float v) {
    const float w = 1.0f - u - v;
    return {w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z};
}

// The buffer-level object test.
bool BufferObjectTest(const MappedMesh& m, ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                      ADevMatrix& model, const ALocale* locale, float& d, int type, vec3<float>& p) {
    const int t = type & 0xfff;
    const int kind = region.RegionType() & 0x0FFFFFFF;
    const int s = sc.mSelectionType;
    const bool inside = ns.mFlags & 1;
    const bool pointMode = sc.mPointMode & 0xF;
    void* indices = m.indices;
    const auto et = static_cast<EPrimitiveType>(type);
    if ((kind == 8) != (s == 2)) return false;
    auto triangleHit = [&](bool in) {
        int tri[3] = {0, 0, 0};
        vec2<float> uv;
        const bool r = in ? region.TestTrianglesIn(m.count, indices, m.sixteen, et, sc, ns, d, tri, uv)
                          : region.TestTrianglesCrossing(m.count, indices, m.sixteen, et, sc, ns, d, tri, uv);
        if (r && pointMode && tri[0] >= 0 && tri[0] < m.n && tri[1] >= 0 && tri[1] < m.n && tri[2] >= 0 &&
            tri[2] < m.n)
            p = Mix(m.Position(tri[0]), m.Position(tri[1]), m.Position(tri[2]), uv.x, uv.y);
        return r;
    };
    auto lineHit = [&](bool in) {
        int seg[2] = {0, 0};
        float tt = 0.0f;
        const bool r = in ? region.TestLinesIn(m.count, indices, m.sixteen, et, sc, ns, d, seg, tt)
                          : region.TestLinesCrossing(m.count, indices, m.sixteen, et, sc, ns, d, seg, tt);
        if (r && pointMode && seg[0] >= 0 && seg[0] < m.n && seg[1] >= 0 && seg[1] < m.n) {
            const vec3<float> a = m.Position(seg[0]), b = m.Position(seg[1]);
            p = {(1 - tt) * a.x + tt * b.x, (1 - tt) * a.y + tt * b.y, (1 - tt) * a.z + tt * b.z};
        }
        return r;
    };
    if (s == 1) {
        if (kind == 2 || kind == 8) return false;
        if (inside) {
            region.TransformVertices(m.n, m.stride, m.positions, model, locale, ns, nullptr);
            return true;
        }
        int v = -1;
        const bool r = region.TestVerticesIn(m.n, m.stride, m.positions, model, locale, sc, ns, d, v);
        if (pointMode && v >= 0 && v < m.n) p = m.Position(v);
        if (!r) return false;
        if (t == 1) return true;
        if (region.IsConvex() && !sc.mExactTest) return r;
        if (IsTriangles(t)) return triangleHit(true);
        if (IsLines(t)) return lineHit(true);
        Sys::Error(L"Invalid primitive type");
        return r;
    }
    if (s == 2 || s == 3) {
        int result = 1;
        float d2 = d;
        if (!inside) {
            int v = -1;
            result = region.TestVerticesToBox(m.n, m.stride, m.positions, et, model, locale, sc, ns, d2, v);
            if (pointMode && v >= 0 && v < m.n) p = m.Position(v);
            if (result == 3) {
                if (d2 < d) d = d2;
                return true;
            }
            if (result == 0) return false;
        }
        if (t == 1) {
            if (!inside && (kind & 2) && result == 1 && d2 < d) {
                d = d2;
                return true;
            }
            return false;
        }
        if (inside) region.TransformVertices(m.n, m.stride, m.positions, model, locale, ns, nullptr);
        if (IsTriangles(t)) return triangleHit(false);
        if (IsLines(t)) return lineHit(false);
        Sys::Error(L"Invalid primitive type");
        return false;
    }
    Sys::Error(L"Invalid Selection Type");
    return false;
}

}  // namespace

bool SimpleMesh::SelectTest(ADrawContext& context, const SelectionContext& sc, NodeState& ns, ADevMatrix* model,
                            const ALocale* locale, IRenderItem* item, IIntersectionList* list) {
    ISelectionRegion* region = context.mSelectionRegion;
    if (!region) return false;
    if (!model && item && item->WorldMatrix()) model = &item->WorldMatrix()->Matrix();
    ADevMatrix identity;
    ADevMatrix& m = model ? *model : identity;
    int level = ns.mSelectionLevel;
    if (level == 16) {
        switch (mPrimitiveType & 0xfff) {
        case 1: level = 8; break;
        case 2:
        case 3: level = 4; break;
        case 4:
        case 5: level = 2; break;
        default:
            Sys::Error(L"Invalid primitive type");
            Sys::Error(L"Invalid Selection Level");
            return false;
        }
    }
    switch (level) {
    case 1: return ObjectTest(*region, sc, ns, m, locale, item, list, context);
    case 2: return CollectFacets(*region, sc, ns, m, locale, item, list, context);
    case 4: return CollectEdges(*region, sc, ns, m, locale, item, list, context);
    case 8: return CollectVertices(*region, sc, ns, m, locale, item, list, context);
    default: Sys::Error(L"Invalid Selection Level"); return false;
    }
}

bool SimpleMesh::ObjectTest(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns, ADevMatrix& model,
                            const ALocale* locale, IRenderItem* item, IIntersectionList* list, ADrawContext& context) {
    if (!mpVertexBuffer) return false;
    float d = kNoDepth;
    vec3<float> p{0, 0, 0};
    const int type = mPrimitiveType;
    const int t = type & 0xfff;
    if (!(type & 0x1000) && (sc.mFlags & 1) && list) {
        if (context.mParallel) {
            std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(list->mLock);
            if (list->Count() > 0) d = (*list)[0]->mDepth;
        } else if (list->Count() > 0) {
            d = (*list)[0]->mDepth;
        }
    }
    bool hit = false;
    auto buffer = [&] {
        MappedMesh m(*this);
        return m.ok && BufferObjectTest(m, region, sc, ns, model, locale, d, type, p);
    };
    if (ns.mFlags & 1) {
        if (IsTriangles(t)) {
            hit = buffer();
        } else {
            p = region.GetIntersectionPoint(this, ns);
            hit = true;
        }
    } else {
        const int c = region.CompareToModelBox(ModelBox(), model, locale, sc, ns);
        if (c == 2 && !(sc.mExactTest && IsTriangles(t))) {
            p = region.GetIntersectionPoint(this, ns);
            hit = true;
        } else if (c != 0) {
            hit = buffer();
        }
    }
    if (hit && list && list->Creator()) {
        AutoPtr<IIntersection> record(list->Creator()->NewItemIntersection());
        if (record) {
            Fill(*record, item, this, ns);
            record->mDepth = d;
            if (sc.mPointMode & 0xE) {
                SharedMatrix* raw = region.ComputeTransformMatrix(sc, context, &model);
                AutoPtr<SharedMatrix> transform(raw);
                p = TransformPoint(p, transform.Get(), sc.mPointMode & 4);
            }
            record->IntersectionPoint(p);
            if (sc.mFlags & 1) {
                if (list->AddIfShortestDistance(record, context.mParallel) && sc.mCallback) {
                    SelectionCBData data(record, sc.mUserData);
                    if (sc.mCallback(&data)) ns.mFlags |= 8;
                }
            } else {
                Append(list, record, sc, ns);
            }
        }
    }
    return hit;
}

bool SimpleMesh::CollectFacets(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns, ADevMatrix& model,
                               const ALocale* locale, IRenderItem* item, IIntersectionList* list,
                               ADrawContext& context) {
    return Collect(2, region, sc, ns, model, locale, item, list, context);
}

bool SimpleMesh::CollectEdges(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns, ADevMatrix& model,
                              const ALocale* locale, IRenderItem* item, IIntersectionList* list,
                              ADrawContext& context) {
    return Collect(4, region, sc, ns, model, locale, item, list, context);
}

bool SimpleMesh::CollectVertices(ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                                 ADevMatrix& model, const ALocale* locale, IRenderItem* item, IIntersectionList* list,
                                 ADrawContext& context) {
    return Collect(8, region, sc, ns, model, locale, item, list, context);
}

bool SimpleMesh::Collect(int level, ISelectionRegion& region, const SelectionContext& sc, NodeState& ns,
                         ADevMatrix& model, const ALocale* locale, IRenderItem* item, IIntersectionList* list,
                         ADrawContext& context) {
    if (!mpVertexBuffer || !list) return false;
    const int type = mPrimitiveType;
    const int t = type & 0xfff;
    if (level == 2 && !IsTriangles(t)) return false;
    if (level == 4 && t == 1) return false;
    const bool inside = ns.mFlags & 1;
    if (!inside && region.CompareToModelBox(ModelBox(), model, locale, sc, ns) == 0) return false;
    const int category = (region.RegionType() >> 28) & 7;
    bool detailed = !inside;
    if (level != 8)
        detailed = detailed || (category == 1 && (sc.mFlags & 2)) ||
                   ((level == 2 || (level == 4 && IsTriangles(t))) && category != 2 && sc.mExactTest);
    MappedMesh m(*this);
    if (!m.ok) return false;
    const auto et = static_cast<EPrimitiveType>(type);
    const bool pointMode = sc.mPointMode & 0xF;
    const bool projective = sc.mPointMode & 4;
    AutoPtr<SharedMatrix> transform;
    if (pointMode) transform = AutoPtr<SharedMatrix>(region.ComputeTransformMatrix(sc, context, &model));

    if (detailed) {
        if (level == 8) {
            region.TransformVertices(m.n, m.stride, m.positions, model, locale, ns, nullptr);
        } else if (inside) {
            region.TransformVertices(m.n, m.stride, m.positions, model, locale, ns, nullptr);
        } else {
            float d2 = kNoDepth;
            int v = -1;
            if (region.TestVerticesToBox(m.n, m.stride, m.positions, et, model, locale, sc, ns, d2, v) == 0)
                return false;
            if (level == 4) {
                region.TransformVertices(m.n, m.stride, m.positions, model, locale, ns, nullptr);
                std::fill(ns.mMarks.begin(), ns.mMarks.end(), 0);
            }
        }
        if (pointMode) {
            ns.mMappedPositions = m.positions;
            ns.mMappedStride = m.stride;
            ns.TransformMatrix(transform.Get());
        }
        bool r = false;
        if (level == 2) r = region.CollectFacets(m.count, m.indices, m.sixteen, et, item, this, sc, ns, list);
        else if (level == 8) r = region.CollectVertices(m.count, m.indices, m.sixteen, et, item, this, sc, ns, list);
        else if (IsTriangles(t)) r = region.CollectEdges(m.count, m.indices, m.sixteen, et, item, this, sc, ns, list);
        else if (IsLines(t)) r = region.CollectLines(m.count, m.indices, m.sixteen, et, item, this, sc, ns, list);
        else Sys::Error(L"Invalid primitive type");
        ns.mMappedPositions = nullptr;
        ns.mMappedStride = -1;
        ns.TransformMatrix(nullptr);
        return r;
    }

    // All inside: every vertex, facet or segment (of the subset when given).
    IIntersectionCreator* creator = list->Creator();
    if (!creator) return false;
    auto* mapping = (ns.mFlags & 0x10) ? dynamic_cast<LineMappings*>(GetAttachmentIDeleteData(LineMappings::AttachmentName()))
                                       : nullptr;
    // The line rule: true when the element's line decided (record or none).
    auto lineRule = [&](int lookup) {
        const LineMappingDesc* d = mapping ? mapping->Find(lookup) : nullptr;
        if (!d || d->mLineID < 0) return false;
        if (sc.mSelectionType == 1) return true;
        if (ns.mReportedLines) {
            for (int id : *ns.mReportedLines)
                if (id == d->mLineID) return true;
            ns.mReportedLines->push_back(d->mLineID);
        }
        AutoPtr<IIntersection> r(creator->NewEdgeIntersection());
        if (r) {
            Fill(*r, item, this, ns);
            r->Index(d->mLineID);
            r->mEdgeVertex[0] = std::min(d->mVertex[0], d->mVertex[1]);
            r->mEdgeVertex[1] = std::max(d->mVertex[0], d->mVertex[1]);
            Append(list, r, sc, ns);
        }
        return true;
    };
    auto* region2D = dynamic_cast<ISelectionRegion2D*>(&region);
    if (level == 8) {
        std::vector<bool> seen(static_cast<size_t>(m.n), false);
        auto visit = [&](int v) {
            if (v < 0 || v >= m.n || seen[v]) return;
            seen[v] = true;
            if (lineRule(v)) return;
            AutoPtr<IIntersection> r(creator->NewVertexIntersection());
            if (!r) return;
            Fill(*r, item, this, ns);
            r->Index(v);
            if (pointMode) {
                vec3<float> q = m.Position(v);
                if (category == 1 && (sc.mFlags & 2) && region2D && region2D->mViewProj) {
                    const ADevMatrix mvp = ADevMatrix::Multiply(model, region2D->mViewProj->Matrix());
                    const float w = m.stride >= 4 && m.positions ? m.positions[static_cast<long long>(v) * m.stride + 3] : 1.0f;
                    float c[4];
                    for (int j = 0; j < 4; ++j) c[j] = q.x * mvp(0, j) + q.y * mvp(1, j) + q.z * mvp(2, j) + w * mvp(3, j);
                    if (c[3] != 0.0f) c[0] /= c[3], c[1] /= c[3];
                    const vec2<float> centre = region2D->CenterNDC();
                    r->mDepth = std::sqrt((c[0] - centre.x) * (c[0] - centre.x) + (c[1] - centre.y) * (c[1] - centre.y));
                }
                r->IntersectionPoint(TransformPoint(q, transform.Get(), projective));
            }
            Append(list, r, sc, ns);
        };
        if (!ns.mVertexSubset.empty()) {
            for (int v : ns.mVertexSubset) visit(v);
        } else {
            for (int p = 0; p < m.count; ++p) visit(m.Index(p));
        }
        return false;
    }
    const bool strip = t == 5 || t == 3;
    if (level == 2 || IsTriangles(t)) {
        const int facets = t == 4 ? m.count / 3 : std::max(m.count - 2, 0);
        auto facet = [&](int f) {
            if (f < 0 || f >= facets) return;
            const long long first = t == 4 ? 3LL * f : f;
            int v0 = m.Index(first), v1 = m.Index(first + 1), v2 = m.Index(first + 2);
            if (level == 2) {
                if (lineRule(static_cast<int>(first))) return;
                AutoPtr<IIntersection> r(creator->NewFacetIntersection());
                if (!r) return;
                Fill(*r, item, this, ns);
                r->FacetIndex(f);
                if (pointMode) {
                    vec2<float> uv = region.GetIntersectionPoint(v0, v1, v2, 2, 2, 2, ns);
                    region.ComputeIntersectionPoint(m.positions, m.stride, v0, v1, v2, uv, transform.Get(), projective, *r);
                }
                Append(list, r, sc, ns);
                return;
            }
            if (strip && (f & 1)) std::swap(v1, v2);
            const int ends[3][2] = {{v0, v1}, {v1, v2}, {v2, v0}};
            for (int e = 0; e < 3; ++e) {
                AutoPtr<IIntersection> r(creator->NewEdgeIntersection());
                if (!r) continue;
                Fill(*r, item, this, ns);
                r->FacetIndex(f);
                r->Index(e);
                r->mEdgeVertex[0] = std::min(ends[e][0], ends[e][1]);
                r->mEdgeVertex[1] = std::max(ends[e][0], ends[e][1]);
                if (pointMode) {
                    const float tt = region.GetIntersectionPoint(ends[e][0], ends[e][1], 2, 2, ns);
                    region.ComputeIntersectionPoint(m.positions, m.stride, ends[e][0], ends[e][1], tt, transform.Get(),
                                                    projective, *r);
                }
                Append(list, r, sc, ns);
            }
        };
        if (!ns.mPrimitiveSubset.empty()) {
            for (int f : ns.mPrimitiveSubset) facet(f);
        } else {
            for (int f = 0; f < facets; ++f) facet(f);
        }
        return true;
    }
    // Edges of lines.
    const int segments = t == 2 ? m.count / 2 : std::max(m.count - 1, 0);
    auto segment = [&](int i) {
        if (i < 0 || i >= segments) return;
        const long long first = t == 2 ? 2LL * i : i;
        if (lineRule(static_cast<int>(first))) return;
        const int a = m.Index(first), b = m.Index(first + 1);
        AutoPtr<IIntersection> r(creator->NewEdgeIntersection());
        if (!r) return;
        Fill(*r, item, this, ns);
        r->Index(i);
        r->mEdgeVertex[0] = std::min(a, b);
        r->mEdgeVertex[1] = std::max(a, b);
        if (pointMode) {
            const float tt = region.GetIntersectionPoint(a, b, 2, 2, ns);
            region.ComputeIntersectionPoint(m.positions, m.stride, a, b, tt, transform.Get(), projective, *r);
        }
        Append(list, r, sc, ns);
    };
    if (!ns.mPrimitiveSubset.empty()) {
        for (int i : ns.mPrimitiveSubset) segment(i);
    } else {
        for (int i = 0; i < segments; ++i) segment(i);
    }
    return true;
}

}  // namespace VRX::Devices
