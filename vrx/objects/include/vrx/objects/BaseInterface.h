#pragma once
// Root interface, intrusive reference counting, live-object counters and the
// small capability interfaces of the graphics object model.
//
// Identity is the pointer of an interned string (UString): two names are equal
// exactly when their pointers are equal; text is never compared.

#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {

class UString;

// Root of every interface. GetInterface answers the object seen as the named
// interface, or null; ClassName answers the interned name of the class.
class IBaseInterface {
public:
    virtual ~IBaseInterface() = default;
    virtual IBaseInterface* GetInterface(UString* name) = 0;
    virtual UString* ClassName() const { return nullptr; }
};

// End of every GetInterface chain: the root answers nothing.
inline IBaseInterface* IBaseInterface::GetInterface(UString*) { return nullptr; }

// Per-class live-object counter. A counted class derives from
// NetObjectCountImpl<itself> and answers CurObjectCount() with mNetObjectCount.
// The counter is a diagnostic, kept with relaxed atomic operations because
// counted objects are made and destroyed on several threads at once.
template <class T>
class NetObjectCountImpl {
public:
    NetObjectCountImpl() { IncreaseNetObjectCount(); }
    NetObjectCountImpl(const NetObjectCountImpl&) { IncreaseNetObjectCount(); }
    NetObjectCountImpl& operator=(const NetObjectCountImpl&) { return *this; }
    ~NetObjectCountImpl() { DecreaseNetObjectCount(); }
    static int NetObjectCount() { return __atomic_load_n(&mNetObjectCount, __ATOMIC_RELAXED); }
    static void IncreaseNetObjectCount() { __atomic_fetch_add(&mNetObjectCount, 1, __ATOMIC_RELAXED); }
    static void DecreaseNetObjectCount() { __atomic_fetch_sub(&mNetObjectCount, 1, __ATOMIC_RELAXED); }
    static inline int mNetObjectCount = 0;
};

// Intrusive atomic reference count. A new object has count 0; its creator takes
// the first reference. The release that drops the count from 1 calls Delete().
class ARefCounted : public HeapOperators, public IBaseInterface {
public:
    ARefCounted() : mRefCount(0) {}
    // A copy is a new object: it starts without references.
    ARefCounted(const ARefCounted&) : HeapOperators(), IBaseInterface(), mRefCount(0) {}
    ARefCounted& operator=(const ARefCounted&) { return *this; }
    ~ARefCounted() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;

    // Runs the deleting destructor of the object.
    virtual void Delete();
    virtual int AddRef();
    virtual int ReleaseRef();
    virtual int RefCount() const;
    virtual void RefCount(int count);

    static UString* InterfaceID();
    // Delete() for a pointer that may be null (null does nothing).
    static void DeleteObject(ARefCounted* object) {
        if (object) object->Delete();
    }

protected:
    int mRefCount;
};

// Owning pointer over a reference-counted object: copies add a reference,
// reset and destruction release it. It never deletes directly.
template <class T, class P = T*>
class AutoPtr {
public:
    AutoPtr() : mPtr(nullptr) {}
    AutoPtr(P p) : mPtr(p) {
        if (mPtr) mPtr->AddRef();
    }
    AutoPtr(const AutoPtr& other) : mPtr(other.mPtr) {
        if (mPtr) mPtr->AddRef();
    }
    AutoPtr(AutoPtr&& other) noexcept : mPtr(other.mPtr) { other.mPtr = nullptr; }
    ~AutoPtr() { Reset(); }

    AutoPtr& operator=(const AutoPtr& other) { return *this = other.mPtr; }
    AutoPtr& operator=(AutoPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            mPtr = other.mPtr;
            other.mPtr = nullptr;
        }
        return *this;
    }
    AutoPtr& operator=(P p) {
        if (p) p->AddRef();
        P old = mPtr;
        mPtr = p;
        if (old) old->ReleaseRef();
        return *this;
    }
    void Reset() {
        P old = mPtr;
        mPtr = nullptr;
        if (old) old->ReleaseRef();
    }
    // Takes over a reference the caller already holds (no AddRef).
    void Attach(P p) {
        Reset();
        mPtr = p;
    }
    // Gives up the held reference to the caller (no ReleaseRef).
    P Detach() {
        P p = mPtr;
        mPtr = nullptr;
        return p;
    }
    P Get() const { return mPtr; }
    P operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    operator P() const { return mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

private:
    P mPtr;
};

// Comparison by value with another object of the same class.
template <class T>
class IValueEquals {
public:
    virtual ~IValueEquals() = default;
    virtual bool ValueEquals(T* other) const = 0;
};

// Frees the device-side resources an object holds, keeping the object.
class IDisposeResource {
public:
    virtual ~IDisposeResource() = default;
    virtual bool DisposeResource() = 0;
};

// Prototype cloning: Clone returns a new object of the same class.
class IClone {
public:
    virtual ~IClone() = default;
    virtual IClone* Clone() const = 0;
    // The name under which the object's class is registered in the class
    // factory, or null. Starts the object model implicitly when needed.
    UString* FactoryName() const;
};

// Self-deletion.
class IDelete : public HeapOperators {
public:
    virtual ~IDelete() = default;
    virtual void Delete() { delete this; }
};

// An object with an interned name.
class IUniqueName {
public:
    virtual ~IUniqueName() = default;
    virtual UString* Name() const = 0;
    virtual void Name(UString* name) = 0;
};

class AUniqueName : public IUniqueName {
public:
    AUniqueName() : mName(nullptr) {}
    explicit AUniqueName(UString* name) : mName(name) {}
    UString* Name() const override { return mName; }
    void Name(UString* name) override { mName = name; }

protected:
    UString* mName;
};

// A named prototype that a plug-in registers; the class factory files it under
// its super class.
class IPlugInObject : public AUniqueName, public IClone {
public:
    IPlugInObject() = default;
    explicit IPlugInObject(UString* name) : AUniqueName(name) {}
    virtual UString* SuperClass() const = 0;
};

// A finer grouping of prototypes than the super class.
class ICategory {
public:
    virtual ~ICategory() = default;
    virtual UString* Category() const = 0;
    virtual void Category(UString* category) = 0;
};

// Called once by the class factory when the prototype is registered.
class IOneTimeInitialize {
public:
    virtual ~IOneTimeInitialize() = default;
    virtual void InitializeOnce() = 0;
};

// Process-wide unique ids.
class IUid {
public:
    virtual ~IUid() = default;
    virtual unsigned int Uid() const = 0;
};

class AUid : public IUid {
public:
    AUid();
    AUid(const AUid&);
    AUid& operator=(const AUid&) { return *this; }
    unsigned int Uid() const override { return mUid; }

protected:
    unsigned int mUid;
};

}  // namespace VRX::Objects
