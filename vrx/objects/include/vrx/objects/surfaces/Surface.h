#pragma once
// Surface: the base of the parametric surface and solid primitives. It adds a
// sampling count and a parameter interval per direction (U, V), the level of
// detail rule for the counts, explicit sampling entry points, and the grid
// index writer derived surfaces use for their triangles or edge lines.
// SurfacePatch: the base of the polynomial patches (position and derivatives
// by (u, v), tangents and normal from them).

#include "vrx/objects/primitives/Curve.h"
#include "vrx/objects/primitives/ListOfCurves.h"

namespace VRX::Objects {

template <class T>
class Surface : public APrimitive, public NetObjectCountImpl<Surface<T>> {
public:
    using Counter = NetObjectCountImpl<Surface<T>>;
    Surface();
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    ~Surface() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }
    static int NetObjectCount() { return Counter::NetObjectCount(); }

    // Writes the identity; surfaces that reuse a reference's buffers override.
    bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context) override;
    int SupportedChannels() const override { return 3; }
    int GetPrecision() const override { return sizeof(T) == sizeof(float) ? 0 : 1; }
    // Line list in tessellate mode 1, else triangle list.
    EPrimitiveType PrimitiveType(APrimitiveContext* context) const override;
    // [U, V] counts: stored counts when fixed, else scaled by the level of
    // detail (x2 from 12, x1 from 8, /2 from 4, /4 below).
    bool ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) override;
    // Also requires the shared surface's intervals to equal this one's.
    bool IsSharable() override;

    virtual void SamplingCountU(int n) { mSamplingCountU = n; }
    virtual int SamplingCountU() const { return mSamplingCountU; }
    virtual void SamplingCountV(int n) { mSamplingCountV = n; }
    virtual int SamplingCountV() const { return mSamplingCountV; }
    virtual ParamInterval<T> IntervalU() const { return mIntervalU; }
    virtual ParamInterval<T>& IntervalU() { return mIntervalU; }
    virtual ParamInterval<T> IntervalV() const { return mIntervalV; }
    virtual ParamInterval<T>& IntervalV() { return mIntervalV; }

    // Stored counts times scale (truncated), then the count overload.
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float scale,
                                 const vec3<double>& offset, bool leftHanded) const;
    // Samples with a private context carrying the offset and handedness.
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                 const vec3<double>& offset, bool leftHanded) const;
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, const vec3<double>& offset,
                                 bool leftHanded) const;
    // Appends new curves of the outline, one list reference each.
    virtual void GetSampleCurves(ListOfCurves<T>& curves, int count) const = 0;
    virtual vec3<T> EvaluatePosition(const vec2<T>&) const { return {}; }
    virtual vec3<T> EvaluatePosition(const vec2<T>&, int, ListOfPoints3D<T>&) const { return {}; }
    virtual void IntervalU(const ParamInterval<T>& i) { mIntervalU = i; }
    virtual void IntervalV(const ParamInterval<T>& i) { mIntervalV = i; }
    // Connectivity of a grid of rowCount rows of rowLength vertices, vertex
    // (r, c) at firstIndex + r * rowLength + c: triangles, or edge lines in
    // tessellate modes 1 (with diagonals) and 2 (without; line list).
    virtual bool ComputeIndexBuffer(int rowLength, int rowCount, int firstIndex, IVertexBufferBuilder* vb,
                                    IIndexBufferBuilder* ib, APrimitiveContext* context) const;

protected:
    int mSamplingCountU;
    int mSamplingCountV;
    ParamInterval<T> mIntervalU;
    ParamInterval<T> mIntervalV;
};

template <class T>
class SurfacePatch : public Surface<T> {
public:
    SurfacePatch() : mIsPatch(true) {}

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    virtual vec3<T> Position(T u, T v) const = 0;
    virtual vec3<T> DU(T u, T v) const = 0;
    virtual vec3<T> DV(T u, T v) const = 0;
    virtual vec3<T> DUU(T u, T v) const = 0;
    virtual vec3<T> DUV(T u, T v) const = 0;
    virtual vec3<T> DVV(T u, T v) const = 0;
    virtual vec3<T> TangentU(T u, T v) const { return DU(u, v); }
    virtual vec3<T> TangentV(T u, T v) const { return DV(u, v); }
    // DU x DV, not normalised.
    virtual vec3<T> Normal(T u, T v) const;
    // Reports zero curvature and zero directions.
    virtual void PrincipalCurvature(T u, T v, T& k1, T& k2, vec3<T>& dir1, vec3<T>& dir2) const;

    bool IsPatch() const { return mIsPatch; }

protected:
    bool mIsPatch;
};

// Whether the vertex builder's format carries normals (bit 2) and texture
// coordinates of set 0 (bit 0x10000).
bool WantsNormals(IVertexBufferBuilder* vb);
bool WantsTexCoords(IVertexBufferBuilder* vb);

}  // namespace VRX::Objects
