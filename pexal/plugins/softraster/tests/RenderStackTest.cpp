#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"
#include "pexal/szb_render_stack.h"

#include "pal/IFontProvider.h"
#include "pexal/ZqFontHandle.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"
#include "testing/Test_Fonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

wchar_t const* const All_Bundles[] = {szb_render_stack_loader::Device_Bundle,
                                     szb_render_stack_loader::Renderer_Bundle,
                                     szb_render_stack_loader::Font_Engine_Bundle};

// Copies the named bundles from the library folder into the folder.
void copy_bundles(fs::path const& folder, std::vector<wchar_t const*> const& names)
{
    for (wchar_t const* name : names)
        fs::copy_file(cgtest::libDir() / fs::path(std::wstring(name)), folder / fs::path(std::wstring(name)),
                      fs::copy_options::overwrite_existing);
}

// The fontconfig provider over the tests' own fonts.
Morvane::Plandra::PAL::FontconfigFontProvider const& test_font_provider()
{
    static Morvane::Plandra::PAL::FontconfigFontProvider const* const provider = [] {
        cgtest::use_test_fonts();
        return new Morvane::Plandra::PAL::FontconfigFontProvider();
    }();
    return *provider;
}

// Pixel (x, y) of the image, row 0 at the bottom (device y).
uint32_t pixel(PX_Image_Data const* image, int x, int y)
{
    uint32_t value = 0;
    std::memcpy(&value, image->rows_bottom_up[y] + 4 * x, 4);
    return value;
}

int painted(PX_Image_Data const* image)
{
    int n = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            n += pixel(image, x, y) != 0;
    return n;
}

bool option_is(PX_Option_Table const& table, wchar_t const* name, bool value)
{
    PX_Option const* const option = table.find(PX_String(name));
    return option != nullptr && option->is_set() && option->value().count() == 1 &&
           option->value().booleans() != nullptr && option->value().booleans()[0] == value;
}

// A loader bound to a folder takes only the bundles lying there: with any of
// the three missing the stack stays incomplete and cannot be configured; with
// all three copied there it is complete.
TEST(RenderStack, MissingBundlesLeaveTheStackIncomplete)
{
    struct Case {
        char const* what;
        std::vector<wchar_t const*> present;
    } const cases[] = {
        {"empty folder", {}},
        {"renderer only", {szb_render_stack_loader::Renderer_Bundle}},
        {"no font engine", {szb_render_stack_loader::Device_Bundle, szb_render_stack_loader::Renderer_Bundle}},
        {"no device", {szb_render_stack_loader::Renderer_Bundle, szb_render_stack_loader::Font_Engine_Bundle}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        cgtest::TempDir folder;
        copy_bundles(folder.path(), c.present);
        szb_render_stack_loader loader(folder.path().wstring().c_str());
        szb_render_stack stack(loader, nullptr);
        EXPECT_FALSE(stack.complete());
        EXPECT_EQ(stack.font_engine(), nullptr);
        PX_Int_XY origin{0, 0}, size{16, 16};
        EXPECT_EQ(stack.configure(origin, size), -1);
        EXPECT_EQ(stack.image(), nullptr);
    }

    cgtest::TempDir folder;
    copy_bundles(folder.path(), {std::begin(All_Bundles), std::end(All_Bundles)});
    szb_render_stack_loader loader(folder.path().wstring().c_str());
    szb_render_stack stack(loader, nullptr);
    EXPECT_TRUE(stack.complete());
    PX_Int_XY origin{0, 0}, size{16, 16};
    EXPECT_EQ(stack.configure(origin, size), 0);
}

TEST(RenderStack, BuildsFromTheBundlesAndSetsItsOptions)
{
    szb_render_stack first;
    ASSERT_TRUE(first.complete());
    EXPECT_EQ(first.renderer()->below(), first.device());
    EXPECT_EQ(first.font_engine()->renderer(), first.renderer());
    EXPECT_TRUE(option_is(first.renderer()->own_option_table(), L"Alpha Blending", true));
    EXPECT_TRUE(option_is(first.renderer()->own_option_table(), L"Use Mask", true));
    // The stack sets "Native Rasterization" only on engines that have it; the
    // FreeType engine has none, and the stack must not add one.
    EXPECT_EQ(first.font_engine()->options().find(PX_String(L"Native Rasterization")), nullptr);
    EXPECT_EQ(first.font_provider(), nullptr);

    szb_render_stack second;
    ASSERT_TRUE(second.complete());
    EXPECT_NE(second.device(), first.device());
    EXPECT_NE(second.renderer(), first.renderer());
    EXPECT_NE(second.font_engine(), first.font_engine());
    EXPECT_NE(szb_render_stack_loader::g_loader, nullptr);
}

TEST(RenderStack, ConfigureSizes)
{
    szb_render_stack stack;
    ASSERT_TRUE(stack.complete());
    struct Case {
        PX_Int_XY size;
        int result;
    } const cases[] = {{{0, 10}, -1}, {{10, 0}, -1}, {{-3, -3}, -1}};
    PX_Int_XY origin{0, 0};
    for (auto c : cases) {
        EXPECT_EQ(stack.configure(origin, c.size), c.result) << c.size.x << " x " << c.size.y;
        EXPECT_EQ(stack.image(), nullptr);
    }

    PX_Int_XY size{20, 10};
    ASSERT_EQ(stack.configure(origin, size), 0);
    PX_Image_Data* const image = stack.image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(stack.shared_image().data(), image);
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 10);
    EXPECT_EQ(static_cast<int32_t>(image->format), PX_IMAGE_RGB32);
    EXPECT_EQ(stack.renderer()->current_renderer_options().window_size(), size);

    // Drawing through the renderer's table reaches the image.
    PX_Rendition rendition(stack.renderer());
    rendition.set_front_color(PX_RGB32(0xFF00FF00u));
    PX_DCI_Point const line[2] = {{0, 2, 0}, {19, 2, 0}};
    PV_Call_Action<PX_Action::Draw_DCI_Polyline>(*stack.renderer(), &rendition, 2, line);
    EXPECT_EQ(pixel(image, 5, 2), 0xFF00FF00u);
    EXPECT_EQ(painted(image), 20);

    // The same size again: the same image, cleared.
    ASSERT_EQ(stack.configure(origin, size), 0);
    EXPECT_EQ(stack.image(), image);
    EXPECT_EQ(painted(image), 0);

    PX_Int_XY larger{30, 12};
    ASSERT_EQ(stack.configure(origin, larger), 0);
    EXPECT_EQ(stack.image()->width, 30);
}

