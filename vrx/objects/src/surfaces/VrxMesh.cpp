// Faces and the polygon-mesh surface base.

#include "vrx/objects/surfaces/VrxMesh.h"

#include <climits>

namespace VRX::Objects {

template <class T>
SBox3 Face<T>::BoundingBox() const {
    SBox3 box;
    if (!mPoints || mCount <= 0 || mFirst < 0) return box;
    const int end = mPoints->Count() - mFirst < mCount ? mPoints->Count() : mFirst + mCount;
    for (int i = mFirst; i < end; ++i) box.IncludePoints(1, &(*mPoints)[i]);
    return box;
}

template <class T>
SBox3 VrxMesh<T>::BoundingBox() const {
    SBox3 box;
    if (mControlPoints.Count() > 0) box.IncludePoints(mControlPoints.Count(), &mControlPoints[0]);
    return box;
}

template <class T>
bool VrxMesh<T>::AddFace(const int* indices, int n) {
    if (!indices || n < 0) return false;
    const int first = mFaceIndices.Count();
    if (n > INT_MAX - first) return false;
    // Room for the indices first, so that the face and its indices go in
    // together or not at all.
    if (mFaceIndices.Capacity() - first < n && !mFaceIndices.SetCapacity(first + n)) return false;
    if (mFaceIndices.Capacity() - first < n) return false;
    if (!mFaces.Append(Face<T>(first, n, &mControlPoints))) return false;
    for (int i = 0; i < n; ++i) mFaceIndices.Append(indices[i]);
    return true;
}

template <class T>
void VrxMesh<T>::GetSampleTriangles(ListOfPoints3D<T>& points, ListOfInts& triangles) const {
    const int n = mControlPoints.Count();
    if (points.Capacity() - points.Count() < n) points.SetCapacity(points.Capacity() + n);
    for (int i = 0; i < n; ++i) points.Append(mControlPoints[i]);
    for (int f = 0; f < mFaces.Count(); ++f) {
        const Face<T>& face = mFaces[f];
        if (face.mCount < 3 || face.mFirst < 0 || face.mFirst > mFaceIndices.Count() - face.mCount) continue;
        const int* I = &mFaceIndices[face.mFirst];
        bool valid = true;
        for (int k = 0; k < face.mCount && valid; ++k) valid = I[k] >= 0 && I[k] < n;
        if (!valid) continue;
        for (int j = 2; j < face.mCount; ++j) {
            triangles.Append(I[0]);
            triangles.Append(I[j - 1]);
            triangles.Append(I[j]);
        }
    }
}

template class Face<float>;
template class Face<double>;
template class VrxMesh<float>;
template class VrxMesh<double>;

}  // namespace VRX::Objects
