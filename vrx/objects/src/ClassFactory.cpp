// The class factory: prototypes by interned name, cloned on demand.

#include "vrx/objects/ClassFactory.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

namespace {

std::wstring& DuplicateText() {
    static std::wstring text;
    return text;
}

}  // namespace

ClassFactory::ClassFactory() : mPrototypes(new PrototypeHash(41)) {}

ClassFactory::~ClassFactory() {
    PrototypeHash::Iterator it = mPrototypes->GetIterator();
    while (it.Next()) {
        FactoryPrototype& record = it.Current()->mValue;
        IClone* prototype = record.mPrototype;
        record.mPrototype = nullptr;
        Dispose(prototype);
    }
    delete mPrototypes;
}

UString* ClassFactory::EmptyStr() {
    static UString* s = Intern(L"");
    return s;
}
UString* ClassFactory::ObjectStr() {
    static UString* s = Intern(L"Object");
    return s;
}
UString* ClassFactory::FragStr() {
    static UString* s = Intern(L"ShadeFragment");
    return s;
}

const wchar_t* ClassFactory::LastDuplicateText() { return DuplicateText().c_str(); }

// A reference-counted prototype is held by one reference of the factory; any
// other prototype belongs to the factory outright.
void ClassFactory::Acquire(IClone* prototype, bool initialize) {
    if (initialize) {
        if (auto* once = dynamic_cast<IOneTimeInitialize*>(prototype)) once->InitializeOnce();
    }
    if (auto* counted = dynamic_cast<ARefCounted*>(prototype)) counted->AddRef();
}

void ClassFactory::Dispose(IClone* prototype) {
    if (!prototype) return;
    if (auto* counted = dynamic_cast<ARefCounted*>(prototype))
        counted->ReleaseRef();
    else
        delete prototype;
}

IClone* ClassFactory::Create(UString* name) {
    if (!name) {
        ObjModel::Error(L"Class does not exist in class factory : ");
        return nullptr;
    }
    if (FactoryPrototype* record = Find(name)) {
        if (record->mPrototype) return record->mPrototype->Clone();
    }
    ObjModel::Error(L"Class does not exist in class factory : ", name->Text());
    return nullptr;
}

IClone* ClassFactory::Create(const wchar_t* name) { return Create(Intern(name)); }

int ClassFactory::Count() const { return mPrototypes->Count(); }

void ClassFactory::Store(UString* name, UString* superClass, UString* category, IClone* prototype) {
    Acquire(prototype, true);
    FactoryPrototype record;
    record.mName = name;
    record.mSuperClass = superClass;
    record.mCategory = category;
    record.mPrototype = prototype;
    mPrototypes->Add(name, record);
}

bool ClassFactory::AddObject(IClone* prototype) {
    if (!prototype) return false;
    UString* name = nullptr;
    UString* superClass = nullptr;
    if (auto* plugIn = dynamic_cast<IPlugInObject*>(prototype)) {
        name = plugIn->Name();
        superClass = plugIn->SuperClass();
    } else if (auto* named = dynamic_cast<IUniqueName*>(prototype)) {
        name = named->Name();
        superClass = ObjectStr();
    } else {
        ObjModel::Warning(L"The object does not support IUniqueName, please call AddObject(UString*, IClone* )");
        return false;
    }
    UString* category = nullptr;
    if (auto* categorized = dynamic_cast<ICategory*>(prototype)) category = categorized->Category();
    if (Contains(name)) {
        // Composed for diagnostics; the duplicate is not reported.
        DuplicateText() = std::wstring(L"Already loaded factory object named ") + (name ? name->Text() : L"");
        return false;
    }
    Store(name, superClass, category, prototype);
    return true;
}

bool ClassFactory::AddObject(UString* name, IClone* prototype) {
    return AddObject(name, ObjectStr(), EmptyStr(), prototype);
}

