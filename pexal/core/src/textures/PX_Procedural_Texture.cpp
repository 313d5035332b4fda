#include "pexal/PX_Procedural_Texture.h"

#include <memory>

PX_Procedural_Texture_Data::~PX_Procedural_Texture_Data() = default;

int32_t PX_Procedural_Texture_Data::type() const { return 3; }

PX_RGBA PX_Procedural_Texture_Data::value(PX_Parameter const*, int, PX_Point const*, PX_Vector const*,
                                          PX_Rendition const*) const
{
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

PX_Shared_Image PX_Procedural_Texture_Data::base_image() const { return PX_Shared_Image(); }

PX_Procedural_Type PX_Procedural_Texture_Data::pm_type() const { return -1; }

PX_Procedural_Wood_Texture_Data::~PX_Procedural_Wood_Texture_Data() = default;

PX_Procedural_Wood_Texture_Data* PX_Procedural_Wood_Texture_Data::copy() const
{
    return new PX_Procedural_Wood_Texture_Data(*this);
}

PX_Procedural_Type PX_Procedural_Wood_Texture_Data::pm_type() const { return 1; }

PX_Procedural_Marble_Texture_Data::~PX_Procedural_Marble_Texture_Data() = default;

PX_Procedural_Marble_Texture_Data* PX_Procedural_Marble_Texture_Data::copy() const
{
    return new PX_Procedural_Marble_Texture_Data(*this);
}

PX_Procedural_Type PX_Procedural_Marble_Texture_Data::pm_type() const { return 2; }

PX_Procedural_Generic_Texture_Data::~PX_Procedural_Generic_Texture_Data() = default;

PX_Procedural_Generic_Texture_Data* PX_Procedural_Generic_Texture_Data::copy() const
{
    return new PX_Procedural_Generic_Texture_Data(*this);
}

PX_Procedural_Type PX_Procedural_Generic_Texture_Data::pm_type() const { return 4; }

PX_Procedural_Wood_Texture::PX_Procedural_Wood_Texture() : PX_Texture(new PX_Procedural_Wood_Texture_Data) {}

PX_Procedural_Marble_Texture::PX_Procedural_Marble_Texture() : PX_Texture(new PX_Procedural_Marble_Texture_Data) {}

namespace {

PX_Procedural_Generic_Texture_Data* new_generic_body()
{
    std::unique_ptr<PX_Procedural_Generic_Texture_Data> body(new PX_Procedural_Generic_Texture_Data);
    body->parameters = new PX_Variant_Data;
    return body.release();
}

}  // namespace

PX_Procedural_Generic_Texture::PX_Procedural_Generic_Texture() : PX_Texture(new_generic_body()) {}
