#pragma once
// The 3D selector of the `pick3d14` bundle: a device that draws nothing. Every
// 3D primitive drawn through it is transformed into device space with the
// rendition's object-to-projected matrix, broken into dots, segments,
// triangles and polygons, clipped at the eye plane and tested against the
// selection region of the last setup: a window (crossing or window selection,
// optionally limited in depth), a polygon (crossing or window) or a fence.
// Each hit, and on request each miss, is reported at once through the
// caller's callback, which may stop the testing of the current primitive.

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Polygon.h"
#include "pexal/PX_RenderBuffer.h"

#include <cstdint>
#include <vector>

#define PICK3D14_EXPORT __attribute__((visibility("default")))

struct Selection3DHitData;

// The setup record, copied as one block: its layout is shared with the caller.
struct Selection3DSetupData {
    double x_min, x_max, y_min, y_max;
    double z_min, z_max;
    void* user_data;
    bool (*callback)(void* user_data, Selection3DHitData* hit);  // true: stop this primitive
    PX_Point_D const* polygon_points;
    int32_t polygon_count;
    int32_t mode;  // 1 Crossing, 2 Window, 3 CPoly, 4 WPoly, 5 Fence
    bool find_all;
    bool report_misses;
    bool use_z_min;
    bool use_z_max;
    bool keep_state;
    bool skip_meshes;
};

// The record every report hands to the callback.
struct Selection3DHitData {
    PX_Point_D point;
    void* user_data;
    PX_Point_D const* points;  // the piece most recently handed to a test
    int32_t index;             // progress within the current primitive
    int32_t kind;              // 0 line or point primitive, 2 face primitive
    int32_t count;             // points of the piece
    bool miss;
};

class Select3dRenderer : public PX_Device_Data {
public:
    typedef bool (Select3dRenderer::*Piece_Test)(PX_Point_D const* points, bool clipped);
    typedef bool (Select3dRenderer::*Poly_Test)(int count, PX_Point_D const* points, bool clipped);

    Select3dRenderer();
    ~Select3dRenderer() override;

    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    void Setup3D(Selection3DSetupData* data);
    void makeContourSet();
    bool doInside();
    bool doOutside();

    // Primitive capture.
    void draw_3d_polyline(PX_Rendition const* rendition, PX_Polyline const* primitive);
    void draw_3d_linestrip(PX_Rendition const* rendition, PX_Linestrip const* primitive);
    void draw_3d_polymarker(PX_Rendition const* rendition, PX_Polymarker const* primitive);
    void draw_3d_polygon(PX_Rendition const* rendition, PX_Polygon const* primitive);
    void draw_3d_polytriangle(PX_Rendition const* rendition, PX_Polytriangle const* primitive);
    void draw_3d_tristrip(PX_Rendition const* rendition, PX_Tristrip const* primitive);
    void draw_3d_shell(PX_Rendition const* rendition, PX_Shell const* primitive);
    void draw_3d_renderbuffer(PX_Rendition const* rendition, PX_RenderBuffer const* primitive);

    // Eye-plane clipping; each returns true to stop.
    bool vecWithEyeClip(PX_Point_D const* points, float const* ws, float near_limit);
    bool triWithEyeClip(PX_Point_D const* points, float const* ws, float near_limit);
    bool polyWithEyeClip(PX_Rendition const* rendition, int count, PX_Point_D const* points);

