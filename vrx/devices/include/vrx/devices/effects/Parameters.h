#pragma once
// Typed named parameters and their ordered set. The effects subsystem adds the
// shader parameter kinds; the device system keeps its statistics in them.

#include <vector>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AParameter : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<AParameter> {
public:
    // Type codes.
    static constexpr int kInt = 3;
    static constexpr int kLongLong = 4;
    static constexpr int kString = 20;

    AParameter(VRX::Objects::UString* name, int value, bool isPublic);
    AParameter(VRX::Objects::UString* name, long long value, bool isPublic);
    AParameter(VRX::Objects::UString* name, const VRX::Objects::KString& value, bool isPublic);

    VRX::Objects::UString* Name() const { return mName; }
    int Type() const { return mType; }
    bool IsPublic() const { return mPublic; }
    int AsInt() const { return mInt; }
    long long AsLongLong() const { return mLongLong; }
    const VRX::Objects::KString& AsString() const { return mString; }
    void SetInt(int value) { mInt = value; }
    void SetLongLong(long long value) { mLongLong = value; }
    void SetString(const VRX::Objects::KString& value) { mString = value; }

private:
    VRX::Objects::UString* mName;
    int mType;
    bool mPublic;
    int mInt = 0;
    long long mLongLong = 0;
    VRX::Objects::KString mString;
};

// Owns its parameters, in the order they were added.
class AParameterSet : public VRX::Objects::HeapOperators {
public:
    AParameterSet() = default;
    AParameterSet(const AParameterSet&) = delete;
    AParameterSet& operator=(const AParameterSet&) = delete;
    ~AParameterSet() { Clear(); }

    // Index of the parameter with the interned name, or -1.
    int IndexOfName(VRX::Objects::UString* name) const;
    void Add(AParameter* parameter);
    int Count() const { return static_cast<int>(mParameters.size()); }
    // Null outside the set.
    AParameter* operator[](int index) const;
    void Clear();

private:
    std::vector<AParameter*> mParameters;
};

}  // namespace VRX::Devices
