// Control-point curve base and the Bernstein basis.

#include "vrx/objects/primitives/CurveSegment.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

VRX_PRIMITIVE_IDENTITY(CurveSegment, Curve<T>, L"CurveSegment<float>", L"CurveSegment<double>")

namespace {

// One lazily extended factorial table per precision. Readers take entries up
// to the published highest index without the lock; extension runs under it.
template <class T>
struct FactorialTable {
    T mEntries[CurveSegment<T>::kMaxDegree + 1] = {1, 1, 2, 6, 24, 120, 720};
    std::atomic<int> mHighest{6};
    std::mutex mMutex;

    T Get(int n) {
        if (n > mHighest.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(mMutex);
            int h = mHighest.load(std::memory_order_relaxed);
            for (int k = h + 1; k <= n; ++k) mEntries[k] = mEntries[k - 1] * static_cast<T>(k);
            if (n > h) mHighest.store(n, std::memory_order_release);
        }
        return mEntries[n];
    }
};

template <class T>
FactorialTable<T>& Factorials() {
    static FactorialTable<T> table;
    return table;
}

template <class T>
bool InBasisRange(int n, int i) {
    return i >= 0 && i <= n && n <= CurveSegment<T>::kMaxDegree;
}

}  // namespace

template <class T>
CurveSegment<T>::CurveSegment()
    : mDegree(0), mOrder(0), mControlPoints(nullptr), mNumberControlPoints(0), mValid(false) {}

template <class T>
CurveSegment<T>::~CurveSegment() {
    delete[] mControlPoints;
}

template <class T>
bool CurveSegment<T>::CopyControlPoints(const vec3<T>* points, int count) {
    delete[] mControlPoints;
    mControlPoints = nullptr;
    mNumberControlPoints = 0;
    if (!points || count <= 0) return false;
    mControlPoints = new (std::nothrow) vec3<T>[count];
    if (!mControlPoints) return false;
    for (int i = 0; i < count; ++i) mControlPoints[i] = points[i];
    mNumberControlPoints = count;
    return true;
}

template <class T>
T CurveSegment<T>::Factrl(int n) {
    if (n < 0 || n > kMaxDegree) return T(0);
    return Factorials<T>().Get(n);
}

template <class T>
int CurveSegment<T>::FactrlHighestIndex() {
    return Factorials<T>().mHighest.load(std::memory_order_acquire);
}

template <class T>
T CurveSegment<T>::Ni(int n, int i) {
    if (!InBasisRange<T>(n, i)) return T(0);
    return Factrl(n) / (Factrl(i) * Factrl(n - i));
}

template <class T>
T CurveSegment<T>::BersteinBasis(int n, int i, T t) {
    if (!InBasisRange<T>(n, i)) return T(0);
    const T a = (i == 0 && t == T(0)) ? T(1) : Pow(t, static_cast<T>(i));
    const T b = (n == i && t == T(1)) ? T(1) : Pow(T(1) - t, static_cast<T>(n - i));
    return a * Ni(n, i) * b;
}

template <class T>
void CurveSegment<T>::BersteinBasis(int n, int i, T t, T* value, T* d1, T*, T*) {
    if (!InBasisRange<T>(n, i)) return;
    if (value) *value = BersteinBasis(n, i, t);
    if (!d1) return;
    if (t != T(0) && t != T(1)) {
        *d1 = Ni(n, i) * Pow(t, static_cast<T>(i)) * Pow(T(1) - t, static_cast<T>(n - i)) *
              (static_cast<T>(i) - static_cast<T>(n) * t) / ((T(1) - t) * t);
    } else if (t == T(0)) {
        *d1 = i == 0 ? -static_cast<T>(n) : i == 1 ? static_cast<T>(n) : T(0);
    } else {
        *d1 = i == n ? static_cast<T>(n) : i == n - 1 ? -static_cast<T>(n) : T(0);
    }
}

template class CurveSegment<float>;
template class CurveSegment<double>;

}  // namespace VRX::Objects
