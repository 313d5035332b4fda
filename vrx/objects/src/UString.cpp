// Interned strings and their tables.

#include "vrx/objects/UString.h"

#include <cctype>
#include <cstring>
#include <cwchar>

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

namespace {

template <class C>
unsigned int HashOf(const C* text, int* length) {
    unsigned int h = 0;
    int n = 0;
    if (text) {
        for (; text[n]; ++n) {
            // Narrow bytes mix as signed 8-bit values, wide characters as their value.
            h = h * 31u + static_cast<unsigned int>(static_cast<int>(text[n]));
        }
    }
    if (length) *length = n;
    return h;
}

// The cached hash may be stored by several readers at once; every one stores
// the same value, so relaxed atomic access is enough.
inline unsigned int LoadHash(const unsigned int& h) { return __atomic_load_n(&h, __ATOMIC_RELAXED); }
inline void StoreHash(unsigned int& h, unsigned int v) { __atomic_store_n(&h, v, __ATOMIC_RELAXED); }

// Capacity of the chunk that follows one of the given capacity and must hold
// a text of the given length: twice as large, doubled further for long texts.
int NextChunkCapacity(int capacity, int length) {
    long next = capacity > 0 ? 2L * capacity : 2L;
    while (next <= static_cast<long>(length) + 1) next *= 2;
    return static_cast<int>(next);
}

}  // namespace

// ---------------------------------------------------------------------------
// UString / UStringA

unsigned int UString::HashCodeOfString(const wchar_t* text, int* length) { return HashOf(text, length); }

unsigned int UString::HashCode() const {
    unsigned int h = LoadHash(mHash);
    if (h == 0) {
        h = HashOf(mText, nullptr);
        StoreHash(mHash, h);
    }
    return h;
}

unsigned int UString::CreateHashCode() const { return HashOf(mText, nullptr); }

unsigned int UStringA::HashCodeOfString(const char* text, int* length) {
    static_assert(static_cast<int>(static_cast<char>(-61)) == -61, "narrow hashes assume signed bytes");
    unsigned int h = 0;
    int n = 0;
    if (text) {
        for (; text[n]; ++n) h = h * 31u + static_cast<unsigned int>(static_cast<signed char>(text[n]));
    }
    if (length) *length = n;
    return h;
}

unsigned int UStringA::HashCodeOfIString(const char* text, int* length) {
    unsigned int h = 0;
    int n = 0;
    if (text) {
        for (; text[n]; ++n) {
            const int c = std::tolower(static_cast<signed char>(text[n]));
            h = h * 31u + static_cast<unsigned int>(c);
        }
    }
    if (length) *length = n;
    return h;
}

unsigned int UStringA::HashCode() const {
    unsigned int h = LoadHash(mHash);
    if (h == 0) {
        h = HashCodeOfString(mText, nullptr);
        StoreHash(mHash, h);
    }
    return h;
}

unsigned int UStringA::CreateHashCode() const { return HashCodeOfString(mText, nullptr); }

unsigned long _Hasher<UString*>::Hash(UString* k) const { return k ? k->HashCode() : 0u; }
unsigned long _Hasher<UStringA*>::Hash(UStringA* k) const { return k ? k->HashCode() : 0u; }

// ---------------------------------------------------------------------------
// Shared table machinery for both character widths.

