#pragma once
// Line types: interned dash patterns, line types that place a pattern on a
// line, and the ordered line type sets carried by the line attributes.
//
// A pattern is an array of doubles: a magnitude below the tolerance is a dot, a
// positive value a dash of that length, a negative value a gap.

#include <cstdint>

#include "pexal/PX_Object.h"

// Values closer than this are equal; smaller magnitudes are dots.
inline constexpr double PX_Line_Type_Tolerance = static_cast<double>(1e-6f);

uint32_t hash_code(int value);
uint32_t hash_code(long long value);
uint32_t hash_code(double value);
uint32_t hash_float(float value);
// 0 for no values; otherwise h = 31, h = (h ^ lo ^ hi) * 31 per value, then
// h ^= lo ^ hi of the first value (lo and hi: the halves of its bit pattern).
uint32_t hash_array2(double const* values, int n);

// Pattern classes: 1 dashes, 2 dots, 3 mixed.
enum : int32_t { PX_PATTERN_DASHES = 1, PX_PATTERN_DOTS = 2, PX_PATTERN_MIXED = 3 };

// Dots and gaps strictly alternating in equal numbers (or no values).
bool is_dots(PX_Array<double> const& values);
// Dashes and gaps strictly alternating in equal numbers (or no values).
bool is_dashs(PX_Array<double> const& values);
int32_t pattern_type(PX_Array<double> const& values);

class PX_Line_Type_Pattern_Data : public PX_Counted {
public:
    PX_Line_Type_Pattern_Data(double const* values, int n, int kind);
    ~PX_Line_Type_Pattern_Data() override;
    PX_Line_Type_Pattern_Data* copy() const override;

    // Stores n values (a null pointer leaves them zero) and derives the total
    // length, the class and, when with_hash is true, the hash.
    void reset(double const* values, int n, bool with_hash);
    // Same kind, same length, and every value within the tolerance.
    bool is_equal_to(double const* values, int n, int kind) const;

    int length() const { return values.capacity(); }

    PX_Array<double> values;
    double total_length = 0.0;
    uint32_t hash = 0;
    int32_t pattern_type = 0;
    int32_t kind = 0;

private:
    PX_Line_Type_Pattern_Data(PX_Line_Type_Pattern_Data const& source);
};

class PX_Line_Type_Pattern {
public:
    PX_Line_Type_Pattern() = default;
    // A new pattern body that is not interned.
    PX_Line_Type_Pattern(double const* values, int n, int kind);

    // The interned pattern: the first registered body equal to the request
    // (same kind and length, values within the tolerance), else a new one that
    // is registered for the life of the process. Thread-safe.
    static PX_Line_Type_Pattern create(double const* values, int n, int kind);
    // Number of interned patterns.
    static int registered_count();

    PX_Line_Type_Pattern_Data* data() const { return m_body.get(); }
    PX_Pointer<PX_Line_Type_Pattern_Data> const& pointer() const { return m_body; }
    bool empty() const { return !m_body; }

    static PX_Line_Type_Pattern const None;

private:
    PX_Pointer<PX_Line_Type_Pattern_Data> m_body;
};

class PX_Line_Type_Data : public PX_Counted {
public:
    PX_Line_Type_Data(double start, double end, double offset, double scale,
                      PX_Pointer<PX_Line_Type_Pattern_Data> const& pattern);
    ~PX_Line_Type_Data() override;
    PX_Line_Type_Data* copy() const override;

    PX_Pointer<PX_Line_Type_Pattern_Data> pattern;
    double pattern_scale;
    double start_length;
    double end_length;
    double pattern_offset;

private:
    PX_Line_Type_Data(PX_Line_Type_Data const&) = default;
};

class PX_Line_Type {
public:
    PX_Line_Type() = default;
    PX_Line_Type(double start, double end, double offset, double scale, PX_Line_Type_Pattern const& pattern);

    PX_Line_Type_Data* data() const { return m_body.get(); }
    PX_Line_Type_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

    static PX_Line_Type const None;

private:
    PX_Pointer<PX_Line_Type_Data> m_body;
};

// The slot array of a line type set: a stack of line type handles that can be
// given exactly the room a copy needs.
class PX_Line_Type_Stack : public PX_Stack<PX_Line_Type> {
public:
    // Appends, growing to 16 slots when there is no room at all and to twice
    // the capacity when full.
    void add(PX_Line_Type const& line_type);
    // Replaces the (empty) array by one of exactly n slots.
    void reserve_exactly(int n);
};

class PX_Line_Type_Set_Data : public PX_Counted {
public:
    PX_Line_Type_Set_Data();
    ~PX_Line_Type_Set_Data() override;
    PX_Line_Type_Set_Data* copy() const override;

    // Appends the line type. A non-empty line type must share the set's
    // pattern; the first one gives the set its pattern. False when refused.
    bool add(PX_Line_Type const& line_type);
    // Whether add would take the line type.
    bool accepts(PX_Line_Type const& line_type) const;

    int count() const { return line_types.count(); }
    PX_Line_Type const& line_type(int i) const { return line_types[i]; }

    PX_Line_Type_Stack line_types;
    PX_Pointer<PX_Line_Type_Pattern_Data> pattern;
    double scale = 0.0;
    int32_t first_index = 0;
    int32_t entry_count = 0;
    int32_t skip_count = 0;
    int32_t* skip_list = nullptr;  // not owned

private:
    PX_Line_Type_Set_Data(PX_Line_Type_Set_Data const& source);
};

class PX_Line_Type_Set {
public:
    PX_Line_Type_Set() = default;

    // Gives an empty handle a new set first; a shared set is copied before it
    // changes, so other handles keep their state.
    bool add(PX_Line_Type const& line_type);

    PX_Line_Type_Set_Data* data() const { return m_body.get(); }
    PX_Line_Type_Set_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }
    bool empty() const { return !m_body; }

    static PX_Line_Type_Set const None;

private:
    PX_Pointer<PX_Line_Type_Set_Data> m_body;
};
