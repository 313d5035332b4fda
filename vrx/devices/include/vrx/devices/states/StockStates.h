#pragma once
// Stock render and sampler states: named component states, combined render
// states naming their components, and the stock samplers.

#include "vrx/devices/states/DeviceStates.h"

namespace VRX::Devices {

class RenderStateCache;
class SamplerStateCache;

// A combined render state: a rasterizer component and, depending on the
// state, a depth-stencil and a blend component; a null component stands for
// the device's default state of that kind.
class ABaseRenderState : public IDeviceState, public VRX::Objects::NetObjectCountImpl<ABaseRenderState> {
public:
    explicit ABaseRenderState(AVirtualDevice* device = nullptr) : IDeviceState(device) {}
    ~ABaseRenderState() override;

    void Delete() override { delete this; }
    int SizeInMemory(EMemoryScope scope) const override;
    bool DisposeResource() override;
    bool Initialize() override { return true; }
    int DeviceStateType() const override { return eCombinedStateType; }
    bool Activate(ADrawContext& context, bool force) override;

    ARasterizerState* Rasterizer() const { return mRasterizer; }
    ADepthStencilState* DepthStencil() const { return mDepthStencil; }
    ABlendState* Blend() const { return mBlend; }

protected:
    // Looks the named components up in the state's cache; true when every
    // named one was found.
    bool InitializeComponents(const wchar_t* rasterizer, const wchar_t* depthStencil, const wchar_t* blend);

    ARasterizerState* mRasterizer = nullptr;
    ADepthStencilState* mDepthStencil = nullptr;
    ABlendState* mBlend = nullptr;
};

// A combined state named by its components.
class CombinedRenderState : public ABaseRenderState {
public:
    CombinedRenderState(AVirtualDevice* device, const wchar_t* rasterizer, const wchar_t* depthStencil,
                        const wchar_t* blend)
        : ABaseRenderState(device),
          mRasterizerName(rasterizer),
          mDepthStencilName(depthStencil),
          mBlendName(blend) {}
    bool Initialize() override {
        return InitializeComponents(mRasterizerName, mDepthStencilName, mBlendName);
    }

private:
    const wchar_t* mRasterizerName;
    const wchar_t* mDepthStencilName;
    const wchar_t* mBlendName;
};

// Fill the caches with the stock states, in registration order.
void AddStockRenderStates(RenderStateCache& cache, AVirtualDevice* device);
void AddStockSamplerStates(SamplerStateCache& cache);

// The names of the stock states, in registration order.
int StockRenderStateCount();
const wchar_t* StockRenderStateName(int index);
int StockSamplerStateCount();
const wchar_t* StockSamplerStateName(int index);

}  // namespace VRX::Devices
