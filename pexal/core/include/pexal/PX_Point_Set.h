#pragma once
// Geometry records of the 3D actions: point sets, vertex sets (points with
// per-vertex attributes joined by a connectivity list), segment sets (vertex
// sets with per-segment colours and normals) and complex segment sets (segment
// sets addressed through index lists, with materials).
//
// Every array is either borrowed from the caller or owned by the body; the
// ownership bits of `flags` say which arrays the body frees.
//
// Connectivity lists hold signed indices; a negative entry e stands for ~e and
// ends a run. Strips with primitive numbers (stride 1: line strips, stride 2:
// triangle strips) start with `stride` plain indices, followed by pairs
// (vertex, primitive); the pair that ends a strip has its vertex negated, and
// when its primitive is negated too the list ends.

#include <cstdint>

#include "pexal/PX_Material.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// Ownership bits of PX_Point_Set_Data::flags.
enum : uint32_t {
    PX_OWN_POINTS = 0x1,
    PX_OWN_VERTEX_RGBA = 0x2,
    PX_OWN_VERTEX_RGB32 = 0x4,
    PX_OWN_VERTEX_NORMALS = 0x8,
    PX_OWN_VERTEX_PARAMETERS = 0x10,
    PX_OWN_SEGMENT_RGBA = 0x20,
    PX_OWN_SEGMENT_RGB32 = 0x40,
    PX_OWN_SEGMENT_NORMALS = 0x80,
    PX_OWN_CONNECTIVITY = 0x100,
    PX_OWN_SEGMENT_LENGTHS = 0x200,
    PX_OWN_VERTEX_COLOR_INDICES = 0x400,
    PX_OWN_VERTEX_NORMAL_INDICES = 0x800,
    PX_OWN_VERTEX_PARAMETER_INDICES = 0x1000,
    PX_OWN_SEGMENT_COLOR_INDICES = 0x2000,
    PX_OWN_SEGMENT_NORMAL_INDICES = 0x4000,
    PX_OWN_MATERIALS = 0x8000,
    PX_OWN_MATERIAL_INDICES = 0x10000,
};

class PX_Point_Set_Data : public PX_Counted {
public:
    // Stores the pointer (borrowed) unless it is null or copy is true, in which
    // case count points are allocated, copied when given, and owned.
    // A negative count makes an empty set.
    PX_Point_Set_Data(int count, PX_Point const* points, bool copy);
    PX_Point_Set_Data(int count, PX_Point_D const* points, bool copy);
    ~PX_Point_Set_Data() override;
    PX_Point_Set_Data* copy() const override;

    bool is_double() const { return points == nullptr; }

    // Stores the record; a device invalidates the previous one first.
    void set_cached_data(PX_Cached_Data const* data);
    void invalidate_cached_data();

    PX_Point* points = nullptr;
    PX_Point_D* points_d = nullptr;
    int32_t count = 0;
    uint32_t flags = 0;
    PX_Cached_Data* cached_data = nullptr;

protected:
    // An owned copy of source's points; nothing else.
    explicit PX_Point_Set_Data(PX_Point_Set_Data const& source);
    // Destroys the cache record: the body's contents changed.
    void changed();
};

class PX_Vertex_Set_Data : public PX_Point_Set_Data {
public:
    PX_Vertex_Set_Data(int count, PX_Point const* points, bool copy);
    PX_Vertex_Set_Data(int count, PX_Point_D const* points, bool copy);
    PX_Vertex_Set_Data(PX_Vertex_Set_Data const&) = delete;
    ~PX_Vertex_Set_Data() override;
    PX_Vertex_Set_Data* copy() const override;

    void set_vertex_colors(PX_RGBA const* colors, bool copy);
    void set_vertex_colors(PX_RGB32 const* colors, bool copy);
    void set_vertex_normals(PX_Vector const* normals, bool copy);
    void set_vertex_parameters(PX_Parameter const* parameters, int width, bool copy);
    // length 0 with a list: the length is found by scanning for the terminator
    // (the list must contain it). A negative length counts as 0.
    void set_connectivity(int length, int const* list, bool runs, bool copy);
    void set_natural_connectivity(int stride);
    void validate_vertex_rgba(int n);
    void validate_vertex_rgb32(int n);

