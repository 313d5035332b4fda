#include "pexal/PX_Globals.h"

#include "pal/Diagnostics.h"

#include <cmath>
#include <cstdlib>
#include <string>

std::atomic<uint32_t> constinit PX_Serial_Counter{0};

PX_Object::~PX_Object() = default;
PX_Counted::~PX_Counted() = default;
PX_Cached_Data::~PX_Cached_Data() = default;

namespace {

// Rank of every cell of the 8 x 8 dither matrix, row by row.
constexpr uint8_t dither_rank[8][8] = {
    {63, 15, 51, 3, 60, 12, 48, 0},  {31, 47, 19, 35, 28, 44, 16, 32}, {55, 7, 59, 11, 52, 4, 56, 8},
    {23, 39, 27, 43, 20, 36, 24, 40}, {61, 13, 49, 1, 62, 14, 50, 2},  {29, 45, 17, 33, 30, 46, 18, 34},
    {53, 5, 57, 9, 54, 6, 58, 10},    {21, 37, 25, 41, 22, 38, 26, 42},
};

struct Shared_Builder {
    PX_Shared_Tables tables;
    Shared_Builder()
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                tables.dither_thresholds[r * 8 + c] = static_cast<uint16_t>(1024 * dither_rank[r][c] + 512);
        for (int i = 0; i < 64; ++i) {
            int n = 0;
            for (int v = i; v != 0; v >>= 1)
                n += v & 1;
            tables.bit_counts[i] = n;
        }
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (b & (1 << bit))
                    r |= 0x80 >> bit;
            tables.bit_reversal[b] = static_cast<uint8_t>(r);
            tables.lower_case[b] = static_cast<uint8_t>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
        }
        for (int i = 0; i <= 500; ++i)
            tables.acos_table[i] = static_cast<float>(std::acos(1.0 - static_cast<double>(i) / 250.0));
        // Three entries have always been held one unit in the last place off the
        // correctly rounded value; they are kept so results stay bit-identical.
        tables.acos_table[7] = std::nextafter(tables.acos_table[7], 4.0f);
        tables.acos_table[124] = std::nextafter(tables.acos_table[124], 4.0f);
        tables.acos_table[267] = std::nextafter(tables.acos_table[267], 0.0f);
        // A fixed linear congruential sequence; 23 bits per value, centred in
        // its cell, so every value lies strictly between 0 and 1.
        uint32_t state = 12345u;
        for (float& value : tables.random_floats) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<float>((static_cast<double>(state >> 9) + 0.5) / 8388608.0);
        }
    }
};

Shared_Builder shared_builder __attribute__((init_priority(101)));

// ---- dash patterns: every row is period, count n, n lengths, -1 ----

