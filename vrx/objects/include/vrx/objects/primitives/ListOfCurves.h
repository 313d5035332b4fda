#pragma once
// ListOfCurves: a list of reference-counted curves that is itself a curve,
// drawn as one line-list primitive. The list's interval selects a contiguous
// part of the chain: the curves share [0, 1] in equal parts, in list order.
// A list that holds itself, directly or nested, is not walked again.

#include "vrx/objects/primitives/Curve.h"

namespace VRX::Objects {

template <class T>
class ListOfCurves : public _ArrayList<Curve<T>*, RefCountedLifetime>, public Curve<T> {
public:
    using List = _ArrayList<Curve<T>*, RefCountedLifetime>;
    ListOfCurves() = default;
    // Shares other's curves (one new reference each); the curve settings
    // start at their defaults.
    ListOfCurves(const ListOfCurves& other) : List(other), Curve<T>() {}
    ListOfCurves& operator=(const ListOfCurves& other);

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The union of the curves' boxes.
    SBox3 BoundingBox() const override;
    // Samples the selected part of the chain and joins each curve's vertices
    // into line-list index pairs; false without both builders.
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                      APrimitiveContext* context) const override;
    // The centre of the list's box; (0, 0, 0) when empty.
    vec3<double> GeometryOffset() const override;
    EPrimitiveType PrimitiveType(APrimitiveContext*) const override { return kLineList; }

    // Appends each curve's 32 samples and the index pairs joining them.
    void GetSampleLines(ListOfPoints3D<T>& points, ListOfInts& indices) const;

    using Curve<T>::operator new;
    using Curve<T>::operator delete;
};

}  // namespace VRX::Objects
