#include "vrx/devices/fragments/FragmentXML.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <vector>

#include "vrx/objects/KString.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::Intern;
using VRX::Objects::InternA;
using VRX::Objects::StringBuilderA;
using VRX::Objects::UString;

namespace FragmentXML {
const char *gOpenTag = "<", *gSpace = " ", *gDot = ".", *gComma = ",", *gQuote = "\"", *gCloseTag = " >\r\n",
           *gEndNode = " />\r\n", *gQuoteEndNode = "\" />\r\n", *gTab1 = "    ", *gTab2 = "        ";
const char *gBeginFragment = "<fragment ", *gEndFragment = "</fragment>\r\n\r\n",
           *gBeginDescription = "    <description>", *gEndDescription = "</description>\r\n",
           *gBeginKeyword = "    <keyword value=\"";
const char *gBeginProperties = "    <properties>\r\n", *gEndProperties = "    </properties>\r\n",
           *gBeginValues = "    <values>\r\n", *gEndValues = "    </values>\r\n", *gBeginOutputs = "    <outputs>\r\n",
           *gEndOutputs = "    </outputs>\r\n";
const char *gBeginFragments = "    <fragments>\r\n", *gEndFragments = "    </fragments>\r\n",
           *gBeginConnections = "    <connections>\r\n", *gEndConnections = "    </connections>\r\n";
const char *gBeginFragmentGraph = "<fragment_graph ", *gEndFragmentGraph = "</fragment_graph>",
           *gBeginFragmentRef = "    <fragment_ref name=\"", *gBeginConnection = "<connect from=\"",
           *gTo = "\" to=\"";
const char *gBeginImplementation = "    <implementation renderer=\"", *gEndImplementation = "    </implementation>\r\n",
           *gAlias = "<alias";
const char *gName = " name=\"", *gUIName = " uiName=\"", *gRef = " ref=\"", *gType = " type=\"", *gClass = " class=\"",
           *gValue = " value=\"", *gVersion = " version=\"", *gFeatureLevel = " feature_level=\"",
           *gLanguage = " language=\"", *gEffect = " effect=\"";
const char *gIndex = " index=\"", *gColor = " color=\"", *gDepth = " depth=\"", *gStencil = " stencil=\"",
           *gFormat = " format=\"", *gSize = " size=\"", *gRelSize = " relSize=\"", *gRenderer = " renderer=\"",
           *gConfig = " config=\"";
const char *gSemantic = " semantic=\"", *gStructName = " struct_name=\"", *gFlags = " flags=\"",
           *gVersion1 = " version=\"1.0\"", *gArg = " arg", *gCData = "\r\n<![CDATA[\r\n", *gEndCData = "]]>\r\n";
}  // namespace FragmentXML

namespace ShadeFragmentXML {
const char *gBeginAllImplementation = "    <implementation ", *gBeginShadeImplementation = "    <implementation ",
           *gEndAllImplementation = "    </implementation>\r\n", *gEndShadeImplementation = "    </implementation>\r\n";
const char *gRender = " render=\"", *gLanguage = " language=\"", *gLangVersion = " lang_version=\"",
           *gAPI = " api=\"", *gAPIVersion = " api_version=\"", *gEndQuote = "\"", *gEndNode = " />\r\n",
           *gOpenTag = "<", *gCloseTag = " >\r\n";
const char *gFunctionName = "        <function_name val=\"", *gDeclaration = "        <declaration name=\"",
           *gEndDeclaration = "        </declaration>\r\n", *gSource = "        <source>\r\n",
           *gEndSource = "        </source>\r\n", *gAlternateSource = "        <vertex_source>\r\n",
           *gEndAlternateSource = "        </vertex_source>\r\n";
const char *gSourceRef = "        <source_ref>\r\n", *gEndSourceRef = "        </source_ref>\r\n",
           *gAlternateSourceRef = "        <vertex_source_ref>\r\n",
           *gEndAlternateSourceRef = "        </vertex_source_ref>\r\n", *gCData = "            <![CDATA[\r\n",
           *gEndCData = "            ]]>\r\n", *gEndFragment = "</fragment>\r\n\r\n";
}  // namespace ShadeFragmentXML

// ---------------------------------------------------------------------------
// Names

namespace {

const char* const kFragTypeNames[] = {"unknown",       "structure",  "selector",    "choice",      "",
                                      "accum",         "graph",      "surface",     "lighting",    "geometryShader",
                                      "hullShader",    "domainShader", "computeShader", "plumbing", "interpolant",
                                      "geomInterpolant", "sceneEffect", "procedure"};

const char* const kParamTypeNames[AParameter::kTypeCount] = {
    "undefined", "struct", "bool", "int", "NOT_SUPPORTED", "float", "float2", "float3", "float4", "float4x4",
    "NOT_SUPPORTED", "color", "colorAlpha", "texture1", "texture2", "texture3", "textureCube", "sampler", "object",
    "countedObject", "string", "enum", "NOT_SUPPORTED", "NOT_SUPPORTED", "NOT_SUPPORTED", "camera", "lighting",
    "world", "stateSetter", "extendedStateSetter", "effectInstance", "effectInstanceArray", "target", "stringArray",
    "renderer ", "simpleMesh", "NOT_SUPPORTED", "pointStream", "lineStream", "triStream", "NOT_SUPPORTED", "int2",
    "int3", "int4", "buffer", "double", "double2", "double3", "double4", "uint", "bufferRWByteAddressParam",
    "bufferRWStructuredParam", "bufferStructuredParam"};

struct FlagWord {
    const char* word;
    unsigned int bit;
};
const FlagWord kFlagWords[] = {{"isSelector", 0x80},
                               {"isRequirementOnly", 0x2000},
                               {"varyingInputParam", 0x200000},
                               {"constantParam", 0x800000},
                               {"isNotSharableParam", 0x40000000}};
constexpr unsigned int kFlagMask = 0x80 | 0x2000 | 0x200000 | 0x800000 | 0x40000000;

}  // namespace

