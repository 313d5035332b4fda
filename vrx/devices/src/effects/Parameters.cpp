#include "vrx/devices/effects/Parameters.h"

using namespace VRX::Objects;

namespace VRX::Devices {

AParameter::AParameter(UString* name, int value, bool isPublic)
    : mName(name), mType(kInt), mPublic(isPublic), mInt(value) {}

AParameter::AParameter(UString* name, long long value, bool isPublic)
    : mName(name), mType(kLongLong), mPublic(isPublic), mLongLong(value) {}

AParameter::AParameter(UString* name, const KString& value, bool isPublic)
    : mName(name), mType(kString), mPublic(isPublic), mString(value) {}

int AParameterSet::IndexOfName(UString* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < mParameters.size(); ++i)
        if (mParameters[i]->Name() == name) return static_cast<int>(i);
    return -1;
}

void AParameterSet::Add(AParameter* parameter) {
    if (parameter) mParameters.push_back(parameter);
}

AParameter* AParameterSet::operator[](int index) const {
    return index >= 0 && index < Count() ? mParameters[static_cast<size_t>(index)] : nullptr;
}

void AParameterSet::Clear() {
    for (AParameter* p : mParameters) delete p;
    mParameters.clear();
}

}  // namespace VRX::Devices
