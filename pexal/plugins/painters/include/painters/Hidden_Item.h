#pragma once
// Hidden items of the painter: primitives captured in device coordinates with
// their box, plane, rendition and per-vertex attributes, waiting to be drawn
// far to near at update. Also the cutting of items by planes, the depth
// ordering of a list of items and the tiles of the update area.

#include "pexal/PX_Plane.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Types.h"

#include <cstdint>

// Attribute flags of an Interpolated_Info.
enum : uint16_t {
    Hidden_Single_Color = 1,
    Hidden_Colors = 2,
    Hidden_Normals = 4,
    Hidden_Parameters = 8,
    Hidden_Ws = 16,
};

// Per-vertex attributes of a triangle or line (only the flagged arrays exist).
class Interpolated_Info {
public:
    Interpolated_Info() = default;
    Interpolated_Info(Interpolated_Info const& other, int vertices);  // deep copy
    Interpolated_Info& operator=(Interpolated_Info const&) = delete;
    ~Interpolated_Info();

    PX_RGB32* colors = nullptr;
    PX_Vector* normals = nullptr;
    PX_Parameter* parameters = nullptr;
    float* ws = nullptr;
    PX_Point* positions = nullptr;  // never filled by capture
    int width = 1;
    uint16_t flags = 0;
};

// The text of a text item: a narrow or a wide copy, and the character count.
struct Hidden_Text {
    char* narrow = nullptr;
    wchar_t* wide = nullptr;
    int count = 0;
    ~Hidden_Text();
};

class Hidden_Item {
public:
    enum Kind { Triangle = 0, Line = 1, Marker = 2, Image = 3, Text = 4 };

    Hidden_Item(PX_Rendition const& rendition, int kind, int count);
    ~Hidden_Item();  // frees the kind's record and the points
    Hidden_Item(Hidden_Item const&) = delete;
    Hidden_Item& operator=(Hidden_Item const&) = delete;

    void figure_bounding_box();

    Hidden_Item* next = nullptr;
    float x_min = 0, y_min = 0, z_min = 0, x_max = 0, y_max = 0, z_max = 0;
    // Depth tree.
    Hidden_Item* left = nullptr;
    Hidden_Item* right = nullptr;
    Hidden_Item* parent = nullptr;
    // Sort ring.
    Hidden_Item* follows = nullptr;
    Hidden_Item* prev = nullptr;
    int followers = 0;
    PX_Plane plane{0, 0, 1, 0};
    PX_Rendition rendition;
    PX_Point* points = nullptr;
    int count = 0;
    // The kind-specific record: one of these at most.
    Interpolated_Info* info = nullptr;
    PX_Shared_Image* image = nullptr;
    Hidden_Text* text = nullptr;
    int kind;

private:
    PX_Point m_inline_points[3];  // the points of triangles, lines and texts
};

class Painter;

// ---- Capture (see Painter.cpp for the actions) ----
void store_generic_triangle(Painter* painter, PX_Rendition const& rendition, PX_Point const points[3],
                            Interpolated_Info* info);
void store_generic_line(Painter* painter, PX_Rendition const& rendition, PX_Point const points[2],
                        Interpolated_Info* info);
void store_generic_marker(Painter* painter, PX_Rendition const& rendition, PX_Point const& point);
void store_generic_image(Painter* painter, PX_Rendition const& rendition, PX_Point const& start, PX_Point const& end,
                         PX_Shared_Image const& image);
void store_generic_text(Painter* painter, PX_Rendition const& rendition, PX_Point const& position,
                        char const* narrow, wchar_t const* wide, int count);
// Plane of a triangle: unit normal (p1 - p0) x (p2 - p1) turned so that c >= 0
// (a zero normal for a degenerate triangle), through p0.
PX_Plane hidden_triangle_plane(PX_Point const p[3]);
// Displaces a triangle in depth by its rendition's face displacement (apply
// false removes it again).
void bias_z(Hidden_Item* item, bool apply);
// Frees a list of items linked by next, with everything they own.
void free_hidden_list(Hidden_Item* head);
// A deep copy without links or marks.
Hidden_Item* copy_hidden_item(Hidden_Item const* item);

// ---- Cutting ----
struct Expanded_Point {
    float x = 0, y = 0, z = 0;
    PX_RGB32 color;
    float normal[3] = {0, 0, 1};
    PX_Parameter* parameters = nullptr;  // owned
    int width = 1;
    float w = 1;
    uint16_t flags = 0;

    Expanded_Point() = default;
    Expanded_Point(Expanded_Point const&) = delete;
    Expanded_Point& operator=(Expanded_Point const&) = delete;
    ~Expanded_Point() { delete[] parameters; }
};

bool cut_hidden_by_plane(Hidden_Item* item, PX_Plane const* plane);
void expand_point(Hidden_Item const* item, int index, Expanded_Point* out);
void interpolate_xpoint(PX_Rendition const& rendition, PX_Plane const* plane, Expanded_Point const* from,
                        Expanded_Point const* to, Expanded_Point* out);
void store_hidden_triangle(Hidden_Item* item, bool in_place, Expanded_Point const& a, Expanded_Point const& b,
                           Expanded_Point const& c);
void store_hidden_line(Hidden_Item* item, bool in_place, Expanded_Point const& a, Expanded_Point const& b);

// ---- Depth ordering ----
int all_in_back_of_plane(Hidden_Item* a, Hidden_Item* b);
int compare_points_with_plane(Hidden_Item const* a, Hidden_Item const* b);
bool projections_overlap(Hidden_Item const* a, Hidden_Item const* b);
bool fuzz_check(float num, float den, int p, int q, Hidden_Item const* owner, PX_Point const& s, PX_Point const& e);
bool point_within_polygon(Hidden_Item const* a, Hidden_Item const* b);
void remove_followers(Hidden_Item* item, Hidden_Item* start);

// ---- Tiles ----
bool worth_chopping_x(int count, Hidden_Item* list, PX_Int_Rectangle const& area);
bool worth_chopping_y(int count, Hidden_Item* list, PX_Int_Rectangle const& area);
