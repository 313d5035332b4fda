#pragma once
// The lit and textured face phases of the shell action. The shell frame
// prepares one Shell_Context per call (transformed points, codes, facing
// values, world normals, gather buffers) and one Shell_Face per face (corner
// count and index cursors standing at the face's first corner), puts the
// face's material on its rendition copy and calls one phase per face.
//
// Every buffer a phase fills lives in the call's Shell_Buffers: a built-in
// array of 64 entries (512 parameters) that each buffer replaces by its own
// heap array, once, on its own need, and that the frame's end releases. A
// world normal array the frame did not make is made here on first need; one it
// made is checked once per call, and a normal without a finite direction is
// handed on as the zero vector.

#include "PV_3D_Support.h"
#include "PV_Face_Walk.h"
#include "pexal/PX_Mesh.h"

#include <cstdint>

class PX_Cutting_Plane_Set;

namespace pvmesh {

template <class P>
struct Shell_Buffers {
    pv3d::Scratch<P> points;            // gathered points
    pv3d::Scratch<PX_RGB32> colors;     // gathered colours
    pv3d::Scratch<float> w;             // gathered w values
    pv3d::Scratch<PX_Vector> normals;   // gathered normals
    pv3d::Scratch<P> world;             // gathered world points
    pv3d::Scratch<PX_Parameter, 512> parameters;
    pv3d::Scratch<P> world_points;      // one per shell point, made by the first lit face
    bool world_points_made = false;
    pv3d::Scratch<PX_Vector> world_vertex_normals;   // when the frame made none, or made some not finite
    pv3d::Scratch<PX_Vector> world_segment_normals;  // the same for the segment normals
    bool vertex_normals_checked = false;             // the frame's world normals were checked for
    bool segment_normals_checked = false;            // entries without a finite direction
};

template <class P>
struct Shell_Context {
    PX_Renderer_Data const* renderer = nullptr;
    PX_Rendition* work = nullptr;  // the rendition copy, carrying the face's material
    PX_Shell* handle = nullptr;
    PX_Complex_Segment_Set_Data* body = nullptr;  // renewed when a phase makes the body writable
    PX_Cutting_Plane_Set const* planes = nullptr;  // screen cutting planes, or null
    int points = 0;
    int inside = 0;
    P const* dev = nullptr;
    float const* w = nullptr;
    short const* codes = nullptr;
    bool whole_strip = false;
    pv3d::Culling culling{};
    float const* facing = nullptr;               // per segment normal; null when culling is off
    PX_Vector const* world_segment = nullptr;    // per segment normal, or null
    PX_Vector const* world_vertex = nullptr;     // per vertex normal, or null
    int capacity = 0;                            // corners of the longest face
    Shell_Buffers<P>* buffers = nullptr;
};

// One face: n corners, each per-corner list at the face's first corner. Absent
// lists stand in as the vertex index list (the same pointer).
struct Shell_Face {
    int n;
    int32_t const* vi;   // vertex indices
    int32_t const* vci;  // vertex colour indices
    int32_t const* vni;  // vertex normal indices
    int32_t const* vpi;  // vertex parameter indices
    int32_t const* sci;  // segment colour indices
    int32_t const* sni;  // segment normal indices
};

// Textured faces: phase A (vertex normals), B (segment normals), C to E (no normals).
void draw_textured_face(pv3d::Face_Phase phase, Shell_Context<PX_Point>& c, Shell_Face const& f);
void draw_textured_face(pv3d::Face_Phase phase, Shell_Context<PX_Point_D>& c, Shell_Face const& f);

// Lit faces: the lit pass (world points, the face's shader and modelling
// matrix) and its Phong, flat or Gouraud path.
void draw_lit_face(pv3d::Face_Phase phase, Shell_Context<PX_Point>& c, Shell_Face const& f);
void draw_lit_face(pv3d::Face_Phase phase, Shell_Context<PX_Point_D>& c, Shell_Face const& f);

}  // namespace pvmesh
