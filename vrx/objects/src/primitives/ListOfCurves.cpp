// Lists of curves.

#include "vrx/objects/primitives/ListOfCurves.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

namespace {

// The lists being walked on this thread; a list met again is skipped.
constexpr int kMaxDepth = 64;
thread_local const void* gWalking[kMaxDepth];
thread_local int gDepth = 0;

class WalkGuard {
public:
    explicit WalkGuard(const void* list) : mEntered(false) {
        for (int i = 0; i < gDepth; ++i)
            if (gWalking[i] == list) return;
        if (gDepth >= kMaxDepth) return;
        gWalking[gDepth++] = list;
        mEntered = true;
    }
    ~WalkGuard() {
        if (mEntered) --gDepth;
    }
    bool Entered() const { return mEntered; }

private:
    bool mEntered;
};

}  // namespace

template <class T>
ListOfCurves<T>& ListOfCurves<T>::operator=(const ListOfCurves& other) {
    List::operator=(other);
    return *this;
}

template <class T>
UString* ListOfCurves<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"ListOfCurves<float>" : L"ListOfCurves<double>");
    return id;
}

template <class T>
IBaseInterface* ListOfCurves<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<Curve<T>*>(this);
    return Curve<T>::GetInterface(name);
}

template <class T>
UString* ListOfCurves<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
SBox3 ListOfCurves<T>::BoundingBox() const {
    SBox3 box;
    WalkGuard guard(this);
    if (!guard.Entered()) return box;
    for (int i = 0; i < this->Count(); ++i) {
        Curve<T>* curve = (*this)[i];
        if (curve) box.IncludeBox(curve->BoundingBox());
    }
    return box;
}

template <class T>
vec3<double> ListOfCurves<T>::GeometryOffset() const {
    const SBox3 box = this->BoundingBox();
    if (box.IsEmpty()) return {0.0, 0.0, 0.0};
    return {(box.mMin.x + box.mMax.x) * 0.5, (box.mMin.y + box.mMax.y) * 0.5, (box.mMin.z + box.mMax.z) * 0.5};
}

template <class T>
bool ListOfCurves<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts&,
                                   APrimitiveContext* context) const {
    if (!vb || !ib) return false;
    // The shared offset of the curves, taken before this list counts as walked.
    const vec3<double> listOffset = GeometryOffset();
    WalkGuard guard(this);
    if (!guard.Entered()) return true;
    AutoPtr<APrimitiveContext> fallback;
    if (!context) {
        fallback = new APrimitiveContext();
        context = fallback.Get();
    }
    ListOfInts counts;
    const int n = this->Count();
    if (n == 0) return true;
    // Bounds in curve units, held inside [0, n] (NaN counts as 0) so that
    // every conversion to int is defined.
    auto hold = [n](T v) {
        if (!(v >= T(0))) return T(0);
        return v > T(n) ? T(n) : v;
    };
    T lower = hold(T(n) * this->mInterval.Lower());
    const T upper = hold(T(n) * this->mInterval.Upper());
    for (int i = 0; i < n; ++i) {
        Curve<T>* curve = (*this)[i];
        if (!curve) continue;
        ParamInterval<T>& interval = curve->Interval();
        const T keptLower = interval.Lower(), keptUpper = interval.Upper();
        const int c = static_cast<int>(std::floor(lower));
        if (c > i) continue;
        T e = T(1);
        if (T(c + 1) > upper) {
            if (upper <= T(c)) break;
            e = upper - std::floor(upper);
        }
        const T next = std::floor(lower + T(1));
        const T a = interval.Lower(), len = interval.Upper() - interval.Lower();
        interval.Upper(a + e * len);
        interval.Lower(a + (lower - T(c)) * len);
        const int p0 = vb->VertexCount(), q0 = ib->Count();
        curve->ActiveSamplingCount(counts, context);
        if (context->mOffsetActive) {
            curve->SamplePoints(vb, ib, counts, context);
        } else {
            AutoPtr<APrimitiveContext> clone(static_cast<APrimitiveContext*>(context->Clone()));
            clone->mOffsetActive = true;
            clone->Offset(listOffset);
            curve->SamplePoints(vb, ib, counts, clone.Get());
        }
        const int p1 = vb->VertexCount();
        if (ib->Count() <= q0) {
            const EPrimitiveType type = curve->PrimitiveType(context);
            const int step = type == kLineStrip ? 1 : (type == kLineList ? 2 : 0);
            if (step > 0)
                for (int k = p0; k < p1 - 1; k += step) {
                    const unsigned int pair[2] = {unsigned(k), unsigned(k + 1)};
                    ib->AddIndices(0, 2, pair, 0);
                }
            ib->SetPrimitiveType(kLineList);
        }
        interval.Lower(keptLower);
        interval.Upper(keptUpper);
        lower = next;
    }
    return true;
}

template <class T>
void ListOfCurves<T>::GetSampleLines(ListOfPoints3D<T>& points, ListOfInts& indices) const {
    WalkGuard guard(this);
    if (!guard.Entered()) return;
    ListOfPoints3D<T> samples;
    for (int i = 0; i < this->Count(); ++i) {
        Curve<T>* curve = (*this)[i];
        if (!curve) continue;
        curve->GetSamplePoints(32, samples, nullptr);
        const int s = samples.Count();
        const int base = points.Count();
        for (int j = 0; j < s; ++j) {
            points.Append(samples[j]);
            if (j + 1 < s) {
                indices.Append(base + j);
                indices.Append(base + j + 1);
            }
        }
    }
}

template class ListOfCurves<float>;
template class ListOfCurves<double>;

}  // namespace VRX::Objects
