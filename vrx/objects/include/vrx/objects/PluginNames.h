#pragma once
// Interned class-factory names under which plug-ins register their
// prototypes; each is interned once and reused.

#include "vrx/objects/UString.h"

namespace VRX::PluginNames {

// "FileHandler": the file-handler plug-in's one handler.
inline Objects::UString* FileHandler()
{
    static Objects::UString* name = Objects::Intern(L"FileHandler");
    return name;
}

}  // namespace VRX::PluginNames
