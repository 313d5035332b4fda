#pragma once
// Fixtures of the drawing tests: a geometry that records its draws in the
// log of a recording effect (with the world matrix and unlit scale it was
// drawn with), and a device with a draw context, an effect and an instance.

#include <memory>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingEffect.h"
#include "testing/vrx/TestGeometry.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace devtest {

class RecordingGeometry : public cgtest::TestGeometry {
public:
    explicit RecordingGeometry(std::shared_ptr<cgtest::CallLog> log, std::string name = "geom")
        : mLog(std::move(log)), mLabel(std::move(name)) {}
    using TestGeometry::Draw;
    bool Draw(ADrawContext& context, int lod) override {
        mLog->Add("Draw " + mLabel + " " + std::to_string(lod));
        mUnlitScales.push_back(context.mUnlitScale);
        SharedMatrix* w = context.CurrentWorldMatrix();
        mWorlds.push_back(w ? w->Matrix() : ADevMatrix());
        return TestGeometry::Draw(context, lod);
    }

    std::shared_ptr<cgtest::CallLog> mLog;
    std::string mLabel;
    std::vector<float> mUnlitScales;
    std::vector<ADevMatrix> mWorlds;
};

class DrawFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        context = new ADrawContext(device);
        effect = new cgtest::RecordingEffect(device, 2, log);
        instance = effect->NewInstance();
        geometry = new RecordingGeometry(log);
    }
    void TearDown() override {
        // The device's active effect lets go of its active instance (whose
        // effect the test may own alone) while both are alive.
        if (IRenderEffect* active = device->ActiveEffect()) active->Terminate();
        if (effect) effect->ActiveInstance(nullptr);
        item = nullptr;
        context = nullptr;
        instance = nullptr;
        geometry = nullptr;
        effect = nullptr;
        DeviceFixture::TearDown();
    }
    // An item with the fixture's geometry and instance.
    AutoPtr<RenderItem> MakeItem() {
        AutoPtr<RenderItem> made(new RenderItem());
        made->RenderGeometry(geometry.Get());
        made->EffectInst(instance.Get());
        return made;
    }
    std::vector<std::string> Calls() const { return log->Calls(); }

    std::shared_ptr<cgtest::CallLog> log = std::make_shared<cgtest::CallLog>();
    AutoPtr<ADrawContext> context;
    AutoPtr<cgtest::RecordingEffect> effect;
    AutoPtr<EffectInstance> instance;
    AutoPtr<RecordingGeometry> geometry;
    AutoPtr<RenderItem> item;
};

}  // namespace devtest
