#pragma once
// Interned strings: one immutable object per distinct text in a string table.
// Two interned strings of one table are equal exactly when their pointers are.
// The process-wide tables (ObjModel::Strings, ObjModel::StringsA) live until
// the process exits.

#include <cstddef>

#include <oneapi/tbb/spin_rw_mutex.h>

#include "vrx/objects/Containers.h"
#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {

class KString;
class KStringA;
template <class Str, class C>
class _UniqueStringTable;
class UniqueStringTable;
class UniqueStringTableA;

// Abstract base of the string classes: a hash computed once and cached.
class IHashable {
public:
    virtual ~IHashable() = default;
    virtual unsigned int HashCode() const = 0;
    virtual unsigned int CreateHashCode() const = 0;
};

// Interned wide string. The text lives in a chunk of the owning table.
class UString : public HeapOperators, public IHashable {
public:
    UString(const wchar_t* text, int length, unsigned int hash)
        : mText(text), mLength(length), mHash(hash), mUniqueNameCounter(0) {}
    ~UString() override = default;

    unsigned int HashCode() const override;
    unsigned int CreateHashCode() const override;

    const wchar_t* Text() const { return mText; }
    int Length() const { return mLength; }

    // Hash h = h * 31 + c over the characters (unsigned 32-bit); the length
    // goes to *length when given. A null text gives 0 and length 0.
    static unsigned int HashCodeOfString(const wchar_t* text, int* length = nullptr);

private:
    friend class _UniqueStringTable<UString, wchar_t>;
    friend class UniqueStringTable;
    const wchar_t* mText;
    int mLength;
    mutable unsigned int mHash;
    int mUniqueNameCounter;
};

// Interned narrow string; bytes hash as signed 8-bit values.
class UStringA : public HeapOperators, public IHashable {
public:
    UStringA(const char* text, int length, unsigned int hash)
        : mText(text), mLength(length), mHash(hash), mUniqueNameCounter(0) {}
    ~UStringA() override = default;

    unsigned int HashCode() const override;
    unsigned int CreateHashCode() const override;

    const char* Text() const { return mText; }
    int Length() const { return mLength; }

    static unsigned int HashCodeOfString(const char* text, int* length = nullptr);
    // As HashCodeOfString, with each byte lower-cased by the C library first.
    static unsigned int HashCodeOfIString(const char* text, int* length = nullptr);

    // The text converted to wide (current locale). Assigned to *target when
    // given and returned; otherwise a new KString on the class heap that the
    // caller owns. A failed conversion gives an invalid string.
    KString* ToKString(KString* target = nullptr) const;

private:
    friend class _UniqueStringTable<UStringA, char>;
    friend class UniqueStringTableA;
    const char* mText;
    int mLength;
    mutable unsigned int mHash;
    int mUniqueNameCounter;
};

using ListOfPUStrings = _ArrayList<UString*, NoLifetime>;
using ListOfPUStringsA = _ArrayList<UStringA*, NoLifetime>;

// A table of interned strings Str of characters C: bins by hash, texts packed
// into chunks that never move, one reader-writer spin lock.
// UniqueStringTable (wide) and UniqueStringTableA (narrow) are its two forms.
template <class Str, class C>
class _UniqueStringTable : public HeapOperators {
public:
    static constexpr int kDefaultBins = 257;
    static constexpr int kDefaultChunk = 10000;

    _UniqueStringTable();
    explicit _UniqueStringTable(int bins);
    _UniqueStringTable(int bins, int chunkCharacters);
    _UniqueStringTable(const _UniqueStringTable&) = delete;
    _UniqueStringTable& operator=(const _UniqueStringTable&) = delete;
    virtual ~_UniqueStringTable();

    // The string of the text, added when absent. text must not be null.
    Str* InternImp(const C* text);
    // Lookup without locking (the caller holds the lock).
    Str* Find(const C* text) const;
    // Stores a text known to be absent (the caller holds the writer lock).
    Str* AddString(unsigned int hash, int length, const C* text);
    bool ReAllocStringBuffer();
    bool SetBinCount(int count);

    int BinCount() const { return mBinCount; }
    int StringCount() const { return mStringCount; }
    int ChunkCapacity() const { return mChunkCapacity; }
    int ChunkUsed() const { return mChunkUsed; }
    int OldChunkCount() const { return mOldChunks.Count(); }

protected:
    mutable tbb::spin_rw_mutex mLock;

private:
    using List = _ArrayList<Str*, NoLifetime>;

    void Construct(int bins, int chunk);
    static unsigned int CachedHash(const Str* s);
    Str* Lookup(unsigned int hash, int length, const C* text) const;

    List* mBins;
    int mBinCount;
    int mStringCount;
    C* mChunk;
    int mChunkCapacity;
    int mChunkUsed;
    _ArrayList<C*, NoLifetime> mOldChunks;
};

extern template class _UniqueStringTable<UString, wchar_t>;
extern template class _UniqueStringTable<UStringA, char>;

class UniqueStringTable : public _UniqueStringTable<UString, wchar_t> {
public:
    using _UniqueStringTable::_UniqueStringTable;
    // base + "_" + n, n counting the calls for that base; null for a null base.
    UString* CreateUniqueName(const wchar_t* base);
};

class UniqueStringTableA : public _UniqueStringTable<UStringA, char> {
public:
    using _UniqueStringTable::_UniqueStringTable;
    UStringA* CreateUniqueName(const char* base);
};

// Process-wide interning; null for a null text or string.
UString* Intern(const wchar_t* text);
UString* Intern(KString* text);
UStringA* InternA(const char* text);
UStringA* InternA(KStringA* text);
inline UString* Intern(std::nullptr_t) { return nullptr; }
inline UStringA* InternA(std::nullptr_t) { return nullptr; }

}  // namespace VRX::Objects
