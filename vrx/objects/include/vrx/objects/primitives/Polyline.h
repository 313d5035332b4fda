#pragma once
// Polyline: a chain of straight segments through ordered points, open or
// closed, sampled as a line strip over the part its interval selects.
// ClipPolyline adds a cache of plane sets per locale for the scene layer's
// clipping; ListOfPolylines holds polylines by reference.

#include "vrx/objects/primitives/Curve.h"

namespace VRX::Objects {

class ALocale;

template <class T>
class Polyline : public Curve<T> {
public:
    Polyline() : mClosed(false) {}
    Polyline(ListOfPoints3D<T>& points, bool closed) : mPoints(points), mClosed(closed) {}

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    using Curve<T>::Fillable;
    // Refused with a message on an open polyline.
    void Fillable(bool fillable) override;
    vec3<T> EvaluatePosition(T t) const override;
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;

    ListOfPoints3D<T> mPoints;
    bool mClosed;

private:
    // Vertex k of the sampling (closeIfApart) or evaluation sequence.
    int SequenceLength(bool forSampling) const;
    const vec3<T>& Vertex(int k) const { return k < mPoints.Count() ? mPoints[k] : mPoints[0]; }
    // The point at s vertex units; s is held inside the sequence.
    vec3<T> Locate(T s, int m, int* segment, T* fraction) const;
};

template <class T>
class ClipPolyline : public Polyline<T> {
public:
    // One plane per element: (a, b, c, d), single precision in both instances.
    class ListOfFloat4 : public _ArrayList<vec4<float>, NoLifetime> {};
    // The pieces generated for one locale (not owned).
    class ListOfFloat4Sets : public _ArrayList<ListOfFloat4, NoLifetime> {
    public:
        explicit ListOfFloat4Sets(ALocale* locale) : mLocale(locale) {}
        ALocale* Locale() const { return mLocale; }

    private:
        ALocale* mLocale;
    };

    ClipPolyline(ListOfPoints3D<T>& points, bool closed) : Polyline<T>(points, closed), mInvert(false) {}
    ClipPolyline(const ClipPolyline&) = delete;
    ClipPolyline& operator=(const ClipPolyline&) = delete;
    ~ClipPolyline() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The first set stored for the locale (by identity), or null.
    ListOfFloat4Sets* GeneratedPlaneSets(ALocale* locale) const;
    // Takes ownership of the set; answers false (the caller keeps it) when
    // the cache cannot grow.
    bool GeneratedPlaneSets(ListOfFloat4Sets* set);
    void ClearPlaneSets();
    void Bound(SBox3& box) {
        if (&box != &mBound) mBound = box;
    }
    SBox3& Bound() { return mBound; }
    void Invert(bool invert) { mInvert = invert; }
    bool Invert() const { return mInvert; }

private:
    _ArrayList<ListOfFloat4Sets*, NoLifetime> mPlaneSets;
    SBox3 mBound;
    bool mInvert;
};

template <class T>
class ListOfPolylines : public _ArrayList<Polyline<T>*, RefCountedLifetime> {};

}  // namespace VRX::Objects
