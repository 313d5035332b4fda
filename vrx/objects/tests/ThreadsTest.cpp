// Mutexes, named locks, the named-mutex cache, mutex pools and atomics.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;
using namespace VRX::Objects::Threads;

TEST(MutexTest, KindsAnswerTheirNames) {
    Mutex m;
    SpinMutex s;
    ReadWriteSpinMutex rw;
    EXPECT_EQ(m.ClassName(), Intern(L"Mutex"));
    EXPECT_EQ(s.ClassName(), Intern(L"SpinMutex"));
    EXPECT_EQ(rw.ClassName(), Intern(L"ReadWriteSpinMutex"));
    for (AMutex* a : {static_cast<AMutex*>(&m), static_cast<AMutex*>(&s), static_cast<AMutex*>(&rw)})
        EXPECT_EQ(a->GetInterface(Intern(L"AMutex")), a);
    EXPECT_EQ(m.GetInterface(Intern(L"SpinMutex")), nullptr);
    EXPECT_EQ(s.GetInterface(Intern(L"Mutex")), nullptr);
}

TEST(MutexTest, RecursiveMutexIsReentrantAndExcludesOtherThreads) {
    Mutex m;
    Lock outer(m);
    {
        Lock inner(m);  // the owner locks again
        std::thread other([&m] { EXPECT_FALSE(m.try_lock()); });
        other.join();
    }
    std::thread other([&m] { EXPECT_FALSE(m.try_lock()); });
    other.join();
    outer.Release();
    std::thread free([&m] {
        EXPECT_TRUE(m.try_lock());
        m.unlock();
    });
    free.join();
}

TEST(MutexTest, LocksSerialiseCounters) {
    Mutex m;
    SpinMutex s;
    ReadWriteSpinMutex rw;
    long a = 0, b = 0, c = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                { Lock l(m); ++a; }
                { SpinLock l(s); ++b; }
                { WriteLock l(rw); ++c; }
                { ReadLock l(rw); (void)c; }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(a, 30000);
    EXPECT_EQ(b, 30000);
    EXPECT_EQ(c, 30000);
}

TEST(MutexTest, LiveMutexCount) {
    const int before = AMutex::NetObjectCount();
    {
        Mutex m;
        SpinMutex s;
        EXPECT_EQ(AMutex::NetObjectCount(), before + 2);
    }
    EXPECT_EQ(AMutex::NetObjectCount(), before);
}

class NamedLockTest : public vrxtest::StartedObjModel {
protected:
    MutexCache& Cache() { return *ObjModel::mpMutexCache; }
};

TEST_F(NamedLockTest, NullNameIsNotHeldAndAcquireLocksNothing) {
    NamedLock<Lock> lock(nullptr);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(lock.Acquire());
    EXPECT_FALSE(lock.IsHeld());
}

TEST_F(NamedLockTest, SameNameTwiceOnOneThreadIsRecursiveAndRecycles) {
    UString* name = Intern(L"NamedLockTest.Same");
    {
        NamedLock<Lock> first(name);
        NamedLock<Lock> second(name);
        EXPECT_TRUE(first.IsHeld());
        EXPECT_TRUE(second.IsHeld());
        EXPECT_EQ(Cache().UseCount(name), 2);
    }
    EXPECT_EQ(Cache().UseCount(name), -1);
    EXPECT_EQ(Cache().FreeCount(), 1);
}

TEST_F(NamedLockTest, FreeListKeepsThreeMutexesAndReusesThem) {
    const int live = AMutex::NetObjectCount();
    {
        NamedLock<Lock> a(Intern(L"NL.a")), b(Intern(L"NL.b")), c(Intern(L"NL.c")), d(Intern(L"NL.d"));
        EXPECT_EQ(Cache().BoundCount(), 4);
        EXPECT_EQ(AMutex::NetObjectCount(), live + 4);
    }
    EXPECT_EQ(Cache().FreeCount(), 3);
    EXPECT_EQ(AMutex::NetObjectCount(), live + 3);  // the fourth was deleted
    {
        NamedLock<Lock> e(Intern(L"NL.e"));
        EXPECT_EQ(Cache().FreeCount(), 2);
        EXPECT_EQ(AMutex::NetObjectCount(), live + 3);  // reused, nothing made
    }
    Cache().DestroyFreeList();
    EXPECT_EQ(AMutex::NetObjectCount(), live);
}

