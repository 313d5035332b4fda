#pragma once
// Fog parameters hung on the rendition for devices to draw.

#include <cstdint>

#include "pexal/PX_Object.h"

class PX_Fog_Data : public PX_Counted {
public:
    PX_Fog_Data() = default;
    PX_Fog_Data* copy() const override { return new PX_Fog_Data(*this); }
    virtual int32_t type() const { return kind; }

    int32_t kind = 0;
    uint32_t words[3] = {0, 0, 0};
    bool flag = false;
    float values[5] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f};

protected:
    PX_Fog_Data(PX_Fog_Data const&) = default;
};

// Handle of a fog body; empty by default, copies share the body.
class PX_Fog {
public:
    PX_Fog() = default;
    explicit PX_Fog(PX_Fog_Data* body) : m_body(body) {}
    PX_Fog(PX_Fog const&) = default;
    PX_Fog& operator=(PX_Fog const&) = default;

    PX_Fog_Data* data() const { return m_body.get(); }
    PX_Fog_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

private:
    PX_Pointer<PX_Fog_Data> m_body;
};
