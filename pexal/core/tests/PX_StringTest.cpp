#include "pexal/PX_String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring text_of(PX_String const& s)
{
    return s.is_null() ? L"<null>" : std::wstring(s.text(), static_cast<size_t>(s.length()));
}

TEST(PexalString, NullAndEmptyStates)
{
    PX_String const null_a;
    PX_String const null_b(static_cast<wchar_t const*>(nullptr));
    PX_String const empty(L"");
    for (PX_String const* s : {&null_a, &null_b}) {
        EXPECT_TRUE(s->is_null());
        EXPECT_EQ(s->length(), -1);
        EXPECT_TRUE(s->compare(empty));
        EXPECT_TRUE(s->compare(L""));
        EXPECT_TRUE(s->compare(static_cast<wchar_t const*>(nullptr)));
        EXPECT_FALSE(s->compare(L"a"));
    }
    EXPECT_FALSE(empty.is_null());
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.text()[0], L'\0');
    PX_String const copy_of_null(null_a);
    EXPECT_TRUE(copy_of_null.is_null());
}

TEST(PexalString, ComparisonIsExactAndCaseSensitive)
{
    struct Case {
        wchar_t const* a;
        wchar_t const* b;
        bool equal;
    };
    Case const cases[] = {
        {L"Window Size", L"Window Size", true}, {L"Window Size", L"window size", false},
        {L"Window", L"Window Size", false},     {L"Window Size", L"Window", false},
        {L"abc", L"", false},                   {L"", L"", true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(PX_String(c.a).compare(PX_String(c.b)), c.equal) << c.a << L" / " << c.b;
        EXPECT_EQ(PX_String(c.a).compare(c.b), c.equal) << c.a << L" / " << c.b;
        EXPECT_EQ(PX_String(c.b).compare(c.a), c.equal) << c.b << L" / " << c.a;
    }
    EXPECT_FALSE(PX_String(L"abc").compare(static_cast<wchar_t const*>(nullptr)));
}

TEST(PexalString, CopyKeepsExactBuffers)
{
    PX_String s(L"hello");
    s.copy(s);
    EXPECT_EQ(text_of(s), L"hello");
    s.copy(s.text());  // its own text
    EXPECT_EQ(text_of(s), L"hello");
    wchar_t const* const before = s.text();
    s.copy(PX_String(L"world"));  // same length: the buffer is reused
    EXPECT_EQ(s.text(), before);
    EXPECT_EQ(text_of(s), L"world");
    s.copy(PX_String(L"longer text"));
    EXPECT_EQ(text_of(s), L"longer text");
    EXPECT_EQ(s.text()[s.length()], L'\0');
    s.copy(PX_String());
    EXPECT_TRUE(s.is_null());
    s = L"assigned";
    PX_String t;
    t = s;
    EXPECT_EQ(text_of(t), L"assigned");
    PX_String moved(std::move(t));
    EXPECT_EQ(text_of(moved), L"assigned");
}

TEST(PexalString, Concatenation)
{
    PX_String s(L"ab");
    s.concatenate(s);
    EXPECT_EQ(text_of(s), L"abab");
    EXPECT_EQ(s.text()[4], L'\0');

    PX_String n;
    n.concatenate(PX_String());
    EXPECT_TRUE(n.is_null());
    n.concatenate(static_cast<wchar_t const*>(nullptr));
    EXPECT_TRUE(n.is_null());
    n.concatenate(PX_String(L""));
    EXPECT_FALSE(n.is_null());
    EXPECT_EQ(n.length(), 0);
    PX_String m;
    m.concatenate(L"");
    EXPECT_EQ(m.length(), 0);
    m.concatenate(L"xy");
    EXPECT_EQ(text_of(m), L"xy");

    EXPECT_TRUE((PX_String() + PX_String()).is_null());
    EXPECT_EQ(text_of(PX_String() + PX_String(L"r")), L"r");
    EXPECT_EQ(text_of(PX_String(L"l") + PX_String()), L"l");
    EXPECT_EQ(text_of(L"pre" + PX_String(L"fix")), L"prefix");
    EXPECT_TRUE((static_cast<wchar_t const*>(nullptr) + PX_String()).is_null());
    EXPECT_EQ(text_of(PX_String() + L""), L"");
    EXPECT_EQ(text_of(PX_String(L"a") + L"b"), L"ab");
}

TEST(PexalString, Formatting)
{
    PX_String s;
    EXPECT_EQ(s.Format(L"%dx%d", 1024, 768), 8);
    EXPECT_EQ(text_of(s), L"1024x768");
    EXPECT_EQ(s.Format(L"%ls: %ls\n\n", L"Name", L"Value"), 13);
    EXPECT_EQ(text_of(s), L"Name: Value\n\n");
    // A NUL produced by a conversion ends the string.
    EXPECT_EQ(s.Format(L"ab%lcde", static_cast<wint_t>(0)), 2);
    EXPECT_EQ(text_of(s), L"ab");
    EXPECT_EQ(s.Format(static_cast<wchar_t const*>(nullptr)), 0);
    EXPECT_TRUE(s.is_null());
    EXPECT_EQ(s.Format(L""), 0);
    EXPECT_FALSE(s.is_null());
    EXPECT_EQ(s.length(), 0);

    EXPECT_EQ(s.Format(PX_String(L"%d-%ls"), 7, L"seven"), 7);
    EXPECT_EQ(text_of(s), L"7-seven");
    EXPECT_EQ(s.Format(PX_String(L""), 1, 2), 0);
    EXPECT_EQ(text_of(s), L"");
    EXPECT_EQ(s.Format(PX_String(), 1, 2), 0);
    EXPECT_TRUE(s.is_null());

    std::wstring const big(3000, L'z');
    EXPECT_EQ(s.Format(L"[%ls]", big.c_str()), 3002);
    EXPECT_EQ(text_of(s), L"[" + big + L"]");
}

TEST(PexalString, ObjectAllocationFunctions)
{
    void* memory = PX_String::alloc(sizeof(PX_String));
    PX_String* s = new (memory) PX_String(L"placed");
    EXPECT_EQ(text_of(*s), L"placed");
    delete s;  // class-level delete returns the memory
}

}  // namespace