TEST_F(NamedLockTest, NameBoundToTheOtherKindFailsInsteadOfLockingNothing) {
    UString* name = Intern(L"NamedLockTest.Kinds");
    NamedLock<Lock> recursive(name);
    ASSERT_TRUE(recursive.IsHeld());
    NamedLock<SpinLock> spin(name);
    EXPECT_FALSE(spin.IsHeld());
    EXPECT_FALSE(spin.Acquire());
    EXPECT_EQ(Cache().UseCount(name), 1);  // the failed attempt counted nothing
    SpinMutex* out = reinterpret_cast<SpinMutex*>(0x1);
    EXPECT_FALSE(Cache().Acquire(name, &out));
    EXPECT_EQ(out, nullptr);
    recursive.Release();
    EXPECT_EQ(Cache().UseCount(name), -1);
    // Unbound now: the spin kind may take the name.
    EXPECT_TRUE(spin.Acquire());
    EXPECT_TRUE(spin.IsHeld());
}

TEST_F(NamedLockTest, ResetMovesToTheNewName) {
    UString* a = Intern(L"NamedLockTest.ResetA");
    UString* b = Intern(L"NamedLockTest.ResetB");
    NamedLock<SpinLock> lock(a);
    EXPECT_TRUE(lock.Reset(b));
    EXPECT_EQ(lock.Name(), b);
    EXPECT_EQ(Cache().UseCount(a), -1);
    EXPECT_EQ(Cache().UseCount(b), 1);
    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(Cache().Release(b));  // no entry any more
    EXPECT_FALSE(Cache().Release(nullptr));
}

TEST_F(NamedLockTest, ThreadsNamingTheSameStringShareOneMutex) {
    UString* name = Intern(L"NamedLockTest.Shared");
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                NamedLock<SpinLock> lock(name);
                ++counter;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 12000);
    EXPECT_EQ(Cache().UseCount(name), -1);
}

TEST(NamedLockWithoutObjModelTest, FailsWithoutAMutexCache) {
    ASSERT_EQ(ObjModel::mpMutexCache, nullptr);
    NamedLock<Lock> lock(Intern(L"NoCache"));
    EXPECT_FALSE(lock.IsHeld());
}

TEST(MutexPoolTest, SizeFromHardwareThreadsAndStableMapping) {
    struct Case {
        int threads, size;
    } cases[] = {{8, 27}, {4, 13}, {1, 3}, {0, 1}, {16, 55}};
    for (const Case& c : cases)
        EXPECT_EQ(MutexPool<SpinMutex>::PoolSize(c.threads, MutexPool<SpinMutex>::kDefaultFactor), c.size)
            << c.threads;
    MutexPool<Mutex> pool;
    EXPECT_EQ(pool.Size(), MutexPool<Mutex>::PoolSize(DefaultConcurrency(), 3.468721f));
    EXPECT_EQ(pool.Size() % 2, 1);
    int objects[64];
    for (int& o : objects) EXPECT_EQ(&pool.Mutex(&o), &pool.Mutex(&o));
    MutexPool<SpinMutex> tiny(0.0f);
    EXPECT_EQ(tiny.Size(), 1);
}

TEST(AtomicTest, Operations) {
    Atomic<int> a(3);
    EXPECT_EQ(a.Compare_And_Swap(5, 3), 3);
    EXPECT_EQ(static_cast<int>(a), 5);
    EXPECT_EQ(a.Compare_And_Swap(7, 4), 5);
    EXPECT_EQ(static_cast<int>(a), 5);
    EXPECT_EQ(a++, 5);
    EXPECT_EQ(++a, 7);
    EXPECT_EQ(a--, 7);
    EXPECT_EQ(--a, 5);
    EXPECT_EQ(a.Add(10), 15);
    EXPECT_EQ(a.FetchAndAdd(1), 15);
    EXPECT_EQ(a.Swap(0), 16);
    Atomic<unsigned short> u(65535);
    EXPECT_EQ(u++, 65535);
    EXPECT_EQ(static_cast<unsigned short>(u), 0);
    Atomic<short> s(SHRT_MAX);
    EXPECT_EQ(s.Increment(), SHRT_MIN);
    Atomic<long> copy(a);
    Atomic<int> b;
    EXPECT_EQ(static_cast<int>(b), 0);
    b = a;
    EXPECT_EQ(static_cast<int>(b), 0);
    Atomic<unsigned long long> shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) shared.FetchAndIncrement();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(static_cast<unsigned long long>(shared), 80000ull);
    VRX::Objects::Threads::Atomic<int> withTheLocks(2);  // the same template
    EXPECT_EQ(withTheLocks.FetchAndDecrement(), 2);
    EXPECT_EQ(withTheLocks.Decrement(), 0);
}
