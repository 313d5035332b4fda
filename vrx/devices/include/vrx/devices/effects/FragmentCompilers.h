#pragma once
// The fragment graph and the two compilers that turn a material's fragments
// into an effect. Only what the effect cache drives is here; the shader
// generator that writes the source belongs to the shade-fragment subsystem,
// and until it is present every compile fails with an error text.

#include <string>

#include "vrx/devices/effects/Fragment.h"
#include "vrx/devices/effects/ShaderMacros.h"
#include "vrx/devices/effects/ShaderStageSet.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// The fragments reachable from an output (one reference each).
class FragmentGraph : public VRX::Objects::ARefCounted {
public:
    ~FragmentGraph() override;
    // Adds the fragments upstream of the output, each once.
    void AddGraph(OutParameter* output, bool again);
    OutParameter* Output(int i) const { return i >= 0 && i < mOutputs.Count() ? mOutputs[i] : nullptr; }
    int FragmentCount() const { return mFragments.Count(); }
    // Connects an output to an input (nothing when either is null); a
    // connected input is overwritten with the warning "overwriting a
    // connection on: ".
    static void Connect(OutParameter* output, InParameter* input);
    // Clears the input's connection; nothing for null.
    static void Disconnect(InParameter* input);
    // Takes out of the graph, last input first, the sources of the inputs
    // that no other member of the graph feeds from.
    void RemoveDisconnectedFragments(const VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>& inputs);
    bool Contains(AFragment* fragment) const { return mFragments.IndexOf(fragment) >= 0; }
    // Process-wide counter of graph walks, incremented before each.
    static int mTraversalID;

private:
    void Add(AFragment* fragment, int traversal);
    VRX::Objects::_ArrayList<OutParameter*, VRX::Objects::NoLifetime> mOutputs;
    VRX::Objects::_ArrayList<AFragment*, VRX::Objects::NoLifetime> mFragments;
};

// What both compilers share: the target device, the instancing inputs and
// the collected error text.
class ACompilerBase {
public:
    explicit ACompilerBase(AVirtualDevice& device) : mDevice(&device) {}
    ~ACompilerBase();
    ACompilerBase(const ACompilerBase&) = delete;
    ACompilerBase& operator=(const ACompilerBase&) = delete;
    void Instanced(bool instanced) { mInstanced = instanced; }
    // Replaces the default instancing fragment (0 position, 1 normal,
    // 2 vector); null keeps the default.
    void InstancingFragment(int which, AFragment* fragment);
    // The effect made from the generated source through the memory path of
    // the effect cache of the device's real device; null when nothing was
    // generated.
    IRenderEffect* ToEffect(ShaderMacro* macros, unsigned int count);

protected:
    // Checks the root and records why nothing can be generated.
    bool Generate(OutParameter* root, VRX::Objects::UStringA* name);

    AVirtualDevice* mDevice;
    bool mInstanced = false;
    AFragment* mInstancing[3] = {};
    std::string mSource;
    std::string mErrors;
};

// Version 1: compiles a set of shader stages.
class ShaderStageCompiler : public ACompilerBase {
public:
    explicit ShaderStageCompiler(AVirtualDevice& device) : ACompilerBase(device) {}
    bool SetupShaderStages(OutParameter* root, ShaderStageSet* stages, VRX::Objects::UStringA* name);
    bool Compile();
    const std::string& Errors() const { return mErrors; }
    static bool mIncludePlaneClipping;

private:
    OutParameter* mRoot = nullptr;
    VRX::Objects::UStringA* mName = nullptr;
};

// Version 0: compiles one shader of a type.
class FragmentCompiler : public ACompilerBase {
public:
    explicit FragmentCompiler(AVirtualDevice& device) : ACompilerBase(device) {}
    void MultiDraw(bool multiDraw) { mMultiDraw = multiDraw; }
    bool CompileShader(int type, bool optimise, VRX::Objects::UStringA* name, OutParameter* root);
    // The error text of a stage (9: every stage).
    const std::string& Errors(int type) const;
    static bool mIncludePlaneClipping;

private:
    bool mMultiDraw = false;
};

}  // namespace VRX::Devices
