#pragma once
// The parse context shared by the effect-language scanner and grammar, and
// the services the grammar's actions call: recording a diagnostic, mapping
// render-state keyword tokens to GL enumerants, flattening nested value lists
// and completing a shader block list. ParseEffectSource runs the scanner and
// the grammar over one text into an effect.

#include <cstdint>
#include <string>
#include <vector>

namespace VRX::Devices::VRXFX {
class AttributeBlock;
class FXAnnotation;
class Pass;
class SamplerState;
class StateGroupCS;
class StateGroupDST;
class StateGroupRaster;
class Structure;
class Technique;
class Uniform;
class UniformCBuffer;
class VRXEffect;
class VRXShaderBlock;
}  // namespace VRX::Devices::VRXFX

struct FXPARSERLTYPE;

struct VRXFXParser_t {
    void* scanner = nullptr;
    unsigned line = 1;
    int braceDepth = 0;
    size_t textLength = 0;
    VRX::Devices::VRXFX::VRXEffect* effect = nullptr;
    char* errorLog = nullptr;
    int errorCount = 0;
    float glVersion = 1.0f;
    void* memCtx = nullptr;
    bool inConstantBuffer = false;
    unsigned memoryQualifiers = 0;
    char* textBuffer = nullptr;
    VRX::Devices::VRXFX::Pass* curPass = nullptr;
    VRX::Devices::VRXFX::StateGroupCS* curColorSampleGroup = nullptr;
    VRX::Devices::VRXFX::StateGroupDST* curDepthStencilGroup = nullptr;
    VRX::Devices::VRXFX::StateGroupRaster* curRasterGroup = nullptr;
    VRX::Devices::VRXFX::FXAnnotation* pendingAnnotations = nullptr;
    VRX::Devices::VRXFX::VRXShaderBlock* curShaderBlock = nullptr;
    VRX::Devices::VRXFX::AttributeBlock* curAttributeBlock = nullptr;
    VRX::Devices::VRXFX::Structure* curStructure = nullptr;
    VRX::Devices::VRXFX::UniformCBuffer* curConstantBuffer = nullptr;
    VRX::Devices::VRXFX::Uniform* curUniform = nullptr;
    VRX::Devices::VRXFX::Technique* curTechnique = nullptr;
    VRX::Devices::VRXFX::SamplerState* curSamplerState = nullptr;
    // An inline sampler state still being parsed; released when error
    // recovery abandons it.
    VRX::Devices::VRXFX::SamplerState* openInlineSampler = nullptr;
    // Error recovery: syntax errors reported so far, and which numbered
    // recovery messages the current one has already produced (each once).
    unsigned syntaxErrors = 0;
    unsigned recoverySerial = 0;
    uint64_t recoveryCodes = 0;
};

// Thrown by the scanner's fatal conditions after they were recorded; caught
// by ParseEffectSource.
struct FxScannerAbort {};

using FloatLists = std::vector<std::vector<float>*>;
using IntLists = std::vector<std::vector<int>*>;
using BoolLists = std::vector<std::vector<unsigned>*>;

VRXFXParser_t* VRXFX_parser_create();
void VRXFX_parser_destroy(VRXFXParser_t* ctx);

// Appends "\nError <message> in line <line> \n" to the report and counts it.
void FxParsererror(FXPARSERLTYPE* location, VRXFXParser_t* ctx, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Leaves the start condition a keyword entered; an empty stack is a counted error.
void lex_pop_state(void* scanner);

unsigned getGLEnumValue(unsigned token);

// Nested value lists to one flat array of rows x columns values (new[]), or
// null after a reported shape error. The lists stay owned by the caller.
float* flattenFVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const FloatLists* lists);
float* flattenFVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const IntLists* lists);
float* flattenFVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const BoolLists* lists);
float* flattenMatList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const FloatLists* lists);
float* flattenMatList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const IntLists* lists);
float* flattenMatList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const BoolLists* lists);
int* flattenIVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const IntLists* lists);
int* flattenIVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const FloatLists* lists);
int* flattenIVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const BoolLists* lists);
unsigned* flattenBVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const BoolLists* lists);
unsigned* flattenBVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const IntLists* lists);
unsigned* flattenBVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, int columns, const FloatLists* lists);
// Single-row forms: the first row must hold exactly rows values.
float* flattenFVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, const FloatLists* lists);
int* flattenIVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, const IntLists* lists);
unsigned* flattenBVecList(FXPARSERLTYPE*, VRXFXParser_t*, int rows, const BoolLists* lists);

// Rewrites a one-block list into every earlier library block (no main) of
// the effect followed by that block.
void BuildBlockList(VRXFXParser_t* ctx, std::vector<VRX::Devices::VRXFX::VRXShaderBlock*>& list);

int FxParserparse(VRXFXParser_t* ctx);

namespace VRX::Devices::VRXFX {

struct ParseResult {
    int errorCount = 0;
    std::string report;  // every "\nError ... in line ... \n" line, in order
};

// Scans and parses text (already preprocessed) into effect, which the
// grammar fills. The effect's memory context holds every text of the parse.
ParseResult ParseEffectSource(VRXEffect* effect, const char* text);

// Float conversions of the grammar: toward zero, saturating, NaN giving 0.
int SaturatingInt(double value);
int64_t SaturatingInt64(double value);

}  // namespace VRX::Devices::VRXFX
