#include "vrx/devices/effects/ConstantBuffer.h"

#include <string>

#include "vrx/objects/KString.h"

using namespace VRX::Objects;

namespace VRX::Devices {

UString* AConstantBuffer::InternName(const char* name) {
    if (!name) return nullptr;
    VRX_MB2W_Template<0> converted(name);
    if (converted.Text()) return Intern(converted.Text());
    std::wstring bytes;
    for (const char* c = name; *c; ++c) bytes += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return Intern(bytes.c_str());
}

AConstantBuffer::AConstantBuffer(const char* name, eUpdateFrequency group) : mName(InternName(name)), mGroup(group) {}

}  // namespace VRX::Devices
