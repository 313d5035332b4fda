// The stage base: graph set-up, input analysis, output structures, the
// shared utilities and the compilation of a stage graph into a body, driven
// through a test stage with its own description; and a seeded generator of
// stage graphs that every call must survive.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "ShaderGenTestSupport.h"
#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/shadergen/ShaderStageUtilities.h"

namespace {

using namespace sgtest;
using devtest::RecordingErrors;
using T = AParameter::EType;
using cgtest::RecordingDeviceCaps;
using cgtest::RecordingDeviceConfig;
using cgtest::RecordingVirtualDevice;

ShadeFragment* Frag(const wchar_t* name, EFragmentType type = eFragmentSurface) {
    auto* f = new ShadeFragment();
    f->Name(Intern(name));
    f->FragmentType(type);
    return f;
}

InParameter* In(AFragment* f, const wchar_t* name, T type = T::Float3) {
    auto* p = new InParameter(f, Intern(name), type, 0);
    f->Inputs().Add(p);
    return p;
}

OutParameter* Out(AFragment* f, const wchar_t* name, T type = T::Float3) {
    auto* p = new OutParameter(f, Intern(name), type, 0);
    f->Outputs().Add(p);
    return p;
}

// An implementation for every language of the devices the tests use, whose
// source is a function named after the fragment.
void Implement(ShadeFragment* f, const char* function) {
    struct L {
        const wchar_t* language;
        float version;
    } langs[] = {{L"HLSL", 9.0f}, {L"HLSL", 10.0f}, {L"Cg", 2.1f}, {L"GLSL", 3.0f}};
    for (const L& l : langs) {
        auto* impl = new SourceImplementation(BaseSourceGenerator::RendererName(), Intern(l.language), l.version, 0);
        impl->FunctionName(InternA(function));
        impl->Source(InternA((std::string("/* ") + function + " */").c_str()), 0);
        f->AddImplementation(impl);
    }
}

// A started device system with recording devices under the prototype names
// that choose the generators.
class Stages : public devtest::StartedSystem {
protected:
    void SetUp() override {
        devtest::StartedSystem::SetUp();
        RegisterFixtures();
    }
    RecordingVirtualDevice* Device(const wchar_t* name, int maxTextures = 16) {
        RecordingDeviceConfig config;
        config.mConfigureCaps = [maxTextures](RecordingDeviceCaps& caps) { caps.mMaxTextures = maxTextures; };
        EXPECT_TRUE(RecordingVirtualDevice::Register(name, config));
        ACreationParameters parameters(nullptr, Intern(name));
        return static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
    }
};

// Frees a test graph: its connections hold references both ways.
struct GraphHolder {
    AutoPtr<FragmentGraph> graph{new FragmentGraph()};
    ~GraphHolder() { graph->Clear(); }
    FragmentGraph* operator->() const { return graph.Get(); }
    FragmentGraph* Get() const { return graph.Get(); }
};

// ---------------------------------------------------------------- set-up

TEST_F(Stages, SetupShaderGraphUsesTheOutermostGraph) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    EXPECT_EQ(stage.SetupShaderGraph(nullptr), nullptr);
    FragmentList empty;
    EXPECT_EQ(stage.SetupShaderGraph(&empty), nullptr);
    FragmentList withNull;
    withNull.Append(nullptr);
    EXPECT_EQ(stage.SetupShaderGraph(&withNull), nullptr);

    GraphHolder outer;
    AutoPtr<FragmentGraph> inner(new FragmentGraph());
    AutoPtr<ShadeFragment> a(Frag(L"a"));
    Out(a, L"o");
    inner->AddGraph(a->Output(0), false);
    outer->AddGraph(inner->Output(0), false);
    AutoPtr<ShadeFragment> b(Frag(L"b"));
    Out(b, L"o2");
    FragmentList list;
    list.Append(a.Get());
    list.Append(b.Get());
    EXPECT_EQ(stage.SetupShaderGraph(&list), outer.Get());
    EXPECT_TRUE(outer->Contains(b.Get()));

    FragmentList loose;
    AutoPtr<ShadeFragment> c(Frag(L"c"));
    Out(c, L"o3");
    loose.Append(c.Get());
    AutoPtr<FragmentGraph> made(stage.SetupShaderGraph(&loose));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->Contains(c.Get()));
    made->Clear();
}

