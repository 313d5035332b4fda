#include "testing/vrx/RecordingEffect.h"

namespace cgtest {

using namespace VRX::Devices;

void CallLog::Add(std::string call) {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(std::move(call));
}

std::vector<std::string> CallLog::Calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

int CallLog::Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mMutex);
    int n = 0;
    for (const auto& c : mCalls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

void CallLog::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

RecordingEffect::RecordingEffect(AVirtualDevice* device, unsigned int passes, std::shared_ptr<CallLog> log)
    : ARenderEffect(device), mPasses(passes), mLog(std::move(log)) {}

void RecordingEffect::Activate(ADrawContext& context, bool nestedOnly) {
    mLog->Add("Activate");
    ActivateBase(context, nestedOnly);
}

void RecordingEffect::Update(ADrawContext& context, const EffectInstance& instance) {
    mLog->Add("Apply");
    UpdateBase(context, instance);
}

void RecordingEffect::ActivatePass(ADrawContext& context, unsigned int pass) {
    mLog->Add("Pass " + std::to_string(pass));
    ActivatePassBase(context, pass);
}

void RecordingEffect::PassesFinished(ADrawContext& context) {
    mLog->Add("PassesFinished");
    ARenderEffect::PassesFinished(context);
}

IRenderEffect* RecordingEffect::CloneEffect(AVirtualDevice& device) {
    auto* clone = new RecordingEffect(&device, mPasses, mLog);
    clone->mLightSets = mLightSets;
    clone->mRequired = mRequired;
    return clone;
}

}  // namespace cgtest
