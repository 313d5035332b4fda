// Draws lines, line strips and triangles from plain arrays through the draw
// manager's immediate drawing, first one by one and then consolidated, plus
// a box and a screen quad, on the recording device (until the OpenGL core
// device exists). Prints the device's draw calls and how many immediate
// draws consolidation merged into how many device draws.

#include <cstdio>
#include <string>
#include <vector>

#include "RecordingDeviceStart.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

namespace {

// The stand-in for a real effect: one pass over positions and colours.
class OnePassEffect : public cgtest::TestEffect {
public:
    explicit OnePassEffect(AVirtualDevice* device) : TestEffect(device) {}
    unsigned int GetPassCount(ADrawContext&) override { return 1; }
};

int PrintDraws(const cgtest::RecordingVirtualDevice& device) {
    int draws = 0;
    for (const std::string& call : device.Calls())
        if (call.rfind("Draw ", 0) == 0) {
            std::printf("    %s\n", call.c_str());
            ++draws;
        }
    return draws;
}

}  // namespace

int main() {
    cgtest::RecordingVirtualDevice* device = example::StartRecordingDevice();
    if (!device) return 1;
    if (!Sys::mDrawManager) {
        std::printf("no draw manager\n");
        while (Sys::Shutdown() > 0) {
        }
        return 1;
    }
    _Box2 viewport{{0, 0, 640, 480}};
    device->Viewport(&viewport);
    {
        AutoPtr<VertexFormat> format(new VertexFormat());
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->AddField(VertexField(7, 3, 0, 0, nullptr));
        format->SetStdOffsets();
        AutoPtr<OnePassEffect> effect(new OnePassEffect(device));
        effect->mRequired = format;
        AutoPtr<EffectInstance> instance(effect->NewInstance());
        AutoPtr<ADrawContext> context(new ADrawContext(device));
        DrawManager& dm = *Sys::mDrawManager;

        const vec3<float> strip[5] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
        const vec4<float> colours[5] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
        const vec3<float> triangle[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
        const vec4<float> white(1, 1, 1, 1);
        // Lines and line strips (drawn as line lists when consolidating)
        // share one group, triangles and triangle strips the next.
        auto drawAll = [&](int copies) {
            for (int i = 0; i < copies; ++i)
                dm.DrawLine(*context, vec3<float>(0, 0, 0), vec3<float>(1, 0, 0), instance, true, nullptr, nullptr,
                            &white, &white, 0);
            for (int i = 0; i < copies; ++i)
                dm.DrawLineStrip(*context, 5, strip, instance, true, nullptr, 0, nullptr, colours, 0);
            for (int i = 0; i < copies; ++i)
                dm.DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, triangle, instance, true, nullptr,
                                 colours, 0);
            for (int i = 0; i < copies; ++i)
                dm.DrawPrimitive(*context, static_cast<EPrimitiveType>(5), 5, strip, instance, true, nullptr, colours,
                                 0);
        };

        std::printf("one by one (4 immediate draws):\n");
        device->ClearCalls();
        dm.mConsolidate = false;
        drawAll(1);
        PrintDraws(*device);

        const int copies = 25;
        std::printf("consolidated (%d immediate draws):\n", copies * 4);
        device->ClearCalls();
        dm.mConsolidate = true;
        drawAll(copies);
        dm.FlushConsolidated(*context);
        const int merged = PrintDraws(*device);
        std::printf("consolidation merged %d immediate draws into %d device draws\n", copies * 4, merged);

        std::printf("a box and a screen quad:\n");
        // A screen quad covers pixels of the device's first render target.
        AutoPtr<ATarget> target(new cgtest::TestTarget(device, EFORMAT_R8G8B8A8_UNORM, 320, 240));
        ATarget* targets[1] = {target.Get()};
        device->SetTargets(1, targets, nullptr, false, false);
        device->ClearCalls();
        context->mOverrideEffectInstance = instance;
        dm.DrawBox(*context, SBox3(VRX::vec3<double>(0, 0, 0), VRX::vec3<double>(1, 1, 1)), true, false);
        dm.DrawScreenQuad(*context, false, *instance, 0.5f, true);
        context->mOverrideEffectInstance = nullptr;
        for (const std::string& call : device->Calls()) std::printf("    %s\n", call.c_str());

        dm.RemoveAllDynamicBufferSets(device);
        effect->Terminate();
    }
    Sys::Shutdown();
    return 0;
}
