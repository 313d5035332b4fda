#pragma once
// What the shaders read from a rendition, and the lighting sum the lit
// materials share. Everything here only reads: shading runs on shared bodies
// from several threads.

#include "pexal/PX_Types.h"

class PX_Rendition;
class PX_Matrix;
class PX_Texture;

namespace px_shading {

// The rendition's packed front colour as four floats (bytes times 1/255).
PX_RGBA front_color(PX_Rendition const* rendition);

// Whether the rendition carries a light set body.
bool has_light_set(PX_Rendition const* rendition);

// Unit vector from the target towards the eye of the rendition's camera; the
// default camera's (0, 0, -1) when the rendition has no camera body (the
// rendition itself is never changed).
PX_Vector eye_direction(PX_Rendition const* rendition);

// The rendition transform's viewing matrix (may be an empty handle) and handedness.
PX_Matrix const* viewing_matrix(PX_Rendition const* rendition);
int32_t handedness(PX_Rendition const* rendition);

// Reflectances of one lit sample.
struct Surface {
    PX_RGB start;     // initial accumulator (emissive colour or black)
    PX_RGB ambient;   // reflectance for ambient lights
    PX_RGB diffuse;   // surface colour for the diffuse term
    PX_RGB specular;  // specular colour
    float exponent;   // specular exponent
    bool fast_five;   // exponent 5.0 exactly is computed as s*s*s*s*s in float
};

// Sums the contribution of every light of the rendition's light set (in the
// order they were added) for a sample with the given normal, point, parameters
// and reference vector. The rendition must carry a light set.
PX_RGB light_sum(PX_Rendition const* rendition, PX_Vector const& normal, PX_Point const* point,
                 PX_Parameter const* parameters, PX_Vector const* reference, Surface const& surface);

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline PX_RGBA clamp01(PX_RGBA c) { return {clamp01(c.red), clamp01(c.green), clamp01(c.blue), clamp01(c.alpha)}; }

// A texture's value at a sample, combined with a colour by the texture's
// modulate flag, then its decal flag.
PX_RGBA textured_color(PX_Texture const& texture, PX_RGBA const& color, PX_Parameter const* parameters,
                       int count, PX_Point const* point, PX_Vector const* normal, PX_Rendition const* rendition);

}  // namespace px_shading
