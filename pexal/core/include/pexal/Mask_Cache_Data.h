#pragma once
// A renderer stack's cache of clip masks: counted, shared between the renderers
// of one stack (the software z-buffer and the raster blaster publish it through
// their "Mask Cache" option), holding up to its capacity of Frame_Buffer_Mask
// objects in most-recently-used order. The front mask is the current one; the
// masked drawing routines read it after making the rendition's clip current.
//
// A cached mask is reused only when it was rasterised from a contour set with
// the same serial id, for the same window size and origin: a mask of another
// size would be read past its rows.

#include "pexal/Frame_Buffer_Mask.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Object.h"

#include <cstdint>

class Mask_Cache_Data : public PX_Counted {
public:
    static constexpr int Default_Capacity = 4;

    // A capacity below 1 is taken as 1.
    explicit Mask_Cache_Data(int capacity = Default_Capacity);
    Mask_Cache_Data(Mask_Cache_Data const&) = delete;
    Mask_Cache_Data& operator=(Mask_Cache_Data const&) = delete;
    ~Mask_Cache_Data() override;

    // A new empty cache of the same capacity (masks are not shared).
    Mask_Cache_Data* copy() const override;

    // Makes the mask of the clip for the window (width x height at the origin)
    // current: a cached match moves to the front; otherwise a new mask (below
    // capacity) or the least recently used one is sized, cleared and rasterised
    // from the clip and put in front. False, with the failed mask dropped, when
    // the window is empty or the mask's bits cannot be allocated.
    bool set_current_mask(PX_Contour_Set const& clip, int width, int height, int origin_x, int origin_y);

    // Whether the current mask was made from the clip for this window.
    bool is_current(PX_Contour_Set const& clip, int width, int height, int origin_x, int origin_y) const;

    // The front mask, null when the cache is empty.
    Frame_Buffer_Mask* current_mask() const { return masks; }

    // Frees every mask; the count becomes 0.
    void empty();

    int32_t count() const { return mask_count; }
    int32_t capacity() const { return mask_capacity; }

    Frame_Buffer_Mask* masks = nullptr;  // most recently used first
    Frame_Buffer_Mask* tail = nullptr;   // least recently used

private:
    static bool matches(Frame_Buffer_Mask const& mask, uint32_t key, int width, int height, int origin_x,
                        int origin_y);
    void unlink(Frame_Buffer_Mask* mask);
    void push_front(Frame_Buffer_Mask* mask);

    int32_t mask_count = 0;
    int32_t mask_capacity = Default_Capacity;
};
