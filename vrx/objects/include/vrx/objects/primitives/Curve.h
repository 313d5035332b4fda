#pragma once
// The curve base: sampling count, parameter interval and fillable flag, the
// level-of-detail rule for sampling counts, and samplers into point lists.
// ParamInterval is the parameter interval of curves and surfaces;
// PositionBufferBuilder collects sampled positions into a point list.

#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {

template <class T>
class ParamInterval : public HeapOperators {
public:
    ParamInterval() : mLower(0), mUpper(1), mMin(0), mMax(1) {}
    ParamInterval(T lower, T upper) : mLower(lower), mUpper(upper), mMin(lower), mMax(upper) {}
    ParamInterval(T lower, T upper, T min, T max) : mLower(lower), mUpper(upper), mMin(min), mMax(max) {
        if (mMin > mLower) mLower = mMin;
        if (mUpper > mMax) mUpper = mMax;
    }

    T Lower() const { return mLower; }
    T Upper() const { return mUpper; }
    T Min() const { return mMin; }
    T Max() const { return mMax; }
    void Lower(T v) { mLower = mMin > v ? mMin : v; }
    void Upper(T v) { mUpper = mMax < v ? mMax : v; }
    void LowerUpper(T lower, T upper) {
        Lower(lower);
        Upper(upper);
    }
    void LowerUpper(vec2<T> v) { LowerUpper(v.x, v.y); }
    vec2<T> LowerUpper() const { return {mLower, mUpper}; }
    void Min(T v) {
        mMin = v;
        if (v > mLower) mLower = v;
    }
    void Max(T v) {
        mMax = v;
        if (mUpper > v) mUpper = v;
    }
    T operator[](int i) const { return i == 0 ? mLower : i == 1 ? mUpper : T(0); }
    bool IsPartial() const { return !(mLower == mMin) || !(mUpper == mMax); }
    bool operator==(const ParamInterval& o) const {
        return mLower == o.mLower && mUpper == o.mUpper && mMin == o.mMin && mMax == o.mMax;
    }
    bool operator!=(const ParamInterval& o) const { return !(*this == o); }

private:
    T mLower, mUpper, mMin, mMax;
};

template <class T>
class Curve : public APrimitive, public NetObjectCountImpl<Curve<T>> {
public:
    using Counter = NetObjectCountImpl<Curve<T>>;
    Curve();
    Curve(const Curve& other);
    Curve& operator=(const Curve& other);
    ~Curve() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }
    static int NetObjectCount() { return Counter::NetObjectCount(); }

    int SupportedChannels() const override { return 1; }
    int GetPrecision() const override { return sizeof(T) == sizeof(float) ? 0 : 1; }
    EPrimitiveType PrimitiveType(APrimitiveContext* context) const override;
    // One count: the sampling count scaled by the level of detail (twice at
    // 12 and above, as is at 8 to 11, half at 4 to 7, a quarter below 4); a
    // null context counts as level 15.
    bool ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) override;
    // Also requires the shared curve's interval to equal this one's.
    bool IsSharable() override;

    virtual void SamplingCount(int count) { mSamplingCount = count; }
    virtual int SamplingCount() const { return mSamplingCount; }
    virtual ParamInterval<T> Interval() const { return mInterval; }
    virtual ParamInterval<T>& Interval() { return mInterval; }
    virtual bool Fillable() const { return mFillable; }
    virtual void Fillable(bool fillable) { mFillable = fillable; }
    virtual vec3<T> EvaluatePosition(T t) const;
    virtual vec3<T> EvaluatePosition(T t, int n, ListOfPoints3D<T>& derivatives) const;
    // Samples n points into the list (absolute coordinates without a context).
    virtual bool GetSamplePoints(int n, ListOfPoints3D<T>& points, APrimitiveContext* context) const;
    virtual int SamplePointChannels() const { return 1; }
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float factor,
                                 const vec3<double>& offset) const;
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int n,
                                 const vec3<double>& offset) const;
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, const vec3<double>& offset) const;
    virtual void Interval(const ParamInterval<T>& interval) { mInterval = interval; }

protected:
    int mSamplingCount;
    ParamInterval<T> mInterval;
    bool mFillable;
};

