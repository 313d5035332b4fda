#include "vrx/devices/Resources/Mesh/MeshDebugOutput.h"

#include <cstring>

#include "MeshAccess.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/objects/OS.h"

namespace VRX::Devices {

namespace {

const char* UsageName(int usage, bool withEdgeNormalIndex) {
    switch (usage) {
        case 0: return "Position, ";
        case 1: return "Normal, ";
        case 2: return "Texture0, ";
        case 258: return "Texture1, ";
        case 514: return "Texture2, ";
        case 770: return "Texture3, ";
        case 3: return "Tangent, ";
        case 4: return "Bitangent, ";
        case 5: return "DrawOrderZ, ";
        case 6: return "ObjectID, ";
        case 7: return "Color, ";
        case 12: return withEdgeNormalIndex ? "EdgeNormalIndex, " : "UnknownUsage, ";
        default: return "UnknownUsage, ";
    }
}

const char* TypeName(int type) {
    switch (type) {
        case 0: return "float1, ";
        case 1: return "float2, ";
        case 2: return "float3, ";
        case 3: return "float4, ";
        case 5: return "byte4, ";
        default: return "UnknownType, ";
    }
}

}  // namespace

MeshDebugOutput::MeshDebugOutput(const char* fileName) {
    if (!fileName) return;
    const size_t n = std::strlen(fileName);
    mFileName = new char[n + 1];
    std::memcpy(mFileName, fileName, n + 1);
}

MeshDebugOutput::~MeshDebugOutput() {
    Close();
    delete[] mFileName;
}

void MeshDebugOutput::Open() {
    if (!mFile && mFileName) VRX::OS::fopen(&mFile, mFileName, "a");
}

void MeshDebugOutput::Close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

void MeshDebugOutput::OutputLine(const char* text) {
    if (!text) return;
    Open();
    if (!mFile) return;
    std::fputs(text, mFile);
    Close();
}

void MeshDebugOutput::WriteList(const int* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i % 8 == 0) std::fprintf(mFile, "    ");
        std::fprintf(mFile, "%3d ", values[i]);
        if (i % 8 == 7) std::fprintf(mFile, "\n");
    }
    if (count % 8 != 0) std::fprintf(mFile, "\n");
}

void MeshDebugOutput::OutputBindings(MeshSupplement* supplement) {
    Open();
    if (!mFile) return;
    std::fprintf(mFile, "\nDebugOutputting MeshSupplement.\n");
    if (supplement && supplement->mBoundVertices) {
        const MeshBoundVertex& b = *supplement->mBoundVertices;
        std::fprintf(mFile, "  %d Bound Vertices:\n", b.NumBoundVertices());
        WriteList(b.mVertices.Items(), b.NumBoundVertices());
    }
    if (supplement && supplement->mPositionBinding) {
        const MeshBinding& p = *supplement->mPositionBinding;
        std::fprintf(mFile, "  %d in Vertex Binding:\n", p.NumBoundVertices());
        if (p.mCycle)
            WriteList(p.mCycle->Items(), std::min(p.NumBoundVertices(), p.mCycle->Count()));
        else
            std::fprintf(mFile, p.mFull ? "    Full\n" : "    Empty\n");
    }
    Close();
}

void MeshDebugOutput::OutputVertexFormat(AVertexFormat* format) {
    if (!format) return;
    Open();
    if (!mFile) return;
    std::fprintf(mFile, "\nDebugOutputting VertexFormat.\n");
    if (format->StreamCount() > 1) std::fprintf(mFile, "  Multi-Stream mesh - %d streams\n", format->StreamCount());
    for (int i = 0; i < format->FieldCount(); ++i) {
        const VertexField& f = format->Field(i);
        std::fprintf(mFile, "  Field %d: %s%s", i, UsageName(f.mUsage, true), TypeName(f.mType));
        if (f.mStream > 0) std::fprintf(mFile, "StreamIndex=%d, ", f.mStream);
        std::fprintf(mFile, "\n");
    }
    Close();
}

