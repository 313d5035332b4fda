#pragma once
// The vertex buffer builder: assembles vertex data for one vertex format in
// system memory, field by field, and turns it into a vertex buffer or, for a
// multi-stream format, a vertex buffer set through the buffer cache. It can
// also edit an existing buffer in place through the same operations.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/Box3.h"

namespace VRX::Devices {

// Where a field lives: its stream (-1 when absent) and offset in floats.
struct FieldLocation {
    int mStream = -1;
    int mOffset = 0;
};

// The builder's state: the data block, the format, the streams and fields.
struct BuilderDesc {
    static constexpr int kMaxStreams = 32;
    static constexpr int kSlots = 16;

    // Empties everything (stream formats released, data pointer dropped).
    void Init();
    // The same, keeping the data block, its capacity and the vertex capacity.
    void ClearFormat();
    // Lays the stream pointers out over mData for the vertex capacity.
    void LayoutStreams();

    float* mData = nullptr;
    int mCapacity = 0;
    AVertexFormat* mFormat = nullptr;
    int mStreamCount = 0;
    float* mStreams[kMaxStreams] = {};
    AVertexFormat* mStreamFormats[kMaxStreams] = {};  // held
    int mVertexCapacity = 0;
    int mVertexCount = 0;
    int mCurrentVertex = 0;
    FieldLocation mPosition, mNormal, mTangent, mBitangent, mDrawOrderZ, mObjectID, mEdgeNormalIndex, mColor;
    FieldLocation mPointSize[kSlots];
    FieldLocation mTexCoord[kSlots];
    int mPointSizeCount = 0;
    int mTexCoordCount = 0;
    int mColorSize = 0;
};

class VertexBufferBuilder : public VRX::Objects::IVertexBufferBuilder,
                            public VRX::Objects::IClone,
                            public VRX::Objects::NetObjectCountImpl<VertexBufferBuilder> {
public:
    using vec2f = vec2<float>;
    using vec3f = vec3<float>;
    using vec4f = vec4<float>;

    VertexBufferBuilder();
    VertexBufferBuilder(int capacity, AVertexFormat* format);
    VertexBufferBuilder(const VertexBufferBuilder&) = delete;
    VertexBufferBuilder& operator=(const VertexBufferBuilder&) = delete;
    ~VertexBufferBuilder() override;

    VRX::Objects::IVertexFormat* GetVertexFormat() const override { return mDesc.mFormat; }
    void Clear() override;
    int VertexCount() const override { return mDesc.mVertexCount; }
    int CurrentVertex() const override { return mDesc.mVertexCount == 0 ? -1 : mDesc.mCurrentVertex; }
    void CurrentVertex(int index) override;
    void AddPosition(const vec3f& p) override;
    void AddPosition(float x, float y, float z) override { AddPosition(vec3f{x, y, z}); }
    void AddPositions(int count, float* xyz) override;
    void AddVertex(const vec3f& position, const vec3f& normal, const vec4f& color, const vec2f& uv) override;
    void AddVertex(const vec3f& position, const vec3f& normal, const vec3f& tangent, const vec3f& bitangent,
                   const vec4f& color, const vec2f& uv0, const vec2f& uv1, const vec2f& uv2,
                   const vec2f& uv3) override;
    void AddVertices(int count, vec3f* positions, vec3f* normals, vec3f* tangents, vec3f* bitangents, vec4f* colors,
                     vec2f* uv0, vec2f* uv1, vec2f* uv2, vec2f* uv3) override;
    void AddVertices(int count, float* packed) override;
    void SetVertices(int start, int count, float* packed) override;
    vec3f Position() const override { return Get3(mDesc.mPosition); }
    void Position(const vec3f& p) override { Set3(mDesc.mPosition, p); }
    void Position(float x, float y, float z) override { Position(vec3f{x, y, z}); }
    void SetPositions(int start, int count, vec3f* p) override { SetRun3(mDesc.mPosition, start, count, p); }
    vec3f Normal() const override { return Get3(mDesc.mNormal); }
    void Normal(const vec3f& v) override { Set3(mDesc.mNormal, v); }
    void Normal(float x, float y, float z) override { Normal(vec3f{x, y, z}); }
    void SetNormals(int start, int count, vec3f* v) override { SetRun3(mDesc.mNormal, start, count, v); }
    vec3f Tangent() const override { return Get3(mDesc.mTangent); }
    void Tangent(const vec3f& v) override { Set3(mDesc.mTangent, v); }
    void Tangent(float x, float y, float z) override { Tangent(vec3f{x, y, z}); }
    void SetTangents(int start, int count, vec3f* v) override { SetRun3(mDesc.mTangent, start, count, v); }
    vec3f Bitangent() const override { return Get3(mDesc.mBitangent); }
    void Bitangent(const vec3f& v) override { Set3(mDesc.mBitangent, v); }
    void Bitangent(float x, float y, float z) override { Bitangent(vec3f{x, y, z}); }
    void SetBitangents(int start, int count, vec3f* v) override { SetRun3(mDesc.mBitangent, start, count, v); }
    float DrawOrderZ() const override { return Get1(mDesc.mDrawOrderZ); }
    void DrawOrderZ(float z) override { Set1(mDesc.mDrawOrderZ, z); }
    void SetDrawOrderZs(int start, int count, float* z) override { SetRun1(mDesc.mDrawOrderZ, start, count, z); }
    float ObjectID() const override { return Get1(mDesc.mObjectID); }
    void ObjectID(float id) override { Set1(mDesc.mObjectID, id); }
    void SetObjectIDs(int start, int count, float* ids) override { SetRun1(mDesc.mObjectID, start, count, ids); }
    vec4f Color() const override;
    void Color(const vec4f& c) override;
    void Color(float r, float g, float b, float a) override { Color(vec4f{r, g, b, a}); }
    void SetColors(int start, int count, vec4f* c) override;
    void Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    void Color(unsigned int packed) override;
    void SetColors(int start, int count, unsigned int* c) override;
    float TexCoord1D(int set) const override;
    void TexCoord1D(int set, float u) override;
    void SetTexCoord1D(int set, int start, int count, float* u) override;
    vec2f TexCoord2D(int set) const override;
    void TexCoord2D(int set, const vec2f& uv) override;
    void TexCoord2D(int set, float u, float v) override { TexCoord2D(set, vec2f{u, v}); }
    void SetTexCoord2D(int set, int start, int count, vec2f* uv) override;
    vec3f TexCoord3D(int set) const override;
    void TexCoord3D(int set, const vec3f& uvw) override;
    void TexCoord3D(int set, float u, float v, float w) override { TexCoord3D(set, vec3f{u, v, w}); }
    void SetTexCoord3D(int set, int start, int count, vec3f* uvw) override;

    virtual void EditBuffer(EAccessFlags access, AVertexBuffer* buffer);
    virtual AVertexBuffer* EditBuffer() const { return mEditBuffer; }
    virtual AVertexBuffer* EndEdit();
    VRX::Objects::IClone* Clone() const override;
    virtual AVertexFormat* VertexFormat() const { return mDesc.mFormat; }
    virtual void SetVertexFormat(AVertexFormat* format);
    virtual int StreamCount() const { return mDesc.mStreamCount; }
    virtual float* Stream(int i) const { return i >= 0 && i < BuilderDesc::kMaxStreams ? mDesc.mStreams[i] : nullptr; }
    virtual bool IsFixedCapacity() const { return mEditBuffer != nullptr; }
    virtual int VertexCapacity() const { return mDesc.mVertexCapacity; }
    virtual bool SetVertexCapacity(int capacity);
    virtual int Stride(int stream);
    virtual bool SetVertexCount(int count);
    virtual void AddPositions(int count, double* xyz);
    virtual int AddVertexBuffer(AVertexBuffer* source, VRX::Objects::ADevMatrix* matrix);
    virtual int AddVertexBuffer(AVertexBuffer* source, int first, int count, VRX::Objects::ADevMatrix* matrix);
    virtual unsigned int ColorAsDWORD() const;
    virtual vec4f TexCoord4D(int set) const;
    virtual void PointSize(int set, float size);
    virtual void SetPointSize(int set, int start, int count, float* sizes);
    virtual float EdgeNormalIndex() const { return Get1(mDesc.mEdgeNormalIndex); }
    virtual void SetEdgeNormalIndices(int start, int count, float* v) { SetRun1(mDesc.mEdgeNormalIndex, start, count, v); }
    virtual void EdgeNormalIndex(float v) { Set1(mDesc.mEdgeNormalIndex, v); }
    virtual void AddPositions(int count, vec3<float>* p);
    virtual void AddPositions(int count, vec3<double>* p);
    virtual AVertexBuffer* ToVertexBuffer(AVirtualDevice* device, EResourceUsage usage, EAccessFlags access,
                                          EBufferState state, bool flag);
    virtual void ComputeBoundingBox(VRX::Objects::Box3& box, int first, int last);

    bool CheckSize(int more);
    bool CheckSet(int start, int count);

private:
    // The field's floats at vertex v, or null when absent or out of range.
    float* At(const FieldLocation& loc, int vertex) const;
    int StreamStride(int stream) const;
    bool Grow(long long need);
    // Takes the next vertex (position written when the format has one).
    bool NextVertex(const vec3f* position);
    template <class T>
    void AddPositionsOf(int count, const T* xyz);
    vec3f Get3(const FieldLocation& loc) const;
    void Set3(const FieldLocation& loc, const vec3f& v);
    float Get1(const FieldLocation& loc) const;
    void Set1(const FieldLocation& loc, float v);
    template <class T>
    void SetRun(const FieldLocation& loc, int start, int count, const T* src, int floats, bool zeroCountReturns);
    void SetRun3(const FieldLocation& loc, int start, int count, vec3f* v) { SetRun(loc, start, count, v, 3, true); }
    void SetRun1(const FieldLocation& loc, int start, int count, float* v) { SetRun(loc, start, count, v, 1, true); }
    // The slot's location when the format's field there has `floats` floats.
    const FieldLocation* TexSlot(int set, int floats) const;
    template <class T>
    void SetSlotRun(const FieldLocation* loc, int start, int count, const T* src, int floats);
    void WriteColor(float* p, const vec4f& c) const;
    void WritePacked(float* p, unsigned int v) const;
    // Keeps count and current vertex inside the capacity.
    void ClampCounts();

    BuilderDesc mDesc;
    BuilderDesc mSavedDesc;
    AVertexBuffer* mEditBuffer = nullptr;  // held
};

}  // namespace VRX::Devices
