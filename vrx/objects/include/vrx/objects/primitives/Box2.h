#pragma once
// _Box2: a 2D box of four floats stored one after the other.

namespace VRX::Objects {

struct _Box2 {
    float mValues[4]{};
};

}  // namespace VRX::Objects
