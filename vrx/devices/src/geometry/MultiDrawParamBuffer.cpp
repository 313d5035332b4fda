#include "vrx/devices/geometry/MultiDrawParamBuffer.h"

#include <cwchar>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/Parameter.h"
#include "vrx/devices/effects/ParameterActivation.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::UString;
using M = mat4<float>;

namespace {

M Transpose(const M& a) {
    M t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(r, c) = a(c, r);
    return t;
}

// Row-vector product: a applies first.
M Multiply(const M& a, const M& b) {
    M out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a(r, k) * b(k, c);
            out(r, c) = s;
        }
    return out;
}

// The adjugate divided by the determinant (cofactor expansion).
M Inverse(const M& a) {
    const float* m = a.m;
    M r;
    float* inv = r.m;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    for (float& v : r.m) v /= det;
    return r;
}

M FromShared(VRX::Objects::SharedMatrix* s) {
    M out = M::Identity();
    if (s)
        for (int i = 0; i < 16; ++i) out.m[i] = s->Matrix()[i];
    return out;
}

M View(ADrawContext* ctx) {
    return ctx ? FromShared(ctx->ViewMatrix()) : M::Identity();
}
M ViewProj(ADrawContext* ctx) {
    return ctx ? FromShared(ctx->DeviceDependentViewProjMatrix()) : M::Identity();
}

struct Semantic {
    const wchar_t* name;
    MultiDrawParamBufferImpl::Compute compute;
    bool followsWorld;
};

// The derived semantics; "WorldMD" hands the world matrices themselves.
const Semantic kSemantics[] = {
    {L"WorldTMD", &CalcWorldT, true},
    {L"WorldIMD", &CalcWorldI, true},
    {L"WorldITMD", &CalcWorldIT, true},
    {L"WorldViewMD", &CalcWorldView, false},
    {L"WorldViewTMD", &CalcWorldViewT, false},
    {L"WorldViewIMD", &CalcWorldViewI, false},
    {L"WorldViewITMD", &CalcWorldViewIT, false},
    {L"WorldViewProjMD", &CalcWorldViewProj, false},
    {L"WorldViewProjTMD", &CalcWorldViewProjT, false},
    {L"WorldViewProjIMD", &CalcWorldViewProjI, false},
    {L"WorldViewProjITMD", &CalcWorldViewProjIT, false},
};

UString* WorldMD() {
    static UString* id = VRX::Objects::Intern(L"WorldMD");
    return id;
}

// Interned once when the module loads.
struct SemanticIds {
    UString* ids[std::size(kSemantics)];
    SemanticIds() {
        for (size_t i = 0; i < std::size(kSemantics); ++i) ids[i] = VRX::Objects::Intern(kSemantics[i].name);
        WorldMD();
    }
};
const SemanticIds& Ids() {
    static const SemanticIds ids;
    return ids;
}
[[maybe_unused]] const SemanticIds& kLoadIds = Ids();

// Semantics resolve without regard to case, as the system parameters route
// them: the entry of the table, or -1; -2 for "WorldMD".
int Find(UString* semantic) {
    if (!semantic) return -1;
    if (semantic == WorldMD() || wcscasecmp(semantic->Text(), L"WorldMD") == 0) return -2;
    for (size_t i = 0; i < std::size(kSemantics); ++i)
        if (semantic == Ids().ids[i] || wcscasecmp(semantic->Text(), kSemantics[i].name) == 0)
            return static_cast<int>(i);
    return -1;
}

// A valid address for an empty array: the target gets count 0.
const M* Values(const std::vector<M>& values) {
    static const M none{};
    return values.empty() ? &none : values.data();
}

}  // namespace

