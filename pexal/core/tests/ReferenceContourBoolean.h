// Test-only reference of the contour-set Boolean operations (all-pairs search).
#pragma once

#include "pexal/PX_Contour_Set.h"

namespace reference_search {

// The result of self.process(operation, other) as the all-pairs search gives it.
PX_Contour_Set_Data* process(PX_Contour_Set_Data const& self, PX_Contour_Operation const& operation,
                             PX_Contour_Set_Data const* other);

}  // namespace reference_search
