#include "vrx/devices/states/StockStates.h"

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using namespace VRX::Objects;

// ---------------------------------------------------------------------------
// ABaseRenderState

ABaseRenderState::~ABaseRenderState() {
    DisposeResource();
}

int ABaseRenderState::SizeInMemory(EMemoryScope scope) const {
    int size = 0;
    if (mRasterizer) size += mRasterizer->SizeInMemory(scope);
    if (mDepthStencil) size += mDepthStencil->SizeInMemory(scope);
    if (mBlend) size += mBlend->SizeInMemory(scope);
    return size;
}

namespace {

template <class S>
void DropComponent(S*& slot) {
    S* s = slot;
    slot = nullptr;
    if (s) {
        s->DisposeResource();
        s->ReleaseRef();
    }
}

}  // namespace

bool ABaseRenderState::DisposeResource() {
    DropComponent(mRasterizer);
    DropComponent(mDepthStencil);
    DropComponent(mBlend);
    return true;
}

bool ABaseRenderState::Activate(ADrawContext& context, bool force) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return false;
    device->RasterizerState(mRasterizer ? mRasterizer : device->DefaultRasterizerState(), force);
    device->DepthStencilState(mDepthStencil ? mDepthStencil : device->DefaultDepthStencilState(), force);
    return device->BlendState(mBlend ? mBlend : device->DefaultBlendState(), force);
}

bool ABaseRenderState::InitializeComponents(const wchar_t* rasterizer, const wchar_t* depthStencil,
                                            const wchar_t* blend) {
    ACacheManager* manager =
        mDevice ? static_cast<ACacheManager*>(mDevice->RealDevice()->CacheManager()) : Sys::Caches();
    RenderStateCache* cache = manager ? manager->RenderStates() : nullptr;
    bool all = cache != nullptr;
    auto find = [&](const wchar_t* name) -> IDeviceState* {
        if (!name) return nullptr;
        IDeviceState* s = cache ? cache->Acquire(Intern(name)) : nullptr;
        if (!s) all = false;
        return s;
    };
    HoldReference(mRasterizer, dynamic_cast<ARasterizerState*>(find(rasterizer)));
    HoldReference(mDepthStencil, dynamic_cast<ADepthStencilState*>(find(depthStencil)));
    HoldReference(mBlend, dynamic_cast<ABlendState*>(find(blend)));
    return all;
}

// ---------------------------------------------------------------------------
// Stock classes

