// Mutable strings: storage, invalid state, numbers, search, substrings,
// transforms and UTF-8 conversion.

#include "vrx/objects/KString.h"

#include "ObjectsCoreSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

using VRX::Objects::KString;
using VRX::Objects::KStringA;
using VRX::Objects::VRX_MB2W_Template;
using VRX::Objects::VRX_W2MB_Template;
using vrxtest::ScopedLocale;

namespace {

std::wstring W(const KString& s) { return std::wstring(s.ToChars(), s.GetLen()); }
std::string N(const KStringA& s) { return std::string(s.ToChars(), s.GetLen()); }

}  // namespace

TEST(KStringStorage, InlineUpTo62CharactersHeapFrom63)
{
    struct Case {
        unsigned long length;
        bool inlineExpected;
    } cases[] = {{0, true}, {1, true}, {62, true}, {63, false}, {200, false}};
    for (const Case& c : cases) {
        std::wstring text(c.length, L'x');
        KString s(text.c_str());
        EXPECT_TRUE(s.IsOK());
        EXPECT_EQ(s.GetLen(), c.length);
        EXPECT_EQ(s.GetCapacity(), c.length);
        EXPECT_EQ(s.IsInline(), c.inlineExpected) << c.length;
        EXPECT_EQ(s.ToChars()[c.length], L'\0');
        KStringA a(std::string(c.length, 'x').c_str());
        EXPECT_EQ(a.IsInline(), c.inlineExpected) << c.length;
    }
    // A heap text shrunk by assignment returns to the inline buffer.
    KString s(std::wstring(63, L'y').c_str());
    s = std::wstring(62, L'z').c_str();
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(W(s), std::wstring(62, L'z'));
}

TEST(KStringStorage, AssignAndAppendFromPartOfItself)
{
    for (unsigned long length : {10ul, 100ul}) {
        std::wstring text;
        for (unsigned long i = 0; i < length; ++i)
            text.push_back(static_cast<wchar_t>(L'a' + i % 26));
        KString s(text.c_str());
        s.AssignCopy(length - 3, s.ToChars() + 3);
        EXPECT_EQ(W(s), text.substr(3));
        KString t(text.c_str());
        t += t;
        EXPECT_EQ(W(t), text + text);
        KString u(text.c_str());
        u.ConcatCopy(4, u.ToChars() + 5, 5, u.ToChars());
        EXPECT_EQ(W(u), text.substr(5, 4) + text.substr(0, 5));
    }
}

TEST(KStringInvalid, NullGivesInvalidThatTravelsUntilAssigned)
{
    KString s(static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(s.IsOK());
    EXPECT_EQ(s.GetLen(), 0u);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.ToChars(), L"");
    s += L"abc";
    s += 5;
    s += L'x';
    EXPECT_FALSE(s.IsOK());
    EXPECT_FALSE((s + L"x").IsOK());
    EXPECT_FALSE((KString(L"x") + s).IsOK());
    EXPECT_FALSE(s.Upper().IsOK());
    EXPECT_FALSE(s.Mid(0).IsOK());
    s = L"ok";
    EXPECT_TRUE(s.IsOK());
    EXPECT_EQ(W(s), L"ok");

    struct Op {
        const char* name;
        void (*apply)(KString&);
    } ops[] = {
        {"assign null", [](KString& k) { k = static_cast<const wchar_t*>(nullptr); }},
        {"append null", [](KString& k) { k += static_cast<const wchar_t*>(nullptr); }},
        {"append invalid", [](KString& k) { k += KString(static_cast<const wchar_t*>(nullptr)); }},
        {"AppendN count 0", [](KString& k) { k.AppendN(L"abc", 0); }},
        {"AppendN null", [](KString& k) { k.AppendN(nullptr, 3); }},
        {"Copy null", [](KString& k) { k.Copy(2, nullptr); }},
        {"Invalidate", [](KString& k) { k.Invalidate(); }},
    };
    for (const Op& op : ops) {
        KString k(std::wstring(80, L'q').c_str());  // heap text: freed when invalidated
        op.apply(k);
        EXPECT_FALSE(k.IsOK()) << op.name;
        EXPECT_STREQ(k.ToChars(), L"") << op.name;
    }
}