TEST_F(Stages, PositionFragmentByLanguageAndClipping) {
    struct Case {
        const wchar_t* device;
        bool clipping;
        const wchar_t* fragment;
    } cases[] = {{L"VirtualDeviceGLCore", true, L"PcPriorityClipGLSL"},
                 {L"VirtualDeviceDx11", true, L"PcPriorityClip"},
                 {L"VirtualDeviceGL", true, L"PcPriority"},
                 {L"RecordingDevice", true, L"PcPriority"},
                 {L"VirtualDeviceDx11", false, L"PcPriority"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ShaderStageCompiler compiler(*Device(c.device));
        TestStage stage(compiler, eVertexShader);
        ShaderStageCompiler::mIncludePlaneClipping = c.clipping;
        GraphHolder graph;
        AFragment* position = stage.GetPositionFragment(graph.Get(), nullptr);
        ShaderStageCompiler::mIncludePlaneClipping = false;
        auto* wrapper = dynamic_cast<FragmentGraph*>(position);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->Name(), Intern(L"Position"));
        EXPECT_TRUE(graph->Contains(wrapper));
        ASSERT_NE(wrapper->RootOutput(), nullptr);
        EXPECT_EQ(wrapper->RootOutput()->Parent()->Name(), Intern(c.fragment));
        EXPECT_EQ(wrapper->RootOutput()->Name(), Intern(L"Pc"));
        EXPECT_EQ(wrapper->RootOutput()->Semantic(), Intern(L"SV_Position"));
        EXPECT_TRUE(wrapper->RootOutput()->IsVaryingInput());
        wrapper->Clear();
    }
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    AutoPtr<ShadeFragment> given(Frag(L"given"));
    OutParameter* root = Out(given, L"Pc", T::Float4);
    EXPECT_EQ(stage.GetPositionFragment(nullptr, root), given.Get());
}

// ---------------------------------------------------------------- analysis

TEST_F(Stages, AutomaticInputsShareOneProvider) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> user(Frag(L"user"));
    InParameter* pw = In(user, L"Pw");
    pw->IsVaryingInput(true);
    AutoPtr<ShadeFragment> other(Frag(L"other"));
    InParameter* pw2 = In(other, L"Pw");
    pw2->IsVaryingInput(true);
    InParameter* link = In(user, L"fromOther");
    FragmentGraph::Connect(Out(other, L"o"), link);
    OutParameter* root = Out(user, L"color", T::Float4);
    graph->AddGraph(root, false);
    ASSERT_EQ(graph->Input(Intern(L"Pw")), pw);
    stage.mDesc.InitializeCompile();
    ASSERT_TRUE(stage.AnalyzeGraph(graph.Get(), stage.mDesc)) << stage.mDesc.mErrors.Text();
    ASSERT_NE(pw->Connection(), nullptr);
    EXPECT_EQ(pw->Connection(), pw2->Connection()) << "one provider for both";
    EXPECT_EQ(pw->Connection()->Parent()->Name(), Intern(L"Pw"));
    EXPECT_EQ(stage.mDesc.mOutputs.Count(), 1);
    // The provider's inputs joined the graph: its position arrives from the
    // stream, its matrix is a uniform left for the compile.
    EXPECT_NE(graph->Input(Intern(L"world")), nullptr);
    EXPECT_GE(stage.mDesc.mInputs.IndexOfName(Intern(L"Pm")), 0);
    stage.DisconnectAutoConnection(stage.mDesc);
    EXPECT_EQ(pw->Connection(), nullptr);
    EXPECT_EQ(pw2->Connection(), nullptr);
    EXPECT_NE(link->Connection(), nullptr) << "the caller's own connection stays";
}

TEST_F(Stages, MissingProviderFailsTheAnalysis) {
    RecordingErrors errors;
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> user(Frag(L"user"));
    In(user, L"Hw")->IsVaryingInput(true);
    graph->AddGraph(Out(user, L"c"), false);
    stage.mDesc.InitializeCompile();
    EXPECT_FALSE(stage.AnalyzeGraph(graph.Get(), stage.mDesc));
    EXPECT_EQ(errors.Count(L"Failed to analyze auto input parameters."), 1);
    EXPECT_NE(stage.mDesc.mErrors.Length(), 0);
}

// A stage whose unknown semantic inputs become named-usage channels.
class ChannelStage : public TestStage {
public:
    using TestStage::TestStage;
    bool AnalyzeUnknownSemanticInput(FragmentGraph* graph, InParameter* input, SShaderDesc& desc) override {
        return AnalyzeNamedUsageInput(graph, input, desc);
    }
};

