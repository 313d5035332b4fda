#pragma once
// A hidden-line renderer over a recorder of the slots it draws through.
#include "edgecull14/EdgeCull_Renderer.h"

#include "plugins/Chain.h"
#include "testing/Recording_Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace edgecull_test {

struct Stack {
    explicit Stack(int width = 200, int height = 200)
        : below(cgtest::Recording_Renderer::make(width, height,
                                                 {PX_Action::Draw_2D_Polyline, PX_Action::Draw_DC_Polyline,
                                                  PX_Action::Draw_2DD_Polyline, PX_Action::Draw_DC_Polymarker,
                                                  PX_Action::Clear_Drawing_Buffer, PX_Action::Clear_Z_Buffer})),
          handle(below.get()),
          renderer(new EdgeCull_Renderer(handle)),
          rendition(nullptr)
    {
        establish();
    }
    void establish()
    {
        EXPECT_EQ(renderer->establish_all(), 0);
        rendition = PX_Rendition(static_cast<PX_Renderer_Data const*>(renderer.get()));
        renderer->begin_picture(nullptr);
    }
    void triangles(std::initializer_list<PX_Point> strip)
    {
        PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*renderer, &rendition, int(strip.size()), strip.begin());
    }
    void polyline(std::initializer_list<PX_Point> points)
    {
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(*renderer, &rendition, int(points.size()), points.begin());
    }
    void update() { renderer->update(PX_Int_Rectangle{0, 199, 0, 199}); }
    std::vector<cgtest::Recorded_Call const*> calls(int slot) const { return below->calls_of(slot); }

    PX_Pointer<cgtest::Recording_Renderer> below;
    PX_Renderer handle;
    PX_Pointer<EdgeCull_Renderer> renderer;
    PX_Rendition rendition;
};

inline int count_lines(EdgeCull_Renderer const& r) { return chain_length(r.lines); }
inline int count_triangles(EdgeCull_Renderer const& r) { return chain_length(r.triangles); }

}  // namespace edgecull_test
