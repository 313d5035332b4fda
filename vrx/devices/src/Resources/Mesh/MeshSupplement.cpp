// Required vertex data: what a format lacks, the widening of vertex buffers
// by fields, and the order in which the generators fill them.

#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

#include <algorithm>

#include "MeshAccess.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::BitArray;

EBufferState GetNewBufferState(EBufferState state) { return (state & 4) ? 4 : 2; }

void MeshSupplement::FreeBindings() {
    delete mBoundVertices;
    delete mPositionBinding;
    delete mNormalBinding;
    delete mColorBinding;
    mBoundVertices = nullptr;
    mPositionBinding = mNormalBinding = mColorBinding = nullptr;
    if (mTexCoordBindings) {
        for (int i = 0; i < 16; ++i) delete mTexCoordBindings[i];
        delete[] mTexCoordBindings;
        mTexCoordBindings = nullptr;
    }
}

bool MeshSupplement::HasRequiredDataImp(AVertexFormat* current, AVertexFormat* required, BitArray& sets,
                                        bool& normal, bool& tangent, bool& bitangent, bool& drawOrderZ,
                                        bool& edgeNormalIndex) {
    if (!current || !required) return false;
    if (sets.Length() < 16) sets.Length(16, true);
    bool anySet = false;
    for (int i = 0; i < required->FieldCount(); ++i) {
        const EVertexFieldUsage usage = required->Field(i).mUsage;
        if (current->Contains(usage)) continue;
        if ((usage & 0xff) == 2) {
            const int set = (usage >> 8) & 0xf;
            sets.Set(set, true);
            anySet = true;
        } else if (usage == 1) {
            normal = true;
        } else if (usage == 3) {
            tangent = true;
        } else if (usage == 4) {
            bitangent = true;
        } else if (usage == 5) {
            drawOrderZ = true;
        } else if (usage == 12) {
            edgeNormalIndex = true;
        }
    }
    if (!anySet && !normal && !tangent && !bitangent && !drawOrderZ && !edgeNormalIndex) return false;
    if (!anySet && !normal && !tangent) return true;
    return current->Contains(0);
}

bool MeshSupplement::HasRequiredData(AVertexFormat* current, AVertexFormat* required) {
    BitArray sets(16, false);
    bool n = false, t = false, b = false, z = false, e = false;
    return HasRequiredDataImp(current, required, sets, n, t, b, z, e);
}

