#include "MeshAccess.h"

namespace VRX::Devices {

VertexFieldMap::VertexFieldMap(AVertexBuffer* buffer,
                               std::initializer_list<std::pair<EVertexFieldUsage, EAccessFlags>> fields)
    : mBuffer(buffer) {
    AVertexFormat* format = buffer ? buffer->Format() : nullptr;
    if (!format) return;
    mVertexCount = buffer->VertexCount();
    int streamOf[kMax];
    EAccessFlags access[kMax] = {};
    for (const auto& [usage, flags] : fields) {
        if (mFieldCount == kMax) break;
        const int i = mFieldCount++;
        streamOf[i] = format->IndexOf(usage) >= 0 ? buffer->StreamIndex(usage) : -1;
        access[i] = flags;
    }
    for (int i = 0; i < mFieldCount; ++i) {
        const int s = streamOf[i];
        if (s < 0) continue;
        bool earlier = false;
        for (int j = 0; j < i; ++j) earlier |= streamOf[j] == s;
        if (earlier) continue;
        EAccessFlags combined = 0;
        for (int j = i; j < mFieldCount; ++j)
            if (streamOf[j] == s) combined |= access[j];
        float* base = buffer->Map(s, combined, 0, 0, kBufferStateTemporary);
        mStreams[mStreamCount++] = s;
        for (int j = i; j < mFieldCount; ++j) {
            if (streamOf[j] != s || !base) continue;
            const auto usage = (fields.begin() + j)->first;
            Field f;
            f.mBase = base;
            f.mStride = buffer->Stride(s);
            f.mOffset = format->Offset(usage);
            f.mComponents = format->SizeOf(usage);
            const long long need =
                mVertexCount > 0
                    ? static_cast<long long>(mVertexCount - 1) * f.mStride + f.mOffset + f.mComponents
                    : 0;
            if (f.mOffset < 0 || f.mStride <= 0 || need > buffer->CapacityInFloats(s)) continue;
            mFields[j] = f;
        }
    }
}

VertexFieldMap::~VertexFieldMap() {
    for (int i = 0; i < mStreamCount; ++i) mBuffer->UnMap(mStreams[i], 0, 0);
}

bool VertexFieldMap::All() const {
    for (int i = 0; i < mFieldCount; ++i)
        if (!mFields[i]) return false;
    return true;
}

}  // namespace VRX::Devices
