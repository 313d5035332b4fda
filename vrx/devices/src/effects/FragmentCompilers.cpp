#include "vrx/devices/effects/FragmentCompilers.h"

#include "vrx/devices/caches/EffectCache.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

int FragmentGraph::mTraversalID = 3001;
bool ShaderStageCompiler::mIncludePlaneClipping = false;
bool FragmentCompiler::mIncludePlaneClipping = false;

FragmentGraph::~FragmentGraph() {
    for (int i = 0; i < mFragments.Count(); ++i) mFragments[i]->ReleaseRef();
}

void FragmentGraph::Connect(OutParameter* output, InParameter* input) {
    if (!output || !input) return;
    if (input->Connection()) {
        const wchar_t* name = input->Name() ? input->Name()->Text() : L"";
        Sys::Warning(L"overwriting a connection on: ", name);
    }
    input->Connect(output);
}

void FragmentGraph::Disconnect(InParameter* input) {
    if (input) input->Connect(nullptr);
}

void FragmentGraph::RemoveDisconnectedFragments(
    const VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& inputs) {
    for (int k = inputs.Count() - 1; k >= 0; --k) {
        OutParameter* source = inputs[k] ? inputs[k]->Connection() : nullptr;
        AFragment* fragment = source ? source->Fragment() : nullptr;
        const int at = fragment ? mFragments.IndexOf(fragment) : -1;
        if (at < 0) continue;
        // Kept when another member's input, not among the given ones, feeds from it.
        bool fed = false;
        for (int i = 0; i < mFragments.Count() && !fed; ++i) {
            AFragment* member = mFragments[i];
            for (int j = 0; j < member->InputCount() && !fed; ++j) {
                InParameter* in = member->Input(j);
                fed = in->Connection() && in->Connection()->Fragment() == fragment && inputs.IndexOf(in) < 0;
            }
        }
        if (fed) continue;
        mFragments.RemoveAt(at);
        fragment->ReleaseRef();
    }
}

void FragmentGraph::AddGraph(OutParameter* output, bool) {
    if (!output || !output->Fragment()) return;
    mOutputs.Append(output);
    Add(output->Fragment(), ++mTraversalID);
}

void FragmentGraph::Add(AFragment* fragment, int traversal) {
    // Walked without recursion: graphs may be deep.
    VRX::Objects::_ArrayList<AFragment*, VRX::Objects::NoLifetime> pending;
    pending.Append(fragment);
    while (pending.Count() > 0) {
        AFragment* f = pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        bool seen = false;
        for (int i = 0; i < mFragments.Count() && !seen; ++i) seen = mFragments[i] == f;
        if (seen) continue;
        f->AddRef();
        mFragments.Append(f);
        for (int i = 0; i < f->OutputCount(); ++i) f->Output(i)->TraversalMark(traversal);
        for (int i = 0; i < f->InputCount(); ++i) {
            OutParameter* upstream = f->Input(i)->Connection();
            if (upstream && upstream->TraversalMark() != traversal) pending.Append(upstream->Fragment());
        }
    }
}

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
    if (!root || !root->Fragment()) {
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
