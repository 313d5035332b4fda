#include "pexal/ZqFontHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

ZqFontDescriptor named(wchar_t const* name) {
    ZqFontDescriptor d;
    d.set_name(name);
    return d;
}

TEST(FontDescriptor, DefaultsAndSettersMarkProperties) {
    ZqFontDescriptor d;
    EXPECT_STREQ(d.name(), L"");
    EXPECT_EQ(d.size(), 0.0f);
    EXPECT_EQ(d.font_type(), FontType_Unspecified);
    EXPECT_EQ(d.flags(), 0u);
    d.set_name(L"Arial");
    d.set_bold(true);
    d.set_italic(false);
    d.set_underlined(true);
    d.set_charset(3);
    d.set_pitch_and_family(4);
    d.set_font_type(static_cast<FontType>(2));
    d.set_size(12.0f);
    EXPECT_EQ(d.flags(), 0x1u | 0x2 | 0x4 | 0x100 | 0x8 | 0x10 | 0x20 | 0x80);
    EXPECT_STREQ(d.name(), L"Arial");
    EXPECT_TRUE(d.bold());
    EXPECT_TRUE(d.underlined());
    EXPECT_EQ(d.charset(), 3);
    EXPECT_EQ(d.pitch_and_family(), 4);
    EXPECT_EQ(d.font_type(), 2);
    EXPECT_EQ(d.size(), 12.0f);
}

TEST(FontDescriptor, EqualityComparesOnlyCommonlySpecifiedProperties) {
    ZqFontDescriptor full = named(L"Arial");
    full.set_size(10.0f);
    full.set_bold(true);

    ZqFontDescriptor sized12 = named(L"Arial");
    sized12.set_size(12.0f);

    ZqFontDescriptor nan_size = named(L"Arial");
    nan_size.set_size(std::nanf(""));

    ZqFontDescriptor bold_false;
    bold_false.set_bold(false);

    struct Case {
        char const* what;
        ZqFontDescriptor a, b;
        bool equal;
    } const cases[] = {
        {"default equals everything", ZqFontDescriptor(), full, true},
        {"name only vs sized", named(L"Arial"), full, true},
        {"both sized differently", full, sized12, false},
        {"case differs in name", named(L"arial"), named(L"Arial"), false},
        {"different names, one unspecified", ZqFontDescriptor(), named(L"X"), true},
        {"NaN size equals nothing", nan_size, nan_size, false},
        {"bold differs", full, bold_false, false},
        {"prefix name", named(L"Ari"), named(L"Arial"), false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (swapped)";
    }
}

TEST(FontDescriptor, ClearedFlagsMatchEverythingButKeepValues) {
    ZqFontDescriptor d = named(L"Courier");
    d.set_size(9.0f);
    d.set_flags(0);
    ZqFontDescriptor other = named(L"Times");
    other.set_size(30.0f);
    EXPECT_TRUE(d == other);
    EXPECT_STREQ(d.name(), L"Courier");
    EXPECT_EQ(d.size(), 9.0f);
    d.add_font_flag(0x1 | 0x40);
    EXPECT_EQ(d.flags(), 0x41u);
    EXPECT_FALSE(d == other);
}

TEST(FontDescriptor, CopyMoveAndAssignAreDeep) {
    ZqFontDescriptor a = named(L"Alpha");
    ZqFontDescriptor b(a);
    b.set_name(L"Beta");
    EXPECT_STREQ(a.name(), L"Alpha");

    ZqFontDescriptor& self = a;
    a = self;
    EXPECT_STREQ(a.name(), L"Alpha");
    for (int i = 0; i < 100; ++i) a = b;  // leaks would show under the sanitizer
    EXPECT_STREQ(a.name(), L"Beta");

    ZqFontDescriptor moved(std::move(a));
    EXPECT_STREQ(moved.name(), L"Beta");
    a = named(L"Gamma");  // a moved-from descriptor may be assigned again
    EXPECT_STREQ(a.name(), L"Gamma");
}

TEST(FontHandle, OwnFieldsAndDescriptorForwarding) {
    ZqFontHandle h;
    EXPECT_FALSE(h.loaded());
    EXPECT_EQ(h.em_square_size(), 0.0f);
    EXPECT_EQ(h.rotate_mode(), 0);
    EXPECT_STREQ(h.full_name(), L"");
    h.set_loaded(true);
    h.set_em_square_size(2048.0f);
    h.set_scaleable(true);
    h.set_slantable(true);
    h.set_boldable(true);
    h.set_proportional(true);
    h.set_rotate_mode(2);
    h.set_full_name(L"Arial Bold");
    h.set_name(L"Arial");
    h.set_size(14.0f);
    EXPECT_TRUE(h.loaded() && h.scaleable() && h.slantable() && h.boldable() && h.proportional());
    EXPECT_EQ(h.em_square_size(), 2048.0f);
    EXPECT_EQ(h.rotate_mode(), 2);
    EXPECT_STREQ(h.full_name(), L"Arial Bold");
    EXPECT_EQ(h.flags(), 0x81u);

    ZqFontDescriptor d = h.font_descriptor();
    EXPECT_EQ(d.flags() & 0x80u, 0x80u);
    EXPECT_EQ(d.size(), 14.0f);
    EXPECT_STREQ(d.name(), L"Arial");
    d.set_name(L"Other");  // a copy, not a view
    EXPECT_STREQ(h.name(), L"Arial");
}

TEST(FontHandle, CopiesAreIndependentAndMovedFromIsUsable) {
    ZqFontHandle a;
    a.set_full_name(L"Full");
    a.set_name(L"N");
    ZqFontHandle b(a);
    b.set_full_name(L"Other");
    b.set_bold(true);
    EXPECT_STREQ(a.full_name(), L"Full");
    EXPECT_FALSE(a.bold());
    EXPECT_STREQ(b.name(), L"N");

    ZqFontHandle moved(std::move(b));
    EXPECT_STREQ(moved.full_name(), L"Other");
    b = a;
    EXPECT_STREQ(b.full_name(), L"Full");
    ZqFontHandle gone(std::move(moved));
    (void)gone;  // moved is destroyed without an implementation object
    AssertFalse();
}

}  // namespace
