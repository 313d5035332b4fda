#include "pexal/Frame_Buffer_Mask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Pixel of a device coordinate: truncation of coordinate + 0.5 toward zero
// (limited to the 32-bit range; NaN reads as 0).
int64_t place(float coordinate)
{
    float const c = coordinate + 0.5f;
    if (!(c == c))
        return 0;
    if (c >= 2147483647.0f)
        return INT32_MAX;
    if (c <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(c);
}

// An edge stepped in 16.16 fixed point, kept modulo 2^32.
struct Edge {
    uint32_t start;
    uint32_t step;
    int64_t slope_value;  // the step before it is kept modulo 2^32

    Edge(int64_t xa, int64_t ya, int64_t xb, int64_t yb)
        : start(static_cast<uint32_t>(static_cast<int64_t>(xa) * 65536 + 32768)),
          step(static_cast<uint32_t>(((xb - xa) * 65536) / (yb - ya))),
          slope_value(((xb - xa) * 65536) / (yb - ya))
    {
    }
    int64_t slope() const { return slope_value; }
    uint32_t at(int64_t steps) const { return start + static_cast<uint32_t>(steps) * step; }
    static uint32_t column(uint32_t accumulator) { return (accumulator >> 16) & 0xFFFFu; }
};

struct Vertex {
    int64_t x, y;
};

void collect_triangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user)
{
    auto* const job = static_cast<std::pair<Frame_Buffer_Mask*, unsigned char>*>(user);
    PX_Point const strip[3] = {*a, *b, *c};
    VAZ_Draw_DC_Polytriangle(job->first, job->second, 3, strip);
}

}  // namespace

Frame_Buffer_Mask::~Frame_Buffer_Mask() = default;

int Frame_Buffer_Mask::establish_configuration(int width, int height, int ox, int oy)
{
    PX_Image_Data const* const current = mask_image.data();
    if (current != nullptr && current->width == width && current->height == height)
        return 0;

    // A size below one pixel makes an empty mask image.
    int const w = std::max(width, 0);
    int const h = std::max(height, 0);
    mask_image = PX_Shared_Image(w, h, PX_Image_Format(0), 0, nullptr, false);
    region = PX_Contour_Set();
    region_key = 0;
    float const far_x = static_cast<float>(ox + width) - 1.0f;
    float const far_y = static_cast<float>(oy + height) - 1.0f;
    PX_Point const corners[4] = {{static_cast<float>(ox), static_cast<float>(oy), 0.0f},
                                 {far_x, static_cast<float>(oy), 0.0f},
                                 {far_x, far_y, 0.0f},
                                 {static_cast<float>(ox), far_y, 0.0f}};
    window = PX_Contour_Set(4, corners, true);
    origin_x = ox;
    origin_y = oy;
    return 0;
}

void Frame_Buffer_Mask::clear_and_rasterize_mask(PX_Contour_Set const& clip)
{
    PX_Image_Data* const image = mask_image.data();
    if (image == nullptr || window.empty())
        return;

    // No clip set: an empty region, every pixel stays masked.
    PX_Contour_Set_Data* const combined =
        clip.empty() ? nullptr : window->process(PX_Contour_Operation{0}, clip.data());
    region = PX_Contour_Set(combined);
    region_key = clip.empty() ? 0u : clip->serial_id();

    for (int row = 0; row < image->height; ++row)
        std::memset(image->rows[row], m_mask_color, static_cast<size_t>(image->row_bytes));

    rasterize_mask(m_unmask_color);
}

void Frame_Buffer_Mask::rasterize_mask(unsigned char value)
{
    if (region.empty() || region->contour_count <= 0)
        return;
    std::pair<Frame_Buffer_Mask*, unsigned char> job{this, value};
    region.writeable(true)->triangulate(
        static_cast<PX_Contour_Set_Data::Simple_Triangle_Callback>(&collect_triangle), &job);
}

