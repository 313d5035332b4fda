#include "vrx/devices/geometry/VertexBufferBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/supplements/TransformHelper.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

namespace {

// A channel as a byte: x 255 truncated toward zero, low 8 bits kept; NaN and
// values beyond the int range convert without undefined behaviour.
unsigned int Byte(float channel) {
    const double v = static_cast<double>(channel) * 255.0;
    if (!(v == v)) return 0;
    const double clamped = std::max(-2147483648.0, std::min(2147483647.0, v));
    return static_cast<unsigned int>(static_cast<int>(clamped)) & 0xFFu;
}

unsigned int Pack(const vec4<float>& c) { return Byte(c.w) << 24 | Byte(c.x) << 16 | Byte(c.y) << 8 | Byte(c.z); }

float Unit(unsigned int v, int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; }

void Release(AVertexFormat*& f) {
    if (f) f->ReleaseRef();
    f = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// BuilderDesc

void BuilderDesc::ClearFormat() {
    mFormat = nullptr;
    mStreamCount = 0;
    for (auto& s : mStreams) s = nullptr;
    for (auto& f : mStreamFormats) Release(f);
    mVertexCount = 0;
    mCurrentVertex = 0;
    for (FieldLocation* l : {&mPosition, &mNormal, &mTangent, &mBitangent, &mDrawOrderZ, &mObjectID,
                             &mEdgeNormalIndex, &mColor})
        *l = FieldLocation();
    for (auto& l : mPointSize) l = FieldLocation();
    for (auto& l : mTexCoord) l = FieldLocation();
    mPointSizeCount = mTexCoordCount = mColorSize = 0;
}

void BuilderDesc::Init() {
    ClearFormat();
    mData = nullptr;
    mCapacity = 0;
    mVertexCapacity = 0;
}

void BuilderDesc::LayoutStreams() {
    long long offset = 0;
    for (int i = 0; i < kMaxStreams; ++i) {
        if (i >= mStreamCount || !mData) {
            mStreams[i] = nullptr;
            continue;
        }
        mStreams[i] = mData + offset;
        const int stride = mStreamFormats[i] ? mStreamFormats[i]->Stride() : 0;
        offset += static_cast<long long>(mVertexCapacity) * std::max(stride, 0);
    }
}

// ---------------------------------------------------------------------------
// VertexBufferBuilder

VertexBufferBuilder::VertexBufferBuilder() {
    mDesc.mData = new float[1024];
    mDesc.mCapacity = 1024;
}

VertexBufferBuilder::VertexBufferBuilder(int capacity, AVertexFormat* format) {
    if (capacity < 0) capacity = 128;
    const int stride = format && format->Stride() > 0 ? format->Stride() : 1;
    const long long floats = static_cast<long long>(capacity) * stride;
    if (floats > 0 && floats <= 0x7fffffffLL) {
        mDesc.mData = new float[static_cast<size_t>(floats)];
        mDesc.mCapacity = static_cast<int>(floats);
    }
    if (format) SetVertexFormat(format);
}

VertexBufferBuilder::~VertexBufferBuilder() {
    if (mEditBuffer) {
        for (int i = 0; i < mDesc.mStreamCount; ++i) mEditBuffer->UnMap(i, 0, 0);
        mEditBuffer->ReleaseRef();
        mEditBuffer = nullptr;
        mSavedDesc.ClearFormat();
        delete[] mSavedDesc.mData;
    } else {
        delete[] mDesc.mData;
    }
    mDesc.ClearFormat();
}

void VertexBufferBuilder::Clear() {
    mDesc.mVertexCount = 0;
    mDesc.mCurrentVertex = 0;
}

void VertexBufferBuilder::CurrentVertex(int index) {
    if (index >= 0 && index < mDesc.mVertexCapacity) mDesc.mCurrentVertex = index;
}

bool VertexBufferBuilder::SetVertexCount(int count) {
    if (count < 0 || count > mDesc.mVertexCapacity) return false;
    mDesc.mVertexCount = count;
    return true;
}

int VertexBufferBuilder::StreamStride(int stream) const {
    if (stream < 0 || stream >= BuilderDesc::kMaxStreams || !mDesc.mStreamFormats[stream]) return -1;
    return mDesc.mStreamFormats[stream]->Stride();
}

int VertexBufferBuilder::Stride(int stream) {
    if (stream == -1) return mDesc.mFormat ? mDesc.mFormat->Stride() : -1;
    return StreamStride(stream);
}

float* VertexBufferBuilder::At(const FieldLocation& loc, int vertex) const {
    if (loc.mStream < 0 || loc.mStream >= mDesc.mStreamCount) return nullptr;
    if (vertex < 0 || vertex >= mDesc.mVertexCapacity) return nullptr;
    float* base = mDesc.mStreams[loc.mStream];
    const int stride = StreamStride(loc.mStream);
    // An unmappable edited stream has no pointer: it is skipped.
    if (!base || stride < 1) return nullptr;
    return base + static_cast<long long>(vertex) * stride + loc.mOffset;
}

void VertexBufferBuilder::SetVertexFormat(AVertexFormat* format) {
    if (mEditBuffer) return;
    mDesc.ClearFormat();
    if (!format) return;
    const int n = format->StreamCount();
    // Refused: no positive stride, more streams than slots.
    if (format->Stride() < 1 || n < 1 || n > BuilderDesc::kMaxStreams) return;
    for (int f = 0; f < format->FieldCount(); ++f)
        if (n > 1 && (format->Field(f).mStream < 0 || format->Field(f).mStream >= n)) return;
    mDesc.mFormat = format;
    if (n == 1) {
        format->AddRef();
        mDesc.mStreamFormats[0] = format;
    }
    for (int f = 0; f < format->FieldCount(); ++f) {
        const VertexField& field = format->Field(f);
        const int stream = n == 1 ? 0 : field.mStream;
        if (n > 1) {
            if (!mDesc.mStreamFormats[stream]) {
                auto* sf = new VRX::Devices::VertexFormat();
                sf->ClearFields();
                sf->AddRef();
                mDesc.mStreamFormats[stream] = sf;
            }
            mDesc.mStreamFormats[stream]->AddField(field);
        }
        const FieldLocation loc{stream, field.mOffset};
        const int slot = (field.mUsage >> 8) & 0xF;
        switch (field.mUsage & 0xFF) {
        case 0: mDesc.mPosition = loc; break;
        case 1: mDesc.mNormal = loc; break;
        case 3: mDesc.mTangent = loc; break;
        case 4: mDesc.mBitangent = loc; break;
        case 5: mDesc.mDrawOrderZ = loc; break;
        case 6: mDesc.mObjectID = loc; break;
        case 12: mDesc.mEdgeNormalIndex = loc; break;
        case 7:
            mDesc.mColor = loc;
            mDesc.mColorSize = field.SizeInMemory() / 4;
            break;
        case 2:
            mDesc.mTexCoord[slot] = loc;
            mDesc.mTexCoordCount = slot + 1;
            break;
        case 9:
            mDesc.mPointSize[slot] = loc;
            mDesc.mPointSizeCount = slot + 1;
            break;
        default: break;
        }
    }
    // Every stream needs a format of positive stride.
    for (int i = 0; i < n; ++i)
        if (!mDesc.mStreamFormats[i] || mDesc.mStreamFormats[i]->Stride() < 1) {
            mDesc.ClearFormat();
            return;
        }
    mDesc.mStreamCount = n;
    mDesc.mVertexCapacity = mDesc.mCapacity / format->Stride();
    mDesc.LayoutStreams();
}

bool VertexBufferBuilder::SetVertexCapacity(int capacity) {
    if (mEditBuffer || capacity < 0 || !mDesc.mFormat) return false;
    const int stride = mDesc.mFormat->Stride();
    const long long floats = static_cast<long long>(capacity) * stride;
    if (floats > 0x7fffffffLL) return false;
    float* data = floats > 0 ? new float[static_cast<size_t>(floats)] : nullptr;
    if (mDesc.mData && data) {
        mSavedDesc.mData = data;
        mSavedDesc.mStreamCount = mDesc.mStreamCount;
        mSavedDesc.mVertexCapacity = capacity;
        for (int i = 0; i < mDesc.mStreamCount; ++i) {
            mSavedDesc.mStreamFormats[i] = mDesc.mStreamFormats[i];
            if (mSavedDesc.mStreamFormats[i]) mSavedDesc.mStreamFormats[i]->AddRef();
        }
        mSavedDesc.LayoutStreams();
        const int keep = std::min(mDesc.mVertexCount, capacity);
        for (int i = 0; i < mDesc.mStreamCount; ++i) {
            const int s = StreamStride(i);
            if (s > 0 && keep > 0 && mDesc.mStreams[i])
                std::memcpy(mSavedDesc.mStreams[i], mDesc.mStreams[i], static_cast<size_t>(keep) * s * sizeof(float));
        }
    }
    delete[] mDesc.mData;
    mDesc.mData = data;
    mDesc.mCapacity = static_cast<int>(floats);
    mDesc.mVertexCapacity = capacity;
    mDesc.LayoutStreams();
    mSavedDesc.Init();
    ClampCounts();
    return true;
}

void VertexBufferBuilder::ClampCounts() {
    if (mDesc.mVertexCount > mDesc.mVertexCapacity) mDesc.mVertexCount = mDesc.mVertexCapacity;
    if (mDesc.mCurrentVertex >= mDesc.mVertexCapacity) mDesc.mCurrentVertex = std::max(0, mDesc.mVertexCapacity - 1);
}

bool VertexBufferBuilder::Grow(long long need) {
    if (need <= mDesc.mVertexCapacity) return true;
    const long long target = need + need / 2;
    if (target > 0x7fffffffLL) return false;
    return SetVertexCapacity(static_cast<int>(target));
}

bool VertexBufferBuilder::CheckSize(int more) { return Grow(static_cast<long long>(mDesc.mVertexCount) + more); }

bool VertexBufferBuilder::CheckSet(int start, int count) {
    const long long need = static_cast<long long>(start) + count;
    const bool grown = Grow(need);
    // The count never passes the capacity.
    const int raised = static_cast<int>(std::min<long long>(need, mDesc.mVertexCapacity));
    if (raised > mDesc.mVertexCount) mDesc.mVertexCount = raised;
    return grown;
}

bool VertexBufferBuilder::NextVertex(const vec3f* position) {
    if (position && mDesc.mPosition.mStream >= 0) {
        const int before = mDesc.mVertexCount;
        AddPosition(*position);
        return mDesc.mVertexCount > before;
    }
    if (!mDesc.mFormat || !CheckSize(1)) return false;
    mDesc.mCurrentVertex = mDesc.mVertexCount++;
    return true;
}

void VertexBufferBuilder::AddPosition(const vec3f& p) {
    if (!CheckSize(1)) return;
    float* at = At(mDesc.mPosition, mDesc.mVertexCount);
    if (!at) return;
    at[0] = p.x;
    at[1] = p.y;
    at[2] = p.z;
    mDesc.mCurrentVertex = mDesc.mVertexCount++;
}

template <class T>
void VertexBufferBuilder::AddPositionsOf(int count, const T* xyz) {
    if (count <= 0 || !xyz || !CheckSize(count)) return;
    if (!At(mDesc.mPosition, 0) || static_cast<long long>(mDesc.mVertexCount) + count > mDesc.mVertexCapacity) return;
    for (int i = 0; i < count; ++i) {
        float* at = At(mDesc.mPosition, mDesc.mVertexCount + i);
        for (int k = 0; k < 3; ++k) at[k] = static_cast<float>(xyz[static_cast<long long>(i) * 3 + k]);
    }
    mDesc.mVertexCount += count;
    mDesc.mCurrentVertex = mDesc.mVertexCount - 1;
}

void VertexBufferBuilder::AddPositions(int count, float* xyz) { AddPositionsOf(count, xyz); }
void VertexBufferBuilder::AddPositions(int count, double* xyz) { AddPositionsOf(count, xyz); }
void VertexBufferBuilder::AddPositions(int count, vec3<float>* p) {
    AddPositionsOf(count, reinterpret_cast<const float*>(p));
}
void VertexBufferBuilder::AddPositions(int count, vec3<double>* p) {
    AddPositionsOf(count, reinterpret_cast<const double*>(p));
}

void VertexBufferBuilder::AddVertex(const vec3f& position, const vec3f& normal, const vec4f& color, const vec2f& uv) {
    if (!NextVertex(&position)) return;
    Normal(normal);
    Tangent(vec3f{0, 0, 0});
    Bitangent(vec3f{0, 0, 0});
    DrawOrderZ(1.0f);
    ObjectID(0.0f);
    Color(color);
    TexCoord2D(0, uv);
    for (int s = 1; s < 4; ++s) TexCoord2D(s, vec2f{0, 0});
}

void VertexBufferBuilder::AddVertex(const vec3f& position, const vec3f& normal, const vec3f& tangent,
                                    const vec3f& bitangent, const vec4f& color, const vec2f& uv0, const vec2f& uv1,
                                    const vec2f& uv2, const vec2f& uv3) {
    if (!NextVertex(&position)) return;
    Normal(normal);
    Tangent(tangent);
    Bitangent(bitangent);
    Color(color);
    TexCoord2D(0, uv0);
    TexCoord2D(1, uv1);
    TexCoord2D(2, uv2);
    TexCoord2D(3, uv3);
}

void VertexBufferBuilder::AddVertices(int count, vec3f* positions, vec3f* normals, vec3f* tangents,
                                      vec3f* bitangents, vec4f* colors, vec2f* uv0, vec2f* uv1, vec2f* uv2,
                                      vec2f* uv3) {
    if (count <= 0 || !CheckSize(count)) return;
    const vec3f z3{0, 0, 0};
    const vec4f z4{0, 0, 0, 0};
    const vec2f z2{0, 0};
    for (int i = 0; i < count; ++i)
        AddVertex(positions ? positions[i] : z3, normals ? normals[i] : z3, tangents ? tangents[i] : z3,
                  bitangents ? bitangents[i] : z3, colors ? colors[i] : z4, uv0 ? uv0[i] : z2, uv1 ? uv1[i] : z2,
                  uv2 ? uv2[i] : z2, uv3 ? uv3[i] : z2);
}

void VertexBufferBuilder::AddVertices(int count, float* packed) {
    if (mDesc.mStreamCount != 1 || count <= 0 || !packed || !CheckSize(count)) return;
    const int stride = StreamStride(0);
    if (static_cast<long long>(mDesc.mVertexCount) + count > mDesc.mVertexCapacity || !mDesc.mStreams[0]) return;
    std::memcpy(mDesc.mStreams[0] + static_cast<long long>(mDesc.mVertexCount) * stride, packed,
                static_cast<size_t>(count) * stride * sizeof(float));
    mDesc.mVertexCount += count;
    mDesc.mCurrentVertex = mDesc.mVertexCount - 1;
}

void VertexBufferBuilder::SetVertices(int start, int count, float* packed) {
    if (mDesc.mStreamCount != 1 || start < 0 || count < 0) return;
    if (!CheckSet(start, count) || !packed || count == 0) return;
    const int stride = StreamStride(0);
    if (static_cast<long long>(start) + count > mDesc.mVertexCapacity || !mDesc.mStreams[0]) return;
    std::memcpy(mDesc.mStreams[0] + static_cast<long long>(start) * stride, packed,
                static_cast<size_t>(count) * stride * sizeof(float));
    mDesc.mCurrentVertex = start + count - 1;
}

vec3<float> VertexBufferBuilder::Get3(const FieldLocation& loc) const {
    const float* p = At(loc, mDesc.mCurrentVertex);
    return p ? vec3f{p[0], p[1], p[2]} : vec3f{-1, -1, -1};
}

void VertexBufferBuilder::Set3(const FieldLocation& loc, const vec3f& v) {
    if (float* p = At(loc, mDesc.mCurrentVertex)) {
        p[0] = v.x;
        p[1] = v.y;
        p[2] = v.z;
    }
}

float VertexBufferBuilder::Get1(const FieldLocation& loc) const {
    const float* p = At(loc, mDesc.mCurrentVertex);
    return p ? *p : -1.0f;
}

void VertexBufferBuilder::Set1(const FieldLocation& loc, float v) {
    if (float* p = At(loc, mDesc.mCurrentVertex)) *p = v;
}

template <class T>
void VertexBufferBuilder::SetRun(const FieldLocation& loc, int start, int count, const T* src, int floats,
                                 bool zeroCountReturns) {
    if (count == 0 && zeroCountReturns) return;
    if (count < 0 || start < 0) return;
    const bool grown = CheckSet(start, count);
    if (!grown || !src || static_cast<long long>(start) + count > mDesc.mVertexCapacity || !At(loc, 0)) return;
    for (int k = 0; k < count; ++k) std::memcpy(At(loc, start + k), &src[k], sizeof(float) * floats);
}

vec4<float> VertexBufferBuilder::Color() const {
    const float* p = At(mDesc.mColor, mDesc.mCurrentVertex);
    if (!p) return {0, 0, 0, 0};
    switch (mDesc.mColorSize) {
    case 1: {
        unsigned int v;
        std::memcpy(&v, p, 4);
        return {Unit(v, 16), Unit(v, 8), Unit(v, 0), Unit(v, 24)};
    }
    case 3: return {p[0], p[1], p[2], 1.0f};
    case 4: return {p[0], p[1], p[2], p[3]};
    default: return {0, 0, 0, 0};
    }
}

unsigned int VertexBufferBuilder::ColorAsDWORD() const {
    const float* p = At(mDesc.mColor, mDesc.mCurrentVertex);
    if (!p) return 0xFFFFFFFFu;
    switch (mDesc.mColorSize) {
    case 1: {
        unsigned int v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case 3: return 0xFF000000u | Byte(p[0]) << 16 | Byte(p[1]) << 8 | Byte(p[2]);
    case 4: return Byte(p[3]) << 24 | Byte(p[0]) << 16 | Byte(p[1]) << 8 | Byte(p[2]);
    default: return 0xFFFFFFFFu;
    }
}

void VertexBufferBuilder::WriteColor(float* p, const vec4f& c) const {
    switch (mDesc.mColorSize) {
    case 1: {
        const unsigned int v = Pack(c);
        std::memcpy(p, &v, 4);
        break;
    }
    case 3: p[0] = c.x, p[1] = c.y, p[2] = c.z; break;
    case 4: p[0] = c.x, p[1] = c.y, p[2] = c.z, p[3] = c.w; break;
    default: break;
    }
}

void VertexBufferBuilder::WritePacked(float* p, unsigned int v) const {
    switch (mDesc.mColorSize) {
    case 1: std::memcpy(p, &v, 4); break;
    case 3: p[0] = Unit(v, 16), p[1] = Unit(v, 8), p[2] = Unit(v, 0); break;
    case 4: p[0] = Unit(v, 16), p[1] = Unit(v, 8), p[2] = Unit(v, 0), p[3] = Unit(v, 24); break;
    default: break;
    }
}

void VertexBufferBuilder::Color(const vec4f& c) {
    if (float* p = At(mDesc.mColor, mDesc.mCurrentVertex)) WriteColor(p, c);
}

void VertexBufferBuilder::Color(unsigned int packed) {
    if (float* p = At(mDesc.mColor, mDesc.mCurrentVertex)) WritePacked(p, packed);
}

void VertexBufferBuilder::Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    Color(static_cast<unsigned int>(a) << 24 | static_cast<unsigned int>(r) << 16 | static_cast<unsigned int>(g) << 8 |
          b);
}

void VertexBufferBuilder::SetColors(int start, int count, vec4f* c) {
    // No early return for a count of 0: the count is still raised to start.
    if (count < 0 || start < 0) return;
    const bool grown = CheckSet(start, count);
    if (!grown || !c || static_cast<long long>(start) + count > mDesc.mVertexCapacity || !At(mDesc.mColor, 0)) return;
    for (int k = 0; k < count; ++k) WriteColor(At(mDesc.mColor, start + k), c[k]);
}

void VertexBufferBuilder::SetColors(int start, int count, unsigned int* c) {
    if (count == 0 || count < 0 || start < 0) return;
    const bool grown = CheckSet(start, count);
    if (!grown || !c || static_cast<long long>(start) + count > mDesc.mVertexCapacity || !At(mDesc.mColor, 0)) return;
    for (int k = 0; k < count; ++k) WritePacked(At(mDesc.mColor, start + k), c[k]);
}

const FieldLocation* VertexBufferBuilder::TexSlot(int set, int floats) const {
    if (set < 0 || set >= BuilderDesc::kSlots || !mDesc.mFormat) return nullptr;
    if (mDesc.mFormat->SizeOf(2 + 256 * set) != floats) return nullptr;
    return &mDesc.mTexCoord[set];
}

template <class T>
void VertexBufferBuilder::SetSlotRun(const FieldLocation* loc, int start, int count, const T* src, int floats) {
    if (!loc || start < 0 || count <= 0 || !src || static_cast<long long>(start) + count > mDesc.mVertexCapacity ||
        !At(*loc, 0))
        return;
    for (int k = 0; k < count; ++k) std::memcpy(At(*loc, start + k), &src[k], sizeof(float) * floats);
}

float VertexBufferBuilder::TexCoord1D(int set) const {
    const FieldLocation* loc = TexSlot(set, 1);
    const float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr;
    return p ? p[0] : -1.0f;
}

void VertexBufferBuilder::TexCoord1D(int set, float u) {
    const FieldLocation* loc = TexSlot(set, 1);
    if (float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr) p[0] = u;
}

void VertexBufferBuilder::SetTexCoord1D(int set, int start, int count, float* u) {
    SetSlotRun(TexSlot(set, 1), start, count, u, 1);
}

vec2<float> VertexBufferBuilder::TexCoord2D(int set) const {
    const FieldLocation* loc = TexSlot(set, 2);
    const float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr;
    return p ? vec2f{p[0], p[1]} : vec2f{-1, -1};
}

void VertexBufferBuilder::TexCoord2D(int set, const vec2f& uv) {
    const FieldLocation* loc = TexSlot(set, 2);
    if (float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr) p[0] = uv.x, p[1] = uv.y;
}

void VertexBufferBuilder::SetTexCoord2D(int set, int start, int count, vec2f* uv) {
    SetSlotRun(TexSlot(set, 2), start, count, uv, 2);
}

vec3<float> VertexBufferBuilder::TexCoord3D(int set) const {
    const FieldLocation* loc = TexSlot(set, 3);
    const float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr;
    return p ? vec3f{p[0], p[1], p[2]} : vec3f{-1, -1, -1};
}

void VertexBufferBuilder::TexCoord3D(int set, const vec3f& uvw) {
    const FieldLocation* loc = TexSlot(set, 3);
    if (float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr) p[0] = uvw.x, p[1] = uvw.y, p[2] = uvw.z;
}

void VertexBufferBuilder::SetTexCoord3D(int set, int start, int count, vec3f* uvw) {
    SetSlotRun(TexSlot(set, 3), start, count, uvw, 3);
}

vec4<float> VertexBufferBuilder::TexCoord4D(int set) const {
    const FieldLocation* loc = TexSlot(set, 4);
    const float* p = loc ? At(*loc, mDesc.mCurrentVertex) : nullptr;
    return p ? vec4f{p[0], p[1], p[2], p[3]} : vec4f{-1, -1, -1, -1};
}

void VertexBufferBuilder::PointSize(int set, float size) {
    if (set < 0 || set >= BuilderDesc::kSlots || !mDesc.mFormat || mDesc.mFormat->SizeOf(9 + 256 * set) != 1) return;
    if (float* p = At(mDesc.mPointSize[set], mDesc.mCurrentVertex)) *p = size;
}

void VertexBufferBuilder::SetPointSize(int set, int start, int count, float* sizes) {
    if (set < 0 || set >= BuilderDesc::kSlots || !mDesc.mFormat || mDesc.mFormat->SizeOf(9 + 256 * set) != 1) return;
    SetSlotRun(&mDesc.mPointSize[set], start, count, sizes, 1);
}

int VertexBufferBuilder::AddVertexBuffer(AVertexBuffer* source, VRX::Objects::ADevMatrix* matrix) {
    if (!source) return -1;
    return AddVertexBuffer(source, 0, source->VertexCount(), matrix);
}

int VertexBufferBuilder::AddVertexBuffer(AVertexBuffer* source, int first, int count,
                                         VRX::Objects::ADevMatrix* matrix) {
    if (!source || source->VertexCount() <= 0 || !mDesc.mFormat || !source->Format() ||
        !source->Format()->ValueEquals(mDesc.mFormat) || first < 0 || count < 0 ||
        static_cast<long long>(first) + count > source->VertexCount() || source->StreamCount() != mDesc.mStreamCount)
        return -1;
    const int before = mDesc.mVertexCount;
    const int beforeCurrent = mDesc.mCurrentVertex;
    const long long need = static_cast<long long>(before) + count;
    if (!Grow(need)) return -1;
    mDesc.mVertexCount = static_cast<int>(need);
    auto restore = [&] {
        mDesc.mVertexCount = before;
        mDesc.mCurrentVertex = beforeCurrent;
        return -1;
    };
    for (int i = 0; i < mDesc.mStreamCount; ++i) {
        const float* src = source->Map(i, 1, 0, 0, kBufferStateTemporary);
        const int stride = StreamStride(i);
        if (!src || !mDesc.mStreams[i] || stride < 1 || source->Stride(i) != stride) {
            source->UnMap(i, 0, 0);
            return restore();
        }
        std::memcpy(mDesc.mStreams[i] + static_cast<long long>(before) * stride,
                    src + static_cast<long long>(first) * stride, static_cast<size_t>(count) * stride * sizeof(float));
        source->UnMap(i, 0, 0);
    }
    mDesc.mCurrentVertex = static_cast<int>(need) - 1;
    if (matrix) VRX::Utilities::TransformHelper::TransformBuffer(mDesc.mStreams, mDesc.mFormat, before, count, matrix);
    return static_cast<int>(need) - 1;
}

void VertexBufferBuilder::EditBuffer(EAccessFlags access, AVertexBuffer* buffer) {
    if (!buffer || mEditBuffer) return;
    mSavedDesc = mDesc;
    for (auto* f : mSavedDesc.mStreamFormats)
        if (f) f->AddRef();
    // mDesc's stream-format references now belong to the saved copy.
    for (auto& f : mDesc.mStreamFormats) f = nullptr;
    mDesc.Init();
    mEditBuffer = buffer;  // refuses SetVertexFormat until set below
    mEditBuffer = nullptr;
    SetVertexFormat(buffer->Format());
    long long floats = 0;
    for (int i = 0; i < buffer->StreamCount(); ++i) floats += std::max(buffer->CapacityInFloats(i), 0);
    mDesc.mCapacity = static_cast<int>(std::min<long long>(floats, 0x7fffffff));
    const int stride = mDesc.mFormat ? mDesc.mFormat->Stride() : 1;
    // The edit capacity is the smallest stream's, so no stream is written past its end.
    int capacity = stride > 0 ? mDesc.mCapacity / stride : 0;
    for (int i = 0; i < buffer->StreamCount() && i < BuilderDesc::kMaxStreams; ++i) {
        const int s = buffer->Stride(i);
        if (s > 0) capacity = std::min(capacity, buffer->CapacityInFloats(i) / s);
    }
    mDesc.mVertexCapacity = capacity;
    mDesc.mVertexCount = std::min(buffer->VertexCount(), capacity);
    mDesc.mCurrentVertex = 0;
    for (int i = 0; i < buffer->StreamCount() && i < BuilderDesc::kMaxStreams; ++i) {
        mDesc.mStreams[i] = buffer->Map(i, access, 0, 0, kBufferStateTemporary);
        AVertexBuffer* sub = buffer->Buffer(i);
        AVertexFormat* f = sub ? sub->Format() : nullptr;
        if (f) f->AddRef();
        Release(mDesc.mStreamFormats[i]);
        mDesc.mStreamFormats[i] = f;
    }
    buffer->AddRef();
    mEditBuffer = buffer;
}

AVertexBuffer* VertexBufferBuilder::EndEdit() {
    if (!mEditBuffer) return nullptr;
    AVertexBuffer* buffer = mEditBuffer;
    buffer->VertexCount(mDesc.mVertexCount);
    for (int i = 0; i < buffer->StreamCount() && i < BuilderDesc::kMaxStreams; ++i) {
        buffer->UnMap(i, 0, 0);
        mDesc.mStreams[i] = nullptr;
    }
    mEditBuffer = nullptr;
    mDesc.ClearFormat();
    mDesc = mSavedDesc;
    // The references move back with the copy.
    for (auto& f : mSavedDesc.mStreamFormats) f = nullptr;
    mSavedDesc.Init();
    // Capacity and count start afresh after an edit.
    mDesc.mVertexCount = std::min(mDesc.mVertexCount, mDesc.mVertexCapacity);
    buffer->ReleaseRef();
    return buffer;
}

VRX::Objects::IClone* VertexBufferBuilder::Clone() const {
    if (mEditBuffer) return nullptr;
    auto* copy = new VertexBufferBuilder(mDesc.mVertexCapacity, mDesc.mFormat);
    copy->mDesc.mVertexCount = mDesc.mVertexCount;
    copy->mDesc.mCurrentVertex = mDesc.mCurrentVertex;
    if (mDesc.mData && copy->mDesc.mData && mDesc.mFormat) {
        const long long floats = static_cast<long long>(mDesc.mVertexCapacity) * mDesc.mFormat->Stride();
        std::memcpy(copy->mDesc.mData, mDesc.mData,
                    static_cast<size_t>(std::min<long long>(floats, copy->mDesc.mCapacity)) * sizeof(float));
    }
    return copy;
}

AVertexBuffer* VertexBufferBuilder::ToVertexBuffer(AVirtualDevice* device, EResourceUsage usage,
                                                   EAccessFlags access, EBufferState state, bool flag) {
    if (!mDesc.mFormat) return nullptr;
    ACacheManager* manager = device ? device->RealDevice()->CacheManager() : Sys::Caches();
    BufferCache* cache = manager ? dynamic_cast<BufferCache*>(manager->Buffers()) : nullptr;
    if (!cache) return nullptr;
    const void* streams[BuilderDesc::kMaxStreams];
    for (int i = 0; i < BuilderDesc::kMaxStreams; ++i) streams[i] = mDesc.mStreams[i];
    return cache->Acquire(mDesc.mFormat, mDesc.mVertexCount, usage, access, state, streams, flag);
}

void VertexBufferBuilder::ComputeBoundingBox(VRX::Objects::Box3& box, int first, int last) {
    if (first < 0 || last < first || last >= mDesc.mVertexCount || mDesc.mStreamCount < 1) return;
    for (int i = 0; i < mDesc.mStreamCount; ++i) {
        AVertexFormat* f = mDesc.mStreamFormats[i];
        if (!f || !f->Contains(0) || !mDesc.mStreams[i]) continue;
        const int offset = f->Offset(0);
        const int stride = f->Stride();
        if (offset < 0 || stride < offset + 3) return;
        for (int v = first; v <= last; ++v) {
            const float* p = mDesc.mStreams[i] + static_cast<long long>(v) * stride + offset;
            box.Include(p[0], p[1], p[2]);
        }
        return;
    }
}

}  // namespace VRX::Devices
