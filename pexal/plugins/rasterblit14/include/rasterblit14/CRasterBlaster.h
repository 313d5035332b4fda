#pragma once
// The raster blaster of the rasterblit14 bundle: takes over the integer image
// actions of a stack. Index8 and RGB32 rows get their transparency (a magic
// palette index, or alpha), a highlight hatch when the rendition's face
// pattern is not solid, and are either written straight into the colour
// buffer that the renderer below publishes ("Color Buffer"), clipped by the
// mask of the rendition's complex clip, or passed on in runs to the renderer
// below. Every other primitive goes to the renderer below unchanged.

#include "pexal/Mask_Cache_Data.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Shared_Image.h"

#include <cstdint>

class CRasterBlasterOptions {
public:
    explicit CRasterBlasterOptions(PX_Option_Table& table);
    CRasterBlasterOptions(CRasterBlasterOptions const&) = delete;
    CRasterBlasterOptions& operator=(CRasterBlasterOptions const&) = delete;

    PX_Option* magic_color;
    PX_Option* use_mask;
    PX_Option* mask_cache;
    PX_Option* intercept_textures;
    PX_Option* as_opaque;
};

class CRasterBlaster : public PX_Renderer_Data {
public:
    explicit CRasterBlaster(PX_Renderer const& next);
    ~CRasterBlaster() override;

    int establish_configuration() override;
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}

    void build_inverted_palette();
    // The current mask for the rendition's complex clip, null when the write
    // is unmasked (no cache, no complex clip, or no mask could be made).
    Frame_Buffer_Mask const* mask_for(PX_Rendition const& rendition) const;

    // The DCI image actions.
    static void draw_dci_index8_image_no_buf(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                             PX_DCI_Point const*, int, unsigned char const*);
    static void draw_dci_index8_image_shared_buf(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                                 PX_DCI_Point const*, int, unsigned char const*);
    static void draw_dci_rgb32_image_no_buf(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                            PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*);
    static void draw_dci_rgb32_image_shared_buf(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                                PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*);

    // Whether every pixel of the rows has a nonzero alpha.
    static bool opaque(int rows, int columns, int row_bytes, PX_RGB32 const* pixels);

    static uint32_t const s_pattern[32];

    CRasterBlasterOptions own_options;
    CRasterBlasterOptions current_options;
    int magic_color = 245;
    PX_Pointer<PX_Image_Data> color_buffer;
    uint8_t inverted_palette[256] = {};
    bool inverted_palette_built = false;
    PX_Pointer<Mask_Cache_Data> mask_cache;
    PX_Int_XY window_size{0, 0};
};

extern "C" {
CRasterBlaster* PV_Create_Raster_Blaster(PX_Renderer const& next);
PX_Renderer_Data* PV_Renderer(PX_Renderer const& next);
void PV_Destroy_Raster_Blaster(CRasterBlaster* blaster);
}
