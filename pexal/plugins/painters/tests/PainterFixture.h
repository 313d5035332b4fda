#pragma once
// A painter over a recorder of the slots it draws through.
#include "painters/Painter.h"

#include "plugins/Chain.h"
#include "testing/Recording_Renderer.h"

#include <gtest/gtest.h>

namespace painter_test {

inline PX_RGB32 const Half_Red(0x80FF0000u);

struct Stack {
    explicit Stack(std::initializer_list<int> slots = {PX_Action::Draw_2D_Polytriangle, PX_Action::Draw_DC_Polytriangle,
                                                       PX_Action::Draw_2D_Polyline, PX_Action::Draw_2D_Polymarker,
                                                       PX_Action::Draw_2D_Image, PX_Action::Draw_2D_Text,
                                                       PX_Action::Draw_2D_Text_Wide, PX_Action::Draw_2D_Gouraud_Polyline,
                                                       PX_Action::Draw_DC_Gouraud_Polyline,
                                                       PX_Action::Draw_2D_Colorized_Polytriangle,
                                                       PX_Action::Draw_2D_Gouraud_Polytriangle,
                                                       PX_Action::Clear_Drawing_Buffer},
                   int width = 200, int height = 200)
        : below(cgtest::Recording_Renderer::make(width, height, slots)),
          handle(below.get()),
          painter(new Painter(handle)),
          rendition(nullptr)
    {
        establish();
    }
    void establish()
    {
        EXPECT_EQ(painter->establish_all(), 0);
        rendition = PX_Rendition(static_cast<PX_Renderer_Data const*>(painter.get()));
        rendition.set_color(Half_Red);
    }
    void set(PX_Option* option, PX_Option_Value const& value)
    {
        option->set(value);
        establish();
    }
    void triangles(std::initializer_list<PX_Point> strip)
    {
        PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*painter, &rendition, int(strip.size()), strip.begin());
    }
    void update() { painter->update(PX_Int_Rectangle{0, 199, 0, 199}); }
    std::vector<cgtest::Recorded_Call const*> calls(int slot) const { return below->calls_of(slot); }

    PX_Pointer<cgtest::Recording_Renderer> below;
    PX_Renderer handle;
    PX_Pointer<Painter> painter;
    PX_Rendition rendition;
};

inline int count_items(Hidden_Item const* list) { return chain_length(list); }

}  // namespace painter_test
