#pragma once
// Scene records of the hidden-line renderer: recorded segments with their
// visible range and hidden gaps, occluding triangles with their planes,
// markers, and the triangle quadtree that finds the occluders of a segment, a
// point or another triangle. All coordinates are device coordinates; larger z
// is farther from the viewer.

#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class EdgeCull_Renderer;
class EdgeCull_TNode;

// Plane of a triangle: unit normal (a, b, c) with c > 0 and d, in double.
class EdgeCull_Plane {
public:
    EdgeCull_Plane() = default;
    EdgeCull_Plane(PX_Point const& p0, PX_Point const& p1, PX_Point const& p2);
    // a x + b y + c z + d as a float, 0 unless its magnitude exceeds tolerance.
    float compute_w(float tolerance, PX_Point const& p) const;

    double a = 0, b = 0, c = 0, d = 0;
};

class EdgeCull_Triangle {
public:
    // p0, p1, p2 must already run counterclockwise (positive 2D cross product).
    EdgeCull_Triangle(EdgeCull_Renderer* renderer, PX_Rendition const* rendition, EdgeCull_Triangle*& head, int id,
                      PX_Point const& p0, PX_Point const& p1, PX_Point const& p2, PX_RGB32 intersection_color);
    // Whether q lies inside the triangle in x and y (edges included).
    bool contains(PX_Point const& q) const;
    // Hidden: behind the plane (beyond the tolerance) and inside in x and y.
    bool triangle_obscures_pt(float wzero, PX_Point const& q) const;

    int id;
    PX_Rendition rendition;
    PX_Point p0, p1, p2;
    EdgeCull_Plane plane;
    EdgeCull_Triangle* next;
    PX_RGB32 intersection_color;
};

class EdgeCull_Marker {
public:
    EdgeCull_Marker(EdgeCull_Marker*& head, PX_Rendition const* rendition, PX_Point const* position);
    // Not hidden by any triangle of the tree.
    bool visible(float wzero, EdgeCull_TNode* root) const;

    PX_Point position;
    PX_Rendition rendition;
    EdgeCull_Marker* next;
};

// A hidden gap [start, end] of a segment's parameter range.
struct EdgeCull_Fragment {
    double start, end;
    EdgeCull_Fragment* prev;
    EdgeCull_Fragment* next;
};

class EdgeCull_Line {
public:
    EdgeCull_Line(EdgeCull_Line*& head, EdgeCull_Line*& tail, int id, PX_Rendition const* rendition,
                  PX_RGB32 hidden_color, PX_Point const* points, float r0, float r1);
    EdgeCull_Line(EdgeCull_Line*& head, EdgeCull_Line*& tail, int id, PX_Rendition const* rendition,
                  PX_RGB32 hidden_color, PX_Point const* points, float r0, float r1, PX_Point_D const* points_d);
    ~EdgeCull_Line();
    EdgeCull_Line(EdgeCull_Line const&) = delete;
    EdgeCull_Line& operator=(EdgeCull_Line const&) = delete;

    bool invisible() const { return a0 == 1.0 && a1 == 1.0; }
    // Point at parameter s: in float for the visibility tests, in double then
    // float for drawing, and in double precision.
    PX_Point point_at(double s) const;
    PX_Point draw_point_at(double s) const;
    PX_Point_D point_d_at(double s) const;

    // Visibility against one triangle (true when the segment is now invisible).
    bool triangle_obscures_line(float wzero, EdgeCull_Triangle* triangle);
    void compute_endpt_w(float wzero, EdgeCull_Plane const* plane, float* w0, float* w1) const;
    void triangle_clip_line(float wzero, EdgeCull_Triangle* triangle, float w0, float w1);
    bool clip_edge(PX_Point const* e0, PX_Point const* e1, double* t) const;
    double find_first_intersection(EdgeCull_Triangle const* triangle, double lo, double hi) const;
    void find_2_or_0_intersections(float wzero, EdgeCull_Triangle const* triangle, double* s, double* e) const;

    // Range edits.
    void trim_start(double t);
    void trim_end(double t);
    void trim_middle(double s, double e);
    void update_a0_minmax();
    void update_a1_minmax();
    void make_invisible();

    bool is_valid() const;
    bool nonintersecting(double s, double e) const;
    void congeal_prev(EdgeCull_Fragment* f);
    void congeal_next(EdgeCull_Fragment* f);

    int id;
    PX_Point start, end;
    PX_Point_D start_d, end_d;
    PX_Point delta;
    float x_min, x_max, y_min, y_max, z_max;
    double a0, a1, t0, t1;
    double tolerance;
    EdgeCull_Fragment* fragments = nullptr;       // head
    EdgeCull_Fragment* fragments_tail = nullptr;  // tail
    EdgeCull_Line* next = nullptr;
    PX_RGB32 hidden_color;
    PX_Rendition rendition;

private:
    void init(EdgeCull_Line*& head, EdgeCull_Line*& tail, PX_Point const* points, float r0, float r1,
              PX_Point_D const* points_d);
    EdgeCull_Fragment* insert_fragment(EdgeCull_Fragment* before, double s, double e);
    void remove_fragment(EdgeCull_Fragment* f);
};

// ---- Quadtree ---------------------------------------------------------------

class EdgeCull_TLink {
public:
    EdgeCull_TLink();  // the sentinel
    explicit EdgeCull_TLink(EdgeCull_Triangle* triangle);

    float x_min, x_max, y_min, y_max, z_min, z_max;
    EdgeCull_Triangle* triangle;
    EdgeCull_TLink* next;
};

class EdgeCull_TNode {
public:
    EdgeCull_TNode(float x_min, float x_max, float y_min, float y_max, EdgeCull_TNode* parent);
    ~EdgeCull_TNode();  // frees its links (not its children)
    EdgeCull_TNode(EdgeCull_TNode const&) = delete;
    EdgeCull_TNode& operator=(EdgeCull_TNode const&) = delete;

    void split(EdgeCull_TNode* root, float mx, float my);
    void append_link(EdgeCull_TLink* link);
    bool sorted() const;
    void reset_cursor() { cursor = links; }

    // Resumable searches (see the source for the three depth tests).
    EdgeCull_TNode* find_next(float qx_min, float qx_max, float qy_min, float qy_max, float zq_min, float zq_max);
    EdgeCull_TNode* find_next(float qx_min, float qx_max, float qy_min, float qy_max, float z);
    EdgeCull_TNode* find_next(float x, float y, float z);

    float cx, cy;
    float x_min, x_max, y_min, y_max;
    EdgeCull_TNode* first_child = nullptr;
    EdgeCull_TNode* next = nullptr;
    EdgeCull_TNode* parent;
    EdgeCull_TLink* links;
    EdgeCull_TLink* cursor;
};

// Places a link in the tree (at most 6 levels below the root).
void insert_in_qtree(EdgeCull_TLink* link, EdgeCull_TNode* root);
// Frees every node and link of the tree.
void free_qtree(EdgeCull_TNode* root);
