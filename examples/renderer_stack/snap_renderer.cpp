// snap_renderer.bundle: a renderer that takes float 2D polylines, snaps their
// points to whole pixels and passes them down as integer device-coordinate
// polylines through its own action table, whose entry for that slot it
// inherits from the renderer below.
#include <cmath>
#include <cstdio>
#include <vector>

#include "pexal/PX_Renderer.h"

namespace {

class Snap_Renderer : public PX_Renderer_Data {
public:
    explicit Snap_Renderer(PX_Renderer_Data const* below) : PX_Renderer_Data(below) {}

    int establish_configuration() override {
        set_action<PX_Action::Draw_2D_Polyline>(&draw_2d_polyline);
        PX_Int_XY const size = current_renderer_options().window_size();
        std::printf("  renderer: established (level %d), window %d x %d inherited from below\n", level(),
                    size.x, size.y);
        return 0;
    }
    void begin_picture(PX_Document_Info*) override { std::printf("  renderer: begin picture\n"); }
    void end_picture() override { std::printf("  renderer: end picture\n"); }
    void update(PX_Int_Rectangle const&) override {}

private:
    static void draw_2d_polyline(PX_Renderer_Data const* self, PX_Rendition const* rendition, int count,
                                 PX_Point const* points) {
        std::vector<PX_DCI_Point> snapped(static_cast<size_t>(count > 0 ? count : 0));
        for (size_t i = 0; i < snapped.size(); ++i)
            snapped[i] = PX_DCI_Point{static_cast<int32_t>(std::lround(points[i].x)),
                                      static_cast<int32_t>(std::lround(points[i].y)),
                                      static_cast<int32_t>(std::lround(points[i].z))};
        std::printf("  renderer: Draw_2D_Polyline, %d points snapped to pixels\n", count);
        PV_Call_Action<PX_Action::Draw_DCI_Polyline>(*self, rendition, count, snapped.data());
    }
};

}  // namespace

// Entry point: a new renderer body over below (reference count 0) that the
// caller takes.
extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Renderer(
    PX_Renderer_Data const* below) {
    return new Snap_Renderer(below);
}
