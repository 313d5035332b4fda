#pragma once
// Selection delegate records.

#include <cstdint>

#include "pexal/PX_Object.h"

// Selection delegate: a cache record slot and two words reserved for the
// creator of the body, which the library neither reads nor copies.
class PX_SelectionDelegate_Data : public PX_Counted {
public:
    PX_SelectionDelegate_Data() = default;
    PX_SelectionDelegate_Data(PX_SelectionDelegate_Data const&) = delete;
    ~PX_SelectionDelegate_Data() override;
    PX_SelectionDelegate_Data* copy() const override;

    void set_cached_data(PX_Cached_Data const* data);

    PX_Cached_Data* cached_data = nullptr;
    uint64_t reserved[2] = {0, 0};
};
