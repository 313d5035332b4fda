#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PexalOptionValue, ConstructorsGiveTypeAndCount)
{
    struct Case {
        PX_Option_Value value;
        PX_Option_Enum::Type type;
        int count;
    };
    int marker = 0;
    Case const cases[] = {
        {PX_Option_Value(), PX_Option_Enum::Empty, 0},
        {PX_Option_Value(true), PX_Option_Enum::Boolean, 1},
        {PX_Option_Value(1), PX_Option_Enum::Integer, 1},
        {PX_Option_Value(1, 2), PX_Option_Enum::Integer, 2},
        {PX_Option_Value(1, 2, 3, 4, 5, 6), PX_Option_Enum::Integer, 6},
        {PX_Option_Value(1.0f, 2.0f, 3.0f), PX_Option_Enum::Float, 3},
        {PX_Option_Value(PX_String(L"s")), PX_Option_Enum::String, 1},
        {PX_Option_Value(L"text"), PX_Option_Enum::String, 1},
        {PX_Option_Value(PX_Palette()), PX_Option_Enum::Palette, 1},
        {PX_Option_Value(PX_Contour_Set()), PX_Option_Enum::Contour_Set, 1},
        {PX_Option_Value(static_cast<void const*>(&marker)), PX_Option_Enum::Pointer, 1},
        {PX_Option_Value(nullptr), PX_Option_Enum::Pointer, 1},
        {PX_Option_Value(&marker, &marker, nullptr, &marker), PX_Option_Enum::Pointer, 4},
        {PX_Option_Value(PX_Aggregate_Option()), PX_Option_Enum::Aggregate, 1},
        {PX_Option_Value(2.5), PX_Option_Enum::Double, 1},
        {PX_Option_Value(2.5, 3.5), PX_Option_Enum::Double, 2},
        {PX_Option_Value(1LL << 40), PX_Option_Enum::Long_Long, 1},
        {PX_Option_Value(PX_Option_Enum::String, 3), PX_Option_Enum::String, 3},
        {PX_Option_Value(static_cast<PX_Option_Enum::Type>(42), 3), static_cast<PX_Option_Enum::Type>(42), 3},
        {PX_Option_Value(PX_Option_Enum::Integer, -4), PX_Option_Enum::Integer, 0},  // a negative count is 0
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_EQ(c.value.count(), c.count);
    }
    EXPECT_EQ(PX_Option_Value(7, 8).integers()[1], 8);
    EXPECT_EQ(PX_Option_Value(1LL << 40).long_longs()[0], 1LL << 40);
    EXPECT_EQ(PX_Option_Value().data()->elements, nullptr);
    EXPECT_EQ(PX_Option_Value(static_cast<PX_Option_Enum::Type>(42), 3).data()->elements, nullptr);
    // Fresh elements: strings null, aggregates new tables.
    PX_Option_Value const strings(PX_Option_Enum::String, 2);
    EXPECT_TRUE(strings.strings()[1].is_null());
    PX_Option_Value const aggregates(PX_Option_Enum::Aggregate, 2);
    EXPECT_NE(aggregates.aggregates()[0].table(), aggregates.aggregates()[1].table());
}

TEST(PexalOptionValue, TypedReadsRefuseOtherTypes)
{
    PX_Option_Value const v(1.5f);
    EXPECT_EQ(v.integers(), nullptr);
    EXPECT_EQ(v.booleans(), nullptr);
    ASSERT_NE(v.floats(), nullptr);
    EXPECT_EQ(v.floats()[0], 1.5f);
    EXPECT_EQ(PX_Option_Value(PX_Option_Enum::Integer, 0).integers(), nullptr);
    // Aggregate access on a non-aggregate value gives the sentinel, and writes are refused.
    PX_Option_Value w(3);
    PX_Aggregate_Option const& sentinel = w.as_aggregate(0);
    EXPECT_EQ(&sentinel, &PX_Option_Value(true).as_aggregate(0));
    EXPECT_FALSE(w.set_as_aggregate(0, PX_Aggregate_Option()));
    PX_Option_Value agg(PX_Aggregate_Option{});
    EXPECT_EQ(&agg.as_aggregate(1), &sentinel);
    EXPECT_FALSE(agg.set_as_aggregate(1, PX_Aggregate_Option()));
}

