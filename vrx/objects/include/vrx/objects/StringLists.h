#pragma once
// Growable lists of wide strings: ListOfStrings holds string values;
// ListOfPStrings holds string pointers that its owner deletes.

#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"

namespace VRX::Objects {

using ListOfStrings = _ArrayList<KString, NoLifetime>;
using ListOfPStrings = _ArrayList<KString*, NoLifetime>;

}  // namespace VRX::Objects
