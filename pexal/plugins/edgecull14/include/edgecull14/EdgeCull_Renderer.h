#pragma once
// The hidden-line renderer of the edgecull14 bundle. It records what a picture
// sends down to device level (segments, occluding triangles, markers) and at
// update hides the segment pieces lying behind triangles, optionally adds the
// lines where triangles pass through each other, and draws the visible pieces
// (and on request the hidden ones in a hidden style) through the renderer
// below. Triangles are never drawn; images and dots are dropped.

#include "edgecull14/EdgeCull_Records.h"

#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

// Handles of the eleven options in one option table.
class EdgeCull_Options {
public:
    explicit EdgeCull_Options(PX_Option_Table& table);
    EdgeCull_Options(EdgeCull_Options const&) = delete;
    EdgeCull_Options& operator=(EdgeCull_Options const&) = delete;

    void set_hidden_line_pattern(int pattern);
    void set_hidden_line_color(int r, int g, int b, int a);
    void set_display_hidden_lines(bool on);
    void set_use_face_color_for_intersections(bool on);
    void set_intersection_line_color(int r, int g, int b, int a);
    void set_display_intersections(bool on);
    void set_intersection_line_pattern(int pattern);
    void set_retain_hidden_line_color(bool on);
    void set_halo_gap(int gap);
    void set_wzero_factor(float factor);

    // Current values; a colour option's r, g, b, a packed as a PX_RGB32.
    int hidden_line_pattern_value() const;
    PX_RGB32 hidden_line_color_value() const;
    bool display_hidden_lines_value() const;
    bool use_face_color_value() const;
    PX_RGB32 intersection_line_color_value() const;
    bool display_intersections_value() const;
    int intersection_line_pattern_value() const;
    bool retain_hidden_line_color_value() const;
    int halo_gap_value() const;
    float wzero_factor_value() const;
    bool use_double_precision_value() const;

    PX_Option* hidden_line_pattern;
    PX_Option* hidden_line_color;
    PX_Option* use_face_color_for_intersections;
    PX_Option* intersection_line_color;
    PX_Option* display_hidden_lines;
    PX_Option* display_intersections;
    PX_Option* intersection_line_pattern;
    PX_Option* retain_hidden_line_color;
    PX_Option* halo_gap;
    PX_Option* wzero_factor;
    PX_Option* use_double_precision;
};

class EdgeCull_Renderer : public PX_Renderer_Data {
public:
    explicit EdgeCull_Renderer(PX_Renderer const& next);
    ~EdgeCull_Renderer() override;

    int establish_configuration() override;
    void begin_picture(PX_Document_Info* info) override;
    void end_picture() override;
    void update(PX_Int_Rectangle const& area) override;

    // Frees every record and the quadtree, then empties the lists.
    void clean_up();
    void zero();
    // Re-reads the cached option values from the current table.
    void read_options();

    // Recording (used by the actions and the intersection step).
    void record_line(PX_Rendition const& rendition, PX_Point const* points, float r0, float r1,
                     PX_Point_D const* points_d = nullptr);
    void record_triangle(PX_Rendition const& rendition, PX_Point const& p0, PX_Point const& p1, PX_Point const& p2,
                         PX_RGB32 intersection_color);
    void update_scene_extrema(PX_Point const& p0, PX_Point const& p1, PX_Point const& p2);
    // The hidden colour a segment recorded with the rendition gets.
    PX_RGB32 hidden_color_for(PX_Rendition const& rendition) const;

    // Update steps.
    void preprocess_triangles();
    void process_lines();
    void process_intersections(PX_Rendition& rendition, EdgeCull_Triangle const* t, EdgeCull_TNode* root_node);
    void compute_intersection(PX_Rendition& rendition, EdgeCull_Triangle const* t, EdgeCull_Triangle const* u);
    void display_hidden_lines(PX_Rendition& rendition);
    void display_lines();
    void display_markers();
    bool valid_lines() const { return true; }

    EdgeCull_Options own_options;
    EdgeCull_Options current_options;
    int hidden_line_pattern = 0;
    PX_RGB32 hidden_line_color;
    bool show_hidden_lines = false;
    bool retain_hidden_line_color = false;
    bool use_face_color = false;
    bool show_intersections = false;
    int intersection_line_pattern = 0;
    int halo_gap = 0;
    float wzero_factor = 0;
    bool use_double_precision = false;
    PX_RGB32 intersection_line_color;

    EdgeCull_Line* lines = nullptr;
    EdgeCull_Line* lines_tail = nullptr;
    int line_count = 0;
    EdgeCull_Triangle* triangles = nullptr;
    int triangle_count = 0;
    EdgeCull_Marker* markers = nullptr;
    EdgeCull_TNode* root = nullptr;
    float extrema[6];
    float wzero = 0.1f;

private:
    void draw_piece(int slot, PX_Rendition const& rendition, EdgeCull_Line const& line, double s, double e) const;
};

// The point where p->q crosses a plane with values w0 at p and w1 at q.
void compute_crossing(double const& w0, PX_Point const* p, double const& w1, PX_Point const* q, PX_Point& out);

extern "C" PX_Renderer_Data* PV_Renderer(PX_Renderer const& next);
