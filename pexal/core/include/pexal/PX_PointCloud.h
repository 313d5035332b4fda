#pragma once
// Point cloud records. The library stores, copies and frees the fields; the
// creator of the body and the devices give them their meaning.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

// One element of a point cloud's scan table.
struct PX_PointCloud_ScanInfo {
    bool flag = true;
    int32_t number = 0;
    wchar_t name[256] = {};

    PX_PointCloud_ScanInfo() = default;
    PX_PointCloud_ScanInfo(PX_PointCloud_ScanInfo const& other) { *this = other; }
    // Copies flag and number, and the name as a string of at most 256
    // characters including its terminator.
    PX_PointCloud_ScanInfo& operator=(PX_PointCloud_ScanInfo const& other);
};

// One of a point cloud's 64 fixed entries.
struct PX_PointCloud_Entry {
    bool flag = true;
    int32_t first = 0;
    int32_t second = 0;
    wchar_t name[256] = {};

    PX_PointCloud_Entry() = default;
    PX_PointCloud_Entry(PX_PointCloud_Entry const& other) { *this = other; }
    PX_PointCloud_Entry& operator=(PX_PointCloud_Entry const& other);
};

class PX_PointCloud_Data : public PX_Counted {
public:
    explicit PX_PointCloud_Data(void* source) : source(source) {}
    PX_PointCloud_Data(PX_PointCloud_Data const&) = delete;
    ~PX_PointCloud_Data() override;
    PX_PointCloud_Data* copy() const override;

    // Replaces the record (destroying the old one) unless it is the same one.
    void set_cached_data(PX_Cached_Data const* data);

    PX_Cached_Data* cached_data = nullptr;
    void* source;
    uint64_t word_3 = 0;
    int32_t words_4[4] = {1, 0, 1, 4};
    int32_t word_5 = 1;
    uint32_t words_6[3] = {0, 0, 0};
    float float_6 = 1.0f;
    int32_t word_7 = 0;
    PX_Growable_Array<PX_PointCloud_ScanInfo> scans{16};
    PX_PointCloud_Entry entries[64];
    PX_Point_D points_10[8] = {};
    int32_t word_11 = 0;
    uint64_t words_12[6] = {};
    PX_Pointer<PX_Counted> attachment;  // not carried by copies
    uint8_t byte_14 = 0;                // not carried by copies
    int32_t words_15[2] = {0, 0};
    int32_t word_16 = 1;
    int32_t word_17 = 2;
    float float_18 = 1.0f;
    uint32_t words_19[4] = {};
    PX_Growable_Array<PX_RGB32> colors{16};
    int32_t word_21 = 0;
    bool flags_21[4] = {false, false, false, true};
    uint8_t byte_22 = 0;               // not carried by copies
    PX_PointCloud_ScanInfo scan_23;    // not carried by copies
};

class PX_PointCloud {
public:
    PX_PointCloud() = default;
    explicit PX_PointCloud(void* source) : m_body(new PX_PointCloud_Data(source)) {}

    PX_PointCloud_Data* data() const { return m_body.get(); }
    PX_PointCloud_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_PointCloud_Data> m_body;
};
