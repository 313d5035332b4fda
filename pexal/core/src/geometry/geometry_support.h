// Internal helpers of the geometry sources: counted references on bodies and
// the reproducible pivot sort.
#pragma once

#include <utility>

#include "pexal/PX_Object.h"

namespace px_geometry {

// Takes one reference to a body (null allowed).
inline void add_ref(PX_Counted const* body) {
    if (body) body->add_reference();
}

// Releases one reference; the body deletes itself with its last reference.
inline void release(PX_Counted const* body) {
    if (body) body->release_reference();
}

inline int ref_count(PX_Counted const* body) { return body->reference_count(); }

inline void renew_serial(PX_Counted* body) { body->renew_serial_id(); }

// Quicksort of first..last inclusive by the strict order less, with the last
// element as pivot; the smaller part is sorted by recursion and the larger by
// iteration, so the stack stays logarithmic. Equal elements end up in an order
// fixed by the input alone.
template <class T, class Less>
void pivot_sort(T* first, T* last, Less const& less) {
    while (first < last) {
        T const pivot = *last;
        T* i = first;
        T* j = last - 1;
        for (;;) {
            while (i < last && less(*i, pivot)) ++i;
            while (j > first && less(pivot, *j)) --j;
            if (i < j) {
                std::swap(*i, *j);
                ++i;
                --j;
            } else {
                break;
            }
        }
        std::swap(*i, *last);
        if (i - first < last - i) {
            pivot_sort(first, i - 1, less);
            first = i + 1;
        } else {
            pivot_sort(i + 1, last, less);
            last = i - 1;
        }
    }
}

}  // namespace px_geometry
