#pragma once
// 2D arrowheads: thirteen flat symbols (triangles, dots, diamonds, boxes,
// chevrons, a tick, a line) built once per precision in a unit frame (tip at
// the origin, back at (1, 0, 0)) as shared raw shapes in a table, and placed
// by each arrowhead with a scale-and-rotation matrix from its start point
// (the tip), end point and plane normal. The table owns every shape, also
// replaced built-in ones (kept until the table goes, so arrowheads made
// before a replacement never point at freed memory); slot creation and shape
// building are locked, so arrowheads can be realized on several threads.

#include <atomic>
#include <mutex>

#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/SBox3.h"

namespace VRX::Objects {

enum EArrowType : int {
    kArrowUndefined = -1,
    kArrowNone = 0,
    kArrowClosedFilled = 1,
    kArrowClosedBlank = 2,
    kArrowDot = 3,
    kArrowDotBlank = 4,
    kArrowOpen = 5,
    kArrowOpen90 = 6,
    kArrowOpen30 = 7,
    kArrowOblique = 8,
    kArrowDiamondFilled = 9,
    kArrowDiamondBlank = 10,
    kArrowBoxFilled = 11,
    kArrowBoxBlank = 12,
    kArrowCustom = 13,
};

template <class T>
class ArrowHead2DRaw : public HeapOperators {
public:
    struct _ArrowHead2DDataBuffer {
        ListOfPoints3D<T>* mPoints = nullptr;
        _ArrayList<int>* mIndices = nullptr;
        EPrimitiveType mPrimitiveType = kLineStrip;
    };
    using BufferList = _ArrayList<_ArrowHead2DDataBuffer*>;

    explicit ArrowHead2DRaw(EArrowType type) : mType(type) {}
    ArrowHead2DRaw(const ArrowHead2DRaw&) = delete;
    ArrowHead2DRaw& operator=(const ArrowHead2DRaw&) = delete;
    virtual ~ArrowHead2DRaw();

    EArrowType ArrowType() const { return mType; }
    vec3<T> ConnectionPoint();
    BufferList* ListOfBuffers();
    // Builds the buffers once (locked); later calls do nothing.
    void EnsureBuilt();

    virtual void ConstructByType();
    virtual void ConstructClosedFilled();
    virtual void ConstructClosedBlank();
    virtual void ConstructDot();
    virtual void ConstructDotBlank();
    virtual void ConstructDiamondBlank();
    virtual void ConstructDiamondFilled();
    virtual void ConstructOpen();
    virtual void ConstructOpen90();
    virtual void ConstructOpen30();
    virtual void ConstructOblique();
    virtual void ConstructBoxFilled();
    virtual void ConstructBoxBlank();
    virtual void ConstructArrowNone();

protected:
    // Appends one buffer of n (x, y) vertices and optional indices.
    void AddBuffer(EPrimitiveType type, int n, const T (*xy)[2], int nIndices, const int* indices,
                   const vec3<T>& connection);
    void AddDotBuffer(EPrimitiveType type, bool fan);

    EArrowType mType;
    vec3<T> mConnectionPoint{};
    BufferList* mBuffers = nullptr;

private:
    std::atomic<bool> mBuilt{false};
    std::mutex mBuildMutex;
};

template <class T>
class ArrowHead2DRawTable : public HeapOperators {
public:
    static constexpr int kBuiltInSlots = 14;

    ArrowHead2DRawTable();
    ArrowHead2DRawTable(const ArrowHead2DRawTable&) = delete;
    ArrowHead2DRawTable& operator=(const ArrowHead2DRawTable&) = delete;
    virtual ~ArrowHead2DRawTable();

    // The slot index; -1 for null, a type outside 0 to 13 or a table that
    // cannot grow.
    virtual int Add(ArrowHead2DRaw<T>* shape);
    virtual int IndexOf(ArrowHead2DRaw<T>* shape) const;
    virtual ArrowHead2DRaw<T>* Acquire(int index);
    virtual ArrowHead2DRaw<T>* Acquire(EArrowType type);
    int SlotCount() const;

private:
    _ArrayList<ArrowHead2DRaw<T>*>* mSlots;
    // Built-in shapes replaced by Add, kept alive until the table goes.
    _ArrayList<ArrowHead2DRaw<T>*>* mRetired;
    mutable std::mutex mMutex;
};

template <class T>
class ArrowHead2D : public ARefCounted, public NetObjectCountImpl<ArrowHead2D<T>> {
public:
    using Counter = NetObjectCountImpl<ArrowHead2D<T>>;

    ArrowHead2D(const vec3<T>& start, const vec3<T>& end, const vec3<T>& normal, EArrowType type);
    ArrowHead2D(const vec3<T>& start, const vec3<T>& end, const vec3<T>& normal, int index);
    ArrowHead2D(const ArrowHead2D&) = delete;
    ArrowHead2D& operator=(const ArrowHead2D&) = delete;
    ~ArrowHead2D() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return Counter::NetObjectCount(); }

    vec3<T> StartPoint() const { return mStart; }
    vec3<T> EndPoint() const { return mEnd; }
    vec3<T> Normal() const { return mNormal; }
    void StartPoint(const vec3<T>& p);
    void EndPoint(const vec3<T>& p);
    void Normal(const vec3<T>& n);
    // The shape's type; the requested type for an arrowhead without a shape.
    EArrowType ArrowType() const;
    void CalcSRMat();
    // The placed connection point; the start point without a shape.
    vec3<T> ConnectionPoint();
    virtual SBox3 BoundingBox();
    // Fills builder i of each list with buffer i; builders missing from a
    // short list are skipped.
    virtual void Acquire(const _ArrayList<IVertexBufferBuilder*>& vertexBuilders,
                         const _ArrayList<IIndexBufferBuilder*>& indexBuilders);
    // 0 without a shape.
    virtual int BufferCount();
    const ArrowHead2DRaw<T>* Shape() const { return mShape; }

    static ArrowHead2DRawTable<T> mTable;

private:
    vec3<T> Place(const vec3<T>& v) const;

    bool mStale;
    ArrowHead2DRaw<T>* mShape;
    T* mMatrix;
    vec3<T> mStart, mEnd, mNormal;
    EArrowType mRequestedType;
    std::mutex mMatrixMutex;
};

extern template class ArrowHead2DRaw<float>;
extern template class ArrowHead2DRaw<double>;
extern template class ArrowHead2DRawTable<float>;
extern template class ArrowHead2DRawTable<double>;
extern template class ArrowHead2D<float>;
extern template class ArrowHead2D<double>;

}  // namespace VRX::Objects
