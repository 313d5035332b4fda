#pragma once
// ASolid: the base of solid primitives, sampled with one count per axis.
// Box: an oriented box (centre, three unit axes, three half-lengths) drawn as
// six bounded planes, with the ray, sphere and axis-aligned box tests.

#include "vrx/objects/surfaces/BoundedPlane.h"

namespace VRX::Objects {

template <class T>
class ASolid : public APrimitive {
public:
    ASolid() : mSamplingCount{4, 4, 4} {}

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The x, y and z counts, whatever the level of detail.
    bool ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) override;
    EPrimitiveType PrimitiveType(APrimitiveContext* context) const override;

    vec3<int> SamplingCount() const { return mSamplingCount; }
    void SamplingCount(const vec3<int>& n) { mSamplingCount = n; }

protected:
    vec3<int> mSamplingCount;
};

template <class T>
class Box : public ASolid<T>, public NetObjectCountImpl<Box<T>> {
public:
    using Counter = NetObjectCountImpl<Box<T>>;
    // Centred at the origin, identity axes, half-lengths 1.
    Box();
    Box(const vec3<T>& centre, const vec3<T>* axes, const T* lengths);
    Box(const vec3<T>& centre, const vec3<T>& axisX, const vec3<T>& axisY, const vec3<T>& axisZ, T lengthX,
        T lengthY, T lengthZ);
    // Copies centre, axes and half-lengths only.
    Box& operator=(const Box& other);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }

    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) override;
    int SupportedChannels() const override { return 0x10003; }
    int GetPrecision() const override { return sizeof(T) == sizeof(float) ? 0 : 1; }
    SBox3 BoundingBox() const override;
    // Faces +x, -x, +y, -y, +z, -z as bounded-plane grids.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    // Appends four closed polylines: bottom, top and the two diagonal loops.
    virtual void GetSampleCurves(ListOfCurves<T>& curves, int count) const;

    vec3<T> Center() const { return mCenter; }
    void Center(const vec3<T>& c) { mCenter = c; }
    const vec3<T>* Axes() const { return mAxes; }
    void Axes(const vec3<T>* three);
    void Axes(const vec3<T>& x, const vec3<T>& y, const vec3<T>& z);
    const T* Length() const { return mLength; }
    void Length(const T* three);
    void Length(T x, T y, T z);
    // Unit axes (zero ones stay), the third negated when the set is left-handed.
    void NormalizeAxes();
    // Box directions to world directions.
    vec3<T> Transform(const vec3<T>& v) const;
    void GetVertices(ListOfPoints3D<T>& corners) const;

    bool Intersect(const Ray<T>& ray, T& t0, T& t1) const;
    bool Intersect(const Sphere<T>& sphere) const;
    bool ContainedIn(const Sphere<T>& sphere) const;
    // Separating-axis overlap; an empty box meets nothing.
    bool Intersect(const SBox3& box) const;
    bool ContainedIn(SBox3& box) const;

private:
    void Corners(vec3<T>* out) const;

    vec3<T> mCenter;
    vec3<T> mAxes[3];
    T mLength[3];
};

}  // namespace VRX::Objects