namespace {

ACacheManager* CachesOf(AVertexBuffer* buffer) {
    AVirtualDevice* device = buffer->VirtualDevice();
    if (device && device->CacheManager()) return device->CacheManager();
    return Sys::Caches();
}

// A held reference on a cached format, released when it ends.
struct HeldFormat {
    AVertexFormat* format = nullptr;
    explicit HeldFormat(AVertexFormat* f) : format(f) {
        if (format) format->AddRef();
    }
    ~HeldFormat() {
        if (format) format->ReleaseRef();
    }
    HeldFormat(const HeldFormat&) = delete;
    HeldFormat& operator=(const HeldFormat&) = delete;
};

// Gives back a buffer nobody took a reference on.
void Discard(AVertexBuffer* buffer) {
    if (!buffer) return;
    buffer->AddRef();
    buffer->ReleaseRef();
}

// A copy of the buffer's format with the fields appended in stream 0,
// acquired from the caches. Null when no buffer can be made.
AVertexFormat* WidenedFormat(ACacheManager* caches, AVertexFormat* current, const VertexField* fields, int count) {
    AutoPtr<AVertexFormat> copy(static_cast<AVertexFormat*>(current->Clone()));
    for (int i = 0; i < count; ++i)
        if (copy->AddField(fields[i]) < 0) return nullptr;
    return caches->Formats()->Acquire(copy.Get());
}

// A new single-stream buffer of `format` holding the old vertices' floats,
// the remaining floats zeroed when asked. Null (nothing changed, every
// mapping released) when a buffer cannot be made or mapped.
AVertexBuffer* WidenInterleaved(ACacheManager* caches, AVertexBuffer* old, AVertexFormat* format, bool zeroFill) {
    const int count = old->VertexCount();
    AVertexBuffer* wide = caches->Buffers()->Acquire(format, count, 0, static_cast<const void*>(nullptr), 0, 3,
                                                     GetNewBufferState(old->BufferState()), true);
    if (!wide) return nullptr;
    const int oldStride = old->Stride(0), newStride = wide->Stride(0);
    float* src = old->Map(0, 1, 0, 0, kBufferStateTemporary);
    float* dst = wide->Map(0, 2, 0, 0, kBufferStateTemporary);
    const bool fits = src && dst && oldStride > 0 && newStride >= oldStride &&
                      static_cast<long long>(count) * oldStride <= old->CapacityInFloats(0) &&
                      static_cast<long long>(count) * newStride <= wide->CapacityInFloats(0);
    if (fits) {
        for (int v = 0; v < count; ++v) {
            float* d = dst + static_cast<long long>(v) * newStride;
            const float* s = src + static_cast<long long>(v) * oldStride;
            std::copy(s, s + oldStride, d);
            if (zeroFill) std::fill(d + oldStride, d + newStride, 0.0f);
        }
    }
    wide->UnMap(0, 0, 0);
    old->UnMap(0, 0, 0);
    if (!fits) {
        Discard(wide);
        return nullptr;
    }
    return wide;
}

}  // namespace

bool MeshSupplement::AddField(AVertexBuffer** buffer, EVertexFieldUsage usage, EVertexFieldType type, bool zeroFill,
                              bool asStream) {
    if (!buffer || !*buffer || !(*buffer)->Format()) return false;
    AVertexBuffer* old = *buffer;
    AVertexFormat* current = old->Format();
    if (current->Contains(usage)) return false;
    ACacheManager* caches = CachesOf(old);
    if (!caches) return false;
    const int count = old->VertexCount();
    const EBufferState state = GetNewBufferState(old->BufferState());

    if (current->StreamCount() <= 1 && !asStream) {
        VertexField field(usage, type, current->Stride(), 0, nullptr);
        field.mStream = 0;
        HeldFormat wide(WidenedFormat(caches, current, &field, 1));
        if (!wide.format) return false;
        AVertexBuffer* widened = WidenInterleaved(caches, old, wide.format, zeroFill);
        if (!widened) return false;
        *buffer = widened;
        return true;
    }

    if (count <= 0 || current->StreamCount() != old->StreamCount()) return false;
    VertexField field(usage, type, 0, 0, nullptr);
    field.mStream = 0;
    AVertexFormat* predefined = nullptr;
    if (VertexFormat::IsDefaultFieldType(field)) predefined = caches->Formats()->Acquire(field.CodeBit());
    AutoPtr<VertexFormat> own;
    if (!predefined) {
        own = new VertexFormat();
        own->ClearFields();
        own->AddField(field);
        predefined = caches->Formats()->Acquire(own.Get());
    }
    HeldFormat streamFormat(predefined);
    if (!streamFormat.format) return false;
    AVertexBuffer* stream = caches->Buffers()->Acquire(streamFormat.format, count, 0,
                                                       static_cast<const void*>(nullptr), 0, 3, state, true);
    if (!stream) return false;
    if (zeroFill) {
        float* p = stream->Map(0, 2, 0, 0, kBufferStateTemporary);
        const long long n = static_cast<long long>(count) * streamFormat.format->Stride();
        const bool ok = p && n <= stream->CapacityInFloats(0);
        if (ok) std::fill(p, p + n, 0.0f);
        stream->UnMap(0, 0, 0);
        if (!ok) {
            Discard(stream);
            return false;
        }
    }

    auto* set = dynamic_cast<VertexBufferSet*>(old);
    if (set) {
        field.mStream = static_cast<short>(current->StreamCount());
        AutoPtr<AVertexFormat> merged(static_cast<AVertexFormat*>(current->Clone()));
        merged->AddField(field);
        HeldFormat mergedFormat(caches->Formats()->Acquire(merged.Get()));
        if (!mergedFormat.format) {
            Discard(stream);
            return false;
        }
        set->VertexFormat(mergedFormat.format);
        set->AddStream(stream);
        return true;
    }
    AutoPtr<VertexFormat> merged(new VertexFormat());
    merged->ClearFields();
    for (int i = 0; i < current->FieldCount(); ++i) merged->AddField(current->Field(i));
    field.mStream = 1;
    merged->AddField(field);
    HeldFormat mergedFormat(caches->Formats()->Acquire(merged.Get()));
    if (!mergedFormat.format) {
        Discard(stream);
        return false;
    }
    auto* created = new VertexBufferSet(old->VirtualDevice(), mergedFormat.format, 8);
    created->AddStream(old);
    created->AddStream(stream);
    created->VertexCount(count);
    *buffer = created;
    return true;
}

