// Fixed-length bit sets.

#include "vrx/objects/BitArray.h"

#include <cstring>
#include <utility>

namespace VRX::Objects {

namespace {

// Number of set bits of each byte value.
struct ByteCounts {
    unsigned char counts[256];
    constexpr ByteCounts() : counts()
    {
        for (int i = 0; i < 256; ++i) {
            int c = 0;
            for (int v = i; v != 0; v >>= 1)
                c += v & 1;
            counts[i] = static_cast<unsigned char>(c);
        }
    }
};
constexpr ByteCounts kByteCounts;

int CountWord(uint32_t w)
{
    return kByteCounts.counts[w & 0xff] + kByteCounts.counts[(w >> 8) & 0xff] +
           kByteCounts.counts[(w >> 16) & 0xff] + kByteCounts.counts[w >> 24];
}

uint32_t* NewWords(int count, uint32_t fill)
{
    if (count <= 0)
        return nullptr;
    auto* words = new uint32_t[count];
    for (int i = 0; i < count; ++i)
        words[i] = fill;
    return words;
}

}  // namespace

BitArray::BitArray(int length, bool value)
    : mWords(nullptr), mLastWord(value ? ~0u : 0u), mLength(length > 0 ? length : 0)
{
    mWords = NewWords(WordCount(mLength), mLastWord);
}

BitArray::BitArray(const BitArray& other) : mWords(nullptr), mLastWord(other.mLastWord), mLength(other.mLength)
{
    const int n = WordCount(mLength);
    if (n > 0) {
        mWords = new uint32_t[n];
        std::memcpy(mWords, other.mWords, n * sizeof(uint32_t));
    }
}

BitArray& BitArray::operator=(const BitArray& other)
{
    if (this == &other)
        return *this;
    const int n = WordCount(other.mLength);
    if (n != WordCount(mLength)) {
        delete[] mWords;
        mWords = n > 0 ? new uint32_t[n] : nullptr;
    }
    if (n > 0)
        std::memcpy(mWords, other.mWords, n * sizeof(uint32_t));
    mLastWord = other.mLastWord;
    mLength = other.mLength;
    return *this;
}

BitArray::~BitArray()
{
    delete[] mWords;
}

uint32_t BitArray::LastMask() const
{
    const int bits = mLength - 32 * WordCount(mLength);
    return bits >= 32 ? ~0u : (1u << bits) - 1u;
}

void BitArray::Length(int n, bool keep)
{
    if (n < 0)
        return;
    const int old = mLength;
    if (keep && old % 32 != 0)
        mLastWord &= LastMask();
    const int oldWords = WordCount(old);
    const int newWords = WordCount(n);
    if (oldWords == newWords) {
        mLength = n;
        if (!keep)
            ClearAll();
        return;
    }
    uint32_t* words = NewWords(newWords, 0);
    uint32_t last = 0;
    if (keep) {
        if (n < old) {
            if (newWords > 0)
                std::memcpy(words, mWords, newWords * sizeof(uint32_t));
            last = mWords[newWords];  // the old word holding bit n - 1
            const int bits = n - 32 * newWords;
            if (bits < 32)
                last &= (1u << bits) - 1u;
        } else {
            if (oldWords > 0)
                std::memcpy(words, mWords, oldWords * sizeof(uint32_t));
            words[oldWords] = mLastWord;
        }
    }
    delete[] mWords;
    mWords = words;
    mLastWord = last;
    mLength = n;
}

bool BitArray::Bit(int i) const
{
    if (i < 0 || i >= mLength)
        return false;
    return (Word(i / 32) >> (i % 32)) & 1u;
}

void BitArray::Set(int i, bool value)
{
    if (i < 0 || i >= mLength)
        return;
    uint32_t& w = Word(i / 32);
    const uint32_t bit = 1u << (i % 32);
    w = value ? (w | bit) : (w & ~bit);
}

void BitArray::ClearAll()
{
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] = 0;
    mLastWord = 0;
}

void BitArray::SetAll()
{
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] = ~0u;
    mLastWord = ~0u;
}

void BitArray::Invert()
{
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] = ~mWords[i];
    mLastWord = ~mLastWord;
}

bool BitArray::IsEmpty() const
{
    if (mLength == 0)
        return true;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        if (mWords[i] != 0)
            return false;
    return (mLastWord & LastMask()) == 0;
}

bool BitArray::IsFull() const
{
    if (mLength == 0)
        return true;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        if (mWords[i] != ~0u)
            return false;
    return (mLastWord & LastMask()) == LastMask();
}

int BitArray::NumberSet() const
{
    if (mLength == 0)
        return 0;
    int count = 0;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        count += CountWord(mWords[i]);
    return count + CountWord(mLastWord & LastMask());
}

bool BitArray::operator==(const BitArray& other) const
{
    if (mLength != other.mLength)
        return false;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        if (mWords[i] != other.mWords[i])
            return false;
    return mLength == 0 || (mLastWord & LastMask()) == (other.mLastWord & LastMask());
}

void BitArray::Reverse()
{
    for (int j = 0; j < mLength / 2; ++j) {
        const bool a = Bit(j);
        const int k = mLength - 1 - j;
        Set(j, Bit(k));
        Set(k, a);
    }
}

void BitArray::Rotate(int n)
{
    if (n == 0 || mLength < 2)
        return;
    // A turn by more than the length is the same turn by its remainder.
    int shift = n % mLength;
    if (shift < 0)
        shift += mLength;
    if (shift == 0)
        return;
    const BitArray old(*this);
    for (int k = 0; k < mLength; ++k)
        Set(k, old.Bit((k + shift) % mLength));
}

void BitArray::Shift(int n)
{
    if (n == 0 || n >= mLength || -n >= mLength)
        return;
    if (n > 0) {
        for (int k = 0; k + n < mLength; ++k)
            Set(k, Bit(k + n));
    } else {
        const int m = -n;
        for (int k = mLength - 1; k >= m; --k)
            Set(k, Bit(k - m));
    }
}

void BitArray::DeleteSet(const BitArray& mask)
{
    int kept = 0;
    for (int i = 0; i < mLength; ++i) {
        if (i < mask.mLength && mask.Bit(i))
            continue;
        Set(kept++, Bit(i));
    }
    Length(kept, true);
}

BitArray& BitArray::operator&=(const BitArray& other)
{
    if (mLength != other.mLength)
        return *this;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] &= other.mWords[i];
    mLastWord &= other.mLastWord;
    return *this;
}

BitArray& BitArray::operator|=(const BitArray& other)
{
    if (mLength != other.mLength)
        return *this;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] |= other.mWords[i];
    mLastWord |= other.mLastWord;
    return *this;
}

BitArray& BitArray::operator^=(const BitArray& other)
{
    if (mLength != other.mLength)
        return *this;
    const int n = WordCount(mLength);
    for (int i = 0; i < n; ++i)
        mWords[i] ^= other.mWords[i];
    mLastWord ^= other.mLastWord;
    return *this;
}

}  // namespace VRX::Objects
