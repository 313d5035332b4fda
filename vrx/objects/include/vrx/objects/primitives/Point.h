#pragma once
// Point and PointArray: primitives of one point and of a set of points. They
// report a point-list topology, a box and their first point as geometry
// offset; they do not sample themselves (the drawing layer reads the points).

#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {

template <class T>
class Point : public APrimitive, public NetObjectCountImpl<Point<T>> {
public:
    using Counter = NetObjectCountImpl<Point<T>>;
    Point() : mPosition{T(0), T(0), T(0)} {}
    Point(T x, T y, T z) : mPosition{x, y, z} {}
    explicit Point(const vec3<T>& p) : mPosition(p) {}
    // A fresh primitive part (no name, no shared primitive); the position only.
    Point(const Point& other) : APrimitive(), Counter(other), mPosition(other.mPosition) {}
    Point& operator=(const Point& other) {
        mPosition = other.mPosition;
        return *this;
    }
    // Equal when each coordinate differs by less than the tolerance 1e-6.
    bool operator==(const Point& other) const;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }
    static int NetObjectCount() { return Counter::NetObjectCount(); }
    static void IncreaseNetObjectCount() { Counter::IncreaseNetObjectCount(); }
    static void DecreaseNetObjectCount() { Counter::DecreaseNetObjectCount(); }

    int SupportedChannels() const override { return 1; }
    int GetPrecision() const override { return sizeof(T) == sizeof(float) ? 0 : 1; }
    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const override {
        return false;
    }
    EPrimitiveType PrimitiveType(APrimitiveContext*) const override { return kPointList; }
    bool ActiveSamplingCount(ListOfInts&, APrimitiveContext*) override { return true; }
    vec3<double> GeometryOffset() const override { return {double(mPosition.x), double(mPosition.y), double(mPosition.z)}; }

    const vec3<T>& Position() const { return mPosition; }
    void Position(const vec3<T>& p) { mPosition = p; }

    vec3<T> mPosition;
};

template <class T>
class PointArray : public APrimitive, public _ArrayList<Point<T>, NoLifetime>, public NetObjectCountImpl<PointArray<T>> {
public:
    using List = _ArrayList<Point<T>, NoLifetime>;
    using Counter = NetObjectCountImpl<PointArray<T>>;
    PointArray() = default;
    PointArray(const PointArray& other) : APrimitive(other), List(other), Counter(other) {}
    PointArray& operator=(const PointArray&) = delete;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }
    static int NetObjectCount() { return Counter::NetObjectCount(); }

    int SupportedChannels() const override { return 1; }
    int GetPrecision() const override { return sizeof(T) == sizeof(float) ? 0 : 1; }
    // The box of the positions; an empty array has the empty box.
    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const override {
        return false;
    }
    EPrimitiveType PrimitiveType(APrimitiveContext*) const override { return kPointList; }
    bool ActiveSamplingCount(ListOfInts&, APrimitiveContext*) override { return true; }
    vec3<double> GeometryOffset() const override;

    // A new array sharing the name and shared primitive, with its own copy of
    // the points, seen as its list's IClone part.
    IClone* Clone() const override;

    bool AddPoint(const vec3<T>& p);
    bool AddPoint(T x, T y, T z) { return AddPoint(vec3<T>{x, y, z}); }
    void AddPoints(int n, const vec3<T>* points);

    // The class-level operators of the primitive part.
    using APrimitive::operator new;
    using APrimitive::operator delete;
};

}  // namespace VRX::Objects