const char* fragTypeToString(EFragmentType type) {
    return type >= 0 && type <= eFragmentProcedure ? kFragTypeNames[type] : "";
}

EFragmentType StringToFragType(const char* text) {
    if (!text || !*text) return eFragmentUnknown;
    for (int i = 0; i <= eFragmentProcedure; ++i)
        if (*kFragTypeNames[i] && strcmp(text, kFragTypeNames[i]) == 0) return static_cast<EFragmentType>(i);
    return eFragmentUnknown;
}

const char* ParamTypeToStringA(AParameter::EType type) {
    return type >= 0 && type < AParameter::kTypeCount ? kParamTypeNames[type] : "NOT_SUPPORTED";
}

AParameter::EType StringAToParamType(const char* text) {
    if (!text) return AParameter::Undefined;
    if (strcmp(text, "renderer") == 0) return AParameter::Renderer;
    for (int i = 0; i < AParameter::kTypeCount; ++i)
        if (strcmp(kParamTypeNames[i], "NOT_SUPPORTED") != 0 && strcmp(text, kParamTypeNames[i]) == 0)
            return static_cast<AParameter::EType>(i);
    return AParameter::Undefined;
}

// ---------------------------------------------------------------------------
// Text helpers

namespace FragmentText {

std::string ToUtf8(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (const wchar_t* c = text; *c; ++c) {
        unsigned long u = static_cast<unsigned long>(*c);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(const char* text) {
    std::wstring out;
    if (!text) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        unsigned long u = *s;
        int extra = u < 0x80 ? 0 : (u >> 5) == 6 ? 1 : (u >> 4) == 14 ? 2 : (u >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += L'\xFFFD';
            ++s;
            continue;
        }
        u &= extra == 0 ? 0x7F : (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) break;
            u = (u << 6) | (s[i] & 0x3F);
        }
        if (i <= extra || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            out += L'\xFFFD';
            ++s;
            continue;
        }
        out += static_cast<wchar_t>(u);
        s += extra + 1;
    }
    return out;
}

UString* InternUtf8(const char* text) { return text ? Intern(FromUtf8(text).c_str()) : nullptr; }

void AddEscaped(StringBuilderA& out, const char* text) {
    if (!text) return;
    const char* run = text;
    for (const char* c = text;; ++c) {
        const char* entity = *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : *c == '"' ? "&quot;" : nullptr;
        if (!entity && *c) continue;
        if (c > run) out.Add(run, 0, static_cast<int>(c - run));
        if (!*c) break;
        out.Add(entity);
        run = c + 1;
    }
}

void AddEscaped(StringBuilderA& out, UString* text) {
    if (text) AddEscaped(out, ToUtf8(text->Text()).c_str());
}

void AddAttribute(StringBuilderA& out, const char* key, UString* value) {
    out.Add(key);
    AddEscaped(out, value);
    out.Add(FragmentXML::gQuote);
}

void AddHeadTail(StringBuilderA& out, UString* className, int featureLevel) {
    AddAttribute(out, FragmentXML::gClass, className);
    out.Add(FragmentXML::gVersion1);
    out.Add(FragmentXML::gFeatureLevel);
    out.Add(featureLevel);
    out.Add(FragmentXML::gQuote);
    out.Add(FragmentXML::gCloseTag);
}

void AddCData(StringBuilderA& out, const char* text) {
    if (!text) return;
    const char* run = text;
    while (const char* end = strstr(run, "]]>")) {
        out.Add(run, 0, static_cast<int>(end - run) + 2);
        out.Add("]]><![CDATA[");
        run = end + 2;
    }
    out.Add(run);
}

}  // namespace FragmentText

using namespace FragmentText;