TEST(KStringNumbers, FormattedInTheCLocaleWhateverTheProcessLocale)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 must be installed (scripts/install-deps)";
    struct Case {
        KString value;
        KStringA narrow;
        const wchar_t* expected;
    } cases[] = {
        {KString(INT_MIN), KStringA(INT_MIN), L"-2147483648"},
        {KString(UINT_MAX), KStringA(UINT_MAX), L"4294967295"},
        {KString(1.5f), KStringA(1.5f), L"1.500000"},
        {KString(1.5), KStringA(1.5), L"1.5"},
        {KString(2.0), KStringA(2.0), L"2"},
        {KString(1.0 / 3.0), KStringA(1.0 / 3.0), L"0.3333333333333333"},
        {KString(1e20), KStringA(1e20), L"1e+20"},
        {KString(-1234567.25f), KStringA(-1234567.25f), L"-1234567.250000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(W(c.value), c.expected);
        std::wstring wideOfNarrow(c.narrow.ToChars(), c.narrow.ToChars() + c.narrow.GetLen());
        EXPECT_EQ(wideOfNarrow, c.expected);
    }
    EXPECT_EQ(W(KString(18446744073709551615ull)), L"18446744073709551615");

    // The widest float text is never cut.
    char expected[128];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(-FLT_MAX));
    KStringA widest(-FLT_MAX);
    EXPECT_EQ(widest.GetLen(), std::strlen(expected));
    EXPECT_EQ(N(widest).find(','), std::string::npos);

    KString appended(L"v=");
    appended += 0.25;
    appended += L' ';
    appended += 3;
    appended += 2.5f;
    EXPECT_EQ(W(appended), L"v=0.25 32.500000");
    EXPECT_EQ(W(KString(L"x") + 1.5 + L"|" + 7), L"x1.5|7");
}

