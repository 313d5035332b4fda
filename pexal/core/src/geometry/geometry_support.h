// Internal helpers of the geometry sources: counted references on bodies.
#pragma once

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

}  // namespace px_geometry
