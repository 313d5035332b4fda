#include "SystemServices.h"

#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginNames.h"

namespace VRX::Devices::FileIO {

IFileHandler* SystemFileHandler(IFileHandler* fallback)
{
    Objects::FactoryPrototype* record = Objects::ObjModel::Factory()->Find(PluginNames::FileHandler());
    if (record != nullptr)
        if (auto* handler = dynamic_cast<IFileHandler*>(record->mPrototype))
            return handler;
    return fallback;
}

void Error(wchar_t const* message, wchar_t const* details)
{
    Objects::ObjModel::Error(message, details);
}

void Warning(wchar_t const* message, wchar_t const* details)
{
    Objects::ObjModel::Warning(message, details);
}

Objects::KString* ApplicationTempDirectory()
{
    Objects::KString* directory = Objects::ObjModel::ApplicationTempDirectory();
    return directory ? directory : new Objects::KString();
}

}  // namespace VRX::Devices::FileIO
