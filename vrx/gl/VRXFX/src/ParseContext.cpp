#include "vrx/gl/VRXFX/ParseContext.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "FxGrammar.hpp"
#include "glslopt/glslopt.h"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

int FxParserlex_init_extra(VRXFXParser_t* extra, void** scanner);
int FxParserlex_destroy(void* scanner);
struct yy_buffer_state* FxParser_scan_string(const char* text, void* scanner);

VRXFXParser_t* VRXFX_parser_create() {
    auto* ctx = new VRXFXParser_t;
    ctx->braceDepth = 0;
    ctx->textLength = 0;
    ctx->glVersion = 1.0f;
    if (FxParserlex_init_extra(ctx, &ctx->scanner) != 0) ctx->scanner = nullptr;
    return ctx;
}

void VRXFX_parser_destroy(VRXFXParser_t* ctx) {
    if (!ctx) return;
    if (ctx->scanner) FxParserlex_destroy(ctx->scanner);
    delete ctx;
}

void FxParsererror(FXPARSERLTYPE*, VRXFXParser_t* ctx, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (ctx->errorLog) ralloc_asprintf_append(&ctx->errorLog, "\nError %s in line %i \n", message, int(ctx->line));
    ++ctx->errorCount;
}

unsigned getGLEnumValue(unsigned token) {
    switch (token) {
        case GLACCUM: return 0x0100;
        case GLLOAD: return 0x0101;
        case GLRETURN: return 0x0102;
        case GLMULT: return 0x0103;
        case GLADD: return 0x0104;
        case GLNEVER: return 0x0200;
        case GLLESS: return 0x0201;
        case GLEQUAL: return 0x0202;
        case GLLEQUAL: return 0x0203;
        case GLGREATER: return 0x0204;
        case GLNOTEQUAL: return 0x0205;
        case GLGEQUAL: return 0x0206;
        case GLALWAYS: return 0x0207;
        case GLKEEP: return 0x1E00;
        case GLREPLACE: return 0x1E01;
        case GLINCR: return 0x1E02;
        case GLDECR: return 0x1E03;
        case GLUPPERLEFT: return 0x8CA2;
        case GLLOWERLEFT: return 0x8CA1;
        case GLFRONTLEFT: return 0x0400;
        case GLFRONTRIGHT: return 0x0401;
        case GLBACKLEFT: return 0x0402;
        case GLBACKRIGHT: return 0x0403;
        case GLFRONT: return 0x0404;
        case GLBACK: return 0x0405;
        case GLLEFT: return 0x0406;
        case GLRIGHT: return 0x0407;
        case GLFRONTANDBACK: return 0x0408;
        case GLCW: return 0x0900;
        case GLCCW: return 0x0901;
        case GLPOINT: return 0x1B00;
        case GLLINE: return 0x1B01;
        case GLFILL: return 0x1B02;
        case GLZERO: return 0;
        case GLONE: return 1;
        case GLSRCCOLOR: return 0x0300;
        case GLONEMINUSSRCCOLOR: return 0x0301;
        case GLSRCALPHA: return 0x0302;
        case GLONEMINUSSRCALPHA: return 0x0303;
        case GLDSTALPHA: return 0x0304;
        case GLONEMINUSDSTALPHA: return 0x0305;
        case GLDSTCOLOR: return 0x0306;
        case GLONEMINUSDSTCOLOR: return 0x0307;
        case GLSRCALPHASATURATE: return 0x0308;
        case GLCONSTANTCOLOR: return 0x8001;
        case GLONEMINUSCONSTANTCOLOR: return 0x8002;
        case GLCONSTANTALPHA: return 0x8003;
        case GLONEMINUSCONSTANTALPHA: return 0x8004;
        case GLFUNCADD: return 0x8006;
        case GLMIN: return 0x8007;
        case GLMAX: return 0x8008;
        case GLFUNCSUBTRACT: return 0x800A;
        case GLFUNCREVERSESUBTRACT: return 0x800B;
        case GLCLEAR: return 0x1500;
        case GLAND: return 0x1501;
        case GLANDREVERSE: return 0x1502;
        case GLCOPY: return 0x1503;
        case GLANDINVERTED: return 0x1504;
        case GLNOOP: return 0x1505;
        case GLXOR: return 0x1506;
        case GLOR: return 0x1507;
        case GLNOR: return 0x1508;
        case GLEQUIV: return 0x1509;
        case GLINVERT: return 0x150A;
        case GLORREVERSE: return 0x150B;
        case GLCOPYINVERTED: return 0x150C;
        case GLORINVERTED: return 0x150D;
        case GLNAND: return 0x150E;
        case GLSET: return 0x150F;
        case GLTEXTUREMAGFILTER: return 0x2800;
        case GLTEXTUREMINFILTER: return 0x2801;
        case GLTEXTUREWRAPS: return 0x2802;
        case GLTEXTUREWRAPT: return 0x2803;
        case GLTEXTUREWRAPR: return 0x8072;
        case GLTEXTUREMINLOD: return 0x813A;
        case GLTEXTUREMAXLOD: return 0x813B;
        case GLTEXTURELODBIAS: return 0x8501;
        case GLTEXTUREBORDERCOLOR: return 0x1004;
        case GLNEAREST: return 0x2600;
        case GLLINEAR: return 0x2601;
        case GLNEARESTMIPMAPNEAREST: return 0x2700;
        case GLLINEARMIPMAPNEAREST: return 0x2701;
        case GLNEARESTMIPMAPLINEAR: return 0x2702;
        case GLLINEARMIPMAPLINEAR: return 0x2703;
        case GLCLAMPTOEDGE: return 0x812F;
        case GLCLAMP: return 0x2900;
        case GLREPEAT: return 0x2901;
        case GLMIRROREDREPEAT: return 0x8370;
        case GLPOINTSIZE: return 0x0B11;
        case GLPOINTSMOOTH: return 0x0B10;
        case GLPOINTSPRITE: return 0x8861;
        case GLPOINTSPRITECOORDORIGIN: return 0x8CA0;
        case GLLINEWIDTH: return 0x0B21;
        case GLLINESMOOTH: return 0x0B20;
        case GLLINESTIPPLEPATTERN: return 0x0B25;
        case GLLINESTIPPLEREPEAT: return 0x0B26;
        case GLLINESTIPPLE: return 0x0B24;
        case GLCULLFACE: return 0x0B44;
        case GLCULLFACEMODE: return 0x0B45;
        case GLFRONTFACE: return 0x0B46;
        case GLPOLYGONSMOOTH: return 0x0B41;
        case GLPOLYGONMODE: return 0x0B40;
        case GLPOLYGONOFFSETFACTOR: return 0x8038;
        case GLPOLYGONOFFSETUNITS: return 0x2A00;
        case GLPOLYGONOFFSETPOINT: return 0x2A01;
        case GLPOLYGONOFFSETLINE: return 0x2A02;
        case GLPOLYGONOFFSETFILL: return 0x8037;
        case GLPOLYGONSTIPPLEBIT: return 0x0010;
        case GLRASTERIZERDISCARD: return 0x8C89;
        case GLALPHATEST: return 0x0BC0;
        case GLALPHATESTFUNC: return 0x0BC1;
        case GLALPHATESTREF: return 0x0BC2;
        case GLBLEND: return 0x0BE2;
        case GLBLENDSRC: return 0x0BE1;
        case GLBLENDSRCRGB: return 0x80C9;
        case GLBLENDSRCALPHA: return 0x80CB;
        case GLBLENDDST: return 0x0BE0;
        case GLBLENDDSTRGB: return 0x80C8;
        case GLBLENDDSTALPHA: return 0x80CA;
        case GLBLENDEQUATIONRGB: return 0x8009;
        case GLBLENDEQUATIONALPHA: return 0x883D;
        case GLBLENDCOLOR: return 0x8005;
        case GLFRAMEBUFFERSRGB: return 0x8DB9;
        case GLDITHER: return 0x0BD0;
        case GLCOLORLOGICOP: return 0x0BF2;
        case GLLOGICOPMODE: return 0x0BF0;
        case GLCOLORWRITEMASK: return 0x0C23;
        case GLMULTISAMPLE: return 0x809D;
        case GLSAMPLEMASK: return 0x8E51;
        case GLSAMPLEMASKVALUE: return 0x8E52;
        case GLSAMPLEALPHATOONE: return 0x809F;
        case GLSAMPLEALPHATOCOVERAGE: return 0x809E;
        case GLDEPTHTEST: return 0x0B71;
        case GLDEPTHFUNC: return 0x0B74;
        case GLDEPTHWRITEMASK: return 0x0B72;
        case GLDEPTHCLAMP: return 0x864F;
        case GLDEPTHBOUNDSTESTEXT: return 0x8890;
        case GLDEPTHBOUNDSEXT: return 0x8891;
        case GLSTENCILTEST: return 0x0B90;
        case GLSTENCILFUNC: return 0x0B92;
        case GLSTENCILVALUEMASK: return 0x0B93;
        case GLSTENCILREF: return 0x0B97;
        case GLSTENCILFAIL: return 0x0B94;
        case GLSTENCILPASSDEPTHFAIL: return 0x0B95;
        case GLSTENCILPASSDEPTHPASS: return 0x0B96;
        case GLSTENCILWRITEMASK: return 0x0B98;
        case GLSTENCILBACKFUNC: return 0x8800;
        case GLSTENCILBACKVALUEMASK: return 0x8CA4;
        case GLSTENCILBACKREF: return 0x8CA3;
        case GLSTENCILBACKFAIL: return 0x8801;
        case GLSTENCILBACKPASSDEPTHFAIL: return 0x8802;
        case GLSTENCILBACKPASSDEPTHPASS: return 0x8803;
        case GLSTENCILBACKWRITEMASK: return 0x8CA5;
        default: return token;  // compound states and every other token
    }
}

