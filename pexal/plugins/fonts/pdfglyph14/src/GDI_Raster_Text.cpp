// Raster text as dots: text drawn into an offscreen 32-bit section the size
// of the window, whose inked pixels in the dirty rectangle are sent to the
// renderer as coloured integer dots.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "pdfglyph14/GDI_Font_Engine_Data.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

void GDI_Font_Engine_Data::MakeBitmapForD3D()
{
    if (!raster_mode && !pending) {
        RemoveD3DBitmap();
        return;
    }
    int const w = static_cast<int>(m_window_rect[1]), h = static_cast<int>(m_window_rect[3]);
    if (m_bitmap != nullptr && m_bitmap_width == w && m_bitmap_height == h)
        return;
    RemoveD3DBitmap();
    m_bitmap_width = w;
    m_bitmap_height = h;
    MakeD3DBitmap();
}

bool GDI_Font_Engine_Data::MakeD3DBitmap()
{
    if (m_bitmap_width <= 0 || m_bitmap_height <= 0)
        return false;
    m_bitmap_context = CreateCompatibleDC(GetDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = m_bitmap_width;
    info.bmiHeader.biHeight = -m_bitmap_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_bitmap_context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_bitmap == nullptr) {
        DeleteDC(m_bitmap_context);
        m_bitmap_context = nullptr;
        m_bitmap_width = m_bitmap_height = 0;
        return false;
    }
    m_pixels = static_cast<uint32_t*>(bits);
    m_previous = SelectObject(m_bitmap_context, m_bitmap);
    return true;
}

void GDI_Font_Engine_Data::RemoveD3DBitmap()
{
    if (m_bitmap_context != nullptr) {
        SelectObject(m_bitmap_context, m_previous);
        if (m_bitmap != nullptr)
            DeleteObject(m_bitmap);
        SelectObject(m_bitmap_context, GetStockObject(SYSTEM_FONT));
        DeleteDC(m_bitmap_context);
    }
    m_bitmap_context = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_pixels = nullptr;
    m_bitmap_width = m_bitmap_height = 0;
}

HDC GDI_Font_Engine_Data::D3DGetDC()
{
    MakeBitmapForD3D();
    m_raster_context = m_bitmap_context;
    return m_raster_context;
}

void GDI_Font_Engine_Data::D3DReleaseDC()
{
    m_raster_context = nullptr;
    pending = false;
}

void GDI_Font_Engine_Data::twips_to_screen(int count, PX_Point const* in, PX_Point* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = PX_Point{in[i].x * m_pixels_per_twip_x, in[i].y * m_pixels_per_twip_y, in[i].z};
}

bool GDI_Font_Engine_Data::setupD3DRect(PX_Point const* corners)
{
    PX_Point p[4];
    if (m_twips_mapping)
        twips_to_screen(4, corners, p);
    else
        std::copy(corners, corners + 4, p);
    auto to_int = [](float v) {
        if (std::isnan(v))
            return 0;
        return static_cast<int>(std::clamp(v, -2147483520.0f, 2147483520.0f));
    };
    int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
    int bottom = left, top = right;
    for (auto const& q : p) {
        left = std::min(left, to_int(q.x));
        right = std::max(right, to_int(q.x));
        bottom = std::min(bottom, to_int(q.y));
        top = std::max(top, to_int(q.y));
    }
    // The dirty rectangle stays inside the bitmap.
    m_dirty_left = std::max(left, 0);
    m_dirty_bottom = std::max(bottom, 0);
    m_dirty_right = std::min(right, m_bitmap_width - 1);
    m_dirty_top = std::min(top, m_bitmap_height - 1);
    return m_dirty_right >= m_dirty_left && m_dirty_top >= m_dirty_bottom;
}

void GDI_Font_Engine_Data::D3DClearBox()
{
    if (m_pixels == nullptr || m_dirty_right < m_dirty_left || m_dirty_top < m_dirty_bottom)
        return;
    for (int y = m_dirty_bottom; y <= m_dirty_top; ++y) {
        int const row = m_bitmap_height - 1 - y;
        std::memset(m_pixels + static_cast<std::size_t>(row) * m_bitmap_width + m_dirty_left, 0,
                    sizeof(uint32_t) * static_cast<std::size_t>(m_dirty_right - m_dirty_left + 1));
    }
}

