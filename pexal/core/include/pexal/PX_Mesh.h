#pragma once
// Handles of the strip and mesh primitives that the 3D action slots take: a
// markerstrip is a vertex set, linestrips and tristrips are segment sets, and
// lattices and shells are complex segment sets (index lists cut into
// polylines or faces by a list of lengths).

#include "pexal/PX_Point_Set.h"

class PX_Markerstrip : public PX_Vertex_Set {
public:
    using PX_Vertex_Set::PX_Vertex_Set;
};

class PX_Linestrip : public PX_Segment_Set {
public:
    using PX_Segment_Set::PX_Segment_Set;
};

class PX_Tristrip : public PX_Segment_Set {
public:
    using PX_Segment_Set::PX_Segment_Set;
};

class PX_Lattice : public PX_Complex_Segment_Set {
public:
    using PX_Complex_Segment_Set::PX_Complex_Segment_Set;
};

class PX_Shell : public PX_Complex_Segment_Set {
public:
    using PX_Complex_Segment_Set::PX_Complex_Segment_Set;
};
