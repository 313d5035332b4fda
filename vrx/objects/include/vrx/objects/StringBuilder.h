#pragma once
// Growable text buffers for composing long texts piece by piece: cache keys,
// generated shader source, names made of several parts. Unlike KString they
// keep spare capacity and grow geometrically. StringBuilder is wide,
// StringBuilderA narrow. Numbers are written in the C locale.

#include <cstddef>

#include "vrx/objects/primitives/Box2.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class KString;
class UString;
class UStringA;

class StringBuilder {
public:
    static constexpr int kInitialCapacity = 256;

    StringBuilder();
    StringBuilder(const StringBuilder& other);
    StringBuilder& operator=(const StringBuilder& other);
    ~StringBuilder();

    // Replaces the buffer by one of exactly n characters, keeping at most
    // n - 1 characters of text; refused for n < 1.
    void SetCapacity(int n);
    void Clear();
    const wchar_t* Text() const { return mBuffer; }
    int Length() const { return mLength; }
    int Capacity() const { return mCapacity; }

    void Add(const wchar_t* text);
    // count characters from position start; nothing for a count below 1.
    void Add(const wchar_t* text, int start, int count);
    // Converted from the current locale's multibyte encoding; an invalid
    // sequence is reported ("Bad string") and the text before it appended.
    void Add(const char* text);
    void Add(int value);
    void Add(float value);
    void Add(const vec2<float>& v);
    void Add(const vec3<float>& v);
    void Add(const vec4<float>& v);
    void Add(_Box2& box);
    // A null literal appends nothing.
    void Add(std::nullptr_t) {}

    // Copies the text and terminator when size is at least Length() + 1 and
    // returns the length; otherwise reports "string overflow" and returns 0.
    int ToString(wchar_t* destination, int size) const;

private:
    void Append(const wchar_t* text, int n);

    wchar_t* mBuffer;
    int mLength;
    int mCapacity;
};

class StringBuilderA {
public:
    static constexpr int kInitialCapacity = 256;

    StringBuilderA();
    StringBuilderA(const StringBuilderA& other);
    StringBuilderA& operator=(const StringBuilderA& other);
    ~StringBuilderA();

    void SetCapacity(int n);
    void Clear();
    const char* Text() const { return mBuffer; }
    int Length() const { return mLength; }
    int Capacity() const { return mCapacity; }

    void Add(const char* text);
    void Add(const char* text, int start, int count);
    // Each text that is not null, in order.
    void Add(const char* a, char* b, char* c, char* d, char* e);
    void Add(UStringA* text);
    void Add(UStringA* a, UStringA* b, UStringA* c, UStringA* d);
    void Add(StringBuilderA& other);
    void Add(UString* text);
    // Converted to the current locale's multibyte encoding character by
    // character; stops before a character that cannot be converted or whose
    // bytes no longer fit in as many bytes as the text has characters.
    void Add(const wchar_t* text);
    void Add(KString* text);
    void Add(int value);
    void Add(unsigned int value);
    void Add(float value);
    void Add(const vec2<int>& v);
    void Add(const vec3<int>& v);
    void Add(const vec4<int>& v);
    void Add(const vec2<float>& v);
    void Add(const vec3<float>& v);
    void Add(const vec4<float>& v);
    void Add(_Box2& box);
    // A null literal appends nothing.
    void Add(std::nullptr_t) {}

    int ToString(char* destination, int size);

private:
    void Append(const char* text, int n);

    char* mBuffer;
    int mLength;
    int mCapacity;
};

}  // namespace VRX::Objects
