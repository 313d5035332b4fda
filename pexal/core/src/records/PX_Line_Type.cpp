#include "pexal/PX_Line_Type.h"

#include <cmath>
#include <cstring>
#include <climits>
#include <cstdint>
#include <mutex>
#include <unordered_map>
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
//
// Searching it in order for the first equal pattern is indexed: a pattern can
// only equal one of the same kind and length whose first value lies within the
// tolerance, so the bodies are bucketed by kind, length and the first value
// quantised to a step wider than the tolerance. A request looks at its own
// bucket and the two beside it and takes the earliest registered match, which
// is the body an in-order search would find.
struct Pattern_Key {
    int32_t kind;
    int32_t length;
    double step;  // floor(first value / 2^-19); 0 without values

    bool operator==(Pattern_Key const&) const = default;
};

struct Pattern_Key_Hash {
    std::size_t operator()(Pattern_Key const& k) const {
        return std::hash<double>()(k.step) ^ (static_cast<std::size_t>(hash_code(k.kind)) * 31u) ^
               (static_cast<std::size_t>(hash_code(k.length)) << 20);
    }
};

struct Pattern_Registry {
    std::mutex pattern_set_mutex;
    std::vector<PX_Pointer<PX_Line_Type_Pattern_Data>> s_pattern_set;
    std::unordered_map<Pattern_Key, std::vector<uint32_t>, Pattern_Key_Hash> index;
};

Pattern_Registry& registry() {
    static Pattern_Registry instance;
    return instance;
}

// The bucket step of a request; false when its first value is not finite (such
// a pattern equals no other, as no difference with it is within the tolerance).
bool pattern_step(double const* values, int n, double& step) {
    if (n <= 0) {
        step = 0.0;
        return true;
    }
    double const first = values != nullptr ? values[0] : 0.0;
    if (!std::isfinite(first)) return false;
    step = std::floor(std::ldexp(first, 19));
    return true;
}

}  // namespace

PX_Line_Type_Pattern PX_Line_Type_Pattern::create(double const* values, int n, int kind) {
    if (n < 0) n = 0;
    Pattern_Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.pattern_set_mutex);
    PX_Line_Type_Pattern result;
    double step = 0.0;
    bool const indexable = pattern_step(values, n, step);
    if (indexable) {
        uint32_t best = UINT32_MAX;
        for (double d : {-1.0, 0.0, 1.0}) {
            auto const it = r.index.find(Pattern_Key{kind, n, step + d});
            if (it == r.index.end()) continue;
            for (uint32_t i : it->second) {
                if (i >= best) break;
                if (r.s_pattern_set[i]->is_equal_to(values, n, kind)) {
                    best = i;
                    break;
                }
            }
        }
        if (best != UINT32_MAX) {
            result.m_body = r.s_pattern_set[best];
            return result;
        }
    }
    PX_Pointer<PX_Line_Type_Pattern_Data> fresh(new PX_Line_Type_Pattern_Data(values, n, kind));
    auto const position = static_cast<uint32_t>(r.s_pattern_set.size());
    r.s_pattern_set.push_back(fresh);
    if (indexable) r.index[Pattern_Key{kind, n, step}].push_back(position);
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
