#include "vrx/devices/system/CreationParameters.h"

namespace VRX::Devices {

using namespace VRX::Objects;

void DeviceSettingsList::DeleteAll() {
    for (int i = Count() - 1; i >= 0; --i) delete (*this)[i];
    Clear();
}

ACreationParameters::ACreationParameters(void* window, UString* className)
    : mClassName(className ? className : Intern(L"VirtualDeviceGL")), mWindow(window) {}

ACreationParameters::ACreationParameters(void* window, const DeviceSettingsDesc* settings) : mWindow(window) {
    if (!settings) return;
    mClassName = settings->mClassName;
    mClassWord = settings->mClassWord;
    mAdapter = settings->mAdapter;
    mDeviceType = settings->mDeviceType;
    mBackBufferFormat = settings->mBackBufferFormat;
    mWindowed = settings->mWindowed;
    mDiagnostic = settings->mDiagnostic;
}

ACreationParameters::ACreationParameters(const ACreationParameters& other)
    : AAttachable(), IClone(), HeapOperators(), NetObjectCountImpl<ACreationParameters>() {
    CopyFields(other);
}

ACreationParameters& ACreationParameters::operator=(const ACreationParameters& other) {
    if (this != &other) CopyFields(other);
    return *this;
}

void ACreationParameters::CopyFields(const ACreationParameters& o) {
    mClassName = o.mClassName;
    mClassWord = o.mClassWord;
    mAdapter = o.mAdapter;
    mWindow = o.mWindow;
    mHost = o.mHost;
    mMultiSampleCount = o.mMultiSampleCount;
    mMultiSampleQuality = o.mMultiSampleQuality;
    mBackBufferFormat = o.mBackBufferFormat;
    mDepthStencilFormat = o.mDepthStencilFormat;
    mCount1 = o.mCount1;
    mCount2 = o.mCount2;
    mThirdSetting = o.mThirdSetting;
    mWindowed = o.mWindowed;
    mDiagnostic = o.mDiagnostic;
    mFlags = o.mFlags;
    mDeviceType = o.mDeviceType;
    mImplementationWord = o.mImplementationWord;
    mImplementation = o.mImplementation;
    mSwitch1 = o.mSwitch1;
    mSwitch2 = o.mSwitch2;
    mImplementation2 = o.mImplementation2;
    mLastWord = o.mLastWord;
}

IClone* ACreationParameters::Clone() const {
    return new ACreationParameters(*this);
}

bool ACreationParameters::operator==(const ACreationParameters& o) const {
    return mClassName == o.mClassName && mClassWord == o.mClassWord && mAdapter == o.mAdapter &&
           mWindow == o.mWindow && mHost == o.mHost && mMultiSampleCount == o.mMultiSampleCount &&
           mMultiSampleQuality == o.mMultiSampleQuality && mBackBufferFormat == o.mBackBufferFormat &&
           mDepthStencilFormat == o.mDepthStencilFormat && mCount1 == o.mCount1 && mCount2 == o.mCount2 &&
           mThirdSetting == o.mThirdSetting && mWindowed == o.mWindowed && mDiagnostic == o.mDiagnostic &&
           mFlags == o.mFlags && mDeviceType == o.mDeviceType &&
           mImplementationWord == o.mImplementationWord && mImplementation == o.mImplementation &&
           mSwitch1 == o.mSwitch1 && mSwitch2 == o.mSwitch2 && mImplementation2 == o.mImplementation2 &&
           mLastWord == o.mLastWord;
}

int ADeviceEnumerator::EnumerateAdapter(int adapter, DeviceSettingsList& list) const {
    return EnumerateDevice(adapter, kDeviceTypeDefault, list) +
           EnumerateDevice(adapter, kDeviceTypeSoftware, list) +
           EnumerateDevice(adapter, kDeviceTypeReference, list);
}

int ADeviceEnumerator::EnumerateDevice(int adapter, EDeviceType type, DeviceSettingsList& list) const {
    SDeviceConfig config;
    config.mAdapter = adapter;
    config.mDeviceType = type;
    const int displayCount = DisplayFormatCount();
    if (displayCount <= 0) return 0;
    const EFormat* displays = DisplayFormatArray();
    const EFormat* backs = BackBufferFormatArray();
    const EFormat* depths = DepthBufferFormatArray();
    const int backCount = backs ? BackBufferFormatCount() : 0;
    const int depthCount = depths ? DepthBufferFormatCount() : 0;
    int added = 0;
    for (int d = 0; d < displayCount && displays; ++d) {
        config.mDisplayFormat = displays[d];
        CDisplayModeList modes;
        if (!GetValidDisplayModes(adapter, type, config.mDisplayFormat, modes)) continue;
        for (int b = 0; b < backCount; ++b) {
            for (int z = 0; z < depthCount; ++z) {
                for (int w = 0; w < 2; ++w) {
                    config.mBackBufferFormat = backs[b];
                    config.mDepthStencilFormat = depths[z];
                    config.mWindowed = w == 0;
                    config.mMultiSampleCount = 1;
                    config.mMultiSampleQuality = 0;
                    auto* desc = new DeviceSettingsDesc;
                    if (!ValidateDeviceSetting(config, desc)) {
                        delete desc;
                        continue;
                    }
                    for (int m = 0; m < modes.Count(); ++m) desc->mDisplayModes.Append(modes[m]);
                    list.Append(desc);
                    GetValidMultiSampleList(adapter, type, config.mBackBufferFormat, config.mWindowed,
                                            desc->mMultiSamples);
                    ++added;
                }
            }
        }
    }
    return added;
}

}  // namespace VRX::Devices
