// Reference counting, interface identity and unique ids.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

int gDeleted = 0;

class Counted : public ARefCounted, public NetObjectCountImpl<Counted> {
public:
    ~Counted() override { ++gDeleted; }
    static UString* InterfaceID() {
        static UString* id = Intern(L"Counted");
        return id;
    }
    IBaseInterface* GetInterface(UString* name) override {
        if (name == InterfaceID()) return this;
        return ARefCounted::GetInterface(name);
    }
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return mNetObjectCount; }
};

// A subclass whose Delete decides what the last release does.
class Recycled : public ARefCounted {
public:
    void Delete() override { ++recycled; }
    int recycled = 0;
};

}  // namespace

TEST(ARefCountedTest, NewObjectHasCountZeroAndLastReleaseDeletesOnce) {
    gDeleted = 0;
    Counted* c = new Counted;
    EXPECT_EQ(c->RefCount(), 0);
    c->AddRef();
    c->AddRef();
    EXPECT_EQ(c->RefCount(), 2);
    c->ReleaseRef();
    EXPECT_EQ(gDeleted, 0);
    c->ReleaseRef();
    EXPECT_EQ(gDeleted, 1);
}

TEST(ARefCountedTest, ReleaseOfLastReferenceGoesThroughVirtualDelete) {
    Recycled r;
    r.AddRef();
    r.ReleaseRef();
    EXPECT_EQ(r.recycled, 1);
    EXPECT_EQ(r.RefCount(), 0);
}

TEST(ARefCountedTest, DestroyingWithOutstandingReferencesReportsOnceAndFrees) {
    vrxtest::RecordingErrorHandler errors;
    gDeleted = 0;
    Counted* c = new Counted;
    c->AddRef();
    c->AddRef();
    delete c;  // ASan checks that the block is really freed
    EXPECT_EQ(gDeleted, 1);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].message, L"reference counting problem");
    EXPECT_EQ(errors.reports[0].details, L"");
    EXPECT_EQ(errors.reports[0].line, 0);
}

TEST(ARefCountedTest, ConcurrentAddRefAndReleaseDeleteExactlyOnce) {
    gDeleted = 0;
    Counted* c = new Counted;
    c->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([c] {
            for (int i = 0; i < 10000; ++i) {
                c->AddRef();
                c->ReleaseRef();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(c->RefCount(), 1);
    EXPECT_EQ(gDeleted, 0);
    c->ReleaseRef();
    EXPECT_EQ(gDeleted, 1);
}

TEST(ARefCountedTest, SetCountAndNullDelete) {
    Counted c;
    c.RefCount(5);
    EXPECT_EQ(c.RefCount(), 5);
    c.RefCount(0);
    ARefCounted::DeleteObject(nullptr);  // does nothing
}

TEST(ARefCountedTest, LiveObjectCounterFollowsConstructionAndDestruction) {
    const int before = NetObjectCountImpl<Counted>::NetObjectCount();
    {
        Counted a;
        Counted b(a);
        EXPECT_EQ(a.CurObjectCount(), before + 2);
    }
    EXPECT_EQ(NetObjectCountImpl<Counted>::NetObjectCount(), before);
}

TEST(IBaseInterfaceTest, GetInterfaceAnswersOwnNamesOnly) {
    Counted c;
    EXPECT_EQ(c.GetInterface(Intern(L"Counted")), &c);
    EXPECT_EQ(c.GetInterface(Intern(L"ARefCounted")), static_cast<IBaseInterface*>(&c));
    EXPECT_EQ(c.GetInterface(Intern(L"NoSuchInterface")), nullptr);
    EXPECT_EQ(c.GetInterface(nullptr), nullptr);
    EXPECT_EQ(c.ClassName(), Intern(L"Counted"));
    ARefCounted plain;
    EXPECT_EQ(plain.ClassName(), Intern(L"ARefCounted"));
    EXPECT_EQ(ARefCounted::InterfaceID(), ARefCounted::InterfaceID());
}

TEST(AutoPtrTest, CopiesAddAndResetsRelease) {
    gDeleted = 0;
    Counted* c = new Counted;
    {
        AutoPtr<Counted> a(c);
        EXPECT_EQ(c->RefCount(), 1);
        AutoPtr<Counted> b = a;
        EXPECT_EQ(c->RefCount(), 2);
        AutoPtr<Counted> d;
        d = b;
        EXPECT_EQ(c->RefCount(), 3);
        d = d;  // self-assignment keeps the reference
        EXPECT_EQ(c->RefCount(), 3);
        d.Reset();
        EXPECT_EQ(c->RefCount(), 2);
        AutoPtr<Counted> moved(std::move(b));
        EXPECT_EQ(c->RefCount(), 2);
        EXPECT_EQ(b.Get(), nullptr);
    }
    EXPECT_EQ(gDeleted, 1);
}

TEST(AUidTest, IdsAreHandedOutInIncreasingOrder) {
    const unsigned int first = ObjModel::NextUID();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(ObjModel::NextUID(), first + 1);
    struct Thing : AUid {};
    Thing a;
    Thing b;
    EXPECT_EQ(b.Uid(), a.Uid() + 1);
    EXPECT_GT(a.Uid(), first + 1);
}
