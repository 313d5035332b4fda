#pragma once
// The transform record of a rendition: renderer, camera, viewport, modelling
// matrix, the derived device matrices, the hard clip rectangle and the complex
// clip region with the caches derived from them.

#include "pexal/PX_Camera.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Renderer_Data;

// 1 mirrors x in device space.
typedef int32_t PX_Handedness;

class PX_Transform_Data : public PX_Counted {
public:
    explicit PX_Transform_Data(PX_Renderer_Data const* renderer);
    PX_Transform_Data(PX_Transform_Data const& other) = default;
    PX_Transform_Data& operator=(PX_Transform_Data const&) = delete;
    ~PX_Transform_Data() override;
    PX_Transform_Data* copy() const override;

    // world_to_device = viewing x projection (x mirror) x screen, then the
    // object-to-device step.
    void validate_world_to_device();
    // object_to_device = modelling x world_to_device, then the scaled w-limit.
    void validate_object_to_device();
    void validate_scaled_wlimit();
    void validate_object_to_projected();
    // Rebuilds the screen matrix from the viewport, the buffer depth and the
    // camera; an empty matrix without a renderer.
    PX_Matrix screen_matrix();

    // The renderer's extent (local or window extent by its options).
    static PX_Int_Rectangle renderer_extent(PX_Renderer_Data const* renderer);
    static int renderer_buffer_depth(PX_Renderer_Data const* renderer);

    PX_Renderer_Data const* renderer;
    PX_Camera camera;
    PX_Int_Rectangle viewport;
    PX_Matrix modelling_matrix;
    PX_Matrix viewing_matrix;
    PX_Matrix projection_matrix;
    PX_Matrix screen_matrix_value;
    PX_Matrix world_to_device;
    PX_Matrix object_to_device;
    PX_Matrix object_to_projected;
    PX_Int_Rectangle hard_clip;
    PX_Contour_Set complex_clip;
    PX_Contour_Set hard_complex_clip;
    PX_Contour_Set shifted_complex_clip;
    PX_Int_XY shift;
    float factors[2];  // carried and copied
    PX_Handedness handedness;
    bool has_z_buffer;
    bool viewport_set;
    bool hard_complex_valid;
    double scaled_wlimit;
    // Serial id of the complex clip body the shifted cache was made from (0: none).
    uint32_t shifted_source_serial;
    PX_Contour_Set_Data const* shifted_source;
};

// Shifts every point of the set by (dx, dy) when at least one offset is negative;
// otherwise (or for an empty set) returns a handle sharing the set's body.
PX_Contour_Set PV_Shift_Contour_Set(int dx, int dy, PX_Contour_Set const& s);