namespace VRX::Devices::VRXFX {

int SaturatingInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return int(value);
}

int64_t SaturatingInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

}  // namespace VRX::Devices::VRXFX

namespace {

// The shape rules over rows of one kind: the single-row form and the base
// list rule with its optional final test. Returns null after a report.
template <class T>
T* FlattenSame(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns,
               const std::vector<std::vector<T>*>* lists, bool singleRow, bool finalTest) {
    if (!lists || rows < 1) {
        if (finalTest) FxParsererror(loc, ctx, "%s", "Vector dimension in value assignment don't match the type\n");
        return nullptr;
    }
    if (singleRow) {
        if (lists->empty() || lists->front()->size() != size_t(rows)) {
            FxParsererror(loc, ctx, "%s", "C035 vector dimension in value assignment doesn't match the type");
            return nullptr;
        }
        T* out = new T[size_t(rows)];
        std::memcpy(out, lists->front()->data(), sizeof(T) * size_t(rows));
        return out;
    }
    if (lists->size() != size_t(rows)) {
        FxParsererror(loc, ctx, "%s", "C047 vector dimension in value assignment doesn't match the declared size");
        return nullptr;
    }
    if (columns < 1 || lists->front()->size() != size_t(columns)) {
        FxParsererror(loc, ctx, "%s", "C035 vector dimension in value assignment doesn't match the type");
        return nullptr;
    }
    T* out = new T[size_t(rows) * size_t(columns)]();
    size_t copied = 0;
    for (const auto* row : *lists) {
        if (row->size() != size_t(columns)) {
            FxParsererror(loc, ctx, "%s", "Vector list has inconsistent vectors\n");
            continue;
        }
        std::memcpy(out + copied * size_t(columns), row->data(), sizeof(T) * size_t(columns));
        ++copied;
    }
    if (finalTest && copied == 0) {
        FxParsererror(loc, ctx, "%s", "Vector dimension in value assignment don't match the type\n");
        delete[] out;
        return nullptr;
    }
    return out;
}

template <class To, class From, class Convert>
To* FlattenConverted(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns,
                     const std::vector<std::vector<From>*>* lists, bool singleRow, bool finalTest, Convert convert) {
    From* same = FlattenSame(loc, ctx, rows, columns, lists, singleRow, finalTest);
    if (!same) return nullptr;
    const size_t n = singleRow ? size_t(rows) : size_t(rows) * size_t(columns);
    To* out = new To[n];
    for (size_t i = 0; i < n; ++i) out[i] = convert(same[i]);
    delete[] same;
    return out;
}

int FloatToIntTrunc(float v) { return SaturatingInt(v); }
unsigned FloatToBoolBits(float v) { return unsigned(uint64_t(SaturatingInt64(v)) & 0xFFFFFFFFu); }

}  // namespace

float* flattenFVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const FloatLists* lists) {
    return FlattenSame(loc, ctx, rows, columns, lists, columns == 1, true);
}
float* flattenFVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const IntLists* lists) {
    return FlattenConverted<float>(loc, ctx, rows, columns, lists, columns == 1, false,
                                   [](int v) { return float(v); });
}
float* flattenFVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const BoolLists* lists) {
    return FlattenConverted<float>(loc, ctx, rows, columns, lists, columns == 1, false,
                                   [](unsigned v) { return float(v); });
}
float* flattenMatList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const FloatLists* lists) {
    return FlattenSame(loc, ctx, rows, columns, lists, false, true);
}
float* flattenMatList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const IntLists* lists) {
    return FlattenConverted<float>(loc, ctx, rows, columns, lists, false, false, [](int v) { return float(v); });
}
float* flattenMatList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const BoolLists* lists) {
    return FlattenConverted<float>(loc, ctx, rows, columns, lists, false, false,
                                   [](unsigned v) { return float(v); });
}
int* flattenIVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const IntLists* lists) {
    return FlattenSame(loc, ctx, rows, columns, lists, columns == 1, false);
}
int* flattenIVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const FloatLists* lists) {
    return FlattenConverted<int>(loc, ctx, rows, columns, lists, columns == 1, true, FloatToIntTrunc);
}
int* flattenIVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const BoolLists* lists) {
    return FlattenConverted<int>(loc, ctx, rows, columns, lists, columns == 1, false,
                                 [](unsigned v) { return int(v); });
}
unsigned* flattenBVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const BoolLists* lists) {
    return FlattenSame(loc, ctx, rows, columns, lists, columns == 1, false);
}
unsigned* flattenBVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const IntLists* lists) {
    return FlattenConverted<unsigned>(loc, ctx, rows, columns, lists, columns == 1, false,
                                      [](int v) { return unsigned(v); });
}
unsigned* flattenBVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, int columns, const FloatLists* lists) {
    return FlattenConverted<unsigned>(loc, ctx, rows, columns, lists, columns == 1, true, FloatToBoolBits);
}
float* flattenFVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, const FloatLists* lists) {
    return FlattenSame(loc, ctx, rows, 1, lists, true, false);
}
int* flattenIVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, const IntLists* lists) {
    return FlattenSame(loc, ctx, rows, 1, lists, true, false);
}
unsigned* flattenBVecList(FXPARSERLTYPE* loc, VRXFXParser_t* ctx, int rows, const BoolLists* lists) {
    return FlattenSame(loc, ctx, rows, 1, lists, true, false);
}

