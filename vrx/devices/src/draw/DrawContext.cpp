#include "vrx/devices/draw/DrawContext.h"

#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

ADrawContext::ADrawContext(AVirtualDevice* device) : mDevice(device) {
    if (mDevice) mDevice->AddRef();
}

ADrawContext::~ADrawContext() {
    if (mDevice) mDevice->ReleaseRef();
}

void ADrawContext::VirtualDevice(AVirtualDevice* device) {
    if (device) device->AddRef();
    AVirtualDevice* old = mDevice;
    mDevice = device;
    if (old) old->ReleaseRef();
}

}  // namespace VRX::Devices
