#pragma once
// FaceWrapper: a read view of a mesh's triangle-list indices. Position i
// reads the 32-bit or 16-bit index there, or i itself without an index
// buffer. Triangle t owns positions 3t, 3t+1, 3t+2; edge e = 3t + c runs
// from corner c to corner (c + 1) mod 3. The mapping made at construction
// is released when the wrapper ends.

#include <cstdint>

namespace VRX::Devices {

class AIndexBuffer;
class MeshData;

class FaceWrapper {
public:
    FaceWrapper() = default;
    explicit FaceWrapper(AIndexBuffer* indices);
    explicit FaceWrapper(MeshData* data);
    ~FaceWrapper() { UnMap(); }
    FaceWrapper(const FaceWrapper&) = delete;
    FaceWrapper& operator=(const FaceWrapper&) = delete;

    // Maps the buffer for reading (nothing without one).
    void Map(AIndexBuffer* indices);
    void UnMap();

    int operator[](int i) const {
        return mIndices32 ? static_cast<int>(mIndices32[i]) : mIndices16 ? static_cast<int>(mIndices16[i]) : i;
    }
    // False when a buffer is held but its mapping failed.
    bool Valid() const { return !mBuffer || mIndices32 || mIndices16; }
    AIndexBuffer* Buffer() const { return mBuffer; }
    // The buffer's index count, 0 without a buffer.
    int Count() const;
    // True when the first `count` indices are all below vertexCount (and
    // the mapping holds them).
    bool IndicesBelow(int count, int vertexCount) const;

    static int StartVertexPosition(int edge) { return edge; }
    static int EndVertexPosition(int edge) { return 3 * (edge / 3) + (edge + 1) % 3; }
    static int NextEdge(int edge) { return edge % 3 == 2 ? edge - 2 : edge + 1; }
    static int PrevEdge(int edge) { return edge % 3 == 0 ? edge + 2 : edge - 1; }
    int StartVertex(int edge) const { return (*this)[edge]; }
    int EndVertex(int edge) const { return (*this)[EndVertexPosition(edge)]; }

    uint32_t* mIndices32 = nullptr;
    uint16_t* mIndices16 = nullptr;
    AIndexBuffer* mBuffer = nullptr;
    bool mMapped = false;
};

}  // namespace VRX::Devices