namespace {

// Formats in the "C" locale whatever the process locale.
template <class... A>
std::string CFormat(const char* format, A... args) {
    locale_t old = uselocale(VRX::OS::get_ansi_locale());
    char buffer[512];  // "%f" of 1e38 and "%.17g" fit
    snprintf(buffer, sizeof buffer, format, args...);
    uselocale(old);
    return buffer;
}

std::string F(float v) { return CFormat("%f", static_cast<double>(v)); }

// "%.16g", or "%.17g" when the shorter text does not read back equal.
std::string D(double v) {
    std::string text = CFormat("%.16g", v);
    if (strtod_l(text.c_str(), nullptr, VRX::OS::get_ansi_locale()) != v && !std::isnan(v)) text = CFormat("%.17g", v);
    return text;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
}

template <class T>
std::string One(const T& v);
template <>
std::string One(const bool& v) { return v ? "true" : "false"; }
template <>
std::string One(const int& v) { return CFormat("%d", v); }
template <>
std::string One(const unsigned int& v) { return CFormat("%u", v); }
template <>
std::string One(const float& v) { return F(v); }
template <>
std::string One(const double& v) { return D(v); }
template <>
std::string One(const vec2<float>& v) { return Join({F(v.x), F(v.y)}); }
template <>
std::string One(const vec3<float>& v) { return Join({F(v.x), F(v.y), F(v.z)}); }
template <>
std::string One(const vec4<float>& v) { return Join({F(v.x), F(v.y), F(v.z), F(v.w)}); }
template <>
std::string One(const vec2<double>& v) { return Join({D(v.x), D(v.y)}); }
template <>
std::string One(const vec3<double>& v) { return Join({D(v.x), D(v.y), D(v.z)}); }
template <>
std::string One(const vec4<double>& v) { return Join({D(v.x), D(v.y), D(v.z), D(v.w)}); }
template <>
std::string One(const vec2<int>& v) { return Join({One(v.x), One(v.y)}); }
template <>
std::string One(const vec3<int>& v) { return Join({One(v.x), One(v.y), One(v.z)}); }
template <>
std::string One(const vec4<int>& v) { return Join({One(v.x), One(v.y), One(v.z), One(v.w)}); }
template <>
std::string One(const mat4<float>& v) {
    std::vector<std::string> parts;
    for (float e : v.m) parts.push_back(F(e));
    return Join(parts);
}

template <class T>
std::string Single(const T* v) {
    return v ? One(*v) : std::string();
}

template <class T>
std::string Array(const T* values, unsigned int n) {
    std::string out;
    if (!values) return out;
    for (unsigned int i = 0; i < n; ++i) out += (i ? ",[" : "[") + One(values[i]) + "]";
    return out;
}

}  // namespace

std::string ParamValueToString(AParameter* p) {
    const unsigned int n = p->ArraySize();
    switch (p->Type()) {
    case AParameter::Bool: return n ? Array(p->AsBoolArray(), n) : One(p->AsBool());
    case AParameter::Int: return n ? Array(p->AsIntArray(), n) : One(p->AsInt());
    case AParameter::Uint: return n ? Array(p->AsUintArray(), n) : One(p->AsUint());
    case AParameter::Enum: return One(p->AsEnum());
    case AParameter::Float: return n ? Array(p->AsFloatArray(), n) : One(p->AsFloat());
    case AParameter::Float2: return n ? Array(p->AsFloat2Array(), n) : Single(p->AsFloat2());
    case AParameter::Float3:
    case AParameter::Color: return n ? Array(p->AsFloat3Array(), n) : Single(p->AsFloat3());
    case AParameter::Float4:
    case AParameter::ColorAlpha: return n ? Array(p->AsFloat4Array(), n) : Single(p->AsFloat4());
    case AParameter::Float4x4: return n ? Array(p->AsMatrixArray(), n) : Single(p->AsMatrix());
    case AParameter::Int2: return n ? Array(p->AsInt2Array(), n) : Single(p->AsInt2());
    case AParameter::Int3: return n ? Array(p->AsInt3Array(), n) : Single(p->AsInt3());
    case AParameter::Int4: return n ? Array(p->AsInt4Array(), n) : Single(p->AsInt4());
    case AParameter::Double: return n ? Array(p->AsDoubleArray(), n) : One(p->AsDouble());
    case AParameter::Double2: return n ? Array(p->AsDouble2Array(), n) : Single(p->AsDouble2());
    case AParameter::Double3: return n ? Array(p->AsDouble3Array(), n) : Single(p->AsDouble3());
    case AParameter::Double4: return n ? Array(p->AsDouble4Array(), n) : Single(p->AsDouble4());
    case AParameter::String:
    case AParameter::StringAlias: {
        VRX::Objects::KString* s = p->AsString();
        return s ? ToUtf8(s->Buffer()) : std::string();
    }
    default: return std::string();
    }
}

namespace {

bool HasValueText(AParameter::EType t) {
    switch (t) {
    case AParameter::Bool: case AParameter::Int: case AParameter::Uint: case AParameter::Enum: case AParameter::Float:
    case AParameter::Float2: case AParameter::Float3: case AParameter::Color: case AParameter::Float4:
    case AParameter::ColorAlpha: case AParameter::Float4x4: case AParameter::Int2: case AParameter::Int3:
    case AParameter::Int4: case AParameter::Double: case AParameter::Double2: case AParameter::Double3:
    case AParameter::Double4: case AParameter::String: case AParameter::StringAlias: return true;
    default: return false;
    }
}

}  // namespace

