#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::UString;

ATextureDesc::ATextureDesc(int width, int height, EFormat format)
    : mResourceType(Intern(L"surface")), mFormat(format), mWidth(width), mHeight(height) {}

UString* ParameterDependencyInfo::InterfaceID() {
    static UString* id = Intern(L"ParameterDependencyInfo");
    return id;
}

IBaseInterface* ParameterDependencyInfo::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseInterface::GetInterface(name);
}

}  // namespace VRX::Devices