bool ClassFactory::AddObject(UString* name, UString* superClass, UString* category, IClone* prototype) {
    if (!prototype) {
        ObjModel::Error(L"must be clonable");
        return false;
    }
    if (name && Contains(name)) return false;
    Store(name, superClass, category, prototype);
    return true;
}

bool ClassFactory::RemoveObject(UString* name) {
    if (!name) return false;
    FactoryPrototype* record = Find(name);
    if (!record) return false;
    IClone* prototype = record->mPrototype;
    record->mPrototype = nullptr;
    mPrototypes->Remove(name);
    // Disposed after the entry is gone: a prototype's destructor may use the factory.
    Dispose(prototype);
    return true;
}

bool ClassFactory::ReplaceObject(UString* name, IClone* prototype) {
    if (!name || !prototype) return false;
    if (FactoryPrototype* record = Find(name)) {
        if (record->mPrototype == prototype) return true;
        IClone* old = record->mPrototype;
        Acquire(prototype, false);
        record->mPrototype = prototype;
        Dispose(old);
        return true;
    }
    AddObject(name, ObjectStr(), EmptyStr(), prototype);
    return false;
}

bool ClassFactory::Contains(UString* name) const { return Find(name) != nullptr; }

FactoryPrototype* ClassFactory::Find(UString* name) const { return mPrototypes->Find(name); }

FactoryPrototype* ClassFactory::Find(const IBaseInterface* object) const {
    if (!object) return nullptr;
    UString* className = object->ClassName();
    if (!className) return nullptr;
    PrototypeHash::Iterator it = mPrototypes->GetIterator();
    while (it.Next()) {
        FactoryPrototype& record = it.Current()->mValue;
        auto* base = dynamic_cast<IBaseInterface*>(record.mPrototype);
        if (base && base->ClassName() == className) return &record;
    }
    return nullptr;
}

FactoryPrototype* ClassFactory::operator[](int index) const {
    PrototypeHash::Entry* e = mPrototypes->At(index);
    return e ? &e->mValue : nullptr;
}

int ClassFactory::ClassList(UString* superClass, ListOfPUStrings* list) const {
    return ClassList(superClass, nullptr, list);
}

int ClassFactory::ClassList(UString* superClass, UString* category, ListOfPUStrings* list) const {
    if (!list) return 0;
    list->Clear();
    if (!superClass) return 0;
    PrototypeHash::Iterator it = mPrototypes->GetIterator();
    while (it.Next()) {
        const FactoryPrototype& record = it.Current()->mValue;
        if (record.mSuperClass != superClass) continue;
        if (category && record.mCategory != category) continue;
        list->Append(record.mName);
    }
    return list->Count();
}

int ClassFactory::FragmentList(UString* category, ListOfPUStrings* list) const {
    return ClassList(FragStr(), category, list);
}

// ---------------------------------------------------------------------------
// IClone::FactoryName

UString* IClone::FactoryName() const {
    const auto* base = dynamic_cast<const IBaseInterface*>(this);
    UString* name = nullptr;
    if (base) {
        name = base->ClassName();
    } else {
        const char* raw = typeid(*this).name();
        int status = 0;
        char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        const char* text = (status == 0 && demangled) ? demangled : raw;
        const char* colon = std::strrchr(text, ':');
        const char* bare = colon ? colon + 1 : text;
        const size_t capacity = std::strlen(bare) + 1;
        wchar_t* wide = new wchar_t[capacity];
        size_t converted = 0;
        if (VRX::OS::mbstowcs(&converted, wide, capacity, bare, capacity) == 0) name = Intern(wide);
        delete[] wide;
        std::free(demangled);
    }
    ClassFactory* factory = ObjModel::Factory();
    if (name && factory->Contains(name)) return name;
    if (base) {
        if (FactoryPrototype* record = factory->Find(base)) return record->mName;
    }
    return nullptr;
}

}  // namespace VRX::Objects
