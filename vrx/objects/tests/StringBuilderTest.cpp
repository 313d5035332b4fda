// String builders: growth, number and vector formats, conversions and
// copying out.

#include "vrx/objects/StringBuilder.h"

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

#include "ObjectsCoreSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

using namespace VRX::Objects;
using vrxtest::RecordingErrorHandler;
using vrxtest::ScopedLocale;

TEST(StringBuilder, GrowthOfBothTwins)
{
    StringBuilder wide;
    EXPECT_EQ(wide.Capacity(), 256);
    wide.Add(std::wstring(255, L'a').c_str());
    EXPECT_EQ(wide.Capacity(), 256);
    wide.Add(L"b");
    EXPECT_EQ(wide.Capacity(), 514);
    EXPECT_EQ(wide.Length(), 256);

    StringBuilderA narrow;
    narrow.Add(std::string(254, 'a').c_str());
    EXPECT_EQ(narrow.Capacity(), 256);
    narrow.Add("b");
    EXPECT_EQ(narrow.Capacity(), 512);

    StringBuilder bigWide;
    bigWide.Add(std::wstring(1000, L'x').c_str());
    EXPECT_EQ(bigWide.Capacity(), 2002);
    StringBuilderA bigNarrow;
    bigNarrow.Add(std::string(1000, 'x').c_str());
    EXPECT_EQ(bigNarrow.Capacity(), 2000);
    EXPECT_EQ(std::strlen(bigNarrow.Text()), 1000u);

    // Appending a builder's own text while it grows.
    StringBuilderA self;
    self.Add(std::string(200, 's').c_str());
    self.Add(self);
    EXPECT_EQ(std::string(self.Text()), std::string(400, 's'));
    StringBuilder selfWide;
    selfWide.Add(std::wstring(200, L's').c_str());
    selfWide.Add(selfWide.Text(), 0, 200);
    EXPECT_EQ(std::wstring(selfWide.Text()), std::wstring(400, L's'));
}

TEST(StringBuilder, CapacityClearAndCopies)
{
    StringBuilder w;
    w.Add(L"abcdef");
    w.SetCapacity(4);
    EXPECT_STREQ(w.Text(), L"abc");
    EXPECT_EQ(w.Capacity(), 4);
    w.SetCapacity(0);  // refused: no room for a terminator
    EXPECT_EQ(w.Capacity(), 4);
    StringBuilderA a;
    a.Add("abcdef");
    a.SetCapacity(4);
    EXPECT_STREQ(a.Text(), "abc");
    EXPECT_EQ(a.Length(), 3);

    StringBuilderA big;
    big.SetCapacity(1000);
    big.Add("target");
    StringBuilderA source;
    source.Add("xyz");
    big = source;
    EXPECT_STREQ(big.Text(), "xyz");
    EXPECT_EQ(big.Capacity(), 1000);
    StringBuilderA copy(big);
    EXPECT_EQ(copy.Capacity(), 1000);
    EXPECT_STREQ(copy.Text(), "xyz");
    copy.Clear();
    EXPECT_STREQ(copy.Text(), "");
    EXPECT_EQ(copy.Capacity(), 1000);

    StringBuilder partial;
    partial.Add(L"abcdef", 2, 3);
    partial.Add(L"zz", 0, 0);
    partial.Add(L"zz", 0, -4);
    EXPECT_STREQ(partial.Text(), L"cde");
}

