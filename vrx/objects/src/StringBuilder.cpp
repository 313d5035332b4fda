// Growable wide and narrow text buffers.

#include "vrx/objects/StringBuilder.h"

#include "vrx/objects/KString.h"
#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <memory>

namespace VRX::Objects {

namespace {

constexpr const wchar_t* kThisFile = L"" __FILE__;

// Appends n characters to a builder's buffer with the growth rule of the
// builder's width; the old buffer is freed only after the text is copied,
// so a builder may append a part of its own text. Refuses sizes that would
// overflow the 32-bit length.
template <typename C>
void AppendTo(C*& buffer, int& length, int& capacity, const C* text, int n, bool wide)
{
    if (n < 1 || text == nullptr) {
        buffer[length] = 0;
        return;
    }
    if (n > (INT_MAX - 2) / 2 - length)
        return;
    const bool grow = wide ? (length + n >= capacity) : (length + n + 1 >= capacity);
    C* old = nullptr;
    if (grow) {
        int newCapacity = 2 * (length + n) + (wide ? 2 : 0);
        if (capacity <= INT_MAX / 2 && 2 * capacity > newCapacity)
            newCapacity = 2 * capacity;
        C* bigger = new C[newCapacity];
        std::memcpy(bigger, buffer, (length + 1) * sizeof(C));
        old = buffer;
        buffer = bigger;
        capacity = newCapacity;
    }
    std::memmove(buffer + length, text, n * sizeof(C));
    length += n;
    buffer[length] = 0;
    delete[] old;
}

template <typename C>
void Resize(C*& buffer, int& length, int& capacity, int n)
{
    if (n < 1)
        return;
    C* replacement = new C[n];
    const int keep = length < n - 1 ? length : n - 1;
    std::memcpy(replacement, buffer, keep * sizeof(C));
    replacement[keep] = 0;
    delete[] buffer;
    buffer = replacement;
    length = keep;
    capacity = n;
}

}  // namespace

// ============================================================ wide

StringBuilder::StringBuilder() : mBuffer(new wchar_t[kInitialCapacity]), mLength(0), mCapacity(kInitialCapacity)
{
    mBuffer[0] = L'\0';
}

StringBuilder::StringBuilder(const StringBuilder& other)
    : mBuffer(new wchar_t[other.mCapacity]), mLength(other.mLength), mCapacity(other.mCapacity)
{
    std::wmemcpy(mBuffer, other.mBuffer, other.mLength + 1);
}

StringBuilder& StringBuilder::operator=(const StringBuilder& other)
{
    if (this != &other) {
        Clear();
        Append(other.mBuffer, other.mLength);
    }
    return *this;
}

StringBuilder::~StringBuilder()
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mLength = 0;
    mCapacity = 0;
}

void StringBuilder::SetCapacity(int n)
{
    Resize(mBuffer, mLength, mCapacity, n);
}

void StringBuilder::Clear()
{
    mLength = 0;
    mBuffer[0] = L'\0';
}

void StringBuilder::Append(const wchar_t* text, int n)
{
    AppendTo(mBuffer, mLength, mCapacity, text, n, true);
}

void StringBuilder::Add(const wchar_t* text)
{
    if (text != nullptr) {
        const size_t n = std::wcslen(text);
        Append(text, n > INT_MAX ? INT_MAX : static_cast<int>(n));
    }
}

void StringBuilder::Add(const wchar_t* text, int start, int count)
{
    if (text == nullptr || start < 0)
        return;
    Append(text + start, count);
}

void StringBuilder::Add(const char* text)
{
    if (text == nullptr)
        return;
    const size_t bytes = std::strlen(text);
    std::unique_ptr<wchar_t[]> wide(new wchar_t[bytes + 1]);
    size_t count = 0;
    if (OS::mbstowcs(&count, wide.get(), bytes + 1, text, bytes) != 0)
        ObjModel::Error(L"Bad string", nullptr, kThisFile, L"StringBuilder::Add", __LINE__);
    Add(wide.get());
}

void StringBuilder::Add(int value)
{
    KString number(value);
    Append(number.ToChars(), static_cast<int>(number.GetLen()));
}

void StringBuilder::Add(float value)
{
    KString number(value);
    Append(number.ToChars(), static_cast<int>(number.GetLen()));
}

void StringBuilder::Add(const vec2<float>& v)
{
    Add(L"( ");
    Add(v.x);
    Add(L", ");
    Add(v.y);
    Add(L" )");
}

void StringBuilder::Add(const vec3<float>& v)
{
    Add(L"( ");
    Add(v.x);
    Add(L", ");
    Add(v.y);
    Add(L", ");
    Add(v.z);
    Add(L" )");
}

void StringBuilder::Add(const vec4<float>& v)
{
    Add(L"{ ");
    Add(v.x);
    Add(L", ");
    Add(v.y);
    Add(L", ");
    Add(v.z);
    Add(L", ");
    Add(v.w);
    Add(L" }");
}

void StringBuilder::Add(_Box2& box)
{
    Add(L"{ ");
    for (int i = 0; i < 4; ++i) {
        if (i != 0)
            Add(L", ");
        Add(box.mValues[i]);
    }
    Add(L" }");
}

int StringBuilder::ToString(wchar_t* destination, int size) const
{
    if (destination == nullptr || size < mLength + 1) {
        ObjModel::Error(L"string overflow", nullptr, kThisFile, L"StringBuilder::ToString", __LINE__);
        return 0;
    }
    std::wmemcpy(destination, mBuffer, mLength + 1);
    return mLength;
}

