#include "vrx/devices/caches/DeviceContextCache.h"

#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

using namespace VRX::Objects;

namespace VRX::Devices {

DeviceContextCache::DeviceContextCache(AVirtualDevice* device) : mDevice(device), mPool(nullptr) {
    Name(Intern(L"DeviceContextCache"));
    if (mDevice) mDevice->AddRef();
}

DeviceContextCache::~DeviceContextCache() {
    for (AVirtualDevice*& context : mPool) {
        if (!context) continue;
        context->ClearDeviceStates();
        if (!context->DynamicBuffers()) context->CreateDynamicBufferManager();
        if (context->DynamicBuffers()) context->DynamicBuffers()->RemoveAllDynamicBufferSets();
        AVirtualDevice* released = context;
        context = nullptr;
        released->ReleaseRef();
    }
    AVirtualDevice* device = mDevice;
    mDevice = nullptr;
    if (device) device->ReleaseRef();
}

AVirtualDevice* DeviceContextCache::Acquire() {
    if (!mDevice || mDevice->Name() != VirtualDeviceNames::VirtualDeviceDx11()) return nullptr;
    AVirtualDevice*& slot = mPool.local();
    if (slot) return slot;
    const int number = ++mCount;
    auto* context = dynamic_cast<AVirtualDevice*>(mDevice->NewDeviceContext(number));
    if (!context) return nullptr;
    context->AddRef();
    slot = context;
    return context;
}

void DeviceContextCache::FlushAll(EFinishCommandOptions options) {
    for (AVirtualDevice* context : mPool)
        if (context) context->FinishCommands(options == 4 ? 2 : 1);
}

}  // namespace VRX::Devices
