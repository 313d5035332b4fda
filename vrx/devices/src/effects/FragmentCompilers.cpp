#include "vrx/devices/effects/FragmentCompilers.h"

#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/shadergen/SourceGenerator.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

bool ShaderStageCompiler::mIncludePlaneClipping = false;
bool FragmentCompiler::mIncludePlaneClipping = false;

ACompilerBase::~ACompilerBase() {
    for (AFragment*& f : mInstancing) {
        if (f) f->ReleaseRef();
        f = nullptr;
    }
}

void ACompilerBase::InstancingFragment(int which, AFragment* fragment) {
    if (which < 0 || which >= 3 || !fragment) return;
    fragment->AddRef();
    if (mInstancing[which]) mInstancing[which]->ReleaseRef();
    mInstancing[which] = fragment;
}

bool ACompilerBase::Generate(OutParameter* root, VRX::Objects::UStringA* name) {
    mSource.clear();
    if (!root || !root->Parent()) {
        mErrors = "No root fragment to compile.";
        return false;
    }
    mErrors = "No shader generator is available for ";
    mErrors += name ? name->Text() : "the shader";
    mErrors += ".";
    return false;
}

IRenderEffect* ACompilerBase::ToEffect(ShaderMacro* macros, unsigned int count) {
    if (mSource.empty()) return nullptr;
    return AcquireEffect(mDevice, mSource.data(), static_cast<unsigned int>(mSource.size()), nullptr, macros, count);
}

ShaderStageCompiler::ShaderStageCompiler(AVirtualDevice& device)
    : ACompilerBase(device), mGenerator(BaseSourceGenerator::ForDevice(device.Name())) {
    mGenerator->AddRef();
}

ShaderStageCompiler::~ShaderStageCompiler() {
    if (mGenerator) mGenerator->ReleaseRef();
    mGenerator = nullptr;
}

bool ShaderStageCompiler::SetupShaderStages(OutParameter* root, ShaderStageSet*, VRX::Objects::UStringA* name) {
    mRoot = root;
    mName = name;
    return root != nullptr;
}

bool ShaderStageCompiler::Compile() {
    return Generate(mRoot, mName);
}

bool FragmentCompiler::CompileShader(int, bool, VRX::Objects::UStringA* name, OutParameter* root) {
    return Generate(root, name);
}

const std::string& FragmentCompiler::Errors(int) const {
    return mErrors;
}

}  // namespace VRX::Devices
