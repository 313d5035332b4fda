// The curve base and the position buffer builder.

#include "vrx/objects/primitives/Curve.h"

#include <climits>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

template <class T>
Curve<T>::Curve() : mSamplingCount(64), mInterval(), mFillable(false) {}

template <class T>
Curve<T>::Curve(const Curve& other)
    : APrimitive(other),
      Counter(other),
      mSamplingCount(other.mSamplingCount),
      mInterval(other.mInterval),
      mFillable(other.mFillable) {}

template <class T>
Curve<T>& Curve<T>::operator=(const Curve& other) {
    mSamplingCount = other.mSamplingCount;
    mInterval = other.mInterval;
    mFillable = other.mFillable;
    return *this;
}

VRX_PRIMITIVE_IDENTITY(Curve, APrimitive, L"Curve<float>", L"Curve<double>")

template <class T>
EPrimitiveType Curve<T>::PrimitiveType(APrimitiveContext*) const {
    return Fillable() ? kTriangleList : kLineStrip;
}

template <class T>
bool Curve<T>::ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) {
    counts.Clear();
    const int count = SamplingCount();
    if (IsFixedSamplingCount()) {
        counts.Append(count);
        return true;
    }
    const int level = context ? context->GeomLOD() : 15;
    int active;
    if (level >= 12) {
        const long long twice = 2LL * count;
        active = twice > INT_MAX ? INT_MAX : (twice < INT_MIN ? INT_MIN : static_cast<int>(twice));
    } else if (level >= 8) {
        active = count;
    } else if (level >= 4) {
        active = count / 2;
    } else {
        active = count / 4;
    }
    counts.Append(active);
    return true;
}

template <class T>
bool Curve<T>::IsSharable() {
    APrimitive* shared = SharedPrimitive(true);
    if (!shared) return false;
    auto* curve = static_cast<Curve<T>*>(shared->GetInterface(InterfaceID()));
    if (!curve) return false;
    if (curve->Interval() != Interval()) return false;
    return APrimitive::IsSharable();
}

template <class T>
vec3<T> Curve<T>::EvaluatePosition(T) const {
    return {T(0), T(0), T(0)};
}

template <class T>
vec3<T> Curve<T>::EvaluatePosition(T, int, ListOfPoints3D<T>&) const {
    return {T(0), T(0), T(0)};
}

template <class T>
bool Curve<T>::GetSamplePoints(int n, ListOfPoints3D<T>& points, APrimitiveContext* context) const {
    points.Clear();
    ListOfInts counts;
    counts.Append(n);
    PositionBufferBuilder<T> builder(points);
    SimpleIndexBufferBuilder indices(64);
    if (context) return SamplePoints(&builder, &indices, counts, context);
    AutoPtr<APrimitiveContext> own(new APrimitiveContext());
    own->Offset(vec3<double>{0.0, 0.0, 0.0});
    own->mOffsetActive = true;
    return SamplePoints(&builder, &indices, counts, own.Get());
}

template <class T>
bool Curve<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int n,
                               const vec3<double>& offset) const {
    AutoPtr<APrimitiveContext> own(new APrimitiveContext());
    own->Offset(offset);
    own->mOffsetActive = true;
    ListOfInts counts;
    counts.Append(n);
    return SamplePoints(vb, ib, counts, own.Get());
}

template <class T>
bool Curve<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float factor,
                               const vec3<double>& offset) const {
    const float scaled = static_cast<float>(SamplingCount()) * factor;
    // Truncation toward zero; NaN and out-of-range products give no samples
    // rather than an undefined conversion.
    int n = 0;
    if (scaled >= -2147483648.0f && scaled < 2147483648.0f) n = static_cast<int>(scaled);
    return GetSamplePoints(vb, ib, n, offset);
}

template <class T>
bool Curve<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, const vec3<double>& offset) const {
    return GetSamplePoints(vb, ib, SamplingCount(), offset);
}

// ---------------------------------------------------------------------------

template <class T>
PositionBufferBuilder<T>::PositionBufferBuilder(ListOfPoints3D<T>& points)
    : mPoints(points), mFormat(new PositionVertexFormat()), mCurrent(-1) {}

template <class T>
PositionBufferBuilder<T>::~PositionBufferBuilder() {
    delete mFormat;
}

template <class T>
void PositionBufferBuilder<T>::AddPosition(const vec3<float>& p) {
    mPoints.Append(vec3<T>{T(p.x), T(p.y), T(p.z)});
    mCurrent = mPoints.Count() - 1;
}

template <class T>
void PositionBufferBuilder<T>::AddPositions(int count, float* xyz) {
    if (!xyz) return;
    for (int i = 0; i < count; ++i) mPoints.Append(vec3<T>{T(xyz[3 * i]), T(xyz[3 * i + 1]), T(xyz[3 * i + 2])});
    mCurrent = mPoints.Count() - 1;
}

template <class T>
void PositionBufferBuilder<T>::AddVertices(int count, vec3<float>* positions, vec3<float>*, vec3<float>*,
                                           vec3<float>*, vec4<float>*, vec2<float>*, vec2<float>*, vec2<float>*,
                                           vec2<float>*) {
    if (!positions) return;
    for (int i = 0; i < count; ++i) AddPosition(positions[i]);
}

template <class T>
void PositionBufferBuilder<T>::SetPositions(int start, int count, vec3<float>* p) {
    if (!p || start < 0) return;
    for (int i = 0; i < count; ++i) {
        const long long at = static_cast<long long>(start) + i;
        if (at < mPoints.Count())
            mPoints[static_cast<int>(at)] = vec3<T>{T(p[i].x), T(p[i].y), T(p[i].z)};
        else
            AddPosition(p[i]);
    }
}

template <class T>
void PositionBufferBuilder<T>::SetVertices(int start, int count, float* data) {
    if (!data || start < 0) return;
    for (int i = 0; i < count; ++i) {
        vec3<float> v{data[3 * i], data[3 * i + 1], data[3 * i + 2]};
        SetPositions(start + i, 1, &v);
    }
}

template <class T>
vec3<float> PositionBufferBuilder<T>::Position() const {
    if (mCurrent < 0 || mCurrent >= mPoints.Count()) return {};
    const vec3<T>& p = mPoints[mCurrent];
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

template <class T>
void PositionBufferBuilder<T>::Position(const vec3<float>& p) {
    if (mCurrent < 0 || mCurrent >= mPoints.Count()) return;
    mPoints[mCurrent] = vec3<T>{T(p.x), T(p.y), T(p.z)};
}

template class Curve<float>;
template class Curve<double>;
template class PositionBufferBuilder<float>;
template class PositionBufferBuilder<double>;

}  // namespace VRX::Objects