namespace {

template <class C>
int Compare(const C* a, const C* b);
template <>
int Compare<wchar_t>(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
template <>
int Compare<char>(const char* a, const char* b) { return std::strcmp(a, b); }

}  // namespace

// The cached hash of a string of the table, computed and stored when still 0
// (the same as HashCode(), without the virtual call in the lookup loop).
template <class Str, class C>
unsigned int _UniqueStringTable<Str, C>::CachedHash(const Str* s) {
    unsigned int h = LoadHash(s->mHash);
    if (h == 0) {
        h = Str::HashCodeOfString(s->mText, nullptr);
        StoreHash(s->mHash, h);
    }
    return h;
}

template <class Str, class C>
_UniqueStringTable<Str, C>::_UniqueStringTable() { Construct(kDefaultBins, kDefaultChunk); }
template <class Str, class C>
_UniqueStringTable<Str, C>::_UniqueStringTable(int bins) { Construct(bins, kDefaultChunk); }
template <class Str, class C>
_UniqueStringTable<Str, C>::_UniqueStringTable(int bins, int chunk) { Construct(bins, chunk); }

template <class Str, class C>
void _UniqueStringTable<Str, C>::Construct(int bins, int chunk) {
    mBins = nullptr;
    mBinCount = 0;
    mStringCount = 0;
    mChunkUsed = 0;
    SetBinCount(bins);
    mChunkCapacity = chunk > 0 ? chunk : 1;
    mChunk = new C[mChunkCapacity];
}

template <class Str, class C>
_UniqueStringTable<Str, C>::~_UniqueStringTable() {
    for (int b = 0; b < mBinCount; ++b) {
        List& bin = mBins[b];
        for (int i = 0; i < bin.Count(); ++i) {
            Str* s = bin[i];
            s->mText = nullptr;
            s->mLength = 0;
            s->mHash = 0;
            delete s;
            bin[i] = nullptr;
        }
        bin.Clear();
    }
    delete[] mBins;
    mBins = nullptr;
    delete[] mChunk;
    for (int i = mOldChunks.Count() - 1; i >= 0; --i) delete[] mOldChunks[i];
}

template <class Str, class C>
Str* _UniqueStringTable<Str, C>::Lookup(unsigned int hash, int length, const C* text) const {
    const List& bin = mBins[hash % static_cast<unsigned int>(mBinCount)];
    for (int i = 0; i < bin.Count(); ++i) {
        Str* s = bin[i];
        if (CachedHash(s) == hash && s->mLength == length && Compare(s->mText, text) == 0)
            return s;
    }
    return nullptr;
}

template <class Str, class C>
Str* _UniqueStringTable<Str, C>::Find(const C* text) const {
    if (!text) return nullptr;
    int length = 0;
    const unsigned int hash = Str::HashCodeOfString(text, &length);
    return Lookup(hash, length, text);
}

template <class Str, class C>
Str* _UniqueStringTable<Str, C>::InternImp(const C* text) {
    int length = 0;
    const unsigned int hash = Str::HashCodeOfString(text, &length);
    {
        tbb::spin_rw_mutex::scoped_lock reader(mLock, /*write=*/false);
        if (Str* s = Lookup(hash, length, text)) return s;
    }
    tbb::spin_rw_mutex::scoped_lock writer(mLock, /*write=*/true);
    if (Str* s = Lookup(hash, length, text)) return s;
    return AddString(hash, length, text);
}

template <class Str, class C>
bool _UniqueStringTable<Str, C>::ReAllocStringBuffer() {
    mOldChunks.Append(mChunk);
    mChunkCapacity = NextChunkCapacity(mChunkCapacity, 0);
    mChunk = new C[mChunkCapacity];
    mChunkUsed = 0;
    return true;
}

template <class Str, class C>
Str* _UniqueStringTable<Str, C>::AddString(unsigned int hash, int length, const C* text) {
    if (hash == 0) {
        hash = Str::HashCodeOfString(text, &length);
    } else if (length == 0) {
        Str::HashCodeOfString(text, &length);
    }
    if (!(static_cast<long>(mChunkUsed) + length + 1 < mChunkCapacity)) {
        // The last slot of a chunk is never used; long texts get a larger chunk.
        mOldChunks.Append(mChunk);
        mChunkCapacity = NextChunkCapacity(mChunkCapacity, length);
        mChunk = new C[mChunkCapacity];
        mChunkUsed = 0;
    }
    C* stored = mChunk + mChunkUsed;
    std::memcpy(stored, text, sizeof(C) * (static_cast<size_t>(length) + 1));
    mChunkUsed += length + 1;
    Str* s = new Str(stored, length, hash);
    mBins[hash % static_cast<unsigned int>(mBinCount)].Append(s);
    ++mStringCount;
    return s;
}

template <class Str, class C>
bool _UniqueStringTable<Str, C>::SetBinCount(int count) {
    tbb::spin_rw_mutex::scoped_lock writer(mLock, /*write=*/true);
    if (count == mBinCount) return true;
    List* bins = new List[count];
    for (int b = 0; b < mBinCount; ++b) {
        List& bin = mBins[b];
        for (int i = 0; i < bin.Count(); ++i) {
            Str* s = bin[i];
            bins[CachedHash(s) % static_cast<unsigned int>(count)].Append(s);
        }
    }
    delete[] mBins;
    mBins = bins;
    mBinCount = count;
    return true;
}

template class _UniqueStringTable<UString, wchar_t>;
template class _UniqueStringTable<UStringA, char>;

UString* UniqueStringTable::CreateUniqueName(const wchar_t* base) {
    if (!base) return nullptr;
    UString* b = InternImp(base);
    int n;
    {
        tbb::spin_rw_mutex::scoped_lock writer(mLock, /*write=*/true);
        n = b->mUniqueNameCounter++;
    }
    const size_t len = static_cast<size_t>(b->Length());
    const size_t size = len + 16;
    wchar_t* text = new wchar_t[size];
    std::swprintf(text, size, L"%ls_%d", b->Text(), n);
    UString* result = InternImp(text);
    delete[] text;
    return result;
}

UStringA* UniqueStringTableA::CreateUniqueName(const char* base) {
    if (!base) return nullptr;
    UStringA* b = InternImp(base);
    int n;
    {
        tbb::spin_rw_mutex::scoped_lock writer(mLock, /*write=*/true);
        n = b->mUniqueNameCounter++;
    }
    // Built in wide form and converted back to narrow.
    KString wide;
    b->ToKString(&wide);
    if (!wide.IsOK()) return nullptr;
    wide += L"_";
    wide += n;
    VRX_W2MB_Template<0> narrow(wide.ToChars());
    if (!narrow.Text()) return nullptr;
    return InternImp(narrow.Text());
}

KString* UStringA::ToKString(KString* target) const {
    VRX_MB2W_Template<0> wide(mText);
    if (target) {
        if (wide.Text())
            *target = wide.Text();
        else
            target->Invalidate();
        return target;
    }
    KString* result = new KString(static_cast<const wchar_t*>(wide.Text()));
    return result;
}

// ---------------------------------------------------------------------------
// Process-wide entry points

UString* Intern(const wchar_t* text) { return text ? ObjModel::Strings()->InternImp(text) : nullptr; }

UStringA* InternA(const char* text) { return text ? ObjModel::StringsA()->InternImp(text) : nullptr; }

UniqueStringTable* ObjModel::Strings() {
    static UniqueStringTable mInternStrings;
    return &mInternStrings;
}

UniqueStringTableA* ObjModel::StringsA() {
    static UniqueStringTableA mInternStringsA;
    return &mInternStringsA;
}

}  // namespace VRX::Objects