void valuesToXml(AFragmentParameter* p, StringBuilderA& out, bool creationNames) {
    if (!p || !HasValueText(p->Type())) return;
    out.Add("<");
    out.Add(ParamTypeToStringA(p->Type()));
    out.Add(" name=\"");
    AddEscaped(out, creationNames ? p->CreationName() : p->Name());
    out.Add("\" ");
    if (p->ArraySize() != 0) {
        out.Add("size=\"");
        out.Add(p->ArraySize());
        out.Add("\" ");
    }
    out.Add("value=\"");
    AddEscaped(out, ParamValueToString(p).c_str());
    out.Add("\"  />\r\n");
}

bool AFragment::FragmentParamValuesToXml(const AParameterSet& set, StringBuilderA& out, bool creationNames) const {
    out.Add(FragmentXML::gBeginValues);
    for (int i = 0; i < set.Count(); ++i) {
        auto* p = dynamic_cast<AFragmentParameter*>(set.At(i));
        if (!p || !p->IsSet()) continue;
        switch (p->Type()) {
        case AParameter::Struct: case AParameter::Texture1: case AParameter::Texture2: case AParameter::Texture3:
        case AParameter::TextureCube: case AParameter::Sampler: case AParameter::Object: case AParameter::CountedObject:
        case AParameter::Camera: case AParameter::World: case AParameter::StateSetter: case AParameter::EffectInstance:
        case AParameter::EffectInstanceArray: case AParameter::Target: case AParameter::StringArray:
        case AParameter::Reserved: continue;
        default: break;
        }
        valuesToXml(p, out, creationNames);
    }
    out.Add(FragmentXML::gEndValues);
    return true;
}

// ---------------------------------------------------------------------------
// Reading values

namespace {

bool ReadComponent(const char* token, float& v) {
    char* end = nullptr;
    errno = 0;
    const float x = strtof_l(token, &end, VRX::OS::get_ansi_locale());
    if (end == token) return false;
    v = x;
    return true;
}
bool ReadComponent(const char* token, double& v) {
    char* end = nullptr;
    const double x = strtod_l(token, &end, VRX::OS::get_ansi_locale());
    if (end == token) return false;
    v = x;
    return true;
}
bool ReadComponent(const char* token, int& v) { return sscanf(token, "%d", &v) == 1; }
bool ReadComponent(const char* token, unsigned int& v) { return sscanf(token, "%u", &v) == 1; }

// Reads up to `count` components from text split at spaces, tabs and
// commas; missing or unreadable ones keep their value.
template <class C>
void ReadComponents(const char* text, C* components, int count) {
    std::string copy(text ? text : "");
    char* save = nullptr;
    int i = 0;
    for (char* token = strtok_r(copy.data(), " \t,", &save); token && i < count;
         token = strtok_r(nullptr, " \t,", &save), ++i)
        ReadComponent(token, components[i]);
}

}  // namespace

template <>
bool convertStringToValue(const char* text, bool& value) {
    value = text && strcmp(text, "true") == 0;
    return true;
}
template <>
bool convertStringToValue(const char* text, int& value) {
    if (text) ReadComponent(text, value);
    return true;
}
template <>
bool convertStringToValue(const char* text, unsigned int& value) {
    if (text) ReadComponent(text, value);
    return true;
}
template <>
bool convertStringToValue(const char* text, float& value) {
    if (text) ReadComponent(text, value);
    return true;
}
template <>
bool convertStringToValue(const char* text, double& value) {
    if (text) ReadComponent(text, value);
    return true;
}
#define VRX_VECTOR_READER(T, C, N)                                           \
    template <>                                                              \
    bool convertStringToValue(const char* text, T& value) {                  \
        ReadComponents<C>(text, reinterpret_cast<C*>(&value), N);            \
        return true;                                                         \
    }
VRX_VECTOR_READER(vec2<float>, float, 2)
VRX_VECTOR_READER(vec3<float>, float, 3)
VRX_VECTOR_READER(vec4<float>, float, 4)
VRX_VECTOR_READER(vec2<double>, double, 2)
VRX_VECTOR_READER(vec3<double>, double, 3)
VRX_VECTOR_READER(vec4<double>, double, 4)
VRX_VECTOR_READER(vec2<int>, int, 2)
VRX_VECTOR_READER(vec3<int>, int, 3)
VRX_VECTOR_READER(vec4<int>, int, 4)
VRX_VECTOR_READER(mat4<float>, float, 16)
#undef VRX_VECTOR_READER

template <class T>
bool convertStringToValueArray(const char* text, int n, T* slots) {
    if (!text) return true;
    int stored = 0;
    const char* start = nullptr;
    for (const char* c = text; *c; ++c) {
        if (*c == '[') {
            start = c + 1;
        } else if (*c == ']' && start) {
            if (stored >= n) return false;
            const char* b = start;
            const char* e = c;
            while (b < e && (*b == ' ' || *b == '\t')) ++b;
            while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
            convertStringToValue(std::string(b, e).c_str(), slots[stored++]);
            start = nullptr;
        }
    }
    return true;
}

