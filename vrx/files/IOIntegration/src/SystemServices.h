#pragma once
// The device-system services the handler calls: the system's file handler,
// its reports and the application temporary folder, through Sys.

#include "vrx/devices/IFileHandler.h"

namespace VRX::Devices::FileIO {

// The handler registered as "FileHandler" (the prototype is the handler), or
// fallback when none is registered (for example while it is being removed).
IFileHandler* SystemFileHandler(IFileHandler* fallback);
void Error(wchar_t const* message, wchar_t const* details);
void Warning(wchar_t const* message, wchar_t const* details);
// A new string: the application temporary folder, possibly empty.
Objects::KString* ApplicationTempDirectory();

}  // namespace VRX::Devices::FileIO
