#include "bundles/Test_Font_Engine.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <thread>
#include <vector>

namespace {

class Test_Engine : public Test_Font_Engine {
public:
    Test_Engine(PX_Renderer const& r) : Test_Font_Engine(r, nullptr) {}
    Test_Engine(Test_Engine const& other) : Test_Font_Engine(other) {}
    ~Test_Engine() override { m_dirs.clear(); }
    Test_Engine* copy() const override { return new Test_Engine(*this); }
    bool font_loaded(PX_Font const&) const override { return false; }
    using Test_Font_Engine::find_font;
    ZqFontHandle* find_font(ZqFontDescriptor const& d, bool& exact) override
    {
        exact = true;
        return font(d);
    }
    void draw_2d_text(PX_Rendition const&, PX_DCI_Point const& at, char const* text, int count) override
    {
        drawn.emplace_back(at, std::string(text, static_cast<size_t>(count)));
    }
    void draw_2d_text(PX_Rendition const&, PX_DCI_Point const& at, wchar_t const*, int) override
    {
        drawn.emplace_back(at, "wide");
    }

    std::vector<std::pair<PX_DCI_Point, std::string>> drawn;
};

class Test_Device : public PX_Device_Data {
public:
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
};

ZqFontHandle* named(wchar_t const* name)
{
    auto* h = new ZqFontHandle();
    h->set_name(name);
    return h;
}

ZqFontDescriptor described(wchar_t const* name)
{
    ZqFontDescriptor d;
    d.set_name(name);
    return d;
}

struct Font_Fixture : ::testing::Test {
    void SetUp() override { ASSERT_EQ(PX_Font_Engine_Data::live_engines(), 0); }
    PX_Renderer renderer{new Test_Device()};
};

TEST_F(Font_Fixture, EnginesShareOneFontList)
{
    auto* first = new Test_Engine(renderer);
    first->add_reference();
    auto* second = new Test_Engine(renderer);
    second->add_reference();
    EXPECT_EQ(PX_Font_Engine_Data::live_engines(), 2);
    EXPECT_EQ(PX_Font_Engine_Data::m_refcount.load(), 2);
    EXPECT_EQ(first->renderer(), renderer.data());
    EXPECT_EQ(renderer->reference_count(), 3);

    EXPECT_EQ(first->add_font(named(L"Alpha")), 0);
    EXPECT_EQ(first->add_font(named(L"Beta")), 1);
    EXPECT_EQ(first->add_font(nullptr), -1);
    ZqFontHandle* const beta = second->font(described(L"Beta"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(std::wstring(beta->name()), L"Beta");
    EXPECT_EQ(second->font(described(L"Gamma")), nullptr);
    ZqFontHandle* const any = second->font(ZqFontDescriptor());
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(std::wstring(any->name()), L"Alpha");

    first->release_reference();
    EXPECT_EQ(PX_Font_Engine_Data::font_count(), 2);
    EXPECT_EQ(PX_Font_Engine_Data::m_refcount.load(), 1);
    second->release_reference();
    EXPECT_EQ(PX_Font_Engine_Data::live_engines(), 0);
    EXPECT_EQ(PX_Font_Engine_Data::m_refcount.load(), 0);
    EXPECT_EQ(PX_Font_Engine_Data::font_count(), 0);
    EXPECT_EQ(renderer->reference_count(), 1);

    PX_Pointer<Test_Engine> third(new Test_Engine(renderer));
    EXPECT_EQ(third->add_font(named(L"Delta")), 0);
}

TEST_F(Font_Fixture, CopiesCountAndShare)
{
    PX_Pointer<Test_Engine> engine(new Test_Engine(renderer));
    engine->options().add(PX_Option(PX_String(L"Native Rasterization"), PX_Option_Enum::Global, false));
    PX_Pointer<Test_Engine> copy(engine->copy());
    EXPECT_EQ(PX_Font_Engine_Data::live_engines(), 2);
    EXPECT_EQ(copy->renderer(), engine->renderer());
    EXPECT_NE(copy->options().find(PX_String(L"Native Rasterization")), nullptr);
    EXPECT_NE(&copy->options(), &engine->options());
    copy->set_renderer(nullptr);
    EXPECT_EQ(copy->renderer(), nullptr);
    copy->set_renderer(renderer);
    EXPECT_EQ(copy->renderer(), renderer.data());
    EXPECT_EQ(engine->establish(), 0);
}

TEST_F(Font_Fixture, FolderIteration)
{
    PX_Pointer<Test_Engine> engine(new Test_Engine(renderer));
    void* cursor = nullptr;
    EXPECT_EQ(engine->first_dir(cursor), nullptr);
    EXPECT_EQ(engine->next_dir(cursor), nullptr);
    wchar_t a[] = L"/fonts/a", b[] = L"/fonts/b";
    engine->add_dir(a);
    engine->add_dir(b);
    PX_Directory* const first = engine->first_dir(cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first->pathname()), L"/fonts/a");
    EXPECT_EQ(engine->dir(cursor), first);
    void* other = nullptr;
    EXPECT_EQ(engine->first_dir(other), first);  // an independent walk
    PX_Directory* const second = engine->next_dir(cursor);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::wstring(second->pathname()), L"/fonts/b");
    EXPECT_EQ(engine->next_dir(cursor), nullptr);
    EXPECT_EQ(engine->next_dir(cursor), nullptr);
    EXPECT_EQ(engine->dir(other), first);
}

TEST_F(Font_Fixture, ClippedAnchorDrawsNothing)
{
    PX_Pointer<Test_Engine> engine(new Test_Engine(renderer));
    PX_Rendition rendition(renderer.data());
    engine->draw_3d_text(rendition, PX_Point{0, 0, -1000}, "abc", 3);
    engine->draw_3d_text(rendition, PX_Point{0, 0, -1000}, L"abc", 3);
    EXPECT_TRUE(engine->drawn.empty());
}

TEST(FontEngineRounding, Table)
{
    struct Case {
        float v;
        int32_t expected;
    } const cases[] = {{-2.5f, -2}, {-2.4999f, -2}, {2.5f, 3}, {0.0f, 0}, {-0.6f, -1}, {1e12f, 2147483520}, {NAN, 0}};
    for (auto const& c : cases)
        EXPECT_EQ(PV_Round_Text_Coordinate(c.v), c.expected) << c.v;
}

// Engines are made, asked for fonts and destroyed from several threads at once.
TEST_F(Font_Fixture, SeveralThreads)
{
    PX_Pointer<Test_Engine> keeper(new Test_Engine(renderer));
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                PX_Pointer<Test_Engine> engine(new Test_Engine(renderer));
                engine->add_font(named(t % 2 == 0 ? L"Even" : L"Odd"));
                (void)engine->font(described(L"Even"));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(PX_Font_Engine_Data::live_engines(), 1);
    EXPECT_EQ(PX_Font_Engine_Data::font_count(), 300);
    keeper.release();
    EXPECT_EQ(PX_Font_Engine_Data::font_count(), 0);
}

}  // namespace