template bool convertStringToValueArray(const char*, int, bool*);
template bool convertStringToValueArray(const char*, int, int*);
template bool convertStringToValueArray(const char*, int, unsigned int*);
template bool convertStringToValueArray(const char*, int, float*);
template bool convertStringToValueArray(const char*, int, double*);
template bool convertStringToValueArray(const char*, int, vec2<float>*);
template bool convertStringToValueArray(const char*, int, vec3<float>*);
template bool convertStringToValueArray(const char*, int, vec4<float>*);
template bool convertStringToValueArray(const char*, int, vec2<double>*);
template bool convertStringToValueArray(const char*, int, vec3<double>*);
template bool convertStringToValueArray(const char*, int, vec4<double>*);
template bool convertStringToValueArray(const char*, int, vec2<int>*);
template bool convertStringToValueArray(const char*, int, vec3<int>*);
template bool convertStringToValueArray(const char*, int, vec4<int>*);
template bool convertStringToValueArray(const char*, int, mat4<float>*);

namespace {

// Reads a single value (starting zeroed) and stores it with the setter.
template <class T, class Set>
void StoreSingle(const char* text, Set set) {
    T value{};
    convertStringToValue(text, value);
    set(value);
}

// Reads n elements into a zeroed temporary array and stores them.
template <class T, class Set>
void StoreArray(const char* text, unsigned int n, Set set) {
    std::vector<T> values(n, T{});
    convertStringToValueArray(text, static_cast<int>(n), values.data());
    set(values.data(), n);
}

}  // namespace

