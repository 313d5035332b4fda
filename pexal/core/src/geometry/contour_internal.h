// Working structures of the contour-set algorithms: the per-body processing
// state, the plateau sweep records and the tolerances of both precisions.
#pragma once

#include <cmath>
#include <cstdint>

#include "pexal/PX_Contour_Set.h"

template <class P>
struct Contour_Traits;

template <>
struct Contour_Traits<PX_Point> {
    typedef float T;
    static constexpr float eps = 1e-6f;
    static constexpr double parallel_limit = double(1e-5f);
    static constexpr double upper_limit = 0.9999990000000025;
};

template <>
struct Contour_Traits<PX_Point_D> {
    typedef double T;
    static constexpr double eps = double(1e-12f);
    static constexpr double parallel_limit = 1e-10;
    static constexpr double upper_limit = 0.999999999999;
};

inline double coord(PX_Point const& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
inline double coord(PX_Point_D const& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
template <class P>
inline typename Contour_Traits<P>::T coord_t(P const& p, int axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

template <class P>
inline bool same_point(P const& a, P const& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

template <class P>
struct Vertex_T {
    P* point = nullptr;
    int32_t source = -666;
};

template <class P>
struct Plateau_Side_T {
    Vertex_T<P> end;
    Vertex_T<P> neighbour;
};

template <class P>
struct Plateau_T {
    Plateau_T* next = nullptr;
    Plateau_Side_T<P> first;
    Plateau_Side_T<P> second;
    int32_t type = 0;
    Vertex_T<P> own_vertex;
    P own_point{};
};

template <class P>
struct Edge_Chain_Node_T {
    Vertex_T<P> vertex;
    Edge_Chain_Node_T* next = nullptr;
};

template <class P>
struct Edge_T {
    Edge_T* next = nullptr;
    Edge_T* prev = nullptr;
    Edge_Chain_Node_T<P>* chain = nullptr;
    Vertex_T<P> top;
    Vertex_T<P> bottom;
    int32_t side = 0;

    bool dead() const { return top.point == nullptr; }
    void free_chain() {
        while (chain) {
            Edge_Chain_Node_T<P>* n = chain->next;
            delete chain;
            chain = n;
        }
    }
    ~Edge_T() { free_chain(); }
};

// Base of the processing state kept by a contour-set body.
class PX_Contour_Processing_Info {
public:
    virtual ~PX_Contour_Processing_Info();

    void* user_data = nullptr;
    int32_t axis_u = -1;
    int32_t axis_v = -1;
    int32_t created_count = 0;
    int32_t polygon_limit = 0;
    int32_t rule_a = 0;
    int32_t rule_b = 0;
    int32_t self_crossing = -1;

    // Fixes the axes from a normal (signed comparisons).
    void force_projection(PX_Vector const& normal);
    void set_axes_from_magnitudes(double nx, double ny, double nz);
};

template <class P>
class Processing_Info_T : public PX_Contour_Processing_Info {
public:
    typedef typename Contour_Traits<P>::T T;
    typedef Vertex_T<P> Vertex;
    typedef Plateau_T<P> Plateau;
    typedef Plateau_Side_T<P> Plateau_Side;
    typedef Edge_T<P> Edge;
    typedef Edge_Chain_Node_T<P> Node;
    typedef void (*Triangle_Callback)(P const*, P const*, P const*, PX_Contour_Point_Source const*,
                                      PX_Contour_Point_Source const*, PX_Contour_Point_Source const*, void*);
    typedef void (*Polygon_Callback)(int, P const*, PX_Contour_Point_Source const*, void*);

    Edge* edges = nullptr;
    Plateau* plateaus = nullptr;
    Plateau* created_blocks = nullptr;
    Triangle_Callback triangle_callback = nullptr;
    Polygon_Callback polygon_callback = nullptr;
    P* polygon_points = nullptr;
    int32_t* polygon_sources = nullptr;
    int32_t polygon_last = -1;
    int32_t polygon_capacity = 0;
    bool polygon_recorded = false;

    ~Processing_Info_T() override;

    T u(P const* p) const { return coord_t(*p, axis_u); }
    T v(P const* p) const { return coord_t(*p, axis_v); }

    void determine_projection(int count, P const* points);
    void generate_plateaus(int count, int32_t const* lengths, P* points);
    void check_crossings(Edge* left, Edge* right, T min_left, T min_right);
    void check_buffer();
    void record_polygon_point(Vertex const& vertex);
    // Frees created blocks, remaining plateaus and edges with their chains.
    void end_run();
    // A created point block on created_blocks; its own vertex gets the next source.
    Plateau* new_created_point(P const& point);
};

typedef Processing_Info_T<PX_Point> PX_Contour_Processing_Info_S;
typedef Processing_Info_T<PX_Point_D> PX_Contour_Processing_Info_D;

// Sorts plateau pointers first..last inclusive by (first.end.v, type).
template <class P>
void sort_plateaus(Plateau_T<P>** first, Plateau_T<P>** last, int axis);

// Whether the side lies left of the edge (tie decides near-ties of direction).
template <class P>
bool side_to_left(Edge_T<P> const& edge, Plateau_Side_T<P> const& side, bool tie, Processing_Info_T<P> const* info);

// Cleans contour arrays in place (both precisions).
template <class P>
void cs_cleanup(int count, int* lengths, P* points);

// Vector area (Newell normal) of a closed ring of 3D points.
template <class P>
void ring_normal(P const* points, int n, double& nx, double& ny, double& nz);