bool Frame_Buffer_Mask::is_masked(int x, int y) const
{
    PX_Image_Data const* const image = mask_image.data();
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return true;
    unsigned char const* const row = image->rows_bottom_up[y];
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void Frame_Buffer_Mask::set_row(PX_Bit_Ptr const& start, int count, unsigned char value)
{
    if (count <= 0)
        return;
    int const b = start.bit;
    unsigned char* byte = start.byte;
    auto replace = [value](unsigned char& target, unsigned mask) {
        target = static_cast<unsigned char>((target & ~mask) | (value & mask));
    };
    if (count < 8 - b) {
        unsigned const mask = (0xFFu >> b) & ~(0xFFu >> (b + count));
        replace(*byte, mask & 0xFFu);
        return;
    }
    replace(*byte, 0xFFu >> b);
    ++byte;
    int remaining = count - (8 - b);
    for (; remaining >= 8; remaining -= 8)
        *byte++ = value;
    if (remaining > 0)
        replace(*byte, (0xFFu << (8 - remaining)) & 0xFFu);
}

// Writes columns [left, right) of mask row y, limited to the mask.
void Frame_Buffer_Mask::write_span(int64_t y, uint32_t left, uint32_t right, unsigned char value)
{
    PX_Image_Data* const image = mask_image.data();
    if (y < 0 || y >= image->height)
        return;
    uint32_t const width = static_cast<uint32_t>(image->width);
    left = std::min(left, width);
    right = std::min(right, width);
    if (right <= left)
        return;
    unsigned char* const row = image->rows_bottom_up[static_cast<int>(y)];
    set_row(PX_Bit_Ptr{row + (left >> 3), static_cast<int32_t>(left & 7)}, static_cast<int>(right - left), value);
}

void Frame_Buffer_Mask::rasterize_triangle(PX_Point const& pa, PX_Point const& pb, PX_Point const& pc,
                                           unsigned char value)
{
    Vertex v[3] = {{place(pa.x) - origin_x, place(pa.y) - origin_y},
                   {place(pb.x) - origin_x, place(pb.y) - origin_y},
                   {place(pc.x) - origin_x, place(pc.y) - origin_y}};
    std::stable_sort(v, v + 3, [](Vertex const& a, Vertex const& b) { return a.y < b.y; });
    Vertex const top = v[0], middle = v[1], bottom = v[2];
    if (bottom.y - top.y <= 0)
        return;
    // Only rows of the mask are visited; the edges are stepped from the top
    // vertex, so skipping rows above the mask changes no column.
    int64_t const height = mask_image.data()->height;

    Edge const long_edge(top.x, top.y, bottom.x, bottom.y);

    if (middle.y > top.y) {
        Edge const short_edge(top.x, top.y, middle.x, middle.y);
        bool const long_is_right = long_edge.slope() >= short_edge.slope();  // equal: short on the left
        Edge const& left = long_is_right ? short_edge : long_edge;
        Edge const& right = long_is_right ? long_edge : short_edge;
        int64_t const first = std::max<int64_t>(top.y + 1, 0);
        int64_t const end = std::min<int64_t>(middle.y, height);
        for (int64_t y = first; y < end; ++y) {
            int64_t const steps = y - top.y;
            write_span(y, Edge::column(left.at(steps)), Edge::column(right.at(steps)), value);
        }
    }

    if (bottom.y > middle.y) {
        Edge const short_edge(middle.x, middle.y, bottom.x, bottom.y);
        bool const short_is_left = short_edge.start < long_edge.at(middle.y - top.y);
        int64_t const first = std::max<int64_t>(middle.y, 0);
        int64_t const end = std::min<int64_t>(bottom.y, height);
        for (int64_t y = first; y < end; ++y) {
            uint32_t const long_column = Edge::column(long_edge.at(y - top.y));
            uint32_t const short_column = Edge::column(short_edge.at(y - middle.y));
            if (short_is_left)
                write_span(y, short_column, long_column, value);
            else
                write_span(y, long_column, short_column, value);
        }
    }
}

void VAZ_Draw_DC_Polytriangle(Frame_Buffer_Mask* mask, unsigned char const& value, int count,
                              PX_Point const* points)
{
    if (mask == nullptr || mask->mask_image.data() == nullptr || points == nullptr || count < 3)
        return;
    for (int i = 0; i + 2 < count; ++i)
        mask->rasterize_triangle(points[i], points[i + 1], points[i + 2], value);
}
