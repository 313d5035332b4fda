// Mutable wide and narrow strings, their transforms and encodings.

#include "vrx/objects/KString.h"

#include "vrx/objects/OS.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iconv.h>
#include <memory>
#include <new>
#include <vector>

namespace VRX::Objects {

wchar_t ksNilString[1] = {L'\0'};
wchar_t ksErrorString[1] = {L'\0'};
char ksNilStringA[1] = {'\0'};
char ksErrorStringA[1] = {'\0'};

namespace {

// Per-width library calls and number formats (always the C locale).
template <typename C>
struct CharOps;

template <>
struct CharOps<wchar_t> {
    static unsigned long Len(const wchar_t* s) { return std::wcslen(s); }
    static unsigned long LenN(const wchar_t* s, unsigned long n) { return ::wcsnlen(s, n); }
    static int Cmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
    static const wchar_t* Chr(const wchar_t* s, wchar_t c) { return std::wcschr(s, c); }
    static const wchar_t* RChr(const wchar_t* s, wchar_t c) { return std::wcsrchr(s, c); }
    static const wchar_t* Str(const wchar_t* s, const wchar_t* p) { return std::wcsstr(s, p); }
    static const wchar_t* PBrk(const wchar_t* s, const wchar_t* set) { return std::wcspbrk(s, set); }
    static wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }
    static wchar_t Lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }
    static bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
    static wchar_t* Tok(wchar_t* t, const wchar_t* d, wchar_t** ctx) { return OS::wcstok(t, d, ctx); }
    static const wchar_t* Empty() { return L""; }
    template <typename V>
    static int Format(wchar_t* buf, size_t size, const wchar_t* format, V value)
    {
        return OS::swprintf_s_l(buf, size, OS::get_ansi_locale(), format, value);
    }
    static constexpr const wchar_t* kInt = L"%d";
    static constexpr const wchar_t* kUInt = L"%u";
    static constexpr const wchar_t* kFloat = L"%f";
    static constexpr const wchar_t* kDouble = L"%.16g";
};

template <>
struct CharOps<char> {
    static unsigned long Len(const char* s) { return std::strlen(s); }
    static unsigned long LenN(const char* s, unsigned long n) { return ::strnlen(s, n); }
    static int Cmp(const char* a, const char* b) { return std::strcmp(a, b); }
    static const char* Chr(const char* s, char c) { return std::strchr(s, c); }
    static const char* RChr(const char* s, char c) { return std::strrchr(s, c); }
    static const char* Str(const char* s, const char* p) { return std::strstr(s, p); }
    static const char* PBrk(const char* s, const char* set) { return std::strpbrk(s, set); }
    static char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
    static char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    static char* Tok(char* t, const char* d, char** ctx) { return OS::strtok(t, d, ctx); }
    static const char* Empty() { return ""; }
    template <typename V>
    static int Format(char* buf, size_t size, const char* format, V value)
    {
        return OS::sprintf_s_l(buf, size, OS::get_ansi_locale(), format, value);
    }
    static constexpr const char* kInt = "%d";
    static constexpr const char* kUInt = "%u";
    static constexpr const char* kFloat = "%f";
    static constexpr const char* kDouble = "%.16g";
};

// Large enough for every number text: "%f" of the largest float is 47
// characters, "%.16g" of a double at most 24.
constexpr size_t kNumberBuffer = 64;

template <typename C, typename V>
void FormatNumber(C (&buf)[kNumberBuffer], const C* format, V value)
{
    if (CharOps<C>::Format(buf, kNumberBuffer, format, value) < 0)
        buf[0] = 0;
}

// Characters before the first one that UTF-8 cannot encode (a surrogate or
// a value beyond U+10FFFF). glibc's converter would write such values as
// malformed byte sequences instead of refusing them.
unsigned long EncodablePrefix(const wchar_t* text, unsigned long length)
{
    for (unsigned long i = 0; i < length; ++i) {
        const auto c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
    }
    return length;
}