// Text drawn through the real font engine paints pixels of the text colour
// inside the image, around the anchor, and nothing left of or below it.
TEST(RenderStack, FontEngineDrawsIntoTheImage)
{
    szb_render_stack stack(&test_font_provider());
    ASSERT_TRUE(stack.complete());
    PX_Int_XY origin{0, 0}, size{48, 24};
    ASSERT_EQ(stack.configure(origin, size), 0);
    ZqFontDescriptor descriptor;
    descriptor.set_name(L"DejaVu Sans");
    ZqFontHandle* const font = stack.font_engine()->find_font(descriptor);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(stack.font_engine()->load_font(font));
    PX_Rendition rendition(stack.renderer());
    rendition.writeable_text()->font = font;
    rendition.set_text_scale(14.0f);
    rendition.set_front_color(PX_RGB32(0xFFFF0000u));
    stack.font_engine()->draw_2d_text(rendition, PX_DCI_Point{4, 6, 0}, "Hi", 2);

    PX_Image_Data const* const image = stack.image();
    int red = 0, other = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            uint32_t const p = pixel(image, x, y);
            if (p == 0)
                continue;
            // Glyph coverage blends the red text over the black image.
            ((p & 0x0000FFFFu) == 0 && (p & 0x00FF0000u) != 0 && x >= 4 && y >= 6 ? red : other) += 1;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);
}

TEST(RenderStack, EstablishFailureIsReportedAsFailure)
{
    szb_render_stack stack;
    ASSERT_TRUE(stack.complete());
    // The software z-buffer refuses windows wider than its walks can address:
    // the failure must reach the caller, and a later valid window still works.
    PX_Int_XY origin{0, 0}, wide{40000, 2}, size{8, 8};
    EXPECT_NE(stack.configure(origin, wide), 0);
    EXPECT_EQ(stack.configure(origin, size), 0);
}

// Stacks are built, configured and drawn into from several threads at once.
TEST(RenderStack, SeveralThreadsBuildStacks)
{
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 5; ++i) {
                szb_render_stack stack;
                if (!stack.complete())
                    return;
                PX_Int_XY origin{0, 0}, size{8 + t, 8 + i};
                if (stack.configure(origin, size) != 0)
                    return;
                PX_Rendition rendition(stack.renderer());
                PX_DCI_Point const triangle[3] = {{1, 1, 0}, {3, 1, 0}, {1, 3, 0}};
                PV_Call_Action<PX_Action::Draw_DCI_Polytriangle>(*stack.renderer(), &rendition, 3, triangle);
                if (painted(stack.image()) == 3)
                    ++good;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 30);
}

}  // namespace
