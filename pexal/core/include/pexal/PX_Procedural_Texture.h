#pragma once
// Procedural textures: wood, marble and generic. Devices evaluate them; the
// library stores and copies their parameters and samples them as transparent black.

#include "pexal/PX_Texture.h"
#include "pexal/PX_Variant.h"

#include <cstdint>

// Procedural kind code: 1 wood, 2 marble, 4 generic; -1 for the plain base.
typedef int32_t PX_Procedural_Type;

class PX_Procedural_Texture_Data : public PX_Texture_Data {
public:
    PX_Procedural_Texture_Data() = default;
    PX_Procedural_Texture_Data(PX_Procedural_Texture_Data const& other) = default;
    ~PX_Procedural_Texture_Data() override;
    int32_t type() const override;
    // Always (0, 0, 0, 0).
    PX_RGBA value(PX_Parameter const* parameter, int count, PX_Point const* point, PX_Vector const* normal,
                  PX_Rendition const* rendition) const override;
    // None: an empty handle.
    PX_Shared_Image base_image() const override;
    virtual PX_Procedural_Type pm_type() const;
};

class PX_Procedural_Wood_Texture_Data : public PX_Procedural_Texture_Data {
public:
    PX_Procedural_Wood_Texture_Data() = default;
    PX_Procedural_Wood_Texture_Data(PX_Procedural_Wood_Texture_Data const& other) = default;
    ~PX_Procedural_Wood_Texture_Data() override;
    PX_Procedural_Wood_Texture_Data* copy() const override;
    PX_Procedural_Type pm_type() const override;

    uint64_t parameters[4] = {0, 0, 0, 0};
    uint32_t word = 0;
    PX_Pointer<PX_Counted> attached;
};

class PX_Procedural_Marble_Texture_Data : public PX_Procedural_Texture_Data {
public:
    PX_Procedural_Marble_Texture_Data() = default;
    PX_Procedural_Marble_Texture_Data(PX_Procedural_Marble_Texture_Data const& other) = default;
    ~PX_Procedural_Marble_Texture_Data() override;
    PX_Procedural_Marble_Texture_Data* copy() const override;
    PX_Procedural_Type pm_type() const override;

    uint64_t parameters[4] = {0, 0, 0, 0};
    PX_Pointer<PX_Counted> attached;
};

class PX_Procedural_Generic_Texture_Data : public PX_Procedural_Texture_Data {
public:
    PX_Procedural_Generic_Texture_Data() = default;
    PX_Procedural_Generic_Texture_Data(PX_Procedural_Generic_Texture_Data const& other) = default;
    ~PX_Procedural_Generic_Texture_Data() override;
    PX_Procedural_Generic_Texture_Data* copy() const override;
    PX_Procedural_Type pm_type() const override;

    PX_Pointer<PX_Variant_Data> parameters;  // shared by copies
};

class PX_Procedural_Wood_Texture : public PX_Texture {
public:
    PX_Procedural_Wood_Texture();
    PX_Procedural_Wood_Texture_Data const* data() const
    {
        return static_cast<PX_Procedural_Wood_Texture_Data const*>(PX_Texture::data());
    }
    PX_Procedural_Wood_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Procedural_Wood_Texture_Data*>(PX_Texture::writeable(in_place));
    }
};

class PX_Procedural_Marble_Texture : public PX_Texture {
public:
    PX_Procedural_Marble_Texture();
    PX_Procedural_Marble_Texture_Data const* data() const
    {
        return static_cast<PX_Procedural_Marble_Texture_Data const*>(PX_Texture::data());
    }
    PX_Procedural_Marble_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Procedural_Marble_Texture_Data*>(PX_Texture::writeable(in_place));
    }
};

class PX_Procedural_Generic_Texture : public PX_Texture {
public:
    // A body whose parameters are a new empty variant.
    PX_Procedural_Generic_Texture();
    PX_Procedural_Generic_Texture_Data const* data() const
    {
        return static_cast<PX_Procedural_Generic_Texture_Data const*>(PX_Texture::data());
    }
    PX_Procedural_Generic_Texture_Data* writeable(bool in_place = false)
    {
        return static_cast<PX_Procedural_Generic_Texture_Data*>(PX_Texture::writeable(in_place));
    }
};
