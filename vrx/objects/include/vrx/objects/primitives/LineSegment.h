#pragma once
// LineSegment: the straight curve P(t) = start (1 - t) + end t; its interval
// selects the drawn piece, sampled as a two-vertex line strip.

#include "vrx/objects/primitives/Ray.h"

namespace VRX::Objects {

template <class T>
class LineSegment : public Curve<T> {
public:
    LineSegment() : mStart{T(0), T(0), T(0)}, mEnd{T(1), T(0), T(0)} {}
    LineSegment(const vec3<T>& start, const vec3<T>& end) : mStart(start), mEnd(end) {}

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    SBox3 BoundingBox() const override;
    // P(lower) and P(upper) less the active geometry offset.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    vec3<double> GeometryOffset() const override;
    vec3<T> EvaluatePosition(T t) const override { return PointAtDistance(t); }
    vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const override;
    // P(lower) and P(upper) without an offset; sets the line strip. (The
    // counts and context are not used.)
    virtual bool SamplePointsAbsolute(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts counts,
                                      APrimitiveContext* context) const;

    const vec3<T>& Start() const { return mStart; }
    void Start(const vec3<T>& p) { mStart = p; }
    const vec3<T>& End() const { return mEnd; }
    void End(const vec3<T>& p) { mEnd = p; }
    vec3<T> PointAtDistance(T t) const;
    // t of the point nearest p on the whole segment; true when 0 <= t <= 1.
    bool ClosestPointTo(const vec3<T>& p, T& t) const;
    // s along the drawn piece, t on the ray; true when 0 < s < 1 and t >= 0.
    bool ClosestPointTo(const Ray<T>& ray, T& s, T& t) const;

private:
    vec3<T> Piece(T t) const;

    vec3<T> mStart;
    vec3<T> mEnd;
};

}  // namespace VRX::Objects
