#include "pexal/PX_SelectionDelegate.h"

PX_SelectionDelegate_Data::~PX_SelectionDelegate_Data() { delete cached_data; }

void PX_SelectionDelegate_Data::set_cached_data(PX_Cached_Data const* data) {
    if (data == cached_data) return;
    delete cached_data;
    cached_data = const_cast<PX_Cached_Data*>(data);
}

PX_SelectionDelegate_Data* PX_SelectionDelegate_Data::copy() const { return new PX_SelectionDelegate_Data; }
