#pragma once
// Cube map texture: six square faces of side s in one RGB32 atlas two faces wide
// and three high (2s x 3s), sampled by direction.
//
//   face 0 +X at (0, 0)    face 1 -X at (s, 0)
//   face 2 +Y at (0, s)    face 3 -Y at (s, s)
//   face 4 +Z at (0, 2s)   face 5 -Z at (s, 2s)

#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Texture.h"

#include <cstdint>

typedef int32_t PX_Cube_Map_Face;

enum : int32_t {
    PX_CUBE_FACE_POSITIVE_X = 0,
    PX_CUBE_FACE_NEGATIVE_X = 1,
    PX_CUBE_FACE_POSITIVE_Y = 2,
    PX_CUBE_FACE_NEGATIVE_Y = 3,
    PX_CUBE_FACE_POSITIVE_Z = 4,
    PX_CUBE_FACE_NEGATIVE_Z = 5,
    PX_CUBE_FACE_COUNT = 6,
};

class PX_Cube_Map_Texture_Data : public PX_Texture_Data {
public:
    PX_Cube_Map_Texture_Data() = default;
    PX_Cube_Map_Texture_Data(PX_Cube_Map_Texture_Data const& other) = default;
    ~PX_Cube_Map_Texture_Data() override;
    PX_Cube_Map_Texture_Data* copy() const override;
    int32_t type() const override;
    // The atlas texel in the direction of the parameter's three floats.
    PX_RGBA value(PX_Parameter const* parameter, int count, PX_Point const* point, PX_Vector const* normal,
                  PX_Rendition const* rendition) const override;
    PX_Shared_Image base_image() const override;

    // True when all six faces have been written since the atlas was made.
    bool is_valid() const;
    void set_valid(bool valid);

    PX_Pointer<PX_Image_Data> atlas;
    bool face_valid[PX_CUBE_FACE_COUNT] = {false, false, false, false, false, false};
};

class PX_Cube_Map_Texture : public PX_Texture {
public:
    PX_Cube_Map_Texture();
    PX_Cube_Map_Texture_Data const* data() const
    {
        return static_cast<PX_Cube_Map_Texture_Data const*>(PX_Texture::data());
    }
    PX_Cube_Map_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Cube_Map_Texture_Data*>(PX_Texture::writeable(in_place));
    }

    // Atlas width / 2 (0 without an atlas).
    int face_size() const;
    // Top-left corner of the face in the atlas; (0, 0) for face 0 and for
    // values outside 1 to 5.
    void face_offset(PX_Cube_Map_Face face, PX_Int_XY& offset) const;

    // The image becomes the atlas (and the image cache); all faces valid. An
    // atlas must be RGB32, 2s x 3s with s >= 1: any other image is refused (false).
    bool set_image(PX_Shared_Image const& image);
    // Copies a square RGB32 face image into the atlas (a new atlas when the face
    // size changes, which invalidates the other faces). A face number outside
    // 0 to 5, or an image that is empty, not square or not RGB32, is refused (false).
    bool set_face_image(PX_Cube_Map_Face face, PX_Shared_Image const& image);
    // As set_face_image, with a 3 x 3 box average of the image.
    bool filter_face_image(PX_Cube_Map_Face face, PX_Shared_Image const& image);
    // Six 64 x 64 faces in the colours red, cyan, green, magenta, blue, yellow.
    void set_default_image();

private:
    // Face setup shared by the face writers: a writable atlas of faces of
    // side n; returns its body (null when refused).
    PX_Image_Data* prepare_face(PX_Cube_Map_Face face, PX_Image_Data const* image);
};
