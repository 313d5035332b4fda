#include "pexal/Mask_Cache_Data.h"

#include <new>

Mask_Cache_Data::Mask_Cache_Data(int capacity) : mask_capacity(capacity < 1 ? 1 : capacity) {}

Mask_Cache_Data::~Mask_Cache_Data()
{
    empty();
}

Mask_Cache_Data* Mask_Cache_Data::copy() const
{
    return new Mask_Cache_Data(mask_capacity);
}

void Mask_Cache_Data::empty()
{
    Frame_Buffer_Mask* mask = masks;
    while (mask != nullptr) {
        Frame_Buffer_Mask* const next = mask->next;
        delete mask;
        mask = next;
    }
    masks = nullptr;
    tail = nullptr;
    mask_count = 0;
}

bool Mask_Cache_Data::matches(Frame_Buffer_Mask const& mask, uint32_t key, int width, int height, int origin_x,
                              int origin_y)
{
    PX_Image_Data const* const image = mask.mask_image.data();
    return image != nullptr && !image->empty() && mask.region_key == key && image->width == width &&
           image->height == height && mask.origin_x == origin_x && mask.origin_y == origin_y;
}

bool Mask_Cache_Data::is_current(PX_Contour_Set const& clip, int width, int height, int origin_x,
                                 int origin_y) const
{
    uint32_t const key = clip.empty() ? 0u : clip->serial_id();
    return masks != nullptr && matches(*masks, key, width, height, origin_x, origin_y);
}

void Mask_Cache_Data::unlink(Frame_Buffer_Mask* mask)
{
    if (mask->previous != nullptr)
        mask->previous->next = mask->next;
    else
        masks = mask->next;
    if (mask->next != nullptr)
        mask->next->previous = mask->previous;
    else
        tail = mask->previous;
    mask->next = nullptr;
    mask->previous = nullptr;
    --mask_count;
}

void Mask_Cache_Data::push_front(Frame_Buffer_Mask* mask)
{
    mask->previous = nullptr;
    mask->next = masks;
    if (masks != nullptr)
        masks->previous = mask;
    else
        tail = mask;
    masks = mask;
    ++mask_count;
}

bool Mask_Cache_Data::set_current_mask(PX_Contour_Set const& clip, int width, int height, int origin_x,
                                       int origin_y)
{
    uint32_t const key = clip.empty() ? 0u : clip->serial_id();
    for (Frame_Buffer_Mask* mask = masks; mask != nullptr; mask = mask->next) {
        if (matches(*mask, key, width, height, origin_x, origin_y)) {
            if (mask != masks) {
                unlink(mask);
                push_front(mask);
            }
            return true;
        }
    }
    if (width < 1 || height < 1)
        return false;

    Frame_Buffer_Mask* mask = nullptr;
    if (mask_count < mask_capacity) {
        mask = new (std::nothrow) Frame_Buffer_Mask;
        if (mask == nullptr)
            return false;
    } else {
        mask = tail;
        unlink(mask);
    }
    try {
        // A new origin at an unchanged size would keep the old one: drop the
        // bits first so the mask is always laid out for this window.
        PX_Image_Data const* const image = mask->mask_image.data();
        if (image == nullptr || image->width != width || image->height != height || mask->origin_x != origin_x ||
            mask->origin_y != origin_y)
            mask->mask_image = PX_Shared_Image();
        mask->establish_configuration(width, height, origin_x, origin_y);
        if (mask->mask_image.empty() || mask->mask_image.data()->empty()) {
            delete mask;
            return false;
        }
        mask->clear_and_rasterize_mask(clip);
    } catch (std::bad_alloc const&) {
        delete mask;
        return false;
    }
    push_front(mask);
    return true;
}
