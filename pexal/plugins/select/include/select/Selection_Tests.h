#pragma once
// Hit tests shared by the two-dimensional selector and the area selector: the
// distance of a point to polylines and triangle strips (proximity picking), and
// the depth of the part of a polyline or strip inside a rectangle (window and
// crossing picking), plus the recording bracket both selectors follow.
//
// Every function returns select_no_hit (1e30) when nothing was hit.

#include "pexal/PX_Selector.h"
#include "pexal/PX_Types.h"

inline constexpr float select_no_hit = 1e30f;

// Smallest distance from s to the polyline among segments within r; each
// segment found tightens the threshold. Fewer than 2 points never hit.
float prox_test_polyline(PX_Point const& s, float r, int count, PX_Point const* points);
// 0 when s lies inside a triangle of the strip, else the smallest distance
// within r to an edge of the strip (including each triangle's third edge).
float prox_test_polytriangle(PX_Point const& s, float r, int count, PX_Point const* points);
// Whether p lies inside the triangle of the three points at triangle (x and y):
// the edge from the first to the third point is outside, the other two inside.
bool point_in_triangle(PX_Point const& p, PX_Point const* triangle);

// Smallest z of the polyline's part inside the rectangle (bounds inclusive).
// With partial false the polyline must lie wholly inside.
float area_test_polyline(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial);
// The smaller z at the two ends of the part of segment p-q inside the rectangle.
// A part that begins in the segment's last hundredth is measured from q.
float select_clipped_polyline(PX_Int_Rectangle const& area, PX_Point const* p, PX_Point const* q, bool swapped);
// area_test_polyline for a triangle strip; in crossing selection a rectangle
// lying inside a triangle hits with the plane depth at its corners.
float area_test_polytriangle(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial);

// Window (partial false) polygon test: the smallest z when every point lies in
// the rectangle; crossing: the rectangle's lower left corner inside the filled
// polygon gives |z| of the first point, else the outline with its closing edge.
float area_test_polygon(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial);

// Rounds a device coordinate to the nearest integer (halves away from zero for
// non-negative values), saturating at the int range; NaN gives INT_MIN, which
// lies outside every rectangle of interest.
int32_t select_round(float v);

// The recording bracket of one selector action. Without a callback the
// outermost bracket makes one primitive of the selector base that keeps its
// smallest value; with a callback every hit calls it and nothing is recorded.
class Selection_Bracket {
public:
    typedef void (*Callback)(void*);

    Selection_Bracket(PX_Selector_Data* selector, Callback callback, void* data)
        : m_selector(selector), m_callback(callback), m_data(data)
    {
        if (m_callback == nullptr)
            m_selector->begin_primitive();
    }
    explicit Selection_Bracket(PX_Selector_Data* selector) : Selection_Bracket(selector, nullptr, nullptr) {}
    Selection_Bracket(Selection_Bracket const&) = delete;
    Selection_Bracket& operator=(Selection_Bracket const&) = delete;
    ~Selection_Bracket()
    {
        if (m_callback == nullptr)
            m_selector->end_primitive();
    }

    void hit(float value)
    {
        if (m_callback != nullptr) {
            m_callback(m_data);
            return;
        }
        if (!m_selector->hit || !(value > m_selector->proximity)) {
            m_selector->proximity = value;
            m_selector->hit = true;
        }
    }
    void miss()
    {
        if (m_callback == nullptr)
            m_selector->missed = true;
    }
    // A hit when value is below select_no_hit, else a miss.
    void report(float value)
    {
        if (value < select_no_hit)
            hit(value);
        else
            miss();
    }

private:
    PX_Selector_Data* m_selector;
    Callback m_callback;
    void* m_data;
};
