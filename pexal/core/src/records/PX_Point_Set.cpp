#include "pexal/PX_Point_Set.h"

#include <climits>
#include <cmath>

#include "record_arrays.h"

using namespace px_records;

namespace {

constexpr float kByteToFloat = 1.0f / 255.0f;

PX_RGBA unpack(PX_RGB32 c) {
    return PX_RGBA{static_cast<float>(c.red()) * kByteToFloat, static_cast<float>(c.green()) * kByteToFloat,
                   static_cast<float>(c.blue()) * kByteToFloat, static_cast<float>(c.alpha()) * kByteToFloat};
}

// Channel byte: value x 255.99 truncated toward zero, low 8 bits kept (no
// clamping). Values too large for an integer, and NaN, give 0.
uint32_t channel_byte(float value) {
    float const scaled = value * 255.99f;
    if (!(std::fabs(scaled) < 9.0e18f)) return 0;
    return static_cast<uint32_t>(static_cast<long long>(scaled)) & 0xFFu;
}

PX_RGB32 pack(PX_RGBA const& c) {
    return PX_RGB32((channel_byte(c.alpha) << 24) | (channel_byte(c.red) << 16) | (channel_byte(c.green) << 8) |
                    channel_byte(c.blue));
}

// Fills the derived colour form: `known` entries (the record's own count), of
// which the first min(n, known) are converted and the rest stay zero.
template <class From, class To, class Convert>
To* derive_colors(From const* source, int n, int known, Convert convert) {
    To* result = allocate<To>(known);
    int const m = std::min(n, known);
    for (int i = 0; i < m; ++i) result[i] = convert(source[i]);
    return result;
}

PX_Vector sub(PX_Point const& a, PX_Point const& b) { return PX_Vector{a.x - b.x, a.y - b.y, a.z - b.z}; }
PX_Vector_D sub(PX_Point_D const& a, PX_Point_D const& b) { return PX_Vector_D{a.x - b.x, a.y - b.y, a.z - b.z}; }
PX_Vector cross(PX_Vector const& a, PX_Vector const& b) {
    return PX_Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
PX_Vector_D cross(PX_Vector_D const& a, PX_Vector_D const& b) {
    return PX_Vector_D{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(PX_Vector const& a, PX_Vector const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
PX_Vector to_float(PX_Vector_D const& v) {
    return PX_Vector{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
PX_Vector_D widen(PX_Vector const& v) { return PX_Vector_D{v.x, v.y, v.z}; }

// Normal of the triangle (a, b, v), turned towards the vertex normal of v.
PX_Vector triangle_normal(PX_Point_Set_Data const& set, PX_Vector const* vertex_normals, int a, int b, int v) {
    PX_Vector n;
    if (set.points != nullptr) {
        n = cross(sub(set.points[a], set.points[v]), sub(set.points[b], set.points[v]));
        n.normalize();
    } else {
        PX_Vector_D d = cross(sub(set.points_d[a], set.points_d[v]), sub(set.points_d[b], set.points_d[v]));
        d.normalize();
        n = to_float(d);
    }
    if (dot(n, vertex_normals[v]) < 0.0f) n = PX_Vector{-n.x, -n.y, -n.z};
    return n;
}

// Part of the summed vertex normals of a and v perpendicular to the edge (a, v).
PX_Vector edge_normal(PX_Point_Set_Data const& set, PX_Vector const* vertex_normals, int a, int v) {
    PX_Vector const& na = vertex_normals[a];
    PX_Vector const& nv = vertex_normals[v];
    PX_Vector const m{na.x + nv.x, na.y + nv.y, na.z + nv.z};
    if (set.points != nullptr) {
        PX_Vector const d = sub(set.points[a], set.points[v]);
        PX_Vector n = cross(d, cross(m, d));
        n.normalize();
        return n;
    }
    PX_Vector_D const d = sub(set.points_d[a], set.points_d[v]);
    PX_Vector_D n = cross(d, cross(widen(m), d));
    n.normalize();
    return to_float(n);
}

// Walks a strip list of `stride` (2: triangles, else 1) within its length,
// calling visit(a, b, v, primitive) for every pair; a is the older previous
// vertex, b the newer (equal to a for line strips). Returns false for a
// malformed list: a vertex outside [0, vertices), a negated primitive number
// that does not end a strip, or a list that runs out before its terminator.
template <class Visit>
bool walk_strips(int32_t const* list, int length, int stride, int vertices, Visit&& visit) {
    int const k = stride == 2 ? 2 : 1;
    int pos = 0;
    for (;;) {
        if (length - pos < k) return false;
        int previous[2];
        for (int j = 0; j < k; ++j) {
            int const e = list[pos++];
            if (e < 0 || e >= vertices) return false;
            previous[j] = e;
        }
        if (k == 1) previous[1] = previous[0];
        for (;;) {
            if (length - pos < 2) return false;
            int v = list[pos];
            int p = list[pos + 1];
            pos += 2;
            bool const end_strip = v < 0;
            if (end_strip) v = ~v;
            bool end_list = false;
            if (p < 0) {
                if (!end_strip) return false;
                end_list = true;
                p = ~p;
            }
            if (v >= vertices) return false;
            if (!visit(previous[0], previous[1], v, p)) return false;
            if (k == 2) {
                previous[0] = previous[1];
                previous[1] = v;
            } else {
                previous[0] = previous[1] = v;
            }
            if (end_list) return true;
            if (end_strip) break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// PX_Point_Set_Data

PX_Point_Set_Data::PX_Point_Set_Data(int n, PX_Point const* source, bool copy) : count(non_negative(n)) {
    if (source == nullptr || copy) {
        points = duplicate(source, count);
        flags |= PX_OWN_POINTS;
    } else {
        points = const_cast<PX_Point*>(source);
    }
}

PX_Point_Set_Data::PX_Point_Set_Data(int n, PX_Point_D const* source, bool copy) : count(non_negative(n)) {
    if (source == nullptr || copy) {
        points_d = duplicate(source, count);
        flags |= PX_OWN_POINTS;
    } else {
        points_d = const_cast<PX_Point_D*>(source);
    }
}

PX_Point_Set_Data::PX_Point_Set_Data(PX_Point_Set_Data const& source) : PX_Counted(source), count(source.count) {
    if (source.points != nullptr)
        points = duplicate(source.points, count);
    else
        points_d = duplicate(source.points_d, count);
    flags = PX_OWN_POINTS;
}

PX_Point_Set_Data::~PX_Point_Set_Data() {
    if ((flags & PX_OWN_POINTS) != 0) {
        delete[] points;
        delete[] points_d;
    }
    delete cached_data;
}

PX_Point_Set_Data* PX_Point_Set_Data::copy() const { return new PX_Point_Set_Data(*this); }

void PX_Point_Set_Data::set_cached_data(PX_Cached_Data const* data) {
    cached_data = const_cast<PX_Cached_Data*>(data);
}

void PX_Point_Set_Data::invalidate_cached_data() {
    delete cached_data;
    cached_data = nullptr;
}

void PX_Point_Set_Data::changed() { invalidate_cached_data(); }

// ---------------------------------------------------------------------------
// PX_Vertex_Set_Data

PX_Vertex_Set_Data::PX_Vertex_Set_Data(int n, PX_Point const* source, bool copy)
    : PX_Point_Set_Data(n, source, copy) {}

PX_Vertex_Set_Data::PX_Vertex_Set_Data(int n, PX_Point_D const* source, bool copy)
    : PX_Point_Set_Data(n, source, copy) {}

PX_Vertex_Set_Data::~PX_Vertex_Set_Data() {
    release(vertex_rgba, flags, PX_OWN_VERTEX_RGBA);
    release(vertex_rgb32, flags, PX_OWN_VERTEX_RGB32);
    release(vertex_normals, flags, PX_OWN_VERTEX_NORMALS);
    release(vertex_parameters, flags, PX_OWN_VERTEX_PARAMETERS);
    release(connectivity, flags, PX_OWN_CONNECTIVITY);
}

PX_Vertex_Set_Data* PX_Vertex_Set_Data::copy() const {
    auto* result = new PX_Vertex_Set_Data(static_cast<PX_Point_Set_Data const&>(*this));
    try {
        result->copy_vertex_attributes(*this);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

void PX_Vertex_Set_Data::copy_vertex_attributes(PX_Vertex_Set_Data const& source) {
    if (source.vertex_rgba != nullptr) set_vertex_colors(source.vertex_rgba, true);
    if (source.vertex_rgb32 != nullptr) set_vertex_colors(source.vertex_rgb32, true);
    if (source.vertex_normals != nullptr) set_vertex_normals(source.vertex_normals, true);
    if (source.vertex_parameters != nullptr)
        set_vertex_parameters(source.vertex_parameters, source.parameter_width, true);
    if (!source.natural) {
        if (source.connectivity_length > 0) {
            set_connectivity(source.connectivity_length, source.connectivity, false, true);
        } else {
            // An explicit empty list: never scan the source's pointer.
            free_connectivity();
            natural = false;
        }
    }
}

void PX_Vertex_Set_Data::set_vertex_colors(PX_RGBA const* colors, bool copy) {
    store(vertex_rgba, flags, PX_OWN_VERTEX_RGBA, colors, count, copy);
    drop_owned(vertex_rgb32, flags, PX_OWN_VERTEX_RGB32);
    changed();
}

void PX_Vertex_Set_Data::set_vertex_colors(PX_RGB32 const* colors, bool copy) {
    store(vertex_rgb32, flags, PX_OWN_VERTEX_RGB32, colors, count, copy);
    drop_owned(vertex_rgba, flags, PX_OWN_VERTEX_RGBA);
    changed();
}

void PX_Vertex_Set_Data::set_vertex_normals(PX_Vector const* normals, bool copy) {
    store(vertex_normals, flags, PX_OWN_VERTEX_NORMALS, normals, count, copy);
    changed();
}

void PX_Vertex_Set_Data::set_vertex_parameters(PX_Parameter const* parameters, int width, bool copy) {
    parameter_width = non_negative(width);
    store(vertex_parameters, flags, PX_OWN_VERTEX_PARAMETERS, parameters,
          static_cast<long long>(count) * parameter_width, copy);
    changed();
}

void PX_Vertex_Set_Data::free_connectivity() {
    release(connectivity, flags, PX_OWN_CONNECTIVITY);
    connectivity_length = 0;
}

void PX_Vertex_Set_Data::set_connectivity(int length, int const* list, bool runs, bool copy) {
    natural = false;
    length = non_negative(length);
    if (length == 0 && list != nullptr) {
        // The caller's list carries its terminator: scan up to and including it.
        int i = 0;
        if (!runs) {
            while (list[i] >= 0) ++i;
        } else {
            while (!(list[i] < 0 && i > 0 && list[i - 1] < 0)) ++i;
        }
        length = i + 1;
    }
    free_connectivity();
    store(connectivity, flags, PX_OWN_CONNECTIVITY, list, length, (copy || list == nullptr) && length > 0);
    connectivity_length = length;
    changed();
}

void PX_Vertex_Set_Data::set_natural_connectivity(int stride) {
    natural = true;
    free_connectivity();
    int const n = count;
    if (n <= 0) return;
    int const k = stride;
    if (k == 2 && (n == 1 || n == 2)) {
        // One degenerate triangle, primitive 0.
        connectivity = allocate<int32_t>(4);
        flags |= PX_OWN_CONNECTIVITY;
        connectivity[0] = 0;
        connectivity[1] = n - 1;
        connectivity[2] = ~(n - 1);
        connectivity[3] = ~0;
        connectivity_length = 4;
        return;
    }
    if (k == 1 && n == 1) {
        // One degenerate segment, primitive 0.
        connectivity = allocate<int32_t>(3);
        flags |= PX_OWN_CONNECTIVITY;
        connectivity[0] = 0;
        connectivity[1] = ~0;
        connectivity[2] = ~0;
        connectivity_length = 3;
        return;
    }
    long long const length = k <= 0 ? n : 2LL * n - k;
    // No strip can be formed from fewer points than the stride.
    if (length < 0 || (k >= 1 && n <= k)) return;
    if (length > INT_MAX) throw std::bad_array_new_length();
    int32_t* list = allocate<int32_t>(length);
    int pos = 0;
    if (k <= 0) {
        for (int i = 0; i < n - 1; ++i) list[pos++] = i;
        list[pos++] = ~(n - 1);
    } else {
        for (int i = 0; i < k; ++i) list[pos++] = i;
        for (int i = k; i <= n - 2; ++i) {
            list[pos++] = i;
            list[pos++] = i - k;
        }
        list[pos++] = ~(n - 1);
        list[pos++] = ~(n - 1 - k);
    }
    connectivity = list;
    flags |= PX_OWN_CONNECTIVITY;
    connectivity_length = static_cast<int32_t>(length);
}

void PX_Vertex_Set_Data::validate_vertex_rgba(int n) {
    if (vertex_rgba != nullptr || vertex_rgb32 == nullptr || n <= 0) return;
    vertex_rgba = derive_colors<PX_RGB32, PX_RGBA>(vertex_rgb32, n, count, unpack);
    flags |= PX_OWN_VERTEX_RGBA;
}

void PX_Vertex_Set_Data::validate_vertex_rgb32(int n) {
    if (vertex_rgb32 != nullptr || vertex_rgba == nullptr || n <= 0) return;
    vertex_rgb32 = derive_colors<PX_RGBA, PX_RGB32>(vertex_rgba, n, count, pack);
    flags |= PX_OWN_VERTEX_RGB32;
}

// ---------------------------------------------------------------------------
// PX_Segment_Set_Data

PX_Segment_Set_Data::PX_Segment_Set_Data(int n, PX_Point const* source, bool copy)
    : PX_Vertex_Set_Data(n, source, copy) {}

PX_Segment_Set_Data::PX_Segment_Set_Data(int n, PX_Point_D const* source, bool copy)
    : PX_Vertex_Set_Data(n, source, copy) {}

PX_Segment_Set_Data::~PX_Segment_Set_Data() {
    release(segment_rgba, flags, PX_OWN_SEGMENT_RGBA);
    release(segment_rgb32, flags, PX_OWN_SEGMENT_RGB32);
    release(segment_normals, flags, PX_OWN_SEGMENT_NORMALS);
}

PX_Segment_Set_Data* PX_Segment_Set_Data::copy() const {
    auto* result = new PX_Segment_Set_Data(static_cast<PX_Point_Set_Data const&>(*this));
    try {
        result->copy_vertex_attributes(*this);
        result->copy_segment_attributes(*this);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

void PX_Segment_Set_Data::copy_segment_attributes(PX_Segment_Set_Data const& source) {
    if (source.segment_rgba != nullptr) set_segment_colors(source.segment_color_count, source.segment_rgba, true);
    if (source.segment_rgb32 != nullptr) set_segment_colors(source.segment_color_count, source.segment_rgb32, true);
    if (source.segment_normals != nullptr) {
        if (source.segment_normal_count > 0) {
            set_segment_normals(source.segment_normal_count, source.segment_normals, true);
        } else {
            release(segment_normals, flags, PX_OWN_SEGMENT_NORMALS);
            segment_normals = source.segment_normals;
            segment_normal_count = source.segment_normal_count;
        }
    }
}

void PX_Segment_Set_Data::set_segment_colors(int n, PX_RGBA const* colors, bool copy) {
    segment_color_count = non_negative(n);
    store(segment_rgba, flags, PX_OWN_SEGMENT_RGBA, colors, segment_color_count,
          segment_color_count > 0 && (copy || colors == nullptr));
    drop_owned(segment_rgb32, flags, PX_OWN_SEGMENT_RGB32);
    changed();
}

void PX_Segment_Set_Data::set_segment_colors(int n, PX_RGB32 const* colors, bool copy) {
    segment_color_count = non_negative(n);
    store(segment_rgb32, flags, PX_OWN_SEGMENT_RGB32, colors, segment_color_count,
          segment_color_count > 0 && (copy || colors == nullptr));
    drop_owned(segment_rgba, flags, PX_OWN_SEGMENT_RGBA);
    changed();
}

void PX_Segment_Set_Data::set_segment_normals(int n, PX_Vector const* normals, bool copy) {
    segment_normal_count = non_negative(n);
    store(segment_normals, flags, PX_OWN_SEGMENT_NORMALS, normals, segment_normal_count,
          segment_normal_count > 0 && (copy || normals == nullptr));
    changed();
}

void PX_Segment_Set_Data::validate_segment_rgba(int n) {
    if (segment_rgba != nullptr || segment_rgb32 == nullptr || n <= 0) return;
    segment_rgba = derive_colors<PX_RGB32, PX_RGBA>(segment_rgb32, n, segment_color_count, unpack);
    flags |= PX_OWN_SEGMENT_RGBA;
}

void PX_Segment_Set_Data::validate_segment_rgb32(int n) {
    if (segment_rgb32 != nullptr || segment_rgba == nullptr || n <= 0) return;
    segment_rgb32 = derive_colors<PX_RGBA, PX_RGB32>(segment_rgba, n, segment_color_count, pack);
    flags |= PX_OWN_SEGMENT_RGB32;
}

PX_Vector* PX_Segment_Set_Data::generate_segment_normals(int stride) {
    if (segment_normals != nullptr || vertex_normals == nullptr) return segment_normals;
    if (connectivity == nullptr) set_natural_connectivity(stride);
    if (connectivity == nullptr || connectivity_length <= 0) return nullptr;

    // First walk: check every index and find the largest primitive number.
    int largest = -1;
    bool const well_formed = walk_strips(connectivity, connectivity_length, stride, count, [&](int, int, int, int p) {
        largest = std::max(largest, p);
        return true;
    });
    if (!well_formed) return nullptr;

    long long n;
    if (natural)
        n = std::max(1, stride == 2 ? count - 2 : count - 1);
    else if (segment_color_count != 0)
        n = segment_color_count;
    else
        n = static_cast<long long>(largest) + 1;
    if (largest >= n) return nullptr;  // a primitive number beyond the segments

    PX_Vector* normals = allocate<PX_Vector>(n);
    PX_Vector const* const vn = vertex_normals;
    walk_strips(connectivity, connectivity_length, stride, count, [&](int a, int b, int v, int p) {
        normals[p] = stride == 2 ? triangle_normal(*this, vn, a, b, v) : edge_normal(*this, vn, a, v);
        return true;
    });
    segment_normals = normals;
    segment_normal_count = static_cast<int32_t>(n);
    flags |= PX_OWN_SEGMENT_NORMALS;
    return segment_normals;
}

// ---------------------------------------------------------------------------
// PX_Complex_Segment_Set_Data

PX_Complex_Segment_Set_Data::PX_Complex_Segment_Set_Data(int n, PX_Point const* source, bool copy)
    : PX_Segment_Set_Data(n, source, copy) {}

PX_Complex_Segment_Set_Data::PX_Complex_Segment_Set_Data(int n, PX_Point_D const* source, bool copy)
    : PX_Segment_Set_Data(n, source, copy) {}

PX_Complex_Segment_Set_Data::~PX_Complex_Segment_Set_Data() {
    release(segment_lengths, flags, PX_OWN_SEGMENT_LENGTHS);
    release(vertex_color_indices, flags, PX_OWN_VERTEX_COLOR_INDICES);
    release(vertex_normal_indices, flags, PX_OWN_VERTEX_NORMAL_INDICES);
    release(vertex_parameter_indices, flags, PX_OWN_VERTEX_PARAMETER_INDICES);
    release(segment_color_indices, flags, PX_OWN_SEGMENT_COLOR_INDICES);
    release(segment_normal_indices, flags, PX_OWN_SEGMENT_NORMAL_INDICES);
    release(materials, flags, PX_OWN_MATERIALS);
    release(material_indices, flags, PX_OWN_MATERIAL_INDICES);
}

PX_Complex_Segment_Set_Data* PX_Complex_Segment_Set_Data::copy() const {
    auto* result = new PX_Complex_Segment_Set_Data(static_cast<PX_Point_Set_Data const&>(*this));
    try {
        PX_Complex_Segment_Set_Data& c = *result;
        if (vertex_rgba != nullptr) c.set_vertex_colors(vertex_color_count, vertex_rgba, true);
        if (vertex_rgb32 != nullptr) c.set_vertex_colors(vertex_color_count, vertex_rgb32, true);
        if (vertex_normals != nullptr) c.set_vertex_normals(vertex_normal_count, vertex_normals, true);
        if (vertex_parameters != nullptr)
            c.set_vertex_parameters(vertex_parameter_count, vertex_parameters, parameter_width, true);
        c.copy_segment_attributes(*this);
        if (material_count > 0 || materials != nullptr) c.set_materials(material_count, materials, true);
        if (segment_count != 0 && !natural) c.set_indices(segment_count, segment_lengths, connectivity, true);
        int const length = connectivity_length;
        if (vertex_color_indices != nullptr)
            c.set_index_list(c.vertex_color_indices, PX_OWN_VERTEX_COLOR_INDICES, length, vertex_color_indices, true);
        if (vertex_normal_indices != nullptr)
            c.set_index_list(c.vertex_normal_indices, PX_OWN_VERTEX_NORMAL_INDICES, length, vertex_normal_indices,
                             true);
        if (vertex_parameter_indices != nullptr)
            c.set_index_list(c.vertex_parameter_indices, PX_OWN_VERTEX_PARAMETER_INDICES, length,
                             vertex_parameter_indices, true);
        if (segment_color_indices != nullptr)
            c.set_index_list(c.segment_color_indices, PX_OWN_SEGMENT_COLOR_INDICES, length, segment_color_indices,
                             true);
        if (segment_normal_indices != nullptr)
            c.set_index_list(c.segment_normal_indices, PX_OWN_SEGMENT_NORMAL_INDICES, length,
                             segment_normal_indices, true);
        if (material_indices != nullptr)
            c.set_index_list(c.material_indices, PX_OWN_MATERIAL_INDICES, segment_count, material_indices, true);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

void PX_Complex_Segment_Set_Data::set_vertex_colors(int n, PX_RGBA const* colors, bool copy) {
    vertex_color_count = non_negative(n);
    store(vertex_rgba, flags, PX_OWN_VERTEX_RGBA, colors, vertex_color_count,
          vertex_color_count > 0 && (copy || colors == nullptr));
    drop_owned(vertex_rgb32, flags, PX_OWN_VERTEX_RGB32);
    changed();
}

void PX_Complex_Segment_Set_Data::set_vertex_colors(int n, PX_RGB32 const* colors, bool copy) {
    vertex_color_count = non_negative(n);
    store(vertex_rgb32, flags, PX_OWN_VERTEX_RGB32, colors, vertex_color_count,
          vertex_color_count > 0 && (copy || colors == nullptr));
    drop_owned(vertex_rgba, flags, PX_OWN_VERTEX_RGBA);
    changed();
}

void PX_Complex_Segment_Set_Data::set_vertex_normals(int n, PX_Vector const* normals, bool copy) {
    vertex_normal_count = non_negative(n);
    store(vertex_normals, flags, PX_OWN_VERTEX_NORMALS, normals, vertex_normal_count,
          vertex_normal_count > 0 && (copy || normals == nullptr));
    changed();
}

void PX_Complex_Segment_Set_Data::set_vertex_parameters(int n, PX_Parameter const* parameters, int width,
                                                         bool copy) {
    parameter_width = non_negative(width);
    vertex_parameter_count = non_negative(n);
    long long const entries = static_cast<long long>(vertex_parameter_count) * parameter_width;
    store(vertex_parameters, flags, PX_OWN_VERTEX_PARAMETERS, parameters, entries,
          vertex_parameter_count > 0 && (copy || parameters == nullptr));
    changed();
}

void PX_Complex_Segment_Set_Data::set_materials(int n, PX_Material const* given, bool copy) {
    release(materials, flags, PX_OWN_MATERIALS);
    material_count = non_negative(n);
    if (material_count > 0 && copy) {
        materials = duplicate(given, material_count);
        flags |= PX_OWN_MATERIALS;
    } else {
        materials = const_cast<PX_Material*>(given);
    }
    changed();
}

void PX_Complex_Segment_Set_Data::set_indices(int n, int const* lengths, int const* indices, bool copy) {
    natural = false;
    free_connectivity();
    release(segment_lengths, flags, PX_OWN_SEGMENT_LENGTHS);
    max_segment_length = 0;
    segment_count = 0;
    changed();
    if (n < 1 || lengths == nullptr) return;

    long long total = 0;
    int largest = 0;
    for (int j = 0; j < n; ++j) {
        if (lengths[j] < 0) return;  // refused: a segment cannot have fewer than no vertices
        total += lengths[j];
        largest = std::max(largest, lengths[j]);
    }
    if (total > INT_MAX) throw std::bad_array_new_length();

    segment_count = n;
    max_segment_length = largest;
    connectivity_length = static_cast<int32_t>(total);
    if (total < 1 || (indices != nullptr && !copy)) {
        connectivity = const_cast<int32_t*>(indices);
        segment_lengths = const_cast<int32_t*>(lengths);
        return;
    }
    connectivity = duplicate(indices, total);
    flags |= PX_OWN_CONNECTIVITY;
    segment_lengths = duplicate(lengths, n);
    flags |= PX_OWN_SEGMENT_LENGTHS;
}

void PX_Complex_Segment_Set_Data::set_index_list(int32_t*& field, uint32_t bit, int length, int const* indices,
                                                 bool copy) {
    store(field, flags, bit, indices, non_negative(length), copy);
    changed();
}

void PX_Complex_Segment_Set_Data::set_vertex_color_indices(int const* indices, bool copy) {
    set_index_list(vertex_color_indices, PX_OWN_VERTEX_COLOR_INDICES, connectivity_length, indices, copy);
}
void PX_Complex_Segment_Set_Data::set_vertex_normal_indices(int const* indices, bool copy) {
    set_index_list(vertex_normal_indices, PX_OWN_VERTEX_NORMAL_INDICES, connectivity_length, indices, copy);
}
void PX_Complex_Segment_Set_Data::set_vertex_parameter_indices(int const* indices, bool copy) {
    set_index_list(vertex_parameter_indices, PX_OWN_VERTEX_PARAMETER_INDICES, connectivity_length, indices, copy);
}
void PX_Complex_Segment_Set_Data::set_segment_color_indices(int const* indices, bool copy) {
    set_index_list(segment_color_indices, PX_OWN_SEGMENT_COLOR_INDICES, connectivity_length, indices, copy);
}
void PX_Complex_Segment_Set_Data::set_segment_normal_indices(int const* indices, bool copy) {
    set_index_list(segment_normal_indices, PX_OWN_SEGMENT_NORMAL_INDICES, connectivity_length, indices, copy);
}
void PX_Complex_Segment_Set_Data::set_material_indices(int const* indices, bool copy) {
    set_index_list(material_indices, PX_OWN_MATERIAL_INDICES, segment_count, indices, copy);
}

void PX_Complex_Segment_Set_Data::set_natural_connectivity() {
    natural = true;
    segment_count = 1;
    free_connectivity();
    release(segment_lengths, flags, PX_OWN_SEGMENT_LENGTHS);
    int const n = count;
    int32_t* list = allocate<int32_t>(n);
    for (int i = 0; i < n; ++i) list[i] = i;
    connectivity = list;
    connectivity_length = n;
    flags |= PX_OWN_CONNECTIVITY;
    segment_lengths = allocate<int32_t>(1);
    segment_lengths[0] = n;
    flags |= PX_OWN_SEGMENT_LENGTHS;
    max_segment_length = n;
}

int32_t* PX_Complex_Segment_Set_Data::generate_segment_normal_indices() {
    release(segment_normal_indices, flags, PX_OWN_SEGMENT_NORMAL_INDICES);
    int32_t* list = allocate<int32_t>(connectivity_length);
    for (int i = 0; i < connectivity_length; ++i) list[i] = i;
    segment_normal_indices = list;
    flags |= PX_OWN_SEGMENT_NORMAL_INDICES;
    return segment_normal_indices;
}

PX_Vector* PX_Complex_Segment_Set_Data::generate_segment_normals(int stride) {
    if (segment_normals != nullptr || vertex_normals == nullptr) return segment_normals;
    if (connectivity == nullptr) set_natural_connectivity();
    int const length = connectivity_length;
    if (connectivity == nullptr || length <= 0) return nullptr;
    if (segment_count > 0 && segment_lengths == nullptr) return nullptr;

    // Check the segments against the list, the points, the vertex normals and
    // the normal indices before anything is written.
    int const vertices = std::min(count, vertex_normal_count);
    int const first_used = stride == 2 ? 2 : 1;
    long long pos = 0;
    for (int j = 0; j < segment_count; ++j) {
        int const l = segment_lengths[j];
        if (l < 0 || pos + l > length) return nullptr;
        for (int t = 0; t < l; ++t) {
            int const v = connectivity[pos + t];
            if (v < 0 || v >= vertices) return nullptr;
            if (t >= first_used && segment_normal_indices != nullptr) {
                int const ni = segment_normal_indices[pos + t];
                if (ni < 0 || ni >= length) return nullptr;
            }
        }
        pos += l;
    }

    if (segment_normal_indices == nullptr) generate_segment_normal_indices();
    PX_Vector* normals = allocate<PX_Vector>(length);
    PX_Vector const* const vn = vertex_normals;
    pos = 0;
    for (int j = 0; j < segment_count; ++j) {
        int const l = segment_lengths[j];
        int32_t const* v = connectivity + pos;
        int32_t const* ni = segment_normal_indices + pos;
        if (stride == 2) {
            for (int t = 2; t < l; ++t) normals[ni[t]] = triangle_normal(*this, vn, v[t - 2], v[t - 1], v[t]);
        } else {
            for (int t = 1; t < l; ++t) normals[ni[t]] = edge_normal(*this, vn, v[t - 1], v[t]);
        }
        pos += l;
    }
    segment_normals = normals;
    segment_normal_count = length;
    flags |= PX_OWN_SEGMENT_NORMALS;
    return segment_normals;
}

// ---------------------------------------------------------------------------
// Handles

PX_Point_Set::PX_Point_Set(int count, PX_Point const* points, bool copy)
    : m_body(new PX_Point_Set_Data(count, points, copy)) {}
PX_Point_Set::PX_Point_Set(int count, PX_Point_D const* points, bool copy)
    : m_body(new PX_Point_Set_Data(count, points, copy)) {}

PX_Vertex_Set::PX_Vertex_Set(int count, PX_Point const* points, bool copy)
    : PX_Point_Set(new PX_Vertex_Set_Data(count, points, copy)) {}
PX_Vertex_Set::PX_Vertex_Set(int count, PX_Point_D const* points, bool copy)
    : PX_Point_Set(new PX_Vertex_Set_Data(count, points, copy)) {}

PX_Segment_Set::PX_Segment_Set(int count, PX_Point const* points, bool copy)
    : PX_Vertex_Set(new PX_Segment_Set_Data(count, points, copy)) {}
PX_Segment_Set::PX_Segment_Set(int count, PX_Point_D const* points, bool copy)
    : PX_Vertex_Set(new PX_Segment_Set_Data(count, points, copy)) {}

PX_Complex_Segment_Set::PX_Complex_Segment_Set(int count, PX_Point const* points, bool copy)
    : PX_Segment_Set(new PX_Complex_Segment_Set_Data(count, points, copy)) {}
PX_Complex_Segment_Set::PX_Complex_Segment_Set(int count, PX_Point_D const* points, bool copy)
    : PX_Segment_Set(new PX_Complex_Segment_Set_Data(count, points, copy)) {}
