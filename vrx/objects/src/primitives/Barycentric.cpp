// Barycentric point statics.

#include "vrx/objects/primitives/Barycentric.h"

namespace VRX::Objects {

const BaryPoint BaryPoint::mCenter{1.0f / 3.0f, 1.0f / 3.0f};
const BaryVector BaryVector::mZero{0.0f, 0.0f};

}  // namespace VRX::Objects
