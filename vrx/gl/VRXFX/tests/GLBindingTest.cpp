// GL side of the effect language on Mesa's software renderer: the layout
// probe, sampler-state application, uniform upload by dirty bits and the
// hand-over of a failed compilation to the device.

#include <cstring>
#include <string>

#include "GLTestSupport.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

GLuint Program(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        glAttachShader(p, s);
        glDeleteShader(s);
    }
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return p;
}

class EffectGLTest : public gltest::DeviceFixture {};

}  // namespace

TEST_F(EffectGLTest, LayoutProbeRecordsTheStrides) {
    VRXEffect fx(mDevice);
    const PackInfo& info = VRXEffect::sPackInfo;
    EXPECT_GT(info.maxUniformBufferBindings, 0);
    EXPECT_GE(info.maxUniformBlockSize, 16384);
    EXPECT_GT(info.uniformBufferOffsetAlignment, 0);
    EXPECT_GE(info.floatArrayStride, 4);
    EXPECT_GE(info.mat4ArrayStride, 64);
    EXPECT_GE(info.mat4MatrixStride, 16);
    EXPECT_GE(info.vec2ArrayStride, 8);
    EXPECT_EQ(fx.Device(), mDevice);
}

TEST_F(EffectGLTest, SamplerStateAppliesToTheBoundTexture) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char pixel[4] = {0, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    TextureVarVariable record{nullptr, nullptr, GL_TEXTURE_2D, tex};
    SamplerState s("s");
    s.SetTarget(GL_TEXTURE_2D);
    ASSERT_TRUE(s.SetTextureObj(&record));
    EXPECT_EQ(record.samplerState, &s);
    s.SetState(GL_TEXTURE_MIN_FILTER, unsigned(GL_NEAREST_MIPMAP_LINEAR));
    s.SetState(GL_TEXTURE_MAG_FILTER, unsigned(GL_LINEAR_MIPMAP_LINEAR));
    s.SetState(GL_TEXTURE_WRAP_S, unsigned(GL_MIRRORED_REPEAT));
    s.SetState(GL_TEXTURE_MAX_LOD, 3.0f);
    EXPECT_TRUE(s.Apply(8.0f, false, false, true));
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    EXPECT_EQ(v, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
    EXPECT_EQ(v, GL_MIRRORED_REPEAT);
    GLfloat lod = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, &lod);
    EXPECT_FLOAT_EQ(lod, 3.0f);
    gltest::DrainErrors();
    glDeleteTextures(1, &tex);
}

TEST_F(EffectGLTest, UpdateUploadsDirtyValuesOncePerPass) {
    GLuint program = Program(
        "#version 330 core\nuniform vec4 tint;\nuniform float scale[2];\nvoid main(){gl_Position=tint*scale[1];}\n",
        "#version 330 core\nuniform sampler2D tex;\nout vec4 c;\nvoid main(){c=texture(tex,vec2(0.5));}\n");
    VRXEffect fx(mDevice);
    Technique* t = fx.AddTechnique("t");
    Pass* p0 = t->AddPass("p0");
    Pass* p1 = t->AddPass("p1");
    p0->SetID(0);
    p1->SetID(1);
    p0->SetProgram(program);
    Uniform* tint = fx.AddUniform("tint", nullptr, IUniform::kFloat4, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    Uniform* scale = fx.AddUniform("scale", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 2, kScopeAll);
    Uniform* tex = fx.AddUniform("tex", nullptr, IUniform::kSampler2D, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    Uniform* unused = fx.AddUniform("unused", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    for (Uniform* u : {tint, scale, tex, unused}) u->SetMaxPasses(2);
    p0->CheckUniform(tint->Runtime(), "tint", true);
    p0->CheckUniform(scale->Runtime(), "scale", true);
    p0->CheckUniform(tex->Runtime(), "tex", true);
    p0->CheckUniform(unused->Runtime(), "unused", true);
    EXPECT_EQ(p0->UniformList().size(), 2u);
    EXPECT_EQ(p0->SamplerList().size(), 1u);
    EXPECT_EQ(unused->Runtime()->Location(0), -1);

    const float v[4] = {1, 2, 3, 4};
    tint->SetValuefv(v, 4, 1);
    const float s[2] = {5, 6};
    scale->SetValuefv(s, 1, 2);
    t->ActivatePass(0);
    // A sampler without its state binds texture 0 on its unit.
    EXPECT_TRUE(t->UpdatePass(0));
    GLfloat read[4] = {};
    glGetUniformfv(program, tint->Runtime()->Location(0), read);
    EXPECT_EQ(std::memcmp(read, v, sizeof v), 0);
    glGetUniformfv(program, glGetUniformLocation(program, "scale[1]"), read);
    EXPECT_FLOAT_EQ(read[0], 6.0f);
    EXPECT_FALSE(tint->Runtime()->IsDirty(0));
    EXPECT_TRUE(tint->Runtime()->IsDirty(1));  // the other pass keeps its bit
    GLint unit = -1;
    glGetUniformiv(program, tex->Runtime()->Location(0), &unit);
    EXPECT_EQ(unit, 0);

    // A clean value is not sent again: a value set behind the runtime's back stays.
    glUniform4f(tint->Runtime()->Location(0), 9, 9, 9, 9);
    EXPECT_TRUE(t->UpdatePass(0));
    glGetUniformfv(program, tint->Runtime()->Location(0), read);
    EXPECT_FLOAT_EQ(read[0], 9.0f);
    EXPECT_EQ(gltest::DrainErrors(), GLenum(GL_NO_ERROR));
}

TEST_F(EffectGLTest, FailedRealizeReachesTheDeviceOnce) {
    VRXEffect fx(mDevice);
    EXPECT_FALSE(fx.Realize());
    const char* text = mDevice->ErrorString();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("not available"), std::string::npos);
    EXPECT_FALSE(fx.Realize());
    EXPECT_EQ(mDevice->ErrorString(), text);  // untouched the second time
    // The device keeps the copies until the next report; release them here.
    delete[] mDevice->ErrorString();
    mDevice->ErrorString(nullptr);
    delete[] mDevice->ErrorSource();
    mDevice->ErrorSource(nullptr);
}
