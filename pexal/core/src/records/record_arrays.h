#pragma once
// Array helpers shared by the geometry records: sized allocation that refuses
// negative and overflowing sizes, owned copies, and ownership bookkeeping.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace px_records {

inline int non_negative(int n) { return n < 0 ? 0 : n; }

// n value-initialised elements; a size that does not fit fails as an allocation.
template <class T>
T* allocate(long long n) {
    if (n < 0) n = 0;
    if (static_cast<unsigned long long>(n) > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2)
        throw std::bad_array_new_length();
    return new T[static_cast<std::size_t>(n)]();
}

// An owned array of n elements, copied from source when it is given.
template <class T>
T* duplicate(T const* source, long long n) {
    T* result = allocate<T>(n);
    if (source != nullptr && n > 0) std::copy(source, source + n, result);
    return result;
}

// Frees the array when the owner holds it and forgets it either way.
template <class T>
void release(T*& array, uint32_t& flags, uint32_t bit) {
    if ((flags & bit) != 0) delete[] array;
    flags &= ~bit;
    array = nullptr;
}

// Frees and forgets the array only when it is owned (a borrowed one stays).
template <class T>
void drop_owned(T*& array, uint32_t& flags, uint32_t bit) {
    if ((flags & bit) != 0) release(array, flags, bit);
}

// Replaces the array: an owned copy of n elements when own is true, else the
// caller's pointer.
template <class T>
void store(T*& array, uint32_t& flags, uint32_t bit, T const* source, long long n, bool own) {
    release(array, flags, bit);
    if (own) {
        array = duplicate(source, n);
        flags |= bit;
    } else {
        array = const_cast<T*>(source);
    }
}

}  // namespace px_records
