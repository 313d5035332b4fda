#pragma once
// The world matrix and render-state objects that a group of consolidated
// immediate draws shares. Loaded when the group begins, installed around the
// group's flush and compared against the context to decide whether a new
// draw may join the group.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices {

class ADrawContext;
class ABlendState;
class ARasterizerState;
class ADepthStencilState;

class ImmediateStockContext : public VRX::Objects::HeapOperators {
public:
    ImmediateStockContext() = default;
    ImmediateStockContext(const ImmediateStockContext&) = delete;
    ImmediateStockContext& operator=(const ImmediateStockContext&) = delete;
    ~ImmediateStockContext();

    // Records the group's world matrix and the device's state objects.
    void LoadStates(ADrawContext& context, bool identityWorld);
    // Installs them for a flush, saving what they replace.
    void ActivateStates(ADrawContext& context);
    // Puts back what ActivateStates replaced.
    void RestoreStates(ADrawContext& context);
    // The context still shows the group's world matrix (bit for bit, unless
    // identity world) and the very same state objects.
    bool ConsolidateStatesEqual(ADrawContext& context);

    VRX::Objects::ALocale* mSavedLocale = nullptr;
    VRX::Objects::ADevMatrix mWorldMatrix;
    VRX::Objects::ADevMatrix mPreviousWorldMatrix;
    ABlendState* mBlendState = nullptr;                // held
    ARasterizerState* mRasterizerState = nullptr;      // held
    ADepthStencilState* mDepthStencilState = nullptr;  // held
    bool mIdentityWorld = false;
};

}  // namespace VRX::Devices
