#pragma once
// Attachments following a copy of their object.

#include "vrx/objects/Attachments.h"

namespace VRX::Devices {

// Appends copies of `from`'s attachments to `to`, in the same order: counted
// data with a new reference, plain pointers shared, owned data cloned when
// it can be (sharing would delete it twice), else left out.
void CopyAttachments(VRX::Objects::AAttachable& to, const VRX::Objects::AAttachable& from);

}  // namespace VRX::Devices
