#pragma once
// The display-primitive framework: the primitive base class, the primitive
// context of one sampling pass, the vertex builder interface that receives
// samples, the process-wide primitive settings and the primitive iterators.
//
// Sampling protocol: ActiveSamplingCount fills a ListOfInts with the sampling
// counts for the context's level of detail, PrimitiveType names the topology,
// SamplePoints appends positions (point minus ActiveGeometryOffset, narrowed to
// float) to the vertex builder and sets the topology on the index builder.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class SharedMatrix;
class APrimitiveContext;
class IIndexBufferBuilder;

// Topology of sampled output.
enum EPrimitiveType : int {
    kPointList = 1,
    kLineList = 2,
    kLineStrip = 3,
    kTriangleList = 4,
    kTriangleStrip = 5,
};

// Tessellation mode of a context: 0 triangles, 1 line lists for surfaces.
enum ETessellateMode : int {
    kTessellateTriangles = 0,
    kTessellateLines = 1,
};

// How a sampled arc is closed: 0 open, 1 pie (through the centre), 2 chord.
enum EArcType : int {
    kArcOpen = 0,
    kArcPie = 1,
    kArcChord = 2,
};

// Growable lists of sampling counts and of points.
using ListOfInts = _ArrayList<int, NoLifetime>;
template <class T>
using ListOfPoints3D = _ArrayList<vec3<T>, NoLifetime>;

// Process-wide settings copied by new primitives (the first two) and new
// contexts (the third); the host may change them.
struct GlobalPrimitiveSetting {
    static bool mIsSharable;
    static bool mIsFixedSamplingCount;
    static bool mIsLeftHanded;
};

// The vertex format a vertex builder reports: a bit set of channels; 1 is
// position. The device layer's format implements it too.
class IVertexFormat {
public:
    virtual ~IVertexFormat() = default;
    virtual int FormatBits(bool all) = 0;
};

// Receives sampled vertices. Channel getters and setters address the current
// vertex; each adding operation makes the last vertex it appends current.
class IVertexBufferBuilder {
public:
    virtual ~IVertexBufferBuilder() = default;
    virtual IVertexFormat* GetVertexFormat() const = 0;
    virtual void Clear() = 0;
    virtual int VertexCount() const = 0;
    virtual int CurrentVertex() const = 0;
    virtual void CurrentVertex(int index) = 0;
    virtual void AddPosition(const vec3<float>& p) = 0;
    virtual void AddPosition(float x, float y, float z) = 0;
    virtual void AddPositions(int count, float* xyz) = 0;
    virtual void AddVertex(const vec3<float>& position, const vec3<float>& normal, const vec4<float>& color,
                           const vec2<float>& uv) = 0;
    virtual void AddVertex(const vec3<float>& position, const vec3<float>& normal, const vec3<float>& tangent,
                           const vec3<float>& bitangent, const vec4<float>& color, const vec2<float>& uv0,
                           const vec2<float>& uv1, const vec2<float>& uv2, const vec2<float>& uv3) = 0;
    virtual void AddVertices(int count, vec3<float>* positions, vec3<float>* normals, vec3<float>* tangents,
                             vec3<float>* bitangents, vec4<float>* colors, vec2<float>* uv0, vec2<float>* uv1,
                             vec2<float>* uv2, vec2<float>* uv3) = 0;
    virtual void AddVertices(int count, float* data) = 0;
    virtual void SetVertices(int start, int count, float* data) = 0;
    virtual vec3<float> Position() const = 0;
    virtual void Position(const vec3<float>& p) = 0;
    virtual void Position(float x, float y, float z) = 0;
    virtual void SetPositions(int start, int count, vec3<float>* p) = 0;
    virtual vec3<float> Normal() const = 0;
    virtual void Normal(const vec3<float>& v) = 0;
    virtual void Normal(float x, float y, float z) = 0;
    virtual void SetNormals(int start, int count, vec3<float>* v) = 0;
    virtual vec3<float> Tangent() const = 0;
    virtual void Tangent(const vec3<float>& v) = 0;
    virtual void Tangent(float x, float y, float z) = 0;
    virtual void SetTangents(int start, int count, vec3<float>* v) = 0;
    virtual vec3<float> Bitangent() const = 0;
    virtual void Bitangent(const vec3<float>& v) = 0;
    virtual void Bitangent(float x, float y, float z) = 0;
    virtual void SetBitangents(int start, int count, vec3<float>* v) = 0;
    virtual float DrawOrderZ() const = 0;
    virtual void DrawOrderZ(float z) = 0;
    virtual void SetDrawOrderZs(int start, int count, float* z) = 0;
    virtual float ObjectID() const = 0;
    virtual void ObjectID(float id) = 0;
    virtual void SetObjectIDs(int start, int count, float* ids) = 0;
    virtual vec4<float> Color() const = 0;
    virtual void Color(const vec4<float>& c) = 0;
    virtual void Color(float r, float g, float b, float a) = 0;
    virtual void SetColors(int start, int count, vec4<float>* c) = 0;
    virtual void Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a) = 0;
    virtual void Color(unsigned int packed) = 0;
    virtual void SetColors(int start, int count, unsigned int* c) = 0;
    virtual float TexCoord1D(int set) const = 0;
    virtual void TexCoord1D(int set, float u) = 0;
    virtual void SetTexCoord1D(int set, int start, int count, float* u) = 0;
    virtual vec2<float> TexCoord2D(int set) const = 0;
    virtual void TexCoord2D(int set, const vec2<float>& uv) = 0;
    virtual void TexCoord2D(int set, float u, float v) = 0;
    virtual void SetTexCoord2D(int set, int start, int count, vec2<float>* uv) = 0;
    virtual vec3<float> TexCoord3D(int set) const = 0;
    virtual void TexCoord3D(int set, const vec3<float>& uvw) = 0;
    virtual void TexCoord3D(int set, float u, float v, float w) = 0;
    virtual void SetTexCoord3D(int set, int start, int count, vec3<float>* uvw) = 0;
};

