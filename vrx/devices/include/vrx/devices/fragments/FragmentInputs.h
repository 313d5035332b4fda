#pragma once
// The default inputs of every programmable stage: values a stage receives
// without a fragment producing them (vertex attributes, values interpolated
// from the previous stage, pipeline system values). Fragments ask for them
// by agreed names; ParseInput classifies an unconnected input against the
// stage's list. Also the multi-draw provider names of transform semantics
// and the table of domain-stage input names.

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class FragmentInputs {
public:
    using UString = VRX::Objects::UString;
    using NameMap = VRX::Objects::_HashMap<UString*, UString*>;

    // ParseInput answers: no default input, a value that arrives from the
    // previous stage or the vertex stream, a value the stage provides.
    enum EInputKind : int { eNotDefault = 0, eVaryingDefault = 1, eProvidedDefault = 2 };
    static constexpr int kKeyLength = 512;

    // Creates the default inputs of all stages, like InitializeAll.
    FragmentInputs();

    static void CreateDefaultVertexInputs();
    static void CreateDefaultGeometryInputs();
    static void CreateDefaultPixelInputs();
    static void CreateDefaultDomainInputs();
    static void CreateDefaultHullInputs();
    static void CreateDefaultHullConstantInputs();
    static void InitializeAll();
    static void UninitializeAll();

    // Classifies a parameter against the stage's defaults (creating them all
    // when the vertex set is empty) and gives it the default's data.
    static int ParseInput(EShaderType stage, AParameter* parameter, UString* suffix);
    static bool AddDefaultInput(AParameter* parameter, EShaderType stage);
    static void RemoveDefaultInput(AParameter* parameter, EShaderType stage);
    // The multi-draw provider fragment of a transform semantic, or null.
    static UString* GetMultiDrawFragName(UString* semantic);

    static void AddDomainInputNameMap(UString* name, UString* domainName);
    static void RemoveDomainInputNameMap(UString* name);
    static void ClearDomainInputNameMap();
    static UString* FindDomainInputName(UString* name);
    static UString* FindRealInputNameByDomainName(UString* domainName);

    // The set of a stage from 1 to 6, or null.
    static AParameterSet* StageInputs(EShaderType stage);

    static AParameterSet mVertexInputs;
    static AParameterSet mGeometryInputs;
    static AParameterSet mPixelInputs;
    static AParameterSet mHullInputs;
    static AParameterSet mDomainInputs;
    static AParameterSet mHullConstantInputs;
    static NameMap mDomainInputNameRemap;
};

}  // namespace VRX::Devices
