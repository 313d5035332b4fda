#include "vrx/devices/effects/ShaderStageSet.h"

#include <string>

#include "vrx/objects/UString.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::UString;

ShaderStageSet::ShaderStageSet(const ShaderStageSet& other)
    : IDeviceResource(nullptr), IClone(), NetObjectCountImpl<ShaderStageSet>(), mCompositeKey(other.mCompositeKey),
      mKeyLevel(other.mKeyLevel), mKeyCurrent(other.mKeyCurrent) {
    for (int i = 0; i < other.mStages.Count(); ++i) mStages.Append(other.mStages[i]);
}

UString* ShaderStageSet::InterfaceID() {
    static UString* id = Intern(L"ShaderStageSet");
    return id;
}

IBaseInterface* ShaderStageSet::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<IDeviceResource*>(this);
    return IDeviceResource::GetInterface(name);
}

void ShaderStageSet::AddStage(UString* stage) {
    if (!stage) return;
    mStages.Append(stage);
    mKeyCurrent = false;
}

void ShaderStageSet::UpdateCompositeKey(int level) {
    if (mKeyCurrent && mKeyLevel == level) return;
    std::wstring key;
    for (int i = 0; i < mStages.Count(); ++i) {
        if (i) key += L'_';
        key.append(mStages[i]->Text(), static_cast<size_t>(mStages[i]->Length()));
    }
    mCompositeKey = key.empty() ? nullptr : Intern(key.c_str());
    mKeyLevel = level;
    mKeyCurrent = true;
}

}  // namespace VRX::Devices
