#pragma once
// GLSL code blocks of an effect (VRXShaderBlock) and techniques, the named,
// ordered lists of passes.

#include <vector>

#include "vrx/gl/VRXFX/ConstantBuffer.h"
#include "vrx/gl/VRXFX/EffectTypes.h"
#include "vrx/objects/UString.h"

struct glslopt_ctx;

namespace VRX::Devices {
class VertexFormat;
}

namespace VRX::Devices::VRXFX {

class FXAnnotation;
class Pass;

class VRXShaderBlock {
public:
    VRXShaderBlock(const char* name, TargetType target);
    VRXShaderBlock(const VRXShaderBlock&) = delete;
    VRXShaderBlock& operator=(const VRXShaderBlock&) = delete;
    ~VRXShaderBlock();

    // Keeps the code (not copied); a null code changes nothing.
    void LoadShaderCode(char* code, int sourceLine);
    FXAnnotation* GetAnnotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);
    // The position after the first keyword in text and the blanks after it.
    static const char* CheckForKeyword(const char* text, const char* keyword);
    // True when code defines a main function.
    static bool DefinesMain(const char* code);

    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mName->HashCode(); }
    const char* Code() const { return mCode; }
    int SourceLine() const { return mSourceLine; }
    int LineCount() const { return mLineCount; }
    int CharacterCount() const { return mCharacterCount; }
    bool HasMain() const { return mHasMain; }

private:
    Objects::UStringA* mName;
    char* mCode = nullptr;
    FXAnnotation* mAnnotations = nullptr;
    int mSourceLine = 0;
    int mLineCount = 0;
    int mCharacterCount = 0;
    bool mHasMain = false;
};

class Technique {
public:
    Technique(const char* name, glslopt_ctx* kitContext, IConstantBuffer::memoryLayout uniformLayout,
              IConstantBuffer::memoryLayout memoryLayout);
    Technique(const Technique&) = delete;
    Technique& operator=(const Technique&) = delete;
    ~Technique();

    Pass* AddPass(const char* name);
    unsigned BuildGLSL(const char* commonText, ShaderVersion version);
    Pass* GetPass(int index) const;
    bool ActivatePass(unsigned index);
    bool UpdatePass(unsigned index);
    VertexFormat* GetRequiredVertexFormat() const;

    const char* Name() const { return mName->Text(); }
    unsigned NameHash() const { return mName->HashCode(); }
    unsigned PassCount() const { return unsigned(mPasses.size()); }
    int ActivePass() const { return mActivePass; }
    FXAnnotation* GetAnnotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);
    const char* ErrorLog() const { return mErrorLog; }
    const char* FailingSource() const { return mFailingSource; }

private:
    Objects::UStringA* mName;
    std::vector<Pass*> mPasses;
    FXAnnotation* mAnnotations = nullptr;
    glslopt_ctx* mKit;
    int mActivePass = -1;
    const char* mErrorLog = nullptr;
    const char* mFailingSource = nullptr;
    IConstantBuffer::memoryLayout mUniformLayout;
    IConstantBuffer::memoryLayout mMemoryLayout;
};

}  // namespace VRX::Devices::VRXFX
