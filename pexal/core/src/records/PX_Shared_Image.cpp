#include "pexal/PX_Shared_Image.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

float PV_Image_Bytes_Per_Pixel(PX_Image_Format format) {
    switch (static_cast<int32_t>(format)) {
        case PX_IMAGE_BITONAL: return 0.125f;
        case PX_IMAGE_INDEX8: return 1.0f;
        case PX_IMAGE_RGB32: return 4.0f;
        case PX_IMAGE_DEPTH16: return 2.0f;
        case PX_IMAGE_DEPTH32: return 8.0f;
        case PX_IMAGE_GRAY8: return 1.0f;
        case PX_IMAGE_CMYK32: return 4.0f;
        default: return 1.0f;  // the opaque block and formats the devices define
    }
}

// ---------------------------------------------------------------------------
// Construction

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, void const* source, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(256), packing(0x02010003), bitonal_format(0) {
    build(w, h, alignment, source, kUnknownSize, borrow, true);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, void const* source, int levels,
                             bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(levels), packing(0), bitonal_format(0) {
    build(w, h, alignment, source, kUnknownSize, borrow, false);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, void const* source, int levels,
                             PX_Packing p, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(levels), packing(p), bitonal_format(0) {
    build(w, h, alignment, source, kUnknownSize, borrow, false);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, void const* source,
                             PX_Bitonal_Format bitonal, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(0), packing(0), bitonal_format(bitonal) {
    build(w, h, alignment, source, kUnknownSize, borrow, false);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, PX_Image_Pixels source, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(256), packing(0x02010003), bitonal_format(0) {
    build(w, h, alignment, source.data, source.size, borrow, true);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, PX_Image_Pixels source, int levels,
                             bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(levels), packing(0), bitonal_format(0) {
    build(w, h, alignment, source.data, source.size, borrow, false);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, PX_Image_Pixels source, int levels,
                             PX_Packing p, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(levels), packing(p), bitonal_format(0) {
    build(w, h, alignment, source.data, source.size, borrow, false);
}

PX_Image_Data::PX_Image_Data(int w, int h, PX_Image_Format f, int alignment, PX_Image_Pixels source,
                             PX_Bitonal_Format bitonal, bool borrow)
    : format(f), bytes_per_pixel(PV_Image_Bytes_Per_Pixel(f)), level_count(0), packing(0), bitonal_format(bitonal) {
    build(w, h, alignment, source.data, source.size, borrow, false);
}

void PX_Image_Data::make_empty() {
    if (!borrowed) delete[] pixels;
    pixels = nullptr;
    borrowed = false;
    width = height = row_bytes = 0;
    storage_size = 0;
}

void PX_Image_Data::build(int w, int h, int alignment, void const* source, std::size_t available, bool borrow,
                          bool general) {
    if (w < 0 || h < 0) return make_empty();

    // Row bytes: the smallest multiple of the alignment that holds a row, in
    // 64 bits; a row longer than the 32-bit field can hold is refused.
    int64_t const a = alignment < 1 ? 8 : alignment;
    auto const span = static_cast<int64_t>(std::ceil(static_cast<float>(w) * bytes_per_pixel));
    int64_t rb = a + span - 1;
    rb -= rb % a;
    if (rb > INT32_MAX) return make_empty();

    bool const block = general && format == PX_IMAGE_BLOCK;
    int64_t const storage = block ? a : static_cast<int64_t>(h) * rb;
    if (source != nullptr && available != kUnknownSize && static_cast<uint64_t>(storage) > available)
        return make_empty();  // the caller's pixels are shorter than the layout

    width = w;
    height = h;
    row_bytes = static_cast<int32_t>(rb);
    if (source != nullptr && borrow) {
        pixels = static_cast<uint8_t*>(const_cast<void*>(source));
        borrowed = true;
    } else {
        if (general && storage == 0) return make_empty();
        pixels = new (std::nothrow) uint8_t[static_cast<std::size_t>(storage)];
        if (pixels == nullptr) return make_empty();
        if (source != nullptr) std::memcpy(pixels, source, static_cast<std::size_t>(storage));
    }
    storage_size = storage;
    if (block) return;
    try {
        build_rows();
    } catch (...) {
        make_empty();
        throw;
    }
}

void PX_Image_Data::build_rows() {
    rows = new uint8_t*[static_cast<std::size_t>(height)];
    try {
        rows_bottom_up = new uint8_t*[static_cast<std::size_t>(height)];
    } catch (...) {
        delete[] rows;
        rows = nullptr;
        throw;
    }
    for (int i = 0; i < height; ++i) {
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(i) * row_bytes;
        rows[i] = row;
        rows_bottom_up[height - 1 - i] = row;
    }
}

PX_Image_Data::PX_Image_Data(PX_Image_Data const& source)
    : PX_Counted(source),
      width(source.width),
      height(source.height),
      row_bytes(source.row_bytes),
      format(source.format),
      bytes_per_pixel(source.bytes_per_pixel),
      borrowed(source.borrowed),
      device_flag(source.device_flag),
      level_count(source.level_count),
      packing(source.packing),
      bitonal_format(source.bitonal_format),
      file_name(source.file_name),
      storage_size(source.storage_size) {
    if (borrowed) {
        pixels = source.pixels;
    } else if (source.pixels != nullptr) {
        // The source's own storage size, so a block image copies its block.
        pixels = new uint8_t[static_cast<std::size_t>(storage_size)];
        std::memcpy(pixels, source.pixels, static_cast<std::size_t>(storage_size));
    }
    if (source.rows != nullptr) {
        try {
            build_rows();
        } catch (...) {
            make_empty();
            throw;
        }
    }
    named_at = source.named_at == source.serial_id() ? serial_id() : 0;
}

PX_Image_Data::~PX_Image_Data() {
    if (!borrowed) delete[] pixels;
    delete[] rows;
    delete[] rows_bottom_up;
    delete cached_data;
}

PX_Image_Data* PX_Image_Data::copy() const { return new PX_Image_Data(*this); }

void PX_Image_Data::set_image_filename(PX_String const& name) {
    file_name = name;
    named_at = serial_id();
}

bool PX_Image_Data::base_image_modified() const { return named_at != serial_id(); }

void PX_Image_Data::set_cached_data(PX_Cached_Data const* data) { cached_data = const_cast<PX_Cached_Data*>(data); }

void PX_Image_Data::invalidate_cached_data() {
    delete cached_data;
    cached_data = nullptr;
}

// ---------------------------------------------------------------------------
// PX_Image_Handle_Data

PX_Image_Handle_Data::~PX_Image_Handle_Data() { delete cached_data; }

void PX_Image_Handle_Data::set_cached_data(PX_Cached_Data const* data) {
    cached_data = const_cast<PX_Cached_Data*>(data);
}

void PX_Image_Handle_Data::invalidate_cached_data() {
    delete cached_data;
    cached_data = nullptr;
}