bool GDI_Font_Engine_Data::ClippedChecking(PX_Rendition const& rendition) const
{
    if (m_bitmap == nullptr || m_dirty_right < m_dirty_left || m_dirty_top < m_dirty_bottom)
        return false;
    PX_Int_Rectangle const& clip = rendition.transform().hard_clip;
    return m_dirty_top >= clip.bottom && m_dirty_bottom <= clip.top && m_dirty_right >= clip.left &&
           m_dirty_left <= clip.right;
}

void GDI_Font_Engine_Data::DrawTextureAsDots(PX_Rendition const& rendition, bool antialias, bool key_mode)
{
    PX_Rendition copy(rendition);
    copy.set_advanced_options((rendition.advanced_options() & 0x7F5u) | 0x8u);
    copy.set_marker_symbol(0);
    uint32_t const key = 0;
    PX_RGB32 const c = copy.colors().front.rgb;
    uint32_t const A = c.value >> 24;
    if (m_pixels == nullptr || m_dirty_right < m_dirty_left || m_dirty_top < m_dirty_bottom)
        return;
    uint8_t const* pattern = nullptr;
    if (rendition.face_pattern() != PX_Face_Pattern_Solid)
        pattern = PEXAL.face_pattern_bits(rendition.face_pattern());
    std::size_t const w = static_cast<std::size_t>(m_dirty_right - m_dirty_left + 1);
    std::size_t const h = static_cast<std::size_t>(m_dirty_top - m_dirty_bottom + 1);
    std::size_t const dots = w * h;  // both at most the bitmap's sides: no overflow
    if (!m_dot_positions.SetSize(dots * sizeof(PX_DCI_Point)) || !m_dot_colours.SetSize(dots * sizeof(PX_RGB32)))
        return;
    auto* positions = static_cast<PX_DCI_Point*>(m_dot_positions.data());
    auto* colours = static_cast<PX_RGB32*>(m_dot_colours.data());
    int n = 0;
    PX_RGB32 const contrast = rendition.contrast_color();
    for (int y = m_dirty_bottom, row_counter = 0; y <= m_dirty_top; ++y, row_counter = (row_counter + 1) % 8) {
        uint32_t const* row = m_pixels + static_cast<std::size_t>(m_bitmap_height - 1 - y) * m_bitmap_width;
        for (int x = m_dirty_left, col_counter = 0; x <= m_dirty_right; ++x, col_counter = (col_counter + 1) % 8) {
            uint32_t const pixel = row[x];
            uint32_t const coverage = (pixel & 0xFF) * A / 255;
            PX_RGB32 colour;
            if (pattern != nullptr) {
                if (coverage == 0)
                    continue;
                bool const set = (pattern[row_counter] >> (7 - col_counter)) & 1;
                colour = PX_RGB32(((set ? c.value : contrast.value) & 0xFFFFFFu) | coverage << 24);
            } else if (antialias) {
                if (coverage == 0)
                    continue;
                colour = PX_RGB32((c.value & 0xFFFFFFu) | coverage << 24);
            } else if (key_mode) {
                if ((pixel & 0xFFFFFFu) != key)
                    continue;
                colour = c;
            } else {
                if ((pixel & 0xFF) == 0)
                    continue;
                colour = c;
            }
            positions[n] = PX_DCI_Point{x, y, 0};
            colours[n] = colour;
            ++n;
        }
    }
    PX_Renderer_Data const* target = active_renderer();
    if (n == 0 || target == nullptr)
        return;
    PV_Call_Action<PX_Action::Draw_2DI_Colorized_Polymarker>(*target, static_cast<PX_Rendition const*>(&copy), n,
                                                            static_cast<PX_DCI_Point const*>(positions),
                                                            static_cast<PX_RGB32 const*>(colours),
                                                            pattern == nullptr && !antialias);
}
