// Raster blaster over a small device that publishes "Color Buffer" and
// "Mask Cache" the way the software z-buffer does.
#include "rasterblit14/CRasterBlaster.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Rendition.h"

#include "testing/Recording_Renderer.h"
#include "testing/Soft_Stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A recording device with an optional colour buffer (RGB32 in direct colour,
// Index8 in mapped colour) and an optional shared mask cache.
class Buffer_Device : public cgtest::Recording_Renderer {
public:
    Buffer_Device(int width, int height, int color_system, int buffer_width, int buffer_height, bool publish_cache)
        : Recording_Renderer(width, height, {PX_Action::Draw_DCI_RGB32_Image, PX_Action::Draw_DCI_Index8_Image},
                             color_system)
    {
        if (buffer_width > 0) {
            int const format = color_system == 0 ? PX_IMAGE_INDEX8 : PX_IMAGE_RGB32;
            buffer = PX_Shared_Image(buffer_width, buffer_height, PX_Image_Format(format), 0, nullptr, false);
            current_option_table().add(PX_Option(PX_String(L"Color Buffer"), PX_Option_Enum::Local,
                                                 static_cast<void const*>(buffer.data())));
        }
        if (publish_cache) {
            cache = new Mask_Cache_Data();
            current_option_table().add(
                PX_Option(PX_String(L"Mask Cache"), PX_Option_Enum::Global, static_cast<void const*>(cache.get())));
        }
    }
    void fill(uint32_t value)
    {
        PX_Image_Data* const b = buffer.data();
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x) {
                if (b->format == PX_IMAGE_RGB32)
                    std::memcpy(b->rows_bottom_up[y] + 4 * x, &value, 4);
                else
                    b->rows_bottom_up[y][x] = uint8_t(value);
            }
    }
    uint32_t at(int x, int y) const
    {
        PX_Image_Data const* const b = buffer.data();
        if (b->format != PX_IMAGE_RGB32)
            return b->rows_bottom_up[y][x];
        uint32_t v = 0;
        std::memcpy(&v, b->rows_bottom_up[y] + 4 * x, 4);
        return v;
    }

    PX_Shared_Image buffer;
    PX_Pointer<Mask_Cache_Data> cache;
};

struct Stack {
    Stack(int color_system, int buffer_width, int buffer_height, bool publish_cache = false, int window = 16)
        : device(new Buffer_Device(window, window, color_system, buffer_width, buffer_height, publish_cache)),
          handle(device.get()),
          blaster(new CRasterBlaster(handle)),
          rendition(nullptr)
    {
        device->establish_all();
        establish();
    }
    void establish()
    {
        EXPECT_EQ(blaster->establish_all(), 0);
        rendition = PX_Rendition(static_cast<PX_Renderer_Data const*>(blaster.get()));
    }
    void rgb32(PX_DCI_Point a, PX_DCI_Point b, std::vector<uint32_t> const& pixels, int row_bytes)
    {
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*blaster, &rendition, &a, &b, row_bytes,
                                                        reinterpret_cast<PX_RGB32 const*>(pixels.data()), 256,
                                                        nullptr);
    }
    void index8(PX_DCI_Point a, PX_DCI_Point b, std::vector<uint8_t> const& pixels, int row_bytes)
    {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*blaster, &rendition, &a, &b, row_bytes, pixels.data());
    }
    void hatch() { rendition.set_face_pattern(PX_Face_Pattern(70)); }
    void clip_to_square(float x0, float y0, float x1, float y1)
    {
        PX_Point const square[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        rendition.set_complex_clip(PX_Contour_Set(4, square, true));
    }

    PX_Pointer<Buffer_Device> device;
    PX_Renderer handle;
    PX_Pointer<CRasterBlaster> blaster;
    PX_Rendition rendition;
};

TEST(RasterBlaster, PatternWordsCrossInEveryTile)
{
    EXPECT_EQ(CRasterBlaster::s_pattern[0], 0x80000001u);
    EXPECT_EQ(CRasterBlaster::s_pattern[15], CRasterBlaster::s_pattern[16]);
    EXPECT_EQ(CRasterBlaster::s_pattern[0], CRasterBlaster::s_pattern[31]);
}

TEST(RasterBlaster, SharedBufferBlendsCopiesAndSkips)
{
    Stack s(1, 16, 16);
    s.device->fill(0xFFFFFFFFu);
    // One row at y = 5: black at alpha 128, transparent, opaque blue.
    s.rgb32({2, 5, 0}, {4, 5, 0}, {0x80000000u, 0x00123456u, 0xFF0000FFu}, 12);
    EXPECT_EQ(s.device->at(2, 5), 0xFF7F7F7Fu);  // (0 x 128 + 255 x 127) / 255 = 127
    EXPECT_EQ(s.device->at(3, 5), 0xFFFFFFFFu);
    EXPECT_EQ(s.device->at(4, 5), 0xFF0000FFu);
    EXPECT_TRUE(s.device->calls.empty());
}

