#include "pexal/PX_Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int level_count_limit = 256;

// 8-bit value of level k of L levels with gamma.
int level_value(int k, int levels, float gamma)
{
    if (levels - 1 == 0)
        return 0;
    if (gamma == 1.0f)
        return k * 255 / (levels - 1);
    double const v = std::pow(static_cast<double>(k) / (levels - 1), 1.0 / gamma) * 255.0;
    if (!(v >= 0.0))
        return 0;
    return v > 255.0 ? 255 : static_cast<int>(v);
}

// Level of an 8-bit component among maximum + 1 levels, rounded.
int component_level(unsigned v, int maximum)
{
    return static_cast<int>((v * static_cast<unsigned>(maximum) * 256u + 32768u) >> 16);
}

PX_RGB32 opaque(PX_RGB32 c)
{
    return c.with_alpha(255);
}

}  // namespace

// ---- PX_Color_Cube ----

PX_Color_Cube::PX_Color_Cube(PX_Int_RGB levels, float gamma_value, int first)
    : base(first),
      red_levels(levels.red),
      green_levels(levels.green),
      blue_levels(levels.blue),
      gamma(gamma_value),
      size(0),
      red_stride(0),
      green_stride(0),
      blue_stride(1),
      red_maximum(0),
      green_maximum(0),
      blue_maximum(0)
{
    validate();
}

void PX_Color_Cube::validate()
{
    bool const sane = red_levels >= 1 && green_levels >= 1 && blue_levels >= 1 && red_levels <= level_count_limit &&
                      green_levels <= level_count_limit && blue_levels <= level_count_limit;
    // Products stay far from overflow once each count is at most 256.
    size = sane ? red_levels * green_levels * blue_levels : 0;
    red_stride = sane ? green_levels * blue_levels : 0;
    green_stride = sane ? blue_levels : 0;
    blue_stride = 1;
    red_maximum = red_levels - 1;
    green_maximum = green_levels - 1;
    blue_maximum = blue_levels - 1;
}

bool PX_Color_Cube::is_valid() const
{
    return size >= 1 && base >= 0 && base <= PX_Palette_Data::Entry_Count - size;
}

PX_RGB32 PX_Color_Cube::color(int index) const
{
    if (!is_valid() || index < base || index >= base + size)
        return PX_RGB32();
    int const i = index - base;
    int const r = (i / red_stride) % red_levels;
    int const g = (i / green_stride) % green_levels;
    int const b = i % blue_levels;
    return PX_RGB32(static_cast<unsigned>(level_value(r, red_levels, gamma)),
                    static_cast<unsigned>(level_value(g, green_levels, gamma)),
                    static_cast<unsigned>(level_value(b, blue_levels, gamma)), 255);
}

int PX_Color_Cube::closest_match(PX_RGB32 const& c) const
{
    if (!is_valid())
        return -1;
    return base + component_level(c.red(), red_maximum) * red_stride +
           component_level(c.green(), green_maximum) * green_stride +
           component_level(c.blue(), blue_maximum) * blue_stride;
}

int PX_Color_Cube::dithered_match(PX_RGB32 const& c, int* indices, PX_Face_Pattern* levels) const
{
    if (!is_valid()) {
        indices[0] = -1;
        return 1;
    }
    struct Component {
        int fraction;
        int stride;
    };
    unsigned const values[3] = {c.red(), c.green(), c.blue()};
    int const maxima[3] = {red_maximum, green_maximum, blue_maximum};
    int const strides[3] = {red_stride, green_stride, blue_stride};
    Component comp[3];
    int running = base;
    for (int k = 0; k < 3; ++k) {
        int const t = static_cast<int>(values[k]) * maxima[k];
        running += (t >> 8) * strides[k];
        comp[k] = {t & 255, strides[k]};
    }
    indices[0] = running;
    // Largest fraction first; ties keep red, green, blue.
    std::stable_sort(comp, comp + 3, [](Component const& a, Component const& b) { return a.fraction > b.fraction; });
    Component const& large = comp[0];
    Component const& middle = comp[1];
    Component const& small = comp[2];
    if (large.fraction < 4)
        return 1;
    int n = 1;
    levels[0] = large.fraction & ~3;
    running += large.stride;
    if (middle.fraction < 4) {
        indices[n++] = running;
        return n;
    }
    if ((middle.fraction >> 2) != (large.fraction >> 2)) {
        indices[n] = running;
        levels[n] = middle.fraction & ~3;
        ++n;
    }
    running += middle.stride;
    if (small.fraction > 3) {
        if ((small.fraction >> 2) != (middle.fraction >> 2)) {
            indices[n] = running;
            levels[n] = small.fraction & ~3;
            ++n;
        }
        running += small.stride;
    }
    indices[n++] = running;
    return n;
}