bool AFragment::ConvertStringToParamValue(const char* text, AParameter* p) {
    if (!p) return true;
    if (!text) text = "";
    const unsigned int n = p->ArraySize();
    switch (p->Type()) {
    case AParameter::Bool:
        if (n) {
            std::unique_ptr<bool[]> values(new bool[n]());
            convertStringToValueArray(text, static_cast<int>(n), values.get());
            p->AsBoolArray(values.get(), n);
        } else {
            p->AsBool(strcmp(text, "true") == 0);
        }
        break;
    case AParameter::Int:
        if (n) StoreArray<int>(text, n, [&](const int* v, unsigned k) { p->AsIntArray(v, k); });
        else StoreSingle<int>(text, [&](int v) { p->AsInt(v); });
        break;
    case AParameter::Uint:
        if (n) StoreArray<unsigned>(text, n, [&](const unsigned* v, unsigned k) { p->AsUintArray(v, k); });
        else StoreSingle<unsigned>(text, [&](unsigned v) { p->AsUint(v); });
        break;
    case AParameter::Float:
        if (n) StoreArray<float>(text, n, [&](const float* v, unsigned k) { p->AsFloatArray(v, k); });
        else StoreSingle<float>(text, [&](float v) { p->AsFloat(v); });
        break;
    case AParameter::Float2:
        if (n) StoreArray<vec2<float>>(text, n, [&](const vec2<float>* v, unsigned k) { p->AsFloat2Array(v, k); });
        else StoreSingle<vec2<float>>(text, [&](const vec2<float>& v) { p->AsFloat2(v); });
        break;
    case AParameter::Float3:
    case AParameter::Color:
        if (n) StoreArray<vec3<float>>(text, n, [&](const vec3<float>* v, unsigned k) { p->AsFloat3Array(v, k); });
        else StoreSingle<vec3<float>>(text, [&](const vec3<float>& v) { p->AsFloat3(v); });
        break;
    case AParameter::Float4:
    case AParameter::ColorAlpha:
        if (n) StoreArray<vec4<float>>(text, n, [&](const vec4<float>* v, unsigned k) { p->AsFloat4Array(v, k); });
        else StoreSingle<vec4<float>>(text, [&](const vec4<float>& v) { p->AsFloat4(v); });
        break;
    case AParameter::Float4x4:
        if (n) StoreArray<mat4<float>>(text, n, [&](const mat4<float>* v, unsigned k) { p->AsMatrixArray(v, k); });
        else StoreSingle<mat4<float>>(text, [&](const mat4<float>& v) { p->AsMatrix(v); });
        break;
    case AParameter::Int2:
        if (n) StoreArray<vec2<int>>(text, n, [&](const vec2<int>* v, unsigned k) { p->AsInt2Array(v, k); });
        else StoreSingle<vec2<int>>(text, [&](const vec2<int>& v) { p->AsInt2(v); });
        break;
    case AParameter::Int3:
        if (n) StoreArray<vec3<int>>(text, n, [&](const vec3<int>* v, unsigned k) { p->AsInt3Array(v, k); });
        else StoreSingle<vec3<int>>(text, [&](const vec3<int>& v) { p->AsInt3(v); });
        break;
    case AParameter::Int4:
        if (n) StoreArray<vec4<int>>(text, n, [&](const vec4<int>* v, unsigned k) { p->AsInt4Array(v, k); });
        else StoreSingle<vec4<int>>(text, [&](const vec4<int>& v) { p->AsInt4(v); });
        break;
    case AParameter::Double:
        if (n) StoreArray<double>(text, n, [&](const double* v, unsigned k) { p->AsDoubleArray(v, k); });
        else StoreSingle<double>(text, [&](double v) { p->AsDouble(v); });
        break;
    case AParameter::Double2:
        if (n) StoreArray<vec2<double>>(text, n, [&](const vec2<double>* v, unsigned k) { p->AsDouble2Array(v, k); });
        else StoreSingle<vec2<double>>(text, [&](const vec2<double>& v) { p->AsDouble2(v); });
        break;
    case AParameter::Double3:
        if (n) StoreArray<vec3<double>>(text, n, [&](const vec3<double>* v, unsigned k) { p->AsDouble3Array(v, k); });
        else StoreSingle<vec3<double>>(text, [&](const vec3<double>& v) { p->AsDouble3(v); });
        break;
    case AParameter::Double4:
        if (n) StoreArray<vec4<double>>(text, n, [&](const vec4<double>* v, unsigned k) { p->AsDouble4Array(v, k); });
        else StoreSingle<vec4<double>>(text, [&](const vec4<double>& v) { p->AsDouble4(v); });
        break;
    case AParameter::Enum: StoreSingle<int>(text, [&](int v) { p->AsEnum(v); }); break;
    case AParameter::String:
        if (*text) p->AsString(FromUtf8(text).c_str());
        break;
    default: break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing fragments

void AFragment::ParamFlagsToXml(AFragmentParameter* p, StringBuilderA& out) const {
    std::string words;
    for (const FlagWord& f : kFlagWords)
        if (p->Flag(f.bit)) words += (words.empty() ? "" : ",") + std::string(f.word);
    if (!words.empty()) {
        out.Add(FragmentXML::gFlags);
        out.Add(words.c_str());
        out.Add(FragmentXML::gQuote);
    }
    if (auto* in = dynamic_cast<InParameter*>(p); in && in->EvaluatedByOwner()) out.Add(" evaluatedByOwner=\"true\" ");
    if (auto* out2 = dynamic_cast<OutParameter*>(p); out2 && out2->IsInOutParam()) out.Add(" isInOutParam=\"true\" ");
}

void AFragment::ParamToXml(AFragmentParameter* p, StringBuilderA& out) const {
    using namespace FragmentXML;
    auto* output = dynamic_cast<OutParameter*>(p);
    if (output && output->IsAliasParameter()) {
        out.Add(gAlias);
    } else {
        out.Add(gOpenTag);
        out.Add(ParamTypeToStringA(p->Type()));
        out.Add(gSpace);
    }
    AddAttribute(out, gName, p->CreationName());
    if (p->Semantic()) AddAttribute(out, gSemantic, p->Semantic());
    if (p->ArraySize() != 0) {
        out.Add(gSize);
        out.Add(p->ArraySize());
        out.Add(gQuote);
    }
    if (p->StructName() && p->StructName()->Text() && *p->StructName()->Text()) {
        out.Add(gStructName);
        AddEscaped(out, p->StructName()->Text());
        out.Add(gQuote);
    }
    ParamFlagsToXml(p, out);
    out.Add(gEndNode);
}

void AFragment::ToXML(StringBuilderA& out) const {
    using namespace FragmentXML;
    if (!mName) return;
    out.Add(gBeginFragment);
    AddAttribute(out, gUIName, mName);
    AddAttribute(out, gName, mInternalName ? mInternalName : mName);
    out.Add(gType);
    out.Add(fragTypeToString(FragmentType()));
    out.Add(gQuote);
    AddHeadTail(out, ClassName(), mFeatureLevel);
    if (mDescription) {
        out.Add(gBeginDescription);
        out.Add(gCData);
        AddCData(out, ToUtf8(mDescription->Text()).c_str());
        out.Add(gEndCData);
        out.Add(gEndDescription);
    }
    for (int i = 0; i < KeywordCount(); ++i) {
        out.Add(gBeginKeyword);
        AddEscaped(out, Keyword(i));
        out.Add(gQuote);
        out.Add(gEndNode);
    }
    out.Add(gBeginProperties);
    for (int i = 0; i < mInputs.Count(); ++i)
        if (auto* p = dynamic_cast<AFragmentParameter*>(mInputs.At(i))) {
            out.Add(gTab2);
            ParamToXml(p, out);
        }
    out.Add(gEndProperties);
    FragmentParamValuesToXml(mInputs, out, true);
    out.Add(gBeginOutputs);
    for (int i = 0; i < mOutputs.Count(); ++i)
        if (auto* p = dynamic_cast<AFragmentParameter*>(mOutputs.At(i))) {
            out.Add(gTab2);
            ParamToXml(p, out);
        }
    out.Add(gEndOutputs);
}

void ShadeFragment::ToXML(StringBuilderA& out) const {
    using namespace ShadeFragmentXML;
    if (!Name()) return;
    AFragment::ToXML(out);
    out.Add(gBeginAllImplementation);
    out.Add(gCloseTag);
    for (int i = 0; i < mImplementations.Count(); ++i) {
        auto* impl = dynamic_cast<SourceImplementation*>(mImplementations[i]);
        if (!impl) continue;
        out.Add(gBeginShadeImplementation);
        out.Add(gRender);
        AddEscaped(out, impl->Render());
        out.Add(gEndQuote);
        out.Add(gLanguage);
        AddEscaped(out, impl->Language());
        out.Add(gEndQuote);
        out.Add(gLangVersion);
        out.Add(F(impl->LanguageVersion()).c_str());
        out.Add(gEndQuote);
        out.Add(gCloseTag);
        out.Add(gFunctionName);
        if (impl->FunctionName()) AddEscaped(out, impl->FunctionName()->Text());
        out.Add(gEndQuote);
        out.Add(gEndNode);
        for (int d = 0; d < impl->DeclarationCount(); ++d) {
            const SourceImplementation::Declaration* decl = impl->DeclarationAt(d);
            out.Add(gDeclaration);
            if (decl->mName) AddEscaped(out, decl->mName->Text());
            out.Add(gEndQuote);
            out.Add(gCloseTag);
            out.Add(gCData);
            if (decl->mText) AddCData(out, decl->mText->Text());
            out.Add(gEndCData);
            out.Add(gEndDeclaration);
        }
        for (int which = 0; which < 2; ++which) {
            VRX::Objects::UStringA* text = which == 0 ? impl->Source(0) : impl->AlternateSource(0);
            if (!text || !text->Text() || !*text->Text()) continue;
            out.Add(which == 0 ? gSource : gAlternateSource);
            out.Add(gCData);
            AddCData(out, text->Text());
            out.Add(gEndCData);
            out.Add(which == 0 ? gEndSource : gEndAlternateSource);
        }
        out.Add(gEndShadeImplementation);
    }
    out.Add(gEndAllImplementation);
    out.Add(gEndFragment);
}

// ---------------------------------------------------------------------------
// Reading fragments

namespace {

void Warn(const std::wstring& message) { VRX::Objects::ObjModel::Warning(message.c_str()); }

std::wstring NameText(const AFragment* f) { return f->Name() ? f->Name()->Text() : L""; }

// An element's text: its text children (CDATA sections included) joined.
std::string ElementText(const TiXmlElement* e) {
    std::string text;
    for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling())
        if (const TiXmlText* t = n->ToText()) text += t->Value();
    return text;
}

// Parses a flag text: digits alone give their value, else the leading
// number with the words of the flag table applied.
unsigned int ParseFlags(const AFragment& f, const char* text) {
    if (!text) return 0;
    const char* c = text;
    while (*c >= '0' && *c <= '9') ++c;
    unsigned int flags = static_cast<unsigned int>(strtoul(text, nullptr, 10));
    if (*c) f.StringToParamFlags(flags, text);
    return flags;
}

// Reads a "size": a decimal count of 0 to 65,536; anything else is refused.
bool ParseSize(const char* text, unsigned int& size) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || *end || errno || v < 0 || v > 65536) return false;
    size = static_cast<unsigned int>(v);
    return true;
}

