#pragma once
// The software z-buffer renderer (softraster14): draws into a colour buffer of
// 8-bit palette indices or 32-bit RGB words, optionally against a 16-bit depth
// buffer and under the clip mask of a shared mask cache. Its own routines take
// the device-coordinate triangle slots, the dot, two image slots and the two
// clear slots; every other slot holds the standard routine, which breaks its
// primitive down onto these.
//
// Window coordinates: column = device x - origin x, row = device y - origin y,
// row 0 at the bottom; every image is addressed through its bottom-up row table.

#include "pexal/Mask_Cache_Data.h"
#include "pexal/PX_Palette.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Rendition;

// Depth comparison of the "ZBuffer Test" option: 1 less, 5 greater, 2 (and any
// other value) not greater.
typedef int32_t PX_Comparison;

class Software_Z_Buffer : public PX_Renderer_Data {
public:
    // Widest and tallest window the fixed-point walks address.
    static constexpr int Max_Window = 32767;

    explicit Software_Z_Buffer(PX_Renderer_Data const* below);
    ~Software_Z_Buffer() override;

    // Takes the buffers, the mask cache, the colour cube, the merge colours and
    // the origin from the options and installs the routines. Non-zero, with
    // nothing installed or changed, when an option cannot be served: a given
    // buffer of the wrong format or smaller than the window, a window below 1
    // or above Max_Window pixels, a background colour outside 0 to 255.
    int establish_configuration() override;
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    // Hands the rectangle (device coordinates) of the colour buffer to the
    // renderer below as image rows.
    void update(PX_Int_Rectangle const& rectangle) override;

    // Merge-control pens: a pixel holding the key takes the pen; a pixel equal to
    // the pen stays; any other becomes the AND of both (through the palette for
    // indices); a result equal to the key becomes the alternate.
    void maskpen(unsigned char* pixel, unsigned char pen) const;
    void maskpen(PX_RGB32* pixel, int pen) const;

    // Whether a pixel mask applies to the rendition; when it does, the mask
    // cache's current mask is the mask of the rendition's complex clip.
    bool set_mask(PX_Rendition const* rendition) const;
    enum class Mask_State { None, Current, Failed };
    // The same test telling apart a mask that could not be made (draw nothing).
    Mask_State mask_state(PX_Rendition const* rendition) const;

    // Glow highlight of lines: rewrites a rendition whose material is a glow
    // material into the halo rendition (true), and the halo back into the centre.
    bool need_draw_px_glow(PX_Rendition* rendition) const;
    void prepare_draw_px_glow_center(PX_Rendition const* line, PX_Rendition* glow) const;
    bool need_draw_ht_glow(PX_Rendition* rendition) const { return need_draw_px_glow(rendition); }
    void prepare_draw_ht_glow_center(PX_Rendition const* line, PX_Rendition* glow) const
    {
        prepare_draw_px_glow_center(line, glow);
    }

    // Address of row's entry in the colour buffer's bottom-up row table.
    uint8_t* const* rgb32_raster(int row) const { return color_buffer->rows_bottom_up + row; }

    // Writes a colour word: through the pen with merge, else stored.
    void setPixel(PX_RGB32* pixel, int color, int merge) const
    {
        if (merge != 0)
            maskpen(pixel, color);
        else
            pixel->value = static_cast<uint32_t>(color);
    }

    PX_Image_Data* color_buffer = nullptr;  // Index8 or RGB32, covers the window
    PX_Image_Data* depth_buffer = nullptr;  // Depth16, null below "Buffer Depth" 1
    PX_Pointer<Mask_Cache_Data> mask_cache; // null without "Use Mask"
    PX_Int_XY origin{0, 0};
    PX_Int_XY window_size{0, 0};
    uint8_t force_merge = 0;
    PX_RGB32 merge_key_color{0xFFFFFFFFu};
    PX_RGB32 merge_alternate_color{0xFFFFFFFEu};
    uint8_t merge_key_index = 0;
    uint8_t merge_alternate_index = 1;
    uint8_t zbuffer_write = 1;
    PX_Comparison zbuffer_test = 2;
    uint8_t palette_buffer = 1;      // 8-bit colour system
    uint8_t alpha_blending = 0;
    int32_t line_depth_bias = 0;     // depth bias of edge lines (set per edge drawing)
    PX_Color_Cube color_cube;
    PX_Palette palette;

private:
    // Buffers this renderer made and published through its options.
    PX_Pointer<PX_Image_Data> m_own_color_buffer;
    PX_Pointer<PX_Image_Data> m_own_depth_buffer;
};
