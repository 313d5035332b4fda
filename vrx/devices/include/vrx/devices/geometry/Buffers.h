#pragma once
// Bases of vertex formats and GPU buffers as the device system binds them.
// The geometry subsystem completes them.

#include "vrx/devices/system/DeviceResource.h"

namespace VRX::Devices {

class AVertexFormat : public IDeviceResource {
public:
    explicit AVertexFormat(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    // The format's channel bits, compared with an effect's required format.
    virtual unsigned int FormatBits(bool withStreams) const = 0;
};

class IBuffer : public IDeviceResource {
public:
    explicit IBuffer(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
};

class AIndexBuffer : public IBuffer {
public:
    explicit AIndexBuffer(AVirtualDevice* device = nullptr) : IBuffer(device) {}
};

class AVertexBuffer : public IBuffer {
public:
    explicit AVertexBuffer(AVirtualDevice* device = nullptr) : IBuffer(device) {}
};

}  // namespace VRX::Devices