struct ParamAttributes {
    UString* name = nullptr;
    VRX::Objects::UStringA* structName = nullptr;
    UString* semantic = nullptr;
    unsigned int size = 0;
    unsigned int flags = 0;
    bool evaluatedByOwner = false;
    bool inOut = false;
};

// false: a bad size (warned).
bool ReadParamAttributes(const AFragment& f, const TiXmlElement* e, ParamAttributes& a, bool input) {
    for (const TiXmlAttribute* at = e->FirstAttribute(); at; at = at->Next()) {
        const std::string key = at->Name();
        const char* value = at->Value();
        if (key == "name") {
            a.name = InternUtf8(value);
        } else if (key == "struct_name") {
            a.structName = InternA(value);
        } else if (key == "semantic") {
            a.semantic = InternUtf8(value);
        } else if (key == "size") {
            if (!ParseSize(value, a.size)) {
                Warn(L"Invalid parameter size " + FromUtf8(value) + L" found in fragment " + NameText(&f));
                return false;
            }
        } else if (key == "flags") {
            a.flags = ParseFlags(f, value);
        } else if (input && key == "evaluatedByOwner") {
            a.evaluatedByOwner = strcmp(value, "true") == 0;
        } else if (!input && key == "isInOutParam") {
            a.inOut = strcmp(value, "true") == 0;
        } else if (input) {
            Warn(L"Unknown property type " + FromUtf8(key.c_str()) + L" found in fragment " + NameText(&f));
        }
    }
    return true;
}

void Apply(AFragmentParameter* p, const ParamAttributes& a) {
    if (a.semantic) p->Semantic(a.semantic);
    if (a.structName) p->StructName(a.structName);
    if (a.flags) p->Flags(p->Flags() | a.flags);
}

}  // namespace

void AFragment::StringToParamFlags(unsigned int& flags, const char* text) const {
    flags &= ~kFlagMask;
    if (!text) return;
    std::string copy(text);  // the split writes into its text
    char* save = nullptr;
    for (char* token = strtok_r(copy.data(), " ,", &save); token; token = strtok_r(nullptr, " ,", &save))
        for (const FlagWord& f : kFlagWords)
            if (strcmp(token, f.word) == 0) flags |= f.bit;
}

