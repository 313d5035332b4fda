#pragma once
// Assertion messages of the platform layer.

namespace Morvane::Plandra::PAL::Diagnostics {

// How an assertion message is presented. Only logging exists here: the call
// always returns to its caller.
enum AssertFlags : unsigned {
    kAssertNone = 0,
    kAssertLog = 1,  // write the message to standard error and continue
};

// Writes "Assertion failed: " + text (UTF-8) and a line break to standard error.
// A null text is written as an empty message.
void assertMessage(wchar_t const* text, AssertFlags flags);

}  // namespace Morvane::Plandra::PAL::Diagnostics