// ---- PX_Gray_Ramp ----

PX_Gray_Ramp::PX_Gray_Ramp(int level_count, float gamma_value, int first)
    : base(first), levels(level_count), gamma(gamma_value), maximum(level_count - 1)
{
    validate();
}

void PX_Gray_Ramp::validate()
{
    maximum = levels - 1;
}

bool PX_Gray_Ramp::is_valid() const
{
    return levels >= 1 && levels <= PX_Palette_Data::Entry_Count && base >= 0 &&
           base <= PX_Palette_Data::Entry_Count - levels;
}

PX_RGB32 PX_Gray_Ramp::color(int index) const
{
    if (!is_valid() || index < base || index >= base + levels)
        return PX_RGB32();
    unsigned const grey = static_cast<unsigned>(level_value(index - base, levels, gamma));
    return PX_RGB32(0xFF000000u + grey * 0x010101u);
}

int PX_Gray_Ramp::closest_match(PX_RGB32 const& c) const
{
    if (!is_valid())
        return -1;
    float const y = 0.3125f * static_cast<float>(c.red()) + 0.5f * static_cast<float>(c.green()) +
                    0.1875f * static_cast<float>(c.blue());
    int const scaled = static_cast<int>(static_cast<float>(maximum) * y * 256.0f);
    return base + ((scaled + 32768) >> 16);
}

// ---- PX_Palette_Data ----

PX_Palette_Data::PX_Palette_Data()
{
    for (Entry& e : entries)
        e = {PX_RGB32(Unset_Color), 0};
}

PX_Palette_Data::PX_Palette_Data(PX_Palette_Data const& other)
    : PX_Counted(other),
      cube(other.cube ? std::make_unique<PX_Color_Cube>(*other.cube) : nullptr),
      ramp(other.ramp ? std::make_unique<PX_Gray_Ramp>(*other.ramp) : nullptr)
{
    std::copy(std::begin(other.entries), std::end(other.entries), std::begin(entries));
}

PX_Palette_Data::~PX_Palette_Data() = default;

PX_Palette_Data* PX_Palette_Data::copy() const
{
    return new PX_Palette_Data(*this);
}

// ---- PX_Palette ----

PX_Palette::PX_Palette() : m_data(new PX_Palette_Data) {}

bool PX_Palette::install(PX_Color_Cube const& cube)
{
    if (!cube.is_valid())
        return false;
    PX_Palette_Data const* d = m_data.get();
    for (int i = cube.base; i < cube.base + cube.size; ++i)
        if (d->entries[i].use_count > 0 && d->entries[i].color != cube.color(i))
            return false;
    PX_Palette_Data* w = m_data.writeable();
    w->match_cache.clear();
    for (int i = cube.base; i < cube.base + cube.size; ++i) {
        w->entries[i].color = cube.color(i);
        ++w->entries[i].use_count;
    }
    w->cube = std::make_unique<PX_Color_Cube>(cube);
    return true;
}

bool PX_Palette::install(PX_Gray_Ramp const& ramp)
{
    if (!ramp.is_valid())
        return false;
    PX_Palette_Data const* d = m_data.get();
    for (int i = ramp.base; i < ramp.base + ramp.levels; ++i)
        if (d->entries[i].use_count > 0 && d->entries[i].color != ramp.color(i))
            return false;
    PX_Palette_Data* w = m_data.writeable();
    w->match_cache.clear();
    for (int i = ramp.base; i < ramp.base + ramp.levels; ++i) {
        w->entries[i].color = ramp.color(i);
        ++w->entries[i].use_count;
    }
    w->ramp = std::make_unique<PX_Gray_Ramp>(ramp);
    return true;
}

bool PX_Palette::install(PX_Palette const& other_handle)
{
    PX_Palette const other = other_handle;  // keeps the source state while this one changes
    PX_Palette_Data const* src = other.m_data.get();
    PX_Palette_Data const* d = m_data.get();
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i)
        if (src->entries[i].use_count > 0 && d->entries[i].use_count > 0 &&
            src->entries[i].color != d->entries[i].color)
            return false;
    PX_Palette_Data* w = m_data.writeable();
    w->match_cache.clear();
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i) {
        if (src->entries[i].use_count > 0) {
            w->entries[i].color = src->entries[i].color;
            ++w->entries[i].use_count;
        }
    }
    if (src->cube)
        w->cube = std::make_unique<PX_Color_Cube>(*src->cube);
    if (src->ramp)
        w->ramp = std::make_unique<PX_Gray_Ramp>(*src->ramp);
    return true;
}

