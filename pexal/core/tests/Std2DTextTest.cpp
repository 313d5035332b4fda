// Text at integer screen points goes to the font engine named by the
// rendition's font, drawn through the calling renderer, which the engine
// holds only for the length of the call.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Rendition.h"
#include "testing/Recording_Renderer.h"

using cgtest::Recording_Renderer;

namespace {

struct Drawn_Text {
    PX_Renderer_Data* renderer = nullptr;  // the engine's renderer while it drew
    PX_Rendition const* rendition = nullptr;
    PX_DCI_Point at{};
    std::wstring text;
    int count = 0;
    bool wide = false;
};

// An engine that logs what it is asked to draw and, when told to, throws
// after logging.
class Logging_Engine : public PX_Font_Engine_Data {
public:
    explicit Logging_Engine(PX_Renderer const& r) : PX_Font_Engine_Data(r, nullptr) {}
    Logging_Engine(Logging_Engine const& other) : PX_Font_Engine_Data(other) {}
    Logging_Engine* copy() const override { return new Logging_Engine(*this); }
    bool load_font(ZqFontHandle*) override { return true; }
    bool font_loaded(PX_Font const&) const override { return false; }
    bool unload_font(ZqFontHandle*) override { return true; }
    ZqFontHandle* find_font(ZqFontDescriptor const& d) override { return font(d); }
    ZqFontHandle* find_font(ZqFontDescriptor const& d, bool& exact) override
    {
        exact = true;
        return font(d);
    }
    PX_PtrList<PX_Directory> const& dir_list() const override { return m_dirs; }
    PX_PtrList<PX_Directory>& dir_list() override { return m_dirs; }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, char const* text, int count) override
    {
        size_t const n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
        log(r, at, std::wstring(text, text + n), count, false);
    }
    void draw_2d_text(PX_Rendition const& r, PX_DCI_Point const& at, wchar_t const* text, int count) override
    {
        size_t const n = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
        log(r, at, std::wstring(text, n), count, true);
    }
    PX_Contour_Set get_char_outline(PX_Rendition const&, wchar_t, PX_Glyph_Metrics*) override { return {}; }
    bool get_font_design_metrics(PX_Rendition const&, PX_Font_Metrics*) override { return false; }
    bool get_font_metrics(PX_Rendition const&, PX_Font_Metrics*) override { return false; }
    bool get_character_placement(PX_Rendition const&, unsigned short const*, int, float*) override { return false; }
    bool get_character_widths(PX_Rendition const&, unsigned short, unsigned short, float*) override { return false; }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, wchar_t const*, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, char const*, int, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    bool get_text_extent(PX_Rendition const&, PX_DCI_Point const&, wchar_t const*, int, PX_Point*, bool,
                         PX_Extent_Metrics*) override
    {
        return false;
    }
    int find_glyph(PX_Rendition const&, unsigned short) override { return 0; }

    std::vector<Drawn_Text> drawn;
    bool throw_on_draw = false;

private:
    void log(PX_Rendition const& r, PX_DCI_Point const& at, std::wstring text, int count, bool wide)
    {
        drawn.push_back(Drawn_Text{renderer(), &r, at, std::move(text), count, wide});
        if (throw_on_draw)
            throw std::runtime_error("glyph cache exhausted");
    }

    PX_PtrList<PX_Directory> m_dirs{true};
};

// An engine bound to its own device ("home"), a second device that calls the
// text actions, and a rendition of the caller whose font names the engine.
struct Std2DIText_Fixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(PX_Font_Engine_Data::live_engines(), 1);
        font.set_font_engine(engine.get());
        rendition.writeable_text()->font = &font;
        home_count = home->reference_count();
        caller_count = caller->reference_count();
    }

    void expect_engine_back_home() const
    {
        EXPECT_EQ(engine->renderer(), home.get());
        EXPECT_EQ(home->reference_count(), home_count);
        EXPECT_EQ(caller->reference_count(), caller_count);
    }

    PX_Pointer<Recording_Renderer> home = Recording_Renderer::make(64, 64, {});
    PX_Pointer<Recording_Renderer> caller = Recording_Renderer::make(200, 100, {});
    PX_Pointer<Logging_Engine> engine{new Logging_Engine(PX_Renderer(home.get()))};
    PX_Font font;
    PX_Rendition rendition{caller.get()};
    int home_count = 0;
    int caller_count = 0;
};

struct Text_Case {
    bool wide;
    char const* narrow;
    wchar_t const* wide_text;
    int count;
    std::wstring expected;
};

TEST_F(Std2DIText_Fixture, EngineDrawsThroughTheCallerAndGetsItsRendererBack)
{
    Text_Case const cases[] = {
        {false, "abcdef", nullptr, 3, L"abc"}, {false, "hello", nullptr, -1, L"hello"},
        {false, "xyz", nullptr, 0, L""},       {true, nullptr, L"\u03b1\u03b2\u03b3\u03b4", 2, L"\u03b1\u03b2"},
        {true, nullptr, L"wide", -1, L"wide"}, {true, nullptr, L"q", 0, L""},
    };
    PX_DCI_Point const at{7, -4, 2};
    for (Text_Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wide ? "wide " : "narrow ") << c.count);
        engine->drawn.clear();
        if (c.wide)
            PV_Standard_Draw_2DI_Text_Wide(caller.get(), &rendition, &at, c.wide_text, c.count);
        else
            PV_Standard_Draw_2DI_Text(caller.get(), &rendition, &at, c.narrow, c.count);
        ASSERT_EQ(engine->drawn.size(), 1u);
        Drawn_Text const& d = engine->drawn[0];
        EXPECT_EQ(d.renderer, caller.get());
        EXPECT_EQ(d.rendition, &rendition);
        EXPECT_EQ(d.at.x, 7);
        EXPECT_EQ(d.at.y, -4);
        EXPECT_EQ(d.at.z, 2);
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.text, c.expected);
        EXPECT_EQ(d.wide, c.wide);
        expect_engine_back_home();
    }
}

