#pragma once
// Polygonal wings: the vertices of an outline (a closed, filled polygon or an
// open line) with the two outline edges meeting there, sorted bottom to top, and
// one upward sweep over two wing sets that decides whether a primitive meets a
// selection region or lies wholly inside it. Only x and y of the points count.
//
// Wings and edges refer to the caller's points by address: an edge ends at a
// wing when its end is the same element of the same array. The points must stay
// in place while wings built from them exist.

#include "pexal/PX_Types.h"

#include <cstdint>

// Set identities: 1 the selection region, 2 the primitive under test. Region
// bits of an edge mask: 1 inside the region, 2 inside the primitive's area.
struct wing {
    wing* next = nullptr;
    PX_Point const* left_point = nullptr;
    PX_Point const* left_other = nullptr;
    bool left_present = false;
    PX_Point const* right_point = nullptr;
    PX_Point const* right_other = nullptr;
    bool right_present = false;
    int32_t kind = 0;  // 0 top, 1 and 2 pass-through, 3 bottom
    int32_t set_id = 0;
    int32_t fill_id = 0;  // set_id for a closed outline, else 0
    bool solid = true;    // false: an open line's two ends lie on this run with a gap
    float gap_from = 0.0f;
    float gap_to = 0.0f;
};

// An outline edge cutting the sweep line. Its mask names the regions covering
// the span to its right: the XOR of the fill ids of the edges at and left of it.
struct region_edge {
    region_edge* next = nullptr;
    region_edge* prev = nullptr;
    bool present = false;
    int32_t set_id = 0;
    int32_t mask = 0;
    PX_Point const* lower = nullptr;
    PX_Point const* upper = nullptr;
};

// A queued meeting of two active edges above the sweep line.
struct crossing {
    crossing* next = nullptr;
    PX_Point point{0.0f, 0.0f, 0.0f};
    region_edge* left_edge = nullptr;
    region_edge* right_edge = nullptr;
};

// Makes the sorted wings of count points into a new array stored at out and
// returns its length; a count below 1 or null points make none (out null).
int create_wings(int count, PX_Point const* points, bool closed, int set_id, wing*** out);
void free_wings(int count, wing** wings);
// Sweep order: lower y first, then smaller x, then smaller kind.
bool wing_a_preceeds_b(wing const* a, wing const* b);
// Sorts first..last inclusive; equal wings keep their order.
void sort_wings(wing** first, wing** last);

// Crossing selection (window false): true when the primitive meets the region.
// Window selection: true when the primitive lies inside the region. An empty
// set, or a sweep state found inconsistent, gives false.
bool intersect_wings(int primitive_count, wing** primitive_wings, int region_count, wing** region_wings,
                     bool window);
// True when a and b belong to different sets, are both present and meet at or
// above y_min; otherwise their meeting may be queued.
bool check_edges(region_edge* a, region_edge* b, float y_min, crossing** queue);
bool through_gap(region_edge const* edge, wing const* w);
// 1 when the segments meet (end points count; segments sharing an end point by
// address never do), 0 when not, -1 when parallel and collinear.
int intersect_2d_line_segments(PX_Point const* p1, PX_Point const* p2, PX_Point const* p3, PX_Point const* p4,
                               PX_Point* out);
// Deletes a chain of edges (linked by next) and a chain of crossings.
void cleanup(region_edge* edges, crossing* crossings);
