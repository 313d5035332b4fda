// The multi-draw parameter buffer: per-draw world matrices and the derived
// matrices it hands to the effect, world-only values kept current
// incrementally, view-dependent ones recomputed on every activation.

#include <cmath>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingActivationTarget.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/Parameter.h"
#include "vrx/devices/geometry/MultiDrawParamBuffer.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace devtest {
namespace {

using cgtest::RecordingActivationTarget;
using M = VRX::mat4<float>;

M Translation(float x, float y, float z) {
    M m = M::Identity();
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

M Scale(float s) {
    M m = M::Identity();
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}

std::vector<double> Flat(std::initializer_list<M> ms) {
    std::vector<double> out;
    for (const M& m : ms) out.insert(out.end(), m.m, m.m + 16);
    return out;
}

class MultiDrawParamBufferTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        context = new ADrawContext(device);
        View(ADevMatrix());
        AutoPtr<SharedMatrix> proj(new SharedMatrix());
        context->SetProjMatrix(proj);
    }
    // The values handed over for a semantic, null when nothing was.
    const cgtest::ActivationCall* Activate(MultiDrawParamBuffer& b, const wchar_t* semantic) {
        AutoPtr<AParameter> p(new AParameter(Intern(L"m"), Intern(semantic), AParameter::Float4x4, true, 0,
                                             AParameter::SubNone));
        const size_t before = target.calls.size();
        b.ActivateParameter(*context, *p, &target);
        return target.calls.size() > before ? &target.calls.back() : nullptr;
    }
    void View(const ADevMatrix& v) {
        AutoPtr<SharedMatrix> s(new SharedMatrix());
        s->Matrix() = v;
        context->SetViewMatrix(s, nullptr);
    }
    AutoPtr<ADrawContext> context;
    RecordingActivationTarget target;
};

TEST_F(MultiDrawParamBufferTest, WorldOnlyDerivations) {
    AutoPtr<MultiDrawParamBuffer> b(new MultiDrawParamBuffer());
    EXPECT_EQ(b->AddWorldMatrix(Translation(1, 2, 3)), 0);
    EXPECT_EQ(b->AddWorldMatrix(Scale(2)), 1);
    M it = M::Identity();  // transpose of the inverse translation
    it(0, 3) = -1;
    it(1, 3) = -2;
    it(2, 3) = -3;
    M t = M::Identity();
    t(0, 3) = 1;
    t(1, 3) = 2;
    t(2, 3) = 3;
    const struct {
        const wchar_t* semantic;
        std::vector<double> values;
    } cases[] = {
        {L"WorldMD", Flat({Translation(1, 2, 3), Scale(2)})},
        {L"WorldTMD", Flat({t, Scale(2)})},
        {L"WorldIMD", Flat({Translation(-1, -2, -3), Scale(0.5f)})},
        {L"WorldITMD", Flat({it, Scale(0.5f)})},
        {L"worlditmd", Flat({it, Scale(0.5f)})},  // semantics resolve in any case
    };
    for (const auto& c : cases) {
        const auto* call = Activate(*b, c.semantic);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->operation, "MatrixArray");
        EXPECT_EQ(call->count, 2u);
        EXPECT_EQ(call->values, c.values) << "semantic";
    }
    EXPECT_EQ(Activate(*b, L"World"), nullptr);  // not a multi-draw semantic
}

