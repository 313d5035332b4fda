#pragma once
// The two compilers that turn a material's fragment graph into an effect.
// Only what the effect cache drives is here; the shader generator that writes the source belongs to the shade-fragment subsystem,
// and until it is present every compile fails with an error text.

#include <string>

#include "vrx/devices/effects/Fragment.h"
#include "vrx/devices/effects/ShaderMacros.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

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

class ASourceGenerator;

// Version 1: compiles a set of shader stages.
class ShaderStageCompiler : public ACompilerBase {
public:
    // Makes the source generator of the device's language (one reference).
    explicit ShaderStageCompiler(AVirtualDevice& device);
    ~ShaderStageCompiler();
    bool SetupShaderStages(OutParameter* root, ShaderStageSet* stages, VRX::Objects::UStringA* name);
    bool Compile();
    const std::string& Errors() const { return mErrors; }
    AVirtualDevice* Device() const { return mDevice; }
    ASourceGenerator* Generator() const { return mGenerator; }
    // The first output of the copy of the set's position fragment, or null.
    OutParameter* PositionRoot() const { return mPositionRoot; }
    void PositionRoot(OutParameter* root) { mPositionRoot = root; }
    bool IsInstanced() const { return mInstanced; }
    static bool mIncludePlaneClipping;

private:
    ASourceGenerator* mGenerator = nullptr;
    OutParameter* mPositionRoot = nullptr;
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
