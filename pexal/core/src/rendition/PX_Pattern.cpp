#include "pexal/PX_Pattern.h"

#include <algorithm>
#include <cstring>

// ---- Dash patterns ----------------------------------------------------------

PX_Dash_Pattern_Data::PX_Dash_Pattern_Data(int count, int16_t const* dashes, int16_t length)
{
    if (count < 0 || dashes == nullptr)
        count = 0;
    array = new int16_t[static_cast<size_t>(count) + 3];
    int16_t sum = 0;
    for (int i = 0; i < count; ++i) {
        array[2 + i] = dashes[i];
        sum = static_cast<int16_t>(sum + dashes[i]);
    }
    array[0] = length > 0 ? length : sum;
    array[1] = static_cast<int16_t>(count);
    array[count + 2] = -1;
}

PX_Dash_Pattern_Data::PX_Dash_Pattern_Data(PX_Dash_Pattern_Data const& other) : PX_Counted(other)
{
    int const count = static_cast<uint16_t>(other.array[1]);
    size_t const n = static_cast<size_t>(count) + 3;
    array = new int16_t[n];
    std::memcpy(array, other.array, n * sizeof(int16_t));
}

PX_Dash_Pattern_Data::~PX_Dash_Pattern_Data() { delete[] array; }

PX_Dash_Pattern_Data* PX_Dash_Pattern_Data::copy() const { return new PX_Dash_Pattern_Data(*this); }

PX_Dash_Pattern::PX_Dash_Pattern(int n, int16_t const* dashes, int16_t length)
    : m_body(new PX_Dash_Pattern_Data(std::min(n, 32767), dashes, length))
{
}

// ---- Fill patterns ----------------------------------------------------------

PX_Fill_Pattern_Data::PX_Fill_Pattern_Data(int w, int h, unsigned char const* source, bool copy)
    : bits(nullptr), width(std::max(w, 0)), height(std::max(h, 0)), row_bytes((std::max(w, 0) + 7) / 8),
      owns_bits(copy)
{
    if (!copy) {
        bits = const_cast<unsigned char*>(source);
        return;
    }
    size_t const size = static_cast<size_t>(height) * static_cast<size_t>(row_bytes);
    bits = new unsigned char[size > 0 ? size : 1]();
    if (source != nullptr && size > 0)
        std::memcpy(bits, source, size);
}

PX_Fill_Pattern_Data::PX_Fill_Pattern_Data(PX_Fill_Pattern_Data const& other)
    : PX_Counted(other), bits(other.bits), width(other.width), height(other.height), row_bytes(other.row_bytes),
      owns_bits(other.owns_bits)
{
    if (owns_bits) {
        size_t const size = static_cast<size_t>(height) * static_cast<size_t>(row_bytes);
        bits = new unsigned char[size > 0 ? size : 1]();
        if (other.bits != nullptr && size > 0)
            std::memcpy(bits, other.bits, size);
    }
}

PX_Fill_Pattern_Data::~PX_Fill_Pattern_Data()
{
    if (owns_bits)
        delete[] bits;
}

PX_Fill_Pattern_Data* PX_Fill_Pattern_Data::copy() const { return new PX_Fill_Pattern_Data(*this); }

PX_Fill_Pattern::PX_Fill_Pattern(int width, int height, unsigned char const* bits, bool copy)
    : m_body(new PX_Fill_Pattern_Data(width, height, bits, copy))
{
}

// ---- Parallel line sets -----------------------------------------------------

PX_Parallel_Line_Set::PX_Parallel_Line_Set(float ox, float oy, float a, float s, float o, int count,
                                           float const* source)
    : origin_x(ox), origin_y(oy), angle(a), spacing(s), offset(o), dash_count(count)
{
    if (count > 0 && source != nullptr) {
        dashes = new float[static_cast<size_t>(count)];
        float sum = 0.0f;
        for (int i = 0; i < count; ++i) {
            dashes[i] = source[i];
            sum += source[i];
        }
        total_length = sum;
    } else {
        dash_count = count > 0 ? 0 : count;
        total_length = 1.0f;
    }
}

PX_Parallel_Line_Set::PX_Parallel_Line_Set(PX_Parallel_Line_Set const& other)
    : origin_x(other.origin_x), origin_y(other.origin_y), angle(other.angle), spacing(other.spacing),
      offset(other.offset), dash_count(other.dash_count), dashes(nullptr), total_length(other.total_length)
{
    if (dash_count > 0 && other.dashes != nullptr) {
        dashes = new float[static_cast<size_t>(dash_count)];
        std::memcpy(dashes, other.dashes, sizeof(float) * static_cast<size_t>(dash_count));
    }
}

PX_Parallel_Line_Set& PX_Parallel_Line_Set::operator=(PX_Parallel_Line_Set const& other)
{
    if (this == &other)
        return *this;
    float* fresh = nullptr;
    if (other.dash_count > 0 && other.dashes != nullptr) {
        fresh = new float[static_cast<size_t>(other.dash_count)];
        std::memcpy(fresh, other.dashes, sizeof(float) * static_cast<size_t>(other.dash_count));
    }
    delete[] dashes;
    dashes = fresh;
    origin_x = other.origin_x;
    origin_y = other.origin_y;
    angle = other.angle;
    spacing = other.spacing;
    offset = other.offset;
    dash_count = other.dash_count;
    total_length = other.total_length;
    return *this;
}

PX_Parallel_Line_Set::~PX_Parallel_Line_Set() { delete[] dashes; }

// ---- Hatch patterns ---------------------------------------------------------

PX_Hatch_Pattern_Data::PX_Hatch_Pattern_Data(int n, PX_Parallel_Line_Set const* sets, bool copy)
    : count(std::max(n, 0)), line_sets(nullptr), owns_line_sets(copy)
{
    if (!copy) {
        line_sets = const_cast<PX_Parallel_Line_Set*>(sets);
        if (sets == nullptr)
            count = 0;
        return;
    }
    if (count > 0) {
        line_sets = new PX_Parallel_Line_Set[static_cast<size_t>(count)];
        if (sets != nullptr)
            for (int i = 0; i < count; ++i)
                line_sets[i] = sets[i];
    }
}

PX_Hatch_Pattern_Data::PX_Hatch_Pattern_Data(PX_Hatch_Pattern_Data const& other)
    : PX_Counted(other), count(other.count), line_sets(other.line_sets), owns_line_sets(other.owns_line_sets)
{
    if (owns_line_sets) {
        line_sets = nullptr;
        if (count > 0) {
            line_sets = new PX_Parallel_Line_Set[static_cast<size_t>(count)];
            for (int i = 0; i < count; ++i)
                line_sets[i] = other.line_sets[i];
        }
    }
}

PX_Hatch_Pattern_Data::~PX_Hatch_Pattern_Data()
{
    if (owns_line_sets)
        delete[] line_sets;
}

PX_Hatch_Pattern_Data* PX_Hatch_Pattern_Data::copy() const { return new PX_Hatch_Pattern_Data(*this); }

PX_Hatch_Pattern::PX_Hatch_Pattern(int count, PX_Parallel_Line_Set const* sets, bool copy)
    : m_body(new PX_Hatch_Pattern_Data(count, sets, copy))
{
}
