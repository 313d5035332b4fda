// Image actions and pixel-format conversions: hand-over rules, packing and
// range adaptation, complex-clip runs, dithered conversions and alpha runs.
#include "DCTestSupport.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shared_Image.h"

#include <gtest/gtest.h>

#include <random>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

namespace {

constexpr int RGB = PX_Action::Draw_DCI_RGB32_Image;
constexpr int GRAY = PX_Action::Draw_DCI_Gray8_Image;
constexpr int BIT = PX_Action::Draw_DCI_Bitonal_Image;
constexpr int CMYK = PX_Action::Draw_DCI_CMYK32_Image;
constexpr int IDX = PX_Action::Draw_DCI_Index8_Image;

PX_Pointer<Recording_Renderer> device(int system, std::initializer_list<int> slots = {RGB, GRAY, BIT, CMYK, IDX})
{
    return Recording_Renderer::make(200, 200, slots, system);
}

int k_of(int x, int y) { return (SHARED.dither_thresholds[(y & 7) * 8 + (x & 7)] - 512) / 1024; }

TEST(DCImage, OwnFormatIsAdaptedOnlyWhenNeeded)
{
    auto rec = device(1);
    PX_Rendition r(rec.get());
    PX_RGB32 const px[2] = {PX_RGB32(0x11223344u), PX_RGB32(0x55667788u)};
    PX_DCI_Point const s{5, 5, 0}, e{6, 5, 0};
    PX_Packing const native, swapped(0x00010203);
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 8, px, 256, &native);
    EXPECT_TRUE(rec->calls.empty());
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 8, px, 256, &swapped);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].packing, 0x02010003);
    // Red at byte 0 and blue at byte 2 in the given packing: bytes 0 and 2 exchanged.
    EXPECT_EQ(dctest::pixels_of(rec->calls[0])[0], PX_RGB32(0x11443322u));
    // Channel range 2 into 256 levels: 1 becomes 255 and 0 stays 0 at every threshold.
    rec->calls.clear();
    PX_RGB32 const two[8] = {PX_RGB32(0x01000100u), PX_RGB32(0x00010001u), PX_RGB32(0x01000100u),
                             PX_RGB32(0x00010001u), PX_RGB32(0x01000100u), PX_RGB32(0x00010001u),
                             PX_RGB32(0x01000100u), PX_RGB32(0x00010001u)};
    PX_DCI_Point const s8{0, 9, 0}, e8{7, 9, 0};
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s8, &e8, 32, two, 2, &native);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].numbers[1], 256);
    auto const out = dctest::pixels_of(rec->calls[0]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], i % 2 ? PX_RGB32(0x00FF00FFu) : PX_RGB32(0xFF00FF00u)) << i;
}

TEST(DCImage, ComplexClipCutsRowsIntoRuns)
{
    auto rec = device(1, {RGB});
    rec->set_pass_on(true);
    PX_Rendition r(rec.get());
    int const lengths[2] = {4, 4};
    PX_Point const region[8] = {{-10, -10, 0}, {100, -10, 0}, {100, 100, 0}, {-10, 100, 0},
                                {3.4f, 0.5f, 0}, {6.6f, 0.5f, 0}, {6.6f, 1.5f, 0}, {3.4f, 1.5f, 0}};
    r.set_complex_clip(PX_Contour_Set(2, lengths, region, true));
    std::vector<PX_RGB32> px(30, PX_RGB32(0xFF123456u));
    PX_DCI_Point const s{0, 2, 0}, e{9, 0, 0};
    PX_Packing const native;
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 40, px.data(), 256, &native);
    ASSERT_EQ(rec->calls.size(), 4u);
    auto const& a = rec->calls[0];
    EXPECT_EQ(a.points[0], (PX_Point_D{0, 2, 0}));
    EXPECT_EQ(a.points[1], (PX_Point_D{9, 2, 0}));
    EXPECT_EQ(rec->calls[1].points[1].x, 3);
    EXPECT_EQ(rec->calls[2].points[0].x, 7);
    EXPECT_EQ(rec->calls[3].points[1].x, 9);
    EXPECT_TRUE(rec->calls[2].rendition->transform().complex_clip.empty());
}

