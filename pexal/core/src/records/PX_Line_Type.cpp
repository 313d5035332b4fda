#include "pexal/PX_Line_Type.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------------------
// Hashes and classification

namespace {

void halves(double value, uint32_t& lo, uint32_t& hi) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    lo = static_cast<uint32_t>(bits);
    hi = static_cast<uint32_t>(bits >> 32);
}

bool is_dot(double v) { return std::fabs(v) < PX_Line_Type_Tolerance; }

}  // namespace

uint32_t hash_code(int value) { return static_cast<uint32_t>(value); }

uint32_t hash_code(long long value) {
    auto const bits = static_cast<uint64_t>(value);
    return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
}

uint32_t hash_code(double value) {
    uint32_t lo, hi;
    halves(value, lo, hi);
    return lo ^ hi;
}

uint32_t hash_float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t hash_array2(double const* values, int n) {
    // Without values (a null pointer, or no positive count) there is nothing to read.
    if (values == nullptr || n <= 0) return 0;
    uint32_t h = 31;
    uint32_t lo, hi;
    for (int i = 0; i < n; ++i) {
        halves(values[i], lo, hi);
        h = (h ^ lo ^ hi) * 31u;
    }
    halves(values[0], lo, hi);
    return h ^ lo ^ hi;
}

bool is_dots(PX_Array<double> const& a) {
    int c = 0;
    for (int i = 0; i < a.capacity(); ++i) {
        double const v = a[i];
        if (is_dot(v)) {
            if (c > 0) return false;
            ++c;
        } else if (v < 0.0) {
            if (c < 0) return false;
            --c;
        } else {
            return false;
        }
    }
    return c == 0;
}

bool is_dashs(PX_Array<double> const& a) {
    int c = 0;
    for (int i = 0; i < a.capacity(); ++i) {
        double const v = a[i];
        if (is_dot(v)) return false;
        if (v > 0.0) {
            if (c > 0) return false;
            ++c;
        } else {
            if (c < 0) return false;
            --c;
        }
    }
    return c == 0;
}

int32_t pattern_type(PX_Array<double> const& a) {
    if (a.capacity() == 0 || is_dots(a)) return PX_PATTERN_DOTS;
    if (is_dashs(a)) return PX_PATTERN_DASHES;
    return PX_PATTERN_MIXED;
}

// ---------------------------------------------------------------------------
// Patterns

PX_Line_Type_Pattern_Data::PX_Line_Type_Pattern_Data(double const* v, int n, int k)
    : values(n > 0 ? n : 0), kind(k) {
    reset(v, n > 0 ? n : 0, true);  // a negative count is an empty pattern
}

PX_Line_Type_Pattern_Data::PX_Line_Type_Pattern_Data(PX_Line_Type_Pattern_Data const& source)
    : PX_Counted(source), values(source.values.capacity()), hash(source.hash), kind(source.kind) {
    reset(source.values.elements(), source.values.capacity(), false);
}

PX_Line_Type_Pattern_Data::~PX_Line_Type_Pattern_Data() = default;

PX_Line_Type_Pattern_Data* PX_Line_Type_Pattern_Data::copy() const { return new PX_Line_Type_Pattern_Data(*this); }

void PX_Line_Type_Pattern_Data::reset(double const* v, int n, bool with_hash) {
    if (n != values.capacity()) values.resize(n, false, false);
    int const stored = n > 0 ? n : 0;
    total_length = 0.0;
    for (int i = 0; i < stored; ++i) {
        double const x = v != nullptr ? v[i] : 0.0;
        values[i] = x;
        total_length += std::fabs(x);
    }
    pattern_type = ::pattern_type(values);
    if (with_hash) hash = hash_array2(v, n);
}

bool PX_Line_Type_Pattern_Data::is_equal_to(double const* v, int n, int k) const {
    if (kind != k || values.capacity() != n) return false;
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(values[i] - (v != nullptr ? v[i] : 0.0)) <= PX_Line_Type_Tolerance)) return false;
    return true;
}

PX_Line_Type_Pattern const PX_Line_Type_Pattern::None;

PX_Line_Type_Pattern::PX_Line_Type_Pattern(double const* values, int n, int kind)
    : m_body(new PX_Line_Type_Pattern_Data(values, n, kind)) {}