TEST_F(Stages, NamedUsageChannels) {
    RecordingErrors errors;
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    ChannelStage stage(compiler, ePixelShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> user(Frag(L"user"));
    std::vector<InParameter*> inputs;
    for (int i = 0; i < 9; ++i) {
        InParameter* p = In(user, (L"data" + std::to_wstring(i)).c_str(), i == 1 ? T::Bool : T::Float3);
        p->Semantic(Intern((L"MYDATA" + std::to_wstring(i)).c_str()));
        p->IsVaryingInput(true);
        inputs.push_back(p);
    }
    graph->AddGraph(Out(user, L"c", T::Float4), false);
    stage.mDesc.InitializeCompile();
    EXPECT_FALSE(stage.AnalyzeGraph(graph.Get(), stage.mDesc)) << "a ninth channel does not fit the table";
    EXPECT_EQ(errors.Count(L"Failed to check for named usage params."), 1);
    EXPECT_EQ(errors.Count(L"unsupported data type for named channels"), 1);
    EXPECT_NE(std::string(stage.mDesc.mErrors.Text()).find("too many named usage channels"), std::string::npos);
    ASSERT_NE(inputs[0]->Connection(), nullptr);
    EXPECT_EQ(inputs[0]->Connection()->Parent()->Name(), Intern(L"namedUsage0_F3"));
    // A bool takes column 0 (the float channel cannot feed it).
    auto* boolChannel = dynamic_cast<OutParameter*>(stage.mDesc.mInputs[Intern(L"data1")]);
    ASSERT_NE(boolChannel, nullptr);
    EXPECT_EQ(boolChannel->Parent()->Name(), Intern(L"namedUsage1_F1"));
    EXPECT_EQ(inputs[7]->Connection()->Parent()->Name(), Intern(L"namedUsage7_F3"));
    EXPECT_EQ(inputs[8]->Connection(), nullptr);
    OutParameter* channel = inputs[0]->Connection();
    EXPECT_EQ(channel->Name(), Intern(L"data0"));
    EXPECT_EQ(channel->Semantic(), Intern(L"TEXTURE"));
    EXPECT_EQ(channel->Parent()->Input(0)->Semantic(), Intern(L"MYDATA0"));
    EXPECT_EQ(stage.mDesc.mNamedUsageCount, 8);
    stage.DisconnectAutoConnection(stage.mDesc);
    for (InParameter* p : inputs) EXPECT_EQ(p->Connection(), nullptr);
}

TEST_F(Stages, CloneParameterOfTheFollowingStage) {
    RecordingErrors errors;
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> position(Frag(L"pos"));
    OutParameter* root = Out(position, L"Pc", T::Float4);
    compiler.PositionRoot(root);
    AutoPtr<ShadeFragment> pwOwner(Frag(L"Pw"));
    OutParameter* pw = Out(pwOwner, L"myPw", T::Float2);
    pw->Semantic(Intern(L"TEXCOORD"));
    pw->Flag(AParameter::kRequirementOnly, true);
    AutoPtr<ShadeFragment> consumer(Frag(L"c"));
    InParameter* input = In(consumer, L"Nw");
    input->Semantic(Intern(L"NORMAL"));
    AutoPtr<AParameter> plain(new AParameter(Intern(L"plain"), T::Float, 0, AParameter::SubNone));
    AParameterSet into;
    EXPECT_TRUE(stage.CloneParameter(root, graph.Get(), into));
    EXPECT_TRUE(stage.CloneParameter(pw, graph.Get(), into));
    EXPECT_TRUE(stage.CloneParameter(input, graph.Get(), into));
    EXPECT_FALSE(stage.CloneParameter(plain.Get(), graph.Get(), into));
    EXPECT_FALSE(stage.CloneParameter(nullptr, graph.Get(), into));
    EXPECT_FALSE(stage.CloneParameter(input, nullptr, into));
    EXPECT_EQ(errors.Count(L"Unknown parameter type."), 1);
    ASSERT_EQ(into.Count(), 3);
    EXPECT_EQ(into.At(0), root);
    auto* made = dynamic_cast<OutParameter*>(into.At(1));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, pw);
    EXPECT_EQ(made->Name(), Intern(L"myPw"));
    EXPECT_EQ(made->Type(), T::Float2);
    EXPECT_EQ(made->Semantic(), Intern(L"TEXCOORD"));
    EXPECT_TRUE(made->IsVaryingInput());
    EXPECT_TRUE(made->Flag(AParameter::kRequirementOnly));
    EXPECT_TRUE(graph->Contains(made->Parent()));
    auto* copy = dynamic_cast<InParameter*>(into.At(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Semantic(), Intern(L"NORMAL"));
    EXPECT_TRUE(copy->IsVaryingInput());
    EXPECT_EQ(AShaderStage::FindOutParam(into, Intern(L"myPw")), 1);
    EXPECT_EQ(AShaderStage::FindOutParam(into, Intern(L"Nw")), -1);
}

// ---------------------------------------------------------------- compilation

// The root "b.result" reads "a.o", whose input k is a constant.
struct Chain {
    GraphHolder graph;
    AutoPtr<ShadeFragment> a{Frag(L"a")}, b{Frag(L"b")};
    InParameter* k;
    OutParameter* root;
    Chain() {
        k = In(a, L"k", T::Float);
        k->Flag(AParameter::kConstant, true);
        k->AsFloat(2);
        OutParameter* o = Out(a, L"o");
        Implement(a, "fa");
        a->FragmentUID(11);
        FragmentGraph::Connect(o, In(b, L"x"));
        root = Out(b, L"result", T::Float4);
        Implement(b, "fb");
        b->FragmentUID(12);
        graph->AddGraph(root, false);
    }
};

TEST_F(Stages, CompilesSourcesBeforeTheirReaders) {
    struct Case {
        const wchar_t* device;
        const char* body;
    } cases[] = {{L"RecordingDevice", "    float3 v_o11 = fa( k ); \r\n    float4 v_result12 = fb( v_o11 ); \r\n"},
                 {L"VirtualDeviceGLCore", "    vec3 v_o11 = fa( k ); \r\n    vec4 v_result12 = fb( v_o11 ); \r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Chain chain;
        ShaderStageCompiler compiler(*Device(c.device));
        TestStage stage(compiler, ePixelShader);
        ASSERT_TRUE(stage.Run(chain.graph.Get(), chain.root)) << stage.mDesc.mErrors.Text();
        EXPECT_TRUE(SameText(c.body, stage.mDesc.mBodySource.Text()));
        EXPECT_EQ(stage.mDesc.mSubroutines.Count(), 2);
        EXPECT_STREQ(stage.mDesc.mSubroutines[0]->Text(), "/* fa */");
        EXPECT_EQ(stage.mDesc.mConstants.Count(), 1);
        EXPECT_EQ(stage.mDesc.mLocals.Count(), 2);
        // Compiled again with the same id: nothing new.
        const int length = stage.mDesc.mBodySource.Length();
        const int id = FragmentGraph::NextTraversalID();
        EXPECT_TRUE(stage.CompileFragments(chain.root, nullptr, id, stage.mDesc));
        const int once = stage.mDesc.mBodySource.Length();
        EXPECT_TRUE(stage.CompileFragments(chain.root, nullptr, id, stage.mDesc));
        EXPECT_EQ(stage.mDesc.mBodySource.Length(), once);
        EXPECT_GT(once, length);
    }
}

TEST_F(Stages, UniformsTexturesAndMissingImplementations) {
    RecordingErrors errors;
    ShaderStageCompiler compiler(*Device(L"RecordingDevice", 2));
    TestStage stage(compiler, ePixelShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> f(Frag(L"textured"));
    In(f, L"tint");
    for (int i = 0; i < 3; ++i) In(f, (L"map" + std::to_wstring(i)).c_str(), T::Texture2);
    OutParameter* root = Out(f, L"c", T::Float4);
    Implement(f, "textured");
    graph->AddGraph(root, false);
    EXPECT_FALSE(stage.Run(graph.Get(), root)) << "a third texture on a device of two";
    EXPECT_NE(std::string(stage.mDesc.mErrors.Text()).find("too many textures"), std::string::npos);
    EXPECT_EQ(stage.mDesc.mGlobals.Count(), 4);
    EXPECT_EQ(f->Input(1)->Index(), 0);
    EXPECT_EQ(f->Input(2)->Index(), 1);

    TestStage other(compiler, ePixelShader);
    GraphHolder second;
    AutoPtr<ShadeFragment> missing(Frag(L"missing"));
    OutParameter* out = Out(missing, L"c", T::Float4);
    second->AddGraph(out, false);
    EXPECT_TRUE(other.Run(second.Get(), out));
    EXPECT_TRUE(SameText("// Fragment not found: missing\r\n", other.mDesc.mBodySource.Text()));
    EXPECT_EQ(errors.Count(L"Fragment not found: "), 1);
    EXPECT_EQ(errors.detailsList.back(), L"missing");
}

// A selector "sel" picking among "pick0" to "pick2" by its index, read by
// "reader".
struct Selection {
    GraphHolder graph;
    AutoPtr<ShadeFragment> selector{Frag(L"sel", eFragmentSelector)}, reader{Frag(L"reader")};
    std::vector<AutoPtr<ShadeFragment>> picks;
    InParameter* index;
    OutParameter* root;
    explicit Selection(bool connectLast) {
        index = In(selector, L"index", T::Int);
        for (int i = 0; i < 3; ++i) {
            AutoPtr<ShadeFragment> p(Frag((L"pick" + std::to_wstring(i)).c_str()));
            p->FragmentUID(40 + i);
            Implement(p, ("pick" + std::to_string(i)).c_str());
            OutParameter* o = Out(p, L"o");
            InParameter* branch = In(selector, (L"in" + std::to_wstring(i)).c_str());
            if (i < 2 || connectLast) FragmentGraph::Connect(o, branch);
            picks.push_back(p);
        }
        FragmentGraph::Connect(Out(selector, L"chosen"), In(reader, L"x"));
        root = Out(reader, L"c", T::Float4);
        reader->FragmentUID(50);
        Implement(reader, "reader");
        graph->AddGraph(root, false);
    }
};

TEST_F(Stages, SelectorsCompileTheChosenBranchOnly) {
    struct Case {
        int index;
        bool ok;
        const char* body;
    } cases[] = {{1, true, "    float3 v_o41 = pick1(  ); \r\n    float4 v_c50 = reader( v_o41 ); \r\n"},
                 {0, true, "    float3 v_o40 = pick0(  ); \r\n    float4 v_c50 = reader( v_o40 ); \r\n"},
                 {2, false, ""},
                 {-1, false, ""},
                 {5, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Selection s(false);
        s.index->AsInt(c.index);
        ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
        TestStage stage(compiler, ePixelShader);
        EXPECT_EQ(stage.Run(s.graph.Get(), s.root), c.ok);
        EXPECT_EQ(stage.mDesc.mErrors.Length() == 0, c.ok);
        if (c.ok) {
            EXPECT_TRUE(SameText(c.body, stage.mDesc.mBodySource.Text()));
        }
    }
}

// An accumulator summing, for every branch of the selector "lights", what
// "shade" makes of the chosen light.
struct Accumulation {
    GraphHolder graph;
    AutoPtr<ShadeFragment> lights{Frag(L"lights", eFragmentSelector)}, shade{Frag(L"shade")},
        acc{Frag(L"acc", eFragmentAccum)}, root{Frag(L"root")};
    std::vector<AutoPtr<ShadeFragment>> sources;
    InParameter* selection;
    InParameter* selector;
    OutParameter* out;
    Accumulation() {
        selection = In(lights, L"selectionIndex", T::Int);
        for (int i = 0; i < 3; ++i) {
            AutoPtr<ShadeFragment> l(Frag((L"light" + std::to_wstring(i)).c_str()));
            l->FragmentUID(60 + i);
            Implement(l, ("light" + std::to_string(i)).c_str());
            FragmentGraph::Connect(Out(l, L"o"), In(lights, (L"l" + std::to_wstring(i)).c_str()));
            sources.push_back(l);
        }
        FragmentGraph::Connect(Out(lights, L"light"), In(shade, L"light"));
        shade->FragmentUID(70);
        Implement(shade, "shade");
        InParameter* sum = In(acc, L"sum");
        FragmentGraph::Connect(Out(shade, L"lit"), sum);
        auto* alias = new AliasParameter(sum);
        acc->Outputs().Add(alias);
        selector = In(acc, L"selector", T::String);
        FragmentGraph::Connect(alias, In(root, L"total"));
        root->FragmentUID(80);
        Implement(root, "finish");
        out = Out(root, L"c", T::Float4);
        graph->AddGraph(out, false);
    }
};

TEST_F(Stages, AccumulatorsCompileEveryBranch) {
    Accumulation a;
    a.selector->AsString(L"lights");
    a.selection->AsInt(1);
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, ePixelShader);
    ASSERT_TRUE(stage.Run(a.graph.Get(), a.out)) << stage.mDesc.mErrors.Text();
    EXPECT_TRUE(SameText("    float3 v_o60 = light0(  ); \r\n    float3 v_lit70 = shade( v_o60 ); \r\n \r\n"
                         "    float3 v_o61 = light1(  ); \r\n    v_lit70 += shade( v_o61 ); \r\n \r\n"
                         "    float3 v_o62 = light2(  ); \r\n    v_lit70 += shade( v_o62 ); \r\n \r\n"
                         "    float4 v_c80 = finish( v_lit70 ); \r\n",
                         stage.mDesc.mBodySource.Text()));
    EXPECT_EQ(a.selection->AsInt(), 1) << "the material's choice is restored";
}

TEST_F(Stages, AccumulatorsWithoutTheirChoiceFail) {
    struct Case {
        const wchar_t* selectorValue;
        bool renameSelection;
    } cases[] = {{nullptr, false}, {L"", false}, {L"nowhere", false}, {L"lights", true}};
    for (const Case& c : cases) {
        Accumulation a;
        if (c.selectorValue) a.selector->AsString(c.selectorValue);
        if (c.renameSelection) a.selection->Name(Intern(L"notTheIndex"));
        ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
        TestStage stage(compiler, ePixelShader);
        EXPECT_FALSE(stage.Run(a.graph.Get(), a.out));
        EXPECT_NE(stage.mDesc.mErrors.Length(), 0);
    }
}

TEST_F(Stages, OutputsReadOnlyByStructuresAreStageOutputs) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> source(Frag(L"src"));
    source->FragmentUID(90);
    Implement(source, "makeNw");
    AutoPtr<ShadeFragment> block(Frag(L"vertOutS", eFragmentStructure));
    block->FragmentUID(91);
    InParameter* nw = In(block, L"Nw");
    FragmentGraph::Connect(Out(source, L"Nw"), nw);
    OutParameter* root = Out(block, L"vertOutS", T::Struct);
    root->StructName(InternA("vertOutS"));
    auto* impl = new SourceImplementation(BaseSourceGenerator::RendererName(), Intern(L"HLSL"), 9.0f, 0);
    impl->AddDeclaration("vertOutS", "struct vertOutS { float3 Nw; };");
    block->AddImplementation(impl);
    graph->AddGraph(root, false);
    ASSERT_TRUE(stage.Run(graph.Get(), root)) << stage.mDesc.mErrors.Text();
    EXPECT_TRUE(SameText("    vertOutS s_vertOutS91; \r\n    s_vertOutS91.Nw = makeNw(  ); \r\n",
                         stage.mDesc.mBodySource.Text()));
}

TEST_F(Stages, TooDeepAGraphFailsWithAnError) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, ePixelShader);
    GraphHolder graph;
    std::vector<AutoPtr<ShadeFragment>> chain;
    OutParameter* previous = nullptr;
    for (int i = 0; i < AShaderStage::kMaxCompileDepth + 50; ++i) {
        AutoPtr<ShadeFragment> f(Frag(L"link"));
        Implement(f, "link");
        InParameter* in = In(f, L"x");
        if (previous) FragmentGraph::Connect(previous, in);
        previous = Out(f, L"o");
        chain.push_back(f);
    }
    graph->AddGraph(previous, false);
    EXPECT_FALSE(stage.Run(graph.Get(), previous));
    EXPECT_NE(std::string(stage.mDesc.mErrors.Text()).find("too deep"), std::string::npos);
}

