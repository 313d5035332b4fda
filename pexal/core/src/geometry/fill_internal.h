// Row segment lists of the pen fills: per-row sorted lists of disjoint intervals
// filled by scan-converting triangles.
#pragma once

#include "pexal/PX_Types.h"

struct Polygon_DCI_Segment_Node {
    Polygon_DCI_Segment_Node* next;
    int start;
    int end;
};

struct Polygon_DCI_Segment_Data {
    int first_row;
    int row_spacing;
    int row_count;
    Polygon_DCI_Segment_Node** row_heads;  // row_count heads, null for an empty row
    Polygon_DCI_Segment_Node* end_marker;  // shared last node: start = end = INT_MAX
};

// Adds the interval [a, b] of row coordinate r (odd rows stored as [-b, -a]).
void insert_segment(Polygon_DCI_Segment_Data* data, int r, int a, int b);

// Triangle scan converters (triangulation callbacks; user is the segment data):
// rows of y, of x + y and of y - x; the segment coordinate is x.
void fill_2di_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user);
void fill_2di_sl_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user);
void fill_2di_sr_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user);