    PX_RGBA* vertex_rgba = nullptr;
    PX_RGB32* vertex_rgb32 = nullptr;
    PX_Vector* vertex_normals = nullptr;
    PX_Parameter* vertex_parameters = nullptr;
    int32_t parameter_width = 1;
    int32_t* connectivity = nullptr;
    int32_t connectivity_length = 0;
    bool natural = true;

protected:
    explicit PX_Vertex_Set_Data(PX_Point_Set_Data const& source) : PX_Point_Set_Data(source) {}
    void copy_vertex_attributes(PX_Vertex_Set_Data const& source);
    void free_connectivity();
};

class PX_Segment_Set_Data : public PX_Vertex_Set_Data {
public:
    PX_Segment_Set_Data(int count, PX_Point const* points, bool copy);
    PX_Segment_Set_Data(int count, PX_Point_D const* points, bool copy);
    PX_Segment_Set_Data(PX_Segment_Set_Data const&) = delete;
    ~PX_Segment_Set_Data() override;
    PX_Segment_Set_Data* copy() const override;

    void set_segment_colors(int n, PX_RGBA const* colors, bool copy);
    void set_segment_colors(int n, PX_RGB32 const* colors, bool copy);
    void set_segment_normals(int n, PX_Vector const* normals, bool copy);
    // The per-segment normals, computed from the points and vertex normals when
    // missing (stride 2: triangle strips; any other value: line strips). Null when
    // there are no vertex normals, or when the connectivity list is malformed
    // (an index outside the points or the normals, or no terminator).
    PX_Vector* generate_segment_normals(int stride);
    void validate_segment_rgba(int n);
    void validate_segment_rgb32(int n);

    PX_RGBA* segment_rgba = nullptr;
    PX_RGB32* segment_rgb32 = nullptr;
    PX_Vector* segment_normals = nullptr;
    int32_t segment_color_count = 0;
    int32_t segment_normal_count = 0;
    uint32_t reserved = 0;

protected:
    explicit PX_Segment_Set_Data(PX_Point_Set_Data const& source) : PX_Vertex_Set_Data(source) {}
    void copy_segment_attributes(PX_Segment_Set_Data const& source);
};

class PX_Complex_Segment_Set_Data : public PX_Segment_Set_Data {
public:
    PX_Complex_Segment_Set_Data(int count, PX_Point const* points, bool copy);
    PX_Complex_Segment_Set_Data(int count, PX_Point_D const* points, bool copy);
    PX_Complex_Segment_Set_Data(PX_Complex_Segment_Set_Data const&) = delete;
    ~PX_Complex_Segment_Set_Data() override;
    PX_Complex_Segment_Set_Data* copy() const override;

    void set_vertex_colors(int n, PX_RGBA const* colors, bool copy);
    void set_vertex_colors(int n, PX_RGB32 const* colors, bool copy);
    void set_vertex_normals(int n, PX_Vector const* normals, bool copy);
    void set_vertex_parameters(int n, PX_Parameter const* parameters, int width, bool copy);
    void set_materials(int n, PX_Material const* materials, bool copy);
    // n segments of the given vertex counts; indices holds their vertex indices
    // one segment after another. Negative lengths are refused (no segments).
    void set_indices(int n, int const* lengths, int const* indices, bool copy);
    void set_vertex_color_indices(int const* indices, bool copy);
    void set_vertex_normal_indices(int const* indices, bool copy);
    void set_vertex_parameter_indices(int const* indices, bool copy);
    void set_segment_color_indices(int const* indices, bool copy);
    void set_segment_normal_indices(int const* indices, bool copy);
    void set_material_indices(int const* indices, bool copy);
    void set_natural_connectivity();
    int32_t* generate_segment_normal_indices();
    PX_Vector* generate_segment_normals(int stride);

