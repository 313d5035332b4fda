#pragma once
// The enhanced mesh text file: a triangle mesh in nine optional sections
// ("vertex_data", "normal_data", "index_data", "edgenormal_data",
// "edgeflags_data", "edgeflagsindex_data", "texture_data", "tangent_data",
// "binormal_data", in that order), each a header line with a count followed by
// whitespace-separated elements, and the text form of the vector types its
// elements use: "(x,y)", "(x,y,z)", "(x,y,z,w)".

#include <istream>
#include <ostream>
#include <string>

#include "vrx/objects/Containers.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX {

std::ostream& operator<<(std::ostream& out, const vec2<float>& v);
std::ostream& operator<<(std::ostream& out, const vec3<float>& v);
std::ostream& operator<<(std::ostream& out, const vec4<float>& v);
// Reads "(", the components separated by "," and ")", white space allowed
// before every token. On a mismatch the stream's state becomes the bad bit
// alone and the vector keeps its value; what was consumed stays consumed.
std::istream& operator>>(std::istream& in, vec2<float>& v);
std::istream& operator>>(std::istream& in, vec3<float>& v);
std::istream& operator>>(std::istream& in, vec4<float>& v);

}  // namespace VRX

namespace VRX::Utilities {

using Vec2fList = VRX::Objects::_ArrayList<vec2<float>, VRX::Objects::NoLifetime>;
using Vec3fList = VRX::Objects::_ArrayList<vec3<float>, VRX::Objects::NoLifetime>;
using UIntList = VRX::Objects::_ArrayList<unsigned int, VRX::Objects::NoLifetime>;

// Reads the sections of an enhanced mesh from a stream into the nine arrays
// (each emptied first). True when at least one vertex was read.
bool ReadEnhancedMesh(std::istream& in, Vec3fList& vertices, Vec3fList& normals, UIntList& indices,
                      Vec3fList& edgeNormals, Vec2fList& textureCoordinates, Vec3fList& tangents,
                      Vec3fList& binormals, UIntList& edgeFlags, UIntList& edgeFlagIndices);

// Opens the file and reads it as above. A path that cannot be converted to
// the C library's multibyte encoding, or whose conversion needs more than
// 1023 bytes, and a file that cannot be opened, give false with every array
// untouched.
bool ReadEnhancedMeshFile(std::wstring path, Vec3fList& vertices, Vec3fList& normals, UIntList& indices,
                          Vec3fList& edgeNormals, Vec2fList& textureCoordinates, Vec3fList& tangents,
                          Vec3fList& binormals, UIntList& edgeFlags, UIntList& edgeFlagIndices);

}  // namespace VRX::Utilities
