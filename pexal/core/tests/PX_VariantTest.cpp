#include "pexal/PX_Variant.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

int live_records = 0;
struct Record : PX_Cached_Data {
    Record() { ++live_records; }
    ~Record() override { --live_records; }
};

PX_Variant integer(int v)
{
    PX_Variant x;
    x.writeable()->set_value(int32_t(v));
    return x;
}

TEST(PexalVariant, ScalarReadersByKind)
{
    PX_RGB const red{1.0f, 0.0f, 0.0f};
    struct Case {
        char const* what;
        void (*set)(PX_Variant_Data&);
        bool boolean;
        int32_t integer;
        float real;
        bool has_rgb;
        bool has_text;
    };
    static PX_RGB const kRed{1.0f, 0.0f, 0.0f};
    Case const cases[] = {
        {"empty", [](PX_Variant_Data&) {}, false, 0, 0.0f, false, false},
        {"boolean true", [](PX_Variant_Data& d) { d.set_boolean(true); }, true, 0, 0.0f, false, false},
        {"boolean false", [](PX_Variant_Data& d) { d.set_boolean(false); }, false, 0, 0.0f, false, false},
        {"integer 7", [](PX_Variant_Data& d) { d.set_value(int32_t(7)); }, true, 7, 0.0f, false, false},
        {"integer 0", [](PX_Variant_Data& d) { d.set_value(int32_t(0)); }, false, 0, 0.0f, false, false},
        {"float", [](PX_Variant_Data& d) { d.set_value(2.5f); }, false, 0, 2.5f, false, false},
        {"colour", [](PX_Variant_Data& d) { d.set_value(&kRed); }, false, 0, 0.0f, true, false},
        {"text", [](PX_Variant_Data& d) { d.set_value(L"oak"); }, false, 0, 0.0f, false, true},
        {"null text", [](PX_Variant_Data& d) { d.set_value(static_cast<wchar_t const*>(nullptr)); }, false, 0, 0.0f,
         false, false},
        {"null colour", [](PX_Variant_Data& d) { d.set_value(static_cast<PX_RGB const*>(nullptr)); }, false, 0, 0.0f,
         false, false},
    };
    for (Case const& c : cases) {
        PX_Variant v;
        c.set(*v.writeable());
        EXPECT_EQ(v.as_boolean(), c.boolean) << c.what;
        EXPECT_EQ(v.as_int(), c.integer) << c.what;
        EXPECT_EQ(v.as_float(), c.real) << c.what;
        EXPECT_EQ(v.as_rgb() != nullptr, c.has_rgb) << c.what;
        EXPECT_EQ(v.as_char() != nullptr, c.has_text) << c.what;
        if (c.has_rgb) {
            EXPECT_EQ(*v.as_rgb(), red) << c.what;
        }
        if (c.has_text) {
            EXPECT_STREQ(v.as_char(), L"oak") << c.what;
        }
        EXPECT_EQ(v.get_elem_count(), 0) << c.what;
    }
}

TEST(PexalVariant, UnknownKindCodesReadAsEmpty)
{
    for (int32_t kind : {-1, 7, 99}) {
        PX_Variant v;
        v.writeable()->kind = kind;
        v.writeable()->payload.word = 0x0101010101010101ull;
        EXPECT_FALSE(v.as_boolean()) << kind;
        EXPECT_EQ(v.as_int(), 0) << kind;
        EXPECT_EQ(v.as_float(), 0.0f) << kind;
        EXPECT_EQ(v.as_rgb(), nullptr) << kind;
        EXPECT_EQ(v.as_char(), nullptr) << kind;
        EXPECT_EQ(v.get_elem_count(), 0) << kind;
        PX_Variant* found = nullptr;
        EXPECT_FALSE(v.get_elem(L"x", found)) << kind;
        PX_Variant copy(v.data()->copy());
        EXPECT_EQ(copy.kind(), kind);
        v.writeable()->reset();  // frees nothing it does not own
        EXPECT_EQ(v.kind(), PX_VARIANT_EMPTY);
    }
}

