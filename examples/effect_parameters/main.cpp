// Binds a small effect's parameters through the system shader parameter
// table ("WorldViewProjection" per draw, "projection" and "framenumber" per
// frame) beside one instance value ("diffuse"), then draws two instances of
// the effect over two frames on the recording device that stands in for the
// OpenGL core device, and prints what each draw pushed: the frame group once
// a frame, the item group on every draw, an instance's values when they
// changed or another instance was drawn before. The plug-in folder it makes
// is effect_parameters_plugins/ in the working folder.

#include <cstdio>
#include <filesystem>
#include <string>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/devices/views/SystemShaderParameters.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string Narrow(const UString* s) {
    std::string out;
    if (s && s->Text())
        for (const wchar_t* c = s->Text(); *c; ++c) out.push_back(static_cast<char>(*c));
    return out;
}

// The device side of the example: prints every value it is handed.
class PrintingTarget : public IParameterActivationTarget {
public:
    void ActivateBool(P p, const bool& v) override { Line(p, std::to_string(v)); }
    void ActivateBoolArray(P p, const bool*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateInt(P p, const int& v) override { Line(p, std::to_string(v)); }
    void ActivateIntArray(P p, const int*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateFloat(P p, const float& v) override { Line(p, Number(v)); }
    void ActivateFloatArray(P p, const float*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateFloat2(P p, const VRX::vec2<float>& v) override { Line(p, Number(v.x) + " " + Number(v.y)); }
    void ActivateFloat2Array(P p, const VRX::vec2<float>*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateFloat3(P p, const VRX::vec3<float>& v) override {
        Line(p, Number(v.x) + " " + Number(v.y) + " " + Number(v.z));
    }
    void ActivateFloat3Array(P p, const VRX::vec3<float>*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateFloat4(P p, const VRX::vec4<float>& v) override {
        Line(p, Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + " " + Number(v.w));
    }
    void ActivateFloat4Array(P p, const VRX::vec4<float>*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateMatrix(P p, const VRX::mat4<float>& m) override {
        std::string text = "row 3:";
        for (int c = 0; c < 4; ++c) text += " " + Number(m(3, c));
        Line(p, text);
    }
    void ActivateMatrixArray(P p, const VRX::mat4<float>*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateTexture(P p, IBaseRaster* t, bool, bool) override { Line(p, t ? "a texture" : "no texture"); }
    void ActivateTextureArray(P p, IBaseRaster**, bool*, bool*, int n) override {
        Line(p, Count(static_cast<unsigned int>(n)));
    }
    void ActivateSampler(P p, ASamplerState* s) override { Line(p, s ? "a sampler" : "no sampler"); }
    void ActivateLightArray(P p, ActivationLight*, unsigned int n) override { Line(p, Count(n)); }
    void ActivateStruct(P p, void*, unsigned int, unsigned int size) override { Line(p, Count(size)); }

private:
    static std::string Number(float v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
        return text;
    }
    static std::string Count(unsigned int n) { return std::to_string(n) + " elements"; }
    static void Line(P p, const std::string& value) {
        std::printf("    %-20s %s\n", Narrow(p.Semantic() ? p.Semantic() : p.Name()).c_str(), value.c_str());
    }
};

// An effect of one pass whose update pushes through the printing target.
class ExampleEffect : public ARenderEffect {
public:
    explicit ExampleEffect(AVirtualDevice& device) : ARenderEffect(device) { mPassCount = 1; }
    void Activate(ADrawContext& context, bool nestedOnly) override { ActivateBase(context, nestedOnly); }
    void Update(ADrawContext& context, const EffectInstance& instance) override {
        UpdateBase(context, instance);
        ActivateParameters(context, instance, &mTarget);
    }
    void ActivatePass(ADrawContext& context, unsigned int pass) override { ActivatePassBase(context, pass); }
    AVertexFormat* RequiredVertexFormat(const EffectInstance*, ShaderStageSet*) override { return nullptr; }
    IRenderEffect* CloneEffect(AVirtualDevice&) override { return nullptr; }

    // A parameter as an effect compiler makes it: bound by its semantic when
    // that is a system one, else activated as an instance value.
    void Declare(AParameter* parameter, ParameterActivationFunction ordinary) {
        if (!Sys::ShaderParameters()->UpdateParameter(*parameter)) {
            parameter->ActivationFunction(ordinary);
            parameter->ActivationContext(parameter);  // the device's uniform handle
        }
        AddParameter(*parameter);
    }

private:
    PrintingTarget mTarget;
};

AutoPtr<SharedMatrix> Matrix(const ADevMatrix& m) {
    AutoPtr<SharedMatrix> s(new SharedMatrix());
    s->Matrix() = m;
    return s;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::absolute("effect_parameters_plugins");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(DEVICE_PLUGIN_MODULE, folder / "libvrxglcore.so",
                               std::filesystem::copy_options::overwrite_existing);
    Sys::PluginDirectory(KString((folder.wstring() + L"/").c_str()));
    Sys::Plugins()->Append(Intern(L"libvrxglcore.so"));
    if (!Sys::Initialize()) {
        std::printf("the device system did not start\n");
        return 1;
    }
    ACreationParameters parameters(nullptr, VirtualDeviceNames::VirtualDeviceGLCore());
    AVirtualDevice* device = Sys::CreateVirtualDevice(&parameters);
    if (!device) {
        std::printf("no device of class VirtualDeviceGLCore\n");
        Sys::Shutdown();
        return 1;
    }
    std::printf("device %s\n", Narrow(device->Name()).c_str());
    {
        AutoPtr<ExampleEffect> effect(new ExampleEffect(*device));
        effect->Declare(new AParameter(Intern(L"wvp"), Intern(L"WorldViewProjection"), AParameter::Float4x4, true, 0,
                                       AParameter::SubNone),
                        nullptr);
        effect->Declare(new AParameter(Intern(L"proj"), Intern(L"projection"), AParameter::Float4x4, true, 0,
                                       AParameter::SubNone),
                        nullptr);
        effect->Declare(new AParameter(Intern(L"frame"), Intern(L"framenumber"), AParameter::Int, true, 0,
                                       AParameter::SubNone),
                        nullptr);
        effect->Declare(new AParameter(Intern(L"diffuse"), VRX::vec4<float>{0.8f, 0.2f, 0.2f, 1.0f}, true, false),
                        ActivateParameterFloat4);
        std::printf("general parameters %d, frame %d, item %d\n", effect->Parameters()->Count(),
                    effect->ParametersFrame()->Count(), effect->ParametersItem()->Count());

        AutoPtr<EffectInstance> red(effect->NewInstance());
        AutoPtr<EffectInstance> blue(effect->NewInstance());
        blue->Values()->AsFloat4(0, VRX::vec4<float>{0.1f, 0.2f, 0.9f, 1.0f});

        AutoPtr<ADrawContext> context(new ADrawContext(device));
        context->SetViewMatrix(Matrix(ADevMatrix::Translation({0, 0, 10})), nullptr);
        context->SetProjMatrix(Matrix(ADevMatrix()));
        for (int frame = 1; frame <= 2; ++frame) {
            Sys::NextFrameStamp();
            device->BeginScene();
            std::printf("frame %d\n", frame);
            int item = 0;
            for (EffectInstance* instance : {red.Get(), blue.Get()}) {
                context->SetWorldMatrix(Matrix(ADevMatrix::Translation({static_cast<float>(++item), 0, 0})));
                std::printf("  draw of the %s instance\n", instance == red.Get() ? "red" : "blue");
                effect->Activate(*context, false);
                instance->Apply(*context);
                for (unsigned int pass = 0; pass < effect->GetPassCount(*context); ++pass)
                    effect->ActivatePass(*context, pass);
                effect->PassesFinished(*context);
            }
            if (frame == 1) red->Values()->AsFloat4(0, VRX::vec4<float>{1.0f, 0.5f, 0.0f, 1.0f});
            device->EndScene(true);
        }
        effect->Terminate();
    }
    while (Sys::Shutdown() > 0) {
    }
    return 0;
}
