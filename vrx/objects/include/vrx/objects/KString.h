#pragma once
// Mutable string values: KString (wide, 32-bit characters) and KStringA
// (bytes). Short texts (up to 62 characters) live in a buffer inside the
// object, longer ones in a heap buffer of exactly the text's size.
//
// Besides the empty state a string can be invalid: an operation given a null
// pointer or an invalid operand yields an invalid string, which reads as the
// empty text and stays invalid through later operations until a valid value
// is assigned. Test it with IsOK(). Numbers are formatted in the C locale.

#include "vrx/objects/HeapOperators.h"

namespace VRX::Objects {

// Shared one-character buffers: the empty text and the invalid state.
// They are never written.
extern wchar_t ksNilString[1];
extern wchar_t ksErrorString[1];
extern char ksNilStringA[1];
extern char ksErrorStringA[1];

class KString;
class KStringA;

inline wchar_t* NilBufferOf(wchar_t) { return ksNilString; }
inline char* NilBufferOf(char) { return ksNilStringA; }
inline wchar_t* ErrorBufferOf(wchar_t) { return ksErrorString; }
inline char* ErrorBufferOf(char) { return ksErrorStringA; }

// The body shared by the two twins; C is the character type and S the
// string class itself (KString or KStringA).
template <typename C, typename S>
class KStringBase : public HeapOperators {
public:
    // Side(s) at which Pad adds and UnPad removes characters.
    enum PaddingType { PadRight = 0, PadLeft = 1, PadBoth = 2 };

    static constexpr unsigned long kInlineChars = 64;
    // Longest text placed in the inline buffer.
    static constexpr unsigned long kInlineLimit = 62;

    KStringBase();
    KStringBase(const KStringBase& other);
    KStringBase(const C* text);
    KStringBase(const C* text, unsigned long n);
    KStringBase(C c, unsigned long n);
    KStringBase(int value);
    KStringBase(unsigned int value);
    KStringBase(float value);
    KStringBase(double value);
    ~KStringBase();

    S& operator=(const KStringBase& other);
    S& operator=(const C* text);
    S& operator=(C c);
    S& operator=(int value);
    S& operator=(unsigned int value);
    S& operator=(float value);
    S& operator=(double value);

    // The first min(n, length of text) characters; null makes it invalid.
    S& Copy(unsigned long n, const C* text);

    // ---- Heap strings (allocated with the class heap operators).
    static S* Create();
    static S* Create(S* string);
    void Destroy();
    static S* DestroyIfEmpty(S* string);
    static S* StringOrEmpty(S* string);

    // ---- Buffer and state.
    C* Buffer() { return mData; }
    C* GetBuffer() { return mData; }
    const C* ToChars() const { return mData; }
    operator const C*() const { return mData; }
    unsigned long GetLen() const { return mLength; }
    unsigned long GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mLength == 0; }
    bool IsOK() const { return mData != ErrorBuffer(); }
    // True while the text sits in the buffer inside the object.
    bool IsInline() const { return mData == mInline; }
    S& Empty();
    C* Init();
    S& Invalidate();
    void FreeBuffer();
    void FreeBuffer(C*& heapBuffer);
    bool AllocBuffer(unsigned long n);
    bool AllocBuffer(unsigned long n, C*& previousHeapBuffer);

    // ---- Building blocks.
    bool AssignCopy(unsigned long n, const C* source);
    bool ConcatCopy(unsigned long a, const C* first, unsigned long b, const C* second);
    bool ConcatInPlace(unsigned long n, const C* source);
    bool AllocCopy(S& destination, unsigned long count, unsigned long start) const;
    static bool IsIn(C c, const C* set);

    // ---- Appending (an invalid string stays invalid).
    S& operator+=(const KStringBase& other);
    S& operator+=(const C* text);
    S& operator+=(C c);
    S& operator+=(int value);
    S& operator+=(unsigned int value);
    S& operator+=(float value);
    S& operator+=(double value);
    S& Append(const C* text);
    S& AppendN(const C* text, unsigned long n);

    // ---- Character access: 0 (or a shared dummy) out of range.
    C operator[](int i) const;
    C& operator[](int i);

    // ---- Search: character indexes, -1 when nothing is found.
    int Find(C c, unsigned long start = 0) const;
    // A character given as an int code (Find(0) looks for the terminator).
    int Find(int c, unsigned long start = 0) const { return Find(static_cast<C>(c), start); }
    int ReverseFind(C c) const;
    int Find(const C* pattern, unsigned long start = 0) const;
    int FindOneOf(const C* set, unsigned long start = 0) const;

    // ---- Substrings.
    S Mid(unsigned long start, unsigned long count) const;
    S Mid(unsigned long start) const;
    S Left(unsigned long n) const;
    S Right(unsigned long n) const;