bool PX_Palette::remove(PX_Palette const& other_handle)
{
    PX_Palette const other = other_handle;
    PX_Palette_Data const* src = other.m_data.get();
    PX_Palette_Data const* d = m_data.get();
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i)
        if (src->entries[i].use_count > 0 &&
            (d->entries[i].use_count <= 0 || d->entries[i].color != src->entries[i].color))
            return false;
    PX_Palette_Data* w = m_data.writeable();
    w->match_cache.clear();
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i)
        if (src->entries[i].use_count > 0)
            --w->entries[i].use_count;
    if (src->cube)
        w->cube.reset();
    if (src->ramp)
        w->ramp.reset();
    return true;
}

int PX_Palette::closest_match(PX_RGB32 const& c, bool exact) const
{
    PX_Palette_Data const* d = m_data.get();
    PX_RGB32 const key = opaque(c);
    auto const found = d->match_cache.find(key);
    if (found != d->match_cache.end() && (found->second.searched || !exact))
        return found->second.index;

    if (!exact) {
        auto near = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 3; };
        bool const grey = near(key.red(), key.green()) && near(key.green(), key.blue()) && near(key.red(), key.blue());
        int index = -2;
        if (d->ramp && grey)
            index = d->ramp->closest_match(key);
        else if (d->cube)
            index = d->cube->closest_match(key);
        if (index != -2) {
            set_to_map(index, false, key);
            return index;
        }
    }

    int best = -1;
    int best_distance = 0x30000;
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i) {
        PX_Palette_Data::Entry const& e = d->entries[i];
        if (e.use_count <= 0)
            continue;
        int const dr = static_cast<int>(e.color.red()) - static_cast<int>(key.red());
        int const dg = static_cast<int>(e.color.green()) - static_cast<int>(key.green());
        int const db = static_cast<int>(e.color.blue()) - static_cast<int>(key.blue());
        int const distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    set_to_map(best, true, key);
    return best;
}

void PX_Palette::set_to_map(int index, bool searched, PX_RGB32 const& c) const
{
    m_data->match_cache[opaque(c)] = {index, searched};
}

bool PX_Palette::is_equal_to(PX_Palette other) const
{
    if (other.m_data.get() == m_data.get())
        return true;
    PX_Palette_Data const* a = m_data.get();
    PX_Palette_Data const* b = other.m_data.get();
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i)
        if (a->entries[i].use_count > 0 && b->entries[i].use_count > 0 && a->entries[i].color != b->entries[i].color)
            return false;
    return true;
}

int PX_Palette::first_available_block(int count) const
{
    if (count < 1 || count > PX_Palette_Data::Entry_Count)
        return -1;
    PX_Palette_Data const* d = m_data.get();
    int i = 0;
    while (i < PX_Palette_Data::Entry_Count) {
        if (d->entries[i].use_count > 0) {
            ++i;
            continue;
        }
        if (i + count - 1 > PX_Palette_Data::Entry_Count - 1)
            return -1;
        int used = -1;
        for (int j = i; j < i + count; ++j)
            if (d->entries[j].use_count > 0) {
                used = j;
                break;
            }
        if (used < 0)
            return i;
        i = used + 1;
    }
    return -1;
}

void PX_Palette::entry_helper(int)
{
    m_data->match_cache.clear();
}

PX_RGB32 PX_Palette::color(int index) const
{
    if (index < 0 || index >= PX_Palette_Data::Entry_Count)
        return PX_RGB32();
    return m_data->entries[index].color;
}

int PX_Palette::use_count(int index) const
{
    if (index < 0 || index >= PX_Palette_Data::Entry_Count)
        return 0;
    return m_data->entries[index].use_count;
}

bool PX_Palette::set_entry(int index, PX_RGB32 c, int count)
{
    if (index < 0 || index >= PX_Palette_Data::Entry_Count)
        return false;
    entry_helper(index);
    PX_Palette_Data* w = m_data.writeable();
    w->match_cache.clear();
    w->entries[index] = {c, count};
    return true;
}

// ---- PX_Color_Mapper ----

PX_Color_Mapper::PX_Color_Mapper() : table{} {}

PX_Color_Mapper::PX_Color_Mapper(PX_Color_Mapper const& other) : PX_Counted(other)
{
    std::copy(std::begin(other.table), std::end(other.table), std::begin(table));
}

PX_Color_Mapper* PX_Color_Mapper::copy() const
{
    return new PX_Color_Mapper(*this);
}