TEST_F(Stages, LocalsAndDuplicateSources) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage first(compiler, eVertexShader), second(compiler, ePixelShader);
    AutoPtr<ShadeFragment> f(Frag(L"f"));
    f->FragmentUID(3);
    OutParameter* o = Out(f, L"o");
    FragmentGraph::Connect(o, In(AutoPtr<ShadeFragment>(Frag(L"g")).Get(), L"x"));
    SShaderDesc& d = first.mDesc;
    EXPECT_TRUE(first.AddLocal(o, d));
    EXPECT_FALSE(first.AddLocal(o, d));
    EXPECT_FALSE(first.AddLocal(nullptr, d));
    EXPECT_EQ(d.mLocals[0].mUseCount, 1);
    first.ReleaseLocal(o, d);
    EXPECT_EQ(d.mLocals[0].mUseCount, 0);
    EXPECT_TRUE(first.AddLocal(Intern(L"named"), 7, d));
    EXPECT_FALSE(first.AddLocal(Intern(L"named"), 7, d));
    EXPECT_FALSE(first.AddLocal(nullptr, 7, d));
    first.FreeLocal(o, d);
    ASSERT_EQ(d.mLocals.Count(), 1);
    EXPECT_EQ(d.mLocals[0].mName, Intern(L"named"));
    FragmentGraph::Disconnect(o);

    UStringA* shared = InternA("shared");
    for (TestStage* s : {&first, &second}) {
        s->mDesc.mDeclarations.AddIfUnique(shared);
        s->mDesc.mSubroutines.AddIfUnique(shared);
        s->mDesc.mGlobals.Add(new InParameter(Intern(L"world"), T::Float4x4));
    }
    second.mDesc.mGlobals.Add(new InParameter(Intern(L"world"), T::Float4x4));
    second.mDesc.mSubroutines.AddIfUnique(InternA("own"));
    RemoveDuplicateSourceCode(&first, &second, true);
    EXPECT_EQ(second.mDesc.mDeclarations.Count(), 0);
    EXPECT_EQ(second.mDesc.mSubroutines.Count(), 2) << "GLSL keeps the functions of each stage";
    EXPECT_EQ(second.mDesc.mGlobals.Count(), 0);
    RemoveDuplicateSourceCode(&first, &second, false);
    EXPECT_EQ(second.mDesc.mSubroutines.Count(), 1);
    RemoveDuplicateSourceCode(nullptr, &second, false);
}

