#pragma once
// Attachments, observers and weak pointers.
//
// AAttachable gives an object a list of attachments keyed by interned name,
// each holding a reference-counted object, a self-deleting object or a raw
// pointer, released when the object dies. Observable and IObserver deliver
// named events to listeners. WeakPtr is built from both: it hangs one
// WeakPtrObjAttachment on the target and hears "PointerDeadEventID" when the
// target dies.

#include <cstdint>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/Threads.h"

namespace VRX::Objects {

class ARefCounted;
class IDelete;
class UString;

// One attachment record. The key word holds the interned name with the kind
// of the record in its two low bits.
class Attachment : public HeapOperators {
public:
    enum Kind { kFilling = 0, kRefCounted = 1, kIDelete = 2, kVoid = 3 };

    Attachment(Attachment* next, UString* name, Kind kind, void* data);

    Attachment* Next() const { return mNext; }
    void Next(Attachment* next) { mNext = next; }
    UString* Name() const { return reinterpret_cast<UString*>(mKey & ~static_cast<uintptr_t>(3)); }
    Kind GetKind() const { return static_cast<Kind>(mKey & 3); }

    void* VoidData() const { return mData; }
    ARefCounted* RefCountedData() const { return static_cast<ARefCounted*>(mData); }
    IDelete* IDeleteData() const { return static_cast<IDelete*>(mData); }
    // Replace the data (and the kind): the old data is released according to
    // its kind, unless the new data is the data held.
    void VoidData(void* data);
    void RefCountedData(ARefCounted* data);
    void IDeleteData(IDelete* data);

    // Releases the data according to the kind (reference, Delete(), nothing)
    // and clears the data pointer.
    void ReleaseData();

private:
    void SetKind(Kind kind) { mKey = (mKey & ~static_cast<uintptr_t>(3)) | static_cast<uintptr_t>(kind); }

    Attachment* mNext;
    uintptr_t mKey;
    void* mData;
};

class AAttachable {
public:
    AAttachable() : mAttachments(nullptr) {}
    // Attachments belong to one object: a copy starts without any.
    AAttachable(const AAttachable&) : mAttachments(nullptr) {}
    AAttachable& operator=(const AAttachable&) { return *this; }
    ~AAttachable() { ReleaseAttachments(); }

    Attachment* Attachments() const { return mAttachments; }
    Attachment* Attachments(Attachment* head)
    {
        mAttachments = head;
        return mAttachments;
    }

    // Adding never looks for an existing record: the newest hides the older.
    void AddVoidAttachment(UString* name, void* data);
    void AddRefCountedAttachment(UString* name, ARefCounted* data);
    void AddIDeleteAttachment(UString* name, IDelete* data);

    Attachment* GetAttachment(UString* name) const;
    void* GetAttachmentVoidData(UString* name) const;
    ARefCounted* GetAttachmentRefCountedData(UString* name) const;
    IDelete* GetAttachmentIDeleteData(UString* name) const;

    // Replace the data of the first record of the name when it has the same
    // kind; false when there is no such record or it has another kind.
    bool SetVoidAttachment(UString* name, void* data);
    bool SetRefCountedAttachment(UString* name, ARefCounted* data);
    bool SetIDeleteAttachment(UString* name, IDelete* data);

    bool RemoveAttachment(UString* name);

    static void AddVoidAttachment(AAttachable* object, UString* name, void* data);
    static void AddRefCountedAttachment(AAttachable* object, UString* name, ARefCounted* data);
    static void AddIDeleteAttachment(AAttachable* object, UString* name, IDelete* data);
    // Replace the data of the first record of the name whatever its kind,
    // converting the record to the kind of the call; false for a null object
    // or a missing record.
    static bool SetVoidAttachment(AAttachable* object, UString* name, void* data);
    static bool SetRefCountedAttachment(AAttachable* object, UString* name, ARefCounted* data);
    static bool SetIDeleteAttachment(AAttachable* object, UString* name, IDelete* data);

    // Releases every record's data and frees the records.
    void ReleaseAttachments();

private:
    Attachment* mAttachments;
};

class Observable;

class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void ReceiveNotification(UString* event, Observable* source) = 0;
};

