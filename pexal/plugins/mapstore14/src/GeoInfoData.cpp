#include "mapstore14/GeoInfoData.h"

void GeoInfoData::DrawPolyline(PX_RGB32 const& color, int count, PX_DCI_Point const* source)
{
    _DciPolyline& line = polylines.emplace_back();
    line.color = color;
    if (count > 0 && source != nullptr)
        line.points.assign(source, source + count);
}

void GeoInfoData::DrawPolyTriangle(PX_RGB32 const& color, int count, PX_DCI_Point const* source)
{
    if (count < 3 || source == nullptr)
        return;
    for (int i = 0; i + 2 < count; ++i)
        triangles.push_back(_DciPolyTriangle{color, {source[i], source[i + 1], source[i + 2]}});
}

void GeoInfoData::DrawPoints(PX_RGB32 const& color, int count, PX_DCI_Point const* source)
{
    if (count <= 0 || source == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        points.push_back(_DciPoint{color, source[i]});
}

void GeoInfoData::Clear()
{
    polylines.clear();
    triangles.clear();
    points.clear();
}
