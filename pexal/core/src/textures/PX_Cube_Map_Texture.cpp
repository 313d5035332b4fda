#include "pexal/PX_Cube_Map_Texture.h"

#include "texture_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

PX_RGBA const kTransparent{0.0f, 0.0f, 0.0f, 0.0f};

uint32_t const kDefaultFaceColors[PX_CUBE_FACE_COUNT] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u,
                                                         0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};

PX_Int_XY offset_of(PX_Cube_Map_Face face, int s)
{
    switch (face) {
    case PX_CUBE_FACE_NEGATIVE_X:
        return {s, 0};
    case PX_CUBE_FACE_POSITIVE_Y:
        return {0, s};
    case PX_CUBE_FACE_NEGATIVE_Y:
        return {s, s};
    case PX_CUBE_FACE_POSITIVE_Z:
        return {0, 2 * s};
    case PX_CUBE_FACE_NEGATIVE_Z:
        return {s, 2 * s};
    default:
        return {0, 0};
    }
}

int face_size_of(PX_Image_Data const* atlas) { return atlas != nullptr ? atlas->width / 2 : 0; }

bool is_rgb32_with_rows(PX_Image_Data const* image)
{
    return image != nullptr && int32_t(image->format) == PX_IMAGE_RGB32 && image->rows != nullptr &&
           image->width >= 1 && image->height >= 1;
}

}  // namespace

// ---- body -------------------------------------------------------------------------

PX_Cube_Map_Texture_Data::~PX_Cube_Map_Texture_Data() = default;

PX_Cube_Map_Texture_Data* PX_Cube_Map_Texture_Data::copy() const { return new PX_Cube_Map_Texture_Data(*this); }

int32_t PX_Cube_Map_Texture_Data::type() const { return 4; }

PX_Shared_Image PX_Cube_Map_Texture_Data::base_image() const { return PX_Shared_Image(atlas.get()); }

bool PX_Cube_Map_Texture_Data::is_valid() const
{
    return std::all_of(face_valid, face_valid + PX_CUBE_FACE_COUNT, [](bool v) { return v; });
}

void PX_Cube_Map_Texture_Data::set_valid(bool valid) { std::fill(face_valid, face_valid + PX_CUBE_FACE_COUNT, valid); }

PX_RGBA PX_Cube_Map_Texture_Data::value(PX_Parameter const* parameter, int, PX_Point const*, PX_Vector const*,
                                        PX_Rendition const*) const
{
    PX_Image_Data const* const image = atlas.get();
    if (parameter == nullptr || image == nullptr || int32_t(image->format) != PX_IMAGE_RGB32)
        return kTransparent;

    PX_Vector d{parameter->u, parameter->v, parameter->w};
    d.normalize();
    float const ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);

    PX_Cube_Map_Face face;
    float sc, tc;
    if (ax > ay && ax > az) {
        if (d.x > 0.0f) {
            face = PX_CUBE_FACE_POSITIVE_X;
            sc = 1.0f - d.z / ax;
        } else {
            face = PX_CUBE_FACE_NEGATIVE_X;
            sc = 1.0f + d.z / ax;
        }
        tc = 1.0f - d.y / ax;
    } else if (ay > az) {
        sc = 1.0f + d.x / ay;
        if (d.y > 0.0f) {
            face = PX_CUBE_FACE_POSITIVE_Y;
            tc = 1.0f + d.z / ay;
        } else {
            face = PX_CUBE_FACE_NEGATIVE_Y;
            tc = 1.0f - d.z / ay;
        }
    } else {
        if (!(az > 0.0f))
            return kTransparent;  // no direction to look up
        if (d.z > 0.0f) {
            face = PX_CUBE_FACE_POSITIVE_Z;
            sc = 1.0f + d.x / az;
        } else {
            face = PX_CUBE_FACE_NEGATIVE_Z;
            sc = 1.0f - d.x / az;
        }
        tc = 1.0f - d.y / az;
    }
    sc *= 0.5f;
    tc *= 0.5f;

    int const s = face_size_of(image);
    if (s < 1)
        return kTransparent;
    PX_Int_XY const o = offset_of(face, s);
    float const fs = static_cast<float>(s - 1);
    int64_t const column = static_cast<int64_t>(std::trunc(fs * sc)) + o.x;
    int64_t const row = static_cast<int64_t>(std::trunc(fs * tc)) + o.y;
    return px_texture::texel(image, column, row);
}

// ---- handle -------------------------------------------------------------------------

PX_Cube_Map_Texture::PX_Cube_Map_Texture() : PX_Texture(new PX_Cube_Map_Texture_Data) {}

int PX_Cube_Map_Texture::face_size() const { return data() != nullptr ? face_size_of(data()->atlas.get()) : 0; }

