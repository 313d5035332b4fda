// Numeric tables, the index quick sorter and arrays of sets.

#include "vrx/objects/NumericTables.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace VRX::Objects {

// ============================================================ quick sorter

void AIndexQuickSorter::SortIndices(int* indices, int n) const
{
    if (indices == nullptr || n < 2)
        return;
    // Stack of ranges (pairs lo, hi) and the partition scratch.
    std::unique_ptr<int[]> stack(new int[n + 2]);
    std::unique_ptr<int[]> scratch(new int[n]);
    int top = 0;  // number of ints on the stack
    stack[top++] = 0;
    stack[top++] = n - 1;
    for (int round = 0; top > 0 && round < n; ++round) {
        const int lo = stack[top - 2];
        const int hi = stack[top - 1];
        if (hi == lo) {
            top -= 2;
            continue;
        }
        if (hi == lo + 1) {
            if (Compare(indices[lo], indices[hi]) > 0)
                std::swap(indices[lo], indices[hi]);
            top -= 2;
            continue;
        }
        int pivot = lo;
        if (hi - lo >= 5) {
            const int mid = (lo + hi) / 2;
            const int c1 = Compare(indices[lo], indices[mid]);
            const int c2 = Compare(indices[lo], indices[hi]);
            if (c1 == c2) {
                const int c3 = Compare(indices[mid], indices[hi]);
                pivot = c3 == c1 ? mid : hi;
            }
        }
        const int pivotEntry = indices[pivot];
        int left = lo;
        int right = hi;
        for (int i = lo; i <= hi; ++i) {
            if (i == pivot)
                continue;
            if (Compare(indices[i], pivotEntry) < 0)
                scratch[left++] = indices[i];
            else
                scratch[right--] = indices[i];
        }
        const int k = left;
        scratch[k] = pivotEntry;
        for (int i = lo; i <= hi; ++i)
            indices[i] = scratch[i];
        top -= 2;
        if (k - 1 - lo >= 1) {
            stack[top++] = lo;
            stack[top++] = k - 1;
        }
        if (hi - (k + 1) >= 1) {
            stack[top++] = k + 1;
            stack[top++] = hi;
        }
    }
}

