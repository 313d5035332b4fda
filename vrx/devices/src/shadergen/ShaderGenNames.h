#pragma once

#include <charconv>
// Interned names the generators and stages compare against or write, made
// once on first use (thread-safe) and kept for the life of the process.

#include "vrx/devices/fragments/Fragments.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {
class ASourceGenerator;
}

namespace VRX::Devices::ShaderGen {

struct Names {
    using UString = VRX::Objects::UString;
    using UStringA = VRX::Objects::UStringA;
    UString* HLSL = VRX::Objects::Intern(L"HLSL");
    UString* Cg = VRX::Objects::Intern(L"Cg");
    UString* GLSL = VRX::Objects::Intern(L"GLSL");
    UString* SV_Position = VRX::Objects::Intern(L"SV_Position");
    UString* SV_Depth = VRX::Objects::Intern(L"SV_Depth");
    UString* SV_FACE = VRX::Objects::Intern(L"SV_FACE");
    UString* SV_IsFrontFace = VRX::Objects::Intern(L"SV_IsFrontFace");
    UString* SV_DomainLocation = VRX::Objects::Intern(L"SV_DomainLocation");
    UString* SV_OutputControlPointID = VRX::Objects::Intern(L"SV_OutputControlPointID");
    UString* SV_PrimitiveID = VRX::Objects::Intern(L"SV_PrimitiveID");
    UString* SV_InstanceID = VRX::Objects::Intern(L"SV_InstanceID");
    UString* SV_PATCH = VRX::Objects::Intern(L"SV_PATCH");
    UString* SV_Coverage = VRX::Objects::Intern(L"SV_Coverage");
    UString* multiDrawID = VRX::Objects::Intern(L"multiDrawID");
    UString* POSITION = VRX::Objects::Intern(L"POSITION");
    UString* TEXTURE = VRX::Objects::Intern(L"TEXTURE");
    UString* TEXCOORD = VRX::Objects::Intern(L"TEXCOORD");
    UString* COLOR = VRX::Objects::Intern(L"COLOR");
    UString* TANGENT = VRX::Objects::Intern(L"TANGENT");
    UString* BINORMAL = VRX::Objects::Intern(L"BINORMAL");
    UString* BITANGENT = VRX::Objects::Intern(L"BITANGENT");
    UString* FACE = VRX::Objects::Intern(L"FACE");
    UString* VFACE = VRX::Objects::Intern(L"VFACE");
    UString* PRIMITIVEID = VRX::Objects::Intern(L"PRIMITIVEID");
    UString* INSTANCEID = VRX::Objects::Intern(L"INSTANCEID");
    UString* PosS = VRX::Objects::Intern(L"PosS");
    UString* inputs = VRX::Objects::Intern(L"inputs");
    UString* plumbing = VRX::Objects::Intern(L"plumbing");
    UString* empty = VRX::Objects::Intern(L"");
    UString* GPUStage = VRX::Objects::Intern(L"GPUStage");
    UString* patchConstantParam = VRX::Objects::Intern(L"patchConstantParam");
    UString* point = VRX::Objects::Intern(L"point");
    UString* line = VRX::Objects::Intern(L"line");
    UString* selector = VRX::Objects::Intern(L"selector");
    UString* selectionIndex = VRX::Objects::Intern(L"selectionIndex");
    UString* vertOutS = VRX::Objects::Intern(L"vertOutS");
    UString* hullOutS = VRX::Objects::Intern(L"hullOutS");
    UString* domainOutS = VRX::Objects::Intern(L"domainOutS");
    UString* geometryOutS = VRX::Objects::Intern(L"geometryOutS");
    UString* Tw = VRX::Objects::Intern(L"Tw");
    UString* Bw = VRX::Objects::Intern(L"Bw");
    UStringA* PcClipOut = VRX::Objects::InternA("PcClipOut");
    UStringA* emptyA = VRX::Objects::InternA("");
    UStringA* uniformA = VRX::Objects::InternA("uniform ");
    UStringA* externA = VRX::Objects::InternA("extern ");
};

inline const Names& N() {
    static const Names names;
    return names;
}

// Appends an interned wide name: plain ASCII directly, any other text
// through the builder's own conversion.
inline void AddWide(VRX::Objects::StringBuilderA& text, VRX::Objects::UString* name) {
    if (!name) return;
    char buffer[128];
    const int length = name->Length();
    if (length < static_cast<int>(sizeof buffer)) {
        const wchar_t* w = name->Text();
        int i = 0;
        for (; i < length && w[i] > 0 && w[i] < 0x80; ++i) buffer[i] = static_cast<char>(w[i]);
        if (i == length) {
            text.Add(buffer, 0, length);
            return;
        }
    }
    text.Add(name);
}

// Appends a decimal integer ("%d").
inline void AddInt(VRX::Objects::StringBuilderA& text, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.Add(buffer, 0, static_cast<int>(result.ptr - buffer));
}

// Moves the system values behind the other members, in the reverse of
// their former order.
void MoveSystemValuesLast(ASourceGenerator& generator, AParameterSet& members);
// Numbered texture coordinates and colours; the Cg tangent channels when
// asked for.
void AddMappedSemantic(VRX::Objects::StringBuilderA& text, VRX::Objects::UString* semantic, int& texcoords,
                       int& colors, bool cgTangents);
// The plumbing fragment of a structure, its member parameters and its
// implementation (the structure text as its declaration).
ShadeFragment* MakePlumbingFragment(VRX::Objects::UStringA* name, int featureLevel, bool unpack);
void AddPlumbingMember(ShadeFragment* fragment, AFragmentParameter* member, bool unpack);
void AddPlumbingImplementation(ShadeFragment* fragment, const ASourceGenerator& generator,
                               VRX::Objects::UStringA* name, const char* clipDeclaration,
                               VRX::Objects::StringBuilderA& scratch);

}  // namespace VRX::Devices::ShaderGen
