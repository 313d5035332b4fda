#pragma once
// Human-readable dumps of a supplement's bindings, a vertex format, vertex
// data, index data and triangle faces, appended to a text file that is
// opened for each dump and closed again.

#include <cstdio>

#include "vrx/objects/HeapOperators.h"

namespace VRX::Devices {

class AIndexBuffer;
class AVertexBuffer;
class AVertexFormat;
class MeshSupplement;

class MeshDebugOutput : public VRX::Objects::HeapOperators {
public:
    explicit MeshDebugOutput(const char* fileName = nullptr);
    ~MeshDebugOutput();
    MeshDebugOutput(const MeshDebugOutput&) = delete;
    MeshDebugOutput& operator=(const MeshDebugOutput&) = delete;

    void Open();
    void Close();
    void OutputLine(const char* text);
    void OutputBindings(MeshSupplement* supplement);
    void OutputVertexFormat(AVertexFormat* format);
    void OutputVertexData(AVertexBuffer* buffer);
    void OutputIndexData(AIndexBuffer* buffer, int primitiveType);
    void OutputFaceData(AIndexBuffer* buffer);

    char* mFileName = nullptr;
    FILE* mFile = nullptr;

private:
    // Numbers eight per line, each line starting with four blanks.
    void WriteList(const int* values, int count);
};

}  // namespace VRX::Devices