    // ---- Comparison by character code; null and invalid read as empty.
    int Compare(const C* text) const;
    bool operator==(const KStringBase& other) const { return Compare(other.mData) == 0; }
    bool operator!=(const KStringBase& other) const { return Compare(other.mData) != 0; }
    bool operator<(const KStringBase& other) const { return Compare(other.mData) < 0; }
    bool operator<=(const KStringBase& other) const { return Compare(other.mData) <= 0; }
    bool operator>(const KStringBase& other) const { return Compare(other.mData) > 0; }
    bool operator>=(const KStringBase& other) const { return Compare(other.mData) >= 0; }
    bool operator==(const C* text) const { return Compare(text) == 0; }
    bool operator!=(const C* text) const { return Compare(text) != 0; }
    bool operator<(const C* text) const { return Compare(text) < 0; }
    bool operator<=(const C* text) const { return Compare(text) <= 0; }
    bool operator>(const C* text) const { return Compare(text) > 0; }
    bool operator>=(const C* text) const { return Compare(text) >= 0; }

    // ---- Transforms (each returns a new string).
    S Upper() const;
    S Lower() const;
    int CompareNoCase(const C* text) const;
    S Reverse() const;
    S Pad(PaddingType type, unsigned long width, C fill) const;
    S UnPad(PaddingType type) const;
    S ConvertToUnix() const;
    S ConvertToWindows() const;

    // ---- Tokens: maximal runs of characters not in the delimiter set.
    int GetTokenCount(const C* delimiters) const;
    S GetToken(int index, const C* delimiters) const;

    // Replaces the first occurrence of search at or after start. False (and
    // no change) when there is none, when it begins after index 4095, when
    // the result would exceed 4095 characters, or for a null operand.
    bool FindAndReplace(const C* search, const C* replacement, unsigned long start = 0);

protected:
    static C* NilBuffer() { return NilBufferOf(C{}); }
    static C* ErrorBuffer() { return ErrorBufferOf(C{}); }
    bool IsHeap() const { return mData != mInline && mData != NilBuffer() && mData != ErrorBuffer(); }
    // Places the concatenation of two pieces as the new text (see class notes).
    void Place(unsigned long a, const C* first, unsigned long b, const C* second);
    void AppendNumberText(const C* text);

    C* mData;
    unsigned long mLength;
    unsigned long mCapacity;
    C mInline[kInlineChars];
};

class KString : public KStringBase<wchar_t, KString> {
public:
    using Base = KStringBase<wchar_t, KString>;
    using Base::Base;
    using Base::operator=;
    KString() = default;
    KString(const KString& other) = default;
    KString(unsigned long long value);
    KString& operator=(const KString& other) = default;
    KString& operator=(unsigned long long value);

    // True when every character is below 128 (true for the empty text).
    bool IsEnglishString() const;
    // Replaces the text by the conversion of a terminated UTF-8 text; on an
    // invalid sequence the characters converted before it are kept.
    KString& FromUTF8(const char* utf8);
    // Bytes of the UTF-8 form, terminator excluded.
    unsigned long GetUTF8Len() const;
    // Writes the UTF-8 form into dst (size bytes); the bytes written,
    // terminator excluded. When the room is used up exactly, no terminator.
    unsigned long ToUTF8(char* dst, unsigned long size) const;
};

class KStringA : public KStringBase<char, KStringA> {
public:
    using Base = KStringBase<char, KStringA>;
    using Base::Base;
    using Base::operator=;
    KStringA() = default;
    KStringA(const KStringA& other) = default;
    KStringA& operator=(const KStringA& other) = default;
};

KString operator+(const KString& a, const KString& b);
KString operator+(const KString& a, wchar_t c);
KString operator+(const KString& a, const wchar_t* b);
KString operator+(const KString& a, int value);
KString operator+(const KString& a, float value);
KString operator+(const KString& a, double value);
KStringA operator+(const KStringA& a, const KStringA& b);
KStringA operator+(const KStringA& a, char c);
KStringA operator+(const KStringA& a, const char* b);
KStringA operator+(const KStringA& a, int value);
KStringA operator+(const KStringA& a, float value);
KStringA operator+(const KStringA& a, double value);

// Whole-string converter from the current locale's multibyte encoding to
// wide text. Text() is null for a null input or an invalid sequence. When
// owning, the destructor frees the text; otherwise the user takes it over
// (free it with delete[]).
template <int N>
class VRX_MB2W_Template {
public:
    VRX_MB2W_Template(const char* text, bool owning = true);
    ~VRX_MB2W_Template();
    VRX_MB2W_Template(const VRX_MB2W_Template&) = delete;
    VRX_MB2W_Template& operator=(const VRX_MB2W_Template&) = delete;
    wchar_t* Text() const { return mText; }
    operator wchar_t*() const { return mText; }

private:
    wchar_t* mText;
    bool mOwning;
};

// Whole-string converter from wide text to the current locale's multibyte
// encoding; same ownership rules as VRX_MB2W_Template.
template <int N>
class VRX_W2MB_Template {
public:
    VRX_W2MB_Template(const wchar_t* text, bool owning = true);
    ~VRX_W2MB_Template();
    VRX_W2MB_Template(const VRX_W2MB_Template&) = delete;
    VRX_W2MB_Template& operator=(const VRX_W2MB_Template&) = delete;
    char* Text() const { return mText; }
    operator char*() const { return mText; }

private:
    char* mText;
    bool mOwning;
};

extern template class KStringBase<wchar_t, KString>;
extern template class KStringBase<char, KStringA>;
extern template class VRX_MB2W_Template<0>;
extern template class VRX_W2MB_Template<0>;

}  // namespace VRX::Objects
