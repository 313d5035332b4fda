#pragma once
// Fixtures of the device-system tests: a started device system with a
// recording device, and an error handler that records reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace devtest {

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingDeviceCaps;
using cgtest::RecordingDeviceConfig;
using cgtest::RecordingVirtualDevice;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

class RecordingErrors : public IErrorHandler {
public:
    RecordingErrors() : mPrevious(ObjModel::ErrorHandler()), mWarnings(ObjModel::WarningLogEnabled()) {
        ObjModel::ErrorHandler(this);
        ObjModel::WarningLogEnabled(true);
    }
    ~RecordingErrors() override {
        ObjModel::ErrorHandler(mPrevious);
        ObjModel::WarningLogEnabled(mWarnings);
    }
    void LogError(KString* prefix, KString* message, KString* details, KString*, const wchar_t*,
                  int) override {
        std::wstring m = message ? message->ToChars() : L"";
        std::wstring d = details ? details->ToChars() : L"";
        std::wstring p = prefix ? prefix->ToChars() : L"";
        messages.push_back(m);
        detailsList.push_back(d);
        prefixes.push_back(p);
    }
    int Count(const std::wstring& message) const {
        int n = 0;
        for (const auto& m : messages) n += m == message;
        return n;
    }
    std::vector<std::wstring> messages, detailsList, prefixes;

private:
    IErrorHandler* mPrevious;
    bool mWarnings;
};

// An effect without device with one float parameter "alpha", and its
// instances with an alpha value.
inline AutoPtr<cgtest::TestEffect> AlphaEffect() {
    AutoPtr<cgtest::TestEffect> effect(new cgtest::TestEffect(nullptr));
    effect->AddParameter(*new AParameter(Intern(L"alpha"), 0.0f, true, false));
    return effect;
}
inline AutoPtr<EffectInstance> AlphaInstance(cgtest::TestEffect& effect, float alpha) {
    AutoPtr<EffectInstance> instance(effect.NewInstance());
    instance->Values()->AsFloat(0, alpha);
    return instance;
}

// Starts the device system for one test and stops it afterwards.
class StartedSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Sys::Initialize());
        Sys::FrameStamp(0);
    }
    void TearDown() override {
        while (Sys::Shutdown() > 0) {
        }
    }
};

// A started system and one recording device created through it.
class DeviceFixture : public StartedSystem {
protected:
    void SetUp() override {
        StartedSystem::SetUp();
        ASSERT_TRUE(RecordingVirtualDevice::Register(L"RecordingDevice"));
        ACreationParameters parameters(nullptr, Intern(L"RecordingDevice"));
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
        ASSERT_NE(device, nullptr);
        device->ClearCalls();
    }
    RecordingVirtualDevice* device = nullptr;
};

}  // namespace devtest
