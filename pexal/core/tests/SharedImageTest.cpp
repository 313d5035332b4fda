#include "pexal/PX_Shared_Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(SharedImage, RowLayoutPerFormat) {
    struct Case {
        int format, width, height, alignment;
        int row_bytes;
        int64_t storage;
    } const cases[] = {
        {0, 10, 4, 0, 8, 32},      // ceil(1.25) = 2, rounded up to 8
        {2, 3, 2, 4, 12, 24},
        {2, 3, 2, 16, 16, 32},
        {1, 5, 3, 1, 5, 15},
        {3, 5, 1, 4, 12, 12},
        {4, 3, 1, 1, 24, 24},      // 64-bit depth cells
        {5, 7, 2, 2, 8, 16},
        {6, 3, 2, 1, 12, 24},      // CMYK32 takes four bytes per pixel
        {7, 9, 1, 4, 12, 12},      // device-defined formats: one byte
        {42, 9, 1, 4, 12, 12},
        {-3, 9, 1, 4, 12, 12},
        {8, 100, 100, 4, 100, 4},  // the opaque block: its alignment
        {8, 100, 100, 0, 104, 8},
    };
    for (auto const& c : cases) {
        PX_Image_Data img(c.width, c.height, PX_Image_Format(c.format), c.alignment, nullptr, false);
        EXPECT_EQ(img.row_bytes, c.row_bytes) << "format " << c.format;
        EXPECT_EQ(img.storage_bytes(), c.storage) << "format " << c.format;
        EXPECT_FALSE(img.empty());
        EXPECT_EQ(img.rows == nullptr, c.format == 8) << "format " << c.format;
        if (img.rows != nullptr) {
            EXPECT_EQ(img.rows_bottom_up[0], img.rows[c.height - 1]);
            EXPECT_EQ(img.rows[1 % c.height], img.pixels + (1 % c.height) * c.row_bytes);
        }
    }
}

TEST(SharedImage, ConstructorForms) {
    PX_Image_Data levels(100, 2, PX_Image_Format(PX_IMAGE_GRAY8), 400, nullptr, 16, false);
    EXPECT_EQ(levels.row_bytes, 400);
    EXPECT_EQ(levels.level_count, 16);
    EXPECT_EQ(levels.packing.code, 0);

    PX_Image_Data packed(4, 2, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, 255, PX_Packing(0x03020100), false);
    EXPECT_EQ(packed.packing.code, 0x03020100);
    EXPECT_EQ(packed.row_bytes, 16);

    PX_Image_Data bitonal(10, 4, PX_Image_Format(PX_IMAGE_BITONAL), 0, nullptr, PX_Bitonal_Format(3), false);
    EXPECT_EQ(bitonal.bitonal_format.code, 3);
    EXPECT_EQ(bitonal.level_count, 0);
    EXPECT_EQ(bitonal.row_bytes, 8);

    PX_Image_Data general(1, 1, PX_Image_Format(PX_IMAGE_RGB32), 4, nullptr, false);
    EXPECT_EQ(general.level_count, 256);
    EXPECT_EQ(general.packing.code, 0x02010003);
    EXPECT_EQ(general.device_flag, 0);
}

TEST(SharedImage, EmptyAndRefusedSizes) {
    struct Case {
        char const* what;
        int width, height, format;
    } const cases[] = {
        {"zero width", 0, 5, 2},
        {"zero height", 5, 0, 2},
        {"negative width", -1, 5, 2},
        {"negative height", 5, -7, 1},
        {"row longer than 2^31 bytes", INT_MAX, 1, 2},
        {"huge depth rows", 300000000, 2, 4},
        {"huge and negative", INT_MAX, INT_MIN, 2},
    };
    for (auto const& c : cases) {
        PX_Image_Data img(c.width, c.height, PX_Image_Format(c.format), 0, nullptr, false);
        EXPECT_TRUE(img.empty()) << c.what;
        EXPECT_EQ(img.width, 0) << c.what;
        EXPECT_EQ(img.height, 0) << c.what;
        EXPECT_EQ(img.row_bytes, 0) << c.what;
        EXPECT_EQ(img.rows, nullptr) << c.what;
        PX_Image_Data levels(c.width, c.height, PX_Image_Format(c.format), 0, nullptr, 3, false);
        if (c.width < 0 || c.height < 0 || c.width == INT_MAX || c.width == 300000000) {
            EXPECT_TRUE(levels.empty()) << c.what;
        }
    }
}