TEST(PexalOptionValue, CopiesAreDeepForStringsAndSharedForHandles)
{
    PX_Palette palette;
    PX_Aggregate_Option aggregate;
    PX_Option_Value const strings(PX_String(L"abc"));
    PX_Option_Value_Data* copy = strings.data()->copy();
    static_cast<PX_String*>(copy->elements)[0] = L"changed";
    EXPECT_TRUE(strings.strings()[0].compare(L"abc"));
    delete copy;

    PX_Option_Value const palettes(palette);
    EXPECT_EQ(palette.data()->reference_count(), 2);
    PX_Option_Value_Data* pcopy = palettes.data()->copy();
    EXPECT_EQ(palette.data()->reference_count(), 3);
    delete pcopy;
    EXPECT_EQ(palette.data()->reference_count(), 2);

    PX_Option_Value const aggregates(aggregate);
    PX_Option_Value_Data* acopy = aggregates.data()->copy();
    EXPECT_EQ(static_cast<PX_Aggregate_Option*>(acopy->elements)[0].table(), aggregate.table());
    delete acopy;

    PX_Option_Value const empty(PX_Option_Enum::Float, 0);
    PX_Option_Value_Data* ecopy = empty.data()->copy();
    EXPECT_EQ(ecopy->count, 0);
    EXPECT_EQ(ecopy->elements, nullptr);
    delete ecopy;
}

TEST(PexalOptionValue, SetAsAggregateCopiesASharedBody)
{
    PX_Option_Value a(PX_Aggregate_Option{});
    PX_Option_Value b = a;
    PX_Option_Table* const before = a.as_aggregate(0).table();
    PX_Aggregate_Option replacement;
    EXPECT_TRUE(b.set_as_aggregate(0, replacement));
    EXPECT_EQ(a.as_aggregate(0).table(), before);
    EXPECT_EQ(b.as_aggregate(0).table(), replacement.table());
    EXPECT_NE(a.data(), b.data());
}

TEST(PexalOption, SetInheritAndFlags)
{
    PX_Option o(L"Buffer Depth", PX_Option_Enum::Global, 0);
    EXPECT_FALSE(o.is_set());  // the constructor's value is the default
    EXPECT_EQ(o.value().integers()[0], 0);
    EXPECT_EQ(o.type(), PX_Option_Enum::Integer);
    EXPECT_TRUE(o.is_global());

    EXPECT_TRUE(o.inherit(PX_Option_Value(8)));
    EXPECT_FALSE(o.is_set());
    EXPECT_EQ(o.value().integers()[0], 8);

    EXPECT_TRUE(o.set(PX_Option_Value(24)));
    EXPECT_TRUE(o.is_set());
    EXPECT_TRUE(o.inherit(PX_Option_Value(16)));  // a set option keeps its value
    EXPECT_EQ(o.value().integers()[0], 24);

    EXPECT_TRUE(o.set(PX_Option_Value()));  // the empty value leaves it not set
    EXPECT_FALSE(o.is_set());
    EXPECT_EQ(o.value().type(), PX_Option_Enum::Empty);

    // Copies share the value until one of them is set.
    PX_Option first(L"Window Size", PX_Option_Enum::Global, 10, 20);
    PX_Option second = first;
    EXPECT_EQ(first.value().data(), second.value().data());
    second.set(PX_Option_Value(30, 40));
    EXPECT_EQ(first.value().integers()[0], 10);
    EXPECT_EQ(second.value().integers()[0], 30);
}

TEST(PexalOption, ValuesOfAnotherTypeOrCountAreRefused)
{
    PX_Option size(L"Window Size", PX_Option_Enum::Global, 0, 0);
    struct Case {
        PX_Option_Value value;
        bool accepted;
    };
    Case const cases[] = {
        {PX_Option_Value(5, 6), true},      {PX_Option_Value(5.0f, 6.0f), false},
        {PX_Option_Value(5), false},        {PX_Option_Value(1, 2, 3), false},
        {PX_Option_Value(L"5x6"), false},   {PX_Option_Value(true), false},
        {PX_Option_Value(), true},          {PX_Option_Value(PX_Option_Enum::Integer, 2), true},
    };
    for (Case const& c : cases) {
        PX_Option o = size;
        EXPECT_EQ(o.set(c.value), c.accepted) << c.value.type() << "/" << c.value.count();
        if (!c.accepted) {
            EXPECT_FALSE(o.is_set());
            EXPECT_EQ(o.value().data(), size.value().data());
            EXPECT_FALSE(o.inherit(c.value));
            EXPECT_EQ(o.value().data(), size.value().data());
        }
    }
}

// ---- option tables ----

class OptionTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        alpha = table.add(PX_Option(L"Alpha Blending", PX_Option_Enum::Global, false));
        size = table.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 0, 0));
        origin = table.add(PX_Option(L"Window Origin", PX_Option_Enum::Global, 0, 0));
        // A/B/C nested through two aggregates.
        PX_Aggregate_Option inner;
        inner->add(PX_Option(L"C", PX_Option_Enum::Global, 3));
        PX_Aggregate_Option outer;
        outer->add(PX_Option(L"B", PX_Option_Enum::Global, inner));
        outer->add(PX_Option(L"Leaf", PX_Option_Enum::Global, 2));
        aggregate = table.add(PX_Option(L"A", PX_Option_Enum::Global, outer));
        table.add(PX_Option(L"/A", PX_Option_Enum::Global, 9));
        long_name = std::wstring(300, L'n');
        long_option = table.add(PX_Option(PX_String(long_name.c_str()), PX_Option_Enum::Local, 1.0));
    }

    PX_Option_Table table;
    PX_Option* alpha = nullptr;
    PX_Option* size = nullptr;
    PX_Option* origin = nullptr;
    PX_Option* aggregate = nullptr;
    PX_Option* long_option = nullptr;
    std::wstring long_name;
};

TEST_F(OptionTableTest, FindByNameAndPath)
{
    struct Case {
        std::wstring key;
        wchar_t const* expected_name;  // null: nothing found
    };
    std::wstring const long_path = long_name + L"/anything";
    Case const cases[] = {
        {L"Window Size", L"Window Size"},
        {L"window size", nullptr},
        {L"WINDOW SIZE", nullptr},
        {L"Window", nullptr},
        {L"Window Size ", nullptr},
        {L"", nullptr},
        {L"A", nullptr},  // an aggregate with no remaining path
        {L"A/Leaf", L"Leaf"},
        {L"A\\Leaf", L"Leaf"},
        {L"A/B/C", L"C"},
        {L"A\\B/C", L"C"},
        {L"A/B\\C", L"C"},
        {L"A/B", nullptr},
        {L"A/B/C/D", L"C"},  // a non-aggregate ends the path
        {L"A/Missing", nullptr},
        {L"A/", nullptr},
        {L"a/Leaf", nullptr},
        {L"Window Size/extra", L"Window Size"},
        {L"Window Size\\extra", L"Window Size"},
        {L"/A", L"/A"},  // a leading separator does not split
        {L"\\A", nullptr},
        {long_name, long_name.c_str()},
        {long_path, long_name.c_str()},
        {std::wstring(299, L'n'), nullptr},
        {std::wstring(301, L'n'), nullptr},
    };
    for (Case const& c : cases) {
        PX_Option* const found = table.find(PX_String(c.key.c_str()));
        if (c.expected_name == nullptr) {
            EXPECT_EQ(found, nullptr) << c.key;
        } else {
            ASSERT_NE(found, nullptr) << c.key;
            EXPECT_TRUE(found->name().compare(c.expected_name)) << c.key;
        }
    }
    EXPECT_EQ(table.find(PX_String()), nullptr);
}

TEST_F(OptionTableTest, FindMovesTheCursor)
{
    EXPECT_EQ(table.find(L"Window Size"), size);
    EXPECT_EQ(table.next(), origin);
    EXPECT_EQ(table.find(L"Nothing"), nullptr);
    EXPECT_EQ(table.next(), nullptr);
    EXPECT_EQ(table.first(), alpha);
    EXPECT_EQ(table.count(), 6);
}

TEST_F(OptionTableTest, AddReturnsTheTablesOwnOption)
{
    PX_Option argument(L"Extra", PX_Option_Enum::Global, 1);
    PX_Option* const added = table.add(argument);
    EXPECT_NE(added, &argument);
    added->set(PX_Option_Value(5));
    EXPECT_EQ(table.find(L"Extra")->value().integers()[0], 5);
    EXPECT_EQ(argument.value().integers()[0], 1);
    // Same name twice: the first wins.
    table.add(PX_Option(L"Extra", PX_Option_Enum::Global, 7));
    EXPECT_EQ(table.find(L"Extra"), added);
}

TEST_F(OptionTableTest, SetTakesOnlySetOptions)
{
    PX_Option_Table own;
    PX_Option* const own_size = own.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 0, 0));
    own.add(PX_Option(L"Window Origin", PX_Option_Enum::Global, 0, 0));
    own.add(PX_Option(L"Fresh", PX_Option_Enum::Local, 1));
    table.set(own);  // nothing set: nothing changes
    EXPECT_EQ(table.count(), 6);
    EXPECT_FALSE(size->is_set());

    own_size->set(PX_Option_Value(640, 480));
    own.find(L"Fresh")->set(PX_Option_Value(2));
    table.set(own);
    EXPECT_TRUE(size->is_set());
    EXPECT_EQ(size->value().data(), own_size->value().data());
    EXPECT_FALSE(origin->is_set());
    PX_Option* const fresh = table.find(L"Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->is_set());
    EXPECT_EQ(table.count(), 7);

    // A source value of another type for an existing name is refused.
    PX_Option_Table odd;
    odd.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 1.0f))->set(PX_Option_Value(2.0f));
    table.set(odd);
    EXPECT_EQ(size->value().integers()[0], 640);

    table.set(table);  // a table set from itself stays as it is
    EXPECT_EQ(table.count(), 7);
}