TEST_F(MultiDrawParamBufferTest, WorldOnlyValuesAreKeptAndFollowChanges) {
    AutoPtr<MultiDrawParamBuffer> b(new MultiDrawParamBuffer());
    b->AddWorldMatrix(Scale(2));
    ASSERT_NE(Activate(*b, L"WorldIMD"), nullptr);
    ASSERT_NE(Activate(*b, L"WorldViewMD"), nullptr);
    // Poison the stored entries: a world-only value is handed over as kept,
    // a view-dependent one is recomputed.
    auto& records = const_cast<MultiDrawParamBufferImpl&>(b->Impl()).mRecords;
    ASSERT_EQ(records.size(), 2u);
    for (auto& [semantic, record] : records) record.mValues[0].m[0] = 99;
    EXPECT_EQ(Activate(*b, L"WorldIMD")->values[0], 99.0);
    EXPECT_EQ(Activate(*b, L"WorldViewMD")->values[0], 2.0);
    // An update recomputes the world-only entry at once.
    b->UpdateWorldMatrix(0, Scale(4));
    EXPECT_EQ(records[Intern(L"WorldIMD")].mValues[0].m[0], 0.25f);
    EXPECT_EQ(Activate(*b, L"WorldIMD")->values[0], 0.25);
    b->UpdateWorldMatrix(1, Scale(8));  // out of range: nothing
    b->UpdateWorldMatrix(-1, Scale(8));
    EXPECT_EQ(b->Count(), 1);
    // A new draw changes the count: everything recomputes.
    for (auto& [semantic, record] : records) record.mValues[0].m[0] = 99;
    b->AddWorldMatrix(Scale(5));
    const auto* call = Activate(*b, L"WorldIMD");
    EXPECT_EQ(call->count, 2u);
    EXPECT_EQ(call->values[0], 0.25);
    EXPECT_FLOAT_EQ(static_cast<float>(call->values[16]), 0.2f);
}

TEST_F(MultiDrawParamBufferTest, ViewDependentValuesFollowTheView) {
    AutoPtr<MultiDrawParamBuffer> b(new MultiDrawParamBuffer());
    b->AddWorldMatrix(Translation(1, 0, 0));
    View(ADevMatrix::Translation({0, 0, 5}));
    const auto* call = Activate(*b, L"WorldViewMD");
    EXPECT_EQ(call->values[12], 1.0);
    EXPECT_EQ(call->values[14], 5.0);
    View(ADevMatrix::Translation({0, 0, -2}));
    call = Activate(*b, L"WorldViewMD");
    EXPECT_EQ(call->values[14], -2.0);
    call = Activate(*b, L"WorldViewIMD");
    EXPECT_EQ(call->values[12], -1.0);
    EXPECT_EQ(call->values[14], 2.0);
    call = Activate(*b, L"WorldViewTMD");
    EXPECT_EQ(call->values[3], 1.0);
    // Every derived semantic hands one finite matrix per draw.
    for (const wchar_t* s : {L"WorldViewITMD", L"WorldViewProjMD", L"WorldViewProjTMD", L"WorldViewProjIMD",
                             L"WorldViewProjITMD"}) {
        call = Activate(*b, s);
        ASSERT_NE(call, nullptr);
        ASSERT_EQ(call->values.size(), 16u);
        for (double v : call->values) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(MultiDrawParamBufferTest, ReserveAndReset) {
    AutoPtr<MultiDrawParamBuffer> b(new MultiDrawParamBuffer());
    EXPECT_EQ(b->ClassName(), Intern(L"MultiDrawParamBuffer"));
    EXPECT_EQ(b->GetInterface(MultiDrawParamBuffer::InterfaceID()), b.Get());
    b->Reserve(10);
    EXPECT_GE(b->Capacity(), 10);
    b->Reserve(2);
    EXPECT_GE(b->Capacity(), 10);
    for (int i = 0; i < 3; ++i) b->AddWorldMatrix(Scale(1.0f + i));
    Activate(*b, L"WorldTMD");
    b->Reset();
    EXPECT_EQ(b->Count(), 0);
    EXPECT_GE(b->Capacity(), 10);
    EXPECT_TRUE(b->Impl().mRecords.empty());
    const auto* call = Activate(*b, L"WorldMD");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->count, 0u);
    call = Activate(*b, L"WorldViewProjMD");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->count, 0u);
}

}  // namespace
}  // namespace devtest