// ---------------------------------------------------------------- utilities

TEST(StageUtilities, SmallHelpers) {
    RecordingErrors errors;
    struct FieldCase {
        T type;
        int field;
    } fields[] = {{T::Bool, 20}, {T::Int, 20}, {T::Enum, 20}, {T::Float, 0}, {T::Float2, 1}, {T::Color, 2},
                  {T::ColorAlpha, 3}, {T::Int2, 21}, {T::Int3, 22}, {T::Int4, 23}, {T::Float4x4, 17}};
    for (const FieldCase& c : fields) EXPECT_EQ(ParamType2FieldType(c.type), c.field) << c.type;
    EXPECT_EQ(errors.Count(L"bad vertex buffer field parameter type"), 1);
    EXPECT_FALSE(LanguageSupportsClipping(Intern(L"HLSL"), 9.5f));
    EXPECT_TRUE(LanguageSupportsClipping(Intern(L"HLSL"), 10.0f));
    EXPECT_TRUE(LanguageSupportsClipping(Intern(L"Cg"), 1.0f));
    EXPECT_TRUE(LanguageSupportsClipping(Intern(L"GLSL"), 3.0f));
    EXPECT_FALSE(LanguageSupportsClipping(Intern(L"metaSL"), 3.0f));
    AParameterSet set;
    EXPECT_FALSE(HasTangentInput(&set));
    EXPECT_FALSE(HasTangentInput(nullptr));
    set.Add(new InParameter(Intern(L"Nw"), T::Float3));
    set.Add(new InParameter(Intern(L"Pw"), T::Float3));
    EXPECT_FALSE(HasTangentInput(&set));
    set.Add(new InParameter(Intern(L"Bw"), T::Float3));
    EXPECT_TRUE(HasTangentInput(&set));

    AutoPtr<BaseSourceGenerator> g = Generator(L"HLSL", 10.0f);
    InParameter varying(Intern(L"v"), T::Float3);
    varying.IsVaryingInput(true);
    EXPECT_TRUE(IsVaryingInput(&varying, g.Get()));
    EXPECT_FALSE(IsPatchConstantParam(&varying, g.Get()));
    varying.Flag(AParameter::kConstant, true);
    EXPECT_FALSE(IsVaryingInput(&varying, g.Get()));
    EXPECT_TRUE(IsPatchConstantParam(&varying, g.Get()));
    varying.Semantic(Intern(L"SV_PrimitiveID"));
    EXPECT_FALSE(IsPatchConstantParam(&varying, g.Get()));
    OutParameter output(nullptr, Intern(L"o"), T::Float3);
    EXPECT_TRUE(IsVaryingInput(&output, g.Get()));
    EXPECT_FALSE(IsVaryingInput(nullptr, g.Get()));
}