TEST(KStringAppend, CharacterZeroAndCounts)
{
    KString s(L"ab");
    s += L'\0';
    EXPECT_EQ(s.GetLen(), 3u);
    EXPECT_EQ(std::wcslen(s.ToChars()), 2u);
    s = L'\0';
    EXPECT_EQ(s.GetLen(), 1u);

    KString n(L"x");
    n.AppendN(L"abcdef", 3);
    EXPECT_EQ(W(n), L"xabc");
    n.AppendN(L"yz", 10);
    EXPECT_EQ(W(n), L"xabcyz");
    EXPECT_EQ(W(KString(L'*', 4)), L"****");
    EXPECT_TRUE(KString(L'*', 0).IsEmpty());
    EXPECT_EQ(W(KString().Copy(3, L"abcdef")), L"abc");
    EXPECT_EQ(W(KString().Copy(30, L"abc")), L"abc");
    EXPECT_EQ(W(KString(L"a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(KStringAccess, OutOfRangeGivesZero)
{
    KString s(L"abc");
    const KString& c = s;
    EXPECT_EQ(c[0], L'a');
    EXPECT_EQ(c[3], L'\0');
    EXPECT_EQ(c[-1], L'\0');
    s[1] = L'X';
    EXPECT_EQ(W(s), L"aXc");
    wchar_t& dummy = s[3];
    EXPECT_EQ(dummy, L'\0');
    dummy = L'Z';
    EXPECT_EQ(s[-5], L'\0');  // the dummy is cleared on each use
    EXPECT_EQ(W(s), L"aXc");
}

TEST(KStringSearch, FindForms)
{
    KString s(L"abcabc");
    struct Case {
        int result;
        int expected;
    } cases[] = {
        {s.Find(L'b'), 1},
        {s.Find(L'b', 2), 4},
        {s.Find(L'z'), -1},
        {s.Find(L'\0'), 6},
        {s.Find(L'a', 1000), -1},
        {s.Find(L'\0', 1000), 6},
        {s.Find(0), 6},        // a character code given as an int
        {s.Find(0, 1000), 6},
        {s.Find(int{'c'}, 3), 5},
        {s.ReverseFind(L'a'), 3},
        {s.ReverseFind(L'q'), -1},
        {s.Find(L"ca"), 2},
        {s.Find(L"bc", 3), 4},
        {s.Find(static_cast<const wchar_t*>(nullptr)), 0},
        {s.Find(L"", 4), 4},
        {s.Find(L"", 99), 6},
        {s.FindOneOf(L"xc"), 2},
        {s.FindOneOf(L"xyz"), -1},
        {s.FindOneOf(nullptr), -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    EXPECT_TRUE(KString::IsIn(L'b', L"abc"));
    EXPECT_FALSE(KString::IsIn(L'b', nullptr));
}

TEST(KStringSubstrings, RangesAndInvalidity)
{
    KString s(L"hello");
    EXPECT_TRUE(s.Mid(5).IsOK());
    EXPECT_TRUE(s.Mid(5).IsEmpty());
    EXPECT_FALSE(s.Mid(6).IsOK());
    EXPECT_FALSE(s.Mid(6, 1).IsOK());
    EXPECT_EQ(W(s.Mid(1, 3)), L"ell");
    EXPECT_EQ(W(s.Mid(3, 100)), L"lo");
    EXPECT_EQ(W(s.Left(100)), L"hello");
    EXPECT_EQ(W(s.Left(2)), L"he");
    EXPECT_EQ(W(s.Right(2)), L"lo");
    EXPECT_EQ(W(s.Right(100)), L"hello");
    KString invalid(static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(invalid.Left(1).IsOK());
    EXPECT_FALSE(invalid.Right(1).IsOK());
    KStringA a("hello");
    EXPECT_EQ(N(a.Mid(1, 2)), "el");
    EXPECT_FALSE(a.Mid(9).IsOK());
}

TEST(KStringCompare, OrderAndNulls)
{
    KString s(L"abc");
    EXPECT_TRUE(s == L"abc");
    EXPECT_TRUE(s < L"abd");
    EXPECT_TRUE(s > L"ab");
    EXPECT_TRUE(s != KString(L"ABC"));
    EXPECT_TRUE(KString(L"") == static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(KString(static_cast<const wchar_t*>(nullptr)) == KString(L""));
    EXPECT_EQ(s.CompareNoCase(L"ABC"), 0);
    EXPECT_LT(s.CompareNoCase(L"ABD"), 0);
    EXPECT_GT(s.CompareNoCase(nullptr), 0);
    KString embedded(L"ab\0x", 4);
    EXPECT_TRUE(embedded == L"ab");  // an embedded zero ends the comparison
    EXPECT_TRUE(KStringA("b") > "a");
}

TEST(KStringHeap, CreateDestroyAndHandOver)
{
    KString* s = KString::Create();
    EXPECT_TRUE(s->IsEmpty());
    *s = std::wstring(100, L'h').c_str();
    EXPECT_EQ(KString::DestroyIfEmpty(s), s);
    s->Invalidate();
    EXPECT_EQ(KString::DestroyIfEmpty(s), nullptr);  // freed: ASan reports a leak otherwise
    EXPECT_EQ(KString::DestroyIfEmpty(nullptr), nullptr);

    KString local;
    EXPECT_EQ(KString::Create(&local), &local);
    EXPECT_NE(KString::StringOrEmpty(nullptr), nullptr);
    EXPECT_TRUE(KString::StringOrEmpty(nullptr)->IsEmpty());
    EXPECT_EQ(KString::StringOrEmpty(&local), &local);

    KString big(std::wstring(70, L'b').c_str());
    wchar_t* handed = nullptr;
    big.FreeBuffer(handed);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(std::wstring(handed), std::wstring(70, L'b'));
    delete[] handed;
    EXPECT_TRUE(big.IsEmpty());
    EXPECT_TRUE(big.IsOK());
    KString small(L"s");
    small.FreeBuffer(handed);
    EXPECT_EQ(handed, nullptr);

    KString buf;
    buf.AllocBuffer(100);
    EXPECT_EQ(buf.GetLen(), 100u);
    EXPECT_EQ(buf.ToChars()[100], L'\0');
    wchar_t* previous = nullptr;
    buf.AllocBuffer(5, previous);
    EXPECT_NE(previous, nullptr);
    delete[] previous;
    EXPECT_TRUE(buf.IsInline());
}

TEST(KStringHeap, SizesBeyondMemoryFailLikeTheAllocation)
{
    KString s(L"keep");
    EXPECT_THROW(s.AllocBuffer(ULONG_MAX), std::bad_alloc);
    EXPECT_THROW(s.ConcatCopy(ULONG_MAX, L"a", 2, L"bc"), std::bad_alloc);
    EXPECT_THROW(s.ConcatInPlace(ULONG_MAX - 1, L"x"), std::bad_alloc);
    EXPECT_THROW(KString(L'x', ULONG_MAX), std::bad_alloc);
    EXPECT_EQ(W(s), L"keep");
}

TEST(KStringTransforms, PaddingTable)
{
    using K = KString;
    struct Case {
        const wchar_t* text;
        K::PaddingType type;
        unsigned long width;
        wchar_t fill;
        const wchar_t* expected;
    } cases[] = {
        {L"ab", K::PadRight, 5, L'*', L"ab***"},   {L"ab", K::PadLeft, 5, L'*', L"***ab"},
        {L"ab", K::PadBoth, 5, L'*', L"*ab**"},    {L"abc", K::PadBoth, 6, L'-', L"-abc--"},
        {L"abcdef", K::PadRight, 3, L'*', L"abc"}, {L"abcdef", K::PadLeft, 3, L'*', L"abc"},
        {L"abcdef", K::PadBoth, 3, L'*', L"abc"},  {L"", K::PadLeft, 2, L'.', L".."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W(KString(c.text).Pad(c.type, c.width, c.fill)), c.expected) << c.text << " " << c.type;

    KString invalid(static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(invalid.Pad(K::PadRight, 3, L'x').IsOK());
    EXPECT_TRUE(invalid.Pad(K::PadLeft, 3, L'x').IsOK());
    EXPECT_TRUE(invalid.Pad(K::PadLeft, 3, L'x').IsEmpty());
    EXPECT_EQ(N(KStringA("ab").Pad(KStringA::PadBoth, 5, '*')), "*ab**");
}

TEST(KStringTransforms, TrimmingUsesWideClassification)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    using K = KString;
    struct Case {
        const wchar_t* text;
        K::PaddingType type;
        const wchar_t* expected;
    } cases[] = {
        {L"  a b  ", K::PadBoth, L"a b"},
        {L"  a b  ", K::PadRight, L"  a b"},
        {L"  a b  ", K::PadLeft, L"a b  "},
        {L" \t\r\n\v\f", K::PadBoth, L""},
        {L"\u3000x\u2003", K::PadBoth, L"x"},  // ideographic and em spaces
        {L"\u0120x\u0120", K::PadBoth, L"\u0120x\u0120"},  // 0x120 is no space (0x20 + 256)
    };
    for (const Case& c : cases)
        EXPECT_EQ(W(KString(c.text).UnPad(c.type)), c.expected);
    EXPECT_EQ(N(KStringA(" \xA0x ").UnPad(KStringA::PadBoth)), "\xA0x");
}

TEST(KStringTransforms, CaseMappingOfWideCharacters)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok());
    // 0x161 (s caron) and 0x3B1 (alpha) are above 255; 0x161 - 256 is 'a'.
    KString s(L"abc\u00e4\u0161\u03b1");
    EXPECT_EQ(W(s.Upper()), L"ABC\u00c4\u0160\u0391");
    EXPECT_EQ(W(KString(L"ABC\u00c4\u0160\u0391").Lower()), L"abc\u00e4\u0161\u03b1");
    EXPECT_EQ(KString(L"\u0161tra\u00dfe").CompareNoCase(L"\u0160TRA\u00dfE"), 0);
    EXPECT_EQ(W(KString(L"ab\u0161").Reverse()), L"\u0161ba");
    EXPECT_EQ(N(KStringA("aBc\xE4").Upper()).substr(0, 3), "ABC");
    EXPECT_TRUE(KString(L"plain ascii").IsEnglishString());
    EXPECT_TRUE(KString(L"").IsEnglishString());
    EXPECT_FALSE(KString(L"caf\u00e9").IsEnglishString());
    EXPECT_FALSE(KString(L"\x80").IsEnglishString());
}

TEST(KStringTransforms, LineEndings)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* unix;
        const wchar_t* windows;
    } cases[] = {
        {L"a\r\nb", L"a\nb", L"a\r\nb"},
        {L"a\nb", L"a\nb", L"a\r\nb"},
        {L"x", L"x", L"x"},
        {L"\n", L"\n", L"\r\n"},
        {L"a\rb\r\n\r\n", L"a\rb\n\n", L"a\rb\r\n\r\n"},
        {L"\n\nz", L"\n\nz", L"\r\n\r\nz"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(W(KString(c.text).ConvertToUnix()), c.unix);
        EXPECT_EQ(W(KString(c.text).ConvertToWindows()), c.windows);
    }
    EXPECT_EQ(N(KStringA("a\r\nb").ConvertToUnix()), "a\nb");
    KString invalid(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(invalid.ConvertToUnix().IsOK());
    EXPECT_TRUE(invalid.ConvertToWindows().IsEmpty());
}

TEST(KStringTransforms, Tokens)
{
    KString s(L",a,,b,");
    EXPECT_EQ(s.GetTokenCount(L","), 2);
    EXPECT_EQ(W(s.GetToken(0, L",")), L"a");
    EXPECT_EQ(W(s.GetToken(1, L",")), L"b");
    EXPECT_TRUE(s.GetToken(2, L",").IsEmpty());
    EXPECT_TRUE(s.GetToken(-1, L",").IsEmpty());
    EXPECT_EQ(s.GetTokenCount(nullptr), 1);
    EXPECT_EQ(W(s.GetToken(0, L"")), L",a,,b,");
    EXPECT_EQ(KString(L"").GetTokenCount(L","), 0);
    EXPECT_EQ(KString(L",,,").GetTokenCount(L","), 0);
    KStringA a("one two\tthree");
    EXPECT_EQ(a.GetTokenCount(" \t"), 3);
    EXPECT_EQ(N(a.GetToken(2, " \t")), "three");
    EXPECT_EQ(W(s), L",a,,b,");  // tokenising works on a copy
}

TEST(KStringTransforms, FindAndReplace)
{
    KString s(L"axbx");
    EXPECT_TRUE(s.FindAndReplace(L"x", L"yy", 0));
    EXPECT_EQ(W(s), L"ayybx");
    EXPECT_TRUE(s.FindAndReplace(L"x", L"yy", 0));
    EXPECT_EQ(W(s), L"ayybyy");
    EXPECT_FALSE(s.FindAndReplace(L"x", L"yy", 0));
    EXPECT_FALSE(s.FindAndReplace(nullptr, L"y", 0));
    EXPECT_FALSE(s.FindAndReplace(L"a", nullptr, 0));
    EXPECT_TRUE(s.FindAndReplace(L"y", L"", 3));
    EXPECT_EQ(W(s), L"ayyby");

    // An occurrence after index 4095, or a result beyond 4095 characters,
    // is refused and changes nothing.
    std::wstring late(4096, L'.');
    late += L"x";
    KString far(late.c_str());
    EXPECT_FALSE(far.FindAndReplace(L"x", L"y", 0));
    EXPECT_EQ(W(far), late);
    std::wstring edge(4095, L'.');
    KString fits((edge.substr(0, 4094) + L"x").c_str());
    EXPECT_TRUE(fits.FindAndReplace(L"x", L"y", 0));
    EXPECT_FALSE(fits.FindAndReplace(L"y", L"zz", 0));
    EXPECT_EQ(fits.GetLen(), 4095u);
    KStringA narrow("a-b");
    EXPECT_TRUE(narrow.FindAndReplace("-", "+", 0));
    EXPECT_EQ(N(narrow), "a+b");
}

TEST(KStringUTF8, ConversionTable)
{
    static const std::string kLong(100, 'k');
    struct Case {
        const char* name;
        const char* utf8;
        std::wstring expected;  // characters kept
    } cases[] = {
        {"ascii", "hello", L"hello"},
        {"two-byte", "n\xC3\xA9", L"n\u00e9"},
        {"four-byte", "\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"empty", "", L""},
        {"invalid continuation", "ab\xC3\x28z", L"ab"},
        {"truncated at end", "ab\xE2\x82", L"ab"},
        {"lone continuation", "\x80xyz", L""},
        {"overlong slash", "a\xC0\xAF", L"a"},
        {"encoded surrogate", "a\xED\xA0\x80", L"a"},
        {"long valid", kLong.c_str(), std::wstring(100, L'k')},
    };
    for (const Case& c : cases) {
        KString s(L"previous");
        s.FromUTF8(c.utf8);
        EXPECT_TRUE(s.IsOK()) << c.name;
        EXPECT_EQ(W(s), c.expected) << c.name;
        EXPECT_EQ(s.ToChars()[s.GetLen()], L'\0') << c.name;
    }
    KString null(L"x");
    null.FromUTF8(nullptr);
    EXPECT_TRUE(null.IsEmpty());
}

TEST(KStringUTF8, OutputSizesAndExactFit)
{
    KString s;
    s.FromUTF8("n\xC3\xA9");
    EXPECT_EQ(s.GetLen(), 2u);
    EXPECT_EQ(s.GetUTF8Len(), 3u);

    char buf[8];
    std::memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(s.ToUTF8(buf, 3), 3u);  // exact fit: all bytes, no terminator
    EXPECT_EQ(std::string(buf, 4), "n\xC3\xA9Q");
    std::memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(s.ToUTF8(buf, 4), 3u);
    EXPECT_STREQ(buf, "n\xC3\xA9");
    std::memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(s.ToUTF8(buf, 2), 1u);  // the two-byte character no longer fits
    EXPECT_STREQ(buf, "n");
    EXPECT_EQ(s.ToUTF8(nullptr, 4), 0u);
    EXPECT_EQ(s.ToUTF8(buf, 0), 0u);

    // A character that UTF-8 cannot encode ends the conversion.
    for (const wchar_t* text : {L"ab\xD800" L"cd", L"ab\x110000" L"cd", L"ab\x7FFFFFFF"}) {
        KString bad(text);
        EXPECT_EQ(bad.GetUTF8Len(), 2u);
        EXPECT_EQ(bad.ToUTF8(buf, sizeof buf), 2u);
        EXPECT_STREQ(buf, "ab");
    }

    KString round;
    round.FromUTF8("\xE2\x82\xAC \xF0\x9F\x98\x80");
    std::string out(round.GetUTF8Len() + 1, '\0');
    EXPECT_EQ(round.ToUTF8(out.data(), out.size()), out.size() - 1);
    EXPECT_EQ(out.c_str(), std::string("\xE2\x82\xAC \xF0\x9F\x98\x80"));
}

TEST(KStringConverters, MultibyteToWideAndBack)
{
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    VRX_MB2W_Template<0> wide("gr\xC3\xBC\xC3\x9F");
    ASSERT_NE(wide.Text(), nullptr);
    EXPECT_STREQ(wide.Text(), L"gr\u00fc\u00df");
    VRX_MB2W_Template<0> invalid("ab\xFFz");
    EXPECT_EQ(invalid.Text(), nullptr);
    VRX_MB2W_Template<0> truncated("ab\xC3");
    EXPECT_EQ(truncated.Text(), nullptr);
    VRX_MB2W_Template<0> null(nullptr);
    EXPECT_EQ(null.Text(), nullptr);

    VRX_W2MB_Template<0> narrow(L"\u20ac1");
    ASSERT_NE(narrow.Text(), nullptr);
    EXPECT_STREQ(narrow.Text(), "\xE2\x82\xAC" "1");
    VRX_W2MB_Template<0> surrogate(L"a\xD800");
    EXPECT_EQ(surrogate.Text(), nullptr);

    // Not owning: the user takes the buffer over.
    char* taken = nullptr;
    {
        VRX_W2MB_Template<0> loose(L"keep", false);
        taken = loose.Text();
    }
    EXPECT_STREQ(taken, "keep");
    delete[] taken;
}

TEST(KStringConverters, CLocaleRefusesCharactersBeyondAscii)
{
    ScopedLocale plain("C");
    ASSERT_TRUE(plain.ok());
    VRX_W2MB_Template<0> narrow(L"caf\u00e9");
    EXPECT_EQ(narrow.Text(), nullptr);
    VRX_W2MB_Template<0> ascii(L"cafe");
    EXPECT_STREQ(ascii.Text(), "cafe");
}
