#include "pexal/PX_Polygon.h"

PX_Polygon_Data::~PX_Polygon_Data() = default;

PX_Polygon_Data* PX_Polygon_Data::copy() const { return new PX_Polygon_Data(*this); }

PX_Polygon::PX_Polygon(int count, PX_Point const* points, bool copy)
    : PX_Point_Set(new PX_Polygon_Data(count, points, copy)) {}
PX_Polygon::PX_Polygon(int count, PX_Point_D const* points, bool copy)
    : PX_Point_Set(new PX_Polygon_Data(count, points, copy)) {}
