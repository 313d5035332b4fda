#pragma once
// Images: reference-counted pixel bodies (size, pixel format, row layout,
// pixels, an optional file name and a device cache) under copy-on-write
// handles, and image handle bodies that only describe an image kept elsewhere.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "pexal/PX_Object.h"
#include "pexal/PX_String.h"
#include "pexal/PX_Types.h"

// Pixel format codes.
enum : int32_t {
    PX_IMAGE_BITONAL = 0,
    PX_IMAGE_INDEX8 = 1,
    PX_IMAGE_RGB32 = 2,
    PX_IMAGE_DEPTH16 = 3,
    PX_IMAGE_DEPTH32 = 4,  // depth values in 64-bit cells
    PX_IMAGE_GRAY8 = 5,
    PX_IMAGE_CMYK32 = 6,
    PX_IMAGE_BLOCK = 8,  // an opaque block of bytes, no rows
};

// Bytes per pixel that lay out the rows of an image of the format.
float PV_Image_Bytes_Per_Pixel(PX_Image_Format format);

// Pixels handed to an image together with the number of bytes available there.
// The image refuses (stays empty) when the layout needs more than that.
struct PX_Image_Pixels {
    void const* data;
    std::size_t size;
};

class PX_Image_Data : public PX_Counted {
public:
    // Arguments: width, height, format, alignment (below 1: 8), pixels (may be
    // null), the form's own arguments, borrow (use the caller's memory).
    // Negative sizes and layouts too large to address make an empty image, as
    // does a failure to allocate the pixel storage.
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, void const* pixels, bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, void const* pixels, int levels,
                  bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, void const* pixels, int levels,
                  PX_Packing packing, bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, void const* pixels,
                  PX_Bitonal_Format bitonal, bool borrow);
    // The same four forms with the size of the caller's pixels checked.
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, PX_Image_Pixels pixels, bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, PX_Image_Pixels pixels, int levels,
                  bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, PX_Image_Pixels pixels, int levels,
                  PX_Packing packing, bool borrow);
    PX_Image_Data(int width, int height, PX_Image_Format format, int alignment, PX_Image_Pixels pixels,
                  PX_Bitonal_Format bitonal, bool borrow);
    PX_Image_Data(PX_Image_Data const& source);
    PX_Image_Data& operator=(PX_Image_Data const&) = delete;
    ~PX_Image_Data() override;
    PX_Image_Data* copy() const override;

    void set_image_filename(PX_String const& name);
    // True unless a file name was set and the image has not changed since.
    bool base_image_modified() const;
    bool empty() const { return pixels == nullptr; }
    // Bytes of pixel storage (height x row bytes, or the block of format 8).
    int64_t storage_bytes() const { return storage_size; }

    // Stores the record (the image owns it); callers invalidate first.
    void set_cached_data(PX_Cached_Data const* data);
    void invalidate_cached_data();

    uint8_t* pixels = nullptr;
    uint8_t** rows = nullptr;
    uint8_t** rows_bottom_up = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t row_bytes = 0;
    PX_Image_Format format;
    float bytes_per_pixel = 1.0f;
    bool borrowed = false;
    uint8_t device_flag = 0;
    int32_t level_count = 256;
    PX_Packing packing;
    PX_Bitonal_Format bitonal_format;
    PX_String file_name;
    uint32_t named_at = 0;
    PX_Cached_Data* cached_data = nullptr;

private:
    static constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max();
    void build(int w, int h, int alignment, void const* source, std::size_t available, bool borrow, bool general);
    void build_rows();
    void make_empty();

    int64_t storage_size = 0;
};

// Handle of an image body; empty by default, copies share the body.
class PX_Shared_Image {
public:
    PX_Shared_Image() = default;
    explicit PX_Shared_Image(PX_Image_Data* body) : m_body(body) {}
    PX_Shared_Image(int width, int height, PX_Image_Format format, int alignment, void const* pixels, bool borrow)
        : m_body(new PX_Image_Data(width, height, format, alignment, pixels, borrow)) {}
    PX_Shared_Image(int width, int height, PX_Image_Format format, int alignment, void const* pixels, int levels,
                    bool borrow)
        : m_body(new PX_Image_Data(width, height, format, alignment, pixels, levels, borrow)) {}
    PX_Shared_Image(int width, int height, PX_Image_Format format, int alignment, void const* pixels, int levels,
                    PX_Packing packing, bool borrow)
        : m_body(new PX_Image_Data(width, height, format, alignment, pixels, levels, packing, borrow)) {}
    PX_Shared_Image(int width, int height, PX_Image_Format format, int alignment, void const* pixels,
                    PX_Bitonal_Format bitonal, bool borrow)
        : m_body(new PX_Image_Data(width, height, format, alignment, pixels, bitonal, borrow)) {}
    PX_Shared_Image(int width, int height, PX_Image_Format format, int alignment, PX_Image_Pixels pixels,
                    bool borrow)
        : m_body(new PX_Image_Data(width, height, format, alignment, pixels, borrow)) {}

    PX_Image_Data* data() const { return m_body.get(); }
    PX_Image_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }
    void release() { m_body.release(); }

private:
    PX_Pointer<PX_Image_Data> m_body;
};

// Describes an image whose pixels live elsewhere (on a device, for instance).
class PX_Image_Handle_Data : public PX_Counted {
public:
    PX_Image_Handle_Data(PX_Image_Format format, int width, int height)
        : format(format), width(width), height(height) {}
    PX_Image_Handle_Data(PX_Image_Handle_Data const& source)
        : PX_Counted(source), format(source.format), width(source.width), height(source.height) {}
    PX_Image_Handle_Data& operator=(PX_Image_Handle_Data const&) = delete;
    ~PX_Image_Handle_Data() override;
    PX_Image_Handle_Data* copy() const override { return new PX_Image_Handle_Data(*this); }

    void set_cached_data(PX_Cached_Data const* data);
    void invalidate_cached_data();

    PX_Image_Format format;
    int32_t width;
    int32_t height;
    PX_Cached_Data* cached_data = nullptr;
};
