#include <gtest/gtest.h>

#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

TEST(VRXEffectTest, UniformsAreFoundByNameAndSemantic) {
    VRXEffect fx(nullptr);
    Uniform* a = fx.AddUniform("a", "WORLD", IUniform::kFloat4, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fx.AddUniform("a", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll), nullptr);
    Uniform* b = fx.AddUniform("b", "WORLD", IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    Uniform* c = fx.AddUniform("c", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    EXPECT_EQ(fx.FindUniform("a"), a);
    EXPECT_EQ(fx.FindBySemantic("WORLD"), b);
    EXPECT_EQ(fx.FindBySemantic("c"), c);
    EXPECT_EQ(fx.GetUniformAt(3), nullptr);
    EXPECT_EQ(a->Type(), IUniform::kFloat4);
}

TEST(VRXEffectTest, GeneratedNamesSkipTakenOnes) {
    VRXEffect fx(nullptr);
    EXPECT_STREQ(fx.AddTechnique(nullptr)->Name(), "Technique_0");
    EXPECT_STREQ(fx.AddTechnique(nullptr)->Name(), "Technique_1");
    VRXEffect other(nullptr);
    other.AddTechnique("Technique_1");
    EXPECT_STREQ(other.AddTechnique(nullptr)->Name(), "Technique_2");
    EXPECT_STREQ(fx.AddSamplerState(nullptr)->GetName(), "unnamed_0");
    fx.AddStateGroupDST("unnamed_2");
    EXPECT_STREQ(fx.AddStateGroupDST(nullptr)->GetName(), "unnamed_1");
    EXPECT_STREQ(fx.AddStateGroupDST(nullptr)->GetName(), "unnamed_3");
    EXPECT_STREQ(fx.AddStateGroupRaster(nullptr)->GetName(), "unnamed_0");  // counted per kind
}

TEST(VRXEffectTest, VersionsPragmasAndTechniqueActivation) {
    VRXEffect fx(nullptr);
    EXPECT_EQ(fx.Version(), kVersion100);
    EXPECT_FALSE(fx.SetVersion(440));
    EXPECT_EQ(fx.Version(), kVersionUnsupported);
    EXPECT_TRUE(fx.SetVersion(330));
    EXPECT_EQ(fx.Version(), kVersion330);
    char full[] = "FULLCOMPILEONLOAD";
    char usecb[] = "UseCB";
    char other[] = "Other";
    EXPECT_TRUE(fx.EnablePragma(full, true));
    EXPECT_TRUE(fx.FlagBits() & VRXEffect::kPragmaFullCompileOnLoad);
    EXPECT_TRUE(fx.EnablePragma(usecb, false));
    EXPECT_FALSE(fx.FlagBits() & VRXEffect::kPragmaUseCB);
    const uint8_t before = fx.FlagBits();
    EXPECT_FALSE(fx.EnablePragma(other, true));
    EXPECT_EQ(fx.FlagBits(), before);

    fx.AddTechnique("a");
    fx.AddTechnique("b");
    EXPECT_EQ(fx.ActivateTechnique(1), fx.GetTechniqueAt(1));
    EXPECT_EQ(fx.ActivateTechnique(2), nullptr);
    EXPECT_EQ(fx.ActiveTechniqueIndex(), 1);
    EXPECT_EQ(fx.ActivateTechnique(-1), nullptr);
    EXPECT_EQ(fx.ActiveTechniqueIndex(), -1);
    EXPECT_EQ(fx.GetTechniqueAt(2), nullptr);
}

TEST(VRXEffectTest, GlobalShaderBlockStaysOutOfTheList) {
    VRXEffect fx(nullptr);
    EXPECT_EQ(fx.FindShaderBlock(static_cast<const char*>(nullptr)), nullptr);
    VRXShaderBlock* global = fx.AddGLSLShaderBlock(nullptr);
    EXPECT_STREQ(global->Name(), "GLOBAL_INCLUDED");
    EXPECT_EQ(fx.FindShaderBlock(static_cast<const char*>(nullptr)), global);
    EXPECT_TRUE(fx.ShaderBlocks().empty());
    EXPECT_EQ(fx.AddAttributeBlock("A") != nullptr, true);
    EXPECT_EQ(fx.AddAttributeBlock("A"), nullptr);
    EXPECT_NE(fx.AddUniformCBuffer("Lights", IConstantBuffer::kLayoutStd140), nullptr);
    EXPECT_EQ(fx.AddUniformCBuffer("Lights", IConstantBuffer::kLayoutNone), nullptr);
}

// A compilation outcome for Realize, without GL.
class FixedOutcomeEffect : public VRXEffect {
public:
    explicit FixedOutcomeEffect(bool ok) : VRXEffect(nullptr), mOk(ok) {}
    int compiles = 0;

protected:
    bool CompileGLSL() override {
        ++compiles;
        return mOk;
    }

private:
    bool mOk;
};

TEST(VRXEffectTest, RealizeRemembersTheOutcome) {
    FixedOutcomeEffect failing(false);
    EXPECT_FALSE(failing.Realize());
    EXPECT_FALSE(failing.Realize());  // stays failed, not compiled again
    EXPECT_EQ(failing.compiles, 1);
    FixedOutcomeEffect passing(true);
    EXPECT_TRUE(passing.Realize());
    EXPECT_TRUE(passing.Realize());
    EXPECT_EQ(passing.compiles, 1);
}

TEST(VRXShaderBlockTest, MainDetection) {
    struct Case {
        const char* code;
        bool hasMain;
    } cases[] = {
        {"void main() {}", true},
        {"void\n  main\t (void) {}", true},
        {"void mainLoop() {}", false},
        {"void shade() {}\nvoid main() {}", true},
        {"void", false},
        {"void m", false},
        {"void main", false},
        {"int x; void\x80main() {}", true},
    };
    for (const Case& c : cases) EXPECT_EQ(VRXShaderBlock::DefinesMain(c.code), c.hasMain) << c.code;

    VRXShaderBlock block("b", 0);
    block.LoadShaderCode(nullptr, 7);
    EXPECT_EQ(block.SourceLine(), 0);
    char code[] = "a\nb\nc\n";
    block.LoadShaderCode(code, 9);
    EXPECT_EQ(block.LineCount(), 3);
    EXPECT_EQ(block.CharacterCount(), 6);
    EXPECT_EQ(block.SourceLine(), 9);
    EXPECT_STREQ(VRXShaderBlock::CheckForKeyword("uniform  \n x", "uniform"), "x");
    EXPECT_STREQ(VRXShaderBlock::CheckForKeyword("end uniform", "uniform"), "");  // stops at the terminator
    EXPECT_EQ(VRXShaderBlock::CheckForKeyword("none", "uniform"), nullptr);
}

TEST(TechniqueTest, PassesByIndex) {
    VRXEffect fx(nullptr);
    Technique* t = fx.AddTechnique("t");
    EXPECT_EQ(t->AddPass(nullptr), nullptr);
    EXPECT_EQ(t->PassCount(), 0u);
    EXPECT_EQ(t->GetRequiredVertexFormat(), nullptr);
    Pass* p0 = t->AddPass("p0");
    t->AddPass("p1");
    EXPECT_EQ(t->GetPass(0), p0);
    EXPECT_EQ(t->GetPass(2), nullptr);
    EXPECT_EQ(t->GetPass(-1), nullptr);
    EXPECT_FALSE(t->ActivatePass(2));
    EXPECT_EQ(t->ActivePass(), -1);
    EXPECT_FALSE(t->UpdatePass(2));
}

TEST(AnnotationTest, NamesAreUniqueAndValuesCopied) {
    FXAnnotation list;
    EXPECT_TRUE(list.Add(kAnnotationString, "UIName", "first"));
    EXPECT_FALSE(list.Add(kAnnotationString, "UIName", "second"));
    EXPECT_TRUE(list.Add(kAnnotationString, "uiname", "other"));
    const unsigned one = 1;
    EXPECT_TRUE(list.Add(kAnnotationBool, "On", &one));
    EXPECT_EQ(list.Size(), 3u);
    AnnotationItem item;
    list.Get(0, item);
    EXPECT_STREQ(item.AsString(), "first");
    list.Get(2, item);
    EXPECT_EQ(item.AsBool(), 1u);
    list.Get(3, item);
    EXPECT_EQ(item.Kind(), kAnnotationNone);
    EXPECT_EQ(item.Name(), nullptr);
    EXPECT_FALSE(item.HasValue());

    auto* source = new AnnotationItem(kAnnotationString, "s", "text");
    AnnotationItem copy;
    copy.CopyFrom(*source);
    delete source;
    EXPECT_STREQ(copy.AsString(), "text");
    // A setter stores the kind of what it stores: the copy reads a cell, not text.
    copy.AsInt(42);
    EXPECT_EQ(copy.Kind(), kAnnotationInt);
    AnnotationItem again;
    again.CopyFrom(copy);
    EXPECT_EQ(again.AsInt(), 42);
    again.AsFloat(0.5f);
    EXPECT_EQ(again.Kind(), kAnnotationFloat);
    EXPECT_FLOAT_EQ(again.AsFloat(), 0.5f);
}

TEST(SamplerStateTest, SetStateOverwritesInPlace) {
    SamplerState s("s");
    s.SetState(0x2801u, 0x2600u);
    s.SetState(0x2800u, 0x2601u);
    s.SetState(0x2801u, 0x2703u);
    ASSERT_EQ(s.States().size(), 2u);
    EXPECT_EQ(s.States()[0].value.u[0], 0x2703u);
    s.AddState(0x2801u, 0x2600u);
    EXPECT_EQ(s.States().size(), 3u);
    TextureVarVariable volume{nullptr, nullptr, 0x806Fu, 0};
    s.SetTarget(0x0DE1u);
    EXPECT_FALSE(s.SetTextureObj(&volume));
    EXPECT_EQ(volume.samplerState, nullptr);
    EXPECT_EQ(s.GetTextureObj(), nullptr);
    EXPECT_FALSE(s.Apply(8.0f, false, false, true));  // no binding record: nothing applied
    StateGroupRaster g("g");
    g.AddState(0x0B44u, 1u);
    g.AddState(0x0B44u, 0u);
    EXPECT_EQ(g.States().size(), 2u);
}

TEST(UniformRuntimeTest, StorageDirtyBitsAndLocations) {
    UniformRuntime mat3(IUniform::kMat3, 2, 1);
    EXPECT_EQ(mat3.ByteLength(), 72u);
    float values[18 + 4];
    for (int i = 0; i < 22; ++i) values[i] = float(i);
    mat3.SetValuefv(values, 9, 2);
    EXPECT_FLOAT_EQ(static_cast<const float*>(mat3.Value())[17], 17.0f);
    // Longer input is cut to the value's length.
    UniformRuntime vec4(IUniform::kFloat4, 1, 2);
    vec4.SetValuefv(values, 4, 5);
    EXPECT_FLOAT_EQ(static_cast<const float*>(vec4.Value())[3], 3.0f);

    for (unsigned p : {31u, 32u, 63u, 64u}) {
        UniformRuntime r(IUniform::kFloat, 1, 3);
        r.ClearDirty(p);
        EXPECT_FALSE(r.IsDirty(p));
        for (unsigned q : {31u, 32u, 63u, 64u}) {
            if (q != p) {
                EXPECT_TRUE(r.IsDirty(q)) << p << " " << q;
            }
        }
    }
    UniformRuntime r(IUniform::kFloat, 1, 3);
    r.ClearDirty(500);  // no bit: nothing changes
    EXPECT_FALSE(r.IsDirty(192));
    EXPECT_EQ(r.Location(0), -1);
    r.SetMaxPasses(4);
    r.SetLocation(3, 7);
    r.SetLocation(4, 9);  // past the passes: ignored
    EXPECT_EQ(r.Location(3), 7);
    EXPECT_EQ(r.Location(4), -1);
    r.SetMaxPasses(0);
    EXPECT_EQ(r.Location(3), 7);

    UniformRuntime tex(IUniform::kTextureCube, 2, 4);
    ASSERT_NE(tex.TextureRecords(), nullptr);
    EXPECT_EQ(tex.TextureRecords()[1].target, 0x8513u);
}

TEST(UniformRuntimeTest, StructureWritesAndPacking) {
    Uniform s("s", nullptr, IUniform::kStructure, "S", IUniform::kPrecisionNone, 0, kScopeAll);
    auto* a = new UniformRuntime(IUniform::kFloat4, 1, 10);
    auto* b = new UniformRuntime(IUniform::kFloat4, 1, 11);
    auto* c = new UniformRuntime(IUniform::kFloat3, 1, 12);
    for (auto* f : {a, b, c}) f->SetFlag(UniformRuntime::kInConstantBuffer);
    uint8_t block[64] = {};
    unsigned start = 0, end = 0;
    uint8_t dirty = 0;
    a->SetInternalBuffer(block, 0, &start, &end, &dirty);
    b->SetInternalBuffer(block, 16, &start, &end, &dirty);
    c->SetInternalBuffer(block, 32, &start, &end, &dirty);
    s.AddStructField(a, 0);
    s.AddStructField(c, 32);
    s.AddStructField(b, 16);
    EXPECT_TRUE(s.PackStructureFields());
    EXPECT_EQ(s.Runtime()->ByteLength(), 44u);
    EXPECT_EQ(s.Runtime()->GetField(11u), b);

    // Unpacked fields are written one by one, never past the caller's data.
    Uniform u("u", nullptr, IUniform::kStructure, "U", IUniform::kPrecisionNone, 0, kScopeAll);
    auto* x = new UniformRuntime(IUniform::kFloat, 1, 20);
    auto* y = new UniformRuntime(IUniform::kFloat4, 1, 21);
    x->SetStructureOffset(0);
    y->SetStructureOffset(8);
    u.AddStructField(x, 0);
    u.AddStructField(y, 0);
    EXPECT_FALSE(u.PackStructureFields());
    const float data[3] = {5.0f, 0.0f, 6.0f};
    u.Runtime()->SetStructure(data, sizeof data);
    EXPECT_FLOAT_EQ(static_cast<const float*>(x->Value())[0], 5.0f);
    EXPECT_FLOAT_EQ(static_cast<const float*>(y->Value())[0], 0.0f);  // 16 bytes at 8 exceed 12
}
