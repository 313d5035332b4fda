#pragma once
// Face: a run (first, count) of a list together with the point list it
// belongs to. VrxMesh: the base of polygon-mesh surfaces: control points,
// optional per-point normals and faces as runs of a vertex-index list, with
// a triangle-fan export. Concrete meshes supply the display sampling.

#include "vrx/objects/surfaces/Surface.h"

namespace VRX::Objects {

template <class T>
class Face : public HeapOperators {
public:
    Face() : mFirst(0), mCount(0), mPoints(nullptr) {}
    explicit Face(ListOfPoints3D<T>* points) : mFirst(0), mCount(0), mPoints(points) {}
    Face(int first, int count, ListOfPoints3D<T>* points) : mFirst(first), mCount(count), mPoints(points) {}
    Face(const Face& other) = default;
    Face& operator=(const Face& other) = default;
    virtual ~Face() = default;

    bool operator==(const Face& o) const { return mFirst == o.mFirst && mCount == o.mCount && mPoints == o.mPoints; }
    // The box of points[first .. first + count - 1]; entries outside the
    // list are not read.
    virtual SBox3 BoundingBox() const;

    int mFirst;
    int mCount;
    ListOfPoints3D<T>* mPoints;
};

template <class T>
using ListOfFaces = _ArrayList<Face<T>, NoLifetime>;

template <class T>
class VrxMesh : public Surface<T> {
public:
    VrxMesh() = default;

    // The box of every control point.
    SBox3 BoundingBox() const override;
    // Meshes hand out no outline.
    void GetSampleCurves(ListOfCurves<T>&, int) const override {}
    virtual VrxMesh* GetSampleMesh() { return this; }

    ListOfPoints3D<T>& ControlPoints() { return mControlPoints; }
    const ListOfPoints3D<T>& ControlPoints() const { return mControlPoints; }
    ListOfPoints3D<T>& ControlPointNormals() { return mControlPointNormals; }
    const ListOfInts& FaceIndices() const { return mFaceIndices; }
    const ListOfFaces<T>& Faces() const { return mFaces; }
    // Appends a face of n vertex indices; refuses null indices and negative
    // n, and adds face and indices together or not at all.
    bool AddFace(const int* indices, int n);
    // Appends the control points and a triangle fan of each face of at least
    // three indices (the mesh's own indices, not shifted); faces with an index
    // outside the control points are skipped.
    void GetSampleTriangles(ListOfPoints3D<T>& points, ListOfInts& triangles) const;

protected:
    ListOfPoints3D<T> mControlPoints;
    ListOfPoints3D<T> mControlPointNormals;
    ListOfInts mFaceIndices;
    ListOfFaces<T> mFaces;
};

}  // namespace VRX::Objects
