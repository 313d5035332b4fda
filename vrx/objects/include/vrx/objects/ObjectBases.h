#pragma once
// Small bases of graphics-system objects: a flag word, an interned category,
// the element iterator interface and the wide-to-narrow text converter.

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {

// One 32-bit flag word, clear at construction.
class AFlags {
public:
    AFlags() = default;
    ~AFlags() {}
    unsigned int FlagWord() const { return mFlagWord; }
    void FlagWord(unsigned int flags) { mFlagWord = flags; }

protected:
    unsigned int mFlagWord = 0;
};

// One interned category; setting it has no other effect.
class ACategory : public ICategory {
public:
    UString* Category() const override { return mCategory; }
    void Category(UString* category) override { mCategory = category; }

protected:
    UString* mCategory = nullptr;
};

// Walks the elements of a collection. The walk starts on the first element.
class IIterator {
public:
    virtual ~IIterator() = default;
    virtual void Reset() = 0;
    virtual bool MoveNext() = 0;
    // Steps on and answers the element reached, or null past the end.
    virtual IBaseInterface* Next() = 0;
    // The element at the position, or null.
    virtual IBaseInterface* Current() = 0;
};

// Narrow text converted from a wide text character by character with
// wcrtomb (the current locale); null for a null text. With `owns` set the
// text is freed on destruction.
template <int N>
class VRX_W2A_Template {
public:
    VRX_W2A_Template(const wchar_t* text, bool owns) : mOwns(owns) {
        if (!text) return;
        const size_t length = wcslen(text);
        mText = static_cast<char*>(malloc(length * MB_LEN_MAX + 1));
        if (!mText) return;
        std::mbstate_t state{};
        size_t at = 0;
        for (size_t i = 0; i < length; ++i) {
            const size_t n = wcrtomb(mText + at, text[i], &state);
            if (n == static_cast<size_t>(-1)) {
                mText[at++] = '?';
                state = std::mbstate_t{};
            } else {
                at += n;
            }
        }
        mText[at] = 0;
    }
    VRX_W2A_Template(const VRX_W2A_Template&) = delete;
    VRX_W2A_Template& operator=(const VRX_W2A_Template&) = delete;
    ~VRX_W2A_Template() {
        if (mOwns) free(mText);
    }
    const char* Text() const { return mText; }
    operator const char*() const { return mText; }
    // Gives the text to the caller, who frees it with free().
    char* Detach() {
        char* text = mText;
        mText = nullptr;
        return text;
    }

private:
    char* mText = nullptr;
    bool mOwns;
};

using VRX_W2A = VRX_W2A_Template<0>;

}  // namespace VRX::Objects
