#pragma once
// A graphics interface device that draws into memory: its integer image
// actions of every colour system write the rows they receive into planes of
// the canvas, and each call is checked against the rendition's hard clip and
// the canvas bounds. A row reaching outside is recorded as a violation (and
// only its inside part is written), so tests can assert that no routine ever
// draws outside the clip.

#include "pexal/PX_Device.h"
#include "pexal/PX_Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cgtest {

class Canvas_Device : public PX_Device_Data {
public:
    // Colour systems of the "Color System" option.
    enum System { Mapped = 0, Direct = 1, Bitonal = 2, Gray = 3, CMYK = 4 };

    // A canvas of width x height pixels with device y growing upward (row y = 0
    // at the bottom), in the given colour system. Call establish() (or use
    // make) before drawing.
    Canvas_Device(int width, int height, int color_system = Direct);

    // A new, established canvas.
    static PX_Pointer<Canvas_Device> make(int width, int height, int color_system = Direct);

    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Fills every plane with its background: RGB32 the given colour, index 0,
    // gray 255, bitonal light, CMYK no ink; clears the counters and violations.
    void clear(PX_RGB32 background = PX_RGB32(0xFFFFFFFFu));

    // Pixels of the planes at device (x, y); outside the canvas the background.
    PX_RGB32 rgb(int x, int y) const;
    uint8_t index8(int x, int y) const;
    uint8_t gray8(int x, int y) const;
    bool dark(int x, int y) const;  // bitonal plane
    PX_CMYK32 cmyk(int x, int y) const;

    // The RGB32 plane, row 0 at the bottom.
    std::vector<PX_RGB32> const& rgb_plane() const { return m_rgb; }
    // Number of pixels of the RGB32 plane that differ from the colour.
    long count_not(PX_RGB32 colour) const;
    // Number of RGB32 pixels equal to the colour.
    long count(PX_RGB32 colour) const;

    // Failures found: rows outside the hard clip or the canvas, missing rendition.
    std::vector<std::string> const& violations() const { return m_violations; }
    bool clean() const { return m_violations.empty(); }
    // Image calls received and pixels written since the last clear.
    long image_calls() const { return m_image_calls; }
    long pixels_written() const { return m_pixels_written; }

    // Also check rows against this rectangle (inclusive), besides the hard clip.
    void set_extra_bounds(PX_Int_Rectangle const& r) { m_extra = r; m_has_extra = true; }

private:
    // Checks one image call; returns the x and y range to write (clipped to the
    // canvas), false when nothing is to be written.
    bool check(char const* action, PX_Rendition const* r, PX_DCI_Point const* start, PX_DCI_Point const* end,
               int& x0, int& x1, int& y0, int& y1);
    void violation(std::string text);

    static void rgb32_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                            int, PX_RGB32 const*, int, PX_Packing const*);
    static void cmyk32_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                             int, PX_CMYK32 const*, int);
    static void index8_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                             int, unsigned char const*);
    static void gray8_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*,
                            int, unsigned char const*, int);
    static void bitonal_image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                              PX_DCI_Point const*, int, unsigned char const*, PX_Bitonal_Format const*);

    int m_width;
    int m_height;
    std::vector<PX_RGB32> m_rgb;
    std::vector<uint8_t> m_index;
    std::vector<uint8_t> m_gray;
    std::vector<uint8_t> m_dark;
    std::vector<PX_CMYK32> m_cmyk;
    PX_RGB32 m_background;
    std::vector<std::string> m_violations;
    long m_image_calls = 0;
    long m_pixels_written = 0;
    PX_Int_Rectangle m_extra{0, -1, 0, -1};
    bool m_has_extra = false;
};

}  // namespace cgtest
