#include "pexal/PX_Image_Texture.h"

#include "texture_support.h"

namespace {

bool in_unit_range(float t) { return t >= 0.0f && t <= 1.0f; }

PX_RGBA const kTransparent{0.0f, 0.0f, 0.0f, 0.0f};
PX_RGBA const kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// ---- nearest texel ---------------------------------------------------------------

int32_t px_texture::round_half(float x)
{
    float const r = x >= 0.0f ? x + 0.5f : x - 0.49999899f;
    if (!(r == r))
        return -1;
    if (r >= 2147483647.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

PX_RGBA px_texture::texel(PX_Image_Data const* image, int64_t column, int64_t row)
{
    if (image == nullptr || image->rows == nullptr || int32_t(image->format) != PX_IMAGE_RGB32 || column < 0 ||
        row < 0 || column >= image->width || row >= image->height)
        return kTransparent;
    uint8_t const* const p = image->rows[row] + column * 4;
    float const k = PX_RGB32::byte_to_float;
    return {p[2] * k, p[1] * k, p[0] * k, p[3] * k};
}

PX_RGBA PV_Nearest_Texel(PX_Image_Data const* image, float u, float v)
{
    if (image == nullptr || image->width < 1 || image->height < 1)
        return kTransparent;
    int64_t const column = px_texture::round_half(u * static_cast<float>(image->width - 1));
    int64_t const row = px_texture::round_half(v * static_cast<float>(image->height - 1));
    return px_texture::texel(image, column, row);
}

// ---- simple image texture -----------------------------------------------------------

PX_Simple_Image_Texture_Data::~PX_Simple_Image_Texture_Data() = default;

PX_Simple_Image_Texture_Data* PX_Simple_Image_Texture_Data::copy() const
{
    return new PX_Simple_Image_Texture_Data(*this);
}

int32_t PX_Simple_Image_Texture_Data::type() const { return 1; }

PX_Shared_Image PX_Simple_Image_Texture_Data::base_image() const { return PX_Shared_Image(image.get()); }

PX_RGBA PX_Simple_Image_Texture_Data::value(PX_Parameter const* parameter, int, PX_Point const*, PX_Vector const*,
                                            PX_Rendition const*) const
{
    PX_Parameter const t = tile_parameter(parameter != nullptr ? *parameter : PX_Parameter{0.0f, 0.0f, 0.0f});
    if (!in_unit_range(t.u) || !in_unit_range(t.v) || !in_unit_range(t.w))
        return kTransparent;
    return PV_Nearest_Texel(image.get(), t.u, t.v);
}

// ---- complex image texture ------------------------------------------------------------

PX_Complex_Image_Texture_Data::~PX_Complex_Image_Texture_Data() = default;

PX_Complex_Image_Texture_Data* PX_Complex_Image_Texture_Data::copy() const
{
    return new PX_Complex_Image_Texture_Data(*this);
}

int32_t PX_Complex_Image_Texture_Data::type() const { return 2; }

PX_Shared_Image PX_Complex_Image_Texture_Data::base_image() const { return PX_Shared_Image(image.get()); }

PX_RGBA PX_Complex_Image_Texture_Data::value(PX_Parameter const* parameter, int, PX_Point const* point,
                                             PX_Vector const* normal, PX_Rendition const*) const
{
    if (!image)
        return kOpaqueWhite;

    PX_Parameter const p = parameter != nullptr ? *parameter : PX_Parameter{0.0f, 0.0f, 0.0f};
    PX_Point c{0.0f, 0.0f, 0.0f};
    switch (parameter_source) {
    case PX_PARAMETER_SOURCE_U:
        c = {p.u, 0.0f, 0.0f};
        break;
    case PX_PARAMETER_SOURCE_UV:
        c = {p.u, p.v, 0.0f};
        break;
    case PX_PARAMETER_SOURCE_UVW:
        c = {p.u, p.v, p.w};
        break;
    case PX_PARAMETER_SOURCE_POINT:
        if (point == nullptr)
            return kOpaqueWhite;
        c = *point;
        break;
    case PX_PARAMETER_SOURCE_NORMAL:
        if (normal == nullptr)
            return kOpaqueWhite;
        c = {normal->x, normal->y, normal->z};
        break;
    default:
        return kOpaqueWhite;  // no coordinates to sample at
    }
    c = {tile_value(c.x, tiling_u), tile_value(c.y, tiling_v), tile_value(c.z, tiling_w)};

    if (!matrix.empty())
        c = px_texture::transform_by_adjoint(matrix, c);

    if (!in_unit_range(c.x) || !in_unit_range(c.y) || !in_unit_range(c.z))
        return kTransparent;

    PX_RGBA const t = PV_Nearest_Texel(image.get(), c.x, c.y);
    return {map_value(t, channel_mappings[0]), map_value(t, channel_mappings[1]), map_value(t, channel_mappings[2]),
            map_value(t, channel_mappings[3])};
}

// ---- handles ------------------------------------------------------------------------------

PX_Simple_Image_Texture::PX_Simple_Image_Texture() : PX_Texture(new PX_Simple_Image_Texture_Data) {}

PX_Complex_Image_Texture::PX_Complex_Image_Texture() : PX_Texture(new PX_Complex_Image_Texture_Data) {}
