#pragma once
// The two-dimensional selector of the `select` bundle: a selector device that
// tests every device-coordinate primitive reaching it against a pick point and
// radius (mode 0), a rectangle (mode 1) or a polygon or fence (mode 2), and
// records the hits as selector items or reports them through a callback.

#include "pexal/PX_Selector.h"
#include "select/Polygon_Wings.h"

#include <cstdint>

class Selection_Renderer;

// Entries the bundle exports by name.
#define SELECT_EXPORT __attribute__((visibility("default")))

// The record the caller hands to the setup function between pictures.
struct SelectionPldrSetupData {
    PX_Int_Rectangle area;
    void* callback_data;
    void (*callback)(void* data);
};

// Copies the record's area and callback into the selector at once, without
// establishing again (the mode and action slots stay).
extern "C" SELECT_EXPORT void SelectionPldrSetup(Selection_Renderer* selector, SelectionPldrSetupData* data);

class Selection_Renderer : public PX_Selector_Data {
public:
    Selection_Renderer();
    ~Selection_Renderer() override;

    int establish_configuration() override;
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    void PldrSetup(SelectionPldrSetupData* data);

    int32_t mode = 0;
    PX_Point selection_point{0.0f, 0.0f, 0.0f};
    // The pick radius; the base's `proximity` is the value of the current hit.
    float selection_proximity = 0.0f;
    PX_Int_Rectangle area{0, 0, 0, 0};
    PX_Point* polygon_points = nullptr;
    wing** polygon_wings = nullptr;
    int32_t polygon_wing_count = 0;
    void (*callback)(void* data) = nullptr;
    void* callback_data = nullptr;
    // Whether an establish took the tests of a mode: until then the integer
    // forwarders record misses instead of handing primitives to the DC slots,
    // whose standard routines would hand them straight back.
    bool tests_taken = false;
    int32_t pass_on_depth = 0;

private:
    void release_polygon();

    PX_Option* m_mode_option = nullptr;
    PX_Option* m_proximity_option = nullptr;
    PX_Option* m_point_option = nullptr;
    PX_Option* m_area_option = nullptr;
    PX_Option* m_count_option = nullptr;
    PX_Option* m_points_option = nullptr;
    PX_Option* m_polygon_flag_option = nullptr;
    PX_Option* m_callback_option = nullptr;
    PX_Option* m_callback_data_option = nullptr;
    PX_Option* m_setup_option = nullptr;
    PX_Option* m_this_option = nullptr;
};

// Entry of the bundle: a new selector the caller owns.
extern "C" SELECT_EXPORT PX_Renderer_Data* PV_Selector();
