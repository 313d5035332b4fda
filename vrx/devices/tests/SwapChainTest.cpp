// Render targets and swap chains as the device system sees them: their
// identifiers and live counts, the atlas a target carries, swap chains that
// never match a cache request, and the creation parameters they answer.

#include <gtest/gtest.h>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/Atlas.h"
#include "vrx/devices/caches/TargetCache.h"

namespace devtest {
namespace {

using cgtest::TestSwapChain;
using cgtest::TestTarget;
using VRX::Objects::EFORMAT_B8G8R8A8;

using SwapChainTest = DeviceFixture;

TEST_F(SwapChainTest, IdentifiersAnswerTheTargetAndTheSwapChain) {
    AutoPtr<TestTarget> target(new TestTarget(device, EFORMAT_B8G8R8A8, 16, 16));
    AutoPtr<TestSwapChain> chain(new TestSwapChain(device, EFORMAT_B8G8R8A8, 16, 16));
    UString* targetID = Intern(L"VRX.Devices.ATarget");
    UString* chainID = Intern(L"VRX.Devices.ASwapChain");
    EXPECT_EQ(target->ClassName(), targetID);
    EXPECT_EQ(target->GetInterface(targetID), static_cast<IBaseInterface*>(target.Get()));
    EXPECT_EQ(target->GetInterface(chainID), nullptr);
    EXPECT_NE(target->GetInterface(Intern(L"VRX.Devices.IBaseRaster")), nullptr);
    EXPECT_EQ(chain->ClassName(), chainID);
    EXPECT_EQ(chain->GetInterface(chainID), static_cast<IBaseInterface*>(chain.Get()));
    EXPECT_EQ(chain->GetInterface(targetID), static_cast<IBaseInterface*>(chain.Get()));
    EXPECT_NE(chain->GetInterface(Intern(L"VRX.Devices.IBaseRaster")), nullptr);
    EXPECT_EQ(chain->BitmapType(), 2);
    // Live counts of the bases.
    const int targets = VRX::Objects::NetObjectCountImpl<ATarget>::NetObjectCount();
    const int chains = VRX::Objects::NetObjectCountImpl<ASwapChain>::NetObjectCount();
    {
        AutoPtr<TestSwapChain> another(new TestSwapChain(device, EFORMAT_B8G8R8A8, 8, 8));
        EXPECT_EQ(VRX::Objects::NetObjectCountImpl<ATarget>::NetObjectCount(), targets + 1);
        EXPECT_EQ(VRX::Objects::NetObjectCountImpl<ASwapChain>::NetObjectCount(), chains + 1);
    }
    EXPECT_EQ(VRX::Objects::NetObjectCountImpl<ASwapChain>::NetObjectCount(), chains);
}

TEST_F(SwapChainTest, SwapChainsNeverMatchARequest) {
    AutoPtr<TestTarget> a(new TestTarget(device, EFORMAT_B8G8R8A8, 16, 16));
    AutoPtr<TestTarget> b(new TestTarget(device, EFORMAT_B8G8R8A8, 16, 16));
    AutoPtr<TestSwapChain> chain(new TestSwapChain(device, EFORMAT_B8G8R8A8, 16, 16));
    AutoPtr<TestSwapChain> twin(new TestSwapChain(device, EFORMAT_B8G8R8A8, 16, 16));
    const IBaseRaster::EFlags flags = a->mFlags;
    EXPECT_TRUE(a->Matches(16, 16, EFORMAT_B8G8R8A8, flags));
    EXPECT_FALSE(chain->Matches(16, 16, EFORMAT_B8G8R8A8, chain->mFlags));
    EXPECT_FALSE(chain->Matches(*twin));
    EXPECT_FALSE(static_cast<const IBaseRaster&>(*chain).Matches(*a));
}

TEST_F(SwapChainTest, TargetsHoldOneReferenceOnTheirAtlas) {
    AutoPtr<TestTarget> target(new TestTarget(device, EFORMAT_B8G8R8A8, 64, 64));
    AutoPtr<TestTarget> other(new TestTarget(device, EFORMAT_B8G8R8A8, 64, 64));
    AAtlas* first = new UniformAtlas(target.Get(), vec2<int>{8, 8}, 1);
    AAtlas* second = new UniformAtlas(target.Get(), vec2<int>{8, 8}, 1);
    first->AddRef();
    second->AddRef();
    target->Atlas(first);
    EXPECT_EQ(target->Atlas(), first);
    EXPECT_EQ(first->RefCount(), 2);
    target->Atlas(first);  // the same atlas again: still one reference
    EXPECT_EQ(first->RefCount(), 2);
    target->Atlas(second);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(second->RefCount(), 2);
    other->Atlas(second);
    other.Reset();  // the destructor releases the atlas
    EXPECT_EQ(second->RefCount(), 2);
    target->Atlas(nullptr);
    EXPECT_EQ(second->RefCount(), 1);
    first->ReleaseRef();
    second->ReleaseRef();
}

TEST_F(SwapChainTest, DeviceHooksAnswerNothingUntilADeviceProvidesThem) {
    AutoPtr<TestSwapChain> chain(new TestSwapChain(device, EFORMAT_B8G8R8A8, 32, 16));
    int window = 0;
    chain->mParameters.mWindow = &window;
    EXPECT_EQ(chain->DeviceObject(), nullptr);
    EXPECT_EQ(chain->MappableSurface(0), nullptr);
    EXPECT_EQ(chain->CreationParameters()->mWindow, &window);
    EXPECT_FALSE(chain->Present());
    EXPECT_FALSE(chain->Resize(8, 8));
    EXPECT_EQ(chain->Width(), 32);
    // Sizes as any target: width x height x bytes per texel x samples.
    device->TestCaps().SupportAll(true);
    EXPECT_EQ(chain->SizeInMemory(0), 32 * 16 * 4);
}

}  // namespace
}  // namespace devtest
