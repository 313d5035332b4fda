#pragma once
// Metric records the font engines fill: the metrics of a font, of one glyph,
// of a measured text, and a font's PANOSE classification.

#include <cstdint>

struct PX_Font_Metrics {
    float em_size = 0.0f;
    float design_height = 0.0f;
    float cap_height = 0.0f;
    float height = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float internal_leading = 0.0f;
    float line_spacing = 0.0f;
    float italic_angle = 0.0f;  // tenths of a degree
    uint16_t first_char = 0;
    uint16_t last_char = 0;
    uint16_t default_char = 0;
    uint16_t break_char = 0;
};
static_assert(sizeof(PX_Font_Metrics) == 44);

struct PX_Glyph_Metrics {
    float black_box_width = 0.0f;
    float black_box_height = 0.0f;
    float origin_x = 0.0f;
    float origin_y = 0.0f;
    float reserved = 0.0f;
    float cell_increment_x = 0.0f;
    float cell_increment_y = 0.0f;
};
static_assert(sizeof(PX_Glyph_Metrics) == 28);

struct PX_Extent_Metrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float leading_width = 0.0f;   // side bearing before the first character
    float trailing_width = 0.0f;  // side bearing after the last character
    float* widths = nullptr;      // the caller's per-character widths, may be null
};

// The ten PANOSE bytes in their classification order (family type, serif
// style, weight, proportion, contrast, stroke variation, arm style, letter
// form, midline, x-height).
struct PX_Panose {
    uint8_t values[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(PX_Panose) == 10);