TEST_F(Std2DIText_Fixture, FontWithoutEngineDrawsNothing)
{
    ZqFontHandle plain;
    PX_Font unnamed;
    struct {
        char const* name;
        ZqFontHandle* font;
    } const cases[] = {{"no font", nullptr}, {"plain handle", &plain}, {"font naming no engine", &unnamed}};
    PX_DCI_Point const at{1, 1, 0};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        rendition.writeable_text()->font = c.font;
        PV_Standard_Draw_2DI_Text(caller.get(), &rendition, &at, "abc", 3);
        PV_Standard_Draw_2DI_Text_Wide(caller.get(), &rendition, &at, L"abc", -1);
        EXPECT_TRUE(engine->drawn.empty());
        expect_engine_back_home();
    }
}

TEST_F(Std2DIText_Fixture, ThrowingEngineGetsItsRendererBack)
{
    engine->throw_on_draw = true;
    PX_DCI_Point const at{3, 4, 0};
    EXPECT_THROW(PV_Standard_Draw_2DI_Text(caller.get(), &rendition, &at, "abc", 3), std::runtime_error);
    EXPECT_THROW(PV_Standard_Draw_2DI_Text_Wide(caller.get(), &rendition, &at, L"abc", 3), std::runtime_error);
    ASSERT_EQ(engine->drawn.size(), 2u);
    EXPECT_EQ(engine->drawn[0].renderer, caller.get());
    EXPECT_EQ(engine->drawn[1].renderer, caller.get());
    expect_engine_back_home();
}

TEST_F(Std2DIText_Fixture, UnboundEngineIsLeftUnbound)
{
    engine->set_renderer(nullptr);
    home_count = home->reference_count();
    PX_DCI_Point const at{0, 0, 0};
    PV_Standard_Draw_2DI_Text(caller.get(), &rendition, &at, "a", 1);
    ASSERT_EQ(engine->drawn.size(), 1u);
    EXPECT_EQ(engine->drawn[0].renderer, caller.get());
    EXPECT_EQ(engine->renderer(), nullptr);
    EXPECT_EQ(caller->reference_count(), caller_count);
    EXPECT_EQ(home->reference_count(), home_count);
}

// Float text is rounded and drawn by the integer action of the same table,
// which hands it to the engine with the slot's owner as the renderer.
TEST_F(Std2DIText_Fixture, FloatTextThroughTheActionTable)
{
    PX_Point const at{10.5f, -3.5f, 0.0f};
    PV_Call_Action<PX_Action::Draw_2D_Text>(*caller, &rendition, &at, "abc", 3);
    PV_Call_Action<PX_Action::Draw_2D_Text_Wide>(*caller, &rendition, &at, L"abc", -1);
    ASSERT_EQ(engine->drawn.size(), 2u);
    for (Drawn_Text const& d : engine->drawn) {
        SCOPED_TRACE(d.wide ? "wide" : "narrow");
        EXPECT_EQ(d.renderer, caller->action(PX_Action::Draw_2DI_Text).owner);
        EXPECT_EQ(d.renderer, caller.get());
        EXPECT_EQ(d.at.x, 11);
        EXPECT_EQ(d.at.y, -3);
        EXPECT_EQ(d.at.z, 0);
        EXPECT_EQ(d.text, L"abc");
    }
    EXPECT_FALSE(engine->drawn[0].wide);
    EXPECT_TRUE(engine->drawn[1].wide);
    expect_engine_back_home();
}

// An engine names the fonts it adds to the shared list; a listed font that
// outlives its engine names none and draws nothing.
TEST(Std2DIText, ListedFontsNameTheirEngineWhileItLives)
{
    ASSERT_EQ(PX_Font_Engine_Data::live_engines(), 0);
    auto device = Recording_Renderer::make(32, 32, {});
    PX_Renderer const renderer(device.get());
    auto* first = new Logging_Engine(renderer);
    first->add_reference();
    PX_Pointer<Logging_Engine> second(new Logging_Engine(renderer));

    auto* made = new PX_Font();
    first->add_font(made);
    EXPECT_EQ(made->font_engine(), first);
    auto* kept = new PX_Font();
    kept->set_font_engine(second.get());
    first->add_font(kept);
    EXPECT_EQ(kept->font_engine(), second.get());
    EXPECT_GE(first->add_font(new ZqFontHandle()), 0);

    PX_Rendition rendition(device.get());
    rendition.writeable_text()->font = made;
    PX_DCI_Point const at{5, 5, 0};
    PV_Standard_Draw_2DI_Text(device.get(), &rendition, &at, "x", 1);
    EXPECT_EQ(first->drawn.size(), 1u);

    first->release_reference();
    EXPECT_EQ(made->font_engine(), nullptr);
    EXPECT_EQ(kept->font_engine(), second.get());
    PV_Standard_Draw_2DI_Text(device.get(), &rendition, &at, "x", 1);
    EXPECT_TRUE(second->drawn.empty());
    rendition.writeable_text()->font = kept;
    PV_Standard_Draw_2DI_Text(device.get(), &rendition, &at, "y", 1);
    ASSERT_EQ(second->drawn.size(), 1u);
    EXPECT_EQ(second->drawn[0].text, L"y");
}

}  // namespace