TEST(DCImage, SharedImagesReachTheRowActionOfTheirFormat)
{
    auto rec = device(1, {RGB, PX_Action::Draw_DCI_Image});
    rec->set_pass_on(true);
    PX_Rendition r(rec.get());
    std::vector<PX_RGB32> px(16, PX_RGB32(0xFF0000FFu));
    PX_Shared_Image const image(8, 2, PX_Image_Format(PX_IMAGE_RGB32), 4, px.data(), false);
    PX_Point const at{10.4f, 20.6f, 0.5f};
    PV_Standard_Draw_DC_Image(rec.get(), &r, &at, &image);
    auto rows = rec->calls_of(RGB);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->points[0], (PX_Point_D{10, 21, 1}));
    EXPECT_EQ(rows[0]->points[1], (PX_Point_D{17, 20, 1}));
    rec->calls.clear();
    std::vector<unsigned char> block(64, 1);
    for (int format : {7, 8, 9}) {
        PX_Shared_Image other(8, 2, PX_Image_Format(format), 4, block.data(), false);
        PX_DCI_Point const p{0, 10, 0};
        PV_Standard_Draw_DCI_Image(rec.get(), &r, &p, &other);
    }
    EXPECT_TRUE(rec->calls_of(RGB).empty());
}

TEST(DCImage, BitonalFormatsAreReversedAndCmykGoesOnlyToCmykDevices)
{
    auto rec = device(2, {BIT});
    PX_Rendition r(rec.get());
    unsigned char const bits[2] = {0x01, 0x02};
    PX_DCI_Point const s{0, 0, 0}, e{9, 0, 0};
    PX_Bitonal_Format const msb(1);
    PV_Standard_Draw_DCI_Bitonal_Image(rec.get(), &r, &s, &e, 2, bits, &msb);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].bytes, (std::vector<uint8_t>{0x80, 0x40}));
    for (int system : {0, 1, 2, 3, 4}) {
        auto cm = device(system, {CMYK});
        PX_Rendition rc(cm.get());
        PX_CMYK32 const c[1] = {{1, 2, 3, 4}};
        PX_Point const a{1, 1, 0};
        PV_Standard_Draw_DC_CMYK32_Image(cm.get(), &rc, &a, &a, 4, c, 256);
        EXPECT_EQ(cm->calls.size(), system == 4 ? 1u : 0u) << system;
    }
}

TEST(DCImage, ConversionsToGrayBitonalAndCmyk)
{
    PX_DCI_Point const s{0, 7, 0}, e{7, 0, 0};
    PX_Packing const native;
    std::vector<PX_RGB32> white(64, PX_RGB32(255, 255, 255)), black(64, PX_RGB32(0, 0, 0)),
        mid(64, PX_RGB32(128, 128, 128)), red(64, PX_RGB32(255, 0, 0));
    {
        auto rec = device(3);
        PX_Rendition r(rec.get());
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 32, white.data(), 256, &native);
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 32, black.data(), 256, &native);
        ASSERT_EQ(rec->calls.size(), 2u);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(rec->calls[0].bytes[i], 255);
            EXPECT_EQ(rec->calls[1].bytes[i], 0);
        }
    }
    {
        auto rec = device(2);
        PX_Rendition r(rec.get());
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 32, mid.data(), 256, &native);
        ASSERT_EQ(rec->calls.size(), 1u);
        auto const& c = rec->calls[0];
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ((c.bytes[j] >> (i % 8)) & 1, k_of(i, 7 - j) >= 32 ? 1 : 0) << i << "," << j;
    }
    struct Case {
        std::vector<PX_RGB32> const* image;
        int res;
        PX_CMYK32 expect;
    } const cases[] = {{&red, 256, {0, 255, 255, 0}},
                       {&white, 256, {0, 0, 0, 0}},
                       {&black, 256, {0, 0, 0, 255}},
                       {&black, -256, {255, 255, 255, 0}}};
    for (Case const& c : cases) {
        auto rec = device(4);
        rec->current_renderer_options().set_color_resolution(c.res);
        PX_Rendition r(rec.get());
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 32, c.image->data(), 256, &native);
        ASSERT_EQ(rec->calls.size(), 1u);
        for (int i = 0; i < 64; ++i) {
            PX_CMYK32 const got{rec->calls[0].bytes[4 * i], rec->calls[0].bytes[4 * i + 1],
                                rec->calls[0].bytes[4 * i + 2], rec->calls[0].bytes[4 * i + 3]};
            ASSERT_EQ(got, c.expect) << c.res << " pixel " << i;
        }
    }
}

