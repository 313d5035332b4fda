#include "vrx/gl/VRXFX/EffectTypes.h"

#include "vrx/objects/UString.h"

namespace VRX::Devices::VRXFX {

unsigned NameHash(const char* name) { return Objects::UStringA::HashCodeOfString(name); }

int TypeComponents(int type) {
    static const int kComponents[16] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 4, 9, 16};
    return type >= 0 && type <= 15 ? kComponents[type] : 0;
}

unsigned TypeByteSize(int type) { return unsigned(TypeComponents(type)) * 4u; }

const char* GLSLTypeWord(int type) {
    static const char* const kWords[16] = {"",      "float ", "vec2 ", "vec3 ", "vec4 ", "int ", "ivec2 ", "ivec3 ",
                                           "ivec4 ", "bool ", "bvec2 ", "bvec3 ", "bvec4 ", "mat2 ", "mat3 ", "mat4 "};
    return type >= 0 && type <= 15 ? kWords[type] : "";
}

}  // namespace VRX::Devices::VRXFX
