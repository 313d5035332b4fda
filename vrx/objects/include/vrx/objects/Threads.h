#pragma once
// Locks and atomics of the graphics object model: a recursive mutex, a spin
// mutex and a reader-writer spin mutex under one abstract base, their scoped
// locks, named locks over a process-wide cache of named mutexes, mutex pools
// that map object addresses to a fixed set of mutexes, and Atomic counters.

#include <pthread.h>

#include <oneapi/tbb/spin_mutex.h>
#include <oneapi/tbb/spin_rw_mutex.h>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {
namespace Threads {

// Abstract base of the three mutex kinds; counts live mutexes of every kind.
class AMutex : public HeapOperators, public IBaseInterface, public NetObjectCountImpl<AMutex> {
public:
    AMutex() = default;
    AMutex(const AMutex&) = delete;
    AMutex& operator=(const AMutex&) = delete;
    ~AMutex() override = default;
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
};

// Recursive mutex over a recursive POSIX mutex: the owning thread may lock it
// again. Failures of the POSIX calls are reported through ObjModel::Error.
class Mutex : public AMutex {
public:
    Mutex();
    ~Mutex() override;
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    bool lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t mMutex;
    bool mValid;
};

// One-byte spin mutex (Threading Building Blocks): compare-and-exchange with a
// short pause back-off, then yielding.
class SpinMutex : public AMutex {
public:
    SpinMutex() = default;
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    void lock() { mMutex.lock(); }
    bool try_lock() { return mMutex.try_lock(); }
    void unlock() { mMutex.unlock(); }
    tbb::spin_mutex& Native() { return mMutex; }

private:
    tbb::spin_mutex mMutex;
};

// Reader-writer spin mutex (Threading Building Blocks).
class ReadWriteSpinMutex : public AMutex {
public:
    ReadWriteSpinMutex() = default;
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    void lock_shared() { mMutex.lock_shared(); }
    void unlock_shared() { mMutex.unlock_shared(); }
    tbb::spin_rw_mutex& Native() { return mMutex; }

private:
    tbb::spin_rw_mutex mMutex;
};

// Scoped lock of a recursive Mutex.
class Lock {
public:
    using MutexType = Threads::Mutex;
    Lock() : mMutex(nullptr) {}
    explicit Lock(Threads::Mutex& m) : mMutex(nullptr) { Acquire(m); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { Release(); }
    bool Acquire(Threads::Mutex& m) {
        Release();
        if (!m.lock()) return false;
        mMutex = &m;
        return true;
    }
    void Release() {
        if (mMutex) {
            mMutex->unlock();
            mMutex = nullptr;
        }
    }
    Threads::Mutex* Held() const { return mMutex; }

private:
    Threads::Mutex* mMutex;
};

// Scoped lock of a SpinMutex.
class SpinLock {
public:
    using MutexType = SpinMutex;
    SpinLock() : mMutex(nullptr) {}
    explicit SpinLock(SpinMutex& m) : mMutex(nullptr) { Acquire(m); }
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;
    ~SpinLock() { Release(); }
    bool Acquire(SpinMutex& m) {
        Release();
        m.lock();
        mMutex = &m;
        return true;
    }
    void Release() {
        if (mMutex) {
            mMutex->unlock();
            mMutex = nullptr;
        }
    }
    SpinMutex* Held() const { return mMutex; }

private:
    SpinMutex* mMutex;
};

// Shared (reader) and exclusive (writer) scopes of a ReadWriteSpinMutex.
class ReadLock {
public:
    explicit ReadLock(ReadWriteSpinMutex& m) : mMutex(m) { mMutex.lock_shared(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    ~ReadLock() { mMutex.unlock_shared(); }

private:
    ReadWriteSpinMutex& mMutex;
};

class WriteLock {
public:
    explicit WriteLock(ReadWriteSpinMutex& m) : mMutex(m) { mMutex.lock(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() { mMutex.unlock(); }

private:
    ReadWriteSpinMutex& mMutex;
};

// The mutex bound to a name and the number of named locks using it.
struct CacheValue {
    AMutex* mMutex = nullptr;
    int mUseCount = 0;
};

// Process-wide binding of interned names to mutexes, kept while some named
// lock of the name is held. Released mutexes are kept for reuse (up to three).
class MutexCache : public HeapOperators {
public:
    MutexCache();
    MutexCache(const MutexCache&) = delete;
    MutexCache& operator=(const MutexCache&) = delete;
    ~MutexCache();

    // Binds the name (creating or reusing a mutex of kind M when unbound) and
    // counts one more user. False, with *out null and nothing counted, when
    // the name is bound to a mutex of the other kind.
    template <class M>
    bool Acquire(UString* name, M** out);
    bool Release(UString* name);
    bool RecycleFreeMutex(AMutex* mutex);
    void DestroyFreeList();

    bool Recycle() const { return mRecycle; }
    void Recycle(bool on) { mRecycle = on; }
    int FreeCount() const { return mFreeList.Count(); }
    // Use count of the name's binding, or -1 when unbound.
    int UseCount(UString* name);
    int BoundCount();

private:
    _HashMap<CacheValue, UString*> mTable;
    SpinMutex mGuard;
    bool mRecycle;
    _UnorderedList<AMutex*, NoLifetime> mFreeList;
};

extern template bool MutexCache::Acquire<Mutex>(UString*, Mutex**);
extern template bool MutexCache::Acquire<SpinMutex>(UString*, SpinMutex**);

// A lock of the mutex bound to an interned name. L is Lock or SpinLock.
template <class L>
class NamedLock {
public:
    using MutexType = typename L::MutexType;

    explicit NamedLock(UString* name = nullptr) : mName(name), mHeld(false) {
        if (mName) Acquire();
    }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock() { Release(); }

    // True when held afterwards, or when there is no name (nothing locked).
    // False when the object model has no mutex cache, or the name is bound
    // to a mutex of the other kind.
    bool Acquire();
    void Release();
    bool Reset(UString* name) {
        Release();
        mName = name;
        return Acquire();
    }
    bool IsHeld() const { return mHeld; }
    UString* Name() const { return mName; }

private:
    L mLock;
    UString* mName;
    bool mHeld;
};

extern template class NamedLock<Lock>;
extern template class NamedLock<SpinLock>;

// A fixed set of mutexes shared by any number of objects, chosen by address.
template <class M>
class MutexPool : public HeapOperators {
public:
    static constexpr float kDefaultFactor = 3.468721f;

    explicit MutexPool(float factor = kDefaultFactor);
    MutexPool(const MutexPool&) = delete;
    MutexPool& operator=(const MutexPool&) = delete;
    ~MutexPool() { delete[] mMutexes; }

    M& Mutex(const void* address) {
        const unsigned long a = reinterpret_cast<unsigned long>(address);
        const unsigned long rotated = (a >> 16) | (a << 48);
        return mMutexes[rotated % static_cast<unsigned long>(mSize)];
    }
    int Size() const { return mSize; }
    // Pool size for a hardware thread count: int(threads * factor), made odd.
    static int PoolSize(int hardwareThreads, float factor) {
        return static_cast<int>(static_cast<float>(hardwareThreads) * factor) | 1;
    }

private:
    M* mMutexes;
    int mSize;
};

int DefaultConcurrency();

template <class M>
MutexPool<M>::MutexPool(float factor) : mMutexes(nullptr), mSize(PoolSize(DefaultConcurrency(), factor)) {
    mMutexes = new M[static_cast<unsigned long>(mSize)];
}

}  // namespace Threads

// Integer counter whose operations are single sequentially consistent atomic
// instructions (except the plain read).
template <class T>
class Atomic {
public:
    Atomic() { Swap(T(0)); }
    Atomic(T v) { Swap(v); }
    Atomic(const Atomic& other) { Swap(other.Read()); }
    Atomic& operator=(const Atomic& other) {
        Swap(other.Read());
        return *this;
    }
    T operator=(T v) {
        Swap(v);
        return v;
    }
    operator T() const { return Read(); }

    T Increment() { return __atomic_add_fetch(&mValue, T(1), __ATOMIC_SEQ_CST); }
    T operator++() { return Increment(); }
    T operator++(int) { return FetchAndIncrement(); }
    T FetchAndIncrement() { return __atomic_fetch_add(&mValue, T(1), __ATOMIC_SEQ_CST); }
    T Decrement() { return __atomic_sub_fetch(&mValue, T(1), __ATOMIC_SEQ_CST); }
    T operator--() { return Decrement(); }
    T operator--(int) { return FetchAndDecrement(); }
    T FetchAndDecrement() { return __atomic_fetch_sub(&mValue, T(1), __ATOMIC_SEQ_CST); }
    T Add(T v) { return __atomic_add_fetch(&mValue, v, __ATOMIC_SEQ_CST); }
    T FetchAndAdd(T v) { return __atomic_fetch_add(&mValue, v, __ATOMIC_SEQ_CST); }
    // Stores newValue when the value equals comparand; returns the old value.
    T Compare_And_Swap(T newValue, T comparand) {
        T expected = comparand;
        __atomic_compare_exchange_n(&mValue, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return expected;
    }
    T Swap(T v) { return __atomic_exchange_n(&mValue, v, __ATOMIC_SEQ_CST); }

private:
    T Read() const { return __atomic_load_n(&mValue, __ATOMIC_RELAXED); }
    T mValue{};
};

namespace Threads {
// The counters are also reached with the locks.
using VRX::Objects::Atomic;
}  // namespace Threads

}  // namespace VRX::Objects
