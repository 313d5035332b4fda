#pragma once
// Base of every texture body: tiling of the texture coordinates, channel
// mapping, the decal and modulate flags, and the baking of any texture into an
// RGB32 image for devices that can only upload images.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Types.h"

class PX_Rendition;

// Tiling of one texture coordinate: 1 clamp, 2 repeat, 3 mirror; any other
// value leaves the coordinate unchanged. -1 in set_tiling_modes keeps an axis.
typedef int32_t PX_Tiling_Mode;
enum : int32_t { PX_TILING_KEEP = -1, PX_TILING_CLAMP = 1, PX_TILING_REPEAT = 2, PX_TILING_MIRROR = 3 };

// What one output channel takes from a colour: 1 the constant 1, 2 red,
// 3 green, 4 blue, 5 alpha, 6 luminance; anything else 0.
typedef int32_t PX_Channel_Mapping;
enum : int32_t {
    PX_CHANNEL_ONE = 1,
    PX_CHANNEL_RED = 2,
    PX_CHANNEL_GREEN = 3,
    PX_CHANNEL_BLUE = 4,
    PX_CHANNEL_ALPHA = 5,
    PX_CHANNEL_LUMINANCE = 6,
};

class PX_Texture_Data : public PX_Counted {
public:
    PX_Texture_Data() = default;
    PX_Texture_Data& operator=(PX_Texture_Data const&) = delete;
    ~PX_Texture_Data() override;
    PX_Texture_Data* copy() const override = 0;

    virtual int32_t type() const { return 0; }
    // Colour at a texture parameter (count, point, normal and rendition as far
    // as the kind uses them).
    virtual PX_RGBA value(PX_Parameter const* parameter, int count, PX_Point const* point, PX_Vector const* normal,
                          PX_Rendition const* rendition) const = 0;
    // The kind's source image; empty when it has none.
    virtual PX_Shared_Image base_image() const = 0;
    // The texture baked into an RGB32 image of the size (0: the cached or base
    // size), sampled at pixel centres; rebuilt only when the size changes.
    // Negative sizes give an empty handle and leave the cache alone.
    virtual PX_Shared_Image image(int width, int height) const;
    virtual bool is_simple_image() const { return false; }
    virtual bool is_dynamic() const { return false; }

    float tile_value(float t, PX_Tiling_Mode mode) const;
    // (u, 1 - v, w) after tiling: v grows downwards in the image.
    PX_Parameter tile_parameter(PX_Parameter const& p) const;
    float map_value(PX_RGBA const& color, PX_Channel_Mapping mapping) const;

    void set_cached_data(PX_Cached_Data const* data);
    void invalidate_cached_data();

    PX_Tiling_Mode tiling_u = PX_TILING_REPEAT;
    PX_Tiling_Mode tiling_v = PX_TILING_REPEAT;
    PX_Tiling_Mode tiling_w = PX_TILING_REPEAT;
    bool decal = false;
    bool modulate = false;
    mutable PX_Pointer<PX_Image_Data> image_cache;
    PX_Cached_Data* cached_data = nullptr;

protected:
    // For the kinds' copies: the tiling modes and flags, the shared image
    // cache, no cached record.
    PX_Texture_Data(PX_Texture_Data const& source);
};

// Handle of a texture body; empty by default.
class PX_Texture {
public:
    PX_Texture() = default;
    explicit PX_Texture(PX_Texture_Data* body) : m_body(body) {}

    // -1 keeps an axis; nothing happens when no mode changes, otherwise the
    // body is made writable first.
    void set_tiling_modes(PX_Tiling_Mode u, PX_Tiling_Mode v, PX_Tiling_Mode w);

    PX_Texture_Data* data() const { return m_body.get(); }
    PX_Texture_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Texture_Data> m_body;
};