TEST_F(OptionTableTest, SetWithAnEmptyValueLeavesTheTargetNotSet)
{
    PX_Option_Table source;
    PX_Option* const s = source.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 0, 0));
    s->set(PX_Option_Value(1, 1));
    table.set(source);
    EXPECT_TRUE(size->is_set());
    // The source now holds an empty but set-looking value through a copy of its option.
    PX_Option_Table holder;
    PX_Option* const h = holder.add(*s);
    EXPECT_TRUE(h->is_set());
    h->set(PX_Option_Value());
    EXPECT_FALSE(h->is_set());
    table.set(holder);  // not set in the source: passed over
    EXPECT_TRUE(size->is_set());
}

TEST_F(OptionTableTest, InheritTakesGlobalDefaults)
{
    PX_Option_Table below;
    below.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 800, 600));
    below.add(PX_Option(L"Window ID", PX_Option_Enum::Local, static_cast<void const*>(&below)));
    below.add(PX_Option(L"New Global", PX_Option_Enum::Global, 1.5f));
    origin->set(PX_Option_Value(5, 5));
    below.add(PX_Option(L"Window Origin", PX_Option_Enum::Global, 1, 1));

    table.inherit(below);
    EXPECT_EQ(size->value().integers()[0], 800);
    EXPECT_FALSE(size->is_set());
    EXPECT_EQ(origin->value().integers()[0], 5);  // set: kept
    EXPECT_EQ(table.find(L"Window ID"), nullptr);  // local: passed over
    PX_Option* const added = table.find(L"New Global");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->is_set());

    PX_Option_Table locals;
    locals.add(PX_Option(L"Only Local", PX_Option_Enum::Local, 1));
    int const before = table.count();
    table.inherit(locals);
    EXPECT_EQ(table.count(), before);
}

TEST_F(OptionTableTest, UnsetInheritSetCombination)
{
    // The renderer framework's refresh: unset, inherit the table below, set the own table.
    PX_Option_Table below;
    below.add(PX_Option(L"Window Size", PX_Option_Enum::Global, 800, 600));
    below.add(PX_Option(L"Below Only", PX_Option_Enum::Global, 1));
    PX_Option_Table own;
    own.add(PX_Option(L"Window Origin", PX_Option_Enum::Global, 0, 0))->set(PX_Option_Value(3, 4));
    own.add(PX_Option(L"Own Only", PX_Option_Enum::Global, 2))->set(PX_Option_Value(5));

    alpha->set(PX_Option_Value(true));
    table.unset();
    table.inherit(below);
    table.set(own);
    EXPECT_FALSE(alpha->is_set());
    EXPECT_TRUE(alpha->value().booleans()[0]);  // named in neither: previous value, not set
    EXPECT_FALSE(size->is_set());
    EXPECT_EQ(size->value().integers()[1], 600);
    EXPECT_TRUE(origin->is_set());
    EXPECT_EQ(origin->value().integers()[1], 4);
    // Appended: the handed-down table's first, then the own table's.
    PX_Option* o = table.first();
    std::wstring last_two[2];
    for (; o != nullptr; o = table.next()) {
        last_two[0] = last_two[1];
        last_two[1] = o->name().text();
    }
    EXPECT_EQ(last_two[0], L"Below Only");
    EXPECT_EQ(last_two[1], L"Own Only");
}

TEST_F(OptionTableTest, CopiedTablesShareValuesUntilSet)
{
    size->set(PX_Option_Value(1, 2));
    table.first();
    PX_Option_Table* copy = table.copy();
    EXPECT_EQ(table.next(), nullptr);  // the copy walked the source's cursor to its end
    PX_Option* const copied_size = copy->find(L"Window Size");
    EXPECT_TRUE(copied_size->is_set());
    EXPECT_EQ(copied_size->value().data(), size->value().data());
    copied_size->set(PX_Option_Value(9, 9));
    EXPECT_EQ(size->value().integers()[0], 1);
    // Nested tables are shared, not copied.
    EXPECT_EQ(copy->find(L"A/Leaf"), table.find(L"A/Leaf"));
    delete copy;
}

}  // namespace
