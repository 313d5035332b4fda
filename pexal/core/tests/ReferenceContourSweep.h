// Test-only reference of contour-set triangulation and polygonization (active
// edge list walked from the left).
#pragma once

#include "pexal/PX_Contour_Set.h"

namespace reference_sweep {

void triangulate(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Triangle_Callback callback, void* user);
void triangulate(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Triangle_Callback_D callback, void* user);
void polygonize(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Polygon_Callback callback, void* user, int limit);
void polygonize(PX_Contour_Set_Data& s, PX_Contour_Set_Data::Polygon_Callback_D callback, void* user, int limit);

}  // namespace reference_sweep