    // Mode 1 and 2 tests.
    bool processDotCrossing(PX_Point_D const* p, bool clipped);
    bool processVecCrossing(PX_Point_D const* p, bool clipped);
    bool processTriCrossing(PX_Point_D const* p, bool clipped);
    bool processPolyCrossing(int count, PX_Point_D const* p, bool clipped);
    bool processDotCrossingZ(PX_Point_D const* p, bool clipped);
    bool processVecCrossingZ(PX_Point_D const* p, bool clipped);
    bool processTriCrossingZ(PX_Point_D const* p, bool clipped);
    bool processPolyCrossingZ(int count, PX_Point_D const* p, bool clipped);
    bool processDotWindow(PX_Point_D const* p, bool clipped);
    bool processVecWindow(PX_Point_D const* p, bool clipped);
    bool processTriWindow(PX_Point_D const* p, bool clipped);
    bool processPolyWindow(int count, PX_Point_D const* p, bool clipped);
    // Mode 3, 4 and 5 tests.
    bool processDotCPoly(PX_Point_D const* p, bool clipped);
    bool processVecCPoly(PX_Point_D const* p, bool clipped);
    bool processTriCPoly(PX_Point_D const* p, bool clipped);
    bool processPolyCPoly(int count, PX_Point_D const* p, bool clipped);
    bool processDotWPoly(PX_Point_D const* p, bool clipped);
    bool processVecWPoly(PX_Point_D const* p, bool clipped);
    bool processTriWPoly(PX_Point_D const* p, bool clipped);
    bool processPolyWPoly(int count, PX_Point_D const* p, bool clipped);
    bool processDotFence(PX_Point_D const* p, bool clipped);
    bool processVecFence(PX_Point_D const* p, bool clipped);
    bool processTriFence(PX_Point_D const* p, bool clipped);
    bool processPolyFence(int count, PX_Point_D const* p, bool clipped);
    // Before any mode is chosen: test nothing.
    bool processNothing(PX_Point_D const* p, bool clipped);
    bool processPolyNothing(int count, PX_Point_D const* p, bool clipped);

    // Shared geometry; on true each writes the meeting point into hit.point.
    bool intersectsWith(PX_Point_D const& p1, PX_Point_D const& p2, PX_Point_D const& q1, PX_Point_D const& q2);
    bool point_in_triangle(PX_Point_D const& t, PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c);
    bool triCrossing(PX_Point_D const* points);
    bool triCrossingRight(PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c);
    bool triCrossingBottomTop(PX_Point_D const& a, PX_Point_D const& b, PX_Point_D const& c);
    bool processClippedPoly(int count, PX_Point_D const* points);

    Selection3DSetupData setup{};
    PX_Contour_Set* contour_set = nullptr;
    double polygon_box[4] = {0, 0, 0, 0};  // x_min, x_max, y_min, y_max
    // Written by the caller through "Selection Get this"; the selector clears it.
    void const* resume_geometry = nullptr;
    void const* current_geometry = nullptr;
    Selection3DHitData hit{};
    Piece_Test dot_test;
    Piece_Test vec_test;
    Piece_Test tri_test;
    Poly_Test poly_test;
    bool is_set_up = false;

private:
    bool report_hit(PX_Point_D const& p);
    bool report_hit();
    bool report_miss();
    bool call_back();
    // The resume step; false when the primitive is skipped, else s is the start.
    bool begin(void const* primitive, int kind, int& s);
    // One piece through the current test, NaN points being misses.
    bool dot_piece(PX_Point_D const& p, float w, float near_limit);
    bool segment_piece(PX_Point_D const& a, float wa, PX_Point_D const& b, float wb, float near_limit);
    bool triangle_piece(PX_Point_D const* p, float const* w, float near_limit);
    bool polygon_inside(PX_Point_D const& p) const;
    bool box_overlaps(int count, PX_Point_D const* p) const;
    bool box_holds(int count, PX_Point_D const* p) const;
    bool any_polygon_edge_meets(int count, PX_Point_D const* p, bool closing_pairs_for_triangle);
    bool fence_dot(PX_Point_D const& p);

    PX_Point_D m_piece[3];
    std::vector<PX_Point_D> m_work;
    std::vector<PX_Point_D> m_cut;
};

extern "C" PICK3D14_EXPORT PX_Renderer_Data* PV_Selector();
extern "C" PICK3D14_EXPORT void Selection3DSetup(Select3dRenderer* selector, Selection3DSetupData* data);
PICK3D14_EXPORT bool select3d_draw_3d_renderbuffer(Select3dRenderer* selector, PX_Rendition const* rendition,
                                                    PX_RenderBuffer* buffer);
// Cuts a closed polygon at z = plane, keeping the part at or above it
// (keep_above) or at or below it. out must hold 2 * count points.
void cut_poly_to_zplane(double plane, bool keep_above, int count, PX_Point_D const* in, int* out_count,
                        PX_Point_D* out);