constexpr int16_t dash_0[] = {0, 0, -1};  // solid: no lengths
constexpr int16_t dash_1[] = {50, 2, 30, 20, -1};
constexpr int16_t dash_2[] = {20, 2, 0, 20, -1};
constexpr int16_t dash_3[] = {50, 4, 26, 12, 0, 12, -1};
constexpr int16_t dash_4[] = {100, 2, 25, 75, -1};
constexpr int16_t dash_5[] = {100, 2, 50, 50, -1};
constexpr int16_t dash_6[] = {100, 2, 75, 25, -1};
constexpr int16_t dash_7[] = {200, 2, 50, 150, -1};
constexpr int16_t dash_8[] = {200, 2, 100, 100, -1};
constexpr int16_t dash_9[] = {200, 2, 150, 50, -1};
constexpr int16_t dash_10[] = {100, 2, 60, 40, -1};
constexpr int16_t dash_11[] = {100, 6, 40, 12, 12, 12, 12, 12, -1};
constexpr int16_t dash_12[] = {100, 4, 70, 10, 10, 10, -1};
constexpr int16_t dash_13[] = {100, 6, 70, 10, 0, 10, 0, 10, -1};
constexpr int16_t dash_14[] = {100, 4, 80, 10, 0, 10, -1};
constexpr int16_t dash_15[] = {100, 8, 50, 10, 0, 10, 10, 10, 0, 10, -1};
constexpr int16_t dash_16[] = {100, 2, 0, 100, -1};
constexpr int16_t dash_17[] = {12, 2, 6, 6, -1};
constexpr int16_t dash_18[] = {100, 2, 60, 40, -1};
// Rows 19 to 32: the period is the sum of the lengths.
constexpr int16_t dash_19[] = {58, 2, 47, 11, -1};
constexpr int16_t dash_20[] = {117, 2, 47, 70, -1};
constexpr int16_t dash_21[] = {117, 4, 94, 12, 0, 11, -1};
constexpr int16_t dash_22[] = {129, 6, 94, 12, 0, 12, 0, 11, -1};
constexpr int16_t dash_23[] = {141, 8, 94, 12, 0, 12, 0, 12, 0, 11, -1};
constexpr int16_t dash_24[] = {78, 2, 0, 78, -1};
constexpr int16_t dash_25[] = {141, 4, 94, 12, 24, 11, -1};
constexpr int16_t dash_26[] = {177, 6, 94, 12, 24, 12, 24, 11, -1};
constexpr int16_t dash_27[] = {70, 4, 47, 12, 0, 11, -1};
constexpr int16_t dash_28[] = {129, 6, 47, 12, 47, 12, 0, 11, -1};
constexpr int16_t dash_29[] = {82, 6, 47, 12, 0, 12, 0, 11, -1};
constexpr int16_t dash_30[] = {141, 8, 47, 12, 47, 12, 0, 12, 0, 11, -1};
constexpr int16_t dash_31[] = {94, 8, 47, 12, 0, 12, 0, 12, 0, 11, -1};
constexpr int16_t dash_32[] = {154, 10, 47, 12, 47, 12, 0, 12, 0, 12, 0, 12, -1};
constexpr int16_t dash_extra[] = {100, 12, 1, 7, 3, 5, 5, 3, 7, 3, 5, 5, 3, 7, -1};

constexpr int16_t const* dash_table[Pexal_Global::Line_Pattern_Count] = {
    dash_0,  dash_1,  dash_2,  dash_3,  dash_4,  dash_5,  dash_6,  dash_7,  dash_8,     dash_9,     dash_10,    dash_11,
    dash_12, dash_13, dash_14, dash_15, dash_16, dash_17, dash_18, dash_19, dash_20,    dash_21,    dash_22,    dash_23,
    dash_24, dash_25, dash_26, dash_27, dash_28, dash_29, dash_30, dash_31, dash_32,    dash_extra, dash_extra, dash_extra,
};

// ---- 8 x 8 named patterns ----

