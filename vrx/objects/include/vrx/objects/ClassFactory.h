#pragma once
// The class factory: prototypes registered under interned class names, grouped
// by super class and category; Create clones the prototype of a name.

#include <cstddef>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

struct FactoryPrototype {
    UString* mName = nullptr;
    UString* mSuperClass = nullptr;
    UString* mCategory = nullptr;
    IClone* mPrototype = nullptr;
};

using PrototypeHash = _HashMap<FactoryPrototype, UString*>;

class ClassFactory : public HeapOperators {
public:
    ClassFactory();
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;
    ~ClassFactory();

    // A new object cloned from the prototype of the name, or null (reported).
    IClone* Create(UString* name);
    IClone* Create(const wchar_t* name);
    IClone* Create(std::nullptr_t) { return Create(static_cast<UString*>(nullptr)); }
    int Count() const;

    bool AddObject(IClone* prototype);
    bool AddObject(UString* name, IClone* prototype);
    bool AddObject(UString* name, UString* superClass, UString* category, IClone* prototype);
    bool RemoveObject(UString* name);
    bool ReplaceObject(UString* name, IClone* prototype);
    bool Contains(UString* name) const;
    FactoryPrototype* Find(UString* name) const;
    FactoryPrototype* Find(const IBaseInterface* object) const;
    FactoryPrototype* Find(std::nullptr_t) const { return nullptr; }
    FactoryPrototype* operator[](int index) const;

    int ClassList(UString* superClass, ListOfPUStrings* list) const;
    int ClassList(UString* superClass, UString* category, ListOfPUStrings* list) const;
    int FragmentList(UString* category, ListOfPUStrings* list) const;

    static UString* EmptyStr();
    static UString* ObjectStr();
    static UString* FragStr();

    // The text AddObject(IClone*) composed for its last duplicate name.
    static const wchar_t* LastDuplicateText();

private:
    static void Acquire(IClone* prototype, bool initialize);
    // Takes a reference on the prototype, initializing it, and records it.
    void Store(UString* name, UString* superClass, UString* category, IClone* prototype);
    static void Dispose(IClone* prototype);

    PrototypeHash* mPrototypes;
};

}  // namespace VRX::Objects
