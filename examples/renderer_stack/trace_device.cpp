// trace_device.bundle: a device that draws nothing but prints every call that
// reaches it. It reports a 640 x 480 window and handles one action itself, the
// integer device-coordinate polyline; every other action keeps the library's
// standard routine.
#include <cstdio>

#include "pexal/PX_Device.h"

namespace {

class Trace_Device : public PX_Device_Data {
public:
    Trace_Device() {
        // What the device really has: renderers above inherit it when established.
        device_renderer_options().set_window_size(PX_Int_XY{640, 480});
    }

    int establish_configuration() override {
        set_action<PX_Action::Draw_DCI_Polyline>(&draw_dci_polyline);
        std::printf("  device: established (level %d)\n", level());
        return 0;
    }
    void begin_picture(PX_Document_Info*) override { std::printf("  device: begin picture\n"); }
    void end_picture() override { std::printf("  device: end picture\n"); }
    void update(PX_Int_Rectangle const& r) override {
        std::printf("  device: show pixels x %d..%d, y %d..%d\n", r.left, r.right, r.bottom, r.top);
    }
    void load_palette() override { std::printf("  device: load palette\n"); }

private:
    static void draw_dci_polyline(PX_Renderer_Data const*, PX_Rendition const*, int count,
                                  PX_DCI_Point const* points) {
        std::printf("  device: Draw_DCI_Polyline, %d points:", count);
        for (int i = 0; i < count; ++i) std::printf(" (%d, %d)", points[i].x, points[i].y);
        std::printf("\n");
    }
};

}  // namespace

// Entry point: a new device body (reference count 0) that the caller takes.
extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Device() {
    return new Trace_Device();
}
