#pragma once
// Helpers of the geometries that contain other geometries (split and
// level-of-detail meshes): sums over the non-null members and box unions.

#include "vrx/devices/geometry/RenderGeom.h"

namespace VRX::Devices::GeomContainers {

// Grows box by other unless other is empty.
inline void IncludeBox(VRX::Objects::Box3& box, const VRX::Objects::Box3& other) {
    if (other.IsEmpty()) return;
    box.Include(other.mMin[0], other.mMin[1], other.mMin[2]);
    box.Include(other.mMax[0], other.mMax[1], other.mMax[2]);
}

// The sum of f(member) over the list's non-null members.
template <class List, class F>
int Sum(const List& members, F&& f) {
    int sum = 0;
    for (int i = 0; i < members.Count(); ++i)
        if (members[i]) sum += f(members[i]);
    return sum;
}

// The stored box, made the union of the members' boxes when empty.
template <class List>
const VRX::Objects::Box3& UnionBox(VRX::Objects::Box3& box, const List& members) {
    if (box.IsEmpty())
        for (int i = 0; i < members.Count(); ++i)
            if (members[i]) IncludeBox(box, members[i]->ModelBox());
    return box;
}

}  // namespace VRX::Devices::GeomContainers