TEST(StageUtilities, DomainRenamingAndUnconnectedOutputs) {
    AutoPtr<ShadeFragment> user(Frag(L"user")), source(Frag(L"source"));
    InParameter* u3 = In(user, L"U3");
    InParameter* u8 = In(user, L"U8");
    InParameter* pw = In(user, L"Pw");
    InParameter* fed = In(user, L"fed");
    InParameter* nw = In(source, L"Nw");
    FragmentGraph::Connect(Out(source, L"o"), fed);
    OutParameter* spare = Out(source, L"spare");
    spare->IsVaryingInput(true);
    OutParameter* patch = Out(source, L"pc");
    patch->IsVaryingInput(true);
    patch->Semantic(Intern(L"patchConstantParam"));
    OutParameter* gpu = Out(source, L"GPUStage");
    gpu->IsVaryingInput(true);
    OutParameter* root = Out(user, L"c");
    RenameDomainInputs(root, true);
    EXPECT_EQ(u3->Name(), Intern(L"U3b"));
    EXPECT_EQ(u3->Semantic(), Intern(L"TEXTURE"));
    EXPECT_EQ(u8->Name(), Intern(L"U8"));
    EXPECT_EQ(pw->Name(), Intern(L"Pb"));
    EXPECT_EQ(nw->Name(), Intern(L"Nb")) << "through the connection";
    EXPECT_EQ(fed->Name(), Intern(L"fed"));
    for (const wchar_t* language : {L"HLSL", L"GLSL"}) {
        AParameterSet into;
        GetUnconnectedOutputs(root, into, Intern(language));
        EXPECT_GE(into.IndexOfName(Intern(L"spare")), 0);
        EXPECT_LT(into.IndexOfName(Intern(L"GPUStage")), 0);
        EXPECT_EQ(into.IndexOfName(Intern(L"pc")) >= 0, std::wstring(language) == L"GLSL");
    }
    FragmentGraph::Disconnect(fed);
}

