#pragma once
// Container templates of the graphics system: growable lists, a stack and a
// chained hash table with its map and set forms. Lists and stacks carry a
// lifetime policy (NoLifetime or RefCountedLifetime) that decides what
// happens to an element when it is stored, copied or dropped. Full lists,
// stacks and bins grow to count * 2 + 2; tables keep their bin count until
// SetCapacity rehashes them. No container locks anything.

#include <type_traits>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {

class UString;
class UStringA;

// ---------------------------------------------------------------------------
// Lifetime policies

// Elements are stored by plain assignment; nothing is kept or released.
struct NoLifetime {
    template <class T>
    static void Acquire(const T&) {}
    template <class T>
    static void Drop(T& slot) { slot = T(); }
    static constexpr bool kRefCounted = false;
};

// Elements are pointers to ARefCounted objects: the container holds one
// reference on each non-null element it stores.
struct RefCountedLifetime {
    template <class T>
    static void Acquire(const T& p) {
        if (p) p->AddRef();
    }
    template <class T>
    static void Drop(T& slot) {
        T p = slot;
        slot = nullptr;
        if (p) p->ReleaseRef();
    }
    static constexpr bool kRefCounted = true;
};

// Resizes the buffer items of capacity slots, count of them used, to exactly n
// slots; elements beyond n are dropped, last first.
template <class T, class L>
void _ResizeBuffer(T*& items, int& count, int& capacity, int n) {
    if (n == capacity) return;
    T* resized = n >= 1 ? new T[n] : nullptr;
    if constexpr (L::kRefCounted) {
        for (int i = count - 1; i >= n; --i) L::Drop(items[i]);
    }
    const int keep = count < n ? count : (n > 0 ? n : 0);
    for (int i = 0; i < keep; ++i) resized[i] = items[i];
    delete[] items;
    items = resized;
    count = keep;
    capacity = n > 0 ? n : 0;
}

// ---------------------------------------------------------------------------
// Hashing policies: Hash gives the hash widened to 64 bits, Equals compares keys.

template <class K>
struct _Hasher;

template <>
struct _Hasher<int> {
    unsigned long Hash(int k) const { return static_cast<unsigned long>(static_cast<long>(k)); }
    bool Equals(int a, int b) const { return a == b; }
};

template <>
struct _Hasher<unsigned int> {
    unsigned long Hash(unsigned int k) const { return k; }
    bool Equals(unsigned int a, unsigned int b) const { return a == b; }
};

template <>
struct _Hasher<unsigned long> {
    unsigned long Hash(unsigned long k) const { return k; }
    bool Equals(unsigned long a, unsigned long b) const { return a == b; }
};

// Interned strings: the cached string hash (0 for null), identity by pointer.
template <>
struct _Hasher<UString*> {
    unsigned long Hash(UString* k) const;
    bool Equals(UString* a, UString* b) const { return a == b; }
};

template <>
struct _Hasher<UStringA*> {
    unsigned long Hash(UStringA* k) const;
    bool Equals(UStringA* a, UStringA* b) const { return a == b; }
};

// Other key objects: their own HashCode and comparison.
template <class T>
struct _Hasher<T*> {
    unsigned long Hash(T* k) const { return k ? static_cast<unsigned long>(k->HashCode()) : 0; }
    bool Equals(T* a, T* b) const { return a == b || (a && b && *a == *b); }
};

// ---------------------------------------------------------------------------
// Lists

