#include "vrx/devices/effects/ParameterSet.h"

#include "vrx/objects/OS.h"

using namespace VRX::Objects;

namespace VRX::Devices {

AParameterSet::AParameterSet(const AParameterSet& other)
    : ARefCounted(other), AAttachable(other), IClone(), IEnumerable(), NetObjectCountImpl(other) {
    for (int i = 0; i < other.Count(); ++i)
        Add(static_cast<AParameter*>(static_cast<AParameter*>(other.mList[i]->Clone())));
}

AParameterSet::~AParameterSet() { Clear(); }

UString* AParameterSet::InterfaceID() {
    static UString* id = Intern(L"AParameterSet");
    return id;
}

IBaseInterface* AParameterSet::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

void AParameterSet::Add(AParameter* parameter) {
    if (parameter) mList.Append(parameter);
}

void AParameterSet::Add(AParameterSet& other) {
    const int count = other.Count();
    for (int i = 0; i < count; ++i) Add(other.mList[i]);
}

bool AParameterSet::AddIfUnique(AParameter* parameter) {
    if (!parameter || Contains(parameter)) return false;
    Add(parameter);
    return true;
}

bool AParameterSet::AddIfUnique(AParameterSet& other) {
    const int count = other.Count();
    for (int i = 0; i < count; ++i) AddIfUnique(other.mList[i]);
    return true;
}

void AParameterSet::RemoveAt(int i) {
    if (i < 0 || i >= mList.Count()) return;
    mList.RemoveAt(i);
}

void AParameterSet::Remove(AParameter* parameter) { RemoveAt(IndexOf(parameter)); }

void AParameterSet::Clear() { mList.Clear(); }

bool AParameterSet::Contains(AParameter* parameter) const { return parameter && IndexOfName(parameter) >= 0; }

int AParameterSet::IndexOf(AParameter* parameter) const { return parameter ? mList.IndexOf(parameter) : -1; }

int AParameterSet::IndexOfName(const UString* name) const {
    if (!name) return -1;
    for (int i = 0; i < mList.Count(); ++i)
        if (mList[i]->Name() == name) return i;
    return -1;
}

int AParameterSet::IndexOfName(AParameter* parameter) const {
    return parameter ? IndexOfName(parameter->Name()) : -1;
}

int AParameterSet::IndexOfSemantic(const UString* semantic) const {
    if (!semantic) return -1;
    const wchar_t* text = semantic->Text() ? semantic->Text() : L"";
    for (int i = 0; i < mList.Count(); ++i) {
        const UString* own = mList[i]->Semantic();
        if (!own) continue;
        if (OS::wcsicmp(own->Text() ? own->Text() : L"", text) == 0) return i;
    }
    return -1;
}

AParameter* AParameterSet::operator[](const UString* name) const { return At(IndexOfName(name)); }

int AParameterSet::ToArray(int maximum, AParameter** out) const {
    const int n = maximum < Count() ? maximum : Count();
    if (n <= 0 || !out) return 0;
    for (int i = 0; i < n; ++i) out[i] = mList[i];
    return n;
}

IIterator* AParameterSet::GetIterator() { return new ParameterSetIterator(this); }

bool ParameterSetIterator::MoveNext() {
    if (!mSet || mPosition + 1 >= mSet->Count()) return false;
    ++mPosition;
    return true;
}

AParameter* ParameterSetIterator::Next() { return MoveNext() ? mSet->At(mPosition) : nullptr; }

AParameter* ParameterSetIterator::Current() { return mSet ? mSet->At(mPosition) : nullptr; }

}  // namespace VRX::Devices
