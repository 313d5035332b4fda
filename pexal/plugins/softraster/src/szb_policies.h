#pragma once
// Pixel rules of the uniform and colorized members, as policies of the span
// loop: what a face pixel and a background pixel receive, which depth rule
// holds and whether depth is written.

#include "szb_raster.h"

#include <cwchar>

namespace szb {

// Palette members in the rendition's colour index (uniform).
template <Depth_Rule D, bool M>
struct Palette_Uniform {
    using Pixel = uint8_t;
    static constexpr Depth_Rule Depth = D;
    static constexpr bool Masked = M;
    static constexpr bool General_Depth = false;

    Software_Z_Buffer const* z;
    uint8_t face_value;
    uint8_t contrast_value;
    bool merge;
    bool write_depth = true;

    bool depth_passes(uint16_t n, uint16_t stored) const { return fixed_test(n, stored); }
    void triangle(int) {}
    void begin_row(Pixel*, int) {}
    void put(Pixel* p, uint8_t v) const
    {
        if (merge)
            z->maskpen(p, v);
        else
            *p = v;
    }
    void face(Pixel* p) const { put(p, face_value); }
    void background(Pixel* p) const { put(p, contrast_value); }
    void fill(Pixel* p, int n) const
    {
        if (merge) {
            for (int k = 0; k < n; ++k)
                z->maskpen(p + k, face_value);
        } else if (n <= 8) {
            for (int k = 0; k < n; ++k)
                p[k] = face_value;
        } else {
            std::memset(p, face_value, static_cast<size_t>(n));
        }
    }
};

// Palette members with one dithered colour per triangle (colorized).
template <Depth_Rule D, bool M>
struct Palette_Colorized {
    using Pixel = uint8_t;
    static constexpr Depth_Rule Depth = D;
    static constexpr bool Masked = M;
    static constexpr bool General_Depth = false;

    Software_Z_Buffer const* z;
    PX_RGB32 const* colors;
    bool one;
    uint8_t contrast_value;
    bool write_depth = true;
    Flat_Color flat{};
    uint8_t cell_index[8] = {};  // the index of each matrix column on this row

    bool depth_passes(uint16_t n, uint16_t stored) const { return fixed_test(n, stored); }
    void triangle(int i)
    {
        if (!one || i == 0)
            flat.prepare(z, colors[one ? 0 : i]);
    }
    void begin_row(Pixel*, int row)
    {
        uint16_t const* const matrix = matrix_row(row);
        for (int c = 0; c < 8; ++c)
            cell_index[c] = flat.pick(matrix[c]);
    }
    void face(Pixel* p) const { *p = cell_index[reinterpret_cast<uintptr_t>(p) & 7u]; }
    void background(Pixel* p) const { *p = contrast_value; }
    void fill(Pixel* p, int n) const
    {
        int k = 0;
        for (; k < n && (reinterpret_cast<uintptr_t>(p + k) & 7u) != 0; ++k)
            face(p + k);
        uint64_t pattern;
        std::memcpy(&pattern, cell_index, 8);  // byte c for address column c
        for (; k + 8 <= n; k += 8)
            std::memcpy(p + k, &pattern, 8);
        for (; k < n; ++k)
            face(p + k);
    }
};

// Fills n pixels with one word: the C library's wide-character fill, which
// is a 32-bit word fill tuned for the processor where wchar_t has 32 bits.
inline void fill_words(PX_RGB32* p, int n, uint32_t word)
{
    if (n <= 0)
        return;
    if constexpr (sizeof(wchar_t) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(word), static_cast<size_t>(n));
    } else {
        for (int k = 0; k < n; ++k)
            p[k].value = word;
    }
}

// How an RGB member writes its pixels.
enum class RGB_Kind {
    Store,      // C24, C24M: plain stores
    Blend,      // C32 without depth: face blended (or pen), background stored (or pen)
    Blend_Z16,  // C32 with depth: face and background blended by their alpha
    Tested,     // C32M: alpha-tested blends (or pen)
};

template <Depth_Rule D, bool M, bool General, RGB_Kind K>
struct RGB_Colorized {
    using Pixel = PX_RGB32;
    static constexpr Depth_Rule Depth = D;
    static constexpr bool Masked = M;
    static constexpr bool General_Depth = General;

    Software_Z_Buffer const* z;
    PX_RGB32 const* colors;
    bool one;
    PX_RGB32 contrast;
    bool merge;
    bool write_depth;
    PX_RGB32 color{};