void PX_Cube_Map_Texture::face_offset(PX_Cube_Map_Face face, PX_Int_XY& offset) const
{
    offset = offset_of(face, face_size());
}

bool PX_Cube_Map_Texture::set_image(PX_Shared_Image const& image)
{
    PX_Image_Data* const body = image.data();
    if (!is_rgb32_with_rows(body) || body->width % 2 != 0 || int64_t(body->height) * 2 != int64_t(body->width) * 3)
        return false;
    PX_Cube_Map_Texture_Data* const texture = writeable();
    if (texture == nullptr)
        return false;
    texture->image_cache = body;
    texture->atlas = body;
    texture->set_valid(true);
    return true;
}

PX_Image_Data* PX_Cube_Map_Texture::prepare_face(PX_Cube_Map_Face face, PX_Image_Data const* image)
{
    if (face < 0 || face >= PX_CUBE_FACE_COUNT || !is_rgb32_with_rows(image) || image->width != image->height)
        return nullptr;
    PX_Cube_Map_Texture_Data* const texture = writeable();
    if (texture == nullptr)
        return nullptr;

    int const n = image->width;
    // An atlas of this face size that is not a full 2n x 3n RGB32 image (set
    // directly on the body) is replaced like one of another size.
    PX_Image_Data const* const held = texture->atlas.get();
    bool const reusable = face_size_of(held) == n && is_rgb32_with_rows(held) && int64_t(held->height) >= int64_t(n) * 3;
    if (!reusable) {
        if (int64_t(n) * 3 > INT32_MAX)
            return nullptr;
        PX_Shared_Image const fresh(2 * n, 3 * n, PX_Image_Format(PX_IMAGE_RGB32), 4, nullptr, false);
        if (!is_rgb32_with_rows(fresh.data()))
            return nullptr;  // the atlas could not be allocated
        texture->image_cache = fresh.data();
        texture->atlas = fresh.data();
        texture->set_valid(false);
    } else {
        // Faces are written into the atlas itself: an atlas shared beyond this
        // body (with a copy of the texture or with the caller's image) is
        // copied first, so that the write reaches no one else.
        PX_Image_Data* const current = texture->atlas.get();
        int const own = 1 + (texture->image_cache.get() == current ? 1 : 0);
        if (current->reference_count() > own) {
            PX_Image_Data* const copied = current->copy();
            bool const cached = texture->image_cache.get() == current;
            texture->atlas = copied;
            if (cached)
                texture->image_cache = copied;
        } else {
            current->renew_serial_id();
        }
    }
    return texture->atlas.get();
}

bool PX_Cube_Map_Texture::set_face_image(PX_Cube_Map_Face face, PX_Shared_Image const& image)
{
    PX_Image_Data const* const source = image.data();
    PX_Image_Data* const target = prepare_face(face, source);
    if (target == nullptr)
        return false;
    int const n = source->width;
    PX_Int_XY const o = offset_of(face, n);
    for (int i = 0; i < n; ++i)
        std::memcpy(target->rows[o.y + i] + size_t(o.x) * 4, source->rows[i], size_t(n) * 4);
    writeable(true)->face_valid[face] = true;
    return true;
}

bool PX_Cube_Map_Texture::filter_face_image(PX_Cube_Map_Face face, PX_Shared_Image const& image)
{
    PX_Image_Data const* const source = image.data();
    PX_Image_Data* const target = prepare_face(face, source);
    if (target == nullptr)
        return false;
    int const n = source->width;
    PX_Int_XY const o = offset_of(face, n);
    auto clamp = [n](int k) { return k < 0 ? 0 : (k > n - 1 ? n - 1 : k); };
    for (int i = 0; i < n; ++i) {
        uint8_t* const out = target->rows[o.y + i] + size_t(o.x) * 4;
        for (int j = 0; j < n; ++j) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int di = -1; di <= 1; ++di) {
                uint8_t const* const row = source->rows[clamp(i + di)];
                for (int dj = -1; dj <= 1; ++dj) {
                    uint8_t const* const p = row + size_t(clamp(j + dj)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            }
            for (int c = 0; c < 4; ++c)
                out[size_t(j) * 4 + c] = static_cast<uint8_t>(sum[c] / 9);
        }
    }
    writeable(true)->face_valid[face] = true;
    return true;
}

void PX_Cube_Map_Texture::set_default_image()
{
    int const side = 64;
    for (int face = 0; face < PX_CUBE_FACE_COUNT; ++face) {
        PX_Shared_Image const image(side, side, PX_Image_Format(PX_IMAGE_RGB32), 4, nullptr, false);
        PX_Image_Data* const body = image.data();
        if (!is_rgb32_with_rows(body))
            return;
        uint32_t const color = kDefaultFaceColors[face];
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                std::memcpy(body->rows[y] + size_t(x) * 4, &color, 4);
        set_face_image(face, image);
    }
}
