#pragma once
// The XML text of fragments: the literal pieces the writers assemble, the
// names of fragment types, parameter types and flags, and the text form of
// parameter values in both directions. Text is UTF-8 whatever the process
// locale; numbers are written and read in the "C" locale.

#include <string>

#include "vrx/devices/fragments/Fragments.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

namespace FragmentXML {
extern const char *gOpenTag, *gSpace, *gDot, *gComma, *gQuote, *gCloseTag, *gEndNode, *gQuoteEndNode, *gTab1, *gTab2;
extern const char *gBeginFragment, *gEndFragment, *gBeginDescription, *gEndDescription, *gBeginKeyword;
extern const char *gBeginProperties, *gEndProperties, *gBeginValues, *gEndValues, *gBeginOutputs, *gEndOutputs;
extern const char *gBeginFragments, *gEndFragments, *gBeginConnections, *gEndConnections;
extern const char *gBeginFragmentGraph, *gEndFragmentGraph, *gBeginFragmentRef, *gBeginConnection, *gTo;
extern const char *gBeginImplementation, *gEndImplementation, *gAlias;
extern const char *gName, *gUIName, *gRef, *gType, *gClass, *gValue, *gVersion, *gFeatureLevel, *gLanguage, *gEffect;
extern const char *gIndex, *gColor, *gDepth, *gStencil, *gFormat, *gSize, *gRelSize, *gRenderer, *gConfig;
extern const char *gSemantic, *gStructName, *gFlags, *gVersion1, *gArg, *gCData, *gEndCData;
}  // namespace FragmentXML

namespace ShadeFragmentXML {
extern const char *gBeginAllImplementation, *gBeginShadeImplementation, *gEndAllImplementation,
    *gEndShadeImplementation;
extern const char *gRender, *gLanguage, *gLangVersion, *gAPI, *gAPIVersion, *gEndQuote, *gEndNode, *gOpenTag,
    *gCloseTag;
extern const char *gFunctionName, *gDeclaration, *gEndDeclaration, *gSource, *gEndSource, *gAlternateSource,
    *gEndAlternateSource;
extern const char *gSourceRef, *gEndSourceRef, *gAlternateSourceRef, *gEndAlternateSourceRef, *gCData, *gEndCData,
    *gEndFragment;
}  // namespace ShadeFragmentXML

const char* fragTypeToString(EFragmentType type);
EFragmentType StringToFragType(const char* text);
const char* ParamTypeToStringA(AParameter::EType type);
AParameter::EType StringAToParamType(const char* text);

namespace FragmentText {
// UTF-8 of a wide text and back; bytes that are no UTF-8 become U+FFFD.
std::string ToUtf8(const wchar_t* text);
std::wstring FromUtf8(const char* text);
// Interned wide name of a UTF-8 text (null for null).
VRX::Objects::UString* InternUtf8(const char* text);
// Appends text with & < > " escaped (attribute values and element text).
void AddEscaped(VRX::Objects::StringBuilderA& out, const char* text);
void AddEscaped(VRX::Objects::StringBuilderA& out, VRX::Objects::UString* text);
// Appends key, the escaped value and the closing quote (key is one of the
// FragmentXML attribute pieces, which end in an opening quote).
void AddAttribute(VRX::Objects::StringBuilderA& out, const char* key, VRX::Objects::UString* value);
// The end of a document head: class, version and feature level, " >".
void AddHeadTail(VRX::Objects::StringBuilderA& out, VRX::Objects::UString* className, int featureLevel);
// Appends a CDATA body; a "]]>" inside is split over two sections.
void AddCData(VRX::Objects::StringBuilderA& out, const char* text);
}  // namespace FragmentText

// The value text of a parameter (empty when its type has none).
std::string ParamValueToString(AParameter* p);
// Appends the value element of `p` (nothing for a type without value text).
void valuesToXml(AFragmentParameter* p, VRX::Objects::StringBuilderA& out, bool creationNames);

// Reads up to n array elements of "[..],[..]" text into the slots; false
// when the text held more.
template <class T>
bool convertStringToValueArray(const char* text, int n, T* slots);
template <class T>
bool convertStringToValue(const char* text, T& value);

// The class attribute of a fragment document's root, or null.
struct FragmentHelper {
    static VRX::Objects::UString* GetFragmentClassName(const char* xml);
};

}  // namespace VRX::Devices
