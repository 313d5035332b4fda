#pragma once
// The render camera interface: world, view and projection matrices (single
// precision, optionally double precision relative to a locale) and the
// questions derived from them. The views subsystem implements it.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class SharedMatrix;
class ALocale;
class ALocaleStrategy;
}  // namespace VRX::Objects

namespace VRX::Devices {

class ADrawContext;

class IRenderCamera : public VRX::Objects::ARefCounted, public VRX::Objects::IUniqueName {
public:
    using SharedMatrix = VRX::Objects::SharedMatrix;

    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }

    virtual int CurObjectCount() const = 0;
    VRX::Objects::UString* Name() const override = 0;
    void Name(VRX::Objects::UString* name) override = 0;
    virtual void Activate(ADrawContext& context) = 0;
    virtual SharedMatrix* WorldMatrix() const = 0;
    virtual VRX::Objects::ALocale* Locale() const = 0;
    virtual void WorldMatrix(SharedMatrix* matrix) = 0;
    virtual void WorldMatrix(const mat4<double>& matrix, VRX::Objects::ALocaleStrategy* strategy) = 0;
    virtual const mat4<double>* WorldMatrixDouble() const = 0;
    virtual SharedMatrix* ViewMatrix() const = 0;
    virtual void ViewMatrix(SharedMatrix* matrix) = 0;
    virtual void ViewMatrix(const mat4<double>& matrix, VRX::Objects::ALocaleStrategy* strategy) = 0;
    virtual const mat4<double>* ViewMatrixDouble() const = 0;
    virtual SharedMatrix* ProjectionMatrix() const = 0;
    virtual void ProjectionMatrix(SharedMatrix* matrix) = 0;
    virtual void ProjectionMatrix(const mat4<double>& matrix) = 0;
    virtual const mat4<double>* ProjectionMatrixDouble() const = 0;
    virtual vec3<float> Position() const = 0;
    virtual vec3<float> Direction() const = 0;
    virtual vec3<float> Up() const = 0;
    virtual vec3<float> Right() const = 0;
    virtual float TargetDistance() const = 0;
    virtual void TargetDistance(float distance) = 0;
    virtual vec3<float> Target() const = 0;
    virtual float HorizontalExtent() const = 0;
    virtual float VerticalExtent() const = 0;
    virtual vec2<float> Extents() const = 0;
    virtual float HorizontalFieldOfView() const = 0;
    virtual float VerticalFieldOfView() const = 0;
    virtual vec2<float> FieldOfView() const = 0;
    virtual bool IsPerspective() const = 0;
    virtual bool IsLeftHanded() = 0;
    virtual float AspectRatio() const = 0;
    virtual float NearClip() const = 0;
    virtual float FarClip() const = 0;
    virtual void CopyView(const IRenderCamera& other) = 0;
    virtual bool ComputeSplitLocations(int count, float* splits) = 0;
    virtual VRX::Objects::SBox3 ComputeBoundingBox(const SharedMatrix& space, float nearZ, float farZ) = 0;
    virtual void Dump() = 0;
};

}  // namespace VRX::Devices
