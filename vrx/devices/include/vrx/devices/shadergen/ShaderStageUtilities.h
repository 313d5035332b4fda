#pragma once
// Free helpers the shader stages and both compilers share: which parameters
// travel between stages, domain-stage renaming, the vertex-field type of a
// parameter type, the position fragment and the clip-plane test.

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/geometry/VertexFormat.h"

namespace VRX::Devices {

class ASourceGenerator;
class AShaderStage;

// Gathers, over the fragments that feed `output`, the varying outputs that
// nothing consumes.
void GetUnconnectedOutputs(OutParameter* output, AParameterSet& into, const VRX::Objects::UString* language);
bool IsVaryingInput(AParameter* parameter, ASourceGenerator* generator);
bool IsPatchConstantParam(AParameter* parameter, ASourceGenerator* generator);
// The set holds a parameter named "Tw" or "Bw".
bool HasTangentInput(AParameterSet* set);
// Renames the unconnected per-vertex inputs a domain stage reads from the
// control points ("Pw" to "Pb" with the flag, "Pq" without, ...).
void RenameDomainInputs(OutParameter* output, bool flag);
EVertexFieldType ParamType2FieldType(AParameter::EType type);
// A new graph named "Position" rooted at the output of the position
// fragment the class factory makes; null when it has none.
FragmentGraph* GeneratePositionFragment(int clipping, ASourceGenerator* generator);
bool LanguageSupportsClipping(const VRX::Objects::UString* language, float version);
// Removes from the second stage the declarations, functions (not for GLSL)
// and globals the first stage already has.
void RemoveDuplicateSourceCode(AShaderStage* first, AShaderStage* second, bool glsl);

}  // namespace VRX::Devices
