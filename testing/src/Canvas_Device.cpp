#include "testing/Canvas_Device.h"

#include "pexal/PX_Rendition.h"

#include <cstddef>
#include <cstring>
#include <sstream>

namespace cgtest {

namespace {

Canvas_Device& self(PX_Renderer_Data const* owner)
{
    return *static_cast<Canvas_Device*>(const_cast<PX_Renderer_Data*>(owner));
}

std::string describe(char const* action, PX_DCI_Point const& s, PX_DCI_Point const& e, PX_Int_Rectangle const& clip)
{
    std::ostringstream o;
    o << action << " rows (" << s.x << ", " << s.y << ") to (" << e.x << ", " << e.y << ") outside clip ["
      << clip.left << ", " << clip.right << "] x [" << clip.bottom << ", " << clip.top << "]";
    return o.str();
}

// Byte position of each channel in a packed pixel: red, green, blue, alpha.
uint32_t unpack(uint32_t pixel, int32_t packing)
{
    auto byte_at = [pixel](int shift) { return (pixel >> (8 * (shift & 3))) & 0xFFu; };
    uint32_t const r = byte_at(packing >> 24), g = byte_at(packing >> 16), b = byte_at(packing >> 8),
                   a = byte_at(packing);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

Canvas_Device::Canvas_Device(int width, int height, int color_system)
    : m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height)
{
    own_renderer_options().set_window_size(PX_Int_XY{m_width, m_height});
    device_renderer_options().set_color_system(color_system);
    own_renderer_options().set_color_system(color_system);
    set_action<PX_Action::Draw_DCI_RGB32_Image>(&rgb32_image);
    set_action<PX_Action::Draw_DCI_CMYK32_Image>(&cmyk32_image);
    set_action<PX_Action::Draw_DCI_Index8_Image>(&index8_image);
    set_action<PX_Action::Draw_DCI_Gray8_Image>(&gray8_image);
    set_action<PX_Action::Draw_DCI_Bitonal_Image>(&bitonal_image);
    clear();
}

PX_Pointer<Canvas_Device> Canvas_Device::make(int width, int height, int color_system)
{
    PX_Pointer<Canvas_Device> d(new Canvas_Device(width, height, color_system));
    d->establish_all();
    return d;
}

void Canvas_Device::clear(PX_RGB32 background)
{
    std::size_t const n = std::size_t(m_width) * std::size_t(m_height);
    m_background = background;
    m_rgb.assign(n, background);
    m_index.assign(n, 0);
    m_gray.assign(n, 255);
    m_dark.assign(n, 0);
    m_cmyk.assign(n, PX_CMYK32{0, 0, 0, 0});
    m_violations.clear();
    m_image_calls = 0;
    m_pixels_written = 0;
}

PX_RGB32 Canvas_Device::rgb(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return m_background;
    return m_rgb[std::size_t(y) * m_width + x];
}

uint8_t Canvas_Device::index8(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_index[std::size_t(y) * m_width + x];
}

uint8_t Canvas_Device::gray8(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 255;
    return m_gray[std::size_t(y) * m_width + x];
}

bool Canvas_Device::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_dark[std::size_t(y) * m_width + x] != 0;
}

PX_CMYK32 Canvas_Device::cmyk(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return PX_CMYK32{0, 0, 0, 0};
    return m_cmyk[std::size_t(y) * m_width + x];
}

long Canvas_Device::count_not(PX_RGB32 colour) const
{
    long n = 0;
    for (PX_RGB32 p : m_rgb)
        n += p != colour;
    return n;
}

long Canvas_Device::count(PX_RGB32 colour) const
{
    long n = 0;
    for (PX_RGB32 p : m_rgb)
        n += p == colour;
    return n;
}

void Canvas_Device::violation(std::string text)
{
    if (m_violations.size() < 100)
        m_violations.push_back(std::move(text));
}

bool Canvas_Device::check(char const* action, PX_Rendition const* r, PX_DCI_Point const* start,
                          PX_DCI_Point const* end, int& x0, int& x1, int& y0, int& y1)
{
    ++m_image_calls;
    if (r == nullptr || start == nullptr || end == nullptr) {
        violation(std::string(action) + " called without rendition or points");
        return false;
    }
    PX_DCI_Point const s = *start, e = *end;
    if (s.x > e.x || s.y < e.y)
        return false;  // no rows
    PX_Int_Rectangle const clip = r->transform().hard_clip;
    if (s.x < clip.left || e.x > clip.right || e.y < clip.bottom || s.y > clip.top)
        violation(describe(action, s, e, clip));
    if (m_has_extra && (s.x < m_extra.left || e.x > m_extra.right || e.y < m_extra.bottom || s.y > m_extra.top))
        violation(describe(action, s, e, m_extra));
    if (s.x < 0 || e.x >= m_width || e.y < 0 || s.y >= m_height)
        violation(describe(action, s, e, PX_Int_Rectangle{0, m_width - 1, 0, m_height - 1}));
    x0 = s.x < 0 ? 0 : s.x;
    x1 = e.x >= m_width ? m_width - 1 : e.x;
    y0 = e.y < 0 ? 0 : e.y;
    y1 = s.y >= m_height ? m_height - 1 : s.y;
    return x0 <= x1 && y0 <= y1;
}

// Each row writer: row i (from the top, device y = start.y - i) starts at
// pixels + i * row_bytes; column x is element x - start.x of it.

void Canvas_Device::rgb32_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                                PX_DCI_Point const* end, int row_bytes, PX_RGB32 const* pixels, int,
                                PX_Packing const* packing)
{
    Canvas_Device& d = self(owner);
    int x0, x1, y0, y1;
    if (!d.check("DCI_RGB32_Image", r, start, end, x0, x1, y0, y1) || pixels == nullptr)
        return;
    int32_t const pack = packing != nullptr ? packing->code : 0x02010003;
    for (int y = y1; y >= y0; --y) {
        auto const* row = reinterpret_cast<unsigned char const*>(pixels) + std::ptrdiff_t(start->y - y) * row_bytes;
        for (int x = x0; x <= x1; ++x) {
            uint32_t v;
            std::memcpy(&v, row + std::ptrdiff_t(x - start->x) * 4, 4);
            d.m_rgb[std::size_t(y) * d.m_width + x] = PX_RGB32(unpack(v, pack));
            ++d.m_pixels_written;
        }
    }
}

