#pragma once
// Helpers of the 3D routine tests: a recording device with a rendition whose
// object-to-device matrix, near limit and hard clip the test sets directly,
// cutting planes in device space, and a renderer whose chosen slot throws.
#include "testing/Recording_Renderer.h"

#include "pexal/PV_3D_Routines.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace std3dtest {

inline PX_Matrix matrix(float const m[4][4])
{
    PX_Matrix r;
    r.allocate(PX_Precision{0}, true);
    r.single_body()->set_as_4x4(m);
    return r;
}

// w = z: device point (x/z, y/z, 1) in front of the limit.
inline PX_Matrix perspective()
{
    float const m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    return matrix(m);
}

inline PX_Matrix identity()
{
    float const m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return matrix(m);
}

// The slots that the 3D routines hand their pieces to.
inline std::initializer_list<int> const piece_slots = {10, 11, 14, 15, 16, 19, 20, 21, 24, 25, 26, 29, 30, 31, 34,
                                                       35, 36, 39, 40, 41, 44, 45, 46, 49, 50, 51, 54, 55, 60, 64,
                                                       76, 92, 93};

struct Scene {
    PX_Pointer<cgtest::Recording_Renderer> device;
    PX_Rendition rendition;

    explicit Scene(bool perspective_matrix = false, float limit = 0.5f, PX_Int_Rectangle clip = {0, 99, 0, 99})
        : device(cgtest::Recording_Renderer::make(100, 100, piece_slots)), rendition(device.get())
    {
        PX_Transform_Data* t = rendition.writeable_transform();
        t->object_to_device = perspective_matrix ? perspective() : identity();
        t->world_to_device = identity();
        t->scaled_wlimit = limit;
        t->hard_clip = clip;
    }

    PX_Renderer_Data const* renderer() const { return device.get(); }
    std::vector<cgtest::Recorded_Call>& calls() { return device->calls; }
    std::vector<cgtest::Recorded_Call const*> calls_of(int slot) const { return device->calls_of(slot); }

    // Cutting planes a x + b y + c z + d (kept where negative), in device space.
    void set_planes(std::initializer_list<PX_Plane> planes)
    {
        PX_Cutting_Plane_Set set;
        set.allocate();
        for (PX_Plane const& p : planes)
            set.writeable()->add(PX_Cutting_Plane(p));
        rendition.writeable_misc()->cutting_planes = set;
    }
    PX_Cutting_Plane_Set const& planes() const { return rendition.misc().cutting_planes; }
    // Screen planes made for the identity world-to-device matrix.
    PX_Cutting_Plane_Set const* screen_planes() const
    {
        planes()->validate_screen_planes(rendition.transform().world_to_device);
        return &planes();
    }
};

inline bool finite(PX_Point_D const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline bool device_slot(int slot)
{
    return slot == 11 || slot == 16 || slot == 21 || slot == 26 || slot == 31 || slot == 36 || slot == 41 ||
           slot == 46 || slot == 51;
}

// No recorded point is NaN or infinite, and every point of a device-coordinate
// call lies inside the hard clip of the rendition it came with.
inline void expect_sound_calls(Scene const& s)
{
    for (auto const& c : s.device->calls) {
        for (auto const& p : c.points)
            ASSERT_TRUE(finite(p)) << "slot " << c.slot;
        if (!device_slot(c.slot) || !c.rendition)
            continue;
        PX_Int_Rectangle const r = c.rendition->transform().hard_clip;
        for (auto const& p : c.points)
            ASSERT_TRUE(p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top)
                << "slot " << c.slot << " point " << p.x << "," << p.y;
    }
}

}  // namespace std3dtest
