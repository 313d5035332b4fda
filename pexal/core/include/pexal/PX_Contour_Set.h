// Contour sets: polygons of one or more closed contours of 3D points, in single or
// double precision, with triangulation, polygonization, point containment and
// Boolean operations. All 2D work happens in a projection chosen for the set.
#pragma once

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// Where a point handed to a callback comes from: 0 or more is the global index of
// an input point; negative values (-1, -2, ...) are points created during the run
// (crossings, cut points), numbered in order of creation.
struct PX_Contour_Point_Source {
    int32_t value;
};

// Boolean operation code: 0 intersection, 1 union, 2 first minus second, 3 second
// minus first, 4 parts of the second operand's paths inside the first operand,
// 5 parts outside. Any other code means intersection.
struct PX_Contour_Operation {
    int32_t code;
};

class PX_Contour_Processing_Info;

class PX_Contour_Set_Data : public PX_Counted {
public:
    typedef void (*Triangle_Callback)(PX_Point const*, PX_Point const*, PX_Point const*,
                                      PX_Contour_Point_Source const*, PX_Contour_Point_Source const*,
                                      PX_Contour_Point_Source const*, void*);
    typedef void (*Triangle_Callback_D)(PX_Point_D const*, PX_Point_D const*, PX_Point_D const*,
                                        PX_Contour_Point_Source const*, PX_Contour_Point_Source const*,
                                        PX_Contour_Point_Source const*, void*);
    typedef void (*Simple_Triangle_Callback)(PX_Point const*, PX_Point const*, PX_Point const*, void*);
    typedef void (*Simple_Triangle_Callback_D)(PX_Point_D const*, PX_Point_D const*, PX_Point_D const*, void*);
    typedef void (*Polygon_Callback)(int, PX_Point const*, PX_Contour_Point_Source const*, void*);
    typedef void (*Polygon_Callback_D)(int, PX_Point_D const*, PX_Contour_Point_Source const*, void*);
    typedef void (*Simple_Polygon_Callback)(int, PX_Point const*, void*);
    typedef void (*Simple_Polygon_Callback_D)(int, PX_Point_D const*, void*);

    int32_t contour_count = 0;
    int32_t inline_length = 0;
    int32_t* contour_lengths = nullptr;
    PX_Point* points = nullptr;
    PX_Point_D* points_d = nullptr;
    int32_t fill_rule = 0;  // 0 even-odd, 1 non-zero winding, 2 contour by contour
    int32_t point_count = 0;
    bool owns_arrays = false;
    PX_Contour_Processing_Info* processing_info = nullptr;
    PX_Pointer<PX_Contour_Set_Data> resolved_set;

    PX_Contour_Set_Data() = default;
    ~PX_Contour_Set_Data() override;
    PX_Contour_Set_Data* copy() const override;

    // Makes the body own private copies of its length and point arrays.
    void force_allocation();
    // Fixes the projection plane of the set's 2D operations from a normal.
    void force_projection(PX_Vector const& normal);

    // Triangulation under the fill rule; the callback gets each triangle's corners
    // (and their sources). The form of the other precision emits nothing.
    void triangulate(Triangle_Callback callback, void* user);
    void triangulate(Simple_Triangle_Callback callback, void* user);
    void triangulate(Triangle_Callback_D callback, void* user);
    void triangulate(Simple_Triangle_Callback_D callback, void* user);

    // Simple polygons of at most limit points (limit < 3 means 65535).
    void polygonize(Polygon_Callback callback, void* user, int limit);
    void polygonize(Polygon_Callback_D callback, void* user, int limit);
    void polygonize(Simple_Polygon_Callback callback, void* user, int limit);
    void polygonize(Simple_Polygon_Callback_D callback, void* user, int limit);

    // Whether a point lies inside the filled area (x-y plane of the points).
    bool point_inside(PX_Point const& p) const;
    bool point_inside(PX_Point_D const& p) const;

    // Combines this set with another (may be null); returns a new body with no
    // reference yet, or null when the operands' precisions differ.
    PX_Contour_Set_Data* process(PX_Contour_Operation const& operation, PX_Contour_Set_Data const* other) const;

    // The processing state, created when missing (single kind for float points).
    PX_Contour_Processing_Info* processing() const;

protected:
    PX_Contour_Set_Data(PX_Contour_Set_Data const& other);
};

// Handle over a contour-set body (copy on write).
class PX_Contour_Set {
public:
    PX_Contour_Set() = default;
    PX_Contour_Set(int count, PX_Point const* points, bool copy);
    PX_Contour_Set(int count, PX_Point_D const* points, bool copy);
    PX_Contour_Set(int contour_count, int const* lengths, PX_Point const* points, bool copy);
    PX_Contour_Set(int contour_count, int const* lengths, PX_Point_D const* points, bool copy);
    explicit PX_Contour_Set(PX_Contour_Set_Data* body) : m_body(body) {}

    PX_Contour_Set_Data* data() const { return m_body.get(); }
    PX_Contour_Set_Data* operator->() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    PX_Contour_Set_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

    // Area intersection (operation 0); a handle without body when the result is null.
    PX_Contour_Set area_intersection(PX_Contour_Set const& other) const;

private:
    PX_Pointer<PX_Contour_Set_Data> m_body;
};

// Cleans contour arrays in place: removes repeated points, a closing repeat of the
// first point and back-tracking spikes, then packs the contours; count is unchanged.
void cleanup_contour_set(int count, int* lengths, PX_Point* points);
void cleanup_contour_set(int count, int* lengths, PX_Point_D* points);