bool ShadeFragment::FromXML(StringBuilderA& text) {
    TiXmlDocument document;
    document.Parse(text.Text() ? text.Text() : "", nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (!root) return false;
    bool named = false, internal = false;
    for (const TiXmlAttribute* at = root->FirstAttribute(); at; at = at->Next()) {
        const std::string key = at->Name();
        if (key == "uiName") {
            mName = InternUtf8(at->Value());
            named = true;
        } else if (key == "name") {
            mInternalName = InternUtf8(at->Value());
            internal = true;
        } else if (key == "type") {
            mFragmentType = StringToFragType(at->Value());
        } else if (key == "feature_level") {
            mFeatureLevel = atoi(at->Value());
        }
    }
    const wchar_t* missing = !named || !mName ? L"The shade fragment's name is not set in the XML source."
                             : !internal || !mInternalName
                                 ? L"The shade fragment's internal name is not set in the XML source."
                             : mFragmentType == eFragmentUnknown ? L"The shade fragment's type is not set in the XML source."
                                                                 : nullptr;
    if (missing) {
        Warn(missing);
        return false;
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->Value();
        if (kind == "description") {
            mDescription = InternUtf8(ElementText(child).c_str());
        } else if (kind == "keyword") {
            if (const TiXmlAttribute* at = child->FirstAttribute()) AddKeyword(InternUtf8(at->Value()));
        } else if (kind == "properties") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                ParamAttributes a;
                if (!ReadParamAttributes(*this, e, a, true)) return false;
                if (!a.name) {
                    Warn(L"The name of an input parameter in the shade fragment is not set in the XML source.");
                    return false;
                }
                auto* in = new InParameter(this, a.name, StringAToParamType(e->Value()), a.size, AParameter::SubNone);
                Apply(in, a);
                in->EvaluatedByOwner(a.evaluatedByOwner);
                mInputs.Add(in);
            }
        } else if (kind == "values") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                const AParameter::EType type = StringAToParamType(e->Value());
                InParameter* target = nullptr;
                for (const TiXmlAttribute* at = e->FirstAttribute(); at; at = at->Next()) {
                    const std::string key = at->Name();
                    if (key == "name") {
                        const std::wstring name = FromUtf8(at->Value());
                        target = Input(Intern(name.c_str()));
                        if (!target) {
                            Sys::Warning((L"Value setter references unknown fragment parameter '" + name + L"'.").c_str());
                            return false;
                        }
                        if (target->Type() != type) {
                            Sys::Warning((L"Value setter type '" + FromUtf8(e->Value()) +
                                          L"' is different from the type of the fragment parameter '" + name + L"'.")
                                             .c_str());
                            return false;
                        }
                    } else if (key == "value" && target) {
                        ConvertStringToParamValue(at->Value(), target);
                    }
                }
            }
        } else if (kind == "outputs") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                ParamAttributes a;
                if (!ReadParamAttributes(*this, e, a, false)) return false;
                if (!a.name) {
                    Warn(L"The name of an output parameter in the shade fragment is not set in the XML source.");
                    return false;
                }
                OutParameter* out = nullptr;
                if (strcmp(e->Value(), "alias") == 0) {
                    InParameter* in = Input(a.name);
                    if (!in) continue;
                    out = new AliasParameter(in);
                    out->Parent(this);
                } else {
                    out = new OutParameter(this, a.name, StringAToParamType(e->Value()), a.size);
                }
                Apply(out, a);
                out->IsInOutParam(a.inOut);
                mOutputs.Add(out);
            }
        } else if (kind == "implementation") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                VRX::Objects::AutoPtr<SourceImplementation> impl(new SourceImplementation());
                for (const TiXmlAttribute* at = e->FirstAttribute(); at; at = at->Next()) {
                    const std::string key = at->Name();
                    if (key == "render") impl->Render(InternUtf8(at->Value()));
                    else if (key == "language") impl->Language(InternUtf8(at->Value()));
                    else if (key == "lang_version") impl->LanguageVersion(strtof_l(at->Value(), nullptr, VRX::OS::get_ansi_locale()));
                }
                const TiXmlElement* first = e->FirstChildElement();
                if (!first) return false;
                if (const TiXmlAttribute* at = first->FirstAttribute()) impl->FunctionName(at->Value());
                for (const TiXmlElement* part = first->NextSiblingElement(); part; part = part->NextSiblingElement()) {
                    const std::string name = part->Value();
                    if (name == "declaration") {
                        const TiXmlAttribute* at = part->FirstAttribute();
                        if (!at) return false;
                        impl->AddDeclaration(at->Value(), ElementText(part).c_str());
                    } else if (name == "source") {
                        impl->Source(ElementText(part).c_str(), 0);
                    } else if (name == "vertex_source") {
                        impl->AlternateSource(ElementText(part).c_str(), 0);
                    }
                }
                AddImplementation(impl.Get());
            }
        } else {
            Warn(L"Unknown value " + FromUtf8(kind.c_str()) + L" found in fragment " + NameText(this));
        }
    }
    return true;
}

UString* FragmentHelper::GetFragmentClassName(const char* xml) {
    TiXmlDocument document;
    document.Parse(xml ? xml : "", nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    const char* name = root ? root->Attribute("class") : nullptr;
    return name ? InternUtf8(name) : nullptr;
}

}  // namespace VRX::Devices