void BuildBlockList(VRXFXParser_t* ctx, std::vector<VRXShaderBlock*>& list) {
    if (list.empty() || !ctx->effect) return;
    VRXShaderBlock* b = list.front();
    list.pop_back();
    list.clear();
    const unsigned hash = b->NameHash();
    for (VRXShaderBlock* block : ctx->effect->ShaderBlocks()) {
        if (block->NameHash() == hash) break;
        if (!block->HasMain()) list.push_back(block);
    }
    list.push_back(b);
}

namespace VRX::Devices::VRXFX {

ParseResult ParseEffectSource(VRXEffect* effect, const char* text) {
    ParseResult result;
    if (!effect || !text) return result;
    VRXFXParser_t* ctx = VRXFX_parser_create();
    ctx->effect = effect;
    ctx->memCtx = effect->MemoryContext();
    ctx->errorLog = static_cast<char*>(ralloc_size(ctx->memCtx, 1));
    ctx->textBuffer = static_cast<char*>(ralloc_size(ctx->memCtx, 1024));
    if (!ctx->scanner) {
        FxParsererror(nullptr, ctx, "%s", "out of dynamic memory in FxParserlex_init_extra()");
    } else {
        try {
            FxParser_scan_string(text, ctx->scanner);
            FxParserparse(ctx);
        } catch (const FxScannerAbort&) {
            // Recorded in the report by the scanner.
        }
    }
    delete ctx->pendingAnnotations;
    ctx->pendingAnnotations = nullptr;
    delete ctx->openInlineSampler;
    ctx->openInlineSampler = nullptr;
    result.errorCount = ctx->errorCount;
    result.report = ctx->errorLog ? ctx->errorLog : "";
    ralloc_free(ctx->errorLog);
    ralloc_free(ctx->textBuffer);
    VRXFX_parser_destroy(ctx);
    return result;
}

}  // namespace VRX::Devices::VRXFX
