// The render effect base (groups, activation protocol, value pushing) and
// effect instances.

#include <thread>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingActivationTarget.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/states/DeviceStates.h"

namespace devtest {
namespace {

using P = AParameter;
using cgtest::RecordingActivationTarget;

// Item, frame and lighting parameters push a float named after their
// group; general parameters push their values.
void PushGroupName(ADrawContext&, const AParameter*& p, const ParameterValues*, int,
                   IParameterActivationTarget* target) {
    const float group = static_cast<float>(p->ActivationGroup());
    target->ActivateFloat(*p, group);
}

class PushingEffect : public cgtest::TestEffect {
public:
    explicit PushingEffect(AVirtualDevice* device) : TestEffect(device) {}
    void Update(ADrawContext& context, const EffectInstance& instance) override {
        UpdateBase(context, instance);
        lastRan = ActivateParameters(context, instance, &target);
    }
    P* Add(const wchar_t* name, EParameterActivationGroup group, ParameterActivationFunction f) {
        auto* p = new P(Intern(name), 1.0f, true, false);
        p->ActivationGroup(group);
        p->ActivationFunction(f);
        p->ActivationContext(p);
        AddParameter(*p);
        return p;
    }
    RecordingActivationTarget target;
    bool lastRan = false;
};

struct EffectFixture : DeviceFixture {
    void SetUp() override {
        DeviceFixture::SetUp();
        effect = new PushingEffect(device);
        context = new ADrawContext(device);
    }
    std::vector<std::string> Pushed() {
        std::vector<std::string> names;
        for (const auto& c : effect->target.calls) names.push_back(std::string(c.parameter.begin(), c.parameter.end()));
        effect->target.calls.clear();
        return names;
    }
    void Draw(EffectInstance& instance) {
        effect->Activate(*context, false);
        instance.Apply(*context);
        effect->PassesFinished(*context);
    }
    AutoPtr<PushingEffect> effect;
    AutoPtr<ADrawContext> context;
};

TEST_F(EffectFixture, GroupsArePushedOnlyWhenTheirSourceChanged) {
    effect->Add(L"frame", eActivationFrame, PushGroupName);
    effect->Add(L"item", eActivationItem, PushGroupName);
    effect->Add(L"alpha", eActivationAlphaTest, PushGroupName);
    effect->Add(L"value", eActivationOrdinary, ActivateParameterFloat);
    effect->Add(L"silent", eActivationOrdinary, nullptr);  // no function: skipped
    AutoPtr<EffectInstance> a(effect->NewInstance()), b(effect->NewInstance());

    Draw(*a);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"frame", "item", "alpha", "value"}));
    Draw(*a);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"item"}));
    EXPECT_TRUE(effect->lastRan);

    a->Values()->AsFloat(0, 2.0f);
    Draw(*a);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"item", "value"}));

    Draw(*b);  // another instance: all its values
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"item", "value"}));

    context->mAlphaTest = true;
    Draw(*b);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"item", "alpha"}));

    device->BeginScene();
    device->EndScene(false);  // a new scene: frame parameters again
    Draw(*b);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"frame", "item"}));

    effect->OnDeviceLost();
    Draw(*b);
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"frame", "item", "alpha", "value"}));
}

TEST_F(EffectFixture, AnEffectWithoutItemParametersReportsNothingPushed) {
    effect->Add(L"value", eActivationOrdinary, ActivateParameterFloat);
    AutoPtr<EffectInstance> a(effect->NewInstance());
    Draw(*a);
    EXPECT_TRUE(effect->lastRan);
    Draw(*a);
    EXPECT_FALSE(effect->lastRan);
}

TEST_F(EffectFixture, ParametersAreFiledByGroup) {
    RecordingErrors errors;
    AutoPtr<P> bad(new P(Intern(L"bad"), 1.0f, true, false));
    bad->ActivationGroup(static_cast<EParameterActivationGroup>(9));
    EXPECT_FALSE(effect->AddParameter(*bad));
    EXPECT_EQ(errors.Count(L"Unrecognized shader parameter group."), 1);
    EXPECT_EQ(effect->Parameters()->Count(), 0);
    EXPECT_EQ(effect->ParametersItem(), nullptr);

    effect->AddParameter(*new P(Intern(L"t0"), P::Texture2, 0, P::SubNone));
    effect->AddParameter(*new P(Intern(L"f"), 1.0f, true, false));
    effect->AddParameter(*new P(Intern(L"t1"), P::TextureCube, 0, P::SubNone));
    EXPECT_EQ(effect->TextureIndex(0), -1);  // no map yet
    effect->InitializeTextureIndexMap();
    EXPECT_EQ(effect->TextureCount(), 2);
    EXPECT_EQ(effect->TextureIndex(1), 2);
    EXPECT_EQ(effect->TextureIndex(2), -1);
    EXPECT_EQ(effect->RequiredPrimitiveType(static_cast<EPrimitiveType>(13), nullptr), 2);
    EXPECT_EQ(effect->RequiredPrimitiveType(static_cast<EPrimitiveType>(8), nullptr), 0);
    EXPECT_EQ(effect->RequiredPrimitiveType(static_cast<EPrimitiveType>(5), nullptr), 5);

    AutoPtr<EffectInstance> instance(effect->NewInstance());
    AutoPtr<TextureInstance> texture(new TextureInstance());
    instance->Values()->AsTexture(2, texture);
    EXPECT_EQ(instance->TextureCount(), 2);
    EXPECT_EQ(instance->Texture(1), texture.Get());
    EXPECT_EQ(instance->Texture(-1), nullptr);
    EXPECT_EQ(instance->Texture(2), nullptr);
}