TEST(RasterBlaster, MaskedWritesCopyUnblendedInsideTheClipOnly)
{
    Stack s(1, 16, 16);
    s.blaster->own_options.use_mask->set(PX_Option_Value(true));
    s.establish();
    ASSERT_TRUE(s.blaster->mask_cache);
    s.device->fill(0xFFFFFFFFu);
    s.clip_to_square(0, 0, 8, 8);
    std::vector<uint32_t> const row(16, 0x80000000u);
    s.rgb32({0, 4, 0}, {15, 4, 0}, row, 64);
    EXPECT_EQ(s.device->at(2, 4), 0x80000000u);  // copied, not blended
    EXPECT_EQ(s.device->at(12, 4), 0xFFFFFFFFu);  // outside the clip
    EXPECT_EQ(s.blaster->mask_cache->count(), 1);
}

TEST(RasterBlaster, MaskCachePublishedBelowIsShared)
{
    Stack s(1, 16, 16, true);
    s.blaster->own_options.use_mask->set(PX_Option_Value(true));
    s.establish();
    EXPECT_EQ(s.blaster->mask_cache.get(), s.device->cache.get());
}

TEST(RasterBlaster, HatchLiesOneColumnLeftWithoutABuffer)
{
    Stack with(1, 16, 16);
    with.device->fill(0xFF000000u);
    with.hatch();
    with.rgb32({0, 0, 0}, {1, 0, 0}, {0xFF102030u, 0xFF102030u}, 8);
    EXPECT_EQ(with.device->at(0, 0), 0xFFEFDFCFu);  // hatched: red, green, blue inverted
    EXPECT_EQ(with.device->at(1, 0), 0xFF102030u);

    Stack without(1, 0, 0);
    without.hatch();
    without.rgb32({0, 0, 0}, {2, 0, 0}, {0xFF102030u, 0xFF102030u, 0xFF102030u}, 12);
    auto const runs = without.device->calls_of(PX_Action::Draw_DCI_RGB32_Image);
    ASSERT_EQ(runs.size(), 1u);
    std::vector<uint8_t> const& bytes = runs[0]->bytes;
    ASSERT_EQ(bytes.size(), 12u);
    uint32_t px[3];
    std::memcpy(px, bytes.data(), 12);
    // x = 0 takes bit 31 of word 0 (set); x = 1 takes bit 0 (set); x = 2 bit 1 (clear).
    EXPECT_EQ(px[0], 0xFFEFDFCFu);
    EXPECT_EQ(px[1], 0xFFEFDFCFu);
    EXPECT_EQ(px[2], 0xFF102030u);
}

TEST(RasterBlaster, RowsWithoutTransparentPixelsGoInOneCall)
{
    Stack s(1, 0, 0);
    s.rgb32({0, 1, 0}, {2, 0, 0}, {0xFF000001u, 0x01000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u},
            12);
    ASSERT_EQ(s.device->calls.size(), 1u);
    s.device->calls.clear();
    s.rgb32({0, 1, 0}, {2, 0, 0}, {0xFF000001u, 0x00000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u, 0xFF000006u},
            12);
    auto const calls = s.device->calls_of(PX_Action::Draw_DCI_RGB32_Image);
    ASSERT_EQ(calls.size(), 3u);  // the first row splits at the transparent pixel
    EXPECT_EQ(calls[0]->width(), 1);
    EXPECT_EQ(calls[1]->points[0].x, 2);
    EXPECT_EQ(calls[2]->width(), 3);
    EXPECT_EQ(calls[2]->points[0].y, 0);
}

TEST(RasterBlaster, MagicIndexIsSkippedAndHatchedIndicesAreInverted)
{
    Stack no_buffer(0, 0, 0);
    no_buffer.index8({0, 0, 0}, {3, 0, 0}, {245, 245, 245, 245}, 4);
    EXPECT_TRUE(no_buffer.device->calls.empty());
    no_buffer.index8({0, 0, 0}, {3, 0, 0}, {1, 245, 2, 3}, 4);
    auto const runs = no_buffer.device->calls_of(PX_Action::Draw_DCI_Index8_Image);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1]->bytes, (std::vector<uint8_t>{2, 3}));

    Stack buffered(0, 16, 16);
    buffered.device->fill(9);
    buffered.hatch();
    buffered.index8({0, 0, 0}, {2, 0, 0}, {7, 245, 7}, 3);
    ASSERT_TRUE(buffered.blaster->inverted_palette_built);
    EXPECT_EQ(buffered.device->at(0, 0), buffered.blaster->inverted_palette[7]);
    EXPECT_EQ(buffered.device->at(1, 0), 9u);
    EXPECT_EQ(buffered.device->at(2, 0), 7u);
}