TEST(DCImage, GrayToCmykTreatsGrayAsBrightness)
{
    auto rec = device(4);
    PX_Rendition r(rec.get());
    unsigned char const g[2] = {255, 0};
    PX_DCI_Point const s{0, 0, 0}, e{1, 0, 0};
    PV_Standard_Draw_DCI_Gray8_Image(rec.get(), &r, &s, &e, 2, g, 256);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(DCImage, BitonalOutputBytesAndRowSizes)
{
    std::vector<PX_RGB32> white(30, PX_RGB32(255, 255, 255));
    PX_Packing const native;
    struct Case {
        int format;
        uint8_t b0, b1;
    } const cases[] = {{0, 0xFF, 0x03}, {1, 0xFF, 0xC0}, {2, 0x00, 0xFC}};
    for (Case const& c : cases) {
        auto rec = device(2);
        rec->current_renderer_options().set_bitonal_format(c.format);
        PX_Rendition r(rec.get());
        PX_DCI_Point const s{0, 0, 0}, e{9, 0, 0};
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 40, white.data(), 256, &native);
        ASSERT_EQ(rec->calls.size(), 1u);
        EXPECT_EQ(rec->calls[0].numbers[0], 2);  // row bytes of one row
        EXPECT_EQ(rec->calls[0].bytes, (std::vector<uint8_t>{c.b0, c.b1})) << c.format;
        PX_DCI_Point const s3{0, 2, 0};
        PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s3, &e, 40, white.data(), 256, &native);
        EXPECT_EQ(rec->calls[1].numbers[0], 4);
    }
}

TEST(DCImage, AlphaBlendingRunsAndBlocks)
{
    auto rec = device(3);
    rec->current_renderer_options().set_alpha_blending(true);
    PX_Rendition r(rec.get());
    PX_Packing const native;
    PX_RGB32 const row[4] = {PX_RGB32(10, 10, 10, 255), PX_RGB32(10, 10, 10, 0), PX_RGB32(10, 10, 10, 255),
                             PX_RGB32(10, 10, 10, 255)};
    PX_DCI_Point const s{0, 0, 0}, e{3, 0, 0};
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 16, row, 256, &native);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].points[0].x, 0);
    EXPECT_EQ(rec->calls[0].points[1].x, 0);
    EXPECT_EQ(rec->calls[1].points[0].x, 2);
    EXPECT_EQ(rec->calls[1].points[1].x, 3);
    rec->calls.clear();
    std::vector<PX_RGB32> opaque(20, PX_RGB32(1, 2, 3, 200));
    PX_DCI_Point const s5{0, 4, 0};
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s5, &e, 16, opaque.data(), 256, &native);
    EXPECT_EQ(rec->calls.size(), 1u);
}

