#pragma once
// One-bit mask of a renderer's window marking the pixels inside the current
// complex clip region. The clip contour set is intersected with the window
// rectangle, triangulated and scan-converted into the bit rows. Owners keep
// several masks in a recently-used list keyed by the clip set's serial id.
//
// Bit layout: mask row y is image row height - 1 - y; pixel x is bit
// 7 - (x mod 8) of byte x div 8. A set bit is masked (outside the region).

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <cstdint>

// A bit position: a byte address and a bit offset 0 to 7 counted from the most
// significant bit.
struct PX_Bit_Ptr {
    unsigned char* byte;
    int32_t bit;
};

class Frame_Buffer_Mask : public PX_Object {
public:
    static constexpr unsigned char m_mask_color = 0xFF;   // fill of pixels outside the region
    static constexpr unsigned char m_unmask_color = 0x00;  // value of pixels inside the region

    Frame_Buffer_Mask() = default;
    Frame_Buffer_Mask(Frame_Buffer_Mask const&) = delete;
    Frame_Buffer_Mask& operator=(Frame_Buffer_Mask const&) = delete;
    ~Frame_Buffer_Mask() override;

    // Sizes the mask to the window; an unchanged size keeps everything (the
    // origin too). A new size drops the region. Returns 0.
    int establish_configuration(int width, int height, int origin_x, int origin_y);
    // Region = clip set intersected with the window; every pixel masked, then
    // the region's triangles cleared. Does nothing on an unconfigured mask.
    void clear_and_rasterize_mask(PX_Contour_Set const& clip);
    // Rasterises the stored region again with the value (nothing without one).
    void rasterize_mask(unsigned char value);

    // Writes count bits from a bit position with the value's bits at the same
    // positions (0xFF sets, 0 clears).
    static void set_row(PX_Bit_Ptr const& start, int count, unsigned char value);

    // Whether mask pixel (x, y) is masked; pixels outside the mask read as masked.
    bool is_masked(int x, int y) const;

    PX_Shared_Image mask_image;  // format 0, empty before the first configuration
    PX_Contour_Set region;       // the clip region intersected with the window
    uint32_t region_key = 0;     // serial id of the clip set the region came from
    PX_Contour_Set window;       // the window rectangle
    // Links of the owner's list of masks; the mask never reads them.
    Frame_Buffer_Mask* next = nullptr;
    Frame_Buffer_Mask* previous = nullptr;
    int32_t origin_x = 0;
    int32_t origin_y = 0;

private:
    friend void VAZ_Draw_DC_Polytriangle(Frame_Buffer_Mask*, unsigned char const&, int, PX_Point const*);
    void rasterize_triangle(PX_Point const& a, PX_Point const& b, PX_Point const& c, unsigned char value);
    void write_span(int64_t y, uint32_t left, uint32_t right, unsigned char value);

};

// Rasterises a strip of count points (triangles i, i + 1, i + 2) into the mask
// with the value byte. Nothing without a mask image or with fewer than three points.
void VAZ_Draw_DC_Polytriangle(Frame_Buffer_Mask* mask, unsigned char const& value, int count,
                              PX_Point const* points);
