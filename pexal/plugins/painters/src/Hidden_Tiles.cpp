// Spatial subdivision of the update area: halves the area alternately across
// x and y while most items fall on one side, copying the items that straddle
// a cut, and sorts and draws every tile on its own.
#include "painters/Painter.h"

#include <cstdint>

namespace {

constexpr int Tile_Threshold = 99;

// Middle of a tile side, (low + high) / 2 in 64 bits, truncated toward zero.
int64_t middle(int32_t low, int32_t high) { return (int64_t(low) + int64_t(high)) / 2; }

template <bool X>
bool worth_chopping(int count, Hidden_Item* list, PX_Int_Rectangle const& area)
{
    int32_t const low = X ? area.left : area.bottom;
    int32_t const high = X ? area.right : area.top;
    if (int64_t(high) - low < 5)
        return false;
    float const mid = float(middle(low, high));
    int allowance = int(0.2 * count);
    for (Hidden_Item const* item = list; item != nullptr; item = item->next) {
        float const lo = X ? item->x_min : item->y_min;
        float const hi = X ? item->x_max : item->y_max;
        if (lo <= mid && mid <= hi) {
            if (allowance == 0)
                return false;
            --allowance;
        }
    }
    return true;
}

// Splits the list across the middle; items across it go to the low side and
// a copy of each to the high side. Both keep the list's order.
template <bool X>
void split(Hidden_Item* list, float mid, Hidden_Item*& low, int& low_count, Hidden_Item*& high, int& high_count)
{
    Hidden_Item** low_tail = &low;
    Hidden_Item** high_tail = &high;
    low = high = nullptr;
    low_count = high_count = 0;
    auto append = [](Hidden_Item**& tail, Hidden_Item* item, int& n) {
        item->next = nullptr;
        *tail = item;
        tail = &item->next;
        ++n;
    };
    while (list != nullptr) {
        Hidden_Item* const item = list;
        list = list->next;
        float const lo = X ? item->x_min : item->y_min;
        float const hi = X ? item->x_max : item->y_max;
        if (hi < mid) {
            append(low_tail, item, low_count);
        } else if (lo > mid) {
            append(high_tail, item, high_count);
        } else {
            Hidden_Item* const copy = copy_hidden_item(item);
            append(low_tail, item, low_count);
            append(high_tail, copy, high_count);
        }
    }
}

}  // namespace

bool worth_chopping_x(int count, Hidden_Item* list, PX_Int_Rectangle const& area)
{
    return worth_chopping<true>(count, list, area);
}

bool worth_chopping_y(int count, Hidden_Item* list, PX_Int_Rectangle const& area)
{
    return worth_chopping<false>(count, list, area);
}

void Painter::quadratize_and_draw(int count, Hidden_Item* list, PX_Int_Rectangle const& area, bool x_first)
{
    if (count <= Tile_Threshold) {
        full_sort_and_draw(list, area);
        return;
    }
    if (x_first) {
        if (worth_chopping_x(count, list, area))
            chop_x_and_try_again(list, area);
        else if (worth_chopping_y(count, list, area))
            chop_y_and_try_again(list, area);
        else
            full_sort_and_draw(list, area);
    } else {
        if (worth_chopping_y(count, list, area))
            chop_y_and_try_again(list, area);
        else if (worth_chopping_x(count, list, area))
            chop_x_and_try_again(list, area);
        else
            full_sort_and_draw(list, area);
    }
}

// Splits the tile at its middle column (X) or row and draws both halves, the
// next cuts going the other way. Both halves include the middle.
template <bool X>
void chop_and_try_again(Painter& painter, Hidden_Item* list, PX_Int_Rectangle const& area)
{
    int64_t const m = X ? middle(area.left, area.right) : middle(area.bottom, area.top);
    Hidden_Item *low, *high;
    int low_count, high_count;
    split<X>(list, float(m), low, low_count, high, high_count);
    PX_Int_Rectangle low_area = area, high_area = area;
    (X ? low_area.right : low_area.top) = int32_t(m);
    (X ? high_area.left : high_area.bottom) = int32_t(m);
    if (low != nullptr)
        painter.quadratize_and_draw(low_count, low, low_area, !X);
    if (high != nullptr)
        painter.quadratize_and_draw(high_count, high, high_area, !X);
}

void Painter::chop_x_and_try_again(Hidden_Item* list, PX_Int_Rectangle const& area)
{
    chop_and_try_again<true>(*this, list, area);
}

void Painter::chop_y_and_try_again(Hidden_Item* list, PX_Int_Rectangle const& area)
{
    chop_and_try_again<false>(*this, list, area);
}