TEST(RasterBlaster, MagicColourOutOfRangeLeavesTheImageSlots)
{
    for (int magic : {-1, 255, 256, 300}) {
        PX_Pointer<Buffer_Device> device(new Buffer_Device(16, 16, 0, 16, 16, false));
        device->establish_all();
        PX_Pointer<CRasterBlaster> blaster(new CRasterBlaster(PX_Renderer(device.get())));
        blaster->own_options.magic_color->set(PX_Option_Value(magic));
        EXPECT_EQ(blaster->establish_all(), 0);
        bool const configured = magic >= 0 && magic <= 255;
        for (int slot : {PX_Action::Draw_DCI_Index8_Image, PX_Action::Draw_DCI_RGB32_Image})
            EXPECT_EQ(blaster->action(slot).flag == PX_Action_Entry::Own, configured) << magic;
        // A later out-of-range value keeps what the last establishing installed.
        PX_Action_Entry const before = blaster->action(PX_Action::Draw_DCI_Index8_Image);
        blaster->own_options.magic_color->set(PX_Option_Value(300));
        blaster->establish_all();
        EXPECT_EQ(blaster->action(PX_Action::Draw_DCI_Index8_Image).function, before.function);
        EXPECT_EQ(blaster->magic_color, 300);
    }
}

TEST(RasterBlaster, DirectWritesStayInsideTheBufferAndTheMask)
{
    struct Case {
        PX_DCI_Point a, b;
    } const cases[] = {
        {{-3, 20, 0}, {20, -3, 0}}, {{-100, 2, 0}, {2, 2, 0}}, {{5, 5, 0}, {5, 5, 0}},
        {{7, 100, 0}, {9, 90, 0}},  {{-5, -2, 0}, {-1, -4, 0}}, {{INT32_MAX - 2, 3, 0}, {INT32_MAX, 3, 0}},
        {{3, 4, 0}, {1, 4, 0}},
    };
    for (bool masked : {false, true})
        for (bool hatch : {false, true})
            for (int system : {0, 1})
                for (Case const& c : cases) {
                    // A buffer smaller than the window.
                    Stack s(system, 8, 6, false, 16);
                    if (masked) {
                        s.blaster->own_options.use_mask->set(PX_Option_Value(true));
                        s.establish();
                        s.clip_to_square(-4, -4, 30, 30);
                    }
                    if (hatch)
                        s.hatch();
                    s.device->fill(system == 0 ? 9u : 0xFF000000u);
                    int64_t const w = int64_t(c.b.x) - c.a.x + 1, h = int64_t(c.a.y) - c.b.y + 1;
                    size_t const n = w > 0 && h > 0 && w * h < 100000 ? size_t(w * h) : 1;
                    if (system == 0)
                        s.index8(c.a, c.b, std::vector<uint8_t>(n, 7), int(w > 0 && w < 100000 ? w : 1));
                    else
                        s.rgb32(c.a, c.b, std::vector<uint32_t>(n, 0xFF00FF00u), int(w > 0 && w < 100000 ? 4 * w : 4));
                    // The buffer's own pixels only (ASan guards the rest).
                    for (int y = 0; y < 6; ++y)
                        for (int x = 0; x < 8; ++x) {
                            bool const inside = w > 0 && h > 0 && x >= c.a.x && x <= c.b.x && y <= c.a.y && y >= c.b.y;
                            if (!inside) {
                                EXPECT_EQ(s.device->at(x, y), system == 0 ? 9u : 0xFF000000u);
                            }
                        }
                }
}

TEST(RasterBlaster, BundleEntriesCreateAndDestroy)
{
    auto const create = reinterpret_cast<CRasterBlaster* (*)(PX_Renderer const&)>(
        PV_Load_Dynamic_Routine(L"rasterblit14.bundle", L"PV_Create_Raster_Blaster", nullptr, nullptr));
    auto const destroy = reinterpret_cast<void (*)(CRasterBlaster*)>(
        PV_Load_Dynamic_Routine(L"rasterblit14.bundle", L"PV_Destroy_Raster_Blaster", nullptr, nullptr));
    auto const renderer = reinterpret_cast<PX_Renderer_Handle_Entry>(
        PV_Load_Dynamic_Routine(L"rasterblit14.bundle", L"PV_Renderer", nullptr, nullptr));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    ASSERT_NE(renderer, nullptr);
    auto below = cgtest::Recording_Renderer::make(8, 8, {});
    CRasterBlaster* blaster = create(PX_Renderer(below.get()));
    ASSERT_NE(blaster, nullptr);
    EXPECT_EQ(blaster->establish_all(), 0);
    destroy(blaster);
    destroy(nullptr);
    PX_Pointer<PX_Renderer_Data> other(renderer(PX_Renderer(below.get())));
    EXPECT_TRUE(other);
}

}  // namespace