bool MeshSupplement::AddVertexIndexField(AVertexBuffer** buffer, EVertexFieldUsage usage) {
    if (!buffer || !*buffer || !(*buffer)->Format()) return false;
    AVertexBuffer* original = *buffer;
    AVertexFormat* before = original->Format();
    before->AddRef();
    int offset = before->Stride();
    if (!AddField(buffer, usage, 1, true, false)) {
        if (!before->Contains(usage)) {
            before->ReleaseRef();
            return false;
        }
        offset = before->Offset(usage);
    }
    before->ReleaseRef();
    AVertexBuffer* b = *buffer;
    // The field lies in the buffer itself, or in the stream that holds it.
    const int stream = b->StreamIndex(usage);
    if (stream < 0) return false;
    const bool single = b->StreamCount() == 1;
    const int stride = single ? b->Stride(0) : 2;
    if (!single) offset = 0;
    const int count = b->VertexCount();
    float* p = b->Map(stream, 3, 0, 0, kBufferStateTemporary);
    const bool ok = p && offset >= 0 &&
                     (count == 0 || static_cast<long long>(count - 1) * stride + offset + 2 <= b->CapacityInFloats(stream));
    if (ok) {
        for (int k = 0; k < count; ++k) {
            float* f = p + static_cast<long long>(k) * stride + offset;
            f[0] = f[1] = static_cast<float>(k);
        }
    }
    b->UnMap(stream, 0, 0);
    // A widened copy that cannot be filled is given back.
    if (!ok && b != original && b->StreamCount() == 1) {
        Discard(b);
        *buffer = original;
    }
    return ok;
}