constexpr uint8_t pattern_checkerboard[8] = {0x0F, 0x09, 0x09, 0x0F, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t pattern_crosshatch[8] = {0x10, 0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10};
constexpr uint8_t pattern_diamonds[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr uint8_t pattern_horizontal_bars[8] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
constexpr uint8_t pattern_slant_left[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
constexpr uint8_t pattern_slant_right[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint8_t pattern_square_dots[8] = {0x00, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00};
constexpr uint8_t pattern_vertical_bars[8] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
constexpr uint8_t pattern_undefined[8] = {0xFF, 0x38, 0x38, 0x10, 0x11, 0x01, 0x83, 0x83};

// ---- 32 x 32 patterns (codes 77 to 189) ----
//
// These are the library's own designs: plain geometric figures named after what
// they show. The coverage series (black_, alternate_, block_, dots_, big_dots_)
// set exactly round(N% of the cells) of each repeating cell, ordered so that a
// higher number always covers a superset of a lower one:
//   black_N      dispersed ordered dither over the whole 32 x 32 tile;
//   alternate_N  horizontal lines that thicken from the middle of 8-row bands;
//   block_N      squares growing from the centre of 8 x 8 cells;
//   dots_N       round dots growing from the centre of 8 x 8 cells;
//   big_dots_N   round dots growing from the centre of 16 x 16 cells.

constexpr int pattern32_count = 113;
uint8_t patterns32[pattern32_count][128];

// Rank of (x, y) in an n x n dispersed ordered dither (n a power of two).
int bayer_rank(int x, int y, int n)
{
    int rank = 0;
    for (int half = n / 2; half >= 1; half /= 2) {
        int const qx = (x / half) & 1;
        int const qy = (y / half) & 1;
        static constexpr int quadrant[2][2] = {{0, 3}, {2, 1}};  // [qx][qy]
        rank = rank * 4 + quadrant[qx][qy];
    }
    return rank;
}

template <class Pred>
void draw(uint8_t* bits, Pred pred)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (pred(x, y))
                bits[y * 4 + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
}

int coverage_cells(int percent, int total)
{
    return (percent * total + 50) / 100;
}

// Cell-based coverage: metric(dx, dy) orders the cells of a period x period cell
// (ties broken by the dither rank); the first round(percent) of them are set.
template <class Metric>
void draw_cells(uint8_t* bits, int period, int percent, Metric metric)
{
    int const total = period * period;
    int const wanted = coverage_cells(percent, total);
    // order[k] = rank of cell k within the cell
    int order[256];
    for (int k = 0; k < total; ++k) {
        int const cx = k % period, cy = k / period;
        int smaller = 0;
        long const mk = metric(cx, cy);
        int const bk = bayer_rank(cx, cy, period);
        for (int j = 0; j < total; ++j) {
            int const jx = j % period, jy = j / period;
            long const mj = metric(jx, jy);
            if (mj < mk || (mj == mk && bayer_rank(jx, jy, period) < bk))
                ++smaller;
        }
        order[k] = smaller;
    }
    draw(bits, [&](int x, int y) { return order[(y % period) * period + (x % period)] < wanted; });
}

void draw_black(uint8_t* bits, int percent)
{
    int const wanted = coverage_cells(percent, 1024);
    draw(bits, [&](int x, int y) { return bayer_rank(x, y, 32) < wanted; });
}

void draw_alternate(uint8_t* bits, int percent)
{
    // Rows of an 8-row band in the order they fill: middle first.
    static constexpr int row_order[8] = {7, 5, 3, 1, 0, 2, 4, 6};
    int const wanted = coverage_cells(percent, 256);
    // Within a row, columns fill in bit-reversed order so partial rows stay even.
    auto column_rank = [](int x) {
        int r = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (x & (1 << bit))
                r |= 16 >> bit;
        return r;
    };
    draw(bits, [&](int x, int y) { return row_order[y % 8] * 32 + column_rank(x) < wanted; });
}

// Distances from the centre of a cell, in doubled units to stay integral.
long chebyshev(int x, int y, int period)
{
    long const dx = std::labs(2L * x + 1 - period), dy = std::labs(2L * y + 1 - period);
    return dx > dy ? dx : dy;
}
long euclid2(int x, int y, int period)
{
    long const dx = 2L * x + 1 - period, dy = 2L * y + 1 - period;
    return dx * dx + dy * dy;
}

int mod(int a, int m)
{
    int const r = a % m;
    return r < 0 ? r + m : r;
}

void build_patterns32()
{
    int n = 0;
    auto next = [&]() { return patterns32[n++]; };
    auto dots = [](uint8_t* b, int period, int percent) {
        draw_cells(b, period, percent, [period](int x, int y) { return euclid2(x, y, period); });
    };

    // named patterns, codes 77 to 111
    dots(next(), 16, 30);                                                                  // dots_big
    dots(next(), 8, 30);                                                                   // dots_medium
    draw(next(), [](int x, int y) { return x % 4 == 0 && y % 4 == 0; });                   // dots_small
    draw(next(), [](int x, int y) { return mod(x - y, 8) < 2; });                          // slant_left_32x32
    draw(next(), [](int x, int y) { return mod(x + y, 8) >= 6; });                         // slant_right_32x32
    draw_black(next(), 15);                                                                // screen_15
    draw_black(next(), 25);                                                                // screen_25
    draw_black(next(), 20);                                                                // screen_20
    draw_black(next(), 75);                                                                // screen_75
    draw_black(next(), 85);                                                                // screen_75_more
    draw_black(next(), 50);                                                                // screen_50
    draw_black(next(), 60);                                                                // screen_50_more
    draw(next(), [](int, int y) { return y % 2 == 0; });                                   // screen_thin_50
    draw(next(), [](int x, int y) { return ((x + y) / 2) % 2 == 0; });                     // screen_hatched_50
    draw(next(), [](int x, int y) { return x % 8 < 2 || y % 8 < 2; });                     // trellis
    draw(next(), [](int x, int y) { return mod(y + std::abs(x % 8 - 4), 8) == 0; });       // zigzag
    draw(next(), [](int x, int y) { return (x + y) % 32 < 2; });                           // diagonal
    draw(next(), [](int x, int y) { return x % 16 <= y % 16; });                           // triangle
    draw(next(), [](int x, int y) { return x % 8 <= y % 8; });                             // triangle_more
    draw(next(), [](int x, int y) { return y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0; });  // bricks
    draw(next(), [](int x, int y) { return y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0; });  // bricks_big
    draw(next(), [](int x, int y) { return x % 8 == 0 || y % 8 == 0; });                   // squares
    draw(next(), [](int x, int y) { return x % 8 <= 1 || y % 8 == 0 || y % 8 == 7; });     // squares_3d
    draw(next(), [](int x, int y) { return mod(x + y, 16) == 0 || mod(x - y, 16) == 0; }); // diamond_plaid
    draw(next(), [](int x, int y) { return chebyshev(x % 16, y % 16, 16) % 8 == 1; });     // ziggurat
    draw(next(), [](int x, int y) { return mod(x + y, 8) == 0 || mod(x - y, 8) == 0; });   // diagonal_thatch
    draw(next(), [](int x, int y) {                                                        // zipper
        int const c = x % 16;
        return c == 0 || (y % 4 < 2 ? (c == 1 || c == 2) : (c == 14 || c == 15));
    });
    draw(next(), [](int x, int y) { return mod(x + y, 8) == 0 && y % 8 < 4; });            // slants
    draw(next(), [](int x, int y) { return mod(x + y, 8) == 0 && y % 8 < 6; });            // slants_more
    draw(next(), [](int x, int y) { return mod(x - y, 16) == 0; });                        // diags
    draw(next(), [](int x, int y) { return mod(x - y, 8) == 0; });                         // diags_more
    draw(next(), [](int x, int y) {                                                        // marks
        int const cx = x % 16 - 8, cy = y % 16 - 8;
        return (cx == 0 && std::abs(cy) <= 2) || (cy == 0 && std::abs(cx) <= 2);
    });
    draw(next(), [](int x, int y) {                                                        // marks_more
        int const cx = x % 8 - 4, cy = y % 8 - 4;
        return (cx == 0 && std::abs(cy) <= 1) || (cy == 0 && std::abs(cx) <= 1);
    });
    draw(next(), [](int x, int y) {                                                        // diamonds_thick
        int const d = std::abs(x % 16 - 8) + std::abs(y % 16 - 8);
        return d == 7 || d == 8;
    });
    draw(next(), [](int x, int y) { return std::abs(x % 16 - 8) + std::abs(y % 16 - 8) == 8; });  // diamonds_thin

    // black_0 .. black_100, codes 112 to 128
    for (int p : {0, 10, 15, 20, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100})
        draw_black(next(), p);
    // alternate_5 .. alternate_95, codes 129 to 143
    for (int p : {5, 10, 15, 20, 25, 35, 40, 45, 50, 65, 70, 80, 85, 90, 95})
        draw_alternate(next(), p);
    // block_5 .. block_95, codes 144 to 161
    for (int p : {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 65, 70, 75, 80, 85, 90, 95})
        draw_cells(next(), 8, p, [](int x, int y) { return chebyshev(x, y, 8); });
    // dots_5 .. dots_95, codes 162 to 175
    for (int p : {5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 75, 85, 90, 95})
        dots(next(), 8, p);
    // big_dots_5 .. big_dots_95, codes 176 to 189
    for (int p : {5, 10, 20, 30, 40, 50, 60, 65, 70, 75, 80, 85, 90, 95})
        dots(next(), 16, p);
}

uint8_t const* face_table[Pexal_Global::Face_Pattern_Count];

// ---- screening thresholds (percentages, ending with the sentinel 101) ----

constexpr float thresholds_black[] = {5,    12.5, 17.5, 27.5, 37.5, 42.5, 47.5, 52.5, 57.5,
                                      62.5, 67.5, 72.5, 77.5, 82.5, 87.5, 95,   101};
constexpr float thresholds_alternate[] = {2.5,  7.5,  12.5, 17.5, 22.5, 30,   37.5, 42.5, 47.5,
                                          57.5, 67.5, 75,   82.5, 87.5, 92.5, 97.5, 101};
constexpr float thresholds_block[] = {2.5,  7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5, 42.5, 47.5,
                                      55,   62.5, 67.5, 72.5, 77.5, 82.5, 87.5, 92.5, 97.5, 101};
constexpr float thresholds_dots[] = {2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 35,   45,
                                     55,  65,  72.5, 80,   87.5, 92.5, 97.5, 101};
constexpr float thresholds_big_dots[] = {2.5,  7.5,  15,   25,   35,   45,   55,   62.5,
                                         67.5, 72.5, 77.5, 82.5, 87.5, 92.5, 97.5, 101};
constexpr float const* screening_table[5] = {thresholds_black, thresholds_alternate, thresholds_block,
                                             thresholds_dots, thresholds_big_dots};
// First pattern code of each family minus 2 (k counts from 2).
constexpr int screening_base[5] = {111, 127, 142, 160, 174};

constexpr int black_0_code = 112;
constexpr int black_100_code = 128;

}  // namespace

PX_Shared_Tables const& SHARED = shared_builder.tables;

Pexal_Global PEXAL __attribute__((init_priority(102)));

Pexal_Global::Pexal_Global()
    : bundle_registry(nullptr), m_line_patterns(nullptr), m_face_patterns(nullptr), m_screening_thresholds(nullptr)
{
    // Level n sets the cells whose threshold lies below 65536 - 1024 n.
    for (int level = 0; level < Screening_Levels; ++level) {
        for (int r = 0; r < 8; ++r) {
            uint8_t row = 0;
            for (int c = 0; c < 8; ++c)
                if (SHARED.dither_thresholds[r * 8 + c] < 65536 - 1024 * level)
                    row |= static_cast<uint8_t>(1u << c);
            m_screening_levels[level][r] = row;
        }
    }
    validate_line_pattern_lengths();
    validate_face_pattern_bits();
    validate_screening_thresholds();
}

Pexal_Global::~Pexal_Global()
{
    delete bundle_registry;
    bundle_registry = nullptr;
}

void Pexal_Global::validate_line_pattern_lengths()
{
    m_line_patterns = dash_table;
}

void Pexal_Global::validate_face_pattern_bits()
{
    static bool built = false;
    if (!built) {
        build_patterns32();
        built = true;
    }
    for (int code = 0; code <= 64; ++code)
        face_table[code] = m_screening_levels[code];
    face_table[65] = pattern_checkerboard;
    face_table[66] = pattern_crosshatch;
    face_table[67] = pattern_diamonds;
    face_table[68] = pattern_horizontal_bars;
    face_table[69] = pattern_slant_left;
    face_table[70] = pattern_slant_right;
    face_table[71] = pattern_square_dots;
    face_table[72] = pattern_vertical_bars;
    for (int code = 73; code <= 76; ++code)
        face_table[code] = pattern_undefined;
    for (int i = 0; i < pattern32_count; ++i)
        face_table[First_32x32_Pattern + i] = patterns32[i];
    for (int code = First_Screening_Code; code <= Last_Screening_Code; ++code)
        face_table[code] = pattern_undefined;
    m_face_patterns = face_table;
}

void Pexal_Global::validate_screening_thresholds()
{
    m_screening_thresholds = screening_table;
}

int16_t const* Pexal_Global::line_pattern(PX_Line_Pattern code) const
{
    if (code < 0 || code >= Line_Pattern_Count)
        return nullptr;
    return m_line_patterns[code];
}

uint8_t const* Pexal_Global::face_pattern_bits(PX_Face_Pattern code) const
{
    if (code < 0 || code >= Face_Pattern_Count)
        return nullptr;
    return m_face_patterns[code];
}

int Pexal_Global::face_pattern_size(PX_Face_Pattern code)
{
    if (code < 0 || code >= Face_Pattern_Count)
        return 0;
    return (code >= First_32x32_Pattern && code <= Last_32x32_Pattern) ? 32 : 8;
}

uint8_t const* Pexal_Global::screening_level(int level) const
{
    if (level < 0 || level >= Screening_Levels)
        return nullptr;
    return m_screening_levels[level];
}

float const* Pexal_Global::screening_thresholds(int code) const
{
    if (code < First_Screening_Code || code > Last_Screening_Code)
        return nullptr;
    return m_screening_thresholds[code - First_Screening_Code];
}

uint8_t const* Pexal_Global::screening_pattern_bits(int code, float percent) const
{
    float const* list = screening_thresholds(code);
    if (list == nullptr)
        return m_face_patterns[black_100_code];
    int k = 1;
    while (list[k - 1] != 101.0f && list[k - 1] <= percent)
        ++k;
    if (k == 1)
        return m_face_patterns[black_0_code];
    if (list[k - 1] == 101.0f)
        return m_face_patterns[black_100_code];
    return m_face_patterns[screening_base[code - First_Screening_Code] + k];
}

int PV_Fail_Assertion(wchar_t const* message, wchar_t const* facility, wchar_t const* file, int line)
{
    std::wstring text = message != nullptr ? message : L"";
    if (facility != nullptr && facility[0] != L'\0') {
        text += L"\nfacility: ";
        text += facility;
    }
    if (file != nullptr && file[0] != L'\0') {
        text += L"\nfile: ";
        text += file;
    }
    if (line > 0) {
        text += L"\nline: ";
        text += std::to_wstring(line);
    }
    Morvane::Plandra::PAL::Diagnostics::assertMessage(text.c_str(), Morvane::Plandra::PAL::Diagnostics::kAssertLog);
    return 0;
}

void* PV_AllocateMemory(unsigned long size, PexalHeap*)
{
    return std::malloc(size);
}

void* PV_AllocateMemory(unsigned long size)
{
    return std::malloc(size);
}

void PV_ReleaseMemory(void* memory)
{
    std::free(memory);
}

PexalHeap* PV_Create_PexalHeap()
{
    return nullptr;
}

void PV_Destroy_PexalHeap(PexalHeap*) {}
void PV_Disable_PexalHeap_Freeing(PexalHeap*) {}
void PV_Enable_PexalHeap_Freeing(PexalHeap*) {}

int dprintf(char const*, ...)
{
    return 0;
}
