#include "pexal/PX_Shadow_Map.h"

#include <algorithm>

PX_Shadow_Map_Data::PX_Shadow_Map_Data(int width, int height)
    : depth_image(new PX_Image_Handle_Data(PX_Image_Format(PX_IMAGE_DEPTH32), std::max(width, 0),
                                           std::max(height, 0)))
{
}

PX_Shadow_Map_Data::PX_Shadow_Map_Data(PX_Shadow_Map_Data const& other)
    : PX_Counted(other),
      camera(other.camera),
      handedness(other.handedness),
      light(other.light),
      depth_image(other.depth_image),
      values{other.values[0], other.values[1], other.values[2]},
      needs_update(other.needs_update),
      cached_data(nullptr)
{
}

PX_Shadow_Map_Data::~PX_Shadow_Map_Data() { invalidate_cached_data(); }

PX_Shadow_Map_Data* PX_Shadow_Map_Data::copy() const { return new PX_Shadow_Map_Data(*this); }

void PX_Shadow_Map_Data::invalidate_cached_data()
{
    delete cached_data;
    cached_data = nullptr;
}

PX_Shadow_Map::PX_Shadow_Map() : m_body(new PX_Shadow_Map_Data) {}

PX_Shadow_Map::PX_Shadow_Map(int width, int height) : m_body(new PX_Shadow_Map_Data(width, height)) {}