void CalcWorldT(M& world, ADrawContext*, M& out) {
    out = Transpose(world);
}
void CalcWorldI(M& world, ADrawContext*, M& out) {
    out = Inverse(world);
}
void CalcWorldIT(M& world, ADrawContext*, M& out) {
    out = Transpose(Inverse(world));
}
void CalcWorldView(M& world, ADrawContext* ctx, M& out) {
    out = Multiply(world, View(ctx));
}
void CalcWorldViewT(M& world, ADrawContext* ctx, M& out) {
    out = Transpose(Multiply(world, View(ctx)));
}
void CalcWorldViewI(M& world, ADrawContext* ctx, M& out) {
    out = Inverse(Multiply(world, View(ctx)));
}
void CalcWorldViewIT(M& world, ADrawContext* ctx, M& out) {
    out = Transpose(Inverse(Multiply(world, View(ctx))));
}
void CalcWorldViewProj(M& world, ADrawContext* ctx, M& out) {
    out = Multiply(world, ViewProj(ctx));
}
void CalcWorldViewProjT(M& world, ADrawContext* ctx, M& out) {
    out = Transpose(Multiply(world, ViewProj(ctx)));
}
void CalcWorldViewProjI(M& world, ADrawContext* ctx, M& out) {
    out = Inverse(Multiply(world, ViewProj(ctx)));
}
void CalcWorldViewProjIT(M& world, ADrawContext* ctx, M& out) {
    out = Transpose(Inverse(Multiply(world, ViewProj(ctx))));
}

MultiDrawParamBuffer::MultiDrawParamBuffer() : mpImpl(new MultiDrawParamBufferImpl()) {}

MultiDrawParamBuffer::~MultiDrawParamBuffer() {
    delete mpImpl;
}

UString* MultiDrawParamBuffer::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"MultiDrawParamBuffer");
    return id;
}

void MultiDrawParamBuffer::FollowWorld(int i) {
    for (auto& [semantic, record] : mpImpl->mRecords)
        if (record.mFollowsWorld && record.mCompute && i < static_cast<int>(record.mValues.size()))
            record.mCompute(mpImpl->mWorld[i], nullptr, record.mValues[i]);
}

int MultiDrawParamBuffer::AddWorldMatrix(const M& world) {
    mpImpl->mWorld.push_back(world);
    const int i = Count() - 1;
    FollowWorld(i);
    return i;
}

void MultiDrawParamBuffer::UpdateWorldMatrix(int i, const M& world) {
    if (i < 0 || i >= Count()) return;
    SetWorldMatrixImpl(i, world);
}

void MultiDrawParamBuffer::SetWorldMatrixImpl(int i, const M& world) {
    mpImpl->mWorld[i] = world;
    FollowWorld(i);
}

void MultiDrawParamBuffer::Reserve(int n) {
    if (n > 0 && Capacity() < n) mpImpl->mWorld.reserve(static_cast<size_t>(n));
}

void MultiDrawParamBuffer::Reset() {
    mpImpl->mWorld.clear();
    mpImpl->mRecords.clear();
}

void MultiDrawParamBuffer::ActivateParameter(ADrawContext& context, const AParameter& parameter,
                                             IParameterActivationTarget* target) {
    const int entry = Find(parameter.Semantic());
    const int n = Count();
    if (entry == -2) {
        if (target) target->ActivateMatrixArray(parameter, Values(mpImpl->mWorld), static_cast<unsigned>(n));
        return;
    }
    if (entry < 0) return;
    UString* key = Ids().ids[entry];
    auto found = mpImpl->mRecords.find(key);
    const bool isNew = found == mpImpl->mRecords.end();
    if (isNew) {
        MultiDrawParamBufferImpl::ParamRecord record;
        record.mValues.reserve(64);
        record.mCompute = kSemantics[entry].compute;
        record.mFollowsWorld = kSemantics[entry].followsWorld;
        found = mpImpl->mRecords.emplace(key, std::move(record)).first;
    }
    MultiDrawParamBufferImpl::ParamRecord& record = found->second;
    bool recompute = true;
    if (static_cast<int>(record.mValues.size()) != n)
        record.mValues.resize(static_cast<size_t>(n));
    else if (!isNew && record.mFollowsWorld)
        recompute = false;
    if (recompute)
        for (int i = 0; i < n; ++i) record.mCompute(mpImpl->mWorld[i], &context, record.mValues[i]);
    if (target) target->ActivateMatrixArray(parameter, Values(record.mValues), static_cast<unsigned>(n));
}

}  // namespace VRX::Devices