TEST_F(Stages, OutputStructureOfTheFollowingStage) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eVertexShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> shade(Frag(L"shade"));
    OutParameter* nwSource = Out(shade, L"Nw");
    OutParameter* root = Out(shade, L"Pc", T::Float4);
    root->Semantic(Intern(L"SV_Position"));
    root->IsVaryingInput(true);
    graph->AddGraph(root, false);
    stage.mDesc.InitializeCompile();
    stage.mDesc.mRoots->Add(root);
    // What the pixel stage reads: Nw from the shade fragment, a plain varying
    // input, and a value it provides itself.
    AutoPtr<ShadeFragment> pixelUser(Frag(L"pixelUser"));
    InParameter* nw = In(pixelUser, L"Nw");
    FragmentGraph::Connect(nwSource, nw);
    InParameter* uv = In(pixelUser, L"uv");
    uv->IsVaryingInput(true);
    InParameter* provided = In(pixelUser, L"Vw");
    provided->IsVaryingInput(true);
    AParameterSet members;
    members.Add(nw);
    members.Add(uv);
    members.Add(provided);
    AFragment* block = stage.GenerateShaderOutputStucture(members, stage.mDesc, graph.Get(), gsVertOutA());
    ASSERT_NE(block, nullptr) << stage.mDesc.mErrors.Text();
    EXPECT_EQ(block->Name(), Intern(L"vertOutS"));
    EXPECT_TRUE(graph->Contains(block));
    EXPECT_EQ(nwSource->Semantic(), Intern(L"TEXTURE"));
    ASSERT_NE(block->Input(Intern(L"Nw")), nullptr);
    EXPECT_EQ(block->Input(Intern(L"Nw"))->Connection(), nwSource);
    EXPECT_NE(block->Input(Intern(L"Pc")), nullptr) << "system values always travel";
    EXPECT_LT(members.IndexOfName(Intern(L"Vw")), 0) << "the stage provides it itself";
    EXPECT_EQ(stage.GenerateShaderOutputStucture(members, stage.mDesc, nullptr, gsVertOutA()), nullptr);
    FragmentGraph::Disconnect(nwSource);
}

TEST_F(Stages, StructureOutputsGetUnpacked) {
    ShaderStageCompiler compiler(*Device(L"RecordingDevice"));
    TestStage stage(compiler, eGeometryShader);
    GraphHolder graph;
    AutoPtr<ShadeFragment> producer(Frag(L"producer"));
    OutParameter* whole = Out(producer, L"patchS", T::Struct);
    whole->StructName(InternA("patchS"));
    Out(producer, L"Pw");
    Out(producer, L"none", T::Undefined);
    OutParameter* unpacked = stage.ConnectStageOutputStructure(whole, stage.mDesc, *graph.Get());
    ASSERT_NE(unpacked, nullptr);
    AFragment* plumbing = unpacked->Parent();
    EXPECT_TRUE(graph->Contains(plumbing));
    EXPECT_EQ(plumbing->Input(0)->Connection(), whole);
    EXPECT_NE(plumbing->Output(Intern(L"Pw")), nullptr);
    EXPECT_EQ(plumbing->Output(Intern(L"none")), nullptr);
    EXPECT_EQ(stage.ConnectStageOutputStructure(producer->Output(1), stage.mDesc, *graph.Get()), nullptr);
    FragmentGraph::Disconnect(whole);
}

// ---------------------------------------------------------------- seeded stage graphs