TEST(PexalVariant, ElementsReplaceCaseBlindAndKeepOrder)
{
    PX_Variant tree;
    tree.set_elem(L"color", integer(1), true);
    tree.set_elem(L"Scale", integer(2), true);
    tree.set_elem(L"Color", integer(3), true);  // replaces "color"
    ASSERT_EQ(tree.get_elem_count(), 2);

    struct Expect {
        wchar_t const* name;
        int value;
    } const order[] = {{L"Scale", 2}, {L"Color", 3}};
    for (int i = 0; i < 2; ++i) {
        wchar_t const* name = nullptr;
        PX_Variant* value = nullptr;
        ASSERT_TRUE(tree.get_elem_at(i, name, value));
        EXPECT_STREQ(name, order[i].name);
        EXPECT_EQ(value->as_int(), order[i].value);
    }

    PX_Variant* found = nullptr;
    ASSERT_TRUE(tree.get_elem(L"COLOR", found));
    EXPECT_EQ(found->as_int(), 3);
    EXPECT_FALSE(tree.get_elem(L"missing", found));

    wchar_t const* name = nullptr;
    for (int bad : {-1, 2, 100}) {
        PX_Variant* value = nullptr;
        EXPECT_FALSE(tree.get_elem_at(bad, name, value)) << bad;
    }
}

TEST(PexalVariant, OneElementListHasNoSecond)
{
    PX_Variant tree;
    tree.set_elem(L"color", integer(1), true);
    tree.set_elem(L"Color", integer(2), true);
    EXPECT_EQ(tree.get_elem_count(), 1);
    wchar_t const* name = nullptr;
    PX_Variant* value = nullptr;
    EXPECT_FALSE(tree.get_elem_at(1, name, value));
}

TEST(PexalVariant, SetElemDropsOtherValueAndSharesElementBodies)
{
    PX_Variant leaf = integer(5);
    PX_Variant tree;
    tree.writeable()->set_value(L"was text");
    tree.set_elem(L"leaf", leaf, true);
    EXPECT_EQ(tree.kind(), PX_VARIANT_ELEMENTS);
    EXPECT_EQ(tree.as_char(), nullptr);
    EXPECT_EQ(leaf.data()->reference_count(), 2);

    PX_Variant* found = nullptr;
    ASSERT_TRUE(tree.get_elem(L"leaf", found));
    EXPECT_EQ(found->data(), leaf.data());

    tree.writeable()->reset();
    EXPECT_EQ(tree.kind(), PX_VARIANT_EMPTY);
    EXPECT_EQ(leaf.data()->reference_count(), 1);
}

TEST(PexalVariant, CopyOnWriteOfSharedTree)
{
    PX_Variant tree;
    tree.set_elem(L"a", integer(1), true);
    PX_Variant shared = tree;
    uint32_t const before = tree.data()->serial_id();

    shared.set_elem(L"b", integer(2), false);  // copies the shared body first
    EXPECT_NE(shared.data(), tree.data());
    EXPECT_EQ(tree.get_elem_count(), 1);
    EXPECT_EQ(shared.get_elem_count(), 2);
    EXPECT_EQ(tree.data()->serial_id(), before);

    // The copy shares the element bodies, it does not copy them.
    PX_Variant* in_tree = nullptr;
    PX_Variant* in_copy = nullptr;
    ASSERT_TRUE(tree.get_elem(L"a", in_tree));
    ASSERT_TRUE(shared.get_elem(L"a", in_copy));
    EXPECT_EQ(in_tree->data(), in_copy->data());

    // In place: same body, fresh serial id.
    PX_Variant_Data const* const body = shared.data();
    uint32_t const serial = body->serial_id();
    shared.set_elem(L"c", integer(3), true);
    EXPECT_EQ(shared.data(), body);
    EXPECT_NE(shared.data()->serial_id(), serial);
}

TEST(PexalVariant, CopiedColourAndTextAreOwned)
{
    PX_RGB const blue{0.0f, 0.0f, 1.0f};
    PX_Variant colour;
    colour.writeable()->set_value(&blue);
    PX_Variant_Data* const copy = colour.data()->copy();
    PX_Variant held(copy);
    colour.writeable(true)->reset();
    ASSERT_NE(held.as_rgb(), nullptr);
    EXPECT_EQ(*held.as_rgb(), blue);

    PX_Variant text;
    text.writeable()->set_value(L"walnut");
    PX_Variant text_copy(text.data()->copy());
    EXPECT_NE(text_copy.as_char(), text.as_char());
    text.writeable(true)->set_value(L"x");
    EXPECT_STREQ(text_copy.as_char(), L"walnut");
}

TEST(PexalVariant, CachedRecordIsNotCopiedAndDiesWithBody)
{
    live_records = 0;
    {
        PX_Variant v;
        v.writeable()->set_cached_data(new Record);
        EXPECT_EQ(live_records, 1);
        PX_Variant copy(v.data()->copy());
        EXPECT_EQ(copy.data()->cached_data, nullptr);
        v.writeable(true)->invalidate_cached_data();
        EXPECT_EQ(live_records, 0);
        v.writeable(true)->set_cached_data(new Record);
    }
    EXPECT_EQ(live_records, 0);
}

}  // namespace
