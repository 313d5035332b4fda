#pragma once
// ArrowHead3D: a solid arrow, a cylindrical shaft with a conical head on its
// end. Tripod: three such arrows along the coordinate axes. Both own their
// surfaces and pass sampling on to them.

#include "vrx/objects/surfaces/TruncatedCone.h"

namespace VRX::Objects {

template <class T>
class ArrowHead3D : public ARefCounted, public NetObjectCountImpl<ArrowHead3D<T>> {
public:
    // Along +x from the origin: shaft length 1 (radius 0.2), head length 1
    // (base radius 0.4).
    ArrowHead3D();
    ArrowHead3D(const vec3<T>& origin, const vec3<T>& direction, T shaftLength, T headLength, T shaftRadius,
                T headRadius);
    ArrowHead3D(const ArrowHead3D&) = delete;
    ArrowHead3D& operator=(const ArrowHead3D&) = delete;
    ~ArrowHead3D() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCountImpl<ArrowHead3D<T>>::NetObjectCount(); }

    // The head's curves, then the shaft's; the list is not emptied.
    virtual void GetSampleCurves(ListOfCurves<T>& curves, int count) const;
    // Head, then shaft, into the same builders; the shaft's result.
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                 const vec3<double>& offset, bool leftHanded) const;
    SBox3 BoundingBox() const;

    Cone<T>* Head() const { return mHead; }
    Cylinder<T>* Shaft() const { return mShaft; }

private:
    Cone<T>* mHead;
    Cylinder<T>* mShaft;
};

template <class T>
class Tripod : public ARefCounted, public NetObjectCountImpl<Tripod<T>> {
public:
    // Arrows of shaft length 2 and head length 1 along x, y and z.
    Tripod();
    // Takes a reference on each arrow given.
    Tripod(ArrowHead3D<T>* x, ArrowHead3D<T>* y, ArrowHead3D<T>* z);
    Tripod(const Tripod&) = delete;
    Tripod& operator=(const Tripod&) = delete;
    ~Tripod() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCountImpl<Tripod<T>>::NetObjectCount(); }

    // Missing axes are skipped throughout.
    virtual void GetSampleCurves(ListOfCurves<T>& curves, int count) const;
    // X, Y and Z into the same builders; the Z axis's result.
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                 const vec3<double>& offset, bool leftHanded) const;
    // False for a missing axis.
    virtual bool GetSamplePointsOnX(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                    const vec3<double>& offset, bool leftHanded) const;
    virtual bool GetSamplePointsOnY(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                    const vec3<double>& offset, bool leftHanded) const;
    virtual bool GetSamplePointsOnZ(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                    const vec3<double>& offset, bool leftHanded) const;
    SBox3 BoundingBox() const;

    ArrowHead3D<T>* XAxis() const { return mAxes[0]; }
    ArrowHead3D<T>* YAxis() const { return mAxes[1]; }
    ArrowHead3D<T>* ZAxis() const { return mAxes[2]; }
    void XAxis(ArrowHead3D<T>* a) { Set(0, a); }
    void YAxis(ArrowHead3D<T>* a) { Set(1, a); }
    void ZAxis(ArrowHead3D<T>* a) { Set(2, a); }

private:
    void Set(int i, ArrowHead3D<T>* a);

    ArrowHead3D<T>* mAxes[3];
};

}  // namespace VRX::Objects
