// Container templates: growth, lifetime policies, cloning and hash tables.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

namespace {

// A reference-counted element that records the order of its deletion.
std::vector<int>* gDeletionOrder = nullptr;
class Item : public ARefCounted {
public:
    explicit Item(int id) : id(id) {}
    ~Item() override {
        if (gDeletionOrder) gDeletionOrder->push_back(id);
    }
    int id;
};

// Creates items with one reference held by the fixture until TearDown.
class RefCountedList : public ::testing::Test {
protected:
    void SetUp() override { gDeletionOrder = &order; }
    void TearDown() override {
        for (Item* i : items) i->ReleaseRef();
        gDeletionOrder = nullptr;
    }
    Item* Make(int id) {
        Item* i = new Item(id);
        i->AddRef();
        items.push_back(i);
        return i;
    }
    std::vector<Item*> items;
    std::vector<int> order;
};

}  // namespace

TEST(ListTest, GrowsToCountTimesTwoPlusTwo) {
    _ArrayList<int> list;
    EXPECT_EQ(list.Items(), nullptr);
    EXPECT_EQ(list.Capacity(), 0);
    const int expected[] = {2, 2, 6, 6, 6, 6, 14, 14};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(list.Append(i));
        EXPECT_EQ(list.Capacity(), expected[i]) << i;
    }
    EXPECT_EQ(list.Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list[i], i);
}

TEST(ListTest, SetCapacityKeepsTruncatesAndFrees) {
    _ArrayList<int> list(4);
    for (int i = 0; i < 4; ++i) list.Append(i);
    int* before = list.Items();
    EXPECT_TRUE(list.SetCapacity(4));
    EXPECT_EQ(list.Items(), before);  // same capacity: nothing happens
    EXPECT_TRUE(list.SetCapacity(2));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], 1);
    EXPECT_TRUE(list.SetCapacity(0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Items(), nullptr);
}

TEST(ListTest, InsertAndRemoveAtKeepOrder) {
    _ArrayList<int> list;
    list.Append(1);
    list.Append(3);
    EXPECT_TRUE(list.Insert(1, 2));
    EXPECT_TRUE(list.Insert(0, 0));
    EXPECT_TRUE(list.Insert(list.Count(), 4));  // at count: appends
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], i);
    EXPECT_TRUE(list.RemoveAt(4));  // last: only reset and count
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items()[4], 0);
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list.IndexOf(3), 2);
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(42));
}

TEST(ListTest, UnorderedRemovalMovesTheLastElement) {
    _UnorderedList<int> list;
    for (int i = 0; i < 5; ++i) list.Append(i);
    list.RemoveAt(1);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list[1], 4);
    EXPECT_EQ(list[3], 3);
}

TEST(ListTest, FixedListReusesTheLowestNullPosition) {
    _FixedList<int*> list;
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(list.Append(&a), 0);
    EXPECT_EQ(list.Append(&b), 1);
    EXPECT_EQ(list.Append(nullptr), 2);
    list[0] = nullptr;
    EXPECT_EQ(list.Append(&c), 0);
    EXPECT_EQ(list.Append(&a), 2);
    list.Reuse(false);
    EXPECT_EQ(list.Append(&b), 3);
}

TEST(ListTest, CloneIsAPlainListOfEqualCapacityAndElements) {
    _ArrayList<int> list(5);
    for (int i = 0; i < 3; ++i) list.Append(i * 10);
    std::unique_ptr<IClone> clone(list.Clone());
    auto* copy = dynamic_cast<_ListBase<int>*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<_ArrayList<int>*>(clone.get()), nullptr);
    EXPECT_EQ(copy->Capacity(), 5);
    EXPECT_EQ(copy->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*copy)[i], i * 10);
}

TEST_F(RefCountedList, ListHoldsAReferenceOnEachElement) {
    Item* a = Make(1);
    Item* b = Make(2);
    {
        _ArrayList<Item*, RefCountedLifetime> list;
        list.Append(a);
        list.Append(b);
        list.Append(nullptr);
        EXPECT_EQ(a->RefCount(), 2);
        {
            std::unique_ptr<IClone> clone(list.Clone());
            EXPECT_EQ(a->RefCount(), 3);
            EXPECT_EQ(b->RefCount(), 3);
        }
        EXPECT_EQ(a->RefCount(), 2);
        _ArrayList<Item*, RefCountedLifetime> other;
        other.Append(b);
        other = list;  // releases b once, then references a and b
        EXPECT_EQ(a->RefCount(), 3);
        EXPECT_EQ(b->RefCount(), 3);
        other.RemoveAt(0);
        EXPECT_EQ(a->RefCount(), 2);
    }
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
}