namespace {

// The registry of interned patterns, in insertion order; never shrinks.
struct Pattern_Registry {
    std::mutex pattern_set_mutex;
    std::vector<PX_Pointer<PX_Line_Type_Pattern_Data>> s_pattern_set;
};

Pattern_Registry& registry() {
    static Pattern_Registry instance;
    return instance;
}

}  // namespace

PX_Line_Type_Pattern PX_Line_Type_Pattern::create(double const* values, int n, int kind) {
    if (n < 0) n = 0;
    Pattern_Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.pattern_set_mutex);
    PX_Line_Type_Pattern result;
    for (auto const& body : r.s_pattern_set) {
        if (body->is_equal_to(values, n, kind)) {
            result.m_body = body;
            return result;
        }
    }
    PX_Pointer<PX_Line_Type_Pattern_Data> fresh(new PX_Line_Type_Pattern_Data(values, n, kind));
    r.s_pattern_set.push_back(fresh);
    result.m_body = fresh;
    return result;
}

int PX_Line_Type_Pattern::registered_count() {
    Pattern_Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.pattern_set_mutex);
    return static_cast<int>(r.s_pattern_set.size());
}

// ---------------------------------------------------------------------------
// Line types

PX_Line_Type_Data::PX_Line_Type_Data(double start, double end, double offset, double scale,
                                     PX_Pointer<PX_Line_Type_Pattern_Data> const& p)
    : pattern(p), pattern_scale(scale), start_length(start), end_length(end), pattern_offset(offset) {}

PX_Line_Type_Data::~PX_Line_Type_Data() = default;

PX_Line_Type_Data* PX_Line_Type_Data::copy() const { return new PX_Line_Type_Data(*this); }

PX_Line_Type const PX_Line_Type::None;

PX_Line_Type::PX_Line_Type(double start, double end, double offset, double scale,
                           PX_Line_Type_Pattern const& pattern)
    : m_body(new PX_Line_Type_Data(start, end, offset, scale, pattern.pointer())) {}

// ---------------------------------------------------------------------------
// Line type sets

void PX_Line_Type_Stack::add(PX_Line_Type const& line_type) {
    if (m_capacity == 0) resize(16, true, true);
    push(line_type);
}

void PX_Line_Type_Stack::reserve_exactly(int n) {
    clear();
    delete[] m_elements;
    m_elements = nullptr;
    m_capacity = 0;
    if (n > 0) {
        m_elements = new PX_Line_Type[n]();
        m_capacity = n;
    }
}

PX_Line_Type_Set_Data::PX_Line_Type_Set_Data() : pattern(PX_Line_Type_Pattern::None.pointer()) {}

PX_Line_Type_Set_Data::PX_Line_Type_Set_Data(PX_Line_Type_Set_Data const& source)
    : PX_Counted(source),
      pattern(source.pattern),
      scale(source.scale),
      first_index(source.first_index),
      entry_count(source.entry_count),
      skip_count(source.skip_count),
      skip_list(source.skip_list) {
    int const n = source.line_types.count();
    line_types.reserve_exactly(n);
    for (int i = 0; i < n; ++i) line_types.add(source.line_types[i]);
}

PX_Line_Type_Set_Data::~PX_Line_Type_Set_Data() = default;

PX_Line_Type_Set_Data* PX_Line_Type_Set_Data::copy() const { return new PX_Line_Type_Set_Data(*this); }

bool PX_Line_Type_Set_Data::accepts(PX_Line_Type const& line_type) const {
    PX_Line_Type_Data const* body = line_type.data();
    return body == nullptr || body->pattern.get() == pattern.get() ||
           pattern.get() == PX_Line_Type_Pattern::None.data();
}

bool PX_Line_Type_Set_Data::add(PX_Line_Type const& line_type) {
    if (!accepts(line_type)) return false;
    PX_Line_Type_Data const* body = line_type.data();
    if (body != nullptr && body->pattern.get() != pattern.get()) pattern = body->pattern;
    line_types.add(line_type);
    return true;
}

PX_Line_Type_Set const PX_Line_Type_Set::None;

bool PX_Line_Type_Set::add(PX_Line_Type const& line_type) {
    if (!m_body) m_body = new PX_Line_Type_Set_Data;
    else if (!m_body->accepts(line_type)) return false;  // refused: nothing copied or renewed
    else m_body.writeable();
    return m_body->add(line_type);
}
