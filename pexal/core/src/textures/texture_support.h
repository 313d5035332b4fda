#pragma once
// Sampling helpers shared by the texture kinds. They only read: textures are
// sampled on shared bodies from several threads.

#include "pexal/PX_Matrix.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Types.h"

#include <cstdint>

namespace px_texture {

// Rounds half away from zero as the texel lookup does: trunc(x + 0.5) for
// x >= 0, trunc(x - 0.49999899) below (limited to the 32-bit range; NaN gives -1).
int32_t round_half(float x);

// The RGB32 texel at (column, row) as four floats (bytes times 1/255);
// (0, 0, 0, 0) outside the image, for an image without rows or of another format.
PX_RGBA texel(PX_Image_Data const* image, int64_t column, int64_t row);

// The point transformed by the adjoint of the matrix, in the matrix's own
// precision, divided by w when w > 0. The adjoint is computed here rather than
// through the matrix's shared cache, so sampling never writes the texture.
PX_Point transform_by_adjoint(PX_Matrix const& matrix, PX_Point const& p);

}  // namespace px_texture
