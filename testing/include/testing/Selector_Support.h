#pragma once
// Test support for the selector bundles: setting a selector's options and
// reading back what it selected.
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Selector.h"

#include <gtest/gtest.h>

#include <vector>

namespace cgtest {

// Sets an option of the renderer's own table; the test fails when the table
// has no such option or refuses the value.
inline void set_option(PX_Renderer_Data& r, wchar_t const* name, PX_Option_Value const& value)
{
    PX_Option* const o = r.own_option_table().find(PX_String(name));
    ASSERT_NE(o, nullptr) << "no option";
    ASSERT_TRUE(o->set(value));
}

// One selected item: its first key and its proximity (or depth).
struct Picked {
    void const* key;
    float value;
    friend bool operator==(Picked const&, Picked const&) = default;
};

// The items the selector lists, best first.
inline std::vector<Picked> selected_items(PX_Selector_Data& selector)
{
    std::vector<Picked> out;
    PX_Selector_Item item;
    while (selector.show_next_selection_item(&item))
        out.push_back({item.keys[0], item.proximity});
    return out;
}

}  // namespace cgtest
