#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"
#include "pexal/szb_render_stack.h"

#include "testing/Paths.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The stand-in device and font engine, copied under the names the stack loads
// into a folder that lives as long as the process; the loader searches it after
// the Frameworks folder, where it finds the real softraster14.bundle. Returns
// false when a bundle is missing.
bool prepare_bundles()
{
    static cgtest::TempDir folder;
    static bool const ready = [] {
        struct Copy {
            char const* from;
            wchar_t const* to;
        } const copies[] = {{"test_void_device.bundle", szb_render_stack_loader::Device_Bundle},
                            {"test_glyph_kit.bundle", szb_render_stack_loader::Font_Engine_Bundle}};
        for (auto const& c : copies) {
            std::error_code error;
            fs::copy_file(cgtest::libDir() / c.from, folder.path() / fs::path(std::wstring(c.to)),
                          fs::copy_options::overwrite_existing, error);
            if (error)
                return false;
        }
        szb_render_stack_loader::set_search_path(folder.path().wstring().c_str());
        return true;
    }();
    return ready;
}

// Whether the stack loads the stand-in font engine: the loader looks in the
// Frameworks folder (the build's library folder) first, where the real
// glyphkit14.bundle shadows the copy once it is built.
bool stand_in_font_engine()
{
    return !fs::exists(cgtest::libDir() / fs::path(std::wstring(szb_render_stack_loader::Font_Engine_Bundle)));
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

TEST(RenderStack, MissingBundlesLeaveTheStackIncomplete)
{
    if (szb_render_stack_loader::g_loader != nullptr)
        GTEST_SKIP() << "the bundles were loaded earlier in this process";
    bool all_built = true;
    for (wchar_t const* name : {szb_render_stack_loader::Device_Bundle, szb_render_stack_loader::Renderer_Bundle,
                                szb_render_stack_loader::Font_Engine_Bundle})
        all_built = all_built && fs::exists(cgtest::libDir() / fs::path(std::wstring(name)));
    if (all_built)
        GTEST_SKIP() << "every bundle the stack loads is built in the library folder";
    szb_render_stack stack;
    EXPECT_FALSE(stack.complete());
    EXPECT_EQ(stack.device(), nullptr);
    PX_Int_XY origin{0, 0}, size{16, 16};
    EXPECT_EQ(stack.configure(origin, size), -1);
    EXPECT_EQ(stack.image(), nullptr);
}

TEST(RenderStack, BuildsFromTheBundlesAndSetsItsOptions)
{
    ASSERT_TRUE(prepare_bundles());
    szb_render_stack first;
    ASSERT_TRUE(first.complete());
    EXPECT_EQ(first.renderer()->below(), first.device());
    EXPECT_EQ(first.font_engine()->renderer(), first.renderer());
    EXPECT_TRUE(option_is(first.renderer()->own_option_table(), L"Alpha Blending", true));
    EXPECT_TRUE(option_is(first.renderer()->own_option_table(), L"Use Mask", true));
    if (stand_in_font_engine()) {
        EXPECT_TRUE(option_is(first.font_engine()->options(), L"Native Rasterization", true));
    }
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
    ASSERT_TRUE(prepare_bundles());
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

TEST(RenderStack, FontEngineDrawsIntoTheImage)
{
    ASSERT_TRUE(prepare_bundles());
    if (!stand_in_font_engine())
        GTEST_SKIP() << "the real glyphkit14.bundle shadows the stand-in engine";
    szb_render_stack stack;
    ASSERT_TRUE(stack.complete());
    PX_Int_XY origin{0, 0}, size{32, 16};
    ASSERT_EQ(stack.configure(origin, size), 0);
    PX_Rendition rendition(stack.renderer());
    rendition.set_front_color(PX_RGB32(0xFFFF0000u));
    // The stand-in engine draws each glyph as the triangle (x, 3), (x + 2, 3),
    // (x, 7): spans of 2, 2, 1 and 1 pixels on rows 3 to 6.
    stack.font_engine()->draw_2d_text(rendition, PX_DCI_Point{2, 3, 0}, "ab", 2);
    EXPECT_EQ(pixel(stack.image(), 2, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(stack.image(), 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(stack.image(), 6, 6), 0xFFFF0000u);
    EXPECT_EQ(pixel(stack.image(), 4, 3), 0u);
    EXPECT_EQ(pixel(stack.image(), 2, 7), 0u);
    EXPECT_EQ(painted(stack.image()), 12);
}

TEST(RenderStack, EstablishFailureIsReportedAsFailure)
{
    ASSERT_TRUE(prepare_bundles());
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
    ASSERT_TRUE(prepare_bundles());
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
