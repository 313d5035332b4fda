#pragma once
// BitArray: a fixed-length bit set for mesh processing.
//
// Bit i lives in word i / 32 at bit position i mod 32 (least significant
// first). The word that holds the highest bits is kept in the object itself;
// the words before it are allocated only for more than 32 bits. Bits of that
// last word above the length may hold any value; every operation that reads
// whole words discards them.

#include <cstdint>

namespace VRX::Objects {

class BitArray {
public:
    explicit BitArray(int length = 0, bool value = false);
    BitArray(const BitArray& other);
    BitArray& operator=(const BitArray& other);
    ~BitArray();

    int Length() const { return mLength; }
    // Changes the length; keep preserves the common bits, otherwise every
    // bit is cleared. A negative length is refused.
    void Length(int n, bool keep);

    bool Bit(int i) const;
    bool operator[](int i) const { return Bit(i); }
    void Set(int i, bool value);
    void Set(int i) { Set(i, true); }
    void Clear(int i) { Set(i, false); }

    void ClearAll();
    void SetAll();
    void Invert();

    // A zero-length array is both empty and full.
    bool IsEmpty() const;
    bool IsFull() const;
    int NumberSet() const;
    bool operator==(const BitArray& other) const;
    bool operator!=(const BitArray& other) const { return !(*this == other); }

    // Bit j swaps with bit length - 1 - j.
    void Reverse();
    // Afterwards bit k holds the former bit (k + n) mod length.
    void Rotate(int n);
    // n > 0: bit k takes bit k + n; n < 0: bit k takes bit k - |n|. The bits
    // nothing moved into keep their values. Nothing for |n| >= length.
    void Shift(int n);
    // Removes the bits whose mask bit is set; the length shrinks accordingly.
    void DeleteSet(const BitArray& mask);

    // Word-wise; arrays of different lengths leave this one unchanged.
    BitArray& operator&=(const BitArray& other);
    BitArray& operator|=(const BitArray& other);
    BitArray& operator^=(const BitArray& other);

private:
    static int WordCount(int length) { return length > 0 ? (length - 1) / 32 : 0; }
    uint32_t& Word(int w) { return w == WordCount(mLength) ? mLastWord : mWords[w]; }
    uint32_t Word(int w) const { return w == WordCount(mLength) ? mLastWord : mWords[w]; }
    // Mask of the bits of the last word that lie below the length.
    uint32_t LastMask() const;

    uint32_t* mWords;
    uint32_t mLastWord;
    int mLength;
};

}  // namespace VRX::Objects
