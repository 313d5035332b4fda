#pragma once
// 256-entry colour table shared by the renderers of a stack, with colour cubes
// and grey ramps and a cached closest-colour match.

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <map>
#include <memory>

// Level counts of red, green and blue.
struct PX_Int_RGB {
    int32_t red, green, blue;
};

// Regular red x green x blue layout of palette entries starting at base.
class PX_Color_Cube {
public:
    PX_Color_Cube(PX_Int_RGB levels, float gamma, int base);

    // Recomputes size, strides and maxima from the levels.
    void validate();
    // Levels of at least 1 each, and the cube lies within entries 0..255.
    bool is_valid() const;

    // Colour of a cube index (alpha 255); 0 for an index outside a valid cube.
    PX_RGB32 color(int index) const;
    // Cube index nearest to a colour (no gamma applied).
    int closest_match(PX_RGB32 const& color) const;
    // Up to four indices with the screening levels (steps of 4) at which a
    // rasteriser switches from one to the next; returns the number of indices.
    int dithered_match(PX_RGB32 const& color, int* indices, PX_Face_Pattern* levels) const;

    int32_t base;
    int32_t red_levels, green_levels, blue_levels;
    float gamma;
    int32_t size;
    int32_t red_stride, green_stride, blue_stride;
    int32_t red_maximum, green_maximum, blue_maximum;
};

// Grey ramp of levels entries starting at base.
class PX_Gray_Ramp {
public:
    PX_Gray_Ramp(int levels, float gamma, int base);

    void validate();
    bool is_valid() const;

    // Grey of a ramp index (alpha 255); 0 for an index outside a valid ramp.
    PX_RGB32 color(int index) const;
    int closest_match(PX_RGB32 const& color) const;

    int32_t base;
    int32_t levels;
    float gamma;
    int32_t maximum;
};

// A cached answer of closest_match.
struct PX_Palette_Index_BestMatch {
    int32_t index;  // -1 when nothing matched
    bool searched;  // true when found by searching the entries
};

class PX_Palette_Data : public PX_Counted {
public:
    static constexpr int Entry_Count = 256;
    static constexpr uint32_t Unset_Color = 0xCDCDCDCDu;

    struct Entry {
        PX_RGB32 color;
        int32_t use_count;
    };

    PX_Palette_Data();
    PX_Palette_Data(PX_Palette_Data const& other);
    PX_Palette_Data& operator=(PX_Palette_Data const&) = delete;
    ~PX_Palette_Data() override;
    PX_Palette_Data* copy() const override;

    Entry entries[Entry_Count];
    std::unique_ptr<PX_Color_Cube> cube;
    std::unique_ptr<PX_Gray_Ramp> ramp;
    mutable std::map<PX_RGB32, PX_Palette_Index_BestMatch> match_cache;
};

class PX_Palette {
public:
    PX_Palette();  // a new empty palette

    bool install(PX_Color_Cube const& cube);
    bool install(PX_Gray_Ramp const& ramp);
    bool install(PX_Palette const& other);
    bool remove(PX_Palette const& other);

    int closest_match(PX_RGB32 const& color, bool exact) const;
    void set_to_map(int index, bool searched, PX_RGB32 const& color) const;
    bool is_equal_to(PX_Palette other) const;
    // First index of count consecutive free entries, or -1.
    int first_available_block(int count) const;
    // Empties the match cache; called before an entry is changed directly.
    void entry_helper(int index);

    // Entry access; an index outside 0..255 reads colour 0 and use count 0, and
    // set_entry refuses it (false).
    PX_RGB32 color(int index) const;
    int use_count(int index) const;
    bool set_entry(int index, PX_RGB32 color, int use_count);

    PX_Color_Cube const* cube() const { return m_data->cube.get(); }
    PX_Gray_Ramp const* ramp() const { return m_data->ramp.get(); }

    PX_Palette_Data const* data() const { return m_data.get(); }
    PX_Palette_Data* writeable(bool in_place = false) { return m_data.writeable(in_place); }

private:
    PX_Pointer<PX_Palette_Data> m_data;
};

// Body of 256 mapped values; no operation of the library creates or reads one.
class PX_Color_Mapper : public PX_Counted {
public:
    PX_Color_Mapper();
    PX_Color_Mapper(PX_Color_Mapper const& other);
    PX_Color_Mapper* copy() const override;

    uint32_t table[256];
};
