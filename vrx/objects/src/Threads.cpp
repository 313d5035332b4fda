// Mutexes, named locks, the named-mutex cache and mutex pools.

#include "vrx/objects/Threads.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

#include <oneapi/tbb/info.h>

#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects::Threads {

namespace {

// Reports a failed POSIX call with the system's text for the error as details.
void ReportPosixFailure(const wchar_t* message, int error) {
    wchar_t details[128];
    std::swprintf(details, sizeof details / sizeof details[0], L"%s", std::strerror(error));
    ObjModel::Error(message, details);
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface names

UString* AMutex::InterfaceID() {
    static UString* id = Intern(L"AMutex");
    return id;
}
IBaseInterface* AMutex::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseInterface::GetInterface(name);
}
UString* AMutex::ClassName() const { return InterfaceID(); }

UString* Mutex::InterfaceID() {
    static UString* id = Intern(L"Mutex");
    return id;
}
IBaseInterface* Mutex::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AMutex::GetInterface(name);
}
UString* Mutex::ClassName() const { return InterfaceID(); }

UString* SpinMutex::InterfaceID() {
    static UString* id = Intern(L"SpinMutex");
    return id;
}
IBaseInterface* SpinMutex::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AMutex::GetInterface(name);
}
UString* SpinMutex::ClassName() const { return InterfaceID(); }

UString* ReadWriteSpinMutex::InterfaceID() {
    static UString* id = Intern(L"ReadWriteSpinMutex");
    return id;
}
IBaseInterface* ReadWriteSpinMutex::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return AMutex::GetInterface(name);
}
UString* ReadWriteSpinMutex::ClassName() const { return InterfaceID(); }

// ---------------------------------------------------------------------------
// Mutex

Mutex::Mutex() : mValid(false) {
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc != 0) {
        ReportPosixFailure(L"recursive_mutex: pthread_mutexattr_init failed", rc);
        return;
    }
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    rc = pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        ReportPosixFailure(L"recursive_mutex: pthread_mutex_init failed", rc);
        return;
    }
    mValid = true;
}

Mutex::~Mutex() {
    if (mValid) pthread_mutex_destroy(&mMutex);
}

bool Mutex::lock() {
    if (!mValid) {
        ReportPosixFailure(L"recursive_mutex: pthread_mutex_lock failed", EINVAL);
        return false;
    }
    const int rc = pthread_mutex_lock(&mMutex);
    if (rc != 0) {
        ReportPosixFailure(L"recursive_mutex: pthread_mutex_lock failed", rc);
        return false;
    }
    return true;
}

bool Mutex::try_lock() { return mValid && pthread_mutex_trylock(&mMutex) == 0; }

void Mutex::unlock() {
    if (mValid) pthread_mutex_unlock(&mMutex);
}

// ---------------------------------------------------------------------------
// MutexCache

MutexCache::MutexCache() : mTable(41), mRecycle(true), mFreeList(4) {}

MutexCache::~MutexCache() {
    SpinLock guard(mGuard);
    // Mutexes still bound to a name belong to their named locks' users now.
    mTable.Clear();
    for (int i = mFreeList.Count() - 1; i >= 0; --i) delete mFreeList[i];
    while (mFreeList.Count() > 0) mFreeList.RemoveAt(mFreeList.Count() - 1);
}

template <class M>
bool MutexCache::Acquire(UString* name, M** out) {
    SpinLock guard(mGuard);
    *out = nullptr;
    CacheValue* value = mTable.Find(name);
    if (!value) {
        AMutex* mutex = nullptr;
        if (mRecycle) {
            for (int i = 0; i < mFreeList.Count(); ++i) {
                if (mFreeList[i]->GetInterface(M::InterfaceID())) {
                    mutex = mFreeList[i];
                    mFreeList.RemoveAt(i);
                    break;
                }
            }
        }
        if (!mutex) mutex = new M;
        CacheValue fresh;
        fresh.mMutex = mutex;
        fresh.mUseCount = 0;
        value = mTable.Add(name, fresh);
        if (!value) {
            delete mutex;
            return false;
        }
    }
    if (!value->mMutex) return false;
    // A name is used with one kind of mutex only: binding it with the other
    // kind fails rather than hand out a lock of nothing.
    M* typed = static_cast<M*>(value->mMutex->GetInterface(M::InterfaceID()));
    if (!typed) return false;
    *out = typed;
    ++value->mUseCount;
    return true;
}

template bool MutexCache::Acquire<Mutex>(UString*, Mutex**);
template bool MutexCache::Acquire<SpinMutex>(UString*, SpinMutex**);

bool MutexCache::Release(UString* name) {
    SpinLock guard(mGuard);
    if (!name) return false;
    CacheValue* value = mTable.Find(name);
    if (!value) return false;
    if (--value->mUseCount != 0) return true;
    AMutex* mutex = value->mMutex;
    if (mRecycle && mFreeList.Count() < mFreeList.Capacity() - 1) {
        mFreeList.Append(mutex);
    } else {
        delete mutex;
        value->mMutex = nullptr;
    }
    return mTable.Remove(name);
}

bool MutexCache::RecycleFreeMutex(AMutex* mutex) {
    SpinLock guard(mGuard);
    if (!mRecycle || mFreeList.Count() >= mFreeList.Capacity() - 1) return false;
    return mFreeList.Append(mutex);
}

void MutexCache::DestroyFreeList() {
    SpinLock guard(mGuard);
    for (int i = mFreeList.Count() - 1; i >= 0; --i) delete mFreeList[i];
    while (mFreeList.Count() > 0) mFreeList.RemoveAt(mFreeList.Count() - 1);
}

int MutexCache::UseCount(UString* name) {
    SpinLock guard(mGuard);
    CacheValue* value = mTable.Find(name);
    return value ? value->mUseCount : -1;
}

int MutexCache::BoundCount() {
    SpinLock guard(mGuard);
    return mTable.Count();
}

// ---------------------------------------------------------------------------
// NamedLock

template <class L>
bool NamedLock<L>::Acquire() {
    if (mHeld) return true;
    if (!mName) return true;
    MutexCache* cache = ObjModel::mpMutexCache;
    if (!cache) return false;
    MutexType* mutex = nullptr;
    if (!cache->Acquire(mName, &mutex)) return false;
    if (!mLock.Acquire(*mutex)) {
        cache->Release(mName);
        return false;
    }
    mHeld = true;
    return true;
}

template <class L>
void NamedLock<L>::Release() {
    if (!mHeld) return;
    mLock.Release();
    if (MutexCache* cache = ObjModel::mpMutexCache) cache->Release(mName);
    mHeld = false;
}

template class NamedLock<Lock>;
template class NamedLock<SpinLock>;

// ---------------------------------------------------------------------------
// Pools

int DefaultConcurrency() { return tbb::info::default_concurrency(); }

}  // namespace VRX::Objects::Threads