TEST_F(RefCountedList, ShrinkingReleasesLastFirst) {
    _ArrayList<Item*, RefCountedLifetime> list;
    for (int i = 1; i <= 3; ++i) {
        Item* item = new Item(i);
        list.Append(item);  // the list holds the only reference
    }
    list.SetCapacity(1);
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
    list.SetCapacity(0);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(RefCountedList, StackPushPopAndClear) {
    _Stack<Item*, RefCountedLifetime> stack;
    EXPECT_EQ(stack.Top(), nullptr);
    stack.Push(new Item(1));
    stack.Push(new Item(2));
    stack.Push(new Item(3));
    EXPECT_EQ(stack.Top()->id, 3);
    EXPECT_EQ(stack.Capacity(), 6);
    stack.Pop();
    EXPECT_EQ(order, (std::vector<int>{3}));
    EXPECT_EQ(stack.GetIterator(), nullptr);
    stack.Clear();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(HashTableTest, DuplicateKeysAreStoredInOrderAndRemovedFirstFirst) {
    _HashMap<int, int> map;
    EXPECT_EQ(map.BinCount(), 41);
    map.Add(5, 50);
    map.Add(5, 51);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(*map.Find(5), 50);
    EXPECT_TRUE(map.Remove(5));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(*map.Find(5), 51);
    EXPECT_TRUE(map.Remove(5));
    EXPECT_FALSE(map.Remove(5));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(5), nullptr);
}

TEST(HashTableTest, KeysAndBins) {
    _HashMap<int, UString*> map;
    map.Add(static_cast<UString*>(nullptr), 7);
    EXPECT_EQ(map.BinAt(0).Count(), 1);  // a null interned key hashes to bin 0
    UString* abc = Intern(L"abc");
    map.Add(abc, 9);
    EXPECT_EQ(map.BinAt(static_cast<int>(96354u % 41)).Count(), 1);
    EXPECT_EQ(*map.Find(abc), 9);
    EXPECT_EQ(*map.Find(nullptr), 7);
    // Negative int keys widen with their sign.
    _HashMap<int, int> ints;
    ints.Add(-1, 1);
    EXPECT_EQ(ints.BinOf(-1), static_cast<int>(0xFFFFFFFFFFFFFFFFul % 41));
    EXPECT_EQ(*ints.Find(-1), 1);
}

TEST(HashTableTest, IterationAndIndexedAccessFollowBinsThenInsertion) {
    _HashMap<int, int> map;
    EXPECT_FALSE(map.GetIterator().Next());
    map.Add(40, 1);  // bin 40
    map.Add(0, 2);   // bin 0
    map.Add(41, 3);  // bin 0, after key 0
    std::vector<int> visited;
    auto it = map.GetIterator();
    while (it.Next()) visited.push_back(it.Current()->mValue);
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(map.At(-1), nullptr);
    EXPECT_EQ(map.At(map.Count()), nullptr);
    EXPECT_EQ(map[0]->mValue, 2);
    EXPECT_EQ(map[2]->mValue, 1);
}

TEST(HashTableTest, RehashKeepsEntriesAndCount) {
    _HashMap<int, int> map;
    for (int i = 0; i < 200; ++i) map.Add(i, i * 2);
    EXPECT_TRUE(map.SetCapacity(7));
    EXPECT_EQ(map.BinCount(), 7);
    EXPECT_EQ(map.Count(), 200);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(*map.Find(i), i * 2);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BinCount(), 7);
    EXPECT_EQ(map.Find(3), nullptr);
}

TEST(HashTableTest, CloneCopiesBinsWithoutRehashing) {
    _HashMap<int, int> map(13);
    for (int i = 0; i < 30; ++i) map.Add(i, -i);
    std::unique_ptr<IClone> clone(map.Clone());
    auto* copy = dynamic_cast<_HashMap<int, int>*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->BinCount(), 13);
    EXPECT_EQ(copy->Count(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(*copy->Find(i), -i);
}

TEST_F(RefCountedList, MapOfAutoPtrsKeepsReferences) {
    Item* a = Make(1);
    {
        _HashMap<AutoPtr<Item>, int> map;
        map.Add(1, AutoPtr<Item>(a));
        map.Add(2, AutoPtr<Item>(a));
        EXPECT_EQ(a->RefCount(), 3);
        map.SetCapacity(3);
        EXPECT_EQ(a->RefCount(), 3);
        map.Remove(1);
        EXPECT_EQ(a->RefCount(), 2);
    }
    EXPECT_EQ(a->RefCount(), 1);
}

TEST(HashSetTest, FindOrAddAddsOnce) {
    _HashSet<int> set;
    int* first = set.FindOrAdd(12);
    EXPECT_EQ(set.FindOrAdd(12), first);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_TRUE(set.Contains(12));
    EXPECT_TRUE(set.Remove(12));
    EXPECT_FALSE(set.Contains(12));
}

TEST(ListTest, ConstructionFromPointersCopiesOrStartsEmpty) {
    _ArrayList<int> source(3);
    source.Append(7);
    _ListBase<int> copy(&source);
    EXPECT_EQ(copy.Capacity(), 3);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy[0], 7);
    _ListBase<int> none(static_cast<const _ListBase<int>*>(nullptr));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Items(), nullptr);
    _HashMap<int, int> map(5);
    map.Add(1, 10);
    _HashMap<int, int> mapCopy(&map);
    EXPECT_EQ(mapCopy.BinCount(), 5);
    EXPECT_EQ(*mapCopy.Find(1), 10);

    // Every list kind and the set copy from a pointer the same way.
    _ArrayList<int> arrayCopy(&source);
    EXPECT_EQ(arrayCopy.Capacity(), 3);
    EXPECT_EQ(arrayCopy[0], 7);
    _FixedList<int*> fixed(4);
    int slot = 0;
    fixed.Append(&slot);
    fixed.Reuse(false);
    _FixedList<int*> fixedCopy(&fixed);
    EXPECT_EQ(fixedCopy.Capacity(), 4);
    EXPECT_EQ(fixedCopy[0], &slot);
    EXPECT_FALSE(fixedCopy.Reuse());
    _FixedList<int*> fixedNone(static_cast<const _FixedList<int*>*>(nullptr));
    EXPECT_TRUE(fixedNone.Reuse());
    EXPECT_EQ(fixedNone.Count(), 0);
    _HashSet<int> set(7);
    set.FindOrAdd(3);
    _HashSet<int> setCopy(&set);
    EXPECT_EQ(setCopy.BinCount(), 7);
    EXPECT_TRUE(setCopy.Contains(3));
}