void Canvas_Device::cmyk32_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                                 PX_DCI_Point const* end, int row_bytes, PX_CMYK32 const* pixels, int)
{
    Canvas_Device& d = self(owner);
    int x0, x1, y0, y1;
    if (!d.check("DCI_CMYK32_Image", r, start, end, x0, x1, y0, y1) || pixels == nullptr)
        return;
    for (int y = y1; y >= y0; --y) {
        auto const* row = reinterpret_cast<unsigned char const*>(pixels) + std::ptrdiff_t(start->y - y) * row_bytes;
        for (int x = x0; x <= x1; ++x) {
            PX_CMYK32 v;
            std::memcpy(&v, row + std::ptrdiff_t(x - start->x) * 4, 4);
            d.m_cmyk[std::size_t(y) * d.m_width + x] = v;
            ++d.m_pixels_written;
        }
    }
}

void Canvas_Device::index8_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                                 PX_DCI_Point const* end, int row_bytes, unsigned char const* pixels)
{
    Canvas_Device& d = self(owner);
    int x0, x1, y0, y1;
    if (!d.check("DCI_Index8_Image", r, start, end, x0, x1, y0, y1) || pixels == nullptr)
        return;
    for (int y = y1; y >= y0; --y) {
        unsigned char const* row = pixels + std::ptrdiff_t(start->y - y) * row_bytes;
        for (int x = x0; x <= x1; ++x) {
            d.m_index[std::size_t(y) * d.m_width + x] = row[x - start->x];
            ++d.m_pixels_written;
        }
    }
}

void Canvas_Device::gray8_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                                PX_DCI_Point const* end, int row_bytes, unsigned char const* pixels, int)
{
    Canvas_Device& d = self(owner);
    int x0, x1, y0, y1;
    if (!d.check("DCI_Gray8_Image", r, start, end, x0, x1, y0, y1) || pixels == nullptr)
        return;
    for (int y = y1; y >= y0; --y) {
        unsigned char const* row = pixels + std::ptrdiff_t(start->y - y) * row_bytes;
        for (int x = x0; x <= x1; ++x) {
            d.m_gray[std::size_t(y) * d.m_width + x] = row[x - start->x];
            ++d.m_pixels_written;
        }
    }
}

void Canvas_Device::bitonal_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                                  PX_DCI_Point const* end, int row_bytes, unsigned char const* bits,
                                  PX_Bitonal_Format const* format)
{
    Canvas_Device& d = self(owner);
    int x0, x1, y0, y1;
    if (!d.check("DCI_Bitonal_Image", r, start, end, x0, x1, y0, y1) || bits == nullptr)
        return;
    int32_t const f = format != nullptr ? format->code : 0;
    for (int y = y1; y >= y0; --y) {
        unsigned char const* row = bits + std::ptrdiff_t(start->y - y) * row_bytes;
        for (int x = x0; x <= x1; ++x) {
            int const j = x - start->x;
            int const bit = (f & 1) ? (row[j >> 3] >> (7 - (j & 7))) & 1 : (row[j >> 3] >> (j & 7)) & 1;
            bool const is_dark = (f & 2) ? bit != 0 : bit == 0;
            d.m_dark[std::size_t(y) * d.m_width + x] = is_dark ? 1 : 0;
            ++d.m_pixels_written;
        }
    }
}

}  // namespace cgtest
