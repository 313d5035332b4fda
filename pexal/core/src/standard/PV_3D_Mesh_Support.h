#pragma once
// Shared set-up of the lattice and shell routines: the per-position index
// lists with their stand-ins, their validation against the arrays they index,
// and shading through a material handle of either precision.

#include "PV_3D_Support.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Point_Set.h"

namespace pv3d {

// Whether the n entries of list all lie in [0, limit).
inline bool in_range(int32_t const* list, long long n, long long limit)
{
    if (n <= 0)
        return true;
    if (list == nullptr || limit <= 0)
        return false;
    for (long long i = 0; i < n; ++i)
        if (list[i] < 0 || list[i] >= limit)
            return false;
    return true;
}

// The lengths of the polylines (faces) with their sum; false when the count,
// a length or the sum does not fit the index list.
inline bool lengths_fit(PX_Complex_Segment_Set_Data const& b, long long& used)
{
    used = 0;
    if (b.segment_count < 0)
        return false;
    if (b.segment_count == 0)
        return true;
    if (b.segment_lengths == nullptr || b.connectivity == nullptr)
        return false;
    for (int i = 0; i < b.segment_count; ++i) {
        if (b.segment_lengths[i] < 0)
            return false;
        used += b.segment_lengths[i];
    }
    return used <= b.connectivity_length;
}

// The lists a lattice or shell body needs, made through its handle (copy on
// write): natural connectivity when it has none (own_lists false: its
// per-position lists were made for another index list), and segment normal
// indices when it has none or they are not its own. used receives the
// positions the lengths take; false when they overrun the index list.
template <class Handle>
bool complete_lists(Handle& handle, PX_Complex_Segment_Set_Data*& body, bool& own_lists, long long& used)
{
    own_lists = body->connectivity != nullptr;
    if (!own_lists) {
        body = handle.writeable();
        body->set_natural_connectivity();
    }
    if (!lengths_fit(*body, used))
        return false;
    if ((body->segment_normal_indices == nullptr || !own_lists) && used > 0) {
        body = handle.writeable();
        body->generate_segment_normal_indices();
    }
    return true;
}

// Number of entries of an attribute array of a complex segment set: the count
// its setter recorded (no entries when none was given).
inline long long entries(int32_t count, int32_t) { return count > 0 ? count : 0; }

// The per-position lists of one call: absent lists stand in as the vertex
// index list (nothing is stored in the body).
struct Index_Lists {
    int32_t const* vertex = nullptr;
    int32_t const* vertex_color = nullptr;
    int32_t const* vertex_normal = nullptr;
    int32_t const* vertex_parameter = nullptr;
    int32_t const* segment_color = nullptr;
    int32_t const* segment_normal = nullptr;
    int32_t const* material = nullptr;

    // own_lists false: the body's per-position lists were made for another
    // index list (the call made the connectivity itself) and are not read.
    explicit Index_Lists(PX_Complex_Segment_Set_Data const& b, bool own_lists = true)
        : vertex(b.connectivity),
          vertex_color(own_lists && b.vertex_color_indices != nullptr ? b.vertex_color_indices : b.connectivity),
          vertex_normal(own_lists && b.vertex_normal_indices != nullptr ? b.vertex_normal_indices : b.connectivity),
          vertex_parameter(own_lists && b.vertex_parameter_indices != nullptr ? b.vertex_parameter_indices
                                                                               : b.connectivity),
          segment_color(own_lists && b.segment_color_indices != nullptr ? b.segment_color_indices : b.connectivity),
          segment_normal(b.segment_normal_indices), material(own_lists ? b.material_indices : nullptr)
    {
    }
    bool vertex_color_is_vertex() const { return vertex_color == vertex; }
    bool vertex_normal_is_vertex() const { return vertex_normal == vertex; }
    bool segment_color_is_vertex() const { return segment_color == vertex; }

    // Every list that will be read indexes inside its array.
    bool valid(PX_Complex_Segment_Set_Data const& b, long long used) const
    {
        int32_t const points = b.count;
        if (!in_range(vertex, used, points))
            return false;
        if ((b.vertex_rgba != nullptr || b.vertex_rgb32 != nullptr) &&
            !in_range(vertex_color, used, entries(b.vertex_color_count, points)))
            return false;
        if (b.vertex_normals != nullptr && !in_range(vertex_normal, used, entries(b.vertex_normal_count, points)))
            return false;
        if (b.vertex_parameters != nullptr &&
            !in_range(vertex_parameter, used, entries(b.vertex_parameter_count, points)))
            return false;
        if ((b.segment_rgba != nullptr || b.segment_rgb32 != nullptr) &&
            !in_range(segment_color, used, b.segment_color_count))
            return false;
        if (b.segment_normals != nullptr && !in_range(segment_normal, used, b.segment_normal_count))
            return false;
        if (b.materials != nullptr && material != nullptr && !in_range(material, b.segment_count, b.material_count))
            return false;
        return true;
    }
};

// Shades one point with a material; an empty handle gives the colour asked
// for, or opaque black.
inline PX_RGBA shade(PX_Shader const& shader, PX_Rendition const* r, PX_Vector const* normal, PX_Point const* point,
                     PX_RGBA const* color, int mode, PX_Vector const* face)
{
    if (PX_Shader_Data const* d = shader.data())
        return d->shade(r, normal, point, color, nullptr, mode, face);
    return color != nullptr ? *color : PX_RGBA{0, 0, 0, 1};
}

inline PX_RGBA shade(PX_Shader const& shader, PX_Rendition const* r, PX_Vector const* normal,
                     PX_Point_D const* point, PX_RGBA const* color, int mode, PX_Vector const* face)
{
    if (PX_Shader_Data const* d = shader.data())
        return d->shade_d(r, normal, point, color, nullptr, mode, face);
    return color != nullptr ? *color : PX_RGBA{0, 0, 0, 1};
}

// The material of polyline or face number i, as a shader handle (empty when
// the body has none or the entry is empty).
inline PX_Shader material_of(PX_Complex_Segment_Set_Data const& b, Index_Lists const& lists, int i)
{
    if (b.materials == nullptr || b.material_count <= 0)
        return PX_Shader();
    int const k = lists.material != nullptr ? lists.material[i] : i;
    if (k < 0 || k >= b.material_count)
        return PX_Shader();
    return b.materials[k];
}

}  // namespace pv3d