// The abstract base of every display primitive.
class APrimitive : public ARefCounted, public NetObjectCountImpl<APrimitive> {
public:
    APrimitive();
    explicit APrimitive(UString* name);
    APrimitive(const APrimitive& other);
    APrimitive& operator=(const APrimitive&) = delete;
    ~APrimitive() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCount(); }

    virtual UString* Name() const { return mName; }
    virtual void Name(UString* name) { mName = name; }
    // Writes the model matrix under which the shared primitive is drawn in
    // this one's place; the base writes the identity.
    virtual bool RealizeModelMatrix(SharedMatrix* matrix, APrimitive* shared, APrimitiveContext* context);
    // The cached primitive of this primitive's name (borrowed; the field keeps
    // it alive); refresh looks the name up again.
    virtual APrimitive* SharedPrimitive(bool refresh);
    virtual int SupportedChannels() const = 0;
    virtual int GetPrecision() const = 0;
    virtual SBox3 BoundingBox() const = 0;
    virtual bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                              APrimitiveContext* context) const = 0;
    virtual EPrimitiveType PrimitiveType(APrimitiveContext* context) const = 0;
    virtual bool ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) = 0;
    virtual bool IsSharable();
    virtual void SetSharable(bool sharable) { mIsSharable = sharable; }
    virtual vec3<double> GeometryOffset() const { return {0.0, 0.0, 0.0}; }
    // The context's offset when it carries one, else GeometryOffset().
    virtual vec3<double> ActiveGeometryOffset(APrimitiveContext* context) const;

    bool IsFixedSamplingCount() const { return mIsFixedSamplingCount; }
    void IsFixedSamplingCount(bool fixed) { mIsFixedSamplingCount = fixed; }
    bool SharableFlag() const { return mIsSharable; }

protected:
    UString* mName;
    APrimitive* mSharedPrimitive;  // one reference held; exchanged atomically
    bool mIsSharable;
    bool mIsFixedSamplingCount;
};

// The settings of one sampling pass.
class APrimitiveContext : public ARefCounted, public IClone, public NetObjectCountImpl<APrimitiveContext> {
public:
    APrimitiveContext();
    APrimitiveContext(const APrimitiveContext& other);
    APrimitiveContext& operator=(const APrimitiveContext&) = delete;
    ~APrimitiveContext() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCount(); }

    virtual bool IsLeftHanded() const { return mIsLeftHanded; }
    virtual void IsLeftHanded(bool leftHanded) { mIsLeftHanded = leftHanded; }
    virtual ETessellateMode TessellateMode() const { return mTessellateMode; }
    virtual void TessellateMode(ETessellateMode mode) { mTessellateMode = mode; }
    virtual vec3<double> Offset() const { return mOffset; }
    virtual void Offset(const vec3<double>& offset) { mOffset = offset; }
    virtual int GeomLOD() { return mGeomLOD; }
    virtual APrimitive* ActivePrimitive() { return mActivePrimitive; }
    virtual void ActivePrimitive(APrimitive* primitive);
    IClone* Clone() const override;

    void GeomLOD(int level) { mGeomLOD = level; }

    ETessellateMode mTessellateMode;
    vec3<double> mOffset;
    bool mIsLeftHanded;
    int mGeomLOD;
    APrimitive* mActivePrimitive;
    bool mOffsetActive;
};

// Iterator over primitives.
class APrimitiveIterator : public ARefCounted {
public:
    virtual int CurObjectCount() const { return 0; }
    virtual APrimitive* Next() = 0;
    virtual void Reset() = 0;
};

// Answers one primitive (not referenced) once per pass.
class SinglePrimitiveIterator : public APrimitiveIterator {
public:
    explicit SinglePrimitiveIterator(APrimitive* primitive) : mPrimitive(primitive), mDone(false) {}
    APrimitive* Next() override {
        if (mDone) return nullptr;
        mDone = true;
        return mPrimitive;
    }
    void Reset() override { mDone = false; }

private:
    APrimitive* mPrimitive;
    bool mDone;
};

}  // namespace VRX::Objects