// ============================================================ narrow

StringBuilderA::StringBuilderA() : mBuffer(new char[kInitialCapacity]), mLength(0), mCapacity(kInitialCapacity)
{
    mBuffer[0] = '\0';
}

StringBuilderA::StringBuilderA(const StringBuilderA& other)
    : mBuffer(new char[other.mCapacity]), mLength(other.mLength), mCapacity(other.mCapacity)
{
    std::memcpy(mBuffer, other.mBuffer, other.mLength + 1);
}

StringBuilderA& StringBuilderA::operator=(const StringBuilderA& other)
{
    if (this != &other) {
        Clear();
        Append(other.mBuffer, other.mLength);
    }
    return *this;
}

StringBuilderA::~StringBuilderA()
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mLength = 0;
    mCapacity = 0;
}

void StringBuilderA::SetCapacity(int n)
{
    Resize(mBuffer, mLength, mCapacity, n);
}

void StringBuilderA::Clear()
{
    mLength = 0;
    mBuffer[0] = '\0';
}

void StringBuilderA::Append(const char* text, int n)
{
    AppendTo(mBuffer, mLength, mCapacity, text, n, false);
}

void StringBuilderA::Add(const char* text)
{
    if (text != nullptr) {
        const size_t n = std::strlen(text);
        Append(text, n > INT_MAX ? INT_MAX : static_cast<int>(n));
    }
}

void StringBuilderA::Add(const char* text, int start, int count)
{
    if (text == nullptr || start < 0)
        return;
    Append(text + start, count);
}

void StringBuilderA::Add(const char* a, char* b, char* c, char* d, char* e)
{
    Add(a);
    Add(static_cast<const char*>(b));
    Add(static_cast<const char*>(c));
    Add(static_cast<const char*>(d));
    Add(static_cast<const char*>(e));
}

void StringBuilderA::Add(UStringA* text)
{
    if (text != nullptr)
        Append(text->Text(), text->Length());
}

void StringBuilderA::Add(UStringA* a, UStringA* b, UStringA* c, UStringA* d)
{
    Add(a);
    Add(b);
    Add(c);
    Add(d);
}

void StringBuilderA::Add(StringBuilderA& other)
{
    Append(other.mBuffer, other.mLength);
}

void StringBuilderA::Add(UString* text)
{
    if (text != nullptr)
        Add(text->Text());
}

void StringBuilderA::Add(const wchar_t* text)
{
    if (text == nullptr)
        return;
    const size_t room = std::wcslen(text) + 1;
    std::unique_ptr<char[]> narrow(new char[room]);
    mbstate_t state{};
    size_t used = 0;
    char piece[MB_LEN_MAX];
    for (const wchar_t* p = text; *p != L'\0' && room - used > 1; ++p) {
        const size_t n = std::wcrtomb(piece, *p, &state);
        if (n == static_cast<size_t>(-1) || n > room - used - 1)
            break;
        std::memcpy(narrow.get() + used, piece, n);
        used += n;
    }
    narrow[used] = '\0';
    Append(narrow.get(), static_cast<int>(used));
}

void StringBuilderA::Add(KString* text)
{
    if (text != nullptr)
        Add(text->ToChars());
}

void StringBuilderA::Add(int value)
{
    KStringA number(value);
    Append(number.ToChars(), static_cast<int>(number.GetLen()));
}

void StringBuilderA::Add(unsigned int value)
{
    KStringA number(value);
    Append(number.ToChars(), static_cast<int>(number.GetLen()));
}

void StringBuilderA::Add(float value)
{
    KStringA number(value);
    Append(number.ToChars(), static_cast<int>(number.GetLen()));
}

namespace {

template <typename B, typename T, int N>
void AddComponents(B& builder, const T (&values)[N])
{
    builder.Add("{ ");
    for (int i = 0; i < N; ++i) {
        if (i != 0)
            builder.Add(", ");
        builder.Add(values[i]);
    }
    builder.Add(" }");
}

}  // namespace

void StringBuilderA::Add(const vec2<int>& v)
{
    const int c[] = {v.x, v.y};
    AddComponents(*this, c);
}

void StringBuilderA::Add(const vec3<int>& v)
{
    const int c[] = {v.x, v.y, v.z};
    AddComponents(*this, c);
}

void StringBuilderA::Add(const vec4<int>& v)
{
    const int c[] = {v.x, v.y, v.z, v.w};
    AddComponents(*this, c);
}

void StringBuilderA::Add(const vec2<float>& v)
{
    const float c[] = {v.x, v.y};
    AddComponents(*this, c);
}

void StringBuilderA::Add(const vec3<float>& v)
{
    const float c[] = {v.x, v.y, v.z};
    AddComponents(*this, c);
}

void StringBuilderA::Add(const vec4<float>& v)
{
    const float c[] = {v.x, v.y, v.z, v.w};
    AddComponents(*this, c);
}

void StringBuilderA::Add(_Box2& box)
{
    AddComponents(*this, box.mValues);
}

int StringBuilderA::ToString(char* destination, int size)
{
    if (destination == nullptr || size < mLength + 1) {
        ObjModel::Error(L"string overflow", nullptr, kThisFile, L"StringBuilderA::ToString", __LINE__);
        return 0;
    }
    std::memcpy(destination, mBuffer, mLength + 1);
    return mLength;
}

}  // namespace VRX::Objects