TEST(DCImage, IndexDevicesWithoutACubeReceiveNothingFromRgb)
{
    auto rec = device(0);
    PX_Rendition r(rec.get());
    PX_Packing const native;
    PX_RGB32 const px[2] = {PX_RGB32(1, 2, 3), PX_RGB32(4, 5, 6)};
    unsigned char const g[2] = {1, 2};
    PX_DCI_Point const s{0, 0, 0}, e{1, 0, 0};
    PV_Standard_Draw_DCI_RGB32_Image(rec.get(), &r, &s, &e, 8, px, 256, &native);
    PV_Standard_Draw_DCI_Gray8_Image(rec.get(), &r, &s, &e, 2, g, 256);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(DCImage, PartlyHiddenBitonalRowsReadTheImagesOwnBytes)
{
    auto canvas = Canvas_Device::make(40, 10, Canvas_Device::Direct);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{13, 39, 0, 9});
    // 16 pixels from column 10: bits 3.. of the first byte are visible.
    unsigned char const bits[2] = {0xF0, 0x0F};  // light on columns 14..21, least significant bit first
    PX_DCI_Point const s{10, 5, 0}, e{25, 5, 0};
    PX_Bitonal_Format const f(0);
    PV_Standard_Draw_DCI_Bitonal_Image(canvas.get(), &r, &s, &e, 2, bits, &f);
    EXPECT_TRUE(canvas->clean());
    EXPECT_EQ(canvas->rgb(13, 5), PX_RGB32(0xFF000000u));
    for (int x = 14; x <= 21; ++x)
        EXPECT_EQ(canvas->rgb(x, 5), PX_RGB32(0xFFFFFFFFu)) << x;
    EXPECT_EQ(canvas->rgb(22, 5), PX_RGB32(0xFF000000u));
}

TEST(DCImage, HostileImagesStayInsideTheClip)
{
    std::mt19937 rng(5);
    std::vector<unsigned char> pool(1 << 16);
    for (auto& b : pool)
        b = uint8_t(rng());
    for (int system = 0; system <= 5; ++system) {
        auto canvas = Canvas_Device::make(64, 48, system);
        PX_Rendition r(canvas.get());
        r.set_hard_clip(PX_Int_Rectangle{4, 60, 3, 44});
        for (int it = 0; it < 60; ++it) {
            int const w = 1 + int(rng() % 40), h = 1 + int(rng() % 20);
            int const format = int(rng() % 10);
            PX_Shared_Image image(w, h, PX_Image_Format(format), int(rng() % 9), pool.data(), false);
            PX_DCI_Point const at{int32_t(rng() % 100) - 30, int32_t(rng() % 80) - 10, 0};
            PV_Standard_Draw_DCI_Image(canvas.get(), &r, &at, &image);
            PX_Point const fat{float(at.x) + 0.3f, float(at.y), 0};
            PV_Standard_Draw_DC_Image(canvas.get(), &r, &fat, &image);
            PX_DCI_Point const s{at.x, at.y, 0}, e{at.x + w - 1, at.y - h + 1, 0};
            int const range = int(rng() % 4);  // ranges 0 .. 3
            PX_Packing const pk{int32_t(rng())};
            PV_Standard_Draw_DCI_RGB32_Image(canvas.get(), &r, &s, &e, w * 4,
                                             reinterpret_cast<PX_RGB32 const*>(pool.data()), range, &pk);
            PV_Standard_Draw_DCI_Gray8_Image(canvas.get(), &r, &s, &e, w, pool.data(), range);
            PX_Bitonal_Format const bf(int32_t(rng() % 4));
            PV_Standard_Draw_DCI_Bitonal_Image(canvas.get(), &r, &s, &e, (w + 7) / 8, pool.data(), &bf);
            PV_Standard_Draw_DCI_Index8_Image(canvas.get(), &r, &s, &e, w, pool.data());
        }
        EXPECT_TRUE(canvas->clean()) << system << ": " << canvas->violations()[0];
    }
}

}  // namespace
