#pragma once
// Creation parameters of virtual devices, font devices and the language
// handler; the enumerated device settings and the device enumerator; the list
// classes of the device system.

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {
class KString;
}

namespace VRX::Devices {

class AVirtualDevice;
struct DeviceSettingsDesc;

struct _MultiSampleDesc {
    int mCount = 1;
    int mQuality = 0;
};

struct SDisplayModeDesc {
    unsigned int mValues[4] = {0, 0, 0, 0};
};

using MultiSampleList = VRX::Objects::_ArrayList<_MultiSampleDesc, VRX::Objects::NoLifetime>;
using CDisplayModeList = VRX::Objects::_ArrayList<SDisplayModeDesc, VRX::Objects::NoLifetime>;
using FormatList = VRX::Objects::_ArrayList<EFormat, VRX::Objects::NoLifetime>;
using UStringList = VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime>;
using HandleList = VRX::Objects::_ArrayList<void*, VRX::Objects::NoLifetime>;
using AvailableCodecs = int;
using ImageCodecList = VRX::Objects::_ArrayList<AvailableCodecs, VRX::Objects::NoLifetime>;
using ShutdownCallback = void (*)();
using ShutdownCBSet = VRX::Objects::_ArrayList<ShutdownCallback, VRX::Objects::NoLifetime>;
using VirtualDeviceList = VRX::Objects::_ArrayList<AVirtualDevice*, VRX::Objects::RefCountedLifetime>;

// Owns its entries: the destructor and Clear delete them.
class DeviceSettingsList : public VRX::Objects::_ArrayList<DeviceSettingsDesc*, VRX::Objects::NoLifetime> {
public:
    DeviceSettingsList() = default;
    DeviceSettingsList(const DeviceSettingsList&) = delete;
    DeviceSettingsList& operator=(const DeviceSettingsList&) = delete;
    ~DeviceSettingsList() override { DeleteAll(); }
    // Deletes every entry and empties the list.
    void DeleteAll();
};

class ACreationParameters : public VRX::Objects::AAttachable,
                            public VRX::Objects::IClone,
                            public VRX::Objects::HeapOperators,
                            public VRX::Objects::NetObjectCountImpl<ACreationParameters> {
public:
    ACreationParameters() = default;
    ACreationParameters(void* window, VRX::Objects::UString* className);
    ACreationParameters(void* window, const DeviceSettingsDesc* settings);
    ACreationParameters(const ACreationParameters& other);
    ACreationParameters& operator=(const ACreationParameters& other);
    ~ACreationParameters() override = default;

    VRX::Objects::IClone* Clone() const override;
    // Every field of the record; attachments take no part.
    bool operator==(const ACreationParameters& other) const;
    bool operator!=(const ACreationParameters& other) const { return !(*this == other); }
    static int CurObjectCount() { return mNetObjectCount; }

    VRX::Objects::UString* mClassName = nullptr;
    unsigned long long mClassWord = 0;
    int mAdapter = 0;
    void* mWindow = nullptr;
    void* mHost = nullptr;
    int mMultiSampleCount = 1;
    int mMultiSampleQuality = 0;
    EFormat mBackBufferFormat = VRX::Objects::EFORMAT_B8G8R8A8;
    EFormat mDepthStencilFormat = VRX::Objects::EFORMAT_D24S8;
    int mCount1 = 1;
    int mCount2 = 1;
    int mThirdSetting = 3;
    bool mWindowed = true;
    bool mDiagnostic = false;
    unsigned int mFlags = 0;
    EDeviceType mDeviceType = kDeviceTypeDefault;
    unsigned long long mImplementationWord = 0;
    void* mImplementation = nullptr;
    bool mSwitch1 = false;
    bool mSwitch2 = false;
    void* mImplementation2 = nullptr;
    unsigned long long mLastWord = 0;

private:
    void CopyFields(const ACreationParameters& other);
};

struct DeviceSettingsDesc : public VRX::Objects::HeapOperators,
                            public VRX::Objects::NetObjectCountImpl<DeviceSettingsDesc> {
    int mAdapter = 0;
    VRX::Objects::UString* mClassName = nullptr;
    unsigned long long mClassWord = 0;
    EDeviceType mDeviceType = kDeviceTypeDefault;
    EFormat mBackBufferFormat = VRX::Objects::EFORMAT_UNKNOWN;
    EFormat mDepthStencilFormat = VRX::Objects::EFORMAT_UNKNOWN;
    bool mWindowed = true;
    bool mDiagnostic = false;
    int mValue = 0;
    MultiSampleList mMultiSamples;
    CDisplayModeList mDisplayModes;
};

struct SDeviceConfig {
    int mAdapter = 0;
    EDeviceType mDeviceType = kDeviceTypeDefault;
    EFormat mBackBufferFormat = VRX::Objects::EFORMAT_UNKNOWN;
    EFormat mDepthStencilFormat = VRX::Objects::EFORMAT_UNKNOWN;
    EFormat mDisplayFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mMultiSampleCount = 1;
    int mMultiSampleQuality = 0;
    bool mWindowed = true;
};

// Supplied by each device class: walks the formats and modes of one adapter
// and device type and validates each combination.
class ADeviceEnumerator : public VRX::Objects::IDelete {
public:
    ~ADeviceEnumerator() override = default;
    virtual bool Enumerate(DeviceSettingsList& list) const = 0;
    virtual bool ValidateDeviceSetting(const SDeviceConfig& config, DeviceSettingsDesc* settings) const = 0;
    virtual bool ValidateFormat(int adapter, EDeviceType type, EFormat format, ERasterUsage usage,
                                EFormat displayFormat) const = 0;
    virtual bool GetValidDisplayModes(int adapter, EDeviceType type, CDisplayModeList& modes) const = 0;
    virtual bool GetValidDisplayModes(int adapter, EDeviceType type, EFormat displayFormat,
                                      CDisplayModeList& modes) const = 0;
    virtual bool GetValidBackBufferFormats(int adapter, EDeviceType type, FormatList& formats) const = 0;
    virtual bool GetValidDepthStencilFormats(int adapter, EDeviceType type, FormatList& formats) const = 0;
    virtual bool GetAdapterInfo(int adapter, VRX::Objects::KString& description,
                                VRX::Objects::KString& driver, VRX::Objects::KString& deviceId,
                                unsigned int& vendor, unsigned long& memory) const = 0;
    virtual bool GetValidMultiSampleList(int adapter, EDeviceType type, EFormat format, bool windowed,
                                         MultiSampleList& list) const = 0;
    virtual int DisplayFormatCount() const = 0;
    virtual const EFormat* DisplayFormatArray() const = 0;
    virtual int BackBufferFormatCount() const = 0;
    virtual const EFormat* BackBufferFormatArray() const = 0;
    virtual int DepthBufferFormatCount() const = 0;
    virtual const EFormat* DepthBufferFormatArray() const = 0;

    // Device types 1, 3 and 2 in turn; the number of descriptors added.
    int EnumerateAdapter(int adapter, DeviceSettingsList& list) const;
    int EnumerateDevice(int adapter, EDeviceType type, DeviceSettingsList& list) const;
};

}  // namespace VRX::Devices
