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

// The value texts that accompany a 64-bit specialization key: one text per
// set bit of the defined mask, in increasing bit order.
class MacroDefinitionList : public VRX::Objects::ARefCounted {
public:
    MacroDefinitionList() = default;
    ~MacroDefinitionList() override = default;

    // Adds the text of a single-bit mask; a bit already defined has its text
    // replaced. Anything but a single bit changes nothing (false).
    bool AddDefinition(long long bit, const VRX::Objects::KStringA& text);
    long long DefinedMask() const { return mMask; }
    int Count() const { return static_cast<int>(mDefinitions.size()); }
    const VRX::Objects::KStringA& Definition(int k) const { return mDefinitions[static_cast<size_t>(k)]; }
    // Equal masks and equal texts position by position.
    bool Equals(const MacroDefinitionList& other) const;
    // Reports "This is not supported." and answers 0.
    int CurObjectCount() const;

private:
    std::vector<VRX::Objects::KStringA> mDefinitions;
    long long mMask = 0;
};

}  // namespace VRX::Devices
