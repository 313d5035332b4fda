#pragma once
// Enumerations shared by the classes of the effect language, the name hash
// every model look-up goes through, and the per-type tables (GLSL words,
// component counts, byte sizes).

#include <cstdint>

namespace VRX::Devices::VRXFX {

// Type codes of uniforms, structure fields, attributes and structured buffers.
struct IUniform {
    enum Type : int {
        kNone = 0,
        kFloat = 1, kFloat2 = 2, kFloat3 = 3, kFloat4 = 4,
        kInt = 5, kInt2 = 6, kInt3 = 7, kInt4 = 8,
        kBool = 9, kBool2 = 10, kBool3 = 11, kBool4 = 12,
        kMat2 = 13, kMat3 = 14, kMat4 = 15,
        kTexture1D = 19, kTexture2D = 20, kTexture2DMS = 21, kTextureBuffer = 22, kTexture3D = 23, kTextureCube = 24,
        kSampler1D = 25, kSampler2D = 26, kSampler2DRect = 27, kSampler2DMS = 28, kSamplerBuffer = 29,
        kSampler3D = 30, kSamplerCube = 31,
        kStructure = 32,
    };
    enum PrecisionType : int { kPrecisionNone = 0, kHighp = 1, kMediump = 2, kLowp = 3 };
};

enum EUniformScope : int {
    kScopeAll = 0, kScopeVertex = 1, kScopePixel = 2, kScopeGeometry = 3, kScopeTessEval = 4, kScopeTessControl = 5
};

// 0 unsupported, then GLSL 100, 150, 330, 400, 410, 420, 430.
enum ShaderVersion : int {
    kVersionUnsupported = 0, kVersion100 = 1, kVersion150 = 2, kVersion330 = 3, kVersion400 = 4,
    kVersion410 = 5, kVersion420 = 6, kVersion430 = 7
};

// Shader stages, doubling as the kind of a pass state.
enum StateType : int {
    kStageVertex = 0, kStagePixel = 1, kStageGeometry = 2, kStageTessControl = 3, kStageTessEval = 4,
    kStateUniform = 6
};

enum EGeoPrimitiveType : int {
    kGeoInvalid = 0, kGeoPoints = 1, kGeoLines = 2, kGeoLinesAdjacency = 3, kGeoTriangles = 4,
    kGeoTrianglesAdjacency = 5, kGeoLineStrip = 6, kGeoTriangleStrip = 7
};

enum eTessPatchType : int { kPatchNone = 0, kPatchIsolines = 1, kPatchTriangles = 2, kPatchQuads = 3 };
enum eTessSpacing : int { kSpacingEqual = 1, kSpacingFractionalEven = 2, kSpacingFractionalOdd = 3 };
enum eTessOrdering : int { kOrderingCW = 1, kOrderingCCW = 2 };

// Target of a shader block; kept for the builder's signature, not used.
using TargetType = int;

// The 32-bit name hash of the model: h = h * 31 + c over signed bytes.
unsigned NameHash(const char* name);

// Components per element: 1..4 vectors, 4 mat2, 9 mat3, 16 mat4; 0 otherwise.
int TypeComponents(int type);
// Bytes of one element in a tight layout (0 for types without numbers).
unsigned TypeByteSize(int type);
// The GLSL type word with a trailing blank ("vec4 "), "" for other types.
const char* GLSLTypeWord(int type);
// True for the sampler codes 25 to 31, and for the texture codes 19 to 24.
inline bool IsSamplerType(int type) { return type >= IUniform::kSampler1D && type <= IUniform::kSamplerCube; }
inline bool IsTextureType(int type) { return type >= IUniform::kTexture1D && type <= IUniform::kTextureCube; }

// Largest array size a declaration may ask for.
constexpr int kMaxArraySize = 65536;
// Largest pass number: three 64-bit dirty words per uniform.
constexpr unsigned kMaxPasses = 192;

}  // namespace VRX::Devices::VRXFX
