#pragma once
// Shared description of one shadow map: the light it belongs to, the camera and
// handedness from which its depth is rendered, the depth image's format and
// size, and whether the depth must be rendered again. Devices render the depth
// pass, clear needs_update and hang their resources on the map as a cached record.

#include "pexal/PX_Camera.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Transform.h"

#include <cstdint>

class PX_Shadow_Map_Data : public PX_Counted {
public:
    // A depth image handle of format 4 and the size (a negative size counts as 0).
    explicit PX_Shadow_Map_Data(int width = 512, int height = 512);
    PX_Shadow_Map_Data& operator=(PX_Shadow_Map_Data const&) = delete;
    ~PX_Shadow_Map_Data() override;
    // Shares the camera, the light and the depth image handle; no cached record.
    PX_Shadow_Map_Data* copy() const override;

    // Plain form: the map owns the record; a record already held is to be
    // invalidated first.
    void set_cached_data(PX_Cached_Data const* record) { cached_data = record; }
    void invalidate_cached_data();

    PX_Camera camera;
    PX_Handedness handedness = 0;
    PX_Light light;
    PX_Pointer<PX_Image_Handle_Data> depth_image;
    uint32_t values[3] = {0, 0, 0};  // carried and copied
    bool needs_update = true;
    PX_Cached_Data const* cached_data = nullptr;

protected:
    PX_Shadow_Map_Data(PX_Shadow_Map_Data const& other);
};

class PX_Shadow_Map {
public:
    PX_Shadow_Map();                       // 512 x 512 depth image
    PX_Shadow_Map(int width, int height);  // width x height depth image
    PX_Shadow_Map(PX_Shadow_Map const& other) = default;
    PX_Shadow_Map& operator=(PX_Shadow_Map const& other) = default;

    PX_Shadow_Map_Data* data() const { return m_body.get(); }
    // Copy on write; in place keeps the body when the caller owns it.
    PX_Shadow_Map_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_Shadow_Map_Data> m_body;
};