int IntTableQuickSorter::Compare(int a, int b) const
{
    const int va = (*mTable)[a];
    const int vb = (*mTable)[b];
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

int FloatTableQuickSorter::Compare(int a, int b) const
{
    const float va = (*mTable)[a];
    const float vb = (*mTable)[b];
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

// ============================================================ tables

template <typename T>
NumericTable<T>::NumericTable() : mCount(0), mCapacity(0), mItems(nullptr), mFixedGrowth(0)
{
}

template <typename T>
NumericTable<T>::NumericTable(int n) : NumericTable()
{
    if (n > 0) {
        mItems = new T[n]();
        mCount = n;
        mCapacity = n;
    }
}

template <typename T>
NumericTable<T>::NumericTable(int capacity, int count, const T* values) : NumericTable()
{
    if (capacity > 0) {
        mItems = new T[capacity]();
        mCapacity = capacity;
    }
    if (count > 0 && count <= mCapacity && values != nullptr) {
        std::memcpy(mItems, values, count * sizeof(T));
        mCount = count;
    }
}

template <typename T>
NumericTable<T>::NumericTable(const NumericTable& other)
    : mCount(other.mCount), mCapacity(other.mCapacity), mItems(nullptr), mFixedGrowth(other.mFixedGrowth)
{
    if (mCapacity > 0) {
        mItems = new T[mCapacity]();
        if (mCount > 0)
            std::memcpy(mItems, other.mItems, mCount * sizeof(T));
    }
}

template <typename T>
NumericTable<T>& NumericTable<T>::operator=(const NumericTable& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

template <typename T>
NumericTable<T>::~NumericTable()
{
    delete[] mItems;
}

template <typename T>
void NumericTable<T>::Reallocate(int capacity)
{
    T* items = capacity > 0 ? new T[capacity]() : nullptr;
    if (mCount > capacity)
        mCount = capacity;
    if (mCount > 0)
        std::memcpy(items, mItems, mCount * sizeof(T));
    delete[] mItems;
    mItems = items;
    mCapacity = capacity > 0 ? capacity : 0;
}

template <typename T>
void NumericTable<T>::Allocation(int n)
{
    if (n < 0)
        return;
    Reallocate(n);
}

template <typename T>
void NumericTable<T>::Count(int n)
{
    if (n < 0)
        return;
    if (n > mCapacity)
        Reallocate(n);
    mCount = n;
}

template <typename T>
void NumericTable<T>::Delete(int first, int n)
{
    if (first >= mCount || n <= 0)
        return;
    if (first < 0)
        first = 0;
    if (n < mCount - first) {
        std::memmove(mItems + first, mItems + first + n, (mCount - first - n) * sizeof(T));
        mCount -= n;
    } else {
        mCount = first;
    }
}

template <typename T>
void NumericTable<T>::DeleteSet(const BitArray& mask)
{
    int kept = 0;
    for (int i = 0; i < mCount; ++i)
        if (i >= mask.Length() || !mask.Bit(i))
            mItems[kept++] = mItems[i];
    mCount = kept;
}

template <typename T>
void NumericTable<T>::Append(T value, int increment)
{
    if (mCount == mCapacity) {
        const int k = (increment >= 0 && mFixedGrowth != 0) ? increment : mCount;
        Reallocate(mCount + k + 1);
    }
    mItems[mCount++] = value;
}

template <typename T>
void NumericTable<T>::Append(int n, const T* values)
{
    if (n <= 0 || values == nullptr)
        return;
    if (mCount + n > mCapacity) {
        // Build the new buffer before the old one goes: values may lie in it.
        const int capacity = mCount + n + (mFixedGrowth != 0 ? 0 : mCapacity);
        T* items = new T[capacity]();
        if (mCount > 0)
            std::memcpy(items, mItems, mCount * sizeof(T));
        std::memcpy(items + mCount, values, n * sizeof(T));
        delete[] mItems;
        mItems = items;
        mCapacity = capacity;
    } else {
        std::memmove(mItems + mCount, values, n * sizeof(T));
    }
    mCount += n;
}

void IntTable::Append(const IntTable& other)
{
    NumericTable<int>::Append(other.Count(), other.Items());
}

template <typename T>
bool NumericTable<T>::Insert(int position, T value)
{
    return Insert(position, 1, &value);
}

template <typename T>
bool NumericTable<T>::Insert(int position, int n, const T* values)
{
    if (position < 0 || position > mCount || n < 0 || values == nullptr)
        return false;
    if (n == 0)
        return true;
    if (mCount + n > mCapacity) {
        int capacity = mCount + n;
        if (mFixedGrowth == 0) {
            capacity = n == 1 ? 2 * mCapacity + 1 : n + 2 * mCapacity;
            if (capacity < mCount + n)
                capacity = mCount + n;
        }
        T* items = new T[capacity]();
        if (position > 0)
            std::memcpy(items, mItems, position * sizeof(T));
        std::memcpy(items + position, values, n * sizeof(T));
        if (mCount > position)
            std::memcpy(items + position + n, mItems + position, (mCount - position) * sizeof(T));
        delete[] mItems;
        mItems = items;
        mCapacity = capacity;
        mCount += n;
        return true;
    }
    // Values may lie in this table: keep a copy before moving elements.
    std::unique_ptr<T[]> copy(new T[n]);
    std::memcpy(copy.get(), values, n * sizeof(T));
    std::memmove(mItems + position + n, mItems + position, (mCount - position) * sizeof(T));
    std::memcpy(mItems + position, copy.get(), n * sizeof(T));
    mCount += n;
    return true;
}

template <typename T>
bool NumericTable<T>::CopyToArray(T* destination, int n) const
{
    if (destination == nullptr || n < mCount)
        return false;
    if (mCount > 0)
        std::memcpy(destination, mItems, mCount * sizeof(T));
    return true;
}

template <typename T>
bool NumericTable<T>::Permute(const int* permutation)
{
    if (permutation == nullptr)
        return false;
    for (int i = 0; i < mCount; ++i)
        if (permutation[i] < 0 || permutation[i] >= mCount)
            return false;
    T* items = new T[mCapacity]();
    for (int i = 0; i < mCount; ++i)
        items[i] = mItems[permutation[i]];
    delete[] mItems;
    mItems = items;
    return true;
}

template <typename T>
void NumericTable<T>::Rotate(int n)
{
    if (mCount < 2)
        return;
    int shift = n % mCount;
    if (shift == 0)
        return;
    if (shift < 0)
        shift += mCount;
    T* items = new T[mCapacity]();
    for (int i = 0; i < mCount; ++i)
        items[(i + shift) % mCount] = mItems[i];
    delete[] mItems;
    mItems = items;
}

template <typename T>
void NumericTable<T>::CloneAndResize(int n, NumericTable& target) const
{
    if (n < 0 || &target == this)
        return;
    target.Count(n);
    const int copy = n < mCount ? n : mCount;
    if (copy > 0)
        std::memcpy(target.mItems, mItems, copy * sizeof(T));
}

template <typename T>
void NumericTable<T>::CopyFrom(const NumericTable& other)
{
    if (&other == this)
        return;
    Count(other.mCount);
    if (mCount > 0)
        std::memcpy(mItems, other.mItems, mCount * sizeof(T));
}

template <typename T>
void NumericTable<T>::CloneAndDelete(const BitArray& mask, int n, NumericTable& target) const
{
    if (n < 0 || &target == this)
        return;
    target.Count(n);
    int stored = 0;
    for (int i = 0; i < mCount && stored < n; ++i)
        if (i >= mask.Length() || !mask.Bit(i))
            target.mItems[stored++] = mItems[i];
}

template <typename T>
void NumericTable<T>::GetSortingPermutation(int* permutation) const
{
    if (permutation == nullptr)
        return;
    for (int i = 0; i < mCount; ++i)
        permutation[i] = i;
    if (mCount < 2)
        return;
    if constexpr (std::is_same_v<T, int>)
        IntTableQuickSorter(this).SortIndices(permutation, mCount);
    else
        FloatTableQuickSorter(this).SortIndices(permutation, mCount);
}

template <typename T>
int NumericTable<T>::FindPosition(T value, int first, int end) const
{
    if (first < 0)
        first = 0;
    if (end > mCount)
        end = mCount;
    if (mItems == nullptr || first >= mCount || end <= first)
        return 0;
    if (mItems[first] >= value)
        return first;
    int hi = end - 1;
    if (mItems[hi] == value)
        return hi;
    if (mItems[hi] < value)
        return end;
    int lo = first;
    T a = mItems[lo];
    T b = mItems[hi];
    while (hi - lo >= 2) {
        float t = static_cast<float>(static_cast<double>(value) - static_cast<double>(a)) /
                  static_cast<float>(static_cast<double>(b) - static_cast<double>(a));
        if (!(t >= 0.0f))  // unordered values
            t = 0.0f;
        if (t > 1.0f)
            t = 1.0f;
        int p = static_cast<int>(static_cast<float>(lo + 1) * (1.0f - t) + static_cast<float>(hi - 1) * t);
        if (p < lo + 1)
            p = lo + 1;
        if (p > hi - 1)
            p = hi - 1;
        if (mItems[p] == value)
            return p;
        if (mItems[p] > value) {
            hi = p - 1;
            if (mItems[hi] < value)
                return p;
            if (mItems[hi] == value)
                return hi;
            b = mItems[hi];
        } else {
            lo = p + 1;
            if (!(mItems[lo] < value))
                return lo;
            a = mItems[lo];
        }
    }
    return mItems[lo] == value ? lo : hi;
}

template class NumericTable<int>;
template class NumericTable<float>;

// ============================================================ arrays of sets

void ArrayOfSets::Fill(ListOfInts& list, int n)
{
    list.Clear();
    if (n <= 0)
        return;
    if (list.Capacity() < n)
        list.SetCapacity(n);
    for (int i = 0; i < n; ++i)
        list.Append(0);
}

ArrayOfSets::ArrayOfSets(int sets)
{
    Fill(mOffsets, sets);
}

ArrayOfSets::ArrayOfSets(int sets, int members)
{
    Fill(mOffsets, sets);
    Fill(mMembers, members);
}

int ArrayOfSets::SetSize(int s) const
{
    if (s < 0 || s >= mOffsets.Count())
        return 0;
    const int end = s + 1 < mOffsets.Count() ? mOffsets[s + 1] : mMembers.Count();
    const int size = end - mOffsets[s];
    return size > 0 ? size : 0;
}

void ArrayOfSets::SetSetsSize(int n)
{
    Fill(mMembers, n);
}

void ArrayOfSets::ConvertSizesToOffsets(ListOfInts& list)
{
    int sum = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const int size = list[i];
        list[i] = sum;
        sum += size;
    }
}

bool ArrayOfSets::AssignFromPairs(int sets, int pairCount, const int* pairs)
{
    if (sets < 0 || pairCount < 0 || (pairCount > 0 && pairs == nullptr))
        return false;
    for (int i = 0; i < pairCount; ++i)
        if (pairs[2 * i] < 0 || pairs[2 * i] >= sets)
            return false;
    Fill(mOffsets, sets);
    Fill(mMembers, pairCount);
    for (int i = 0; i < pairCount; ++i)
        ++mOffsets[pairs[2 * i]];
    ConvertSizesToOffsets(mOffsets);
    std::unique_ptr<int[]> counter(new int[sets > 0 ? sets : 1]());
    for (int i = 0; i < pairCount; ++i) {
        const int s = pairs[2 * i];
        mMembers[mOffsets[s] + counter[s]++] = pairs[2 * i + 1];
    }
    return true;
}

bool ArrayOfSets::AssignInverse(int sets, const ArrayOfSets& other)
{
    if (sets < 0 || &other == this)
        return false;
    const int total = other.mMembers.Count();
    for (int i = 0; i < total; ++i)
        if (other.mMembers[i] < 0 || other.mMembers[i] >= sets)
            return false;
    Fill(mOffsets, sets);
    Fill(mMembers, total);
    const int otherSets = other.SetCount();
    for (int s = 0; s < otherSets; ++s) {
        const int size = other.SetSize(s);
        for (int j = 0; j < size; ++j)
            ++mOffsets[other.SetMembers(s)[j]];
    }
    ConvertSizesToOffsets(mOffsets);
    std::unique_ptr<int[]> counter(new int[sets > 0 ? sets : 1]());
    for (int s = 0; s < otherSets; ++s) {
        const int size = other.SetSize(s);
        for (int j = 0; j < size; ++j) {
            const int m = other.SetMembers(s)[j];
            mMembers[mOffsets[m] + counter[m]++] = s;
        }
    }
    return true;
}

int ArrayOfSets::ComputeMaxSetSize() const
{
    int largest = 0;
    for (int s = 0; s < mOffsets.Count(); ++s) {
        const int size = SetSize(s);
        if (size > largest)
            largest = size;
    }
    return largest;
}

}  // namespace VRX::Objects
