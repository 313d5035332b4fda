#pragma once
// Reads the bytes of one fuzz input as the values a target needs. Reading past
// the end gives zeros, so every input, however short, is a complete case.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace cgfuzz {

class Fuzz_Input {
public:
    Fuzz_Input(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }

    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { return uint64_t(u32()) | (uint64_t(u32()) << 32); }
    float f32() { return bit_cast<float>(u32()); }
    double f64() { return bit_cast<double>(u64()); }
    // A value in [0, n) (n > 0).
    int below(int n) { return static_cast<int>(byte() % static_cast<unsigned>(n)); }

    // A number as callers pass them: mostly small values on a grid near a
    // small canvas, sometimes the raw bits of a float (NaN, infinities,
    // huge values, denormals), sometimes one of the values that found faults.
    double number()
    {
        uint8_t const kind = byte();
        if (kind < 176)
            return static_cast<double>(static_cast<int8_t>(byte())) * (kind < 128 ? 1.0 : 0.25);
        if (kind < 216)
            return f32();
        if (kind < 232)
            return f64();
        static double const special[16] = {std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           1e9, -2.1e9, -2.3e19, 2.3e24, 1e20, -1e20, 1e30, 1e300, -3e9,
                                           2147483647.0, -2147483648.0, 1e12, 3e38};
        return special[(kind - 232) % 16];
    }
    float number_f() { return static_cast<float>(number()); }
    int32_t integer()
    {
        uint8_t const kind = byte();
        if (kind < 200)
            return static_cast<int8_t>(byte());
        if (kind < 240)
            return i32();
        static int32_t const special[4] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                           1073741824, -1073741824};
        return special[(kind - 240) % 4];
    }

    // Up to max bytes as a string.
    std::string text(size_t max)
    {
        size_t const n = byte() % (max + 1);
        std::string s;
        for (size_t i = 0; i < n && !empty(); ++i)
            s.push_back(static_cast<char>(byte()));
        return s;
    }
    // Up to max wide characters, each from 1 to 4 bytes (any 32-bit value).
    std::wstring wide_text(size_t max)
    {
        size_t const n = byte() % (max + 1);
        std::wstring s;
        for (size_t i = 0; i < n && !empty(); ++i) {
            uint8_t const kind = byte();
            uint32_t c = kind < 160 ? byte() : (kind < 224 ? (uint32_t(byte()) | (uint32_t(byte()) << 8)) : u32());
            s.push_back(static_cast<wchar_t>(c));
        }
        return s;
    }

private:
    template <class To, class From>
    static To bit_cast(From v)
    {
        To t;
        std::memcpy(&t, &v, sizeof t);
        return t;
    }

    uint8_t const* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Ends the run with a message when an oracle fails (libFuzzer and the replay
// driver both report the abort with the input that caused it).
[[noreturn]] void fail(char const* what);

}  // namespace cgfuzz