namespace {

// Culling by winding becomes front or back when the state is made.
ECull CullCCW() {
    return Sys::FrontIsCounterClockwise() ? eCullFront : eCullBack;
}
ECull CullCW() {
    return Sys::FrontIsCounterClockwise() ? eCullBack : eCullFront;
}

#define VRX_STOCK_RASTERIZER(Name, Fill, Cull, Msaa, Scissor)              \
    class Name : public ARasterizerState {                                 \
    public:                                                                \
        explicit Name(AVirtualDevice* device) : ARasterizerState(device) { \
            FillMode = Fill;                                               \
            CullMode = Cull;                                               \
            MultisampleEnable = Msaa;                                      \
            ScissorEnable = Scissor;                                       \
        }                                                                  \
    };
VRX_STOCK_RASTERIZER(FillNoCull, eFillSolid, eCullNone, false, false)
VRX_STOCK_RASTERIZER(FillNoCullScissor, eFillSolid, eCullNone, false, true)
VRX_STOCK_RASTERIZER(FillCullBack, eFillSolid, eCullBack, false, false)
VRX_STOCK_RASTERIZER(FillCullFront, eFillSolid, eCullFront, false, false)
VRX_STOCK_RASTERIZER(MSAAFillNoCull, eFillSolid, eCullNone, true, false)
VRX_STOCK_RASTERIZER(MSAAFillCullBack, eFillSolid, eCullBack, true, false)
VRX_STOCK_RASTERIZER(MSAAFillCullFront, eFillSolid, eCullFront, true, false)
VRX_STOCK_RASTERIZER(WireNoCull, eFillWireframe, eCullNone, false, false)
VRX_STOCK_RASTERIZER(WireCullBack, eFillWireframe, eCullBack, false, false)
VRX_STOCK_RASTERIZER(WireCullFront, eFillWireframe, eCullFront, false, false)
VRX_STOCK_RASTERIZER(MSAAWireNoCull, eFillWireframe, eCullNone, true, false)
VRX_STOCK_RASTERIZER(MSAAWireCullBack, eFillWireframe, eCullBack, true, false)
VRX_STOCK_RASTERIZER(MSAAWireCullFront, eFillWireframe, eCullFront, true, false)
VRX_STOCK_RASTERIZER(FillCullCCW, eFillSolid, CullCCW(), false, false)
VRX_STOCK_RASTERIZER(FillCullCW, eFillSolid, CullCW(), false, false)
VRX_STOCK_RASTERIZER(MSAAFillCullCCW, eFillSolid, CullCCW(), true, false)
VRX_STOCK_RASTERIZER(MSAAFillCullCW, eFillSolid, CullCW(), true, false)
VRX_STOCK_RASTERIZER(WireCullCCW, eFillWireframe, CullCCW(), false, false)
VRX_STOCK_RASTERIZER(WireCullCW, eFillWireframe, CullCW(), false, false)
VRX_STOCK_RASTERIZER(MSAAWireCullCCW, eFillWireframe, CullCCW(), true, false)
VRX_STOCK_RASTERIZER(MSAAWireCullCW, eFillWireframe, CullCW(), true, false)
#undef VRX_STOCK_RASTERIZER

#define VRX_STOCK_DEPTH(Name, Enable, Write, Function)                       \
    class Name : public ADepthStencilState {                                 \
    public:                                                                  \
        explicit Name(AVirtualDevice* device) : ADepthStencilState(device) { \
            DepthEnable = Enable;                                            \
            DepthWriteEnable = Write;                                        \
            DepthFunction = Function;                                        \
        }                                                                    \
    };
VRX_STOCK_DEPTH(ZOff, false, false, eCompareAlways)
VRX_STOCK_DEPTH(ZLess, true, true, eCompareLess)
VRX_STOCK_DEPTH(ZLessEqual, true, true, eCompareLessEqual)
VRX_STOCK_DEPTH(ZGreater, true, true, eCompareGreater)
VRX_STOCK_DEPTH(ZGreaterEqual, true, true, eCompareGreaterEqual)
VRX_STOCK_DEPTH(ZLessNoW, true, false, eCompareLess)
VRX_STOCK_DEPTH(ZLessEqualNoW, true, false, eCompareLessEqual)
VRX_STOCK_DEPTH(ZGreaterNoW, true, false, eCompareGreater)
VRX_STOCK_DEPTH(ZAlways, true, true, eCompareAlways)
#undef VRX_STOCK_DEPTH

class BlendOff : public ABlendState {
public:
    explicit BlendOff(AVirtualDevice* device) : ABlendState(device) {}
};

class ColorOff : public ABlendState {
public:
    explicit ColorOff(AVirtualDevice* device) : ABlendState(device) {
        for (BlendTarget& t : Targets) {
            t.BlendEnable = false;
            t.SourceBlend = eBlendZero;
            t.DestinationBlend = eBlendZero;
            t.WriteMask = eWriteNone;
        }
    }
};

class ColorOn : public ABlendState {
public:
    explicit ColorOn(AVirtualDevice* device) : ABlendState(device) {
        for (BlendTarget& t : Targets) {
            t.BlendEnable = false;
            t.WriteMask = eWriteAll;
        }
    }
};

class BlendOver : public ABlendState {
public:
    explicit BlendOver(AVirtualDevice* device) : ABlendState(device) {
        Targets[0].BlendEnable = true;
        Targets[0].DestinationBlend = eBlendInvSrcAlpha;
        Targets[0].AlphaDestinationBlend = eBlendInvSrcAlpha;
    }
};

class BlendMultOver : public ABlendState {
public:
    explicit BlendMultOver(AVirtualDevice* device) : ABlendState(device) {
        Targets[0].BlendEnable = true;
        Targets[0].SourceBlend = eBlendSrcAlpha;
        Targets[0].DestinationBlend = eBlendInvSrcAlpha;
        Targets[0].AlphaDestinationBlend = eBlendInvSrcAlpha;
    }
};

class BlendAdd : public ABlendState {
public:
    explicit BlendAdd(AVirtualDevice* device, EBlendOperation op = eBlendOpAdd) : ABlendState(device) {
        Targets[0].BlendEnable = true;
        Targets[0].DestinationBlend = eBlendOne;
        Targets[0].AlphaDestinationBlend = eBlendOne;
        Targets[0].BlendOperation = op;
        Targets[0].AlphaBlendOperation = op;
    }
};

class BlendSubtract : public BlendAdd {
public:
    explicit BlendSubtract(AVirtualDevice* device) : BlendAdd(device, eBlendOpSubtract) {}
};

class BlendReverseSubtract : public BlendAdd {
public:
    explicit BlendReverseSubtract(AVirtualDevice* device) : BlendAdd(device, eBlendOpRevSubtract) {}
};

using ComponentMaker = IDeviceState* (*)(AVirtualDevice*);
struct ComponentEntry {
    const wchar_t* name;
    ComponentMaker make;
};

#define VRX_WIDE2(s) L##s
#define VRX_WIDE(x) VRX_WIDE2(#x)
#define VRX_ENTRY(Name)                                                                \
    {                                                                                  \
        VRX_WIDE(Name), [](AVirtualDevice* d) -> IDeviceState* { return new Name(d); } \
    }
const ComponentEntry kComponents[] = {
    VRX_ENTRY(FillNoCull),
    VRX_ENTRY(FillNoCullScissor),
    VRX_ENTRY(FillCullBack),
    VRX_ENTRY(FillCullFront),
    VRX_ENTRY(MSAAFillNoCull),
    VRX_ENTRY(MSAAFillCullBack),
    VRX_ENTRY(MSAAFillCullFront),
    VRX_ENTRY(WireNoCull),
    VRX_ENTRY(WireCullBack),
    VRX_ENTRY(WireCullFront),
    VRX_ENTRY(MSAAWireNoCull),
    VRX_ENTRY(MSAAWireCullBack),
    VRX_ENTRY(MSAAWireCullFront),
    VRX_ENTRY(FillCullCCW),
    VRX_ENTRY(FillCullCW),
    VRX_ENTRY(MSAAFillCullCCW),
    VRX_ENTRY(MSAAFillCullCW),
    VRX_ENTRY(WireCullCCW),
    VRX_ENTRY(WireCullCW),
    VRX_ENTRY(MSAAWireCullCCW),
    VRX_ENTRY(MSAAWireCullCW),
    VRX_ENTRY(ZOff),
    VRX_ENTRY(ZLess),
    VRX_ENTRY(ZLessEqual),
    VRX_ENTRY(ZGreater),
    VRX_ENTRY(ZGreaterEqual),
    VRX_ENTRY(ZLessNoW),
    VRX_ENTRY(ZLessEqualNoW),
    VRX_ENTRY(ZGreaterNoW),
    VRX_ENTRY(ZAlways),
    VRX_ENTRY(BlendOff),
    VRX_ENTRY(ColorOff),
    VRX_ENTRY(ColorOn),
    VRX_ENTRY(BlendOver),
    VRX_ENTRY(BlendMultOver),
    VRX_ENTRY(BlendAdd),
    VRX_ENTRY(BlendSubtract),
    VRX_ENTRY(BlendReverseSubtract),
};
#undef VRX_ENTRY

struct CombinedEntry {
    const wchar_t* name;
    const wchar_t* rasterizer;
    const wchar_t* depthStencil;
    const wchar_t* blend;
};

// Fill or Wire; Z, NoZ or ZNoWNoColor; NoBlend or BlendOver; the cull part.
#define VRX_COMBINED(Fill, Z, Blend, Cull, DS, B) \
    { VRX_WIDE(Fill) #Z #Blend #Cull, VRX_WIDE(Fill) #Cull, DS, B }
const CombinedEntry kCombined[] = {
    VRX_COMBINED(Fill, Z, NoBlend, NoCull, nullptr, nullptr),
    VRX_COMBINED(Fill, Z, NoBlend, CullBack, nullptr, nullptr),
    VRX_COMBINED(Fill, Z, NoBlend, CullFront, nullptr, nullptr),
    VRX_COMBINED(Fill, Z, BlendOver, NoCull, nullptr, L"BlendOver"),
    VRX_COMBINED(Fill, Z, BlendOver, CullBack, nullptr, L"BlendOver"),
    VRX_COMBINED(Fill, Z, BlendOver, CullFront, nullptr, L"BlendOver"),
    VRX_COMBINED(Fill, NoZ, NoBlend, NoCull, L"ZOff", nullptr),
    VRX_COMBINED(Fill, NoZ, NoBlend, CullBack, L"ZOff", nullptr),
    VRX_COMBINED(Fill, NoZ, NoBlend, CullFront, L"ZOff", nullptr),
    VRX_COMBINED(Fill, NoZ, BlendOver, NoCull, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, NoZ, BlendOver, CullBack, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, NoZ, BlendOver, CullFront, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, ZNoWNoColor, , NoCull, L"ZLessNoW", L"ColorOff"),
    VRX_COMBINED(Fill, ZNoWNoColor, , CullBack, L"ZLessNoW", L"ColorOff"),
    VRX_COMBINED(Fill, ZNoWNoColor, , CullFront, L"ZLessNoW", L"ColorOff"),
    VRX_COMBINED(Wire, Z, NoBlend, NoCull, nullptr, nullptr),
    VRX_COMBINED(Wire, Z, NoBlend, CullBack, nullptr, nullptr),
    VRX_COMBINED(Wire, Z, NoBlend, CullFront, nullptr, nullptr),
    VRX_COMBINED(Wire, NoZ, NoBlend, NoCull, L"ZOff", nullptr),
    VRX_COMBINED(Wire, NoZ, NoBlend, CullBack, L"ZOff", nullptr),
    VRX_COMBINED(Wire, NoZ, NoBlend, CullFront, L"ZOff", nullptr),
    VRX_COMBINED(Wire, Z, BlendOver, NoCull, nullptr, L"BlendOver"),
    VRX_COMBINED(Wire, Z, BlendOver, CullBack, nullptr, L"BlendOver"),
    VRX_COMBINED(Wire, Z, BlendOver, CullFront, nullptr, L"BlendOver"),
    VRX_COMBINED(Wire, NoZ, BlendOver, NoCull, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Wire, NoZ, BlendOver, CullBack, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Wire, NoZ, BlendOver, CullFront, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, Z, NoBlend, CullCCW, nullptr, nullptr),
    VRX_COMBINED(Fill, Z, NoBlend, CullCW, nullptr, nullptr),
    VRX_COMBINED(Fill, Z, BlendOver, CullCCW, nullptr, L"BlendOver"),
    VRX_COMBINED(Fill, Z, BlendOver, CullCW, nullptr, L"BlendOver"),
    VRX_COMBINED(Fill, NoZ, NoBlend, CullCCW, L"ZOff", nullptr),
    VRX_COMBINED(Fill, NoZ, NoBlend, CullCW, L"ZOff", nullptr),
    VRX_COMBINED(Fill, NoZ, BlendOver, CullCCW, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, NoZ, BlendOver, CullCW, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Fill, ZNoWNoColor, , CullCCW, L"ZLessNoW", L"ColorOff"),
    VRX_COMBINED(Fill, ZNoWNoColor, , CullCW, L"ZLessNoW", L"ColorOff"),
    VRX_COMBINED(Wire, Z, NoBlend, CullCCW, nullptr, nullptr),
    VRX_COMBINED(Wire, Z, NoBlend, CullCW, nullptr, nullptr),
    VRX_COMBINED(Wire, NoZ, NoBlend, CullCCW, L"ZOff", nullptr),
    VRX_COMBINED(Wire, NoZ, NoBlend, CullCW, L"ZOff", nullptr),
    VRX_COMBINED(Wire, Z, BlendOver, CullCCW, nullptr, L"BlendOver"),
    VRX_COMBINED(Wire, Z, BlendOver, CullCW, nullptr, L"BlendOver"),
    VRX_COMBINED(Wire, NoZ, BlendOver, CullCCW, L"ZOff", L"BlendOver"),
    VRX_COMBINED(Wire, NoZ, BlendOver, CullCW, L"ZOff", L"BlendOver"),
};
#undef VRX_COMBINED

struct SamplerEntry {
    const wchar_t* name;
    int filter;
    int address;
    bool white;
};

#define VRX_SAMPLERS(Prefix, Filter)                                                                        \
    {VRX_WIDE(Prefix) "Wrap", Filter, 1, false}, {VRX_WIDE(Prefix) "Clamp", Filter, 3, false},              \
        {VRX_WIDE(Prefix) "Border", Filter, 4, false}, {VRX_WIDE(Prefix) "BorderWhite", Filter, 4, true},   \
        {VRX_WIDE(Prefix) "Mirror", Filter, 2, false}, {VRX_WIDE(Prefix) "MirrorOnce", Filter, 5, false}, { \
        VRX_WIDE(Prefix) "MirrorOnceEdge", Filter, 6, false                                                 \
    }
const SamplerEntry kSamplers[] = {VRX_SAMPLERS(Point, 0), VRX_SAMPLERS(Linear, 21),
                                  VRX_SAMPLERS(Anisotropic, 85)};
#undef VRX_SAMPLERS
#undef VRX_WIDE
#undef VRX_WIDE2

constexpr int kComponentCount = static_cast<int>(sizeof kComponents / sizeof kComponents[0]);
constexpr int kCombinedCount = static_cast<int>(sizeof kCombined / sizeof kCombined[0]);
constexpr int kSamplerCount = static_cast<int>(sizeof kSamplers / sizeof kSamplers[0]);
static_assert(kComponentCount == 38 && kCombinedCount == 45 && kSamplerCount == 21);

}  // namespace

void AddStockRenderStates(RenderStateCache& cache, AVirtualDevice* device) {
    for (const ComponentEntry& e : kComponents) {
        IDeviceState* s = e.make(device);
        s->Name(Intern(e.name));
        s->AddRef();
        cache.Add(s);
        s->ReleaseRef();
    }
    for (const CombinedEntry& e : kCombined) {
        IDeviceState* s = new CombinedRenderState(device, e.rasterizer, e.depthStencil, e.blend);
        s->Name(Intern(e.name));
        s->AddRef();
        s->Initialize();
        cache.Add(s);
        s->ReleaseRef();
    }
}

void AddStockSamplerStates(SamplerStateCache& cache) {
    for (const SamplerEntry& e : kSamplers) {
        auto* s = new ASamplerState;
        s->Filters = e.filter;
        s->AddressU = s->AddressV = s->AddressW = e.address;
        if (e.white) s->BorderColor = vec4<float>{1.0f, 1.0f, 1.0f, 1.0f};
        s->Name(Intern(e.name));
        s->AddRef();
        cache.InternalAdd(s);
        s->ReleaseRef();
    }
}

int StockRenderStateCount() {
    return kComponentCount + kCombinedCount;
}

const wchar_t* StockRenderStateName(int index) {
    if (index < 0 || index >= StockRenderStateCount()) return nullptr;
    return index < kComponentCount ? kComponents[index].name : kCombined[index - kComponentCount].name;
}

int StockSamplerStateCount() {
    return kSamplerCount;
}

const wchar_t* StockSamplerStateName(int index) {
    if (index < 0 || index >= kSamplerCount) return nullptr;
    return kSamplers[index].name;
}

}  // namespace VRX::Devices