class PositionVertexFormat : public IVertexFormat, public HeapOperators {
public:
    int FormatBits(bool) override { return 1; }
};

// Collects positions into a point list (not owned); other channels are
// dropped and read as zero. Never writes outside the list.
template <class T>
class PositionBufferBuilder : public IVertexBufferBuilder, public HeapOperators {
public:
    explicit PositionBufferBuilder(ListOfPoints3D<T>& points);
    PositionBufferBuilder(const PositionBufferBuilder&) = delete;
    PositionBufferBuilder& operator=(const PositionBufferBuilder&) = delete;
    ~PositionBufferBuilder() override;

    IVertexFormat* GetVertexFormat() const override { return mFormat; }
    void Clear() override { mPoints.Clear(); }
    int VertexCount() const override { return mPoints.Count(); }
    int CurrentVertex() const override { return mCurrent; }
    void CurrentVertex(int index) override { mCurrent = index; }
    void AddPosition(const vec3<float>& p) override;
    void AddPosition(float x, float y, float z) override { AddPosition(vec3<float>{x, y, z}); }
    void AddPositions(int count, float* xyz) override;
    void AddVertex(const vec3<float>& position, const vec3<float>&, const vec4<float>&, const vec2<float>&) override {
        AddPosition(position);
    }
    void AddVertex(const vec3<float>& position, const vec3<float>&, const vec3<float>&, const vec3<float>&,
                   const vec4<float>&, const vec2<float>&, const vec2<float>&, const vec2<float>&,
                   const vec2<float>&) override {
        AddPosition(position);
    }
    void AddVertices(int count, vec3<float>* positions, vec3<float>*, vec3<float>*, vec3<float>*, vec4<float>*,
                     vec2<float>*, vec2<float>*, vec2<float>*, vec2<float>*) override;
    void AddVertices(int count, float* data) override { AddPositions(count, data); }
    void SetVertices(int start, int count, float* data) override;
    vec3<float> Position() const override;
    void Position(const vec3<float>& p) override;
    void Position(float x, float y, float z) override { Position(vec3<float>{x, y, z}); }
    void SetPositions(int start, int count, vec3<float>* p) override;
    vec3<float> Normal() const override { return {}; }
    void Normal(const vec3<float>&) override {}
    void Normal(float, float, float) override {}
    void SetNormals(int, int, vec3<float>*) override {}
    vec3<float> Tangent() const override { return {}; }
    void Tangent(const vec3<float>&) override {}
    void Tangent(float, float, float) override {}
    void SetTangents(int, int, vec3<float>*) override {}
    vec3<float> Bitangent() const override { return {}; }
    void Bitangent(const vec3<float>&) override {}
    void Bitangent(float, float, float) override {}
    void SetBitangents(int, int, vec3<float>*) override {}
    float DrawOrderZ() const override { return 0.0f; }
    void DrawOrderZ(float) override {}
    void SetDrawOrderZs(int, int, float*) override {}
    float ObjectID() const override { return 0.0f; }
    void ObjectID(float) override {}
    void SetObjectIDs(int, int, float*) override {}
    vec4<float> Color() const override { return {}; }
    void Color(const vec4<float>&) override {}
    void Color(float, float, float, float) override {}
    void SetColors(int, int, vec4<float>*) override {}
    void Color(unsigned char, unsigned char, unsigned char, unsigned char) override {}
    void Color(unsigned int) override {}
    void SetColors(int, int, unsigned int*) override {}
    float TexCoord1D(int) const override { return 0.0f; }
    void TexCoord1D(int, float) override {}
    void SetTexCoord1D(int, int, int, float*) override {}
    vec2<float> TexCoord2D(int) const override { return {}; }
    void TexCoord2D(int, const vec2<float>&) override {}
    void TexCoord2D(int, float, float) override {}
    void SetTexCoord2D(int, int, int, vec2<float>*) override {}
    vec3<float> TexCoord3D(int) const override { return {}; }
    void TexCoord3D(int, const vec3<float>&) override {}
    void TexCoord3D(int, float, float, float) override {}
    void SetTexCoord3D(int, int, int, vec3<float>*) override {}

private:
    ListOfPoints3D<T>& mPoints;
    PositionVertexFormat* mFormat;
    int mCurrent;
};

}  // namespace VRX::Objects