TEST_F(EffectFixture, ActivatingTerminatesTheDevicesOtherEffect) {
    AutoPtr<PushingEffect> other(new PushingEffect(device));
    other->Activate(*context, false);
    EXPECT_EQ(device->ActiveEffect(), other.Get());
    effect->Activate(*context, false);
    EXPECT_EQ(device->ActiveEffect(), effect.Get());
    EXPECT_EQ(other->mTerminated, 1);
    EXPECT_FALSE(other->IsActive());
    effect->Terminate();
    EXPECT_EQ(device->ActiveEffect(), nullptr);

    effect->Activate(*context, true);  // nested: not bound
    EXPECT_EQ(device->ActiveEffect(), nullptr);
    effect->Terminate();
}

TEST_F(EffectFixture, FXEffectsStayOnTheirDevice) {
    AutoPtr<cgtest::TestFXEffect> fx(new cgtest::TestFXEffect(device, {}));
    EXPECT_EQ(fx->AFXEffect::CloneEffect(*device), fx.Get());
    ACreationParameters parameters(nullptr, Intern(L"RecordingDevice"));
    AutoPtr<AVirtualDevice> second(Sys::CreateVirtualDevice(&parameters));
    ASSERT_TRUE(second);
    EXPECT_EQ(fx->AFXEffect::CloneEffect(*second), nullptr);
    EXPECT_EQ(fx->AFXEffect::RequiredVertexFormat(nullptr, nullptr), nullptr);
    EXPECT_EQ(fx->AFXEffect::StreamOutFormat(nullptr), nullptr);
}

// ---------------------------------------------------------------- 7.112

TEST_F(EffectFixture, DefaultInstancesDoNotHoldTheirEffect) {
    const int before = effect->RefCount();
    EffectInstance* defaults = effect->DefaultInstance();
    EXPECT_EQ(defaults->InstanceID(), 0u);
    EXPECT_EQ(effect->RefCount(), before);
    AutoPtr<EffectInstance> clone(static_cast<EffectInstance*>(defaults->Clone()));
    EXPECT_NE(clone->InstanceID(), 0u);
    EXPECT_EQ(effect->RefCount(), before + 1);
}

TEST_F(EffectFixture, InstancesCompareByValueFlagsAndOverrides) {
    effect->Add(L"value", eActivationOrdinary, ActivateParameterFloat);
    AutoPtr<EffectInstance> a(effect->NewInstance()), b(effect->NewInstance());
    a->Values()->AsFloat(0, 3.0f);
    b->Values()->AsFloat(0, 3.0f);
    EXPECT_TRUE(a->ValueEquals(b));
    a->OverrideState();
    EXPECT_FALSE(a->ValueEquals(b));
    EXPECT_FALSE(b->ValueEquals(a));
    b->OverrideState();
    EXPECT_TRUE(a->ValueEquals(b));
    b->IsTransparent(true);
    EXPECT_FALSE(a->ValueEquals(b));
    EXPECT_FALSE(a->ValueEquals(nullptr));
}

TEST_F(EffectFixture, NestedDataIsPerThreadAndNotCloned) {
    AutoPtr<EffectInstance> outer(effect->NewInstance());
    outer->InitNestedEffectData(*effect);
    auto* nested = static_cast<NestedEffectData*>(outer->EffectData());
    ASSERT_NE(nested, nullptr);
    nested->LocalInstance() = effect->NewInstance();
    EffectInstance* mine = nested->LocalInstance().Get();
    EffectInstance* theirs = nullptr;
    std::thread([&] { theirs = nested->LocalInstance().Get(); }).join();
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(theirs, nullptr);
    mine->Values()->ClearDirty();
    nested->SetDirty();
    EXPECT_TRUE(mine->Values()->AnyDirty());

    AutoPtr<EffectInstance> clone(static_cast<EffectInstance*>(outer->Clone()));
    auto* cloned = static_cast<NestedEffectData*>(clone->EffectData());
    ASSERT_NE(cloned, nullptr);
    int held = 0;
    cloned->ForEach([&](EffectInstance&) { ++held; });
    EXPECT_EQ(held, 0);
}

TEST_F(EffectFixture, SelfInstancedInstancesHoldNoReferenceOnThemselves) {
    const int live = EffectInstance::mNetObjectCount;
    {
        AutoPtr<EffectInstance> a(effect->NewInstance());
        a->InstancedEffectInst(a.Get());
        EXPECT_EQ(a->InstancedEffectInst(), a.Get());
        EXPECT_EQ(a->RefCount(), 1);
        AutoPtr<EffectInstance> b(effect->NewInstance());
        a->InstancedEffectInst(b.Get());
        EXPECT_EQ(a->InstancedEffectInst(), b.Get());
        EXPECT_EQ(b->RefCount(), 2);
        a->InstancedEffectInst(nullptr);
        EXPECT_EQ(b->RefCount(), 1);
    }
    EXPECT_EQ(EffectInstance::mNetObjectCount, live);
}

}  // namespace
}  // namespace devtest
