// Textured span rasterisers: every pixel's colour comes from the rendition's
// material, asked with the interpolated texture parameter, position and
// colour; unlit spans of a simple repeating power-of-two RGB32 texture read
// the texels directly.

#include "pexal/PV_Shaded_Spans.h"

#include "pexal/PX_Material.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Texture.h"
#include "PV_Shade_Support.h"

#include <algorithm>

using namespace pv_shade;

namespace {

enum class Kind { T, TR, TG, TF };

// Most parameter sets handed to a material per pixel.
constexpr int Max_Parameter_Sets = 8;

struct Fast_Texture {
    PX_Shared_Image image;  // held for the call
    uint32_t const* const* rows = nullptr;
    int width = 0, height = 0;
    bool modulate = false;
};

bool power_of_two(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The direct texel path: a simple image texture repeating in u and v whose
// base image is RGB32 of power-of-two sides.
bool fast_texture(PX_Shader_Data const* body, Fast_Texture& fast)
{
    if (body == nullptr)
        return false;
    PX_Texture const texture = body->diffuse_texture();
    PX_Texture_Data const* tex = texture.data();
    if (tex == nullptr || !tex->is_simple_image() || tex->tiling_u != PX_TILING_REPEAT ||
        tex->tiling_v != PX_TILING_REPEAT)
        return false;
    PX_Shared_Image const base = tex->base_image();
    PX_Image_Data const* b = base.data();
    if (b == nullptr || b->format.code != PX_IMAGE_RGB32 || !power_of_two(b->width) || !power_of_two(b->height))
        return false;
    // The texture guards its own image cache; each image handed out is held
    // by the call. A cache kept at another size is baked again at the base size.
    fast.image = tex->image(0, 0);
    if (PX_Image_Data const* c = fast.image.data(); c == nullptr || c->width != b->width || c->height != b->height)
        fast.image = tex->image(b->width, b->height);
    PX_Image_Data const* i = fast.image.data();
    if (i == nullptr || i->empty() || i->rows == nullptr || i->format.code != PX_IMAGE_RGB32 ||
        i->width != b->width || i->height != b->height)
        return false;
    fast.rows = reinterpret_cast<uint32_t const* const*>(i->rows);
    fast.width = i->width;
    fast.height = i->height;
    fast.modulate = tex->modulate;
    return true;
}

// One interpolated float: linear, or corrected by the span's w ratio.
struct Quantity {
    float value, start, step, numerator;
    void set(float s, float e, float l)
    {
        value = s;
        start = s;
        step = (e - s) * l;
        numerator = 0.0f;
    }
    void linear() { value += step; }
    void corrected(float q)
    {
        numerator += step;
        value = start + numerator * q;
    }
};

uint32_t lit_byte(float v)
{
    if (v < 0.0f)
        return 0;
    return channel_byte(std::min(v, 1.0f));
}

template <Kind K>
void rasterize_textured(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Span_Data const* data,
                        PX_Span const* spans, int count, int y)
{
    int const mode = rendition->pattern_mode();
    if (data->pattern != nullptr && mode == 0) {
        // Transparent pattern: drawn in the face colour without the texture.
        PV_Rasterize_DC_Spans_C24_C(renderer, rendition, data, spans, count, y);
        return;
    }
    PX_Shader const shader = rendition->colors().front_shader;  // held for the call
    PX_Shader_Data const* const body = shader.data();
    uint32_t const flags = rendition->misc().parameter_flags;
    bool const perspective_parameters = (flags & 1u) != 0;
    bool const perspective_positions = (flags & 4u) != 0;
    Fast_Texture fast;
    bool const direct = K == Kind::T && fast_texture(body, fast);
    int const sets = std::clamp(int(data->parameter_width), 0, Max_Parameter_Sets);
    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    PX_Int_XY const origin = rendition->fill_pattern_offset();
    PX_RGB32 local[PX_Span_Stack_Row];
    PX_Parameter parameter[Max_Parameter_Sets];

    for (int i = 0; i < count; ++i) {
        int const row = y + i;
        PX_Span const& s = spans[i];
        Span_Columns c;
        if (!span_columns(s, row, clip, c))
            continue;
        int const n = c.x1 - c.x0;
        float const l = 1.0f / float(n);
        PX_RGB32* const buffer = row_buffer(local, renderer, c.last - c.first);

        Quantity colour[4], position[3], param[3], normal[3], scale[3], offset[3];
        colour[0].set(channel_float(s.start.red), channel_float(s.end.red), l);
        colour[1].set(channel_float(s.start.green), channel_float(s.end.green), l);
        colour[2].set(channel_float(s.start.blue), channel_float(s.end.blue), l);
        colour[3].set(channel_float(s.start.alpha), channel_float(s.end.alpha), l);
        position[0].set(s.start.position_x, s.end.position_x, l);
        position[1].set(s.start.position_y, s.end.position_y, l);
        position[2].set(s.start.position_z, s.end.position_z, l);
        if (direct) {
            param[0].set(s.start.param_u * float(fast.width), s.end.param_u * float(fast.width), l);
            param[1].set(s.start.param_v * float(fast.height), s.end.param_v * float(fast.height), l);
            param[2].set(0.0f, 0.0f, l);
        } else {
            param[0].set(s.start.param_u, s.end.param_u, l);
            param[1].set(s.start.param_v, s.end.param_v, l);
            param[2].set(s.start.param_w, s.end.param_w, l);
        }
        if constexpr (K == Kind::TR) {
            normal[0].set(s.start.normal_x, s.end.normal_x, l);
            normal[1].set(s.start.normal_y, s.end.normal_y, l);
            normal[2].set(s.start.normal_z, s.end.normal_z, l);
        }
        if constexpr (K == Kind::TG) {
            scale[0].set(s.start.scale_red, s.end.scale_red, l);
            scale[1].set(s.start.scale_green, s.end.scale_green, l);
            scale[2].set(s.start.scale_blue, s.end.scale_blue, l);
            offset[0].set(s.start.offset_red, s.end.offset_red, l);
            offset[1].set(s.start.offset_green, s.end.offset_green, l);
            offset[2].set(s.start.offset_blue, s.end.offset_blue, l);
        }
        if constexpr (K == Kind::TF) {
            scale[0].set(s.start.scale_red, s.start.scale_red, l);
            scale[1].set(s.start.scale_green, s.start.scale_green, l);
            scale[2].set(s.start.scale_blue, s.start.scale_blue, l);
            offset[0].set(s.start.offset_red, s.start.offset_red, l);
            offset[1].set(s.start.offset_green, s.start.offset_green, l);
            offset[2].set(s.start.offset_blue, s.start.offset_blue, l);
        }
        // The w ratio, when some quantity is corrected with it and the two w
        // values allow it (finite, non-zero, one sign).
        bool const corrected = (perspective_parameters || perspective_positions) && perspective_pair(s.start.w, s.end.w);
        float ratio = corrected ? s.end.w / s.start.w : 1.0f;
        float const ratio_step = (1.0f - ratio) * l;
        bool const correct_parameters = corrected && perspective_parameters;
        bool const correct_positions = corrected && perspective_positions;

        for (int k = 0; k < n; ++k) {
            int const x = c.x0 + k;
            if (x >= c.last)
                break;
            if (x >= c.first) {
                PX_RGB32 pixel;
                if (data->pattern != nullptr && PV_Span_Pattern_Bit(data->pattern, origin, mode, x, row)) {
                    pixel = data->contrast_color.rgb;
                } else if (direct) {
                    int32_t const u = trunc_int(param[0].value), v = trunc_int(param[1].value);
                    uint32_t texel = fast.rows[(fast.height - 1) & ~v][u & (fast.width - 1)];
                    if (fast.modulate) {
                        uint32_t out = 0;
                        for (int ch = 0; ch < 4; ++ch) {
                            int const shift = ch == 3 ? 24 : 16 - 8 * ch;  // red, green, blue, alpha
                            float const t = float((texel >> shift) & 0xFFu);
                            out |= (uint32_t(trunc_int(t * 0.003921569f * colour[ch].value * 255.99f)) & 0xFFu)
                                   << shift;
                        }
                        texel = out;
                    }
                    pixel = PX_RGB32(texel);
                } else {
                    PX_RGBA const rgba{colour[0].value, colour[1].value, colour[2].value, colour[3].value};
                    PX_Point const point{position[0].value, position[1].value, position[2].value};
                    PX_Parameter const p{param[0].value, param[1].value, param[2].value};
                    for (int set = 0; set < sets; ++set)
                        parameter[set] = p;
                    if (sets == 0)
                        parameter[0] = p;
                    PX_RGBA result;
                    if constexpr (K == Kind::TR) {
                        PX_Vector nn{normal[0].value, normal[1].value, normal[2].value};
                        nn.normalize();
                        result = body != nullptr ? body->shade(rendition, &nn, &point, &rgba, parameter,
                                                               sets,
                                                               &data->normal)
                                                 : rgba;
                    } else {
                        result = body != nullptr ? body->shade(rendition, nullptr, &point, &rgba, parameter,
                                                               sets,
                                                               nullptr)
                                                 : rgba;
                    }
                    if constexpr (K == Kind::TG || K == Kind::TF) {
                        float const r = scale[0].value * result.red + offset[0].value;
                        float const g = scale[1].value * result.green + offset[1].value;
                        float const b = scale[2].value * result.blue + offset[2].value;
                        pixel = PX_RGB32((lit_byte(result.alpha) << 24) | (lit_byte(r) << 16) | (lit_byte(g) << 8) |
                                         lit_byte(b));
                    } else {
                        pixel = pack(result);
                    }
                }
                buffer[x - c.first] = pixel;
            }
            if (k + 1 == n)
                break;
            float q = 1.0f;
            if (corrected) {
                ratio += ratio_step;
                q = 1.0f / ratio;
            }
            for (Quantity& v : colour)
                v.linear();
            for (Quantity& v : param)
                correct_parameters ? v.corrected(q) : v.linear();
            for (Quantity& v : position)
                correct_positions ? v.corrected(q) : v.linear();
            if constexpr (K == Kind::TR)
                for (Quantity& v : normal)
                    v.linear();
            if constexpr (K == Kind::TG)
                for (int ch = 0; ch < 3; ++ch) {
                    scale[ch].linear();
                    offset[ch].linear();
                }
        }
        write_row(renderer, rendition, s, c, row, buffer);
    }
}

}  // namespace

void PV_Rasterize_DC_Spans_C24_T(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                 PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    rasterize_textured<Kind::T>(renderer, rendition, data, spans, count, y);
}

void PV_Rasterize_DC_Spans_C24_TR(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    rasterize_textured<Kind::TR>(renderer, rendition, data, spans, count, y);
}

void PV_Rasterize_DC_Spans_C24_TG(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    rasterize_textured<Kind::TG>(renderer, rendition, data, spans, count, y);
}

void PV_Rasterize_DC_Spans_C24_TF(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                  PX_Span_Data const* data, PX_Span const* spans, int count, int y)
{
    rasterize_textured<Kind::TF>(renderer, rendition, data, spans, count, y);
}
