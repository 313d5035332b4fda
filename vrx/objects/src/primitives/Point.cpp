// Points and point arrays.

#include "vrx/objects/primitives/Point.h"

#include <cmath>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

template <class T>
bool Point<T>::operator==(const Point& o) const {
    const T tol = Prim::Tolerance<T>();
    return std::fabs(mPosition.x - o.mPosition.x) < tol && std::fabs(mPosition.y - o.mPosition.y) < tol &&
           std::fabs(mPosition.z - o.mPosition.z) < tol;
}

VRX_PRIMITIVE_IDENTITY(Point, APrimitive, L"Point<float>", L"Point<double>")

template <class T>
SBox3 Point<T>::BoundingBox() const {
    const vec3<double> p = Prim::Widen(mPosition);
    return SBox3(p, p);
}

template <class T>
UString* PointArray<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"PointArray<float>" : L"PointArray<double>");
    return id;
}

template <class T>
IBaseInterface* PointArray<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<APrimitive*>(this);
    return APrimitive::GetInterface(name);
}

template <class T>
UString* PointArray<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
SBox3 PointArray<T>::BoundingBox() const {
    SBox3 box;
    for (int i = 0; i < this->Count(); ++i) {
        const vec3<double> p = Prim::Widen((*this)[i].mPosition);
        box.IncludePoints(1, &p);
    }
    box.mRadius = -1.0;
    return box;
}

template <class T>
vec3<double> PointArray<T>::GeometryOffset() const {
    if (this->Count() == 0) return {0.0, 0.0, 0.0};
    return Prim::Widen((*this)[0].mPosition);
}

template <class T>
IClone* PointArray<T>::Clone() const {
    auto* copy = new PointArray<T>(*this);
    return static_cast<List*>(copy);
}

template <class T>
bool PointArray<T>::AddPoint(const vec3<T>& p) {
    Point<T> point;
    point.mPosition = p;
    return this->Append(point);
}

template <class T>
void PointArray<T>::AddPoints(int n, const vec3<T>* points) {
    if (!points) return;
    for (int i = 0; i < n; ++i) AddPoint(points[i]);
}

template class Point<float>;
template class Point<double>;
template class PointArray<float>;
template class PointArray<double>;

}  // namespace VRX::Objects