namespace {

TEST(RasterBlaster, PldrMagicOffPassesSolidIndexImagesWhole)
{
    Stack s(0, 0, 0);
    s.blaster->own_option_table().add(PX_Option(PX_String(L"PLDR Magic color"), PX_Option_Enum::Local, false));
    s.index8({0, 1, 0}, {3, 0, 0}, {245, 1, 2, 245, 3, 245, 4, 5}, 4);
    auto const calls = s.device->calls_of(PX_Action::Draw_DCI_Index8_Image);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->bytes, (std::vector<uint8_t>{245, 1, 2, 245, 3, 245, 4, 5}));
}

TEST(RasterBlaster, InterceptTexturesTakesTheTexturedSlots)
{
    for (bool intercept : {false, true}) {
        Stack s(1, 0, 0);
        s.blaster->own_options.intercept_textures->set(PX_Option_Value(intercept));
        s.establish();
        for (int slot = PX_Action::Draw_2D_Textured_Polytriangle; slot <= PX_Action::Draw_DCI_Textured_Polytriangle;
             ++slot)
            EXPECT_EQ(s.blaster->action(slot).flag == PX_Action_Entry::Own, intercept) << slot;
        EXPECT_NE(s.blaster->action(PX_Action::Draw_2DD_Textured_Polytriangle).flag, PX_Action_Entry::Own);
    }
}

TEST(RasterBlaster, InvertedPaletteHoldsTheNearestComplement)
{
    Stack s(0, 16, 16);
    ASSERT_TRUE(s.blaster->inverted_palette_built);
    PX_Palette const palette = s.device->device_renderer_options().palette();
    for (int i = 0; i < 256; ++i) {
        PX_RGB32 const c(palette.color(i).value ^ 0xFFFFFFu);
        auto distance = [&](int j) {
            PX_RGB32 const p = palette.color(j);
            int const dr = int(p.red()) - int(c.red()), dg = int(p.green()) - int(c.green()),
                      db = int(p.blue()) - int(c.blue());
            return dr * dr + dg * dg + db * db;
        };
        int best = 0;
        for (int j = 1; j < 256; ++j)
            if (distance(j) < distance(best))
                best = j;
        EXPECT_EQ(s.blaster->inverted_palette[i], best) << i;
    }
}

}  // namespace

namespace {

// Over the real software z-buffer: the blaster writes into the colour buffer
// it publishes and shares its mask cache.
TEST(RasterBlaster, WritesIntoTheSoftwareZBuffersColourBuffer)
{
    cgtest::Soft_Stack soft(32, 32, 0);
    if (!soft.ready())
        GTEST_SKIP() << "voiddevice14 or softraster14 not built";
    soft.soft->own_option_table().find(PX_String(L"Use Mask"))->set(PX_Option_Value(true));
    ASSERT_EQ(soft.soft->establish_all(), 0);
    PX_Pointer<CRasterBlaster> blaster(new CRasterBlaster(PX_Renderer(soft.soft.get())));
    blaster->own_options.use_mask->set(PX_Option_Value(true));
    ASSERT_EQ(blaster->establish_all(), 0);
    EXPECT_EQ(blaster->color_buffer.get(), soft.buffer);
    PX_Option const* published = soft.soft->current_option_table().find(PX_String(L"Mask Cache"));
    ASSERT_NE(published, nullptr);
    ASSERT_NE(published->value().pointers(), nullptr);
    EXPECT_EQ(static_cast<void const*>(blaster->mask_cache.get()), published->value().pointers()[0]);

    soft.clear(blaster.get());
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(blaster.get()));
    std::vector<uint32_t> const pixels(4 * 3, 0xFF336699u);
    PX_DCI_Point const a{4, 10, 0}, b{7, 8, 0};
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*blaster, &r, &a, &b, 16,
                                                    reinterpret_cast<PX_RGB32 const*>(pixels.data()), 256, nullptr);
    EXPECT_EQ(soft.rgb(4, 10), 0xFF336699u);
    EXPECT_EQ(soft.rgb(7, 8), 0xFF336699u);
    EXPECT_EQ(soft.rgb(8, 8), 0u);
    EXPECT_EQ(soft.rgb(4, 11), 0u);
}

}  // namespace
