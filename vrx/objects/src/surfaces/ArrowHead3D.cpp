// 3D arrows and tripods.

#include "vrx/objects/surfaces/ArrowHead3D.h"

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
ArrowHead3D<T>::ArrowHead3D() : ArrowHead3D(vec3<T>{}, vec3<T>{1, 0, 0}, T(1), T(1), T(0.2), T(0.4)) {}

template <class T>
ArrowHead3D<T>::ArrowHead3D(const vec3<T>& origin, const vec3<T>& direction, T shaftLength, T headLength,
                            T shaftRadius, T headRadius)
    : mHead(new Cone<T>(Add(origin, Mul(direction, shaftLength)), direction, headLength, headRadius)),
      mShaft(new Cylinder<T>(origin, direction, shaftLength, shaftRadius)) {
    mHead->AddRef();
    mShaft->AddRef();
}

template <class T>
ArrowHead3D<T>::~ArrowHead3D() {
    mShaft->ReleaseRef();
    mHead->ReleaseRef();
}

template <class T>
UString* ArrowHead3D<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"ArrowHead3D<float>" : L"ArrowHead3D<double>");
    return id;
}

template <class T>
IBaseInterface* ArrowHead3D<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

template <class T>
UString* ArrowHead3D<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
SBox3 ArrowHead3D<T>::BoundingBox() const {
    SBox3 box = mHead->BoundingBox();
    box.IncludeBox(mShaft->BoundingBox());
    return box;
}

template <class T>
void ArrowHead3D<T>::GetSampleCurves(ListOfCurves<T>& curves, int count) const {
    mHead->GetSampleCurves(curves, count);
    mShaft->GetSampleCurves(curves, count);
}

template <class T>
bool ArrowHead3D<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                     const vec3<double>& offset, bool leftHanded) const {
    mHead->GetSamplePoints(vb, ib, uCount, vCount, offset, leftHanded);
    return mShaft->GetSamplePoints(vb, ib, uCount, vCount, offset, leftHanded);
}

template <class T>
Tripod<T>::Tripod() : mAxes{} {
    const vec3<T> dirs[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        mAxes[i] = new ArrowHead3D<T>(vec3<T>{}, dirs[i], T(2), T(1), T(0.2), T(0.4));
        mAxes[i]->AddRef();
    }
}

template <class T>
Tripod<T>::Tripod(ArrowHead3D<T>* x, ArrowHead3D<T>* y, ArrowHead3D<T>* z) : mAxes{x, y, z} {
    for (auto* a : mAxes)
        if (a) a->AddRef();
}

template <class T>
Tripod<T>::~Tripod() {
    for (int i = 2; i >= 0; --i)
        if (mAxes[i]) mAxes[i]->ReleaseRef();
}

template <class T>
UString* Tripod<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"Tripod<float>" : L"Tripod<double>");
    return id;
}

template <class T>
IBaseInterface* Tripod<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

template <class T>
UString* Tripod<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
void Tripod<T>::Set(int i, ArrowHead3D<T>* a) {
    if (a) a->AddRef();
    ArrowHead3D<T>* old = mAxes[i];
    if (old) old->ReleaseRef();
    mAxes[i] = a;
}

template <class T>
SBox3 Tripod<T>::BoundingBox() const {
    SBox3 box;
    for (auto* a : mAxes)
        if (a) box.IncludeBox(a->BoundingBox());
    return box;
}

template <class T>
void Tripod<T>::GetSampleCurves(ListOfCurves<T>& curves, int count) const {
    for (auto* a : mAxes)
        if (a) a->GetSampleCurves(curves, count);
}

template <class T>
bool Tripod<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                const vec3<double>& offset, bool leftHanded) const {
    GetSamplePointsOnX(vb, ib, uCount, vCount, offset, leftHanded);
    GetSamplePointsOnY(vb, ib, uCount, vCount, offset, leftHanded);
    return GetSamplePointsOnZ(vb, ib, uCount, vCount, offset, leftHanded);
}

#define VRX_TRIPOD_AXIS(Name, i)                                                                                     \
    template <class T>                                                                                               \
    bool Tripod<T>::Name(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,                 \
                         const vec3<double>& offset, bool leftHanded) const {                                        \
        return mAxes[i] && mAxes[i]->GetSamplePoints(vb, ib, uCount, vCount, offset, leftHanded);                   \
    }

VRX_TRIPOD_AXIS(GetSamplePointsOnX, 0)
VRX_TRIPOD_AXIS(GetSamplePointsOnY, 1)
VRX_TRIPOD_AXIS(GetSamplePointsOnZ, 2)

template class ArrowHead3D<float>;
template class ArrowHead3D<double>;
template class Tripod<float>;
template class Tripod<double>;

}  // namespace VRX::Objects