    bool depth_passes(uint16_t n, uint16_t stored) const
    {
        if constexpr (D == Depth_Rule::Renderer)
            return renderer_test(z->zbuffer_test, n, stored);
        else
            return fixed_test(n, stored);
    }
    void triangle(int i)
    {
        color = colors[one ? 0 : i];
        if (K == RGB_Kind::Blend && merge)
            color = color.with_alpha(255);
    }
    void begin_row(Pixel*, int) {}
    void face(Pixel* p) const
    {
        if constexpr (K == RGB_Kind::Store) {
            *p = color;
        } else if constexpr (K == RGB_Kind::Tested) {
            if (merge)
                z->maskpen(p, int(color.value));
            else
                SZB_Alpha_Tested_Blend(p, color);
        } else {
            if (K == RGB_Kind::Blend && merge)
                z->maskpen(p, int(color.value));
            else
                SZB_Opaque_Blend(p, color);
        }
    }
    void background(Pixel* p) const
    {
        if constexpr (K == RGB_Kind::Store) {
            *p = contrast;
        } else if constexpr (K == RGB_Kind::Blend) {
            if (merge)
                z->maskpen(p, int(contrast.value));
            else
                *p = contrast;
        } else if constexpr (K == RGB_Kind::Tested) {
            if (merge)
                z->maskpen(p, int(contrast.value));
            else
                SZB_Alpha_Tested_Blend(p, contrast);
        } else {
            SZB_Opaque_Blend(p, contrast);
        }
    }
    void fill(Pixel* p, int n) const
    {
        if (K == RGB_Kind::Store || (K == RGB_Kind::Blend && !merge && color.alpha() == 255)) {
            fill_words(p, n, K == RGB_Kind::Store ? color.value : color.value | 0xFF000000u);
            return;
        }
        for (int k = 0; k < n; ++k)
            face(p + k);
    }
};

// Draws a checked uniform palette strip.
template <Depth_Rule D, bool M>
void palette_uniform(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                     bool merge_solid, bool merge_patterned)
{
    if (!strip_fits(z, count, points))
        return;
    bool const solid = pattern_of(r).solid;
    Palette_Uniform<D, M> policy{z, face_index(r), contrast_index(r), solid ? merge_solid : merge_patterned};
    draw_strip(policy, z, r, count, points);
}

template <Depth_Rule D, bool M>
void palette_colorized(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                       PX_RGB32 const* colors, bool one)
{
    if (colors == nullptr || !strip_fits(z, count, points))
        return;
    Palette_Colorized<D, M> policy{z, colors, one, contrast_index(r)};
    draw_strip(policy, z, r, count, points);
}

template <Depth_Rule D, bool M, bool General, RGB_Kind K>
void rgb_colorized(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points,
                   PX_RGB32 const* colors, bool one, bool merge, bool write_depth)
{
    if (colors == nullptr || !strip_fits(z, count, points))
        return;
    RGB_Colorized<D, M, General, K> policy{z, colors, one, r->contrast_color(), merge, write_depth};
    draw_strip(policy, z, r, count, points);
}

// Outcome of the mask test for an unmasked member.
enum class Masking { Unmasked, Masked, Refused };
inline Masking masking(Software_Z_Buffer const* z, PX_Rendition const* r)
{
    switch (z->mask_state(r)) {
    case Software_Z_Buffer::Mask_State::Current:
        return Masking::Masked;
    case Software_Z_Buffer::Mask_State::Failed:
        return Masking::Refused;
    default:
        return Masking::Unmasked;
    }
}

}  // namespace szb

namespace szb {

// Hands the strip to the masked twin when the rendition's clip mask applies;
// true when the strip is dealt with (drawn by the twin, or refused because the
// mask could not be made).
template <class Call>
bool masked_hand_over(Software_Z_Buffer const* z, PX_Rendition const* r, Call&& call)
{
    switch (masking(z, r)) {
    case Masking::Masked:
        call();
        return true;
    case Masking::Refused:
        return true;
    default:
        return false;
    }
}

// Rounds a DC strip (x and y, and z when asked) and hands it on; a strip with
// values that cannot be rounded draws nothing.
template <class Call>
void with_rounded(int count, PX_Point const* points, bool with_z, Call&& call)
{
    DC_Points const rounded(count, points, with_z);
    if (rounded.ok())
        call(rounded.get());
}

}  // namespace szb
