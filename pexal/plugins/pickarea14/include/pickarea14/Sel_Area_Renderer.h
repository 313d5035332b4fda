#pragma once
// The area selector of the `pickarea14` bundle: selects device-coordinate
// primitives against one axis-parallel rectangle, recording every hit as an
// item of the selector base; window or crossing selection follows the base's
// partial_allowed. Single-precision polylines are tested at integer positions.

#include "pexal/PX_Selector.h"

#include <cstdint>

class Sel_Area_Renderer : public PX_Selector_Data {
public:
    Sel_Area_Renderer();
    ~Sel_Area_Renderer() override;

    int establish_configuration() override;
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    PX_Int_Rectangle area{0, 100, 0, 100};
    int32_t pass_on_depth = 0;

private:
    PX_Option* m_area_option = nullptr;
};

// The area tests of the two-dimensional selector under the names this bundle
// gives them.
float test_clipped_polyline(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial);
float test_clipped_polytriangle(PX_Int_Rectangle const& area, int count, PX_Point const* points, bool partial);

extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Selector();
