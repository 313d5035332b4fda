#pragma once
// The memory device of the picture examples: it keeps the rows that its RGB32
// image action receives (the one action a direct-colour device must provide)
// in a frame whose row 0 is the bottom of the picture, and writes the frame as
// an RGB PNG file, top row first.

#include "pexal/PX_Device.h"

#include <vector>

class Example_Canvas : public PX_Device_Data {
public:
    // A window of width x height pixels in the direct colour system, every
    // pixel paper.
    Example_Canvas(int width, int height, PX_RGB32 paper);

    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    PX_RGB32 pixel(int x, int y) const { return pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)]; }
    // The pixels that are no longer paper.
    long drawn() const;
    // False when the file cannot be written.
    bool write_png(char const* path) const;

    std::vector<PX_RGB32> pixels;

private:
    // Rows from start (top left) down to end (bottom right), row_bytes apart; a
    // packing code gives the byte of red, green, blue and alpha in each pixel.
    static void store(PX_Renderer_Data const* owner, PX_Rendition const*, PX_DCI_Point const* start,
                      PX_DCI_Point const* end, int row_bytes, PX_RGB32 const* rows, int, PX_Packing const* packing);

    int m_width;
    int m_height;
    PX_RGB32 m_paper;
};
