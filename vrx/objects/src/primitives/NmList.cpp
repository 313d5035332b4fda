// Numeric vectors and lists of the NURBS code.

#include "vrx/objects/primitives/NmList.h"

#include <cmath>
#include <new>

namespace VRX::Objects {

template <class T>
void NmVector<T>::Release() {
    if (mDim > 4) delete[] mData;
    mData = nullptr;
}

template <class T>
void NmVector<T>::Storage(int n) {
    for (T& v : mInline) v = T(0);
    if (n == mDim) return;
    Release();
    mDim = n;
    if (n <= 0) {
        mData = nullptr;
    } else if (n <= 4) {
        mData = mInline;
    } else {
        mData = new T[n]();
    }
}

template <class T>
NmVector<T>& NmVector<T>::Reset(const NmVector& v) {
    if (&v == this) return *this;
    Storage(v.mDim);
    for (int i = 0; i < mDim; ++i) mData[i] = v.mData[i];
    return *this;
}

template <class T>
NmVector<T>& NmVector<T>::Reset(int n, const T* src) {
    Storage(n);
    if (src)
        for (int i = 0; i < mDim; ++i) mData[i] = src[i];
    return *this;
}

template <class T>
NmVector<T>& NmVector<T>::Reset(int n, T x) {
    Storage(n);
    return Reset(x);
}

template <class T>
NmVector<T>& NmVector<T>::Reset(T x) {
    for (int i = 0; i < mDim; ++i) mData[i] = x;
    return *this;
}

template <class T>
void NmVector<T>::resize(int n) {
    if (n == mDim) return;
    T keep[4] = {};
    T* heap = nullptr;
    const int old = mDim;
    const int kept = old < n ? old : n;
    if (n > 4) heap = new T[n]();
    for (int i = 0; i < kept && i < 4 && n <= 4; ++i) keep[i] = mData[i];
    if (heap)
        for (int i = 0; i < kept; ++i) heap[i] = mData[i];
    Release();
    mDim = n;
    if (n <= 0) {
        mData = nullptr;
    } else if (n <= 4) {
        for (int i = 0; i < 4; ++i) mInline[i] = i < kept ? keep[i] : T(0);
        mData = mInline;
    } else {
        mData = heap;
    }
}

template <class T>
void NmVector<T>::Negate() {
    for (int i = 0; i < mDim; ++i) mData[i] = -mData[i];
}

template <class T>
NmVector<T>& NmVector<T>::operator+=(const NmVector& v) {
    for (int i = 0, n = Common(v); i < n; ++i) mData[i] += v.mData[i];
    return *this;
}

template <class T>
NmVector<T>& NmVector<T>::operator-=(const NmVector& v) {
    for (int i = 0, n = Common(v); i < n; ++i) mData[i] -= v.mData[i];
    return *this;
}

template <class T>
NmVector<T>& NmVector<T>::operator*=(T x) {
    for (int i = 0; i < mDim; ++i) mData[i] *= x;
    return *this;
}

template <class T>
NmVector<T>& NmVector<T>::operator/=(T x) {
    for (int i = 0; i < mDim; ++i) mData[i] /= x;
    return *this;
}

template <class T>
NmVector<T> NmVector<T>::operator+(const NmVector& v) const {
    NmVector r(*this);
    return r += v;
}

template <class T>
NmVector<T> NmVector<T>::operator-(const NmVector& v) const {
    NmVector r(*this);
    return r -= v;
}

template <class T>
NmVector<T> NmVector<T>::operator/(T x) const {
    NmVector r(*this);
    return r /= x;
}

template <class T>
T NmVector<T>::operator*(const NmVector& v) const {
    T s = T(0);
    for (int i = 0, n = Common(v); i < n; ++i) s += mData[i] * v.mData[i];
    return s;
}

template <class T>
NmVector<T> NmVector<T>::Coord(T (*f)(T)) const {
    NmVector r(*this);
    return r.CoordSet(f);
}

template <class T>
NmVector<T>& NmVector<T>::CoordSet(T (*f)(T)) {
    if (f)
        for (int i = 0; i < mDim; ++i) mData[i] = f(mData[i]);
    return *this;
}

template <class T>
T NmVector<T>::VecMax() const {
    if (mDim <= 0) return T(0);
    T m = mData[0];
    for (int i = 1; i < mDim; ++i)
        if (mData[i] > m) m = mData[i];
    return m;
}

template <class T>
T NmVector<T>::VecMin() const {
    if (mDim <= 0) return T(0);
    T m = mData[0];
    for (int i = 1; i < mDim; ++i)
        if (mData[i] < m) m = mData[i];
    return m;
}

template <class T>
T NmVector<T>::VecAbs() const {
    if (mDim <= 0) return T(0);
    T m = std::fabs(mData[0]);
    for (int i = 1; i < mDim; ++i)
        if (std::fabs(mData[i]) > m) m = std::fabs(mData[i]);
    return m;
}

template <class T>
bool NmVector<T>::operator==(const NmVector& v) const {
    for (int i = 0, n = Common(v); i < n; ++i)
        if (double(std::fabs(mData[i] - v.mData[i])) > 1e-12) return false;
    return true;
}

#define VRX_NM_ORDER(op)                                       \
    template <class T>                                         \
    bool NmVector<T>::operator op(const NmVector& v) const {   \
        for (int i = 0, n = Common(v); i < n; ++i)             \
            if (!(mData[i] op v.mData[i])) return false;       \
        return true;                                           \
    }                                                          \
    template <class T>                                         \
    bool NmVector<T>::operator op(T x) const {                 \
        for (int i = 0; i < mDim; ++i)                         \
            if (!(mData[i] op x)) return false;                \
        return true;                                           \
    }
VRX_NM_ORDER(<)
VRX_NM_ORDER(>)
VRX_NM_ORDER(<=)
VRX_NM_ORDER(>=)
#undef VRX_NM_ORDER

template <class T>
bool NmVector<T>::operator==(T x) const {
    for (int i = 0; i < mDim; ++i)
        if (double(std::fabs(mData[i] - x)) > 1e-12) return false;
    return true;
}

// ---- NmList ---------------------------------------------------------------

template <class T>
NmList<T>::NmList(int dim) {
    Allocate(kInitialCapacity, dim);
}

template <class T>
NmList<T>::NmList(const NmVector<T>& v) {
    Set(v);
}

template <class T>
NmList<T>::~NmList() {
    delete[] mNext;
    delete[] mData;
}

template <class T>
bool NmList<T>::Allocate(int capacity, int dim) {
    delete[] mNext;
    delete[] mData;
    mNext = nullptr;
    mData = nullptr;
    mCapacity = 0;
    mDim = dim < 0 ? 0 : dim;
    mCount = 0;
    mLast = mLocus = -1;
    mNext = new (std::nothrow) int[capacity]();
    mData = new (std::nothrow) T[static_cast<size_t>(capacity) * (mDim > 0 ? mDim : 1)]();
    if (!mNext || !mData) {
        delete[] mNext;
        delete[] mData;
        mNext = nullptr;
        mData = nullptr;
        return false;
    }
    mCapacity = capacity;
    return true;
}

// Doubles the capacity (from 256), so appending n nodes copies O(n) values.
template <class T>
bool NmList<T>::Grow() {
    if (mCapacity > (1 << 29)) return false;
    const int capacity = mCapacity * 2;
    const size_t dim = mDim > 0 ? mDim : 1;
    int* next = new (std::nothrow) int[capacity]();
    T* data = new (std::nothrow) T[capacity * dim]();
    if (!next || !data) {
        delete[] next;
        delete[] data;
        return false;
    }
    for (int i = 0; i < mCapacity; ++i) next[i] = mNext[i];
    for (size_t i = 0; i < mCapacity * dim; ++i) data[i] = mData[i];
    delete[] mNext;
    delete[] mData;
    mNext = next;
    mData = data;
    mCapacity = capacity;
    return true;
}

template <class T>
int NmList<T>::Count(int first, int end) const {
    if (!InUse(first)) return 0;
    int n = 1;
    for (int i = first; i != end && n <= mCount; ++n) {
        i = mNext[i];
        if (i < 0) return n;  // end not reachable: the chain's end
    }
    return n;
}

template <class T>
int NmList<T>::Middle(int first, int end) const {
    if (!InUse(first)) return first;
    int links = 0;
    for (int i = first; i != end && links < mCount; ++links) {
        const int next = mNext[i];
        if (next < 0) break;
        i = next;
    }
    if (links <= 1) return first;
    int i = first;
    for (int s = 0; s < links / 2; ++s) i = mNext[i];
    return i;
}

template <class T>
void NmList<T>::Object(int i, NmVector<T>& v) const {
    if (!InUse(i)) return;
    if (v.Dim() != mDim) v.Reset(mDim);
    for (int c = 0; c < mDim; ++c) v[c] = mData[static_cast<size_t>(i) * mDim + c];
}

template <class T>
void NmList<T>::Set(const NmVector<T>& v) {
    if (mCapacity == 0) {
        if (v.Dim() <= 0) return;
        if (!Allocate(kInitialCapacity, v.Dim())) return;
        mNext[0] = -1;
        mLast = mLocus = 0;
        mCount = 1;
    }
    if (!InUse(mLocus)) return;
    for (int c = 0; c < mDim && c < v.Dim(); ++c) mData[static_cast<size_t>(mLocus) * mDim + c] = v[c];
}

template <class T>
NmList<T>& NmList<T>::operator++() {
    if (InUse(mLocus)) mLocus = mNext[mLocus];
    return *this;
}

template <class T>
bool NmList<T>::IsNext(int i) const {
    return InUse(i) && mLocus == mNext[i];
}

template <class T>
bool NmList<T>::IsPrev(int i) const {
    return InUse(mLocus) && mNext[mLocus] == i;
}

template <class T>
NmList<T>& NmList<T>::operator+=(const NmVector<T>& v) {
    const int n = mDim < v.Dim() ? mDim : v.Dim();
    for (int i = 0; i < mCount; ++i)
        for (int c = 0; c < n; ++c) mData[static_cast<size_t>(i) * mDim + c] += v[c];
    return *this;
}

template <class T>
void NmList<T>::Reset() {
    const size_t dim = mDim > 0 ? mDim : 1;
    for (int i = 0; i < mCapacity; ++i) mNext[i] = 0;
    for (size_t i = 0; i < mCapacity * dim; ++i) mData[i] = T(0);
    mCount = 0;
    mLast = mLocus = -1;
}

template <class T>
void NmList<T>::Reset(int dim) {
    if (dim == mDim && mCapacity > 0) {
        Reset();
        return;
    }
    Allocate(kInitialCapacity, dim);
}

template <class T>
void NmList<T>::Insert(const NmVector<T>& v) {
    if (mCapacity == 0 && !Allocate(kInitialCapacity, v.Dim())) return;
    if (mLocus >= mCount) mLocus = -1;
    if (mCount == mCapacity && mLocus != -1 && !Grow()) return;
    auto write = [&](int node) {
        for (int c = 0; c < mDim; ++c)
            mData[static_cast<size_t>(node) * mDim + c] = c < v.Dim() ? v[c] : T(0);
    };
    if (mLocus == -1) {
        write(0);
        mNext[0] = -1;
        mLast = mLocus = 0;
        mCount = 1;
        return;
    }
    const int node = mCount;
    write(node);
    mNext[node] = mNext[mLocus];
    mNext[mLocus] = node;
    if (mLast == mLocus) mLast = node;
    mLocus = node;
    ++mCount;
}

template <class T>
void NmList<T>::Insert(const NmList& other) {
    if (&other == this || other.mCount == 0) return;
    NmVector<T> temp(mCapacity > 0 ? mDim : other.mDim);
    for (int i = 0, guard = 0; i >= 0 && guard < other.mCount; i = other.mNext[i], ++guard) {
        other.Object(i, temp);
        Insert(temp);
    }
}

template class NmVector<float>;
template class NmVector<double>;
template class NmList<float>;
template class NmList<double>;

}  // namespace VRX::Objects
