#pragma once
// The ordered list of the parameters of an effect, a render stage or a shade
// fragment. A parameter's position is its index in every instance's value
// block, so the order is kept: appends go last, removals close the gap.

#include "vrx/devices/effects/Parameter.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"

namespace VRX::Devices {

class ParameterSetIterator;

// The object model's enumeration interfaces.
class IIterator {
public:
    virtual ~IIterator() = default;
    virtual void Reset() = 0;
    virtual bool MoveNext() = 0;
    virtual AParameter* Next() = 0;
    virtual AParameter* Current() = 0;
};

class IEnumerable {
public:
    virtual ~IEnumerable() = default;
    virtual IIterator* GetIterator() = 0;
};

using ParameterList = VRX::Objects::_ArrayList<AParameter*, VRX::Objects::RefCountedLifetime>;

class AParameterSet : public VRX::Objects::ARefCounted,
                      public VRX::Objects::AAttachable,
                      public VRX::Objects::IClone,
                      public IEnumerable,
                      public VRX::Objects::NetObjectCountImpl<AParameterSet> {
public:
    using UString = VRX::Objects::UString;

    AParameterSet() = default;
    // A deep copy: a clone of every parameter, in order.
    AParameterSet(const AParameterSet& other);
    AParameterSet& operator=(const AParameterSet&) = delete;
    ~AParameterSet() override;

    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return NetObjectCount(); }
    virtual void DisposeResource() {}
    VRX::Objects::IClone* Clone() const override { return new AParameterSet(*this); }

    virtual void Add(AParameter* parameter);
    // Shares the other set's parameters (a set added to itself doubles once).
    virtual void Add(AParameterSet& other);
    virtual bool AddIfUnique(AParameter* parameter);
    virtual bool AddIfUnique(AParameterSet& other);
    // Out of range changes nothing.
    virtual void RemoveAt(int i);
    virtual void Remove(AParameter* parameter);
    virtual void Clear();
    virtual int Count() const { return mList.Count(); }
    virtual bool Contains(AParameter* parameter) const;
    virtual bool Contains(const UString* name) const { return IndexOfName(name) >= 0; }
    virtual int IndexOf(AParameter* parameter) const;
    virtual int IndexOfName(const UString* name) const;
    virtual int IndexOfName(AParameter* parameter) const;
    // Semantics compare as text without regard to case.
    virtual int IndexOfSemantic(const UString* semantic) const;
    IIterator* GetIterator() override;

    AParameter* operator[](const UString* name) const;
    AParameter* operator[](UString* name) const { return (*this)[static_cast<const UString*>(name)]; }
    // The entry at a position, or null outside the set.
    AParameter* operator[](int i) const { return At(i); }
    AParameter* At(int i) const { return i >= 0 && i < mList.Count() ? mList[i] : nullptr; }
    int ToArray(int maximum, AParameter** out) const;

private:
    ParameterList mList;
};

class ParameterSetIterator : public IIterator, public VRX::Objects::HeapOperators {
public:
    explicit ParameterSetIterator(AParameterSet* set) : mSet(set) {}
    void Reset() override { mPosition = -1; }
    bool MoveNext() override;
    AParameter* Next() override;
    AParameter* Current() override;

private:
    AParameterSet* mSet;
    int mPosition = -1;
};

}  // namespace VRX::Devices
