#pragma once
// The face walk of shells (and of the phases that draw shell faces): a face
// stored as a triangle strip is cut into runs of consecutive drawable
// triangles, handed to one action call each, and single triangles that reach
// the near limit (clipped) or meet cutting planes (cut).
//
// The phases differ only in a few choices, gathered in a policy:
//   cull        the facing value of each triangle is tested (the unlit, Phong,
//               flat and Gouraud phases; the textured phases hand on every
//               triangle whichever way it faces);
//   runs        consecutive drawable triangles are gathered into one call;
//               otherwise each goes alone (segment-colour sub-paths of the
//               textured and Phong phases, flat lighting);
//   side_runs   a run also ends where the facing sign changes (Gouraud
//               lighting colours each side apart).
//
// The sink receives the events:
//   run_open(t)     gather corners t, t+1, t+2;
//   run_append(t)   gather corner t+2;
//   run_close()     draw what is gathered;
//   alone(t)        draw triangle t by itself;
//   clipped(t)      a corner of t is at or behind the near limit;
//   cut(t)          t meets the screen cutting planes.
// and answers side(t) (only asked with side_runs).

#include "PV_3D_Support.h"

namespace pv3d {

struct Walk_Policy {
    bool cull;
    bool runs;
    bool side_runs;
    friend bool operator==(Walk_Policy const&, Walk_Policy const&) = default;
};

// The phases of a shell face.
enum class Face_Phase {
    Textured_Vertex_Normals,   // A
    Textured_Segment_Normals,  // B
    Textured_No_Normals,       // C, D, E
    Lit_Phong,                 // F
    Lit_Flat,                  // G
    Lit_Gouraud,               // H
    Unlit,                     // I
};

// The policy of a phase; segment_colors is the face's colour sub-path.
constexpr Walk_Policy walk_policy(Face_Phase phase, bool segment_colors)
{
    switch (phase) {
    case Face_Phase::Textured_Vertex_Normals:
    case Face_Phase::Textured_Segment_Normals:
    case Face_Phase::Textured_No_Normals:
        return Walk_Policy{false, !segment_colors, false};
    case Face_Phase::Lit_Phong:
        return Walk_Policy{true, !segment_colors, false};
    case Face_Phase::Lit_Flat:
        return Walk_Policy{true, false, false};
    case Face_Phase::Lit_Gouraud:
        return Walk_Policy{true, !segment_colors, true};
    case Face_Phase::Unlit:
        return Walk_Policy{true, true, false};
    }
    return Walk_Policy{true, true, false};
}

// Walks the n - 2 triangles of a face of n corners. code(k) is the clip code of
// corner k, facing(t) the facing value of triangle t (read only when culling).
template <class Code, class Facing, class Sink>
void walk_face(Walk_Policy const& policy, int n, Code const& code, Facing const& facing, Culling const& culling,
               bool planes, Sink& sink)
{
    bool open = false;
    int last = -2;
    int open_side = 0;
    bool const cull = policy.cull && culling.active();
    for (int t = 0; t + 2 < n; ++t) {
        short const c0 = code(t), c1 = code(t + 1), c2 = code(t + 2);
        bool const visible = (c0 & c1 & c2) == 0 && (!cull || culling.keeps(facing(t)));
        if (!visible) {
            if (open)
                sink.run_close();
            open = false;
            continue;
        }
        bool const behind = ((c0 | c1 | c2) & Behind) != 0;
        if (behind || planes) {
            if (open)
                sink.run_close();
            open = false;
            if (behind)
                sink.clipped(t);
            else
                sink.cut(t);
            continue;
        }
        if (!policy.runs) {
            sink.alone(t);
            continue;
        }
        int const side = policy.side_runs ? sink.side(t) : 0;
        if (open && last == t - 1 && side == open_side)
            sink.run_append(t);
        else {
            if (open)
                sink.run_close();
            sink.run_open(t);
            open = true;
            open_side = side;
        }
        last = t;
    }
    if (open)
        sink.run_close();
}

}  // namespace pv3d
