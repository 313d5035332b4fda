#pragma once
// Cutting planes of a rendition: planes in world coordinates, each with a cached
// device-space form that the 3D routines refresh for the current world-to-device
// matrix, and the shared sets that hold them.

#include "pexal/PX_Object.h"
#include "pexal/PX_Plane.h"

#include <cstdint>

class PX_Matrix;

class PX_Cutting_Plane_Data : public PX_Counted {
public:
    PX_Cutting_Plane_Data() : plane{}, plane_d{}, screen_plane{} {}
    explicit PX_Cutting_Plane_Data(PX_Plane const& p);
    explicit PX_Cutting_Plane_Data(PX_Plane_D const& p);
    PX_Cutting_Plane_Data(PX_Cutting_Plane_Data const& other) = default;
    PX_Cutting_Plane_Data& operator=(PX_Cutting_Plane_Data const&) = delete;
    ~PX_Cutting_Plane_Data() override;
    PX_Cutting_Plane_Data* copy() const override;

    PX_Plane plane;
    PX_Plane_D plane_d;
    PX_Plane screen_plane;  // filled by PX_Cutting_Plane_Set_Data::validate_screen_planes
};

class PX_Cutting_Plane {
public:
    PX_Cutting_Plane() = default;
    explicit PX_Cutting_Plane(PX_Plane const& p);
    explicit PX_Cutting_Plane(PX_Plane_D const& p);

    PX_Cutting_Plane_Data* data() const { return m_body.get(); }
    PX_Cutting_Plane_Data* operator->() const { return m_body.get(); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Cutting_Plane_Data> m_body;
};

// A set of planes, visited oldest first. Sets are built completely and then only
// shared; copy() still yields a full, independent set (sharing the plane bodies)
// so that a copy-on-write step on a shared set never loses it.
class PX_Cutting_Plane_Set_Data : public PX_Counted {
public:
    typedef PX_HandleList<PX_Cutting_Plane>::Node Node;

    PX_Cutting_Plane_Set_Data() = default;
    explicit PX_Cutting_Plane_Set_Data(PX_Cutting_Plane const& p);
    PX_Cutting_Plane_Set_Data(PX_Cutting_Plane_Set_Data const& other);
    PX_Cutting_Plane_Set_Data& operator=(PX_Cutting_Plane_Set_Data const&) = delete;
    ~PX_Cutting_Plane_Set_Data() override;
    PX_Cutting_Plane_Set_Data* copy() const override;

    // Links a new node sharing p's body after the last one.
    void add(PX_Cutting_Plane const& p);

    Node* first() const { return m_planes.first(); }
    Node* last() const { return m_planes.last(); }
    PX_Cutting_Plane const& end_handle() const { return m_planes.end_handle(); }
    int32_t count() const { return m_planes.count(); }

    // Recomputes every plane's screen plane for the matrix (a point transform into
    // device space) unless they were last computed for the same matrix body state.
    // Must not run on one set from two threads at once.
    void validate_screen_planes(PX_Matrix const& m) const;

    uint32_t matrix_serial() const { return m_matrix_serial; }

private:
    PX_HandleList<PX_Cutting_Plane> m_planes;
    mutable uint32_t m_matrix_serial = 0;
};

class PX_Cutting_Plane_Set {
public:
    PX_Cutting_Plane_Set() = default;
    explicit PX_Cutting_Plane_Set(PX_Cutting_Plane const& p);

    // Gives the handle a new empty set body, releasing the old one.
    void allocate();

    PX_Cutting_Plane_Set_Data* data() const { return m_body.get(); }
    PX_Cutting_Plane_Set_Data* operator->() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    int count() const { return m_body ? m_body->count() : 0; }
    PX_Cutting_Plane_Set_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool same_body(PX_Cutting_Plane_Set const& other) const { return m_body.get() == other.m_body.get(); }
    void release() { m_body.release(); }

private:
    PX_Pointer<PX_Cutting_Plane_Set_Data> m_body;
};
