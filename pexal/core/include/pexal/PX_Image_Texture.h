#pragma once
// Image textures: the simple image texture (nearest texel of an RGB32 image at
// the tiled parameter) and the complex image texture (coordinates from the
// parameter, point or normal, an optional matrix and channel mappings).

#include "pexal/PX_Matrix.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Texture.h"

#include <cstdint>

class PX_Simple_Image_Texture_Data : public PX_Texture_Data {
public:
    PX_Simple_Image_Texture_Data() = default;
    PX_Simple_Image_Texture_Data(PX_Simple_Image_Texture_Data const& other) = default;
    ~PX_Simple_Image_Texture_Data() override;
    PX_Simple_Image_Texture_Data* copy() const override;
    int32_t type() const override;
    PX_RGBA value(PX_Parameter const* parameter, int count, PX_Point const* point, PX_Vector const* normal,
                  PX_Rendition const* rendition) const override;
    PX_Shared_Image base_image() const override;
    bool is_simple_image() const override { return true; }
    bool is_dynamic() const override { return dynamic; }

    PX_Pointer<PX_Image_Data> image;
    bool dynamic = false;
};

// Where the complex image texture takes its coordinates from.
enum PX_Parameter_Source : int32_t {
    PX_PARAMETER_SOURCE_U = 0,
    PX_PARAMETER_SOURCE_UV = 1,
    PX_PARAMETER_SOURCE_UVW = 2,
    PX_PARAMETER_SOURCE_POINT = 4,
    PX_PARAMETER_SOURCE_NORMAL = 8,
};

class PX_Complex_Image_Texture_Data : public PX_Texture_Data {
public:
    PX_Complex_Image_Texture_Data() = default;
    PX_Complex_Image_Texture_Data(PX_Complex_Image_Texture_Data const& other) = default;
    ~PX_Complex_Image_Texture_Data() override;
    PX_Complex_Image_Texture_Data* copy() const override;
    int32_t type() const override;
    PX_RGBA value(PX_Parameter const* parameter, int count, PX_Point const* point, PX_Vector const* normal,
                  PX_Rendition const* rendition) const override;
    PX_Shared_Image base_image() const override;

    PX_Pointer<PX_Image_Data> image;
    PX_Matrix matrix;
    int32_t parameter_source = PX_PARAMETER_SOURCE_UVW;
    int32_t reserved_word = 0;  // not read
    PX_Channel_Mapping channel_mappings[4] = {2, 3, 4, 5};  // red, green, blue, alpha
};

class PX_Simple_Image_Texture : public PX_Texture {
public:
    PX_Simple_Image_Texture();
    PX_Simple_Image_Texture_Data const* data() const
    {
        return static_cast<PX_Simple_Image_Texture_Data const*>(PX_Texture::data());
    }
    PX_Simple_Image_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Simple_Image_Texture_Data*>(PX_Texture::writeable(in_place));
    }
};

class PX_Complex_Image_Texture : public PX_Texture {
public:
    PX_Complex_Image_Texture();
    PX_Complex_Image_Texture_Data const* data() const
    {
        return static_cast<PX_Complex_Image_Texture_Data const*>(PX_Texture::data());
    }
    PX_Complex_Image_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Complex_Image_Texture_Data*>(PX_Texture::writeable(in_place));
    }
};

// Colour of the texel nearest to (u, v) in [0, 1] of an RGB32 image; (0, 0, 0, 0)
// for an image without pixels, of another format, or a texel outside it.
PX_RGBA PV_Nearest_Texel(PX_Image_Data const* image, float u, float v);
