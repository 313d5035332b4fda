#pragma once
// System shader parameters: effect parameters whose values come from the
// draw context (transforms, lights and shadows, clipping planes, viewport,
// frame and per-draw state, geometry attachments). The process-wide table
// binds a parameter by its semantic (any case) to an activation function and
// an activation group.

#include <map>

#include "vrx/devices/effects/ParameterActivation.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class GraphicScheme;
class TextureInstance;

struct SystemShaderParameter {
    VRX::Objects::UString* name;
    ParameterActivationFunction function;
    EParameterActivationGroup group;
};

// One record of a light array: seven float4 vectors (112 bytes).
struct ActivationLight {
    vec4<float> Color;
    vec4<float> AmbColor;
    vec4<float> SpecColor;
    vec4<float> Dir;
    vec4<float> Pos;
    vec4<float> Atten;
    vec4<float> Cone;
};
static_assert(sizeof(ActivationLight) == 112, "light records are seven float4 vectors");

class SystemShaderParameters : public VRX::Objects::HeapOperators {
public:
    SystemShaderParameters();
    SystemShaderParameters(const SystemShaderParameters&) = delete;
    SystemShaderParameters& operator=(const SystemShaderParameters&) = delete;

    void CreateDefaultParameters();
    // Files the entry under its lower-cased name; false (the first kept)
    // when that name is taken.
    bool Add(const SystemShaderParameter& entry);
    // Gives a parameter with a system semantic the entry's function and
    // group; false (unchanged) without a semantic or for another semantic.
    bool UpdateParameter(AParameter& parameter) const;
    // The entry of a semantic (any case), or null.
    const SystemShaderParameter* Find(VRX::Objects::UString* semantic) const;
    int Count() const { return static_cast<int>(mEntries.size()); }

private:
    static VRX::Objects::UString* LowerKey(const wchar_t* text);
    std::map<VRX::Objects::UString*, SystemShaderParameter> mEntries;
};

// The number of enabled clipping planes the context's device can use.
int GetActiveClippingPlaneCount(ADrawContext& context);
// The radiance map of the scheme's last image-based-lighting instance.
TextureInstance* FindIBLRadianceMap(GraphicScheme& scheme);

// The target last given a light array on this thread, and that array's size.
IParameterActivationTarget*& LightArrayTarget();
unsigned int& LightArraySize();

#define VRX_SYSTEM_ACTIVATION(Name)                                                                      \
    void Name(ADrawContext& context, const AParameter*& parameter, const ParameterValues* values, int index, \
              IParameterActivationTarget* target)
