#pragma once
// Preprocessor macros of effect compiles: one macro as handed to a compile,
// and an immutable set of macros compared by value (the macro part of an
// effect's cache key).

#include <string>
#include <vector>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/KString.h"

namespace VRX::Devices {

// One macro; the strings are not owned. A null value defines the macro
// without one.
struct ShaderMacro {
    VRX::Objects::KStringA* name;
    VRX::Objects::KStringA* value;
};

class ShaderMacros : public VRX::Objects::ARefCounted {
public:
    // The array is read from its last element to its first and a name seen
    // before is skipped, so the later of two equal names wins.
    ShaderMacros(const ShaderMacro* macros, unsigned int count);
    ~ShaderMacros() override = default;

    // The same distinct names, each with the same value or both without one.
    bool ValueEquals(const ShaderMacros* other) const;
    unsigned int Count() const { return static_cast<unsigned int>(mEntries.size()); }
    // The value text of a macro, or null when it is absent or has no value.
    const std::string* Value(const std::string& name) const;
    bool Contains(const std::string& name) const { return Find(name) != nullptr; }

private:
    struct Entry {
        std::string name;
        bool hasValue;
        std::string value;
    };
    const Entry* Find(const std::string& name) const;

    std::vector<Entry> mEntries;
};

}  // namespace VRX::Devices