    int32_t vertex_color_count = 0;
    int32_t vertex_normal_count = 0;
    int32_t vertex_parameter_count = 0;
    int32_t segment_count = 0;
    int32_t max_segment_length = 0;
    int32_t material_count = 0;
    int32_t* segment_lengths = nullptr;
    int32_t* vertex_color_indices = nullptr;
    int32_t* vertex_normal_indices = nullptr;
    int32_t* vertex_parameter_indices = nullptr;
    int32_t* segment_color_indices = nullptr;
    int32_t* segment_normal_indices = nullptr;
    PX_Material* materials = nullptr;
    int32_t* material_indices = nullptr;

protected:
    explicit PX_Complex_Segment_Set_Data(PX_Point_Set_Data const& source) : PX_Segment_Set_Data(source) {}

private:
    void set_index_list(int32_t*& field, uint32_t bit, int length, int const* indices, bool copy);
};

// Handles. Each constructor makes a new body holding one reference.

class PX_Point_Set {
public:
    PX_Point_Set() = default;
    PX_Point_Set(int count, PX_Point const* points, bool copy);
    PX_Point_Set(int count, PX_Point_D const* points, bool copy);

    PX_Point_Set_Data* data() const { return m_body.get(); }
    PX_Point_Set_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

protected:
    explicit PX_Point_Set(PX_Point_Set_Data* body) : m_body(body) {}
    PX_Pointer<PX_Point_Set_Data> m_body;
};

// The 3D polytriangle, polyline and polymarker actions take plain point sets.
class PX_Polytriangle : public PX_Point_Set {
public:
    using PX_Point_Set::PX_Point_Set;
};
class PX_Polyline : public PX_Point_Set {
public:
    using PX_Point_Set::PX_Point_Set;
};
class PX_Polymarker : public PX_Point_Set {
public:
    using PX_Point_Set::PX_Point_Set;
};

class PX_Vertex_Set : public PX_Point_Set {
public:
    PX_Vertex_Set() = default;
    PX_Vertex_Set(int count, PX_Point const* points, bool copy);
    PX_Vertex_Set(int count, PX_Point_D const* points, bool copy);

    PX_Vertex_Set_Data* data() const { return static_cast<PX_Vertex_Set_Data*>(m_body.get()); }
    PX_Vertex_Set_Data* writeable(bool in_place = false) {
        return static_cast<PX_Vertex_Set_Data*>(m_body.writeable(in_place));
    }

protected:
    explicit PX_Vertex_Set(PX_Point_Set_Data* body) : PX_Point_Set(body) {}
};

class PX_Segment_Set : public PX_Vertex_Set {
public:
    PX_Segment_Set() = default;
    PX_Segment_Set(int count, PX_Point const* points, bool copy);
    PX_Segment_Set(int count, PX_Point_D const* points, bool copy);

    PX_Segment_Set_Data* data() const { return static_cast<PX_Segment_Set_Data*>(m_body.get()); }
    PX_Segment_Set_Data* writeable(bool in_place = false) {
        return static_cast<PX_Segment_Set_Data*>(m_body.writeable(in_place));
    }

protected:
    explicit PX_Segment_Set(PX_Point_Set_Data* body) : PX_Vertex_Set(body) {}
};

class PX_Complex_Segment_Set : public PX_Segment_Set {
public:
    PX_Complex_Segment_Set() = default;
    PX_Complex_Segment_Set(int count, PX_Point const* points, bool copy);
    PX_Complex_Segment_Set(int count, PX_Point_D const* points, bool copy);

    PX_Complex_Segment_Set_Data* data() const {
        return static_cast<PX_Complex_Segment_Set_Data*>(m_body.get());
    }
    PX_Complex_Segment_Set_Data* writeable(bool in_place = false) {
        return static_cast<PX_Complex_Segment_Set_Data*>(m_body.writeable(in_place));
    }
};
