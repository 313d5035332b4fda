// Pixel writes, run writers and the fixed-point interpolant of the members.
#include "softraster/SZB_Polytriangle.h"

#include <algorithm>
#include <cstdlib>

bool RGB32_Same(PX_RGB32 a, PX_RGB32 b)
{
    auto near = [](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= 3; };
    return near(a.red(), b.red()) && near(a.green(), b.green()) && near(a.blue(), b.blue());
}

namespace {

uint32_t blend_channels(uint32_t c, uint32_t d, uint32_t a)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t const ck = (c >> shift) & 0xFFu, dk = (d >> shift) & 0xFFu;
        out |= ((ck * a + dk * (255u - a)) / 255u) << shift;
    }
    return out;
}

// Calls write(pixel) for each of count pixels whose mask bit is clear.
template <class Pixel, class Write>
void masked_run(Pixel* pixel, unsigned char const* mask, int bit, int count, Write write)
{
    for (int k = 0; k < count; ++k, ++pixel) {
        if ((*mask & (0x80 >> bit)) == 0)
            write(pixel);
        if (++bit == 8) {
            bit = 0;
            ++mask;
        }
    }
}

}  // namespace

void SZB_Opaque_Blend(PX_RGB32* pixel, PX_RGB32 color)
{
    pixel->value = 0xFF000000u | blend_channels(color.value, pixel->value, color.alpha());
}

void SZB_Alpha_Tested_Blend(PX_RGB32* pixel, PX_RGB32 color)
{
    unsigned const a = color.alpha();
    if (a == 0)
        return;
    if (a == 255) {
        *pixel = color;
        return;
    }
    pixel->value = (pixel->value & 0xFF000000u) | blend_channels(color.value, pixel->value, a);
}

void set_row(PX_Masked_Color<unsigned char> const& run, int count, unsigned char color)
{
    masked_run(run.pixel, run.mask_byte, run.mask_bit, count, [color](unsigned char* p) { *p = color; });
}

void set_row(PX_RGB32* pixel, int count, int color)
{
    if (count > 0)
        std::fill(pixel, pixel + count, PX_RGB32(static_cast<uint32_t>(color)));
}

void set_row(PX_Masked_Color<PX_RGB32> const& run, int count, PX_RGB32 color)
{
    masked_run(run.pixel, run.mask_byte, run.mask_bit, count, [color](PX_RGB32* p) { *p = color; });
}

void set_row(PX_Masked_RGBA const& run, int count, PX_RGB32 color)
{
    masked_run(run.pixel, run.mask_byte, run.mask_bit, count, [color](PX_RGB32* p) { SZB_Alpha_Tested_Blend(p, color); });
}

void PX_UFixed_Interpolant::setup(int start, int end, int steps)
{
    m_value = (static_cast<uint32_t>(start) << 16) | 0x8000u;
    int64_t const d = int64_t(end) - start;
    m_slope = steps >= 1 ? static_cast<int32_t>((d * 65536) / steps) : static_cast<int32_t>(d);
}
