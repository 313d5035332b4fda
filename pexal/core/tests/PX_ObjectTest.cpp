#include "pexal/PX_Globals.h"
#include "pexal/PX_Object.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

int live_records = 0;

struct Record : PX_Cached_Data {
    Record() { ++live_records; }
    ~Record() override { --live_records; }
};

int live_bodies = 0;

// A body with some state and a cached record (plain form of set_cached_data).
class Sample_Data : public PX_Counted {
public:
    Sample_Data() : value(0), cached(nullptr) { ++live_bodies; }
    Sample_Data(Sample_Data const& other) : PX_Counted(other), value(other.value), cached(nullptr) { ++live_bodies; }
    ~Sample_Data() override
    {
        invalidate_cached_data();
        --live_bodies;
    }
    Sample_Data* copy() const override { return new Sample_Data(*this); }
    void set_cached_data(PX_Cached_Data const* record) { cached = record; }
    void invalidate_cached_data()
    {
        delete cached;
        cached = nullptr;
    }

    int value;
    PX_Cached_Data const* cached;
};

// A handle whose default constructor makes a fresh body.
class Sample {
public:
    Sample() : m_data(new Sample_Data) {}
    int value() const { return m_data->value; }
    void set_value(int v) { m_data.writeable()->value = v; }
    Sample_Data const* body() const { return m_data.get(); }
    Sample_Data* mutable_body() { return m_data.get(); }

private:
    PX_Pointer<Sample_Data> m_data;
};

TEST(PexalBodies, SerialIdsAreFreshAndRising)
{
    Sample a;
    Sample b;
    EXPECT_GT(b.body()->serial_id(), a.body()->serial_id());
    EXPECT_EQ(a.body()->reference_count(), 1);
    EXPECT_GE(PEXAL.serial_counter().load(), b.body()->serial_id());
}

TEST(PexalBodies, CopyOnWriteOfASharedBody)
{
    Sample a;
    a.set_value(1);
    Sample b = a;
    Sample_Data const* const shared = a.body();
    uint32_t const id = shared->serial_id();
    EXPECT_EQ(shared->reference_count(), 2);

    b.set_value(2);
    EXPECT_NE(b.body(), shared);
    EXPECT_EQ(b.body()->reference_count(), 1);
    EXPECT_EQ(shared->reference_count(), 1);
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(a.body()->serial_id(), id);  // the other handle's state is untouched
    EXPECT_NE(b.body()->serial_id(), id);
}

TEST(PexalBodies, SoleOwnerChangesInPlaceWithANewSerialId)
{
    Sample a;
    Sample_Data const* const body = a.body();
    uint32_t const id = body->serial_id();
    a.set_value(5);
    EXPECT_EQ(a.body(), body);
    EXPECT_GT(body->serial_id(), id);
}

TEST(PexalBodies, InPlaceWriteOfASharedBodyCopiesNothing)
{
    PX_Pointer<Sample_Data> p(new Sample_Data);
    PX_Pointer<Sample_Data> q = p;
    uint32_t const id = p->serial_id();
    EXPECT_EQ(p.writeable(true), q.get());
    EXPECT_NE(p->serial_id(), id);
    EXPECT_EQ(p->reference_count(), 2);
}

TEST(PexalBodies, LastReleaseDeletesBodyAndCachedRecord)
{
    int const bodies = live_bodies;
    {
        Sample a;
        a.mutable_body()->set_cached_data(new Record);
        EXPECT_EQ(live_records, 1);
        Sample b = a;
        // A copy never carries the record.
        Sample_Data* c = a.body()->copy();
        EXPECT_EQ(c->cached, nullptr);
        EXPECT_NE(c->serial_id(), a.body()->serial_id());
        EXPECT_EQ(c->reference_count(), 0);
        delete c;
    }
    EXPECT_EQ(live_records, 0);
    EXPECT_EQ(live_bodies, bodies);
}

TEST(PexalBodies, PointerAssignmentAndSelfAssignment)
{
    PX_Pointer<Sample_Data> p(new Sample_Data);
    PX_Pointer<Sample_Data> q(new Sample_Data);
    Sample_Data* const first = p.get();
    q = p;
    EXPECT_EQ(first->reference_count(), 2);
    p = p;  // the count goes up before the old body is released
    EXPECT_EQ(first->reference_count(), 2);
    p.release();
    EXPECT_FALSE(p);
    EXPECT_EQ(first->reference_count(), 1);
    PX_Pointer<Sample_Data> empty;
    EXPECT_EQ(empty.writeable(), nullptr);
}

