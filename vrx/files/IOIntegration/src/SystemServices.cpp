#include "SystemServices.h"

#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginNames.h"

namespace VRX::Devices::FileIO {

IFileHandler* SystemFileHandler(IFileHandler* fallback)
{
    // Once the plug-in has taken the handler out of the factory (it is being
    // deleted, and Clear() runs from its destructor), asking the device
    // system would load the plug-in again: the handler serves itself.
    Objects::ClassFactory* factory = Objects::ObjModel::Factory();
    if (factory == nullptr || !factory->Contains(PluginNames::FileHandler()))
        return fallback;
    IFileHandler* handler = Sys::FileHandler();
    return handler ? handler : fallback;
}

void Error(wchar_t const* message, wchar_t const* details)
{
    Sys::Error(message, details);
}

void Warning(wchar_t const* message, wchar_t const* details)
{
    Sys::Warning(message, details);
}

Objects::KString* ApplicationTempDirectory()
{
    Objects::KString* directory = Sys::ApplicationTempDirectory();
    return directory ? directory : new Objects::KString();
}

}  // namespace VRX::Devices::FileIO
