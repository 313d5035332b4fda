#pragma once
// User pattern objects of the rendition's line and face records: dash patterns
// for lines, 1-bit fill patterns and hatch patterns for faces. Each is a handle
// over a shared body that never changes after construction, so renditions share
// pattern bodies freely.

#include "pexal/PX_Object.h"

#include <cstdint>

// Body of a dash pattern: one owned array of 16-bit values laid out as
// [0] pattern length, [1] dash count n, [2 .. n+1] the dashes, [n+2] -1.
class PX_Dash_Pattern_Data : public PX_Counted {
public:
    PX_Dash_Pattern_Data(int count, int16_t const* dashes, int16_t length);
    PX_Dash_Pattern_Data(PX_Dash_Pattern_Data const& other);
    PX_Dash_Pattern_Data& operator=(PX_Dash_Pattern_Data const&) = delete;
    ~PX_Dash_Pattern_Data() override;
    PX_Dash_Pattern_Data* copy() const override;

    int16_t* array;  // count + 3 elements
};

class PX_Dash_Pattern {
public:
    PX_Dash_Pattern() = default;
    // n dashes (a negative count counts as 0); a length of 0 or less becomes the
    // sum of the dashes, summed in 16-bit arithmetic.
    PX_Dash_Pattern(int n, int16_t const* dashes, int16_t length);

    PX_Dash_Pattern_Data* data() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    // The whole array (null for an empty handle).
    int16_t const* pattern() const { return m_body ? m_body->array : nullptr; }
    int16_t length() const { return m_body ? m_body->array[0] : 0; }
    int count() const { return m_body ? m_body->array[1] : 0; }
    bool same_body(PX_Dash_Pattern const& other) const { return m_body.get() == other.m_body.get(); }
    void release() { m_body.release(); }

private:
    PX_Pointer<PX_Dash_Pattern_Data> m_body;
};

// Body of a 1-bit pattern: rows of (width + 7) / 8 bytes, row after row.
class PX_Fill_Pattern_Data : public PX_Counted {
public:
    PX_Fill_Pattern_Data(int width, int height, unsigned char const* bits, bool copy);
    PX_Fill_Pattern_Data(PX_Fill_Pattern_Data const& other);
    PX_Fill_Pattern_Data& operator=(PX_Fill_Pattern_Data const&) = delete;
    ~PX_Fill_Pattern_Data() override;
    PX_Fill_Pattern_Data* copy() const override;

    unsigned char* bits;
    int32_t width;
    int32_t height;
    int32_t row_bytes;
    bool owns_bits;
};

class PX_Fill_Pattern {
public:
    PX_Fill_Pattern() = default;
    // With copy the bits are copied (height x row bytes); without, the caller's
    // bits are used and must outlive every handle to the pattern. A negative
    // width or height counts as 0.
    PX_Fill_Pattern(int width, int height, unsigned char const* bits, bool copy);

    PX_Fill_Pattern_Data* data() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    unsigned char const* pattern() const { return m_body ? m_body->bits : nullptr; }
    int width() const { return m_body ? m_body->width : 0; }
    int height() const { return m_body ? m_body->height : 0; }
    int padding() const { return m_body ? m_body->row_bytes : 0; }
    bool same_body(PX_Fill_Pattern const& other) const { return m_body.get() == other.m_body.get(); }
    void release() { m_body.release(); }

private:
    PX_Pointer<PX_Fill_Pattern_Data> m_body;
};

// One family of parallel hatch lines.
class PX_Parallel_Line_Set {
public:
    PX_Parallel_Line_Set() = default;
    PX_Parallel_Line_Set(float origin_x, float origin_y, float angle, float spacing, float offset, int dash_count,
                         float const* dashes);
    PX_Parallel_Line_Set(PX_Parallel_Line_Set const& other);
    PX_Parallel_Line_Set& operator=(PX_Parallel_Line_Set const& other);
    ~PX_Parallel_Line_Set();

    float origin_x = 0.0f;
    float origin_y = 0.0f;
    float angle = 0.0f;
    float spacing = 1.0f;
    float offset = 0.0f;
    int32_t dash_count = 0;
    float* dashes = nullptr;  // owned, dash_count floats
    float total_length = 1.0f;
};

class PX_Hatch_Pattern_Data : public PX_Counted {
public:
    PX_Hatch_Pattern_Data(int count, PX_Parallel_Line_Set const* sets, bool copy);
    PX_Hatch_Pattern_Data(PX_Hatch_Pattern_Data const& other);
    PX_Hatch_Pattern_Data& operator=(PX_Hatch_Pattern_Data const&) = delete;
    ~PX_Hatch_Pattern_Data() override;
    PX_Hatch_Pattern_Data* copy() const override;

    int32_t count;
    PX_Parallel_Line_Set* line_sets;
    bool owns_line_sets;
};

class PX_Hatch_Pattern {
public:
    PX_Hatch_Pattern() = default;
    // With copy the sets are copied; without, the caller's array is used and must
    // outlive every handle. A negative count counts as 0.
    PX_Hatch_Pattern(int count, PX_Parallel_Line_Set const* sets, bool copy);

    PX_Hatch_Pattern_Data* data() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    int count() const { return m_body ? m_body->count : 0; }
    PX_Parallel_Line_Set const* line_sets() const { return m_body ? m_body->line_sets : nullptr; }
    bool same_body(PX_Hatch_Pattern const& other) const { return m_body.get() == other.m_body.get(); }
    void release() { m_body.release(); }

private:
    PX_Pointer<PX_Hatch_Pattern_Data> m_body;
};