// Longest text a buffer can hold; longer requests fail like an allocation
// that the heap refuses instead of wrapping the size around.
template <typename C>
constexpr unsigned long kMaxLength = static_cast<unsigned long>(PTRDIFF_MAX) / sizeof(C) - 1;

// The working buffer of FindAndReplace.
constexpr unsigned long kReplaceBuffer = 4096;

}  // namespace

// ============================================================ construction

template <typename C, typename S>
KStringBase<C, S>::KStringBase() : mData(NilBuffer()), mLength(0), mCapacity(0)
{
    mInline[0] = 0;
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(const KStringBase& other) : KStringBase()
{
    if (other.IsOK())
        AssignCopy(other.mLength, other.mData);
    else
        Invalidate();
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(const C* text) : KStringBase()
{
    if (text != nullptr)
        AssignCopy(CharOps<C>::Len(text), text);
    else
        Invalidate();
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(const C* text, unsigned long n) : KStringBase()
{
    if (text != nullptr)
        AssignCopy(n, text);
    else
        Invalidate();
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(C c, unsigned long n) : KStringBase()
{
    if (n == 0)
        return;
    AllocBuffer(n);
    for (unsigned long i = 0; i < n; ++i)
        mData[i] = c;
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(int value) : KStringBase()
{
    *this = value;
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(unsigned int value) : KStringBase()
{
    *this = value;
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(float value) : KStringBase()
{
    *this = value;
}

template <typename C, typename S>
KStringBase<C, S>::KStringBase(double value) : KStringBase()
{
    *this = value;
}

template <typename C, typename S>
KStringBase<C, S>::~KStringBase()
{
    FreeBuffer();
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(const KStringBase& other)
{
    if (other.IsOK())
        AssignCopy(other.mLength, other.mData);
    else
        Invalidate();
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(const C* text)
{
    if (text != nullptr)
        AssignCopy(CharOps<C>::Len(text), text);
    else
        Invalidate();
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(C c)
{
    AssignCopy(1, &c);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(int value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kInt, value);
    return *this = static_cast<const C*>(buf);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(unsigned int value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kUInt, value);
    return *this = static_cast<const C*>(buf);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(float value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kFloat, static_cast<double>(value));
    return *this = static_cast<const C*>(buf);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator=(double value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kDouble, value);
    return *this = static_cast<const C*>(buf);
}

template <typename C, typename S>
S& KStringBase<C, S>::Copy(unsigned long n, const C* text)
{
    if (text == nullptr)
        Invalidate();
    else
        AssignCopy(CharOps<C>::LenN(text, n), text);
    return static_cast<S&>(*this);
}

// ============================================================ heap strings

template <typename C, typename S>
S* KStringBase<C, S>::Create()
{
    return new S();
}

template <typename C, typename S>
S* KStringBase<C, S>::Create(S* string)
{
    return string != nullptr ? string : Create();
}

template <typename C, typename S>
void KStringBase<C, S>::Destroy()
{
    delete static_cast<S*>(this);
}

template <typename C, typename S>
S* KStringBase<C, S>::DestroyIfEmpty(S* string)
{
    if (string == nullptr)
        return nullptr;
    if (string->mData[0] != 0)
        return string;
    string->Destroy();
    return nullptr;
}

template <typename C, typename S>
S* KStringBase<C, S>::StringOrEmpty(S* string)
{
    static S kStringEmpty;
    return string != nullptr ? string : &kStringEmpty;
}

// ============================================================ buffer and state

template <typename C, typename S>
S& KStringBase<C, S>::Empty()
{
    FreeBuffer();
    return static_cast<S&>(*this);
}

template <typename C, typename S>
C* KStringBase<C, S>::Init()
{
    mData = NilBuffer();
    mLength = 0;
    mCapacity = 0;
    return mData;
}

template <typename C, typename S>
S& KStringBase<C, S>::Invalidate()
{
    FreeBuffer();
    mData = ErrorBuffer();
    return static_cast<S&>(*this);
}

template <typename C, typename S>
void KStringBase<C, S>::FreeBuffer()
{
    if (IsHeap())
        delete[] mData;
    Init();
}

template <typename C, typename S>
void KStringBase<C, S>::FreeBuffer(C*& heapBuffer)
{
    heapBuffer = IsHeap() ? mData : nullptr;
    Init();
}

template <typename C, typename S>
bool KStringBase<C, S>::AllocBuffer(unsigned long n)
{
    C* previous = nullptr;
    AllocBuffer(n, previous);
    delete[] previous;
    return true;
}

template <typename C, typename S>
bool KStringBase<C, S>::AllocBuffer(unsigned long n, C*& previousHeapBuffer)
{
    if (n > kMaxLength<C>)
        throw std::bad_array_new_length();
    previousHeapBuffer = IsHeap() ? mData : nullptr;
    mData = n <= kInlineLimit ? mInline : new C[n + 1];
    mData[n] = 0;
    mLength = n;
    mCapacity = n;
    return true;
}

// ============================================================ building blocks

template <typename C, typename S>
void KStringBase<C, S>::Place(unsigned long a, const C* first, unsigned long b, const C* second)
{
    if (a > kMaxLength<C> || b > kMaxLength<C> - a)
        throw std::bad_array_new_length();
    const unsigned long n = a + b;
    C* old = mData;
    const bool oldHeap = IsHeap();
    C* target;
    if (n <= kInlineLimit) {
        // The pieces may lie in the inline buffer itself: join them aside.
        C scratch[kInlineChars];
        if (a != 0)
            std::memcpy(scratch, first, a * sizeof(C));
        if (b != 0)
            std::memcpy(scratch + a, second, b * sizeof(C));
        std::memcpy(mInline, scratch, n * sizeof(C));
        target = mInline;
    } else {
        target = new C[n + 1];
        if (a != 0)
            std::memcpy(target, first, a * sizeof(C));
        if (b != 0)
            std::memcpy(target + a, second, b * sizeof(C));
    }
    target[n] = 0;
    mData = target;
    mLength = n;
    mCapacity = n;
    // The old buffer goes last: the pieces may have come from it.
    if (oldHeap)
        delete[] old;
}

template <typename C, typename S>
bool KStringBase<C, S>::AssignCopy(unsigned long n, const C* source)
{
    if (source == nullptr)
        return false;
    Place(n, source, 0, nullptr);
    return true;
}

template <typename C, typename S>
bool KStringBase<C, S>::ConcatCopy(unsigned long a, const C* first, unsigned long b, const C* second)
{
    if ((a != 0 && first == nullptr) || (b != 0 && second == nullptr))
        return false;
    Place(a, first, b, second);
    return true;
}

template <typename C, typename S>
bool KStringBase<C, S>::ConcatInPlace(unsigned long n, const C* source)
{
    if (source == nullptr || !IsOK())
        return false;
    if (n == 0)
        return true;
    if (n > kMaxLength<C> - mLength)
        throw std::bad_array_new_length();
    if (mLength + n <= mCapacity) {
        std::memmove(mData + mLength, source, n * sizeof(C));
        mLength += n;
        mData[mLength] = 0;
        return true;
    }
    Place(mLength, mData, n, source);
    return true;
}

template <typename C, typename S>
bool KStringBase<C, S>::AllocCopy(S& destination, unsigned long count, unsigned long start) const
{
    if (!IsOK() || start > mLength) {
        destination.Invalidate();
        return false;
    }
    if (count > mLength - start)
        count = mLength - start;
    if (static_cast<const void*>(&destination) == static_cast<const void*>(this)) {
        S copy;
        copy.AssignCopy(count, mData + start);
        destination = copy;
        return true;
    }
    destination.AssignCopy(count, mData + start);
    return true;
}

template <typename C, typename S>
bool KStringBase<C, S>::IsIn(C c, const C* set)
{
    if (set == nullptr)
        return false;
    for (; *set != 0; ++set)
        if (*set == c)
            return true;
    return false;
}

// ============================================================ appending

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(const KStringBase& other)
{
    if (!other.IsOK())
        Invalidate();
    else
        ConcatInPlace(other.mLength, other.mData);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(const C* text)
{
    return Append(text);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(C c)
{
    ConcatInPlace(1, &c);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
void KStringBase<C, S>::AppendNumberText(const C* text)
{
    S number(text);
    *this += number;
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(int value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kInt, value);
    AppendNumberText(buf);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(unsigned int value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kUInt, value);
    AppendNumberText(buf);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(float value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kFloat, static_cast<double>(value));
    AppendNumberText(buf);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::operator+=(double value)
{
    C buf[kNumberBuffer];
    FormatNumber(buf, CharOps<C>::kDouble, value);
    AppendNumberText(buf);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::Append(const C* text)
{
    if (text == nullptr)
        Invalidate();
    else
        ConcatInPlace(CharOps<C>::Len(text), text);
    return static_cast<S&>(*this);
}

template <typename C, typename S>
S& KStringBase<C, S>::AppendN(const C* text, unsigned long n)
{
    if (text == nullptr || n == 0)
        Invalidate();
    else
        ConcatInPlace(CharOps<C>::LenN(text, n), text);
    return static_cast<S&>(*this);
}

// ============================================================ access and search

template <typename C, typename S>
C KStringBase<C, S>::operator[](int i) const
{
    return (i >= 0 && static_cast<unsigned long>(i) < mLength) ? mData[i] : C(0);
}

template <typename C, typename S>
C& KStringBase<C, S>::operator[](int i)
{
    if (i >= 0 && static_cast<unsigned long>(i) < mLength)
        return mData[i];
    static C lsDummyBuffer;
    lsDummyBuffer = 0;
    return lsDummyBuffer;
}

template <typename C, typename S>
int KStringBase<C, S>::Find(C c, unsigned long start) const
{
    if (start > mLength)
        start = mLength;
    const C* p = CharOps<C>::Chr(mData + start, c);
    return p != nullptr ? static_cast<int>(p - mData) : -1;
}

template <typename C, typename S>
int KStringBase<C, S>::ReverseFind(C c) const
{
    const C* p = CharOps<C>::RChr(mData, c);
    return p != nullptr ? static_cast<int>(p - mData) : -1;
}

template <typename C, typename S>
int KStringBase<C, S>::Find(const C* pattern, unsigned long start) const
{
    if (pattern == nullptr)
        return 0;
    if (start > mLength)
        start = mLength;
    const C* p = CharOps<C>::Str(mData + start, pattern);
    return p != nullptr ? static_cast<int>(p - mData) : -1;
}

template <typename C, typename S>
int KStringBase<C, S>::FindOneOf(const C* set, unsigned long start) const
{
    if (set == nullptr)
        return -1;
    if (start > mLength)
        start = mLength;
    const C* p = CharOps<C>::PBrk(mData + start, set);
    return p != nullptr ? static_cast<int>(p - mData) : -1;
}

template <typename C, typename S>
S KStringBase<C, S>::Mid(unsigned long start, unsigned long count) const
{
    S result;
    AllocCopy(result, count, start);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::Mid(unsigned long start) const
{
    S result;
    AllocCopy(result, ULONG_MAX, start);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::Left(unsigned long n) const
{
    S result;
    AllocCopy(result, n, 0);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::Right(unsigned long n) const
{
    if (n > mLength)
        n = mLength;
    S result;
    AllocCopy(result, n, mLength - n);
    return result;
}

template <typename C, typename S>
int KStringBase<C, S>::Compare(const C* text) const
{
    return CharOps<C>::Cmp(mData, text != nullptr ? text : CharOps<C>::Empty());
}

// ============================================================ transforms

template <typename C, typename S>
S KStringBase<C, S>::Upper() const
{
    S result;
    if (!IsOK())
        return result.Invalidate();
    result.AllocBuffer(mLength);
    for (unsigned long i = 0; i < mLength; ++i)
        result.mData[i] = CharOps<C>::Upper(mData[i]);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::Lower() const
{
    S result;
    if (!IsOK())
        return result.Invalidate();
    result.AllocBuffer(mLength);
    for (unsigned long i = 0; i < mLength; ++i)
        result.mData[i] = CharOps<C>::Lower(mData[i]);
    return result;
}

template <typename C, typename S>
int KStringBase<C, S>::CompareNoCase(const C* text) const
{
    S other(text != nullptr ? text : CharOps<C>::Empty());
    return Upper().Compare(other.Upper().ToChars());
}

template <typename C, typename S>
S KStringBase<C, S>::Reverse() const
{
    S result;
    if (!IsOK())
        return result.Invalidate();
    result.AllocBuffer(mLength);
    for (unsigned long i = 0; i < mLength; ++i)
        result.mData[i] = mData[mLength - 1 - i];
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::Pad(PaddingType type, unsigned long width, C fill) const
{
    if (!IsOK()) {
        S result;
        if (type == PadRight)
            result.Invalidate();
        return result;
    }
    S result = Left(width);
    if (result.GetLen() >= width)
        return result;
    const unsigned long extra = width - result.GetLen();
    switch (type) {
    case PadRight:
        result += S(fill, extra);
        break;
    case PadLeft:
        result = S(fill, extra) + result;
        break;
    case PadBoth: {
        const unsigned long front = extra / 2;
        S padded(fill, front);
        padded += result;
        padded += S(fill, extra - front);
        result = padded;
        break;
    }
    default:
        break;
    }
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::UnPad(PaddingType type) const
{
    S result;
    if (!IsOK())
        return result.Invalidate();
    unsigned long begin = 0;
    unsigned long end = mLength;
    if (type != PadRight)
        while (begin < end && CharOps<C>::IsSpace(mData[begin]))
            ++begin;
    if (type != PadLeft)
        while (end > begin && CharOps<C>::IsSpace(mData[end - 1]))
            --end;
    result.AssignCopy(end - begin, mData + begin);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::ConvertToUnix() const
{
    S result;
    if (!IsOK())
        return result;
    result.AssignCopy(0, mData);
    unsigned long start = 0;
    for (;;) {
        unsigned long k = start;
        while (k + 1 < mLength && !(mData[k] == C('\r') && mData[k + 1] == C('\n')))
            ++k;
        if (k + 1 >= mLength)
            break;
        result.ConcatInPlace(k - start, mData + start);
        const C lineFeed = C('\n');
        result.ConcatInPlace(1, &lineFeed);
        start = k + 2;
    }
    result.ConcatInPlace(mLength - start, mData + start);
    return result;
}

template <typename C, typename S>
S KStringBase<C, S>::ConvertToWindows() const
{
    S result;
    if (!IsOK())
        return result;
    result.AssignCopy(0, mData);
    static const C kCrLf[2] = {C('\r'), C('\n')};
    unsigned long start = 0;
    for (;;) {
        unsigned long k = start;
        while (k < mLength && mData[k] != C('\n'))
            ++k;
        if (k >= mLength)
            break;
        if (k > 0 && mData[k - 1] == C('\r')) {
            result.ConcatInPlace(k + 1 - start, mData + start);
        } else {
            result.ConcatInPlace(k - start, mData + start);
            result.ConcatInPlace(2, kCrLf);
        }
        start = k + 1;
    }
    result.ConcatInPlace(mLength - start, mData + start);
    return result;
}

template <typename C, typename S>
int KStringBase<C, S>::GetTokenCount(const C* delimiters) const
{
    if (!IsOK() || mLength == 0)
        return 0;
    int count = 0;
    const C* p = mData;
    for (;;) {
        while (*p != 0 && IsIn(*p, delimiters))
            ++p;
        if (*p == 0)
            break;
        ++count;
        while (*p != 0 && !IsIn(*p, delimiters))
            ++p;
    }
    return count;
}

template <typename C, typename S>
S KStringBase<C, S>::GetToken(int index, const C* delimiters) const
{
    S result;
    if (!IsOK() || index < 0 || mLength == 0)
        return result;
    std::unique_ptr<C[]> scratch(new C[mLength + 1]);
    std::memcpy(scratch.get(), mData, (mLength + 1) * sizeof(C));
    C* context = nullptr;
    C* token = CharOps<C>::Tok(scratch.get(), delimiters, &context);
    for (int i = 0; token != nullptr && i < index; ++i)
        token = CharOps<C>::Tok(nullptr, delimiters, &context);
    if (token != nullptr)
        result = static_cast<const C*>(token);
    return result;
}

template <typename C, typename S>
bool KStringBase<C, S>::FindAndReplace(const C* search, const C* replacement, unsigned long start)
{
    if (search == nullptr || replacement == nullptr)
        return false;
    const int position = Find(search, start);
    if (position < 0 || position > static_cast<int>(kReplaceBuffer - 1))
        return false;
    const auto at = static_cast<unsigned long>(position);
    const unsigned long searchLen = CharOps<C>::Len(search);
    const unsigned long replaceLen = CharOps<C>::Len(replacement);
    const unsigned long tail = mLength - at - searchLen;
    if (at + replaceLen + tail > kReplaceBuffer - 1)
        return false;
    C work[kReplaceBuffer];
    std::memcpy(work, mData, at * sizeof(C));
    std::memcpy(work + at, replacement, replaceLen * sizeof(C));
    std::memcpy(work + at + replaceLen, mData + at + searchLen, tail * sizeof(C));
    AssignCopy(at + replaceLen + tail, work);
    return true;
}

template class KStringBase<wchar_t, KString>;
template class KStringBase<char, KStringA>;

// ============================================================ wide only

KString::KString(unsigned long long value)
{
    *this = value;
}

KString& KString::operator=(unsigned long long value)
{
    wchar_t buf[kNumberBuffer];
    FormatNumber(buf, L"%llu", value);
    return *this = static_cast<const wchar_t*>(buf);
}

bool KString::IsEnglishString() const
{
    for (unsigned long i = 0; i < mLength; ++i)
        if (static_cast<uint32_t>(mData[i]) >= 128)
            return false;
    return true;
}

KString& KString::FromUTF8(const char* utf8)
{
    Empty();
    if (utf8 == nullptr)
        return *this;
    iconv_t cd = ::iconv_open("UCS-4LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fputs("Error: Unable to convert UTF-8 to UCS4\n", stderr);
        return *this;
    }
    const size_t bytes = std::strlen(utf8);
    AllocBuffer(bytes);
    char* in = const_cast<char*>(utf8);
    size_t inLeft = bytes + 1;  // the terminator is converted too
    char* out = reinterpret_cast<char*>(mData);
    const size_t room = (bytes + 1) * sizeof(wchar_t);
    size_t outLeft = room;
    const size_t rc = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    ::iconv_close(cd);
    const size_t converted = (room - outLeft) / sizeof(wchar_t);
    if (rc != static_cast<size_t>(-1) && converted != 0) {
        mLength = converted - 1;
    } else {
        // Invalid or truncated input: keep what came before it.
        mLength = converted;
        mData[mLength] = L'\0';
    }
    return *this;
}

unsigned long KString::GetUTF8Len() const
{
    iconv_t cd = ::iconv_open("UTF-8", "UCS-4LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fputs("Error: Unable to convert UCS-4 to UTF-8\n", stderr);
        return 0;
    }
    std::vector<char> scratch(mLength * 5 + 1);
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(mData));
    size_t inLeft = EncodablePrefix(mData, mLength) * sizeof(wchar_t);
    char* out = scratch.data();
    size_t outLeft = scratch.size();
    ::iconv(cd, &in, &inLeft, &out, &outLeft);
    ::iconv_close(cd);
    return static_cast<unsigned long>(scratch.size() - outLeft);
}

unsigned long KString::ToUTF8(char* dst, unsigned long size) const
{
    if (dst == nullptr || size == 0)
        return 0;
    iconv_t cd = ::iconv_open("UTF-8", "UCS-4LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fputs("Error: Unable to convert UCS-4 to UTF-8\n", stderr);
        dst[0] = '\0';
        return 0;
    }
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(mData));
    size_t inLeft = EncodablePrefix(mData, mLength) * sizeof(wchar_t);
    char* out = dst;
    size_t outLeft = size;
    ::iconv(cd, &in, &inLeft, &out, &outLeft);
    ::iconv_close(cd);
    const unsigned long written = size - outLeft;
    if (written == size)
        return size;
    dst[written] = '\0';
    return written;
}

// ============================================================ concatenation

namespace {

template <typename S, typename C>
S Join(const S& a, unsigned long n, const C* text, bool textValid)
{
    S result;
    if (!a.IsOK() || !textValid)
        return result.Invalidate();
    result.ConcatCopy(a.GetLen(), a.ToChars(), n, text);
    return result;
}

}  // namespace

KString operator+(const KString& a, const KString& b) { return Join(a, b.GetLen(), b.ToChars(), b.IsOK()); }
KString operator+(const KString& a, wchar_t c) { return Join(a, 1, &c, true); }
KString operator+(const KString& a, const wchar_t* b)
{
    return Join(a, b != nullptr ? std::wcslen(b) : 0, b, b != nullptr);
}
KString operator+(const KString& a, int value) { return a + KString(value); }
KString operator+(const KString& a, float value) { return a + KString(value); }
KString operator+(const KString& a, double value) { return a + KString(value); }

KStringA operator+(const KStringA& a, const KStringA& b) { return Join(a, b.GetLen(), b.ToChars(), b.IsOK()); }
KStringA operator+(const KStringA& a, char c) { return Join(a, 1, &c, true); }
KStringA operator+(const KStringA& a, const char* b)
{
    return Join(a, b != nullptr ? std::strlen(b) : 0, b, b != nullptr);
}
KStringA operator+(const KStringA& a, int value) { return a + KStringA(value); }
KStringA operator+(const KStringA& a, float value) { return a + KStringA(value); }
KStringA operator+(const KStringA& a, double value) { return a + KStringA(value); }

// ============================================================ converters

template <int N>
VRX_MB2W_Template<N>::VRX_MB2W_Template(const char* text, bool owning) : mText(nullptr), mOwning(owning)
{
    if (text == nullptr)
        return;
    size_t count = 0;
    if (OS::mbstowcslen(&count, text, SIZE_MAX) != 0)
        return;
    mText = new wchar_t[count + 1];
    size_t written = 0;
    if (OS::mbstowcs(&written, mText, count + 1, text, SIZE_MAX) != 0) {
        delete[] mText;
        mText = nullptr;
    }
}

template <int N>
VRX_MB2W_Template<N>::~VRX_MB2W_Template()
{
    if (mOwning)
        delete[] mText;
}

template <int N>
VRX_W2MB_Template<N>::VRX_W2MB_Template(const wchar_t* text, bool owning) : mText(nullptr), mOwning(owning)
{
    if (text == nullptr)
        return;
    size_t count = 0;
    if (OS::wcstombslen(&count, text, SIZE_MAX) != 0)
        return;
    mText = new char[count + 1];
    mbstate_t state{};
    size_t used = 0;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        size_t n = std::wcrtomb(mText + used, *p, &state);
        if (n == static_cast<size_t>(-1))
            break;
        used += n;
    }
    mText[used] = '\0';
}

template <int N>
VRX_W2MB_Template<N>::~VRX_W2MB_Template()
{
    if (mOwning)
        delete[] mText;
}

template class VRX_MB2W_Template<0>;
template class VRX_W2MB_Template<0>;

}  // namespace VRX::Objects