VRX_SYSTEM_ACTIVATION(ActivateWorld);
VRX_SYSTEM_ACTIVATION(ActivateWorldT);
VRX_SYSTEM_ACTIVATION(ActivateWorldI);
VRX_SYSTEM_ACTIVATION(ActivateWorldIT);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewMatrix);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewT);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewI);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewIT);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewProjMatrix);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewProjT);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewProjI);
VRX_SYSTEM_ACTIVATION(ActivateWorldViewProjIT);
VRX_SYSTEM_ACTIVATION(ActivateTextureMatrix);
VRX_SYSTEM_ACTIVATION(ActivateTextureMatrixIT);
VRX_SYSTEM_ACTIVATION(ActivateTextureInverseWorldAdjiont);
VRX_SYSTEM_ACTIVATION(ActivateView);
VRX_SYSTEM_ACTIVATION(ActivateViewT);
VRX_SYSTEM_ACTIVATION(ActivateViewI);
VRX_SYSTEM_ACTIVATION(ActivateViewIT);
VRX_SYSTEM_ACTIVATION(ActivateProj);
VRX_SYSTEM_ACTIVATION(ActivateProjT);
VRX_SYSTEM_ACTIVATION(ActivateProjI);
VRX_SYSTEM_ACTIVATION(ActivateProjIT);
VRX_SYSTEM_ACTIVATION(ActivateProjZSense);
VRX_SYSTEM_ACTIVATION(ActivateLeftHandedSign);
VRX_SYSTEM_ACTIVATION(ActivateCameraRange);
VRX_SYSTEM_ACTIVATION(ActivateViewProj);
VRX_SYSTEM_ACTIVATION(ActivateViewProjT);
VRX_SYSTEM_ACTIVATION(ActivateViewProjI);
VRX_SYSTEM_ACTIVATION(ActivateViewProjIT);
VRX_SYSTEM_ACTIVATION(ActivateViewDirection);
VRX_SYSTEM_ACTIVATION(ActivateViewPosition);
VRX_SYSTEM_ACTIVATION(ActivateLocalViewer);
VRX_SYSTEM_ACTIVATION(ActivateViewportSize);
VRX_SYSTEM_ACTIVATION(ActivateBackgroundColor);
VRX_SYSTEM_ACTIVATION(ActivateFrameNumber);
VRX_SYSTEM_ACTIVATION(ActivateAnimationTime);
VRX_SYSTEM_ACTIVATION(ActivateLightColor);
VRX_SYSTEM_ACTIVATION(ActivateLightAmbientColor);
VRX_SYSTEM_ACTIVATION(ActivateLightSpecularColor);
VRX_SYSTEM_ACTIVATION(ActivateLightDirection);
VRX_SYSTEM_ACTIVATION(ActivateLightPosition);
VRX_SYSTEM_ACTIVATION(ActivateShadowMap);
VRX_SYSTEM_ACTIVATION(ActivateShadowMapSampler);
VRX_SYSTEM_ACTIVATION(ActivateShadowMapSize);
VRX_SYSTEM_ACTIVATION(ActivateShadowMapTransform);
VRX_SYSTEM_ACTIVATION(ActivateLightArray);
VRX_SYSTEM_ACTIVATION(ActivateDirLightCount);
VRX_SYSTEM_ACTIVATION(ActivatePointLightCount);
VRX_SYSTEM_ACTIVATION(ActivateSpotLightCount);
VRX_SYSTEM_ACTIVATION(ActivateUnlitScale);
VRX_SYSTEM_ACTIVATION(ActivateVertexColorIsDWORD);
VRX_SYSTEM_ACTIVATION(ActivateDepthPriority);
VRX_SYSTEM_ACTIVATION(ActivateClippingPlanes);
VRX_SYSTEM_ACTIVATION(ActivateClippingPlanes0_3);
VRX_SYSTEM_ACTIVATION(ActivateClippingPlanes4_7);
VRX_SYSTEM_ACTIVATION(ActivateClippingPlaneCount);
VRX_SYSTEM_ACTIVATION(ActivateAlphaTestFunction);
VRX_SYSTEM_ACTIVATION(ActivateAlphaTestReference);
VRX_SYSTEM_ACTIVATION(ActivatePointSize);
VRX_SYSTEM_ACTIVATION(ActivateExtraColorAndAlpha);
VRX_SYSTEM_ACTIVATION(ActivateTranslucency);
VRX_SYSTEM_ACTIVATION(ActivateThicknessMap);
VRX_SYSTEM_ACTIVATION(ActivateThicknessMapSampler);
VRX_SYSTEM_ACTIVATION(ActivateFlipBackFacingNormals);
VRX_SYSTEM_ACTIVATION(ActivateRadianceEnvMap);
VRX_SYSTEM_ACTIVATION(ActivateRadianceEnvMapSampler);
VRX_SYSTEM_ACTIVATION(ActivateDepthPeelingDepthTexture);
VRX_SYSTEM_ACTIVATION(ActivateDepthPeelingDepthSampler);
VRX_SYSTEM_ACTIVATION(ActivateTileScale);
VRX_SYSTEM_ACTIVATION(ActivateTileOffset);
VRX_SYSTEM_ACTIVATION(ActivateDrawOrderZ);
VRX_SYSTEM_ACTIVATION(ActivateLineWeight);
VRX_SYSTEM_ACTIVATION(ActivateGeomLOD);
VRX_SYSTEM_ACTIVATION(ActivateBoundingBox);
VRX_SYSTEM_ACTIVATION(ActivateEdgeNormalsBuffer);
VRX_SYSTEM_ACTIVATION(ActivateMultiDrawParameter);
VRX_SYSTEM_ACTIVATION(ActivateMeshEdgeNormalFlagTexture);
VRX_SYSTEM_ACTIVATION(ActivateMeshEdgeNormalFlag);
#undef VRX_SYSTEM_ACTIVATION

}  // namespace VRX::Devices
