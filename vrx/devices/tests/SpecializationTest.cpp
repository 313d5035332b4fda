// Macro definition lists and specialization effects.

#include <string>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/SpecializedEffect.h"

namespace devtest {
namespace {

int Compiles(RecordingVirtualDevice& device) {
    int n = 0;
    for (const std::string& call : device.Calls()) n += call.rfind("NewFXEffect text", 0) == 0;
    return n;
}

TEST(MacroDefinitions, TextsFollowBitOrder) {
    AutoPtr<MacroDefinitionList> list(new MacroDefinitionList());
    EXPECT_TRUE(list->AddDefinition(16, KStringA("four")));
    EXPECT_TRUE(list->AddDefinition(2, KStringA("one")));
    EXPECT_TRUE(list->AddDefinition(4, KStringA("two")));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(std::string(list->Definition(0).ToChars()), "one");
    EXPECT_EQ(std::string(list->Definition(2).ToChars()), "four");
    EXPECT_TRUE(list->AddDefinition(4, KStringA("TWO")));  // replaces
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(std::string(list->Definition(1).ToChars()), "TWO");
    EXPECT_FALSE(list->AddDefinition(6, KStringA("two bits")));
    EXPECT_FALSE(list->AddDefinition(0, KStringA("none")));
    EXPECT_EQ(list->DefinedMask(), 22);
    EXPECT_TRUE(list->AddDefinition(static_cast<long long>(1ULL << 63), KStringA("top")));
    EXPECT_EQ(std::string(list->Definition(3).ToChars()), "top");
}

const char kSource[] = "float4 main() { return 1; }";
const KStringA kMacros[2] = {KStringA("USE_A"), KStringA("USE_B")};

class SpecEffect : public ASpecializationEffect {
public:
    explicit SpecEffect(AVirtualDevice* device) : ASpecializationEffect(device) {
        InitializeSpecializationTable(kSource, sizeof(kSource), kMacros, 2, nullptr, 0);
        AddParameter(*new AParameter(Intern(L"alpha"), 0.0f, true, false));
    }
    void Update(ADrawContext& context, const EffectInstance& instance) override {
        UpdateVariant(context, static_cast<const ASpecializationEffectInstance&>(instance), key, definitions);
    }
    void TranslateValues(ADrawContext&, const EffectInstance&, EffectInstance&, bool force) override {
        ++translations;
        forced += force;
    }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    IRenderEffect* CloneEffect(AVirtualDevice&) override { return nullptr; }
    EffectInstance* NewInstance() override { return new ASpecializationEffectInstance(*this, GetNextInstanceID()); }
    long long key = 0;
    MacroDefinitionList* definitions = nullptr;
    int translations = 0;
    int forced = 0;
};

struct Specialization : DeviceFixture {
    void SetUp() override {
        DeviceFixture::SetUp();
        effect = new SpecEffect(device);
        context = new ADrawContext(device);
    }
    void TearDown() override {
        effect->Terminate();  // the active instance holds the effect
        DeviceFixture::TearDown();
    }
    AutoPtr<SpecEffect> effect;
    AutoPtr<ADrawContext> context;
};

TEST_F(Specialization, VariantsAreKeptPerKeyAndDefinitions) {
    SpecializedEffectTable* table = effect->Table();
    ASSERT_NE(table, nullptr);
    AutoPtr<MacroDefinitionList> empty(new MacroDefinitionList());
    SpecializedEffect* plain = table->GetSpecializedEffect(1, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(table->GetSpecializedEffect(1, nullptr), plain);
    EXPECT_NE(table->GetSpecializedEffect(1, empty), plain);
    SpecializedEffect* high = table->GetSpecializedEffect(1 | (1LL << 40), nullptr);
    EXPECT_NE(high, plain);
    EXPECT_EQ(table->Count(), 3);
    // The same macros each time: the device compiles once, the effect cache
    // serves the others.
    EXPECT_EQ(Compiles(*device), 1);
}

TEST_F(Specialization, UpdatesTranslateOnlyWhenSomethingChanged) {
    AutoPtr<EffectInstance> instance(effect->NewInstance());
    effect->key = 1;
    instance->Apply(*context);
    EXPECT_EQ(effect->translations, 1);
    ASSERT_NE(effect->Current(), nullptr);
    EXPECT_EQ(effect->SortKey(), effect->Current()->effect);
    EXPECT_FALSE(instance->Values()->AnyDirty());
    instance->Apply(*context);
    EXPECT_EQ(effect->translations, 1);  // nothing changed
    instance->Values()->AsFloat(0, 2.0f);
    instance->Apply(*context);
    EXPECT_EQ(effect->translations, 2);
    EXPECT_EQ(effect->forced, 1);
    effect->key = 2;  // another variant: the nested instance is replaced
    instance->Apply(*context);
    EXPECT_EQ(effect->translations, 3);
    EXPECT_EQ(effect->forced, 2);

    // Same key without definitions keeps a variant compiled with some.
    AutoPtr<MacroDefinitionList> defs(new MacroDefinitionList());
    defs->AddDefinition(2, KStringA("3"));
    effect->definitions = defs;
    instance->Apply(*context);
    SpecializedEffect* withDefinitions = effect->Current();
    effect->definitions = nullptr;
    instance->Apply(*context);
    EXPECT_EQ(effect->Current(), withDefinitions);
}

TEST_F(Specialization, FailedCompilesLeaveNoVariant) {
    device->mConfig.mFailEffects = true;
    RecordingErrors errors;
    AutoPtr<EffectInstance> instance(effect->NewInstance());
    effect->key = 3;
    instance->Apply(*context);
    EXPECT_EQ(errors.Count(L"Failed to update effect."), 1);
    EXPECT_EQ(effect->Current(), nullptr);
    EXPECT_EQ(effect->GetPassCount(*context), 0u);
    EXPECT_EQ(effect->RequiredVertexFormatForKey(3, nullptr), nullptr);
    effect->ActivatePass(*context, 1);
    EXPECT_EQ(effect->CurrentPass(), 1);
}

TEST_F(Specialization, MoreThanSixtyFourMacrosAreRefused) {
    std::vector<KStringA> names(65, KStringA("M"));
    AutoPtr<SpecEffect> other(new SpecEffect(device));
    EXPECT_FALSE(other->InitializeSpecializationTable(kSource, sizeof(kSource), names.data(), 65, nullptr, 0));
    EXPECT_TRUE(other->InitializeSpecializationTable(kSource, sizeof(kSource), names.data(), 64, nullptr, 0));
}

}  // namespace
}  // namespace devtest