template <class T, class L = NoLifetime>
class _ListBase : public IClone {
public:
    _ListBase() : mItems(nullptr), mCount(0), mCapacity(0) {}
    explicit _ListBase(int capacity) : mItems(nullptr), mCount(0), mCapacity(0) {
        SetCapacity(capacity);
    }
    _ListBase(const _ListBase& other) : IClone(), mItems(nullptr), mCount(0), mCapacity(0) {
        CopyFrom(other);
    }
    explicit _ListBase(const _ListBase* other) : mItems(nullptr), mCount(0), mCapacity(0) {
        if (other) CopyFrom(*other);
    }
    _ListBase& operator=(const _ListBase& other) {
        if (this != &other) {
            DropAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~_ListBase() override {
        DropAll();
        delete[] mItems;
    }

    IClone* Clone() const override { return new _ListBase(*this); }

    // Resizes the buffer to exactly n slots; elements beyond n are dropped,
    // last first.
    virtual bool SetCapacity(int n) {
        _ResizeBuffer<T, L>(mItems, mCount, mCapacity, n);
        return true;
    }

    bool Append(const T& value) {
        if (mCount >= mCapacity && !SetCapacity(mCount * 2 + 2)) return false;
        mItems[mCount] = value;
        L::Acquire(mItems[mCount]);
        ++mCount;
        return true;
    }

    // Index of the first element equal to value, or -1.
    int IndexOf(const T& value) const {
        for (int i = 0; i < mCount; ++i)
            if (mItems[i] == value) return i;
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }

    // Drops every element (last first); the buffer stays.
    void Clear() { DropAll(); }

    T& operator[](int i) { return mItems[i]; }
    const T& operator[](int i) const { return mItems[i]; }
    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    T* Items() const { return mItems; }

protected:
    void CopyFrom(const _ListBase& other) {
        SetCapacity(other.mCapacity);
        for (int i = 0; i < other.mCount; ++i) {
            mItems[i] = other.mItems[i];
            L::Acquire(mItems[i]);
        }
        mCount = other.mCount;
    }
    void DropAll() {
        for (int i = mCount - 1; i >= 0; --i) L::Drop(mItems[i]);
        mCount = 0;
    }

    T* mItems;
    int mCount;
    int mCapacity;
};

// A list that keeps the order of its elements on insertion and removal.
template <class T, class L = NoLifetime>
class _ArrayList : public _ListBase<T, L>, public HeapOperators {
    using Base = _ListBase<T, L>;

public:
    using Base::Base;
    _ArrayList() = default;
    _ArrayList(const _ArrayList& other) : Base(other), HeapOperators() {}
    _ArrayList& operator=(const _ArrayList& other) {
        Base::operator=(other);
        return *this;
    }

    bool Insert(int index, const T& value) {
        if (this->mCount >= this->mCapacity && !this->SetCapacity(this->mCount * 2 + 2)) return false;
        for (int i = this->mCount; i > index; --i) this->mItems[i] = this->mItems[i - 1];
        this->mItems[index] = value;
        L::Acquire(this->mItems[index]);
        ++this->mCount;
        return true;
    }

    bool RemoveAt(int index) {
        if constexpr (L::kRefCounted) L::Drop(this->mItems[index]);
        for (int i = index; i < this->mCount - 1; ++i) this->mItems[i] = this->mItems[i + 1];
        this->mItems[this->mCount - 1] = T();
        --this->mCount;
        return true;
    }

    // Removes the first element equal to value; false when there is none.
    bool Remove(const T& value) {
        const int i = this->IndexOf(value);
        return i >= 0 && RemoveAt(i);
    }
};

// A list whose removal moves the last element into the freed position.
template <class T, class L = NoLifetime>
class _UnorderedList : public _ListBase<T, L>, public HeapOperators {
    using Base = _ListBase<T, L>;

public:
    using Base::Base;
    _UnorderedList() = default;
    _UnorderedList(const _UnorderedList& other) : Base(other), HeapOperators() {}
    _UnorderedList& operator=(const _UnorderedList& other) {
        Base::operator=(other);
        return *this;
    }

    bool RemoveAt(int index) {
        if constexpr (L::kRefCounted) L::Drop(this->mItems[index]);
        const int last = this->mCount - 1;
        if (index != last) this->mItems[index] = this->mItems[last];
        this->mItems[last] = T();
        --this->mCount;
        return true;
    }

    bool Remove(const T& value) {
        const int i = this->IndexOf(value);
        return i >= 0 && RemoveAt(i);
    }
};

// A list whose append first reuses the lowest null position while the reuse
// flag is set.
template <class T, class L = NoLifetime>
class _FixedList : public _ListBase<T, L> {
    using Base = _ListBase<T, L>;

public:
    _FixedList() : mReuse(true) {}
    explicit _FixedList(int capacity) : Base(capacity), mReuse(true) {}
    _FixedList(const _FixedList& other) : Base(other), mReuse(other.mReuse) {}
    // A copy of the list pointed to, or an empty list for null.
    explicit _FixedList(const _FixedList* other) : Base(static_cast<const Base*>(other)), mReuse(true) {
        if (other) mReuse = other->mReuse;
    }
    _FixedList& operator=(const _FixedList& other) {
        Base::operator=(other);
        mReuse = other.mReuse;
        return *this;
    }

    // Returns the position used, or -1 when the list cannot grow.
    int Append(const T& value) {
        if (mReuse && this->mCount > 0) {
            for (int i = 0; i < this->mCount; ++i) {
                if (this->mItems[i] == T()) {
                    this->mItems[i] = value;
                    L::Acquire(this->mItems[i]);
                    return i;
                }
            }
        }
        return Base::Append(value) ? this->mCount - 1 : -1;
    }

    bool Reuse() const { return mReuse; }
    void Reuse(bool reuse) { mReuse = reuse; }

private:
    bool mReuse;
};

// ---------------------------------------------------------------------------
// Stack

template <class T, class L = NoLifetime>
class _Stack : public HeapOperators, public IClone {
public:
    _Stack() : mItems(nullptr), mCount(0), mCapacity(0) {}
    explicit _Stack(int capacity) : mItems(nullptr), mCount(0), mCapacity(0) { SetCapacity(capacity); }
    _Stack(const _Stack& other) : HeapOperators(), IClone(), mItems(nullptr), mCount(0), mCapacity(0) {
        SetCapacity(other.mCapacity);
        for (int i = 0; i < other.mCount; ++i) {
            mItems[i] = other.mItems[i];
            L::Acquire(mItems[i]);
        }
        mCount = other.mCount;
    }
    _Stack& operator=(const _Stack&) = delete;
    ~_Stack() override {
        Clear();
        delete[] mItems;
    }

    IClone* Clone() const override { return new _Stack(*this); }
    // A stack is not iterated.
    virtual void* GetIterator() const { return nullptr; }

    bool SetCapacity(int n) {
        _ResizeBuffer<T, L>(mItems, mCount, mCapacity, n);
        return true;
    }

    bool Push(const T& value) {
        if (mCount >= mCapacity && !SetCapacity(mCount * 2 + 2)) return false;
        mItems[mCount] = value;
        L::Acquire(mItems[mCount]);
        ++mCount;
        return true;
    }
    // The top element, or a default value (null) when empty.
    T Top() const { return mCount > 0 ? mItems[mCount - 1] : T(); }
    void Pop() {
        if (mCount > 0) {
            --mCount;
            L::Drop(mItems[mCount]);
        }
    }
    void Clear() {
        while (mCount > 0) {
            --mCount;
            L::Drop(mItems[mCount]);
        }
    }
    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    const T& operator[](int i) const { return mItems[i]; }

private:
    T* mItems;
    int mCount;
    int mCapacity;
};

// ---------------------------------------------------------------------------
// Hash tables

template <class V, class K>
struct _KeyValue {
    K mKey{};
    V mValue{};
};

// Hashes and compares a map entry by its key through H.
template <class V, class K, class H>
struct _KeyValueHasher : H {};

template <class E, class K, class H>
class _HashTable : public HeapOperators, public IClone {
public:
    static constexpr int kDefaultBins = 41;

    // One bin: the entries of the keys that hash to it, in insertion order.
    class ValueList : public _ArrayList<E, NoLifetime> {};

    // Iteration position: bin by bin, within a bin in insertion order.
    class Iterator {
    public:
        Iterator() = default;
        Iterator(const _HashTable* table) : mTable(table) {}
        // Advances to the next entry; false when the entries are exhausted.
        bool Next() {
            if (!mTable) return false;
            ++mPos;
            while (mBin < mTable->mBinCount && mPos >= mTable->mBins[mBin].Count()) {
                ++mBin;
                mPos = 0;
            }
            if (mBin >= mTable->mBinCount) {
                mPos = -1;
                mTable = nullptr;
                return false;
            }
            return true;
        }
        E* Current() const { return mTable && mPos >= 0 ? &mTable->mBins[mBin][mPos] : nullptr; }
        int Bin() const { return mBin; }
        int Position() const { return mPos; }

    private:
        const _HashTable* mTable = nullptr;
        int mBin = 0;
        int mPos = -1;
    };

    explicit _HashTable(int bins = kDefaultBins) : mBins(nullptr), mBinCount(0), mCount(0) { SetCapacity(bins); }
    _HashTable(const _HashTable& other)
        : HeapOperators(), IClone(), mBins(nullptr), mHasher(other.mHasher), mBinCount(0), mCount(0) {
        CopyFrom(other);
    }
    explicit _HashTable(const _HashTable* other) : mBins(nullptr), mBinCount(0), mCount(0) {
        if (other) {
            mHasher = other->mHasher;
            CopyFrom(*other);
        }
    }
    _HashTable& operator=(const _HashTable&) = delete;
    ~_HashTable() override { delete[] mBins; }

    IClone* Clone() const override = 0;
    virtual Iterator GetIterator() const { return Iterator(this); }
    virtual Iterator GetIterator() { return Iterator(this); }

    static const K& KeyOf(const E& e) {
        if constexpr (std::is_same_v<E, K>) {
            return e;
        } else {
            return e.mKey;
        }
    }

    int BinOf(const K& key) const {
        return static_cast<int>(mHasher.Hash(key) % static_cast<unsigned long>(mBinCount));
    }

    // Rehashes into n bins.
    bool SetCapacity(int n) {
        if (n == mBinCount) return true;
        ValueList* bins = n > 0 ? new ValueList[n] : nullptr;
        for (int b = 0; b < mBinCount; ++b) {
            ValueList& old = mBins[b];
            for (int i = 0; i < old.Count(); ++i) {
                const int nb = static_cast<int>(mHasher.Hash(KeyOf(old[i])) % static_cast<unsigned long>(n));
                bins[nb].Append(old[i]);
            }
        }
        delete[] mBins;
        mBins = bins;
        mBinCount = n > 0 ? n : 0;
        return true;
    }

    // Appends the entry to the key's bin (no search for an equal key).
    E* Add(const K& key, const E& entry) {
        ValueList& bin = mBins[BinOf(key)];
        if (!bin.Append(entry)) return nullptr;
        ++mCount;
        return &bin[bin.Count() - 1];
    }

    // The first entry of the key's bin whose key equals key, or null.
    E* _Find(const K& key) const {
        if (mBinCount <= 0) return nullptr;
        ValueList& bin = mBins[BinOf(key)];
        for (int i = 0; i < bin.Count(); ++i)
            if (mHasher.Equals(KeyOf(bin[i]), key)) return &bin[i];
        return nullptr;
    }

    // Removes the first entry whose key equals key.
    bool Remove(const K& key) {
        if (mBinCount <= 0) return false;
        ValueList& bin = mBins[BinOf(key)];
        for (int i = 0; i < bin.Count(); ++i) {
            if (mHasher.Equals(KeyOf(bin[i]), key)) {
                bin.RemoveAt(i);
                --mCount;
                return true;
            }
        }
        return false;
    }

    // Empties every bin; the bins and their buffers stay.
    void Clear() {
        for (int b = 0; b < mBinCount; ++b) {
            ValueList& bin = mBins[b];
            for (int i = 0; i < bin.Count(); ++i) bin[i] = E();
            while (bin.Count() > 0) bin.RemoveAt(bin.Count() - 1);
        }
        mCount = 0;
    }

    // The i-th entry in iteration order, or null out of range.
    E* At(int i) const {
        if (i < 0 || i >= mCount) return nullptr;
        for (int b = 0; b < mBinCount; ++b) {
            if (i < mBins[b].Count()) return &mBins[b][i];
            i -= mBins[b].Count();
        }
        return nullptr;
    }
    E* operator[](int i) const { return At(i); }

    int Count() const { return mCount; }
    int BinCount() const { return mBinCount; }
    const ValueList& BinAt(int b) const { return mBins[b]; }

protected:
    void CopyFrom(const _HashTable& other) {
        SetCapacity(other.mBinCount);
        for (int b = 0; b < other.mBinCount; ++b) {
            const ValueList& src = other.mBins[b];
            for (int i = 0; i < src.Count(); ++i) mBins[b].Append(src[i]);
        }
        mCount = other.mCount;
    }

    ValueList* mBins;
    H mHasher;
    int mBinCount;
    int mCount;
};

// A map from K to V; entries lay out the key first, then the value.
template <class V, class K, class H = _Hasher<K>>
class _HashMap : public _HashTable<_KeyValue<V, K>, K, _KeyValueHasher<V, K, H>> {
    using Base = _HashTable<_KeyValue<V, K>, K, _KeyValueHasher<V, K, H>>;

public:
    using Entry = _KeyValue<V, K>;
    explicit _HashMap(int bins = Base::kDefaultBins) : Base(bins) {}
    _HashMap(const _HashMap& other) : Base(other) {}
    explicit _HashMap(const _HashMap* other) : Base(other) {}

    IClone* Clone() const override { return new _HashMap(*this); }

    using Base::Add;
    // Stores {key, value} and returns the stored value.
    V* Add(const K& key, const V& value) {
        Entry e;
        e.mKey = key;
        e.mValue = value;
        Entry* stored = Base::Add(key, e);
        return stored ? &stored->mValue : nullptr;
    }
    // The value of the first entry of the key, or null.
    V* Find(const K& key) const {
        Entry* e = this->_Find(key);
        return e ? &e->mValue : nullptr;
    }
};

// A set of elements, each its own key.
template <class T, class H = _Hasher<T>>
class _HashSet : public _HashTable<T, T, H> {
    using Base = _HashTable<T, T, H>;

public:
    explicit _HashSet(int bins = Base::kDefaultBins) : Base(bins) {}
    _HashSet(const _HashSet& other) : Base(other) {}
    explicit _HashSet(const _HashSet* other) : Base(other) {}

    IClone* Clone() const override { return new _HashSet(*this); }

    // The stored element equal to value, adding value first when absent.
    T* FindOrAdd(const T& value) {
        if (T* found = this->_Find(value)) return found;
        return Base::Add(value, value);
    }
    bool Contains(const T& value) const { return this->_Find(value) != nullptr; }
};

}  // namespace VRX::Objects
