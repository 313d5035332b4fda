#pragma once
// A software z-buffer over a memory canvas for the member tests, with pixel
// and depth access in window coordinates (row 0 at the bottom).

#include "softraster/SZB_Polytriangle.h"
#include "softraster/Software_Z_Buffer.h"

#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"
#include "testing/Canvas_Device.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace szbtest {

inline void set_option(PX_Renderer_Data& r, wchar_t const* name, PX_Option_Value const& value)
{
    PX_Option* o = r.own_option_table().find(PX_String(name));
    if (o != nullptr)
        o->set(value);
}

struct Stage {
    PX_Pointer<cgtest::Canvas_Device> device;
    PX_Pointer<Software_Z_Buffer> z;
    int result = -1;

    // A window of w x h pixels: RGB or palette colour, a depth buffer from
    // depth 1, alpha blending; setup may set further options first.
    Stage(int w, int h, bool rgb = true, int depth = 0, bool blending = false,
          std::function<void(Software_Z_Buffer&)> const& setup = {})
    {
        device = cgtest::Canvas_Device::make(w, h, rgb ? 1 : 0);
        z = PX_Pointer<Software_Z_Buffer>(new Software_Z_Buffer(device.get()));
        PX_Renderer_Options& o = z->own_renderer_options();
        o.set_color_system(rgb ? 1 : 0);
        o.set_buffer_depth(depth);
        o.set_alpha_blending(blending);
        if (setup)
            setup(*z);
        result = z->establish();
    }

    Software_Z_Buffer* operator->() const { return z.get(); }
    Software_Z_Buffer& operator*() const { return *z; }
    Software_Z_Buffer* get() const { return z.get(); }
    PX_Rendition rendition() const { return PX_Rendition(z.get()); }

    PX_RGB32& rgb(int x, int y) const
    {
        return reinterpret_cast<PX_RGB32*>(z->color_buffer->rows_bottom_up[y])[x];
    }
    uint8_t& index(int x, int y) const { return z->color_buffer->rows_bottom_up[y][x]; }
    uint16_t& depth(int x, int y) const
    {
        return reinterpret_cast<uint16_t*>(z->depth_buffer->rows_bottom_up[y])[x];
    }
    void fill(PX_RGB32 c) const
    {
        for (int y = 0; y < z->window_size.y; ++y)
            for (int x = 0; x < z->window_size.x; ++x)
                rgb(x, y) = c;
    }
    void fill_depth(uint16_t d) const
    {
        for (int y = 0; y < z->window_size.y; ++y)
            for (int x = 0; x < z->window_size.x; ++x)
                depth(x, y) = d;
    }
    // The window as text, one character per pixel, top row first: '.' for the
    // colour given, '#' for any other.
    std::string picture(PX_RGB32 background) const
    {
        std::string s;
        for (int y = z->window_size.y - 1; y >= 0; --y) {
            for (int x = 0; x < z->window_size.x; ++x)
                s += rgb(x, y) == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    long count_rgb(PX_RGB32 c) const
    {
        long n = 0;
        for (int y = 0; y < z->window_size.y; ++y)
            for (int x = 0; x < z->window_size.x; ++x)
                n += rgb(x, y) == c;
        return n;
    }
    std::vector<uint8_t> bytes() const
    {
        PX_Image_Data const* i = z->color_buffer;
        return std::vector<uint8_t>(i->pixels, i->pixels + size_t(i->height) * size_t(i->row_bytes));
    }
    std::vector<uint16_t> depths() const
    {
        std::vector<uint16_t> v;
        for (int y = 0; y < z->window_size.y; ++y)
            for (int x = 0; x < z->window_size.x; ++x)
                v.push_back(depth(x, y));
        return v;
    }
};

// Gives the renderer a cube of levels per channel from index base, and the
// palette holding it.
inline void use_cube(Stage const& s, int levels, int base)
{
    PX_Color_Cube cube(PX_Int_RGB{levels, levels, levels}, 1.0f, base);
    cube.validate();
    s->color_cube = cube;
    PX_Palette palette;
    palette.install(cube);
    s->palette = palette;
}

// Columns [left, right) of a window row that differ from the background.
inline std::pair<int, int> span_of(Stage const& s, int row, PX_RGB32 background)
{
    int left = -1, right = -1;
    for (int x = 0; x < s->window_size.x; ++x)
        if (!(s.rgb(x, row) == background)) {
            if (left < 0)
                left = x;
            right = x + 1;
        }
    return {left, right};
}

using XY = std::pair<int, int>;
using Pixels = std::vector<XY>;

// Pixels of the window that differ from the background, sorted.
inline Pixels written(Stage const& s, PX_RGB32 background)
{
    Pixels out;
    for (int y = 0; y < s->window_size.y; ++y)
        for (int x = 0; x < s->window_size.x; ++x)
            if (!(s.rgb(x, y) == background))
                out.emplace_back(x, y);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace szbtest
