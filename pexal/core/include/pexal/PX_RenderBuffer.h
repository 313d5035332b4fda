#pragma once
// Render buffers: pre-built vertex and index arrays that a device may cache.
// The arrays belong to the creator of the body; copies share them.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// Primitive codes and vertex format bits of a render buffer.
enum : uint32_t {
    PX_RENDERBUFFER_POINTS = 1,
    PX_RENDERBUFFER_LINES = 2,
    PX_RENDERBUFFER_TRIANGLES = 3,
    PX_RENDERBUFFER_HAS_VERTEX_COLOR = 0x1,   // one 32-bit word after the position
    PX_RENDERBUFFER_HAS_VERTEX_NORMAL = 0x2,  // three floats
};

class PX_RenderBuffer_Data : public PX_Counted {
public:
    PX_RenderBuffer_Data() = default;
    PX_RenderBuffer_Data(PX_RenderBuffer_Data const&) = delete;
    ~PX_RenderBuffer_Data() override;
    // Shares the arrays; drops the colour, the flag bytes and the cache.
    PX_RenderBuffer_Data* copy() const override;

    // Replaces the record (destroying the old one) unless it is the same one.
    void set_cached_data(PX_Cached_Data const* data);

    PX_Cached_Data* cached_data = nullptr;
    uint32_t vertex_count = 0;
    int32_t word_2 = 0;
    int32_t index_count = 0;
    uint32_t word_4 = 0;
    float* vertices = nullptr;
    void* indices = nullptr;
    uint32_t primitive = 0;
    uint32_t vertex_format = 0;
    PX_RGB32 color;
    bool has_color = false;
    bool short_indices = false;
    uint8_t flag_bytes[4] = {0, 0, 0, 0};
};

class PX_RenderBuffer {
public:
    PX_RenderBuffer() = default;
    // Holds body (a new body, or one shared with another handle).
    explicit PX_RenderBuffer(PX_RenderBuffer_Data* body) : m_body(body) {}

    PX_RenderBuffer_Data* data() const { return m_body.get(); }
    PX_RenderBuffer_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_RenderBuffer_Data> m_body;
};
