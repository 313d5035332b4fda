#pragma once
// Material handles. The geometry records store arrays of these handles; the
// material bodies and their shading are declared with the shaders.

#include "pexal/PX_Object.h"

class PX_Material_Data;

// Counted handle of a material body; empty by default, copying shares the body.
class PX_Material {
public:
    PX_Material() = default;
    explicit PX_Material(PX_Counted* body) : m_body(body) {}

    PX_Counted* body() const { return m_body.get(); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Counted> m_body;
};
