// Numeric tables, bit arrays and arrays of sets.

#include "vrx/objects/NumericTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using VRX::Objects::ArrayOfSets;
using VRX::Objects::BitArray;
using VRX::Objects::FloatTable;
using VRX::Objects::IntTable;

namespace {

std::vector<int> Values(const IntTable& t) { return std::vector<int>(t.Items(), t.Items() + t.Count()); }

IntTable Table(std::vector<int> v)
{
    return IntTable(static_cast<int>(v.size()), static_cast<int>(v.size()), v.data());
}

BitArray Bits(const std::vector<int>& v)
{
    BitArray b(static_cast<int>(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        b.Set(static_cast<int>(i), v[i] != 0);
    return b;
}

std::vector<int> BitsOf(const BitArray& b)
{
    std::vector<int> v;
    for (int i = 0; i < b.Length(); ++i)
        v.push_back(b.Bit(i) ? 1 : 0);
    return v;
}

}  // namespace

TEST(IntTable, GrowthRules)
{
    IntTable doubling = Table({1, 2, 3});
    doubling.Append(7, 0);
    EXPECT_EQ(doubling.Capacity(), 7);
    IntTable fixed = Table({1, 2, 3});
    fixed.FixedGrowth(1);
    fixed.Append(7, 0);
    EXPECT_EQ(fixed.Capacity(), 4);
    fixed.Append(8, 5);
    EXPECT_EQ(fixed.Capacity(), 10);
    EXPECT_EQ(Values(fixed), (std::vector<int>{1, 2, 3, 7, 8}));

    IntTable empty;
    EXPECT_TRUE(empty.Insert(0, 5));
    EXPECT_EQ(empty.Capacity(), 1);
    EXPECT_TRUE(empty.Insert(0, 4));
    EXPECT_EQ(empty.Capacity(), 3);
    int more[] = {9, 9, 9, 9, 9};
    EXPECT_TRUE(empty.Insert(1, 5, more));
    EXPECT_EQ(empty.Capacity(), 11);  // 5 + 2 * 3
    EXPECT_EQ(Values(empty), (std::vector<int>{4, 9, 9, 9, 9, 9, 5}));

    // A full table with fixed growth still grows on insertion.
    IntTable fixedFull = Table({1, 2});
    fixedFull.FixedGrowth(1);
    EXPECT_TRUE(fixedFull.Insert(1, 8));
    EXPECT_EQ(fixedFull.Capacity(), 3);
    EXPECT_EQ(Values(fixedFull), (std::vector<int>{1, 8, 2}));
    EXPECT_FALSE(fixedFull.Insert(4, 1));
    EXPECT_FALSE(fixedFull.Insert(-1, 1));
    EXPECT_EQ(Values(fixedFull), (std::vector<int>{1, 8, 2}));

    IntTable bulk = Table({1, 2});
    int three[] = {3, 4, 5};
    bulk.Append(3, three);
    EXPECT_EQ(bulk.Capacity(), 7);  // count + n + old capacity
    bulk.Append(bulk);  // appending itself reads the old elements
    EXPECT_EQ(Values(bulk), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST(IntTable, AllocationCountAndConstruction)
{
    IntTable t = Table({1, 2, 3, 4});
    t.Allocation(2);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Capacity(), 2);
    t.Allocation(0);
    EXPECT_EQ(t.Items(), nullptr);
    EXPECT_EQ(t.Count(), 0);
    t.Count(5);
    EXPECT_EQ(t.Capacity(), 5);
    EXPECT_EQ(t.Count(), 5);

    int values[] = {1, 2, 3};
    IntTable refused(2, 3, values);  // more values than room: none copied
    EXPECT_EQ(refused.Capacity(), 2);
    EXPECT_EQ(refused.Count(), 0);
    IntTable copy(Table({5, 6}));
    copy.FixedGrowth(1);
    IntTable second(copy);
    EXPECT_EQ(second.FixedGrowth(), 1);
    EXPECT_EQ(Values(second), (std::vector<int>{5, 6}));
    int out[2] = {0, 0};
    EXPECT_FALSE(Table({1, 2, 3}).CopyToArray(out, 2));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(Table({1, 2}).CopyToArray(out, 2));
    EXPECT_EQ(out[1], 2);
}

TEST(IntTable, DeleteRotatePermute)
{
    struct DeleteCase {
        int first, n;
        std::vector<int> expected;
    } deletes[] = {
        {-2, 1, {2, 3, 4, 5}}, {1, 10, {1}}, {1, 2, {1, 4, 5}}, {5, 1, {1, 2, 3, 4, 5}}, {2, 0, {1, 2, 3, 4, 5}},
    };
    for (const DeleteCase& c : deletes) {
        IntTable t = Table({1, 2, 3, 4, 5});
        t.Delete(c.first, c.n);
        EXPECT_EQ(Values(t), c.expected) << c.first << "," << c.n;
    }
    struct RotateCase {
        int n;
        std::vector<int> expected;
    } rotations[] = {{-1, {2, 3, 1}}, {1, {3, 1, 2}}, {3, {1, 2, 3}}, {-4, {2, 3, 1}}, {5, {2, 3, 1}}};
    for (const RotateCase& c : rotations) {
        IntTable t = Table({1, 2, 3});
        t.Rotate(c.n);
        EXPECT_EQ(Values(t), c.expected) << c.n;
    }
    IntTable t = Table({30, 10, 20});
    int perm[3];
    t.GetSortingPermutation(perm);
    EXPECT_EQ(std::vector<int>(perm, perm + 3), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(t.Permute(perm));
    EXPECT_EQ(Values(t), (std::vector<int>{10, 20, 30}));
    int bad[] = {0, 3, 1};
    EXPECT_FALSE(t.Permute(bad));
    EXPECT_EQ(Values(t), (std::vector<int>{10, 20, 30}));

    IntTable masked = Table({1, 2, 3, 4, 5});
    BitArray mask = Bits({1, 0, 1});  // positions beyond the mask are kept
    IntTable target;
    masked.CloneAndDelete(mask, 2, target);
    EXPECT_EQ(Values(target), (std::vector<int>{2, 4}));
    masked.DeleteSet(mask);
    EXPECT_EQ(Values(masked), (std::vector<int>{2, 4, 5}));
    IntTable resized;
    masked.CloneAndResize(2, resized);
    EXPECT_EQ(Values(resized), (std::vector<int>{2, 4}));
    resized.CopyFrom(masked);
    EXPECT_EQ(Values(resized), (std::vector<int>{2, 4, 5}));
}

TEST(NumericTables, SortingPermutationOrdersAnyInput)
{
    std::mt19937 rng(7);
    for (int n : {2, 5, 6, 17, 200}) {
        std::vector<int> values(n);
        for (int& v : values)
            v = static_cast<int>(rng() % 20) - 10;  // many duplicates
        IntTable t = Table(values);
        std::vector<int> perm(n);
        t.GetSortingPermutation(perm.data());
        std::vector<int> seen = perm;
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(seen[i], i);
        for (int i = 1; i < n; ++i)
            ASSERT_LE(values[perm[i - 1]], values[perm[i]]) << n;
    }
    FloatTable f(4);
    f[0] = 2.5f;
    f[1] = -1.0f;
    f[2] = 0.0f;
    f[3] = 1e30f;
    int perm[4];
    f.GetSortingPermutation(perm);
    EXPECT_EQ(std::vector<int>(perm, perm + 4), (std::vector<int>{1, 2, 0, 3}));
}

TEST(NumericTables, FindPosition)
{
    IntTable t = Table({1, 3, 7, 9});
    struct Case {
        int value, first, end, expected;
    } cases[] = {{5, 0, 4, 2}, {3, 0, 4, 1}, {10, 0, 4, 4}, {0, 0, 4, 0}, {9, 0, 4, 3}, {7, 0, 4, 2},
                 {8, 0, 4, 3}, {4, 2, 4, 2}, {5, 4, 4, 0}, {5, 0, 99, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(t.FindPosition(c.value, c.first, c.end), c.expected) << c.value;

    std::vector<int> big;
    for (int i = 0; i < 1000; ++i)
        big.push_back(i * i);
    IntTable b = Table(big);
    for (int v : {0, 1, 2, 4, 500, 998001, 998000, 123456, INT32_MAX})
        EXPECT_EQ(b.FindPosition(v, 0, 1000),
                  static_cast<int>(std::lower_bound(big.begin(), big.end(), v) - big.begin()))
            << v;
    IntTable extremes = Table({std::numeric_limits<int>::min(), 0, 5, std::numeric_limits<int>::max()});
    EXPECT_EQ(extremes.FindPosition(3, 0, 4), 2);

    FloatTable f(5);
    for (int i = 0; i < 5; ++i)
        f[i] = static_cast<float>(i) * 0.5f;
    EXPECT_EQ(f.FindPosition(1.25f, 0, 5), 3);
    const int nanPosition = f.FindPosition(std::nanf(""), 0, 5);  // unordered: no crash, a position in range
    EXPECT_GE(nanPosition, 0);
    EXPECT_LE(nanPosition, 5);
    EXPECT_EQ(f.FindPosition(std::numeric_limits<float>::infinity(), 0, 5), 5);
}

TEST(BitArray, ConstructionAndCounting)
{
    BitArray b(33, true);
    EXPECT_EQ(b.NumberSet(), 33);
    EXPECT_TRUE(b.IsFull());
    EXPECT_FALSE(b.IsEmpty());
    b.Clear(32);
    EXPECT_FALSE(b.IsFull());
    EXPECT_EQ(b.NumberSet(), 32);
    BitArray zero(0, false);
    EXPECT_TRUE(zero.IsEmpty());
    EXPECT_TRUE(zero.IsFull());
    EXPECT_EQ(zero.NumberSet(), 0);

    for (int length : {1, 31, 32, 33, 64, 65, 100}) {
        BitArray full(length, true);
        EXPECT_EQ(full.NumberSet(), length);
        EXPECT_TRUE(full.IsFull());
        full.Invert();
        EXPECT_TRUE(full.IsEmpty()) << length;
        full.SetAll();
        EXPECT_EQ(full, BitArray(length, true));
        full.ClearAll();
        EXPECT_EQ(full, BitArray(length, false));
    }
    // Bits above the length do not take part in comparisons.
    BitArray a(5, true);
    BitArray c(5, false);
    for (int i = 0; i < 5; ++i)
        c.Set(i);
    EXPECT_EQ(a, c);
    BitArray copy(BitArray(70, true));
    EXPECT_EQ(copy.NumberSet(), 70);
    copy = BitArray(3, false);
    EXPECT_EQ(copy.Length(), 3);
}

TEST(BitArray, LengthChanges)
{
    struct Case {
        int from, to;
        bool keep;
    } cases[] = {{33, 10, true}, {10, 70, true}, {70, 33, true}, {64, 96, true}, {40, 40, false},
                 {100, 0, true}, {5, 3, true},   {3, 5, true},   {70, 10, false}};
    for (const Case& c : cases) {
        BitArray b(c.from, false);
        for (int i = 0; i < c.from; i += 3)
            b.Set(i);
        b.Length(c.to, c.keep);
        EXPECT_EQ(b.Length(), c.to);
        for (int i = 0; i < c.to; ++i) {
            const bool expected = c.keep && i < c.from && i % 3 == 0;
            ASSERT_EQ(b.Bit(i), expected) << c.from << "->" << c.to << " bit " << i;
        }
    }
}

TEST(BitArray, ReorderingOperations)
{
    struct Case {
        const char* name;
        std::vector<int> bits;
        void (*op)(BitArray&);
        std::vector<int> expected;
    } cases[] = {
        {"shift 1", {1, 0, 0, 1}, [](BitArray& b) { b.Shift(1); }, {0, 0, 1, 1}},
        {"shift 4", {1, 0, 0, 1}, [](BitArray& b) { b.Shift(4); }, {1, 0, 0, 1}},
        {"shift -1", {1, 0, 1, 0}, [](BitArray& b) { b.Shift(-1); }, {1, 1, 0, 1}},
        {"rotate 1", {1, 0, 0, 0}, [](BitArray& b) { b.Rotate(1); }, {0, 0, 0, 1}},
        {"rotate -1", {1, 0, 0, 0}, [](BitArray& b) { b.Rotate(-1); }, {0, 1, 0, 0}},
        {"rotate 4", {1, 1, 0, 0}, [](BitArray& b) { b.Rotate(4); }, {1, 1, 0, 0}},
        {"reverse", {1, 1, 0, 1, 0}, [](BitArray& b) { b.Reverse(); }, {0, 1, 0, 1, 1}},
        {"delete set", {1, 0, 1, 1, 0}, [](BitArray& b) { b.DeleteSet(Bits({0, 1, 1})); }, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        BitArray b = Bits(c.bits);
        c.op(b);
        EXPECT_EQ(BitsOf(b), c.expected) << c.name;
    }
    // Across word boundaries.
    BitArray wide(70, false);
    wide.Set(0);
    wide.Set(69);
    wide.Rotate(35);
    EXPECT_TRUE(wide.Bit(35));
    EXPECT_TRUE(wide.Bit(34));
    EXPECT_EQ(wide.NumberSet(), 2);
    wide.Reverse();
    EXPECT_TRUE(wide.Bit(34));
    EXPECT_TRUE(wide.Bit(35));
}

TEST(BitArray, WordwiseOperatorsNeedEqualLengths)
{
    BitArray a = Bits({1, 1, 0, 0});
    a &= Bits({1, 0, 1, 0});
    EXPECT_EQ(BitsOf(a), (std::vector<int>{1, 0, 0, 0}));
    a |= Bits({0, 0, 1, 0});
    EXPECT_EQ(BitsOf(a), (std::vector<int>{1, 0, 1, 0}));
    a ^= Bits({1, 1, 1, 1});
    EXPECT_EQ(BitsOf(a), (std::vector<int>{0, 1, 0, 1}));
    a &= Bits({0, 0, 0});
    EXPECT_EQ(BitsOf(a), (std::vector<int>{0, 1, 0, 1}));
    BitArray big(100, true);
    big ^= BitArray(100, true);
    EXPECT_TRUE(big.IsEmpty());
}

TEST(ArrayOfSets, PairsInverseAndSizes)
{
    ArrayOfSets sets;
    const int pairs[] = {2, 7, 0, 5, 2, 1, 0, 6};
    ASSERT_TRUE(sets.AssignFromPairs(3, 4, pairs));
    EXPECT_EQ(std::vector<int>(sets.Offsets().Items(), sets.Offsets().Items() + 3), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(std::vector<int>(sets.Members().Items(), sets.Members().Items() + 4),
              (std::vector<int>{5, 6, 7, 1}));
    EXPECT_EQ(sets.ComputeMaxSetSize(), 2);

    ArrayOfSets inverse;
    ASSERT_TRUE(inverse.AssignInverse(8, sets));
    EXPECT_EQ(inverse.SetCount(), 8);
    for (int m = 0; m < 8; ++m) {
        std::vector<int> members(inverse.SetMembers(m), inverse.SetMembers(m) + inverse.SetSize(m));
        std::vector<int> expected;
        if (m == 1 || m == 7)
            expected = {2};
        if (m == 5 || m == 6)
            expected = {0};
        EXPECT_EQ(members, expected) << m;
    }
    // Out-of-range sets or members are refused and change nothing.
    const int badPairs[] = {3, 1};
    EXPECT_FALSE(sets.AssignFromPairs(3, 1, badPairs));
    EXPECT_EQ(sets.Members().Count(), 4);
    EXPECT_FALSE(inverse.AssignInverse(7, sets));
    EXPECT_EQ(inverse.SetCount(), 8);

    VRX::Objects::ListOfInts sizes;
    for (int s : {3, 1, 2})
        sizes.Append(s);
    ArrayOfSets::ConvertSizesToOffsets(sizes);
    EXPECT_EQ(std::vector<int>(sizes.Items(), sizes.Items() + 3), (std::vector<int>{0, 3, 4}));
    ArrayOfSets zeros(2, 3);
    EXPECT_EQ(zeros.SetCount(), 2);
    EXPECT_EQ(zeros.Members().Count(), 3);
    EXPECT_EQ(ArrayOfSets().ComputeMaxSetSize(), 0);
    auto* heap = new ArrayOfSets(4);
    heap->SetSetsSize(6);
    EXPECT_EQ(heap->Members().Count(), 6);
    delete heap;
}
