#pragma once
// Writes one interleaved vertex of a vertex format from the streams of an
// input assembler, with defaults for missing data. Shared by the copies into
// dynamic buffers and the system-memory stream builders.

#include <algorithm>
#include <cstring>

#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Devices::detail {

// Element v of a stream as `floats` floats, or the default when the stream
// lacks it; a stream narrower than asked repeats its last float, so that a
// one-component channel reads as (u, u) and nothing past an element is read.
inline void ReadStream(const InputStream& s, long long v, int floats, const float* fallback, float* out) {
    if (s.Empty() || v < 0 || v >= s.mCount || s.mElementSize < 4) {
        for (int i = 0; i < floats; ++i) out[i] = fallback[i];
        return;
    }
    const int have = std::min(floats, s.mElementSize / 4);
    std::memcpy(out, s.At(v), static_cast<size_t>(have) * 4);
    for (int i = have; i < floats; ++i) out[i] = out[have - 1];
}

// (x, y, z, 1) times the matrix, without the division by w.
inline void TransformPoint(const VRX::Objects::ADevMatrix& m, const float* p, float* out) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m.m[k] + p[1] * m.m[4 + k] + p[2] * m.m[8 + k] + m.m[12 + k];
    std::memcpy(out, r, sizeof r);
}

// A colour of four floats packed into one 32-bit word (A, R, G, B bytes).
inline float PackColor(const float* c) {
    unsigned bytes[4];
    for (int i = 0; i < 4; ++i) {
        const float v = c[i] < 0 ? 0 : (c[i] > 1 ? 1 : c[i]);
        bytes[i] = static_cast<unsigned>(v * 255.0f + 0.5f);
    }
    const unsigned word = bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

class VertexWriter {
public:
    // kImmediate: texture coordinates 0 to 3 as two floats each.
    // kBuilder: as one to three floats by the channel's component count;
    // a channel of any other count adds nothing.
    enum Mode { kImmediate, kBuilder };

    VertexWriter(AVertexFormat* format, Mode mode) : mMode(mode) {
        for (Field& f : mFields) {
            const int i = format ? format->IndexOf(f.usage) : -1;
            if (i < 0) continue;
            f.offset = format->Field(i).mOffset;
            f.size = format->Field(i).SizeInMemory() / 4;
        }
    }

    // Writes vertex v of the assembler at `out`, the position transformed
    // by `world` when given. Only fields the format has are written.
    void Write(const InputAssembler& ia, long long v, const VRX::Objects::ADevMatrix* world, float* out) const {
        float value[4];
        if (mFields[0].offset >= 0) {
            ReadStream(ia.mPositions, v, 3, &DrawManager::defaultPosition.x, value);
            if (world) TransformPoint(*world, value, value);
            Put(out, mFields[0], value, 3);
        }
        if (mFields[1].offset >= 0) {
            ReadStream(ia.mNormals, v, 3, &DrawManager::defaultNormal.x, value);
            Put(out, mFields[1], value, 3);
        }
        if (mFields[2].offset >= 0) {
            ReadStream(ia.mColors, v, 4, &DrawManager::defaultColor.x, value);
            if (mFields[2].size == 1)
                out[mFields[2].offset] = PackColor(value);
            else
                Put(out, mFields[2], value, 4);
        }
        if (mFields[3].offset >= 0) {
            ReadStream(ia.mTangents, v, 3, &DrawManager::defaultTangent.x, value);
            Put(out, mFields[3], value, 3);
        }
        if (mFields[4].offset >= 0) {
            ReadStream(ia.mBinormals, v, 3, &DrawManager::defaultBiTangent.x, value);
            Put(out, mFields[4], value, 3);
        }
        for (int c = 0; c < 4; ++c) {
            const Field& f = mFields[5 + c];
            if (f.offset < 0) continue;
            const InputStream& s = ia.mTexCoords[c];
            if (mMode == kImmediate) {
                ReadStream(s, v, 2, &DrawManager::defaultUV.x, value);
                Put(out, f, value, 2);
            } else {
                const int components = s.Empty() ? 0 : s.mStride / 4;
                if (components < 1 || components > 3) continue;
                const float zero[3] = {0, 0, 0};
                ReadStream(s, v, components, zero, value);
                Put(out, f, value, components);
            }
        }
    }

private:
    struct Field {
        int usage;
        int offset = -1;
        int size = 0;
    };
    // `floats` floats of the value, then zeros, cut to the field's size.
    static void Put(float* vertex, const Field& f, const float* value, int floats) {
        float* at = vertex + f.offset;
        for (int i = 0; i < f.size; ++i) at[i] = i < floats ? value[i] : 0.0f;
    }

    Field mFields[9] = {{0}, {1}, {7}, {3}, {4}, {2}, {258}, {514}, {770}};
    Mode mMode;
};

}  // namespace VRX::Devices::detail