bool MeshSupplement::ComputeMissingData(AVertexBuffer** buffer, AVertexFormat* required, AIndexBuffer* indices,
                                        VRX::Objects::EPrimitiveType type, bool ownStreams, bool noBindings) {
    if (!buffer || !*buffer || !(*buffer)->Format()) return false;
    AVertexFormat* current = (*buffer)->Format();
    BitArray sets(16, false);
    bool normal = false, tangent = false, bitangent = false, drawZ = false, edgeIndex = false;
    if (!HasRequiredDataImp(current, required, sets, normal, tangent, bitangent, drawZ, edgeIndex)) return false;
    // Indices reaching past the vertices would make every generator write
    // past the buffer: refused before anything changes.
    if (indices) {
        FaceWrapper faces(indices);
        if (!faces.IndicesBelow(indices->ElementCount(), (*buffer)->VertexCount())) return false;
    }
    const bool lines = type == 2 || type == 3;
    const bool triangles = type == 4 || type == 5;
    const bool bitangentMissing = bitangent;

    if (bitangent) {
        if (!current->Contains(3)) tangent = true;
        if (!current->Contains(1)) normal = true;
    }
    if (tangent && triangles) {
        if (!current->Contains(1)) normal = true;
        if (!current->Contains(2)) {
            if (!sets.Bit(0)) sets.Set(0, true);
        }
    }
    if (normal && lines && !current->Contains(3)) tangent = true;

    if (triangles && !mBoundVertices && (normal || tangent) && !noBindings) {
        DetectPositionBindings(*buffer, 1e-5f);
        if (!normal && tangent) DetectVertexBindings(*buffer, 1, 1e-5f);
    }

    auto setType = [&](int set) {
        const int i = required ? required->IndexOf(2 + 256 * set) : -1;
        return i >= 0 ? required->Field(i).mType : 1;
    };

    if (current->StreamCount() > 1 || ownStreams) {
        if (normal) AddField(buffer, 1, 2, true, true);
        for (int s = 0; s < 16; ++s)
            if (sets.Bit(s)) AddField(buffer, 2 + 256 * s, 1, true, true);
        if (tangent) AddField(buffer, 3, 2, true, true);
        if (bitangent) AddField(buffer, 4, 2, true, true);
        if (drawZ) AddField(buffer, 5, 0, true, true);
        if (edgeIndex) AddField(buffer, 12, 0, true, true);
    } else {
        ACacheManager* caches = CachesOf(*buffer);
        if (!caches) return false;
        VertexField fields[24];
        int n = 0, offset = current->Stride();
        auto add = [&](EVertexFieldUsage usage, EVertexFieldType fieldType) {
            fields[n] = VertexField(usage, fieldType, offset, 0, nullptr);
            fields[n].mStream = 0;
            offset += VertexFieldTypeSize(fieldType) / 4;
            ++n;
        };
        if (normal) add(1, 2);
        for (int s = 0; s < 16; ++s)
            if (sets.Bit(s)) add(2 + 256 * s, setType(s));
        if (tangent) add(3, 2);
        if (bitangent) add(4, 2);
        if (drawZ) add(5, 0);
        if (edgeIndex) add(12, 0);
        HeldFormat wide(WidenedFormat(caches, current, fields, n));
        if (!wide.format) return false;
        AVertexBuffer* widened = WidenInterleaved(caches, *buffer, wide.format, true);
        if (!widened) return false;
        *buffer = widened;
    }

    bool anySet = false;
    for (int s = 0; s < 16; ++s) anySet |= sets.Bit(s);
    if (anySet) {
        VRX::Objects::Box3 box;
        (*buffer)->ComputeBoundingBox(box);
        const float dx = box.mMax[0] - box.mMin[0], dy = box.mMax[1] - box.mMin[1], dz = box.mMax[2] - box.mMin[2];
        vec3<float> u{dx, 0, 0}, v{0, 0, dz};
        if (dx < 1e-4f && dy > 1e-4f) {
            u = {0, dy, 0};
            v = {0, 0, dz};
        } else if (dz < 1e-4f && dy > 1e-4f) {
            u = {dx, 0, 0};
            v = {0, dy, 0};
        }
        const vec3<float> origin{box.mMin[0], box.mMin[1], box.mMin[2]};
        for (int s = 0; s < 16; ++s)
            if (sets.Bit(s) && setType(s) == 1) CreatePlanarUV(*buffer, u, v, origin, s);
    }
    if (triangles) {
        if (normal) CreateTriangleNormals(*buffer, indices, type);
        if (tangent) CreateTriangleTangents(*buffer, indices, type, 0);
    } else if (lines) {
        if (tangent) CreateLineTangents(*buffer, indices, type);
        if (normal) CreateLineNormals(*buffer, indices, type);
    }
    if (bitangentMissing && (lines || triangles)) CreateBitangents(*buffer, false);
    if (drawZ) CreateDrawOrderZ(*buffer);
    if (edgeIndex) CreateEdgeNormalIndices(*buffer);
    return true;
}

}  // namespace VRX::Devices
