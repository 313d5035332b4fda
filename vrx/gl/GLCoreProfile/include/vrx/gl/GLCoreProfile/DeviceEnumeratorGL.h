#pragma once
// Adapter enumeration of the OpenGL core-profile device: device settings,
// format support proved on tiny GL objects, and the GPU's identity.

#include <cstdint>

#include "vrx/devices/system/CreationParameters.h"
#include "vrx/objects/KString.h"

namespace VRX::Devices {

class GLContext;

class DeviceEnumeratorGL : public ADeviceEnumerator, public VRX::Objects::NetObjectCountImpl<DeviceEnumeratorGL> {
public:
    DeviceEnumeratorGL() = default;
    ~DeviceEnumeratorGL() override = default;
    void Delete() override { delete this; }

    bool Enumerate(DeviceSettingsList& list) const override;
    bool ValidateDeviceSetting(const SDeviceConfig& config, DeviceSettingsDesc* desc) const override;
    bool ValidateFormat(int adapter, EDeviceType type, EFormat adapterFormat, ERasterUsage usage,
                        EFormat format) const override;
    bool GetValidDisplayModes(int adapter, EDeviceType type, CDisplayModeList& modes) const override;
    bool GetValidDisplayModes(int adapter, EDeviceType type, EFormat format, CDisplayModeList& modes) const override;
    bool GetValidBackBufferFormats(int adapter, EDeviceType type, FormatList& list) const override;
    bool GetValidDepthStencilFormats(int adapter, EDeviceType type, FormatList& list) const override;
    bool GetAdapterInfo(int adapter, VRX::Objects::KString& name, VRX::Objects::KString& driver,
                        VRX::Objects::KString& deviceId, unsigned int& vendorId,
                        unsigned long& videoMemory) const override;
    bool GetValidMultiSampleList(int adapter, EDeviceType type, EFormat format, bool windowed,
                                 MultiSampleList& list) const override;
    int DisplayFormatCount() const override { return 2; }
    const EFormat* DisplayFormatArray() const override { return mDisplayFormat; }
    int BackBufferFormatCount() const override { return 6; }
    const EFormat* BackBufferFormatArray() const override { return mBackBufferFormat; }
    int DepthBufferFormatCount() const override { return 3; }
    const EFormat* DepthBufferFormatArray() const override { return mDepthBufferFormat; }

    static bool SupportsFormat(GLContext* context, EFormat format, ERasterUsage usage, int samples);
    static VRX::Objects::KString GetDriverID();

    static const EFormat mDisplayFormat[2];
    static const EFormat mBackBufferFormat[6];
    static const EFormat mDepthBufferFormat[3];
};

class DeviceCapsQuartzHelper {
public:
    // The main display's PCI ids as "0x%X" text (freed by the caller with
    // free); `*text` is left unchanged without the property.
    static void AdapterVendorID(char** text);
    static void AdapterDeviceID(char** text);
    static std::uint64_t QueryVRam();
};

}  // namespace VRX::Devices
