#pragma once
// Process-wide state of the graphics interface library (the PEXAL object), the
// constant tables it shares (SHARED), assertion reports and memory hooks.

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <cstdint>

// Registry of loaded bundles, kept by the bundle loader (base PX_Object).
class System_Info;

// Constant tables shared by the library's routines; built when the library loads.
struct PX_Shared_Tables {
    uint16_t dither_thresholds[64];  // 8 rows of 8: 1024 x rank + 512
    int32_t bit_counts[64];          // number of set bits of 0 .. 63
    uint8_t bit_reversal[256];       // byte b with its bit order reversed
    uint8_t lower_case[256];         // ASCII lower case of every byte value, others unchanged
    float acos_table[501];           // arccos(1 - i / 250), i = 0 .. 500
    float random_floats[1024];       // uniform pseudo-random values in (0, 1), fixed for every run
};
extern PX_Shared_Tables const& SHARED;

class Pexal_Global {
public:
    static constexpr int Screening_Levels = 65;
    static constexpr int Line_Pattern_Count = 36;
    static constexpr int Face_Pattern_Count = 195;
    static constexpr int First_32x32_Pattern = 77;
    static constexpr int Last_32x32_Pattern = 189;
    static constexpr int First_Screening_Code = 190;
    static constexpr int Last_Screening_Code = 194;

    Pexal_Global();
    ~Pexal_Global();
    Pexal_Global(Pexal_Global const&) = delete;
    Pexal_Global& operator=(Pexal_Global const&) = delete;

    // Install the dash, face and screening tables (called by the constructor).
    void validate_line_pattern_lengths();
    void validate_face_pattern_bits();
    void validate_screening_thresholds();

    // The serial counter of all bodies.
    std::atomic<uint32_t>& serial_counter() const { return PX_Serial_Counter; }

    // Dash row of a line pattern code 0..35: period, count n, n lengths alternating
    // drawn and skipped (0 drawn = a dot), -1. Null for a code out of range.
    int16_t const* line_pattern(PX_Line_Pattern code) const;
    // The whole dash table (36 rows).
    int16_t const* const* line_pattern_table() const { return m_line_patterns; }

    // Bits of a face pattern code 0..194: 8 bytes (8 x 8, one byte per row, bit c
    // is column c) or, for codes 77..189, 128 bytes (32 x 32, 4 bytes per row).
    // Null for a code out of range.
    uint8_t const* face_pattern_bits(PX_Face_Pattern code) const;
    // Side of a face pattern in cells: 32 for codes 77..189, 8 for the other
    // valid codes, 0 for a code out of range.
    static int face_pattern_size(PX_Face_Pattern code);
    // The whole face table (195 entries).
    uint8_t const* const* face_pattern_table() const { return m_face_patterns; }

    // Screening level 0..64 (8 x 8), null out of range.
    uint8_t const* screening_level(int level) const;

    // Threshold list of a screening code 190..194 (percentages ending with 101),
    // null for other codes.
    float const* screening_thresholds(int code) const;

    // The pattern for a screening code and a coverage percentage.
    uint8_t const* screening_pattern_bits(int code, float percent) const;

    // Registry of loaded bundles, null until the bundle loader makes one. It is
    // deleted (with its entries) when this object is destroyed at exit.
    PX_Object* bundle_registry;

private:
    uint8_t m_screening_levels[Screening_Levels][8];
    int16_t const* const* m_line_patterns;
    uint8_t const* const* m_face_patterns;
    float const* const* m_screening_thresholds;
};

extern Pexal_Global PEXAL;

// Reports a failed assertion through the platform layer: message, then
// "\nfacility: ", "\nfile: " and "\nline: " parts for the ones given. Returns 0.
int PV_Fail_Assertion(wchar_t const* message, wchar_t const* facility, wchar_t const* file, int line);

// Memory hooks over the process heap (no heap object is ever made).
class PexalHeap;
void* PV_AllocateMemory(unsigned long size, PexalHeap* heap);
void* PV_AllocateMemory(unsigned long size);
void PV_ReleaseMemory(void* memory);
PexalHeap* PV_Create_PexalHeap();
void PV_Destroy_PexalHeap(PexalHeap* heap);
void PV_Disable_PexalHeap_Freeing(PexalHeap* heap);
void PV_Enable_PexalHeap_Freeing(PexalHeap* heap);

// Debug print: does nothing and returns 0.
int dprintf(char const* format, ...);
