// The font registry: faces of every provider record registered once, found by
// family and style through the alias map, with its one fallback font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Glyphkit_Test_Support.h"
#include "glyphkit14/FreeType_Font_Engine_Global_Data.h"
#include "testing/Paths.h"

namespace {

using Morvane::Plandra::PAL::FontUtils::FontInformation;

// A provider that reports the records it is given.
class List_Provider : public Morvane::Plandra::PAL::IFontProvider {
public:
    std::vector<FontInformation> fonts;
    std::vector<FontInformation> const& installedFonts(wchar_t const*) const override { return fonts; }
};

FontInformation record(std::wstring const& name, std::filesystem::path const& path)
{
    FontInformation f;
    f.name = name;
    f.filePath = path.wstring();
    f.fileName = path.filename().wstring();
    return f;
}

std::filesystem::path fixture(char const* name)
{
    return cgtest::testdataDir() / "fonts" / name;
}

FreeType_Font* find(FreeType_Font_Engine_Global_Data& registry, wchar_t const* name, bool bold, bool italic,
                    bool& found)
{
    ZqFontDescriptor d;
    d.set_name(name);
    d.set_bold(bold);
    d.set_italic(italic);
    return dynamic_cast<FreeType_Font*>(registry.find_font(d, found));
}

TEST(FreeTypeRegistry, RegistersEveryFaceOfACollectionOnceWithItsSettings)
{
    FreeType_Font_Engine_Global_Data registry;
    List_Provider provider;
    provider.fonts = {record(L"CG Collection Regular", fixture("cg-collection.ttc")),
                      record(L"Duplicate", fixture("cg-collection.ttc"))};
    registry.load_fonts(&provider);
    ASSERT_EQ(registry.loaded().size(), 3u);
    wchar_t const* full[] = {L"CG Collection Regular", L"CG Collection Bold", L"CG Collection Italic"};
    for (long i = 0; i < 3; ++i) {
        FreeType_Font const& f = *registry.loaded()[i];
        EXPECT_EQ(f.data()->face_index, i);
        EXPECT_STREQ(f.name(), L"CG Collection");
        EXPECT_STREQ(f.full_name(), full[i]);
        EXPECT_EQ(f.bold(), i == 1);
        EXPECT_EQ(f.italic(), i == 2);
        EXPECT_EQ(f.charset(), 1);
        EXPECT_EQ(f.font_type(), 2);
        EXPECT_TRUE(f.scaleable() && f.slantable() && f.boldable());
        EXPECT_EQ(f.data()->filename(), L"cg-collection.ttc");
        EXPECT_EQ(f.data()->face, nullptr) << "registration leaves faces closed";
        EXPECT_EQ(f.panose.values[0], 2);
    }
    EXPECT_EQ(registry.aliases().at(L"CG Collection Regular"), L"CG Collection");
    EXPECT_EQ(registry.aliases().count(L"Duplicate"), 0u) << "the same path is read once";

    // A second provider pass registers nothing more.
    registry.load_fonts(&provider);
    EXPECT_EQ(registry.loaded().size(), 3u);
}

TEST(FreeTypeRegistry, FindsByStyleAliasAndFallsBackOnce)
{
    FreeType_Font_Engine_Global_Data registry;
    List_Provider provider;
    provider.fonts = {record(L"Symbolic", fixture("cg-symbol.ttf")),
                      record(L"CG Collection Regular", fixture("cg-collection.ttc")),
                      record(L"No OS2", fixture("cg-noos2.ttf"))};
    registry.load_fonts(&provider);

    bool found = false;
    FreeType_Font* bold_italic = find(registry, L"CG Collection", true, true, found);
    ASSERT_NE(bold_italic, nullptr);
    EXPECT_TRUE(found);
    EXPECT_STREQ(bold_italic->full_name(), L"CG Collection Regular") << "no such style: the family's first font";
    EXPECT_STREQ(find(registry, L"CG Collection", true, false, found)->full_name(), L"CG Collection Bold");

    FreeType_Font* symbol = find(registry, L"Symbolic", false, false, found);
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(found);
    EXPECT_STREQ(symbol->name(), L"CG Symbol");
    EXPECT_EQ(symbol->charset(), 2);

    EXPECT_EQ(find(registry, L"Not Installed", false, false, found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(find(registry, L"Microsoft Sans Serif", false, false, found), nullptr);
    ZqFontDescriptor unnamed;
    EXPECT_EQ(registry.find_font(unnamed), nullptr);

    FreeType_Font* none = find(registry, L"CG NoOS2", false, false, found);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(PanoseDistance(none->panose, Panose()), 0) << "no OS/2 table gives zero PANOSE";
}

TEST(FreeTypeRegistry, FallbackFontIsReturnedInItsDefaultStyle)
{
    FreeType_Font_Engine_Global_Data registry;
    gktest::Face face((fixture("cg-collection.ttc")).string(), 1);
    // Register the bold face under the fallback's family name.
    FT_Face f = face.get();
    char* const saved = f->family_name;
    char fallback[] = "Microsoft Sans Serif";
    f->family_name = fallback;
    registry.load_font(f, 1, L"MS", L"/nowhere.ttf", L"nowhere.ttf");
    f->family_name = saved;
    bool found = true;
    FreeType_Font* got = find(registry, L"Missing Family", false, true, found);
    ASSERT_NE(got, nullptr);
    EXPECT_FALSE(found);
    EXPECT_STREQ(got->name(), L"Microsoft Sans Serif");
}

TEST(FreeTypeRegistry, MarksAndDuplicateFullNames)
{
    FreeType_Font_Engine_Global_Data registry;
    gktest::Face face((fixture("cg-noos2.ttf")).string());
    FT_Face f = face.get();
    char* const saved = f->family_name;
    struct Case {
        char const* family;
        bool small;
        bool txt;
    } const cases[] = {{"Heiti SC", true, false},  {"STHeiti", true, false}, {"Hiragino Sans", true, false},
                       {"Hiragin", false, false},  {"Txt", false, true},     {"Txtx", false, false}};
    for (auto const& c : cases) {
        f->family_name = const_cast<char*>(c.family);
        registry.load_font(f, 0, nullptr, L"/a.ttf", L"a.ttf");
        registry.load_font(f, 0, nullptr, L"/b.ttf", L"b.ttf");  // same family and full name
    }
    f->family_name = saved;
    ASSERT_EQ(registry.loaded().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(registry.loaded()[i]->data()->small_size_outlines, cases[i].small) << cases[i].family;
        EXPECT_EQ(registry.loaded()[i]->data()->txt, cases[i].txt) << cases[i].family;
        EXPECT_EQ(registry.loaded()[i]->data()->filepath(), L"/a.ttf");
    }
}

TEST(FreeTypeRegistry, OpensAndClosesFacesOnDemand)
{
    FreeType_Font_Engine_Global_Data registry;
    List_Provider provider;
    provider.fonts = {record(L"Restricted", fixture("cg-restricted.ttf"))};
    registry.load_fonts(&provider);
    ASSERT_EQ(registry.loaded().size(), 1u);
    FreeType_Font* font = registry.loaded()[0].get();
    EXPECT_FALSE(registry.font_loaded(*font));
    EXPECT_EQ(registry.load_font(font), font);
    EXPECT_TRUE(registry.font_loaded(*font));
    EXPECT_TRUE(registry.unload_font(font));
    EXPECT_FALSE(registry.font_loaded(*font));
    registry.load_font(font);
    EXPECT_TRUE(registry.font_loaded(*font));
    EXPECT_TRUE(registry.unload_font(nullptr));
    registry.unload_fonts();
    EXPECT_TRUE(registry.loaded().empty());
    EXPECT_EQ(registry.aliases().count(L"Restricted"), 1u) << "aliases stay";
}

TEST(FreeTypeRegistry, BadRecordsRegisterNothing)
{
    FreeType_Font_Engine_Global_Data registry;
    List_Provider provider;
    FontInformation bad;
    bad.name = L"Bad";
    bad.filePath = std::wstring(L"/tmp/") + wchar_t(0xD800) + L".ttf";  // no UTF-8 form
    FontInformation missing = record(L"Missing", "/nonexistent/font.ttf");
    FontInformation not_a_font = record(L"Text", cgtest::testdataDir().parent_path() / "CMakeLists.txt");
    provider.fonts = {bad, missing, not_a_font};
    registry.load_fonts(&provider);
    EXPECT_TRUE(registry.loaded().empty());
    registry.load_fonts(nullptr);
    EXPECT_TRUE(registry.loaded().empty());
    EXPECT_EQ(ToUtf8(bad.filePath.c_str()), "");
    EXPECT_EQ(ToUtf8(L"caf\u00e9"), "caf\xc3\xa9");
}

TEST(FreeTypeRegistry, PanoseHelpers)
{
    PX_Panose const a = Panose(2, 11, 6, 9, 2, 2, 2, 2, 2, 4);
    PX_Panose const b = Panose(2, 11, 8, 9, 2, 2, 2, 2, 2, 4);
    EXPECT_EQ(PanoseDistance(a, b), 2);
    EXPECT_EQ(PanoseDistance(a, Panose()), 2 + 11 + 6 + 9 + 2 * 5 + 4);
    gktest::Face face((fixture("cg-restricted.ttf")).string());
    EXPECT_EQ(PanoseDistance(FacePanoseValues(face.get()), a), 0);
    EXPECT_EQ(PanoseDistance(FacePanoseValues(nullptr), Panose()), 0);
}

}  // namespace
