// Draws lines, a line strip and triangles through immediate drawing with
// consolidation, then a bounding box and a screen quad, on the recording
// device (until the OpenGL core device draws them on screen), and prints the
// device calls and how many draws consolidation merged.

#include <cstdio>
#include <string>
#include <vector>

#include "testing/vrx/RecordingEffect.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec3;

namespace {

int CountDraws(const cgtest::RecordingVirtualDevice& device) {
    int n = 0;
    for (const std::string& call : device.Calls()) n += call.rfind("Draw ", 0) == 0;
    return n;
}

void PrintCalls(const char* title, cgtest::RecordingVirtualDevice& device) {
    std::printf("%s\n", title);
    for (const std::string& call : device.Calls()) std::printf("  %s\n", call.c_str());
    device.ClearCalls();
}

}  // namespace

int main() {
    if (!Sys::Initialize() || !cgtest::RecordingVirtualDevice::Register(L"RecordingDevice")) {
        std::printf("the device system did not start\n");
        return 1;
    }
    ACreationParameters parameters(nullptr, Intern(L"RecordingDevice"));
    auto* device = static_cast<cgtest::RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&parameters));
    if (!device) {
        std::printf("no device\n");
        Sys::Shutdown();
        return 1;
    }
    {
        _Box2 viewport{{0, 0, 320, 240}};
        device->Viewport(&viewport);
        AutoPtr<ATarget> target(new cgtest::TestTarget(device, EFORMAT_R8G8B8A8_UNORM, 320, 240));
        ATarget* targets[1] = {target.Get()};
        device->SetTargets(1, targets, nullptr, false, false);

        // An effect of one pass that takes positions.
        AutoPtr<VertexFormat> positions(new VertexFormat());
        positions->ClearFields();
        positions->AddField(VertexField(0, 2, 0, 0, nullptr));
        positions->SetStdOffsets();
        AutoPtr<cgtest::RecordingEffect> effect(new cgtest::RecordingEffect(device, 1));
        effect->mRequired = positions.Get();
        AutoPtr<EffectInstance> instance(effect->NewInstance());
        AutoPtr<ADrawContext> context(new ADrawContext(device));
        AutoPtr<SharedMatrix> identity(new SharedMatrix());
        context->SetViewMatrix(identity.Get(), nullptr);
        context->SetProjMatrix(identity.Get());

        DrawManager manager;
        manager.VirtualDevice(device);
        manager.AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
        manager.mConsolidate = true;
        device->ClearCalls();

        // Twelve small draws of equal state: four line pairs, four strips of
        // four points (drawn as line lists), four triangles. Consolidation
        // collects successive draws of one kind of primitive.
        int requested = 0;
        for (int i = 0; i < 4; ++i, ++requested) {
            const float x = static_cast<float>(i);
            const vec3<float> pair[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}};
            manager.DrawLineList(*context, 4, pair, instance.Get(), true, nullptr, 0, nullptr, nullptr, 0);
        }
        for (int i = 0; i < 4; ++i, ++requested) {
            const float x = static_cast<float>(i);
            const vec3<float> strip[4] = {{x, 2, 0}, {x + 0.5f, 3, 0}, {x + 1, 2, 0}, {x + 1.5f, 3, 0}};
            manager.DrawLineStrip(*context, 4, strip, instance.Get(), true, nullptr, 0, nullptr, nullptr, 0);
        }
        for (int i = 0; i < 4; ++i, ++requested) {
            const float x = static_cast<float>(i);
            const vec3<float> triangle[3] = {{x, 4, 0}, {x + 1, 4, 0}, {x, 5, 0}};
            manager.DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, triangle, instance.Get(), true,
                                  nullptr, nullptr, 0);
        }
        const int beforeFlush = CountDraws(*device);
        manager.FlushConsolidated(*context);
        const int drawn = CountDraws(*device);
        PrintCalls("Immediate drawing, consolidated:", *device);
        std::printf("%d immediate draws reached the device as %d draws (%d merged)\n\n", requested, drawn,
                    requested - drawn);
        std::printf("(%d device draws happened before the final flush)\n\n", beforeFlush);

        // A bounding box as its twelve edges, then a screen quad over the
        // middle of the target.
        manager.DrawBox(*context, SBox3({0, 0, 0}, {4, 5, 1}), false, false, *instance);
        PrintCalls("Wire-frame box:", *device);
        _Box2 unit{{0, 0, 1, 1}};
        manager.DrawScreenQuad(*context, false, *instance, {80, 60}, {160, 120}, 0.5f, true, unit);
        PrintCalls("Screen quad:", *device);
        std::printf("effect passes run: %d\n", effect->mLog->Count("Pass"));
        effect->Terminate();
        effect->ActiveInstance(nullptr);
    }
    while (Sys::Shutdown() > 0) {
    }
    return 0;
}
