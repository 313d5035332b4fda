#pragma once
// Fixtures of the shader-generation tests: the shade fragments of
// testdata/fragments/shadergen registered in the class factory under the
// names the stages create, generators by language, a readable comparison of
// generated texts, a check of GLSL through glslangValidator, and a test
// stage with its own description.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/shadergen/ShaderStage.h"
#include "vrx/devices/shadergen/SourceGenerator.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

namespace sgtest {

using namespace VRX::Devices;
using namespace VRX::Objects;

inline std::string TestDataDir() {
    const char* dir = std::getenv("CG_TESTDATA_DIR");
    return std::string(dir ? dir : "testdata") + "/fragments/shadergen/";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shade fragment read from one fixture file, or null.
inline ShadeFragment* LoadFixture(const std::string& name) {
    const std::string text = ReadFile(TestDataDir() + name + ".xml");
    if (text.empty()) return nullptr;
    auto* f = new ShadeFragment();
    StringBuilderA source;
    source.Add(text.c_str());
    if (!f->FromXML(source)) {
        delete f;
        return nullptr;
    }
    return f;
}

inline void Register(const wchar_t* name, ShadeFragment* prototype) {
    ClassFactory* factory = ObjModel::Factory();
    UString* id = Intern(name);
    prototype->Name(id);
    if (factory->Contains(id)) factory->RemoveObject(id);
    factory->AddObject(id, prototype);
}

// Registers the fixtures in the class factory unless it has them (a
// restarted device system starts a new factory): position fragments, stage
// fragments, providers named after default inputs and the 8 x 6 named-usage
// channels (each column's fixture under every row's name).
inline void RegisterFixtures() {
    if (ObjModel::Factory()->Contains(Intern(L"namedUsage7_I2"))) return;
    for (const char* name : {"PcPriority", "PcPriorityClip", "PcPriorityClipGLSL", "tangentBitangent", "PNHullShader",
                             "PNDomainShader", "Pw", "Nw", "Vw"}) {
        ShadeFragment* f = LoadFixture(name);
        ASSERT_NE(f, nullptr) << name;
        std::wstring wide(name, name + std::char_traits<char>::length(name));
        Register(wide.c_str(), f);
    }
    for (const char* column : {"F1", "F2", "F3", "F4", "I1", "I2"}) {
        AutoPtr<ShadeFragment> f(LoadFixture(std::string("namedUsage_") + column));
        ASSERT_TRUE(f) << column;
        for (int row = 0; row < 8; ++row) {
            auto* copy = static_cast<ShadeFragment*>(f->Clone());
            std::wstring name = L"namedUsage" + std::to_wstring(row) + L"_";
            name += static_cast<wchar_t>(column[0]);
            name += static_cast<wchar_t>(column[1]);
            Register(name.c_str(), copy);
        }
    }
}

// A generator of a language and version (GLSL gets the GLSL class).
inline AutoPtr<BaseSourceGenerator> Generator(const wchar_t* language, float version) {
    BaseSourceGenerator* g =
        std::wstring(language) == L"GLSL" ? new GLSLSourceGenerator() : new BaseSourceGenerator();
    g->Language(Intern(language));
    g->LanguageVersion(version);
    return AutoPtr<BaseSourceGenerator>(g);
}

// The text with CR, LF and the blank before them made visible, one line per
// line, so that a failing comparison reads as a diff.
inline std::string Visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n\n";
        else if (c == ' ')
            out += "\xc2\xb7";
        else
            out += c;
    }
    return out;
}

inline ::testing::AssertionResult SameText(const std::string& expected, const char* actual) {
    const std::string got = actual ? actual : "";
    if (got == expected) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "texts differ at byte " << at << "\n--- expected\n"
                                         << Visible(expected) << "\n--- actual\n"
                                         << Visible(got);
}

// Compiles GLSL text with glslangValidator for a stage ("vert", "frag",
// "geom"); the log holds the validator's report.
inline bool GlslangAccepts(const std::string& source, const char* stage, std::string& log) {
    char path[] = "/tmp/sgtestXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    const std::string file = std::string(path) + "." + stage;
    std::rename(path, file.c_str());
    {
        std::ofstream out(file, std::ios::binary);
        out << source;
    }
    const std::string command = "glslangValidator " + file + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[512];
    log.clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) log += buffer;
    const int status = pclose(pipe);
    std::remove(file.c_str());
    return status == 0;
}

// A stage of the tests' own, driving the base's analysis and compilation
// over its own description; fragment functions are the implementations'
// first sources.
class TestStage : public AShaderStage {
public:
    TestStage(ShaderStageCompiler& compiler, EShaderType type) : AShaderStage(compiler), mDesc(type) {}
    AParameterSet& Inputs() override { return mDesc.mInputs; }
    AParameterSet& Globals() override { return mDesc.mGlobals; }
    UStringAList& Declarations() override { return mDesc.mDeclarations; }
    UStringAList& Subroutines() override { return mDesc.mSubroutines; }
    StringBuilderA& Errors() override { return mDesc.mErrors; }
    UStringA* GetInterpolantSource(ShadeFragment*, SourceImplementation* impl, int) override {
        return impl ? impl->Source(0) : nullptr;
    }
    void AddGLSLShaderOutPrefix(StringBuilderA& text) override { text.Add("VS_OUT."); }
    void AddGLSLShaderInPrefix(StringBuilderA& text) override { text.Add("VS_IN."); }

    // Analyses the graph and compiles it from the root, then undoes the
    // automatic connections.
    bool Run(FragmentGraph* graph, OutParameter* root) {
        mDesc.InitializeCompile();
        mDesc.mRoots->Add(root);
        const bool ok =
            AnalyzeGraph(graph, mDesc) && CompileFragments(root, nullptr, FragmentGraph::NextTraversalID(), mDesc);
        DisconnectAutoConnection(mDesc);
        return ok;
    }
    SShaderDesc mDesc;
};

}  // namespace sgtest
