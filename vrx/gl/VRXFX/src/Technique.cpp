#include "vrx/gl/VRXFX/Technique.h"

#include <cstring>

#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/Pass.h"

namespace VRX::Devices::VRXFX {

namespace {
// Bytes that separate words here: below 33 as a signed byte (blanks, line
// ends, control bytes and bytes of 128 and above), but never the terminator.
inline bool IsGap(char c) { return c != '\0' && static_cast<signed char>(c) < 33; }

const char* SkipGaps(const char* p) {
    while (IsGap(*p)) ++p;
    return p;
}
}  // namespace

VRXShaderBlock::VRXShaderBlock(const char* name, TargetType)
    : mName(Objects::InternA(name ? name : "GLOBAL_INCLUDED")) {}

VRXShaderBlock::~VRXShaderBlock() { delete mAnnotations; }

void VRXShaderBlock::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

bool VRXShaderBlock::DefinesMain(const char* code) {
    if (!code) return false;
    const char* p = code;
    while ((p = std::strstr(p, "void")) != nullptr) {
        p = SkipGaps(p + 4);
        if (*p != 'm') continue;
        const char* m = std::strstr(p, "main");
        if (!m) return false;
        p = SkipGaps(m + 4);
        if (*p == '(') return true;
    }
    return false;
}

void VRXShaderBlock::LoadShaderCode(char* code, int sourceLine) {
    if (!code) return;
    mHasMain = DefinesMain(code);
    mSourceLine = sourceLine;
    int lines = 0;
    size_t n = 0;
    for (; code[n]; ++n) lines += code[n] == '\n';
    mLineCount += lines;
    mCharacterCount += int(n);
    mCode = code;
}

const char* VRXShaderBlock::CheckForKeyword(const char* text, const char* keyword) {
    if (!text || !keyword) return nullptr;
    const char* p = std::strstr(text, keyword);
    return p ? SkipGaps(p + std::strlen(keyword)) : nullptr;
}

Technique::Technique(const char* name, glslopt_ctx* kitContext, IConstantBuffer::memoryLayout uniformLayout,
                     IConstantBuffer::memoryLayout memoryLayout)
    : mName(Objects::InternA(name ? name : "")),
      mKit(kitContext),
      mUniformLayout(uniformLayout),
      mMemoryLayout(memoryLayout) {}

Technique::~Technique() {
    for (Pass* p : mPasses) delete p;
    delete mAnnotations;
}

void Technique::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

Pass* Technique::AddPass(const char* name) {
    if (!name) return nullptr;
    auto* pass = new Pass(name, mKit, mUniformLayout, mMemoryLayout);
    mPasses.push_back(pass);
    return pass;
}

unsigned Technique::BuildGLSL(const char* commonText, ShaderVersion version) {
    for (Pass* p : mPasses) p->BuildGLSL(commonText, version);
    return unsigned(mPasses.size());
}

Pass* Technique::GetPass(int index) const {
    return index >= 0 && unsigned(index) < mPasses.size() ? mPasses[size_t(index)] : nullptr;
}

bool Technique::ActivatePass(unsigned index) {
    if (index >= mPasses.size()) return false;
    mActivePass = int(index);
    mPasses[index]->Activate();
    return true;
}

bool Technique::UpdatePass(unsigned index) { return index < mPasses.size() && mPasses[index]->Update(); }

VertexFormat* Technique::GetRequiredVertexFormat() const {
    return mPasses.empty() ? nullptr : mPasses.front()->RequiredVertexFormat();
}

}  // namespace VRX::Devices::VRXFX
