#pragma once
// A render effect that records its pass loop (activation, instance updates,
// passes, end of passes) in a log it may share with recording geometry, with
// a settable pass count, light sets and required vertex format.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/RenderEffect.h"

namespace cgtest {

// An ordered list of calls that several recorders append to.
class CallLog {
public:
    void Add(std::string call);
    std::vector<std::string> Calls() const;
    int Count(const std::string& prefix) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
};

class RecordingEffect : public VRX::Devices::ARenderEffect {
public:
    RecordingEffect(VRX::Devices::AVirtualDevice* device, unsigned int passes,
                    std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

    // "Activate", "Apply", "Pass <p>", "PassesFinished".
    void Activate(VRX::Devices::ADrawContext& context, bool nestedOnly) override;
    void Update(VRX::Devices::ADrawContext& context, const VRX::Devices::EffectInstance& instance) override;
    unsigned int GetPassCount(VRX::Devices::ADrawContext&) override { return mPasses; }
    void ActivatePass(VRX::Devices::ADrawContext& context, unsigned int pass) override;
    void PassesFinished(VRX::Devices::ADrawContext& context) override;
    VRX::Devices::LightSetList* CreateLightSets(VRX::Devices::GraphicScheme*) override { return mLightSets; }
    VRX::Devices::AVertexFormat* RequiredVertexFormat(const VRX::Devices::EffectInstance*,
                                                      VRX::Devices::ShaderStageSet*) override {
        return mRequired;
    }
    // A recording effect for the device sharing this one's log.
    VRX::Devices::IRenderEffect* CloneEffect(VRX::Devices::AVirtualDevice& device) override;

    unsigned int mPasses;
    std::shared_ptr<CallLog> mLog;
    // Answered by CreateLightSets (not owned).
    VRX::Devices::LightSetList* mLightSets = nullptr;
    VRX::Devices::AVertexFormat* mRequired = nullptr;
};

}  // namespace cgtest