// Builds random stage graphs: chains, diamonds, selectors with any index,
// accumulators with and without their choice, aliases, automatic inputs and
// deep chains. Every compile ends, leaves error text exactly when it fails,
// and leaves the caller's connections and selections as they were.
struct RandomGraph {
    GraphHolder graph;
    std::vector<AutoPtr<ShadeFragment>> fragments;
    OutParameter* root = nullptr;
    std::mt19937 rng;
    explicit RandomGraph(unsigned seed) : rng(seed) { Build(); }
    // Members the root does not reach keep their connections past the
    // graph's clearing: cut them too.
    ~RandomGraph() {
        for (auto& f : fragments)
            for (int i = 0; i < f->InputCount(); ++i) FragmentGraph::Disconnect(f->Input(i));
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    ShadeFragment* Add(const wchar_t* name, EFragmentType type) {
        AutoPtr<ShadeFragment> f(Frag(name, type));
        if (Pick(8) != 0) Implement(f, "fn");
        fragments.push_back(f);
        return f.Get();
    }

    void Build() {
        std::vector<OutParameter*> pool;
        const int count = Pick(4) == 0 ? 150 + Pick(300) : 3 + Pick(20);
        for (int i = 0; i < count; ++i) {
            const int kind = Pick(10);
            if (kind == 0 && pool.size() >= 2) {
                // A selector over earlier outputs with any index, some
                // branches missing.
                ShadeFragment* s = Add(L"sel", eFragmentSelector);
                In(s, Pick(2) ? L"index" : L"selectionIndex", T::Int)->AsInt(Pick(7) - 2);
                for (int b = 0; b < 3; ++b) {
                    InParameter* branch = In(s, (L"b" + std::to_wstring(b)).c_str());
                    if (Pick(4)) FragmentGraph::Connect(pool[Pick(static_cast<int>(pool.size()))], branch);
                }
                pool.push_back(Out(s, L"o"));
            } else if (kind == 1 && !pool.empty()) {
                // An accumulator naming a choice that may or may not exist.
                ShadeFragment* a = Add(L"acc", eFragmentAccum);
                InParameter* sum = In(a, L"sum");
                FragmentGraph::Connect(pool[Pick(static_cast<int>(pool.size()))], sum);
                InParameter* selector = In(a, L"selector", T::String);
                if (Pick(3)) selector->AsString(Pick(2) ? L"sel" : L"absent");
                auto* alias = new AliasParameter(sum);
                a->Outputs().Add(alias);
                pool.push_back(alias);
            } else {
                ShadeFragment* f = Add(L"node", eFragmentSurface);
                const int inputs = Pick(4);
                for (int k = 0; k < inputs; ++k) {
                    const bool automatic = Pick(6) == 0;
                    InParameter* in = In(f, automatic ? (Pick(2) ? L"Pw" : L"Nw") : (L"in" + std::to_wstring(k)).c_str());
                    if (automatic) {
                        in->IsVaryingInput(true);
                    } else if (!pool.empty() && Pick(3)) {
                        // Often the latest output (deep chains), sometimes an
                        // older one (diamonds).
                        const int at = Pick(3) ? static_cast<int>(pool.size()) - 1 : Pick(static_cast<int>(pool.size()));
                        FragmentGraph::Connect(pool[at], in);
                    }
                }
                pool.push_back(Out(f, L"o"));
            }
        }
        root = pool.back();
        if (Pick(3) == 0) {
            // A stage-output structure over some of the outputs.
            ShadeFragment* block = Add(L"vertOutS", eFragmentStructure);
            const int members = 1 + Pick(3);
            for (int m = 0; m < members; ++m)
                FragmentGraph::Connect(pool[Pick(static_cast<int>(pool.size()))],
                                       In(block, (L"m" + std::to_wstring(m)).c_str()));
            root = Out(block, L"vertOutS", T::Struct);
            root->StructName(InternA("vertOutS"));
        }
        graph->AddGraph(root, false);
    }

    // Every member input's source and every integer value, in order.
    std::vector<std::pair<void*, int>> Snapshot() const {
        std::vector<std::pair<void*, int>> state;
        for (const auto& f : fragments)
            for (int i = 0; i < f->InputCount(); ++i) {
                InParameter* in = f->Input(i);
                state.emplace_back(in->Connection(), in->Type() == T::Int ? in->AsInt() : 0);
            }
        return state;
    }
};

TEST_F(Stages, SeededStageGraphs) {
    RecordingErrors quiet;
    const wchar_t* devices[] = {L"RecordingDevice", L"VirtualDeviceDx11", L"VirtualDeviceGL", L"VirtualDeviceGLCore"};
    int compiled = 0, failed = 0;
    for (unsigned seed = 1; seed <= 90; ++seed) {
        SCOPED_TRACE(seed);
        RandomGraph g(seed);
        const auto before = g.Snapshot();
        ShaderStageCompiler compiler(*Device(devices[seed % 4]));
        TestStage stage(compiler, seed % 3 == 0 ? eVertexShader : ePixelShader);
        const bool ok = stage.Run(g.graph.Get(), g.root);
        EXPECT_EQ(ok, stage.mDesc.mErrors.Length() == 0) << (stage.mDesc.mErrors.Text() ? stage.mDesc.mErrors.Text() : "");
        const auto after = g.Snapshot();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(after[i] == before[i]) << "input " << i << " changed: source " << before[i].first << " to "
                                               << after[i].first << ", value " << before[i].second << " to "
                                               << after[i].second;
        (ok ? compiled : failed)++;
    }
    EXPECT_GT(compiled, 5);
    EXPECT_GT(failed, 5);
}

}  // namespace