TEST(PexalBodies, HandlesCopiedAndReleasedOnManyThreads)
{
    int const bodies = live_bodies;
    {
        Sample shared;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 2000; ++i) {
                    Sample copy = shared;
                    (void)copy.value();
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(shared.body()->reference_count(), 1);
    }
    EXPECT_EQ(live_bodies, bodies);
}

TEST(PexalArrays, ResizeAndGrowth)
{
    PX_Array<int> a(4);
    for (int i = 0; i < 4; ++i)
        a[i] = i + 1;
    a.resize(0, true, false);  // doubles, keeps every element
    EXPECT_EQ(a.capacity(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], i + 1);
    EXPECT_EQ(a[7], 0);
    a.resize(2, true, false);
    EXPECT_EQ(a.capacity(), 2);
    EXPECT_EQ(a[1], 2);
    a.resize(3, false, false);
    EXPECT_EQ(a[0], 0);

    struct Case {
        int index;
        int capacity;
    };
    for (Case c : {Case{15, 16}, Case{16, 32}, Case{31, 32}, Case{100, 112}}) {
        PX_Growable_Array<int> g;
        g[3] = 7;
        g[c.index] = 9;
        EXPECT_EQ(g.capacity(), c.capacity) << c.index;
        EXPECT_EQ(g[3], 7);
        EXPECT_EQ(g[c.index], 9);
    }
}

TEST(PexalArrays, HandleElementsKeepTheirReferencesAcrossGrowth)
{
    Sample s;
    {
        PX_Growable_Array<Sample> g(2, false);
        g[0] = s;
        g[1] = s;
        EXPECT_EQ(s.body()->reference_count(), 3);
        g[40] = s;  // grows; the old elements are assigned, never copied bitwise
        EXPECT_EQ(s.body()->reference_count(), 4);
        PX_Array<Sample> copy = g;
        EXPECT_EQ(s.body()->reference_count(), 7);
    }
    EXPECT_EQ(s.body()->reference_count(), 1);
}

TEST(PexalStack, PushPopGrow)
{
    PX_Stack<int> s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.top_index(), -1);
    EXPECT_EQ(s.capacity(), 16);
    EXPECT_TRUE(s.deep_copy());
    for (int i = 0; i < 40; ++i)
        s.push(i);
    EXPECT_EQ(s.count(), 40);
    EXPECT_EQ(s.top(), 39);
    s.pop();
    EXPECT_EQ(s.top(), 38);
    s.clear();
    EXPECT_TRUE(s.empty());
    s.pop();
    EXPECT_TRUE(s.empty());
}

TEST(PexalPtrList, OwnershipAndCursor)
{
    int const before = live_records;
    {
        PX_PtrList<Record> owning(true);
        Record* a = new Record;
        Record* b = new Record;
        Record* c = new Record;
        owning.append(a);
        owning.append(b);
        owning.append(c);
        EXPECT_EQ(owning.first(), a);
        EXPECT_EQ(owning.next(), b);
        EXPECT_TRUE(owning.remove(b));  // cursor stays valid: it now leads to c
        EXPECT_EQ(owning.current(), c);
        EXPECT_EQ(live_records, before + 2);
        EXPECT_TRUE(owning.remove(c));
        EXPECT_EQ(owning.tail()->item, a);
        owning.append(new Record);
        EXPECT_EQ(owning.count(), 2);
        EXPECT_EQ(owning.next(), nullptr);
        EXPECT_EQ(owning.next(), nullptr);  // stays at the end
        EXPECT_FALSE(owning.remove(nullptr));
    }
    EXPECT_EQ(live_records, before);

    Record r;
    PX_PtrList<Record> plain;
    plain.append(&r);
    plain.clear();  // items not owned: r survives
    EXPECT_TRUE(plain.empty());
}

TEST(PexalHandleList, NodesHoldReferences)
{
    Sample s;
    {
        PX_HandleList<Sample> list;
        list.add(s);
        list.add(s);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(s.body()->reference_count(), 3);
        EXPECT_EQ(list.first()->next, list.last());
        EXPECT_EQ(list.last()->previous, list.first());
        PX_HandleList<Sample> copy = list;
        EXPECT_EQ(s.body()->reference_count(), 5);
        EXPECT_EQ(list.at(1).body(), s.body());
        EXPECT_EQ(&list.at(5), &list.end_handle());
        list.remove(list.first());
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.first(), list.last());
    }
    EXPECT_EQ(s.body()->reference_count(), 1);
}

}  // namespace
