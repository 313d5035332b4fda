// Builds a renderer stack the way a drawing client does: a device and a
// renderer come from plug-in bundles loaded by name (trace_device.bundle
// exports PV_Device, snap_renderer.bundle exports PV_Renderer), the renderer is
// stacked over the device, the stack is established bottom up, and one picture
// is drawn through the top renderer's action table.
//
// The bundles sit in the library folder next to pexal14, which the bundle
// loader searches first, so no search path is needed.
#include <cstdio>

#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Bundle.h"
#include "pexal/PX_Renderer.h"

namespace {

char const* status_text(PX_Dynamic_Load_Status status) {
    switch (status) {
        case PX_Dynamic_Load_OK:
            return "found";
        case PX_Dynamic_Load_Not_Found:
            return "bundle not found";
        case PX_Dynamic_Load_Failed:
            return "bundle did not load";
        case PX_Dynamic_Load_No_Routine:
            return "no such routine";
    }
    return "?";
}

// Which renderer an action slot of the top renderer calls, whether that
// renderer set the slot itself or inherited it, and whether the slot holds the
// given standard routine.
void show_slot(PX_Renderer_Data const& top, PX_Renderer_Data const& device, int slot, char const* name,
               PX_Action_Routine standard = nullptr) {
    PX_Action_Entry const& e = top.action(slot);
    char const* owner = e.owner == &top ? "renderer" : e.owner == &device ? "device" : "other";
    char const* how = e.flag == PX_Action_Entry::Own         ? "own"
                      : e.flag == PX_Action_Entry::Inherited ? "inherited"
                                                             : "unset";
    char const* kind =
        standard != nullptr && e.function == standard ? ", the library's standard routine" : "";
    std::printf("  slot %3d %-22s -> %s (%s%s)\n", slot, name, owner, how, kind);
}

}  // namespace

int main() {
    std::printf("Loading the bundles by name:\n");
    PX_Dynamic_Load_Status status = PX_Dynamic_Load_Not_Found;
    auto make_device = reinterpret_cast<PX_Device_Entry>(
        PV_Load_Dynamic_Routine(L"trace_device.bundle", L"PV_Device", nullptr, &status));
    std::printf("  trace_device.bundle  PV_Device:   %s\n", status_text(status));
    auto make_renderer = reinterpret_cast<PX_Renderer_Entry>(
        PV_Load_Dynamic_Routine(L"snap_renderer.bundle", L"PV_Renderer", nullptr, &status));
    std::printf("  snap_renderer.bundle PV_Renderer: %s\n", status_text(status));
    if (make_device == nullptr || make_renderer == nullptr) return 1;

    int result = 0;
    {
        // The stack, bottom up. Each handle takes the first reference on the new
        // body; the renderer holds one on the device below it.
        PX_Renderer device(make_device());
        PX_Renderer top(make_renderer(device.data()));

        std::printf("Establishing the stack (bottom up):\n");
        result = top->establish_all();
        std::printf("  establish_all: %d\n", result);

        std::printf("Action slots of the top renderer:\n");
        show_slot(*top.data(), *device.data(), PX_Action::Draw_2D_Polyline, "Draw_2D_Polyline");
        show_slot(*top.data(), *device.data(), PX_Action::Draw_DCI_Polyline, "Draw_DCI_Polyline");
        show_slot(*top.data(), *device.data(), PX_Action::Draw_3D_Shell, "Draw_3D_Shell",
                  reinterpret_cast<PX_Action_Routine>(&PV_Standard_Draw_3D_Shell));

        if (result == 0) {
            std::printf("One picture:\n");
            top->begin_picture_all(nullptr);
            // The actions here read no drawing state, so no rendition is passed.
            PX_Point const path[] = {{10.2f, 20.7f, 0.0f}, {99.5f, 20.4f, 0.0f}, {99.6f, 120.1f, 0.0f}};
            PV_Call_Action<PX_Action::Draw_2D_Polyline>(*top.data(), nullptr, 3, path);
            top->end_picture_all();
            top->update_all();
        }
        // The handles release the stack here, while the bundles' code is still loaded.
    }

    PV_Unload_Dynamic_Routine(L"snap_renderer.bundle", L"PV_Renderer", nullptr);
    PV_Unload_Dynamic_Routine(L"trace_device.bundle", L"PV_Device", nullptr);
    std::printf("Bundles unloaded: %s\n", PX_Dynamic_Routine_Loaded(L"trace_device.bundle", nullptr) ||
                                                  PX_Dynamic_Routine_Loaded(L"snap_renderer.bundle", nullptr)
                                              ? "no"
                                              : "yes");
    return result;
}
