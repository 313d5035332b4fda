#include "vrx/devices/selection/Selection.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::SharedMatrix;
using VRX::Objects::UString;

NodeState::NodeState(const NodeState& other)
    : HeapOperators(), mFlags(other.mFlags), mSelectionLevel(other.mSelectionLevel), mHitID(nullptr),
      mPrimitiveSubset(other.mPrimitiveSubset), mVertexSubset(other.mVertexSubset),
      mReportedLines(other.mReportedLines), mHitNode(other.mHitNode), mHitPath(other.mHitPath),
      mWorldMatrix(other.mWorldMatrix), mMappedPositions(nullptr), mMappedStride(-1), mMarks(other.mMarks),
      mInstanceIndex(other.mInstanceIndex) {
    TransformMatrix(other.mTransformMatrix);
}

NodeState::~NodeState() { TransformMatrix(nullptr); }

void NodeState::TransformMatrix(SharedMatrix* matrix) {
    if (matrix) matrix->AddRef();
    if (mTransformMatrix) mTransformMatrix->ReleaseRef();
    mTransformMatrix = matrix;
}

UString* FacetIntersection::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"FacetIntersection");
    return id;
}

VRX::Objects::IBaseInterface* FacetIntersection::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IIntersection::GetInterface(name);
}

SelectionCBData::SelectionCBData(IIntersection* record, void* userData) : mRecord(record), mUserData(userData) {
    if (mRecord) mRecord->AddRef();
}

SelectionCBData::~SelectionCBData() {
    if (mRecord) mRecord->ReleaseRef();
}

IIntersectionList::~IIntersectionList() { Clear(); }

void IIntersectionList::Clear() {
    for (IIntersection* r : mItems)
        if (r) r->ReleaseRef();
    mItems.clear();
}

bool IIntersectionList::Append(IIntersection* record) {
    if (!record) return false;
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(mLock);
    if (mItems.size() == mItems.capacity()) mItems.reserve(mItems.size() * 2 + 2);
    record->AddRef();
    mItems.push_back(record);
    return true;
}

bool IIntersectionList::AddIfShortestDistance(IIntersection* record, bool lock) {
    if (!record) return false;
    auto replace = [&] {
        record->AddRef();
        Clear();
        if (mItems.capacity() == 0) mItems.reserve(2);
        mItems.push_back(record);
        return true;
    };
    if (!lock) return replace();
    std::lock_guard<VRX::Objects::Threads::SpinMutex> guard(mLock);
    if (!mItems.empty() && mItems[0]->mDepth < record->mDepth) return false;
    return replace();
}

SharedMatrix* ISelectionRegion::ComputeTransformMatrix(const SelectionContext& selection, ADrawContext& context,
                                                      ADevMatrix* model) {
    if ((selection.mPointMode & 0xE) == 0) return nullptr;
    const ADevMatrix& m = model ? *model : *ADevMatrix::Identity();
    return new SharedMatrix(ADevMatrix::Multiply(m, context.ViewProjMatrix()->Matrix()));
}

namespace {

vec3<float> Transform(const vec3<float>& p, SharedMatrix* m, bool projective) {
    if (!m) return p;
    const ADevMatrix& a = m->Matrix();
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p.x * a(0, j) + p.y * a(1, j) + p.z * a(2, j) + a(3, j);
    if (projective && r[3] != 0.0f) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}

vec3<float> At(const float* positions, int stride, int v) {
    const float* p = positions + static_cast<long long>(v) * stride;
    return {p[0], p[1], p[2]};
}

}  // namespace

bool ISelectionRegion::ComputeIntersectionPoint(float* positions, int stride, int v0, int v1, int v2,
                                                vec2<float>& uv, SharedMatrix* m, bool projective,
                                                IIntersection& hit) {
    const float u = uv.x, v = uv.y;
    if (!positions || u < -EPSILON || v < -EPSILON || 1.0f - u - v < -EPSILON) return false;
    hit.UV(uv);
    const vec3<float> a = At(positions, stride, v0), b = At(positions, stride, v1), c = At(positions, stride, v2);
    const float w = 1.0f - u - v;
    const vec3<float> p{w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z};
    hit.IntersectionPoint(Transform(p, m, projective));
    if (hit.GetInterface(FacetIntersection::InterfaceID())) {
        const vec3<float> e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        vec3<float> n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        if (m) {
            const ADevMatrix& r = m->Matrix();
            n = {n.x * r(0, 0) + n.y * r(1, 0) + n.z * r(2, 0), n.x * r(0, 1) + n.y * r(1, 1) + n.z * r(2, 1),
                 n.x * r(0, 2) + n.y * r(1, 2) + n.z * r(2, 2)};
        }
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len != 0.0f) n = {n.x / len, n.y / len, n.z / len};
        hit.IntersectionNormal(n);
    }
    return true;
}

bool ISelectionRegion::ComputeIntersectionPoint(float* positions, int stride, int v0, int v1, float t,
                                                SharedMatrix* m, bool projective, IIntersection& hit) {
    if (!positions || t < -EPSILON || t > 1.0f + EPSILON) return false;
    hit.Lambda(t);
    const vec3<float> a = At(positions, stride, v0), b = At(positions, stride, v1);
    const vec3<float> p{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
    hit.IntersectionPoint(Transform(p, m, projective));
    return true;
}

ISelectionRegion2D::~ISelectionRegion2D() {
    if (mViewProj) mViewProj->ReleaseRef();
}

void ISelectionRegion2D::Initialize(ADrawContext& context, const SelectionContext&) {
    const vec2<int> size = context.ViewportSize();
    mScreenWidth = static_cast<float>(size.x);
    mScreenHeight = static_cast<float>(size.y);
    mInvScreenWidth = size.x ? 1.0f / size.x : 0.0f;
    mInvScreenHeight = size.y ? 1.0f / size.y : 0.0f;
    SharedMatrix* vp = new SharedMatrix(context.ViewProjMatrix()->Matrix());
    vp->AddRef();
    if (mViewProj) mViewProj->ReleaseRef();
    mViewProj = vp;
    mLocale = context.mWorldLocale;
}

UString* LineMappings::AttachmentName() {
    static UString* name = VRX::Objects::Intern(L"LineIndexMapping");
    return name;
}

const LineMappingDesc* LineMappings::Find(int position) const {
    auto it = std::upper_bound(mRecords.begin(), mRecords.end(), position,
                               [](int p, const LineMappingDesc& d) { return p < d.mFirst; });
    if (it == mRecords.begin()) return nullptr;
    --it;
    return position <= it->mLast ? &*it : nullptr;
}

}  // namespace VRX::Devices