TEST(SharedImage, LentPixelsAreCheckedAgainstTheLayout) {
    std::vector<uint8_t> buffer(24, 7);
    PX_Image_Data fits(3, 2, PX_Image_Format(PX_IMAGE_RGB32), 4, PX_Image_Pixels{buffer.data(), buffer.size()}, true);
    EXPECT_EQ(fits.pixels, buffer.data());
    EXPECT_TRUE(fits.borrowed);

    PX_Image_Data too_short(3, 3, PX_Image_Format(PX_IMAGE_RGB32), 4, PX_Image_Pixels{buffer.data(), buffer.size()},
                            true);
    EXPECT_TRUE(too_short.empty());
    EXPECT_FALSE(too_short.borrowed);

    PX_Image_Data copied_short(7, 1, PX_Image_Format(PX_IMAGE_CMYK32), 1,
                               PX_Image_Pixels{buffer.data(), buffer.size()}, 9, false);
    EXPECT_TRUE(copied_short.empty());  // 28 bytes needed

    PX_Image_Data copied(6, 1, PX_Image_Format(PX_IMAGE_CMYK32), 1, PX_Image_Pixels{buffer.data(), buffer.size()},
                         9, false);
    ASSERT_FALSE(copied.empty());
    EXPECT_NE(copied.pixels, buffer.data());
    EXPECT_EQ(copied.pixels[23], 7);
}

TEST(SharedImage, BorrowedAndOwnedCopies) {
    std::vector<uint8_t> buffer(24, 1);
    PX_Image_Data* copy;
    {
        PX_Image_Data borrowed(3, 2, PX_Image_Format(PX_IMAGE_RGB32), 4, buffer.data(), true);
        copy = borrowed.copy();
    }
    EXPECT_EQ(copy->pixels, buffer.data());  // the caller's memory outlives both
    EXPECT_TRUE(copy->borrowed);
    delete copy;

    PX_Image_Data* owned_copy;
    {
        PX_Image_Data owned(3, 2, PX_Image_Format(PX_IMAGE_RGB32), 4, buffer.data(), false);
        owned.pixels[5] = 99;
        owned_copy = owned.copy();
        EXPECT_NE(owned_copy->pixels, owned.pixels);
    }
    EXPECT_EQ(owned_copy->rows[0][5], 99);
    EXPECT_EQ(owned_copy->rows_bottom_up[0], owned_copy->rows[1]);
    delete owned_copy;

    PX_Image_Data block(100, 100, PX_Image_Format(PX_IMAGE_BLOCK), 4, nullptr, false);
    PX_Image_Data* block_copy = block.copy();  // copies the 4-byte block, not 100 rows
    EXPECT_EQ(block_copy->storage_bytes(), 4);
    EXPECT_EQ(block_copy->rows, nullptr);
    delete block_copy;
}

TEST(SharedImage, FileNameTracksTheState) {
    PX_Shared_Image image(2, 2, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false);
    EXPECT_TRUE(image.data()->base_image_modified());
    image.data()->set_image_filename(PX_String(L"tex.png"));
    EXPECT_FALSE(image.data()->base_image_modified());

    PX_Shared_Image other = image;
    PX_Image_Data* w = other.writeable();  // shared: copied, still named
    EXPECT_NE(w, image.data());
    EXPECT_FALSE(w->base_image_modified());
    EXPECT_TRUE(w->file_name == L"tex.png");

    image.writeable()->pixels[0] = 1;  // sole owner: new serial id
    EXPECT_TRUE(image.data()->base_image_modified());
    PX_Image_Data* c = image.data()->copy();
    EXPECT_EQ(c->named_at, 0u);
    delete c;
}

struct CountingCache : PX_Cached_Data {
    static inline int alive = 0;
    CountingCache() { ++alive; }
    ~CountingCache() override { --alive; }
};

TEST(ImageHandle, DescribesAndCaches) {
    {
        PX_Image_Handle_Data handle(PX_Image_Format(PX_IMAGE_DEPTH32), 512, 512);
        handle.set_cached_data(new CountingCache);
        PX_Image_Handle_Data* c = handle.copy();
        EXPECT_EQ(c->width, 512);
        EXPECT_EQ(c->format.code, PX_IMAGE_DEPTH32);
        EXPECT_EQ(c->cached_data, nullptr);
        EXPECT_NE(c->serial_id(), handle.serial_id());
        delete c;
        handle.invalidate_cached_data();
        EXPECT_EQ(CountingCache::alive, 0);
        handle.set_cached_data(new CountingCache);

        PX_Image_Data image(1, 1, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false);
        image.set_cached_data(new CountingCache);
        EXPECT_EQ(CountingCache::alive, 2);
    }
    EXPECT_EQ(CountingCache::alive, 0);
}

}  // namespace
