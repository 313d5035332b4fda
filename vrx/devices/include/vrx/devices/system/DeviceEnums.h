#pragma once
// Enumerations shared by the device system, its resources and its states.

#include "vrx/objects/TextureEnums.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

using VRX::Objects::ETextureAddress;
using VRX::Objects::ETextureFilter;

// Programmable stages; the numbers are shared with the capability queries.
// eShaderNone stands for texts that join several stages, eHullConstantShader
// for the patch-constant function of the hull stage, ePositionShader for the
// position work of a shader stage set and eAllShaders for every stage at once.
enum EShaderType : int {
    eShaderNone = 0,
    eVertexShader = 1,
    eGeometryShader = 2,
    ePixelShader = 3,
    eHullShader = 4,
    eDomainShader = 5,
    eHullConstantShader = 6,
    ePositionShader = 8,
    eAllShaders = 9,
};

// 32-bit device types: 1 default, 3 software; enumeration also walks 2.
using EDeviceType = int;
constexpr EDeviceType kDeviceTypeDefault = 1;
constexpr EDeviceType kDeviceTypeReference = 2;
constexpr EDeviceType kDeviceTypeSoftware = 3;

enum EFeatureLevel : int {
    eFeatureLevelNull = 5,
    eFeatureLevel2_0 = 20,
    eFeatureLevel2_1 = 21,
    eFeatureLevel3_0 = 30,
    eFeatureLevel3_1 = 31,
    eFeatureLevel4_0 = 40,
    eFeatureLevel4_1 = 41,
    eFeatureLevel4_5 = 45,
    eFeatureLevel5_0 = 50,
};

// Raster usage bits.
enum ERasterUsage : int {
    eUsageRenderTarget = 1,
    eUsageDepthStencil = 2,
    eUsageTexture2D = 8,
    eUsageTextureCube = 16,
    eUsageTextureVolume = 32,
};

using VRX::Objects::ETextureType;
// Topologies of draws: the ones sampled primitives produce.
using VRX::Objects::EPrimitiveType;

using EMultiSampleType = int;
using EResourceUsage = int;
using EAccessFlags = int;
using EResourceState = int;
using EMemoryScope = int;
using EClearFlags = int;
using EQUERYTYPE = int;
using EResizeMethod = int;
using EFinishCommandOptions = int;
using EVRSyncFlag = int;

// Resource state: the resource is being disposed.
constexpr EResourceState kResourceStateDisposing = 5;
// Resource state bit: never counts as over age.
constexpr EResourceState kResourceStateKeep = 256;

// The corner at which stored image rows start: 0 and 1 (and 2 and 3) differ
// horizontally, 0 and 2 (and 1 and 3) vertically.
enum EDataOrientation : int {
    eDataOrientation0 = 0,
    eDataOrientation1 = 1,
    eDataOrientation2 = 2,
    eDataOrientation3 = 3,
};

// Resampling filter of the image utilities: 0 nearest neighbour, 1 Mitchell,
// any other value bilinear.
enum EImageFilterType : int {
    eImageFilterNearest = 0,
    eImageFilterMitchell = 1,
    eImageFilterBilinear = 2,
};

}  // namespace VRX::Devices