// Listeners receive events in the order they were added. The list does not
// own its listeners; a recursive mutex serialises it, held during the whole
// of NotifyObservers so that a listener may add or remove listeners.
class Observable {
public:
    Observable() = default;
    // Listeners belong to one object: a copy starts without any.
    Observable(const Observable&) : mListeners(), mMutex() {}
    Observable& operator=(const Observable&) { return *this; }
    virtual ~Observable() = default;

    virtual void NotifyObservers(UString* event);
    virtual void AddListener(IObserver* observer);
    virtual void RemoveListener(IObserver* observer);
    int ListenerCount() const { return mListeners.Count(); }

protected:
    _ArrayList<IObserver*, NoLifetime> mListeners;
    Threads::Mutex mMutex;
};

struct WeakPtrEvents {
    // The interned event name "PointerDeadEventID".
    static UString* PointerDeadEventID();
};

// Reference count of a target's weak-pointer attachment: 1 (held by the
// attachment) plus one per weak pointer that uses it.
class WeakPtrCount : public ARefCounted, public NetObjectCountImpl<WeakPtrCount> {
public:
    virtual int CurObjectCount() const { return mNetObjectCount; }
};

// The record a target carries for its weak pointers; it tells them when the
// target dies.
class WeakPtrObjAttachment : public ARefCounted,
                             public NetObjectCountImpl<WeakPtrObjAttachment>,
                             public Observable {
public:
    // The target's attachment, made and attached on first use.
    static WeakPtrObjAttachment* Create(AAttachable* target);
    static UString* InterfaceID();

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    // A release that is not a weak pointer letting go (the target dying, or
    // the last reference) first sends "PointerDeadEventID" to the listeners.
    int ReleaseRef() override;
    virtual int CurObjectCount() const { return mNetObjectCount; }

    WeakPtrCount* Count() const { return mCount; }

private:
    explicit WeakPtrObjAttachment(AAttachable* target);
    ~WeakPtrObjAttachment() override;

    WeakPtrCount* mCount;
};

// A pointer that does not keep its target alive. When the target dies the
// weak pointer passes "PointerDeadEventID" to its own listeners and keeps its
// pointer until it is reset; IsValid() tells whether the target still lives.
template <class T>
class WeakPtr : public Observable, public IObserver {
public:
    WeakPtr() : mTarget(nullptr), mAttachment(nullptr) {}
    WeakPtr(T* target) : WeakPtr() { Acquire(target); }
    WeakPtr(const WeakPtr& other) : Observable(), IObserver(), mTarget(nullptr), mAttachment(nullptr)
    {
        Acquire(other.mTarget);
    }
    ~WeakPtr() override { Reset(); }

    WeakPtr& operator=(T* target)
    {
        if (target != mTarget || target == nullptr) {
            Reset();
            Acquire(target);
        }
        return *this;
    }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (this != &other)
            *this = other.mTarget;
        return *this;
    }

    T* Get() const { return mTarget; }
    T* operator->() const { return mTarget; }
    WeakPtrObjAttachment* Attachment() const { return mAttachment; }
    // True while the target lives: its attachment still holds the target's
    // reference besides those of the weak pointers.
    bool IsValid() const
    {
        return mAttachment != nullptr && mAttachment->RefCount() >= mAttachment->Count()->RefCount();
    }

    void Reset()
    {
        if (mTarget == nullptr)
            return;
        WeakPtrObjAttachment* attachment = mAttachment;
        mTarget = nullptr;
        mAttachment = nullptr;
        attachment->RemoveListener(this);
        attachment->Count()->ReleaseRef();
        attachment->ReleaseRef();
    }

    void ReceiveNotification(UString* event, Observable*) override
    {
        if (event == WeakPtrEvents::PointerDeadEventID())
            NotifyObservers(event);
    }

private:
    void Acquire(T* target)
    {
        if (target == nullptr)
            return;
        WeakPtrObjAttachment* attachment = WeakPtrObjAttachment::Create(static_cast<AAttachable*>(target));
        attachment->AddRef();
        attachment->Count()->AddRef();
        attachment->AddListener(this);
        mTarget = target;
        mAttachment = attachment;
    }

    T* mTarget;
    WeakPtrObjAttachment* mAttachment;
};

}  // namespace VRX::Objects
