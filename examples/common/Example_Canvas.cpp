#include "Example_Canvas.h"

#include "pexal/PX_Renderer_Options.h"

#include <png.h>

#include <algorithm>
#include <cstring>

Example_Canvas::Example_Canvas(int width, int height, PX_RGB32 paper)
    : pixels(std::size_t(width) * std::size_t(height), paper), m_width(width), m_height(height), m_paper(paper)
{
    own_renderer_options().set_window_size(PX_Int_XY{width, height});
    device_renderer_options().set_color_system(1);
    own_renderer_options().set_color_system(1);
    set_action<PX_Action::Draw_DCI_RGB32_Image>(&store);
}

long Example_Canvas::drawn() const
{
    return long(std::count_if(pixels.begin(), pixels.end(), [this](PX_RGB32 p) { return p != m_paper; }));
}

void Example_Canvas::store(PX_Renderer_Data const* owner, PX_Rendition const*, PX_DCI_Point const* start,
                           PX_DCI_Point const* end, int row_bytes, PX_RGB32 const* rows, int, PX_Packing const* packing)
{
    auto* self = static_cast<Example_Canvas*>(const_cast<PX_Renderer_Data*>(owner));
    int32_t const pack = packing != nullptr ? packing->code : 0x02010003;  // native: 0xAARRGGBB
    int const stride = row_bytes > 0 ? row_bytes : (end->x - start->x + 1) * 4;
    for (int y = start->y; y >= end->y; --y) {
        if (y < 0 || y >= self->m_height)
            continue;
        auto const* row = reinterpret_cast<unsigned char const*>(rows) + std::ptrdiff_t(start->y - y) * stride;
        for (int x = std::max(start->x, 0); x <= std::min(end->x, self->m_width - 1); ++x) {
            uint32_t v;
            std::memcpy(&v, row + std::ptrdiff_t(x - start->x) * 4, 4);
            auto byte = [v](int position) { return (v >> (8 * (position & 3))) & 0xFFu; };
            self->pixels[std::size_t(y) * std::size_t(self->m_width) + std::size_t(x)] =
                PX_RGB32(byte(pack >> 24), byte(pack >> 16), byte(pack >> 8), 255);
        }
    }
}

bool Example_Canvas::write_png(char const* path) const
{
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (int y = m_height - 1; y >= 0; --y)  // PNG rows go top down
        for (int x = 0; x < m_width; ++x) {
            PX_RGB32 const p = pixel(x, y);
            rgb.insert(rgb.end(), {static_cast<unsigned char>(p.red()), static_cast<unsigned char>(p.green()),
                                   static_cast<unsigned char>(p.blue())});
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(m_width);
    image.height = png_uint_32(m_height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}
