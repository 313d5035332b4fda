// Attachments, observers and the weak-pointer attachment.

#include "vrx/objects/Attachments.h"

#include "vrx/objects/UString.h"

namespace VRX::Objects {

// ============================================================ records

Attachment::Attachment(Attachment* next, UString* name, Kind kind, void* data)
    : mNext(next), mKey(reinterpret_cast<uintptr_t>(name) | static_cast<uintptr_t>(kind)), mData(data)
{
}

void Attachment::ReleaseData()
{
    void* data = mData;
    mData = nullptr;
    if (data == nullptr)
        return;
    switch (GetKind()) {
    case kRefCounted:
        static_cast<ARefCounted*>(data)->ReleaseRef();
        break;
    case kIDelete:
        static_cast<IDelete*>(data)->Delete();
        break;
    default:
        break;
    }
}

void Attachment::VoidData(void* data)
{
    if (data != nullptr && data == mData)
        return;
    ReleaseData();
    SetKind(kVoid);
    mData = data;
}

void Attachment::RefCountedData(ARefCounted* data)
{
    if (data != nullptr && static_cast<void*>(data) == mData)
        return;
    if (data != nullptr)
        data->AddRef();
    ReleaseData();
    SetKind(kRefCounted);
    mData = data;
}

void Attachment::IDeleteData(IDelete* data)
{
    if (data != nullptr && static_cast<void*>(data) == mData)
        return;
    ReleaseData();
    SetKind(kIDelete);
    mData = data;
}

// ============================================================ attachable

void AAttachable::AddVoidAttachment(UString* name, void* data)
{
    mAttachments = new Attachment(mAttachments, name, Attachment::kVoid, data);
}

void AAttachable::AddRefCountedAttachment(UString* name, ARefCounted* data)
{
    if (data != nullptr)
        data->AddRef();
    mAttachments = new Attachment(mAttachments, name, Attachment::kRefCounted, data);
}

void AAttachable::AddIDeleteAttachment(UString* name, IDelete* data)
{
    mAttachments = new Attachment(mAttachments, name, Attachment::kIDelete, data);
}

Attachment* AAttachable::GetAttachment(UString* name) const
{
    for (Attachment* a = mAttachments; a != nullptr; a = a->Next())
        if (a->Name() == name)
            return a;
    return nullptr;
}

void* AAttachable::GetAttachmentVoidData(UString* name) const
{
    Attachment* a = GetAttachment(name);
    return a != nullptr ? a->VoidData() : nullptr;
}

ARefCounted* AAttachable::GetAttachmentRefCountedData(UString* name) const
{
    Attachment* a = GetAttachment(name);
    return a != nullptr ? a->RefCountedData() : nullptr;
}

IDelete* AAttachable::GetAttachmentIDeleteData(UString* name) const
{
    Attachment* a = GetAttachment(name);
    return a != nullptr ? a->IDeleteData() : nullptr;
}

bool AAttachable::SetVoidAttachment(UString* name, void* data)
{
    Attachment* a = GetAttachment(name);
    if (a == nullptr || a->GetKind() != Attachment::kVoid)
        return false;
    a->VoidData(data);
    return true;
}

bool AAttachable::SetRefCountedAttachment(UString* name, ARefCounted* data)
{
    Attachment* a = GetAttachment(name);
    if (a == nullptr || a->GetKind() != Attachment::kRefCounted)
        return false;
    if (a->RefCountedData() == data)
        return true;
    a->RefCountedData(data);
    return true;
}

bool AAttachable::SetIDeleteAttachment(UString* name, IDelete* data)
{
    Attachment* a = GetAttachment(name);
    if (a == nullptr || a->GetKind() != Attachment::kIDelete)
        return false;
    if (a->IDeleteData() == data)
        return true;
    a->IDeleteData(data);
    return true;
}

bool AAttachable::RemoveAttachment(UString* name)
{
    Attachment* previous = nullptr;
    for (Attachment* a = mAttachments; a != nullptr; previous = a, a = a->Next()) {
        if (a->Name() != name)
            continue;
        if (previous != nullptr)
            previous->Next(a->Next());
        else
            mAttachments = a->Next();
        a->ReleaseData();
        delete a;
        return true;
    }
    return false;
}

void AAttachable::AddVoidAttachment(AAttachable* object, UString* name, void* data)
{
    if (object != nullptr)
        object->AddVoidAttachment(name, data);
}

void AAttachable::AddRefCountedAttachment(AAttachable* object, UString* name, ARefCounted* data)
{
    if (object != nullptr)
        object->AddRefCountedAttachment(name, data);
}

void AAttachable::AddIDeleteAttachment(AAttachable* object, UString* name, IDelete* data)
{
    if (object != nullptr)
        object->AddIDeleteAttachment(name, data);
}

bool AAttachable::SetVoidAttachment(AAttachable* object, UString* name, void* data)
{
    Attachment* a = object != nullptr ? object->GetAttachment(name) : nullptr;
    if (a == nullptr)
        return false;
    if (a->VoidData() == data)
        return true;
    a->VoidData(data);
    return true;
}

bool AAttachable::SetRefCountedAttachment(AAttachable* object, UString* name, ARefCounted* data)
{
    Attachment* a = object != nullptr ? object->GetAttachment(name) : nullptr;
    if (a == nullptr)
        return false;
    if (a->VoidData() == static_cast<void*>(data))
        return true;
    a->RefCountedData(data);
    return true;
}

bool AAttachable::SetIDeleteAttachment(AAttachable* object, UString* name, IDelete* data)
{
    Attachment* a = object != nullptr ? object->GetAttachment(name) : nullptr;
    if (a == nullptr)
        return false;
    if (a->VoidData() == static_cast<void*>(data))
        return true;
    a->IDeleteData(data);
    return true;
}

void AAttachable::ReleaseAttachments()
{
    while (mAttachments != nullptr) {
        Attachment* a = mAttachments;
        mAttachments = a->Next();
        a->ReleaseData();
        delete a;
    }
}

// ============================================================ observers

void Observable::NotifyObservers(UString* event)
{
    Threads::Lock lock(mMutex);
    for (int i = 0; i < mListeners.Count();) {
        IObserver* listener = mListeners[i];
        listener->ReceiveNotification(event, this);
        // A listener that removed itself moved the next one into its index:
        // stay at the index so that the next listener is not passed over.
        if (i < mListeners.Count() && mListeners[i] == listener)
            ++i;
    }
}

void Observable::AddListener(IObserver* observer)
{
    Threads::Lock lock(mMutex);
    if (mListeners.Contains(observer))
        return;
    mListeners.Append(observer);
}

void Observable::RemoveListener(IObserver* observer)
{
    Threads::Lock lock(mMutex);
    mListeners.Remove(observer);
}

// ============================================================ weak pointers

UString* WeakPtrEvents::PointerDeadEventID()
{
    static UString* id = Intern(L"PointerDeadEventID");
    return id;
}

UString* WeakPtrObjAttachment::InterfaceID()
{
    static UString* id = Intern(L"WeakPtrObjAttachment");
    return id;
}

WeakPtrObjAttachment* WeakPtrObjAttachment::Create(AAttachable* target)
{
    if (target == nullptr)
        return nullptr;
    if (ARefCounted* existing = target->GetAttachmentRefCountedData(InterfaceID()))
        return static_cast<WeakPtrObjAttachment*>(existing);
    return new WeakPtrObjAttachment(target);
}

WeakPtrObjAttachment::WeakPtrObjAttachment(AAttachable* target) : mCount(nullptr)
{
    target->AddRefCountedAttachment(InterfaceID(), this);
    mCount = new WeakPtrCount;
    mCount->AddRef();
}

WeakPtrObjAttachment::~WeakPtrObjAttachment()
{
    mCount->ReleaseRef();
}

IBaseInterface* WeakPtrObjAttachment::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : ARefCounted::GetInterface(name);
}

UString* WeakPtrObjAttachment::ClassName() const { return InterfaceID(); }

int WeakPtrObjAttachment::ReleaseRef()
{
    const int before = RefCount();
    // A weak pointer lets go of its count reference first, so then the
    // attachment holds exactly one more reference than the count.
    if (!(before > 1 && before - 1 >= mCount->RefCount()))
        NotifyObservers(WeakPtrEvents::PointerDeadEventID());
    return ARefCounted::ReleaseRef();
}

}  // namespace VRX::Objects
