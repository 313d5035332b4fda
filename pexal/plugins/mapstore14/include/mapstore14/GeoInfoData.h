#pragma once
// GeoInfoData: an in-memory store of geometry recorded in integer device
// coordinates (coloured polylines, triangles and points). Its owner constructs
// it, hands its address to the geo data recorder device, reads the three lists
// directly after drawing and clears them; the data layout is therefore part of
// the interface. The library exports the four members below and nothing else.

#include "pexal/PX_Types.h"

#include <vector>

#define MAPSTORE14_EXPORT __attribute__((visibility("default")))

struct _DciPolyline {
    PX_RGB32 color;
    std::vector<PX_DCI_Point> points;
};

struct _DciPolyTriangle {
    PX_RGB32 color;
    PX_DCI_Point corners[3];
};

struct _DciPoint {
    PX_RGB32 color;
    PX_DCI_Point point;
};

class GeoInfoData {
public:
    // One polyline with a copy of the points in order; a count of 0 (or less,
    // or null points) gives a polyline without points.
    MAPSTORE14_EXPORT void DrawPolyline(PX_RGB32 const& color, int count, PX_DCI_Point const* points);
    // Every triangle of the strip of count points (count - 2 triangles), in
    // order; fewer than three points append nothing.
    MAPSTORE14_EXPORT void DrawPolyTriangle(PX_RGB32 const& color, int count, PX_DCI_Point const* points);
    // One point record per point, each with the colour; count 0 or less: none.
    MAPSTORE14_EXPORT void DrawPoints(PX_RGB32 const& color, int count, PX_DCI_Point const* points);
    // Empties the three lists, keeping their capacity.
    MAPSTORE14_EXPORT void Clear();

    std::vector<_DciPolyline> polylines;
    std::vector<_DciPolyTriangle> triangles;
    std::vector<_DciPoint> points;
};
