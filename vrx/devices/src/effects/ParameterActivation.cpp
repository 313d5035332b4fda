#include "vrx/devices/effects/ParameterActivation.h"

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/effects/ParameterValues.h"
#include "vrx/devices/effects/StructWrapper.h"
#include "vrx/devices/states/DeviceStates.h"

namespace VRX::Devices {

#define VRX_ACTIVATION(Name)                                                                              \
    void Name(ADrawContext&, const AParameter*& parameter, const ParameterValues* values, int index, \
              IParameterActivationTarget* target)

// Scalars pass a copy, vectors and matrices a pointer into the block, arrays
// the pointer and the parameter's array size. A value nobody holds (no block
// and no default) is not handed over.
#define VRX_COPY(Name, Getter, Operation)                                 \
    VRX_ACTIVATION(Name) {                                                \
        if (!values || !target || !parameter) return;                     \
        const auto value = values->Getter(index);                         \
        target->Operation(*parameter, value);                             \
    }
#define VRX_POINTER(Name, Getter, Operation)                              \
    VRX_ACTIVATION(Name) {                                                \
        if (!values || !target || !parameter) return;                     \
        if (const auto* value = values->Getter(index)) target->Operation(*parameter, *value); \
    }
#define VRX_ARRAY(Name, Getter, Operation)                                \
    VRX_ACTIVATION(Name) {                                                \
        if (!values || !target || !parameter) return;                     \
        if (const auto* value = values->Getter(index))                    \
            target->Operation(*parameter, value, parameter->ArraySize()); \
    }

VRX_COPY(ActivateParameterBool, AsBool, ActivateBool)
VRX_ARRAY(ActivateParameterBoolArray, AsBoolArray, ActivateBoolArray)
VRX_COPY(ActivateParameterInt, AsInt, ActivateInt)
VRX_ARRAY(ActivateParameterIntArray, AsIntArray, ActivateIntArray)
VRX_POINTER(ActivateParameterInt2, AsInt2, ActivateInt2)
VRX_POINTER(ActivateParameterInt3, AsInt3, ActivateInt3)
VRX_POINTER(ActivateParameterInt4, AsInt4, ActivateInt4)
VRX_ARRAY(ActivateParameterInt2Array, AsInt2Array, ActivateInt2Array)
VRX_ARRAY(ActivateParameterInt3Array, AsInt3Array, ActivateInt3Array)
VRX_ARRAY(ActivateParameterInt4Array, AsInt4Array, ActivateInt4Array)
VRX_COPY(ActivateParameterFloat, AsFloat, ActivateFloat)
VRX_ARRAY(ActivateParameterFloatArray, AsFloatArray, ActivateFloatArray)
VRX_POINTER(ActivateParameterFloat2, AsFloat2, ActivateFloat2)
VRX_POINTER(ActivateParameterFloat3, AsFloat3, ActivateFloat3)
VRX_POINTER(ActivateParameterFloat4, AsFloat4, ActivateFloat4)
VRX_ARRAY(ActivateParameterFloat2Array, AsFloat2Array, ActivateFloat2Array)
VRX_ARRAY(ActivateParameterFloat3Array, AsFloat3Array, ActivateFloat3Array)
VRX_ARRAY(ActivateParameterFloat4Array, AsFloat4Array, ActivateFloat4Array)
VRX_POINTER(ActivateParameterMatrix, AsMatrix, ActivateMatrix)
VRX_ARRAY(ActivateParameterMatrixArray, AsMatrixArray, ActivateMatrixArray)

namespace {

// The raster of a texture instance for a level of detail and the sampler's
// sRGB and multisample flags (null and false without an instance).
IBaseRaster* Resolve(TextureInstance* instance, int level, bool& linearize, bool& multiSampled) {
    linearize = multiSampled = false;
    if (!instance) return nullptr;
    if (ASamplerState* sampler = instance->SamplerState()) {
        linearize = sampler->LinearizeSRGB;
        multiSampled = sampler->MultiSampled;
    }
    return instance->TheTextureByLOD(level);
}

}  // namespace

VRX_ACTIVATION(ActivateParameterTexture) {
    if (!values || !target || !parameter) return;
    bool linearize = false, multiSampled = false;
    IBaseRaster* texture = Resolve(values->AsTexture(index), values->TextureLOD(), linearize, multiSampled);
    target->ActivateTexture(*parameter, texture, linearize, multiSampled);
    if (auto* simple = dynamic_cast<ASimpleTexture*>(texture))
        const_cast<AParameter*>(parameter)->TextureStamp(simple->UpdateStamp());
}

VRX_ACTIVATION(ActivateParameterTextureArray) {
    if (!values || !target || !parameter) return;
    // Per thread: draw contexts on several threads activate at once.
    thread_local IBaseRaster* textures[kMaxActivatedTextures];
    thread_local bool linearize[kMaxActivatedTextures];
    thread_local bool multiSampled[kMaxActivatedTextures];
    const unsigned int size = parameter->ArraySize();
    const int n = size < kMaxActivatedTextures ? static_cast<int>(size) : kMaxActivatedTextures;
    for (int e = 0; e < n; ++e)
        textures[e] = Resolve(values->AsTextureInstanceArray(index, e), values->TextureLOD(), linearize[e],
                              multiSampled[e]);
    target->ActivateTextureArray(*parameter, textures, linearize, multiSampled, n);
}

VRX_ACTIVATION(ActivateParameterSampler) {
    if (!values || !target || !parameter) return;
    target->ActivateSampler(*parameter, values->AsSampler(index));
}

VRX_ACTIVATION(ActivateParameterStruct) {
    if (!values || !target || !parameter) return;
    if (AStructWrapper* wrapper = values->AsStruct(index))
        target->ActivateStruct(*parameter, wrapper->Data(), 0, wrapper->GetSize());
}

VRX_ACTIVATION(ActivateParameterBufferSRV) {
    if (!values || !target || !parameter) return;
    target->ActivateBufferSRV(*parameter, values->AsBuffer(index));
}

VRX_ACTIVATION(ActivateParameterBufferUAV) {
    if (!values || !target || !parameter) return;
    target->ActivateBufferUAV(*parameter, values->AsBuffer(index));
}

}  // namespace VRX::Devices