TEST(StringBuilder, NumberAndVectorFormats)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    StringBuilder w;
    w.Add(VRX::vec2<float>{0.5f, 2.0f});
    w.Add(L"|");
    w.Add(VRX::vec3<float>{1, 2, 3});
    w.Add(L"|");
    w.Add(VRX::vec4<float>{1, 2, 3, 4});
    w.Add(L"|");
    _Box2 box{{0.25f, -1.0f, 2.0f, 3.5f}};
    w.Add(box);
    w.Add(L"|");
    w.Add(-7);
    EXPECT_STREQ(w.Text(),
                 L"( 0.500000, 2.000000 )|( 1.000000, 2.000000, 3.000000 )|"
                 L"{ 1.000000, 2.000000, 3.000000, 4.000000 }|"
                 L"{ 0.250000, -1.000000, 2.000000, 3.500000 }|-7");

    StringBuilderA a;
    a.Add(VRX::vec2<float>{0.5f, 2.0f});
    a.Add("|");
    a.Add(VRX::vec3<int>{1, -2, 3});
    a.Add("|");
    a.Add(VRX::vec4<int>{1, 2, 3, 4});
    a.Add("|");
    a.Add(VRX::vec2<int>{5, 6});
    a.Add("|");
    a.Add(4294967295u);
    a.Add("|");
    a.Add(box);
    EXPECT_STREQ(a.Text(),
                 "{ 0.500000, 2.000000 }|{ 1, -2, 3 }|{ 1, 2, 3, 4 }|{ 5, 6 }|4294967295|"
                 "{ 0.250000, -1.000000, 2.000000, 3.500000 }");
}

TEST(StringBuilder, NarrowPiecesAndInternedStrings)
{
    StringBuilderA a;
    char b[] = "B";
    char d[] = "D";
    a.Add("A", b, nullptr, d, nullptr);
    a.Add(InternA("-x-"), nullptr, InternA("y"), nullptr);
    a.Add(static_cast<UStringA*>(nullptr));
    a.Add(static_cast<KString*>(nullptr));
    KString k(L"k");
    a.Add(&k);
    a.Add(Intern(L"w"));
    a.Add(nullptr);  // a bare null literal appends nothing
    EXPECT_STREQ(a.Text(), "ABD-x-ykw");
    StringBuilder w;
    w.Add(L"w");
    w.Add(nullptr);
    EXPECT_STREQ(w.Text(), L"w");
}

TEST(StringBuilder, ConversionsBetweenWidths)
{
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    RecordingErrorHandler errors;

    StringBuilder w;
    w.Add("gr\xC3\xBC\xC3\x9F");
    EXPECT_STREQ(w.Text(), L"gr\u00fc\u00df");
    EXPECT_TRUE(errors.reports.empty());
    w.Add("|ok\xFFrest");
    EXPECT_STREQ(w.Text(), L"gr\u00fc\u00df|ok");
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].message, L"Bad string");
    w.Add("|cut\xC3");
    EXPECT_STREQ(w.Text(), L"gr\u00fc\u00df|ok|cut");
    EXPECT_EQ(errors.reports.size(), 2u);

    // Wide to narrow: at most as many bytes as the text has characters.
    struct Case {
        const wchar_t* text;
        const char* expected;
    } cases[] = {
        {L"plain", "plain"},
        {L"\u00fcber", "\xC3\xBC" "be"},       // 4 characters, 5 bytes: the last one no longer fits
        {L"ab\xD800" L"cd", "ab"},              // cannot be converted: ends the conversion
        {L"\u20ac", ""},                        // 3 bytes into 1
        {L"", ""},
    };
    for (const Case& c : cases) {
        StringBuilderA a;
        a.Add(c.text);
        EXPECT_STREQ(a.Text(), c.expected);
    }
    EXPECT_EQ(errors.reports.size(), 2u);  // the narrow builder reports nothing
}

TEST(StringBuilder, ToStringNeedsRoomForTheTerminator)
{
    RecordingErrorHandler errors;
    StringBuilder w;
    w.Add(L"abc");
    wchar_t out[8];
    std::wmemset(out, L'#', 8);
    EXPECT_EQ(w.ToString(out, 4), 3);
    EXPECT_STREQ(out, L"abc");
    std::wmemset(out, L'#', 8);
    EXPECT_EQ(w.ToString(out, 3), 0);
    EXPECT_EQ(out[0], L'#');
    EXPECT_EQ(w.ToString(nullptr, 8), 0);
    StringBuilderA a;
    a.Add("abc");
    char narrow[4];
    EXPECT_EQ(a.ToString(narrow, 4), 3);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(a.ToString(narrow, 3), 0);
    ASSERT_EQ(errors.reports.size(), 3u);
    EXPECT_EQ(errors.Count(L"string overflow"), 3);
}
