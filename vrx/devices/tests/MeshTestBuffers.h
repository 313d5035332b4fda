#pragma once
// Meshes for the mesh-algorithm tests: vertex and index buffers made through
// the system's caches (no device), read back through balanced mappings, and
// the map-balance check every test ends with.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"

namespace devtest {

// A started device system whose buffers come from the system caches.
class SystemCachesFixture : public StartedSystem {
protected:
    void TearDown() override {
        tracked.clear();
        trackedIndices.clear();
        StartedSystem::TearDown();
    }
    BufferCache* Buffers() const { return Sys::Caches()->Buffers(); }
    FormatCache* Formats() const { return Sys::Caches()->Formats(); }

    // A cached single-stream format of (usage, type) fields at standard offsets.
    AVertexFormat* Format(std::initializer_list<std::pair<int, int>> fields) {
        AutoPtr<VertexFormat> f = MakeFormat(fields);
        return Formats()->Acquire(f.Get());
    }
    AutoPtr<AVertexBuffer> Vertices(AVertexFormat* format, const std::vector<float>& data) {
        const int stride = format->Stride();
        const int n = stride > 0 ? static_cast<int>(data.size()) / stride : 0;
        const void* streams[1] = {data.data()};
        AutoPtr<AVertexBuffer> vb(Buffers()->Acquire(format, n, 0, 3, kBufferStateSystem, streams, false));
        tracked.push_back(vb);
        return vb;
    }
    // 32-bit indices unless sixteen is set.
    AutoPtr<AIndexBuffer> Indices(const std::vector<uint32_t>& v, bool sixteen = false) {
        AutoPtr<AIndexBuffer> ib(
            Buffers()->Acquire(static_cast<int>(v.size()), sixteen ? 0 : 1, false, v.data(), 0, 3, kBufferStateSystem,
                               false));
        trackedIndices.push_back(ib);
        return ib;
    }
    // Every float of stream s.
    static std::vector<float> Floats(AVertexBuffer* vb, int stream = 0) {
        std::vector<float> out;
        const float* p = vb->Map(stream, 1, 0, 0, kBufferStateTemporary);
        if (p) out.assign(p, p + static_cast<long long>(vb->VertexCount()) * vb->Stride(stream));
        vb->UnMap(stream, 0, 0);
        return out;
    }
    static std::vector<uint32_t> IndexValues(AIndexBuffer* ib) {
        std::vector<uint32_t> out;
        const void* p = ib->Map(1, 0, 0, kBufferStateTemporary);
        for (int i = 0; p && i < ib->ElementCount(); ++i)
            out.push_back(ib->ElementSizeBytes() == 2 ? static_cast<const uint16_t*>(p)[i]
                                                      : static_cast<const uint32_t*>(p)[i]);
        ib->UnMap(0, 0);
        return out;
    }
    // No buffer made by this fixture, nor any listed, is left mapped.
    void ExpectBalanced(std::initializer_list<IBuffer*> more = {}) {
        for (const auto& vb : tracked)
            for (int s = 0; s < vb->StreamCount(); ++s) ExpectUnmapped(vb->Buffer(s));
        for (const auto& ib : trackedIndices) ExpectUnmapped(ib.Get());
        for (IBuffer* b : more) ExpectUnmapped(b);
    }
    static void ExpectUnmapped(IBuffer* b) {
        if (auto* vb = dynamic_cast<VertexBuffer*>(b)) { EXPECT_EQ(vb->MapWord(), 0); }
        if (auto* ib = dynamic_cast<AIndexBuffer*>(b)) { EXPECT_EQ(ib->MapWord(), 0); }
        if (auto* set = dynamic_cast<VertexBufferSet*>(b))
            for (int s = 0; s < set->StreamCount(); ++s) ExpectUnmapped(set->Buffer(s));
    }

    std::vector<AutoPtr<AVertexBuffer>> tracked;
    std::vector<AutoPtr<AIndexBuffer>> trackedIndices;
};

}  // namespace devtest
