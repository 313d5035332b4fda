// Per-font caches: rings of eight sizes, string sizes keyed by the measured
// characters, the bitmap cache and its byte-sum key.
#include <gtest/gtest.h>

#include <string>

#include "Glyphkit_Test_Support.h"
#include "glyphkit14/FreeType_Font_Data.h"

namespace {

FT_Glyph_Metrics metrics_of(int v)
{
    FT_Glyph_Metrics m{};
    m.width = v;
    m.horiAdvance = v * 2;
    return m;
}

TEST(FreeTypeFaceCache, RingKeepsTheEightNewestSizesForDirectAndHashedGlyphs)
{
    for (int index : {7, 255, 256, 70000}) {
        FreeType_Face_Cache cache;
        EXPECT_EQ(cache.GetItem(index, 640), nullptr);
        cache.AddItem(index, 640, metrics_of(1), FT_Vector{64, 0});
        ASSERT_NE(cache.GetItem(index, 640), nullptr) << index;  // one item: newest = oldest
        for (int size = 1; size <= 8; ++size)
            cache.AddItem(index, size * 64, metrics_of(size), FT_Vector{size, 0});
        EXPECT_EQ(cache.GetItem(index, 640), nullptr) << "the oldest size is recycled";
        for (int size = 1; size <= 8; ++size) {
            FreeType_Char_Cache_Item* item = cache.GetItem(index, size * 64);
            ASSERT_NE(item, nullptr) << index << " " << size;
            EXPECT_EQ(item->metrics.width, size);
            EXPECT_EQ(item->advance.x, size);
        }
        EXPECT_EQ(cache.GetItem(index + 1, 64), nullptr);
    }
}

TEST(FreeTypeFaceCache, RingLookupPrefersTheNewestEntryOfASize)
{
    FreeType_Size_Queue<FreeType_StrSize_Cache_Item> ring;
    EXPECT_EQ(ring.newest(), -1);
    EXPECT_EQ(ring.oldest(), -1);
    auto* a = ring.push();
    a->size = 5;
    a->width = 1.0f;
    auto* b = ring.push();
    b->size = 5;
    b->width = 2.0f;
    EXPECT_EQ(ring.find(5)->width, 2.0f);
    EXPECT_EQ(ring.find(6), nullptr);
}

TEST(FreeTypeFaceCache, StringSizesAreKeyedByTheMeasuredCharacters)
{
    FreeType_Face_Cache cache;
    wchar_t const text[] = L"Hello world";
    FreeType_StrSize_Cache* five = cache.GetStrSizeCache(text, 5);
    FreeType_StrSize_Cache* all = cache.GetStrSizeCache(text);
    EXPECT_NE(five, all);
    EXPECT_EQ(cache.GetStrSizeCache(L"Hello", 5), five);
    EXPECT_EQ(cache.GetStrSizeCache(text, 11), all);
}

TEST(FreeTypeFaceCache, StringCacheIsEmptiedWholeBeyondItsBound)
{
    FreeType_Face_Cache cache;
    std::wstring text;
    for (std::size_t i = 0; i <= FreeType_Face_Cache::Max_Texts; ++i) {
        text = std::to_wstring(i);
        cache.GetStrSizeCache(text.c_str());
    }
    EXPECT_EQ(cache.text_count(), FreeType_Face_Cache::Max_Texts + 1);
    cache.GetStrSizeCache(L"fresh");
    EXPECT_EQ(cache.text_count(), 1u);
}

TEST(FreeTypeBitmapCache, KeyIgnoresSizeAndSumsSignedBytes)
{
    struct Case {
        int index;
        char const* family;
        char const* style;
        long key;
    } const cases[] = {
        {0, "", "", 0},
        {1, "A", "B", (1000L + 65) * 1000 + 66},
        {2, "\xff", "", (2000L - 1) * 1000},
        {5, nullptr, nullptr, 5000L * 1000},
    };
    for (auto const& c : cases)
        EXPECT_EQ(FreeType_Font_Bitmap_Cache::computeKey(c.index, c.family, c.style), c.key) << c.index;
    EXPECT_EQ(FreeType_Font_Bitmap_Cache::computeKey("ab\xff", 3, "c", nullptr), 97 + 98 - 1 + 99);
    // Two families whose bytes sum alike share a key.
    EXPECT_EQ(FreeType_Font_Bitmap_Cache::computeKey(3, "AD", "x"), FreeType_Font_Bitmap_Cache::computeKey(3, "BC", "x"));
}

TEST(FreeTypeBitmapCache, AddKeepsTheFirstEntryAndClearFreesThroughFreeType)
{
    gktest::Face face(gktest::dejavu_sans());
    FT_Set_Pixel_Sizes(face.get(), 0, 20);
    FreeType_Font_Bitmap_Cache cache;
    ASSERT_EQ(FT_Load_Char(face.get(), 'A', FT_LOAD_RENDER), 0);
    auto* first = new FreeType_Font_Bitmap_Cache_Data(face->glyph);
    EXPECT_EQ(face->glyph->bitmap.buffer, nullptr) << "the slot gave its bitmap away";
    EXPECT_TRUE(cache.add(42, first));
    ASSERT_EQ(FT_Load_Char(face.get(), 'B', FT_LOAD_RENDER), 0);
    FreeType_Font_Bitmap_Cache_Data second(face->glyph);
    EXPECT_FALSE(cache.add(42, &second));
    EXPECT_EQ(cache.find(42), first);
    EXPECT_EQ(cache.find(43), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

TEST(FreeTypeFontData, CopyKeepsIdentityWithoutFaceOrCaches)
{
    PX_Pointer<FreeType_Font_Data> data(new FreeType_Font_Data());
    data->set_filepath(L"/x/y.ttf");
    data->set_filename(nullptr);
    data->face_index = 2;
    data->metrics.em_size = 2048.0f;
    data->cache.GetFaceCache(reinterpret_cast<FT_Face>(data.get()))->AddItem(1, 1, metrics_of(1), FT_Vector{});
    PX_Pointer<FreeType_Font_Data> copy(data->copy());
    EXPECT_EQ(copy->filepath(), L"/x/y.ttf");
    EXPECT_EQ(copy->filename(), L"");
    EXPECT_EQ(copy->face_index, 2);
    EXPECT_EQ(copy->metrics.em_size, 2048.0f);
    EXPECT_EQ(copy->face, nullptr);
    EXPECT_EQ(copy->cache.GetFaceCache(reinterpret_cast<FT_Face>(data.get()))->GetItem(1, 1), nullptr);
    EXPECT_EQ(copy->load_face(640), nullptr) << "no open face";
}

}  // namespace
