#pragma once
// Numeric tables for mesh processing: IntTable and FloatTable (growable
// arrays with bulk insertion, deletion by bit mask, permutation, rotation,
// an index sort and an interpolation search), the index quick sorter, and
// ArrayOfSets (integer sets stored in compressed rows).
//
// They carry no reference counts and no locks and are owned by value.

#include "vrx/objects/BitArray.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {

using ListOfInts = _ArrayList<int, NoLifetime>;

// Sorts an array of indices by comparing the entries they stand for.
class AIndexQuickSorter {
public:
    // Negative, 0 or positive as entry a sorts before, with or after entry b.
    virtual int Compare(int a, int b) const = 0;
    virtual ~AIndexQuickSorter() = default;

    // Sorts the n indices in place (not stable).
    void SortIndices(int* indices, int n) const;
};

// The body shared by IntTable and FloatTable.
template <typename T>
class NumericTable {
public:
    NumericTable();
    explicit NumericTable(int n);
    // A buffer of capacity elements whose first count are copied from
    // values; a count beyond the capacity copies nothing (count 0).
    NumericTable(int capacity, int count, const T* values);
    NumericTable(const NumericTable& other);
    NumericTable& operator=(const NumericTable& other);
    ~NumericTable();

    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    T* Items() const { return mItems; }
    T& operator[](int i) { return mItems[i]; }
    const T& operator[](int i) const { return mItems[i]; }
    int FixedGrowth() const { return mFixedGrowth; }
    void FixedGrowth(int flag) { mFixedGrowth = flag; }

    // Sets the capacity to exactly n (the count is cut to it).
    void Allocation(int n);
    // Grows the capacity to n when smaller, then sets the count to n.
    void Count(int n);
    // Removes n elements from first (a negative first counts as 0).
    void Delete(int first, int n);
    // Removes every element whose mask bit is set.
    void DeleteSet(const BitArray& mask);
    void Append(T value, int increment = 0);
    void Append(int n, const T* values);
    // Refused (false) for a position outside 0 to the count.
    bool Insert(int position, T value);
    bool Insert(int position, int n, const T* values);
    // Copies all elements when n is at least the count; otherwise nothing.
    bool CopyToArray(T* destination, int n) const;
    // Element i becomes the old element permutation[i]; refused (false) when
    // an entry names no element.
    bool Permute(const int* permutation);
    // Element i moves to position (i + n) mod count.
    void Rotate(int n);
    void CloneAndResize(int n, NumericTable& target) const;
    void CopyFrom(const NumericTable& other);
    void CloneAndDelete(const BitArray& mask, int n, NumericTable& target) const;
    // Fills permutation (count entries) with the indices ordering the
    // elements ascending.
    void GetSortingPermutation(int* permutation) const;
    // Position of value in the range first to end - 1 sorted ascending, or
    // of the first element greater than it.
    int FindPosition(T value, int first, int end) const;

protected:
    void Reallocate(int capacity);

    int mCount;
    int mCapacity;
    T* mItems;
    int mFixedGrowth;
};

class IntTable : public NumericTable<int> {
public:
    using NumericTable<int>::NumericTable;
    using NumericTable<int>::Append;
    IntTable() = default;
    void Append(const IntTable& other);
};

class FloatTable : public NumericTable<float> {
public:
    using NumericTable<float>::NumericTable;
    FloatTable() = default;
};

class IntTableQuickSorter : public AIndexQuickSorter {
public:
    explicit IntTableQuickSorter(const NumericTable<int>* table) : mTable(table) {}
    int Compare(int a, int b) const override;

private:
    const NumericTable<int>* mTable;
};

class FloatTableQuickSorter : public AIndexQuickSorter {
public:
    explicit FloatTableQuickSorter(const NumericTable<float>* table) : mTable(table) {}
    // Unordered values (NaN) compare as equal.
    int Compare(int a, int b) const override;

private:
    const NumericTable<float>* mTable;
};

// A list of integer sets in compressed rows: set s holds
// members[offsets[s]] up to members[offsets[s + 1]] (the last set ends at
// the member count).
class ArrayOfSets : public HeapOperators {
public:
    ArrayOfSets() = default;
    explicit ArrayOfSets(int sets);
    ArrayOfSets(int sets, int members);
    virtual ~ArrayOfSets() = default;

    int SetCount() const { return mOffsets.Count(); }
    // Members of set s (negative differences count as 0).
    int SetSize(int s) const;
    const int* SetMembers(int s) const { return mMembers.Items() + mOffsets[s]; }
    ListOfInts& Offsets() { return mOffsets; }
    ListOfInts& Members() { return mMembers; }
    const ListOfInts& Offsets() const { return mOffsets; }
    const ListOfInts& Members() const { return mMembers; }

    // Members becomes n zeros.
    void SetSetsSize(int n);
    // Running exclusive sum, in place: sizes 3, 1, 2 become 0, 3, 4.
    static void ConvertSizesToOffsets(ListOfInts& list);
    // Builds the sets from pairs (set, member), 2 * pairCount integers;
    // members keep the order of the pairs. Refused (false, no change) when a
    // pair names a set outside 0 to sets - 1.
    bool AssignFromPairs(int sets, int pairCount, const int* pairs);
    // Builds the inverse relation of other: set m lists the sets of other
    // that contain m. Refused (false, no change) when a member of other is
    // outside 0 to sets - 1.
    bool AssignInverse(int sets, const ArrayOfSets& other);
    int ComputeMaxSetSize() const;

private:
    static void Fill(ListOfInts& list, int n);

    ListOfInts mOffsets;
    ListOfInts mMembers;
};

extern template class NumericTable<int>;
extern template class NumericTable<float>;

}  // namespace VRX::Objects
