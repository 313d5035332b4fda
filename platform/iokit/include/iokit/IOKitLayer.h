#pragma once
// Thin stand-in for the IOKit registry look-up of the main display's PCI
// identity: the vendor and device id of the first DRM render node listed in
// /sys/class/drm (render nodes in name order).

#include <cstddef>
#include <cstdint>

namespace iokit {

// Copies the property ("vendor-id" or "device-id") of the main display's GPU
// as a 4-byte little-endian value into `data`; false when there is no render
// node, no such property or `size` is below 4. `length` receives 4.
bool CopyDisplayPCIProperty(const char* key, unsigned char* data, std::size_t size, std::size_t* length);

// The folder in which the DRM class folder is looked for ("/sys/class/drm"
// unless changed; tests point it at a folder of their own). Null restores it.
void SetDRMClassFolder(const char* folder);

}  // namespace iokit