void MeshDebugOutput::OutputVertexData(AVertexBuffer* buffer) {
    if (!buffer || !buffer->Format()) return;
    Open();
    if (!mFile) return;
    AVertexFormat* format = buffer->Format();
    std::fprintf(mFile, "\nDebugOutputting VertexData.\n");
    if (format->StreamCount() != buffer->StreamCount())
        std::fprintf(mFile, "  ERROR: Vertex format has %d streams, but VertexBufferSet has %d streams.\n",
                     format->StreamCount(), buffer->StreamCount());
    for (int s = 0; s < format->StreamCount(); ++s) {
        AVertexBuffer* stream = buffer->Buffer(s);
        AVertexFormat* streamFormat = stream ? stream->Format() : nullptr;
        float* data = buffer->Map(s, 1, 0, 0, kBufferStateTemporary);
        if (streamFormat && data) {
            const int count = stream->VertexCount();
            const int stride = stream->Stride(0);
            for (int i = 0; i < streamFormat->FieldCount(); ++i) {
                const VertexField& f = streamFormat->Field(i);
                std::fprintf(mFile, "  Field %d: %s%sLength = %d\n", i, UsageName(f.mUsage, false),
                             TypeName(f.mType), count);
                if (f.mType < 0 || f.mType > 3) continue;
                const int components = f.mType + 1;
                const long long need = count > 0 ? static_cast<long long>(count - 1) * stride + f.mOffset + components : 0;
                if (f.mOffset < 0 || need > stream->CapacityInFloats(0)) continue;
                for (int v = 0; v < count; ++v) {
                    std::fprintf(mFile, "\n  ");
                    for (int c = 0; c < components; ++c)
                        std::fprintf(mFile, "%5.2f ", data[static_cast<long long>(v) * stride + f.mOffset + c]);
                }
                std::fprintf(mFile, "\n");
            }
        }
        buffer->UnMap(s, 0, 0);
    }
    Close();
}

void MeshDebugOutput::OutputIndexData(AIndexBuffer* buffer, int primitiveType) {
    Open();
    if (!mFile) return;
    if (!buffer) {
        std::fprintf(mFile, "\nDebugOutputting Index data - NULL index buffer.\n");
        return;
    }
    FaceWrapper faces(buffer);
    static const char* const headers[] = {nullptr,
                                          "\nDebugOutputting PointList Index Data.\n",
                                          "\nDebugOutputting LineList Index Data.\n",
                                          "\nDebugOutputting LineStrip Index Data.\n",
                                          "\nDebugOutputting TriangleList Index Data.\n",
                                          "\nDebugOutputting TriangleStrip Index Data.\n"};
    static const int perLine[] = {8, 8, 2, 8, 3, 8};
    const bool known = primitiveType >= 1 && primitiveType <= 5;
    if (known) std::fputs(headers[primitiveType], mFile);
    const int n = known ? perLine[primitiveType] : 8;
    if (faces.Valid()) {
        const int count = faces.Count();
        for (int i = 0; i < count; i += n) {
            std::fprintf(mFile, "    ");
            for (int k = i; k < i + n && k < count; ++k)
                std::fprintf(mFile, "%3u ", static_cast<unsigned>(faces[k]));
            std::fprintf(mFile, "\n");
        }
    }
    faces.UnMap();
    Close();
}

void MeshDebugOutput::OutputFaceData(AIndexBuffer* buffer) {
    Open();
    if (!mFile) return;
    if (!buffer) {
        std::fprintf(mFile, "\nDebugOutputting Face data - NULL face buffer.\n");
        return;
    }
    std::fprintf(mFile, "\nDebugOutputting Face data.\n");
    const int count = buffer->ElementCount();
    if (count % 3 != 0) {
        std::fprintf(mFile, "  Error: number of indices, %d, not divisible by 3.\n", count);
    } else {
        std::fprintf(mFile, "  Number of faces: %d\n", count / 3);
        FaceWrapper faces(buffer);
        if (!faces.Valid()) {
            std::fprintf(mFile, "Faces refuse to map as ReadOnly\n");
        } else {
            const bool wide = buffer->ElementSizeBytes() != 2;
            for (int t = 0; t < count / 3; ++t) {
                if (wide)
                    std::fprintf(mFile, "  %3d: (%3u, %3u, %3u)\n", t, static_cast<unsigned>(faces[3 * t]),
                                 static_cast<unsigned>(faces[3 * t + 1]), static_cast<unsigned>(faces[3 * t + 2]));
                else
                    std::fprintf(mFile, "  %3d: (%3d, %3d, %3d)\n", t, faces[3 * t], faces[3 * t + 1],
                                 faces[3 * t + 2]);
            }
        }
    }
    Close();
}

}  // namespace VRX::Devices
