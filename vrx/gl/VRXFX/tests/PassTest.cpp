#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

class PassFixture : public ::testing::Test {
protected:
    Pass* NewPass(IConstantBuffer::memoryLayout uniformLayout = IConstantBuffer::kLayoutNone,
                  IConstantBuffer::memoryLayout memoryLayout = IConstantBuffer::kLayoutNone) {
        mTechniques.push_back(new Technique("t", mEffect.KitContext(), uniformLayout, memoryLayout));
        return mTechniques.back()->AddPass("p");
    }
    VRXShaderBlock* Block(const char* name, const char* code, int line) {
        VRXShaderBlock* b = mEffect.AddGLSLShaderBlock(name);
        mCodes.push_back(code);
        b->LoadShaderCode(mCodes.back().data(), line);
        return b;
    }
    void TearDown() override {
        for (Technique* t : mTechniques) delete t;
    }

    VRXEffect mEffect{nullptr};
    std::vector<Technique*> mTechniques;
    std::deque<std::string> mCodes;  // blocks keep pointers into these
};

bool StartsWith(const char* text, const std::string& prefix) {
    return text && std::string(text).compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST_F(PassFixture, OnlyStagesWithCodeKeepText) {
    Pass* p = NewPass();
    VRXShaderBlock* vs = Block("vs", "void main(){}", 3);
    VRXShaderBlock* ps = Block("ps", "void main(){}", 9);
    p->AddState(kStageVertex, &vs, 1, nullptr, nullptr, nullptr, nullptr);
    p->AddState(kStagePixel, &ps, 1, nullptr, nullptr, nullptr, nullptr);
    p->BuildGLSL("// shared\n", kVersion330);
    EXPECT_EQ(p->StageFlagBits(), Pass::kHasVertex | Pass::kHasPixel);
    EXPECT_EQ(p->StageText(kStageGeometry), nullptr);
    EXPECT_EQ(p->StageText(kStageTessEval), nullptr);
    EXPECT_TRUE(StartsWith(p->StageText(kStageVertex), "#version 330 core \n#define VTX_SHADER\n// shared\n"));
    EXPECT_TRUE(StartsWith(p->StageText(kStagePixel), "#version 330 \n#define PIX_SHADER\n// shared\n"));
    const std::string vtx = p->StageText(kStageVertex);
    EXPECT_NE(vtx.find("//======================================\n// FX line :3\n"
                       "//======================================\n// Vertex shader block:vs\nvoid main(){}\n"),
              std::string::npos);
    EXPECT_TRUE(p->StateFlagBits() & Pass::kAssembled);
}

TEST_F(PassFixture, VersionLinesByVersionAndLayout) {
    struct Case {
        ShaderVersion version;
        IConstantBuffer::memoryLayout memory;
        const char* pixel;
        const char* tess;
    } cases[] = {
        {kVersion150, IConstantBuffer::kLayoutNone,
         "#version 150 \n#extension GL_ARB_explicit_attrib_location: enable\n", "#define TESS"},
        {kVersion400, IConstantBuffer::kLayoutNone, "#version 400 \n", "#define TESS"},
        {kVersion410, IConstantBuffer::kLayoutNone, "#version 410 \n", "#version 410 \n"},
        {kVersion330, IConstantBuffer::kLayoutStd430, "#version 430 \n", "#version 430 \n"},
    };
    for (const Case& c : cases) {
        Pass* p = NewPass(IConstantBuffer::kLayoutNone, c.memory);
        VRXShaderBlock* b = Block(("b" + std::to_string(mCodes.size())).c_str(), "x", 1);
        for (StateType s : {kStagePixel, kStageTessEval, kStageTessControl})
            p->AddState(s, &b, 1, nullptr, nullptr, nullptr, nullptr);
        p->BuildGLSL("", c.version);
        EXPECT_TRUE(StartsWith(p->StageText(kStagePixel), c.pixel)) << c.version;
        EXPECT_TRUE(StartsWith(p->StageText(kStageTessEval), c.tess)) << c.version;
        EXPECT_TRUE(StartsWith(p->StageText(kStageTessControl), c.tess)) << c.version;
    }
}

TEST_F(PassFixture, LayoutLineFollowsTheExtensionLines) {
    Pass* p = NewPass(IConstantBuffer::kLayoutStd140);
    VRXShaderBlock* vs = Block("vs", "void main(){}", 1);
    p->AddState(kStageVertex, &vs, 1, nullptr, nullptr, nullptr, nullptr);
    p->BuildGLSL("// banner\n#extension GL_A : enable\n#extension GL_B : enable\nfloat f;\n", kVersion330);
    EXPECT_TRUE(StartsWith(p->StageText(kStageVertex),
                           "#version 330 core \n#define VTX_SHADER\n// banner\n#extension GL_A : enable\n"
                           "#extension GL_B : enable\nlayout (std140) uniform; \nfloat f;\n"));
    Pass* q = NewPass(IConstantBuffer::kLayoutShared);
    q->AddState(kStageVertex, &vs, 1, nullptr, nullptr, nullptr, nullptr);
    q->BuildGLSL("float f;\n", kVersion330);
    EXPECT_TRUE(StartsWith(q->StageText(kStageVertex),
                           "#version 330 core \nlayout (shared) uniform; \n#define VTX_SHADER\nfloat f;\n"));
}

TEST_F(PassFixture, AttributeInterfaces) {
    AttributeBlock* in = mEffect.AddAttributeBlock("In");
    in->AddAttribute("pos", "POSITION", IUniform::kFloat4, 4, IUniform::kPrecisionNone, false);
    AttributeBlock* mid = mEffect.AddAttributeBlock("Mid");
    mid->AddAttribute("n", nullptr, IUniform::kFloat3, 0, IUniform::kPrecisionNone, false);
    mid->AddAttribute("id", nullptr, IUniform::kInt, 0, IUniform::kPrecisionNone, true);
    AttributeBlock* out = mEffect.AddAttributeBlock("Out");
    out->AddAttribute("color", "COLOR3", IUniform::kFloat4, 0, IUniform::kPrecisionNone, false);
    AttributeBlock* empty = mEffect.AddAttributeBlock("Empty");
    Pass* p = NewPass();
    VRXShaderBlock* b = Block("b", "x", 1);
    p->AddState(kStageVertex, &b, 1, in, nullptr, mid, "v");
    p->AddState(kStagePixel, &b, 1, mid, nullptr, out, nullptr);
    p->AddState(kStageGeometry, &b, 1, mid, nullptr, empty, "none");
    p->GeoParams(kGeoTriangles, kGeoTriangleStrip, 3);
    p->BuildGLSL("", kVersion330);
    const std::string v = p->StageText(kStageVertex);
    EXPECT_NE(v.find("in vec4 pos[4];\n"), std::string::npos);
    EXPECT_NE(v.find("out block{\n\tvec3 n;\nflat \tint id;\n} v;\n"), std::string::npos);
    const std::string f = p->StageText(kStagePixel);
    EXPECT_NE(f.find("in vec3 n;\nflat in int id;\n"), std::string::npos);
    EXPECT_NE(f.find("layout(location = 3) out vec4 color;\n"), std::string::npos);
    const std::string g = p->StageText(kStageGeometry);
    EXPECT_NE(g.find("layout (triangles) in;\nlayout (triangle_strip,max_vertices = 3 ) out;\n"), std::string::npos);
    EXPECT_NE(g.find("in vec3 n[];\n"), std::string::npos);
    EXPECT_EQ(g.find("out block{"), std::string::npos);  // empty block with a name writes nothing
}

TEST_F(PassFixture, PassStatesHoldSixteenValues) {
    Pass* p = NewPass();
    Uniform* u = mEffect.AddUniform("u", nullptr, IUniform::kFloat4, nullptr, IUniform::kPrecisionNone, 8, kScopeAll);
    float values[40];
    for (int i = 0; i < 40; ++i) values[i] = float(i);
    p->AddState("u", u, 1, values, 4, 10);
    p->AddState("u", u, 0, values, 2);
    p->AddState("u", nullptr, 0, values, 2);  // no uniform: nothing recorded
    ASSERT_EQ(p->PassStates().size(), 2u);
    EXPECT_EQ(p->FindState("u"), p->PassStates()[0]);
    EXPECT_EQ(p->PassStates()[0]->ValueCount(), 16u);
    EXPECT_EQ(p->PassStates()[0]->ElementIndex(), 1u);
    EXPECT_EQ(p->PassStates()[0]->GetUniform(), u);
    EXPECT_EQ(Pass::VRXFXTypeToGLType(IUniform::kMat3), 0x8B5Bu);
    EXPECT_EQ(Pass::VRXFXTypeToGLType(IUniform::kSampler2D), 0x1406u);
}
