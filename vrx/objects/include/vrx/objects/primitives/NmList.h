#pragma once
// Numeric values of the NURBS code: NmVector, a vector of run-time dimension
// (up to four components inline, more on the heap) with component-wise
// arithmetic, all-component comparisons and norms; NmList, an ordered list of
// equal-dimension vectors in parallel arrays linked by successor indices,
// with a cursor (the locus). Node indices are stable handles; the chain
// starts at node 0. Binary operations run over the smaller dimension.

namespace VRX::Objects {

template <class T>
class NmVector {
public:
    NmVector() = default;
    explicit NmVector(int n) { Storage(n); }
    NmVector(int n, T x) { Reset(n, x); }
    NmVector(int n, const T* src) { Reset(n, src); }
    NmVector(const NmVector& v) { Reset(v); }
    ~NmVector() { Release(); }

    void Reset(int n) { Storage(n); }
    NmVector& Reset(const NmVector& v);
    NmVector& operator=(const NmVector& v) { return Reset(v); }
    NmVector& Reset(int n, const T* src);
    NmVector& Reset(int n, T x);
    NmVector& Reset(T x);
    NmVector& operator=(T x) { return Reset(x); }
    // Keeps the first min(old, n) components; the added ones are zero.
    void resize(int n);

    int Dim() const { return mDim; }
    T operator[](int i) const { return mData[i]; }
    T& operator[](int i) { return mData[i]; }

    void Negate();
    NmVector& operator+=(const NmVector& v);
    NmVector& operator-=(const NmVector& v);
    NmVector& operator*=(T x);
    NmVector& operator/=(T x);
    NmVector operator+(const NmVector& v) const;
    NmVector operator-(const NmVector& v) const;
    NmVector operator/(T x) const;
    T operator*(const NmVector& v) const;
    NmVector Coord(T (*f)(T)) const;
    NmVector& CoordSet(T (*f)(T));
    T VecMax() const;
    T VecMin() const;
    T VecAbs() const;

    // Component-wise within 1e-12 (a double constant in both precisions).
    bool operator==(const NmVector& v) const;
    bool operator!=(const NmVector& v) const { return !(*this == v); }
    bool operator<(const NmVector& v) const;
    bool operator>(const NmVector& v) const;
    bool operator<=(const NmVector& v) const;
    bool operator>=(const NmVector& v) const;
    bool operator==(T x) const;
    bool operator!=(T x) const { return !(*this == x); }
    bool operator<(T x) const;
    bool operator>(T x) const;
    bool operator<=(T x) const;
    bool operator>=(T x) const;

private:
    void Storage(int n);
    void Release();
    int Common(const NmVector& v) const { return mDim < v.mDim ? mDim : v.mDim; }

    int mDim = 0;
    T* mData = nullptr;
    T mInline[4] = {};
};

template <class T>
class NmList {
public:
    NmList() = default;
    explicit NmList(int dim);
    explicit NmList(const NmVector<T>& v);
    NmList(const NmList&) = delete;
    NmList& operator=(const NmList&) = delete;
    ~NmList();

    int Dim() const { return mDim; }
    int Count() const { return mCount; }
    // Nodes from first to end along the chain, inclusive; stops at the
    // chain's end when end is not reachable.
    int Count(int first, int end) const;
    int Middle(int first, int end) const;
    // Without a locus (or an index in use) nothing is copied.
    void Object(NmVector<T>& v) const { Object(mLocus, v); }
    void Object(int i, NmVector<T>& v) const;
    void Set(const NmVector<T>& v);
    int Locus() const { return mLocus; }
    NmList& AtLocus(int i) {
        mLocus = i;
        return *this;
    }
    NmList& operator++();
    int Last() const { return mLast; }
    bool IsNext(int i) const;
    bool IsPrev(int i) const;
    NmList& operator+=(const NmVector<T>& v);
    void Reset();
    void Reset(int dim);
    void Insert(const NmVector<T>& v);
    void Append(const NmVector<T>& v) {
        mLocus = mLast;
        Insert(v);
    }
    void Insert(const NmList& other);
    void Append(const NmList& other) {
        mLocus = mLast;
        Insert(other);
    }
    int Capacity() const { return mCapacity; }
    int Next(int i) const { return InUse(i) ? mNext[i] : -1; }

    static constexpr int kInitialCapacity = 256;

private:
    bool InUse(int i) const { return i >= 0 && i < mCount; }
    bool Allocate(int capacity, int dim);
    bool Grow();

    int mCapacity = 0;
    int mDim = 0;
    int* mNext = nullptr;
    T* mData = nullptr;
    int mLast = -1;
    int mLocus = -1;
    int mCount = 0;
};

extern template class NmVector<float>;
extern template class NmVector<double>;
extern template class NmList<float>;
extern template class NmList<double>;

}  // namespace VRX::Objects
