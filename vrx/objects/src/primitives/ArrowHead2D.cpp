// 2D arrowheads, their shared raw shapes and the shape table.

#include "vrx/objects/primitives/ArrowHead2D.h"

#include <cmath>
#include <new>

#include "PrimitiveConstants.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

// ---- Raw shapes -----------------------------------------------------------

template <class T>
ArrowHead2DRaw<T>::~ArrowHead2DRaw() {
    if (!mBuffers) return;
    for (int i = 0; i < mBuffers->Count(); ++i) {
        _ArrowHead2DDataBuffer* b = (*mBuffers)[i];
        delete b->mPoints;
        delete b->mIndices;
        delete b;
    }
    delete mBuffers;
}

template <class T>
void ArrowHead2DRaw<T>::EnsureBuilt() {
    if (mBuilt.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mBuildMutex);
    if (mBuilt.load(std::memory_order_relaxed)) return;
    if (!mBuffers) ConstructByType();
    mBuilt.store(true, std::memory_order_release);
}

template <class T>
vec3<T> ArrowHead2DRaw<T>::ConnectionPoint() {
    EnsureBuilt();
    return mConnectionPoint;
}

template <class T>
typename ArrowHead2DRaw<T>::BufferList* ArrowHead2DRaw<T>::ListOfBuffers() {
    EnsureBuilt();
    return mBuffers;
}

template <class T>
void ArrowHead2DRaw<T>::ConstructByType() {
    mBuffers = new BufferList(1);
    switch (mType) {
        case kArrowNone: ConstructArrowNone(); break;
        case kArrowClosedFilled: ConstructClosedFilled(); break;
        case kArrowClosedBlank: ConstructClosedBlank(); break;
        case kArrowDot: ConstructDot(); break;
        case kArrowDotBlank: ConstructDotBlank(); break;
        case kArrowOpen: ConstructOpen(); break;
        case kArrowOpen90: ConstructOpen90(); break;
        case kArrowOpen30: ConstructOpen30(); break;
        case kArrowOblique: ConstructOblique(); break;
        case kArrowDiamondFilled: ConstructDiamondFilled(); break;
        case kArrowDiamondBlank: ConstructDiamondBlank(); break;
        case kArrowBoxFilled: ConstructBoxFilled(); break;
        case kArrowBoxBlank: ConstructBoxBlank(); break;
        default: break;
    }
}

template <class T>
void ArrowHead2DRaw<T>::AddBuffer(EPrimitiveType type, int n, const T (*xy)[2], int nIndices, const int* indices,
                                  const vec3<T>& connection) {
    mConnectionPoint = connection;
    if (!mBuffers) return;
    auto* b = new (std::nothrow) _ArrowHead2DDataBuffer();
    if (!b) return;
    b->mPrimitiveType = type;
    b->mPoints = new ListOfPoints3D<T>(n);
    for (int i = 0; i < n; ++i) b->mPoints->Append(vec3<T>{xy[i][0], xy[i][1], T(0)});
    if (nIndices > 0) {
        b->mIndices = new _ArrayList<int>(nIndices);
        for (int i = 0; i < nIndices; ++i) b->mIndices->Append(indices[i]);
    }
    if (!mBuffers->Append(b)) {
        delete b->mPoints;
        delete b->mIndices;
        delete b;
    }
}

namespace {
constexpr double kTan15 = 0.267949, kOpenHalf = 0.207107, kDiamondHalf = 0.288675;
}

template <class T>
void ArrowHead2DRaw<T>::ConstructArrowNone() {
    const T v[][2] = {{0, 0}, {1, 0}};
    AddBuffer(kLineStrip, 2, v, 0, nullptr, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructClosedFilled() {
    const T h = static_cast<T>(kTan15);
    const T v[][2] = {{0, 0}, {1, h}, {1, -h}};
    AddBuffer(kTriangleStrip, 3, v, 0, nullptr, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructClosedBlank() {
    const T h = static_cast<T>(kTan15);
    const T v[][2] = {{0, 0}, {1, h}, {1, -h}, {0, 0}};
    AddBuffer(kLineStrip, 4, v, 0, nullptr, {1, 0, 0});
}

// The 25 samples of the circle of radius 0.5 about (0.5, 0, 0); the filled
// dot is the fan (p0, pk, pk+1), k = 1 to 23.
template <class T>
void ArrowHead2DRaw<T>::AddDotBuffer(EPrimitiveType type, bool fan) {
    AutoPtr<Circle<T>> circle(new Circle<T>(vec3<T>{T(0.5), T(0), T(0)}, T(0.5), vec3<T>{T(0), T(0), T(1)}));
    ListOfPoints3D<T> points;
    circle->GetSamplePoints(25, points, nullptr);
    T xy[25][2] = {};
    const int n = points.Count() < 25 ? points.Count() : 25;
    for (int i = 0; i < n; ++i) {
        xy[i][0] = points[i].x;
        xy[i][1] = points[i].y;
    }
    int indices[69];
    for (int k = 1; k <= 23; ++k) {
        indices[3 * (k - 1)] = 0;
        indices[3 * (k - 1) + 1] = k;
        indices[3 * (k - 1) + 2] = k + 1;
    }
    AddBuffer(type, n, xy, fan ? 69 : 0, indices, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructDot() {
    AddDotBuffer(kTriangleList, true);
}

template <class T>
void ArrowHead2DRaw<T>::ConstructDotBlank() {
    AddDotBuffer(kLineStrip, false);
}

template <class T>
void ArrowHead2DRaw<T>::ConstructOpen() {
    const T h = static_cast<T>(kOpenHalf);
    const T v[][2] = {{T(0.5), h}, {0, 0}, {T(0.5), -h}};
    AddBuffer(kLineStrip, 3, v, 0, nullptr, {0, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructOpen90() {
    const T v[][2] = {{T(0.5), T(0.5)}, {0, 0}, {T(0.5), T(-0.5)}};
    AddBuffer(kLineStrip, 3, v, 0, nullptr, {0, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructOpen30() {
    const T h = static_cast<T>(kTan15);
    const T v[][2] = {{1, h}, {0, 0}, {1, -h}};
    AddBuffer(kLineStrip, 3, v, 0, nullptr, {0, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructOblique() {
    const T v[][2] = {{T(0.5), T(0.5)}, {T(-0.5), T(-0.5)}};
    AddBuffer(kLineStrip, 2, v, 0, nullptr, {0, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructDiamondFilled() {
    const T h = static_cast<T>(kDiamondHalf);
    const T v[][2] = {{1, 0}, {T(0.5), h}, {0, 0}, {T(0.5), -h}};
    const int idx[] = {0, 1, 2, 2, 3, 0};
    AddBuffer(kTriangleList, 4, v, 6, idx, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructDiamondBlank() {
    const T h = static_cast<T>(kDiamondHalf);
    const T v[][2] = {{1, 0}, {T(0.5), h}, {0, 0}, {T(0.5), -h}};
    const int idx[] = {0, 1, 2, 3, 0};
    AddBuffer(kLineStrip, 4, v, 5, idx, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructBoxFilled() {
    const T v[][2] = {{0, T(0.5)}, {0, T(-0.5)}, {1, T(0.5)}, {1, T(-0.5)}};
    AddBuffer(kTriangleStrip, 4, v, 0, nullptr, {1, 0, 0});
}

template <class T>
void ArrowHead2DRaw<T>::ConstructBoxBlank() {
    const T v[][2] = {{0, T(0.5)}, {0, T(-0.5)}, {1, T(-0.5)}, {1, T(0.5)}, {0, T(0.5)}};
    AddBuffer(kLineStrip, 5, v, 0, nullptr, {1, 0, 0});
}

// ---- Table ----------------------------------------------------------------

template <class T>
ArrowHead2DRawTable<T>::ArrowHead2DRawTable()
    : mSlots(new _ArrayList<ArrowHead2DRaw<T>*>(kBuiltInSlots)), mRetired(new _ArrayList<ArrowHead2DRaw<T>*>()) {
    for (int i = 0; i < kBuiltInSlots; ++i) mSlots->Append(nullptr);
}

template <class T>
ArrowHead2DRawTable<T>::~ArrowHead2DRawTable() {
    for (int i = 0; i < mSlots->Count(); ++i) {
        ArrowHead2DRaw<T>* s = (*mSlots)[i];
        // A shape may sit in several slots: delete it at its first one.
        bool first = true;
        for (int j = 0; j < i && first; ++j) first = (*mSlots)[j] != s;
        if (first) delete s;
    }
    for (int i = 0; i < mRetired->Count(); ++i) delete (*mRetired)[i];
    delete mSlots;
    delete mRetired;
}

template <class T>
int ArrowHead2DRawTable<T>::SlotCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSlots->Count();
}

template <class T>
int ArrowHead2DRawTable<T>::Add(ArrowHead2DRaw<T>* shape) {
    if (!shape) return -1;
    const int type = shape->ArrowType();
    if (type < 0 || type > kArrowCustom) return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    if (type == kArrowCustom) {
        for (int i = kArrowCustom; i < mSlots->Count(); ++i)
            if ((*mSlots)[i] == shape) return i;
        if (!mSlots->Append(shape)) return -1;
        return mSlots->Count() - 1;
    }
    ArrowHead2DRaw<T>* old = (*mSlots)[type];
    if (old && old != shape && !mRetired->Append(old)) return -1;
    (*mSlots)[type] = shape;
    return type;
}

template <class T>
int ArrowHead2DRawTable<T>::IndexOf(ArrowHead2DRaw<T>* shape) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (int i = 0; i < mSlots->Count(); ++i)
        if ((*mSlots)[i] == shape) return i;
    return -1;
}

template <class T>
ArrowHead2DRaw<T>* ArrowHead2DRawTable<T>::Acquire(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= mSlots->Count()) return nullptr;
    ArrowHead2DRaw<T>*& slot = (*mSlots)[index];
    if (!slot && index <= kArrowBoxBlank) slot = new ArrowHead2DRaw<T>(static_cast<EArrowType>(index));
    return slot;
}

template <class T>
ArrowHead2DRaw<T>* ArrowHead2DRawTable<T>::Acquire(EArrowType type) {
    if (type < kArrowNone || type > kArrowBoxBlank) return nullptr;
    return Acquire(static_cast<int>(type));
}

// ---- Arrowheads -----------------------------------------------------------

template <class T>
ArrowHead2DRawTable<T> ArrowHead2D<T>::mTable;

VRX_PRIMITIVE_IDENTITY(ArrowHead2D, ARefCounted, L"ArrowHead2D<float>", L"ArrowHead2D<double>")

template <class T>
ArrowHead2D<T>::ArrowHead2D(const vec3<T>& start, const vec3<T>& end, const vec3<T>& normal, EArrowType type)
    : mStale(true),
      mShape(mTable.Acquire(type)),
      mMatrix(nullptr),
      mStart(start),
      mEnd(end),
      mNormal(normal),
      mRequestedType(type) {}

template <class T>
ArrowHead2D<T>::ArrowHead2D(const vec3<T>& start, const vec3<T>& end, const vec3<T>& normal, int index)
    : mStale(true),
      mShape(mTable.Acquire(index)),
      mMatrix(nullptr),
      mStart(start),
      mEnd(end),
      mNormal(normal),
      mRequestedType(index >= kArrowNone && index <= kArrowCustom ? static_cast<EArrowType>(index) : kArrowCustom) {}

template <class T>
ArrowHead2D<T>::~ArrowHead2D() {
    delete[] mMatrix;
}

template <class T>
void ArrowHead2D<T>::StartPoint(const vec3<T>& p) {
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    mStart = p;
    mStale = true;
}

template <class T>
void ArrowHead2D<T>::EndPoint(const vec3<T>& p) {
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    mEnd = p;
    mStale = true;
}

template <class T>
void ArrowHead2D<T>::Normal(const vec3<T>& n) {
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    mNormal = n;
    mStale = true;
}

template <class T>
EArrowType ArrowHead2D<T>::ArrowType() const {
    return mShape ? mShape->ArrowType() : mRequestedType;
}

template <class T>
void ArrowHead2D<T>::CalcSRMat() {
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    if (!mStale && mMatrix) return;
    vec3<T> d = Sub(mEnd, mStart);
    const T L = static_cast<T>(std::sqrt(double(Dot(d, d))));
    if (L != T(0)) d = Mul(d, T(1) / L);
    vec3<T> n = mNormal;
    const T nl = static_cast<T>(std::sqrt(double(Dot(n, n))));
    if (nl != T(0)) n = Mul(n, T(1) / nl);
    const vec3<T> c = Cross(n, d);
    T* m = new (std::nothrow) T[9];
    if (!m) return;
    const vec3<T> rows[3] = {Mul(d, L), Mul(c, L), Mul(n, L)};
    for (int r = 0; r < 3; ++r) {
        m[3 * r] = rows[r].x;
        m[3 * r + 1] = rows[r].y;
        m[3 * r + 2] = rows[r].z;
    }
    delete[] mMatrix;
    mMatrix = m;
    mStale = false;
}

template <class T>
vec3<T> ArrowHead2D<T>::Place(const vec3<T>& v) const {
    if (!mMatrix) return mStart;
    const T* m = mMatrix;
    return {mStart.x + v.x * m[0] + v.y * m[3] + v.z * m[6], mStart.y + v.x * m[1] + v.y * m[4] + v.z * m[7],
            mStart.z + v.x * m[2] + v.y * m[5] + v.z * m[8]};
}

template <class T>
vec3<T> ArrowHead2D<T>::ConnectionPoint() {
    if (!mShape) return mStart;
    CalcSRMat();
    return Place(mShape->ConnectionPoint());
}

template <class T>
SBox3 ArrowHead2D<T>::BoundingBox() {
    SBox3 box;
    const vec3<double> p[2] = {Widen(mStart), Widen(mEnd)};
    box.IncludePoints(2, p);
    return box;
}

template <class T>
int ArrowHead2D<T>::BufferCount() {
    if (!mShape) return 0;
    const auto* buffers = mShape->ListOfBuffers();
    return buffers ? buffers->Count() : 0;
}

template <class T>
void ArrowHead2D<T>::Acquire(const _ArrayList<IVertexBufferBuilder*>& vertexBuilders,
                             const _ArrayList<IIndexBufferBuilder*>& indexBuilders) {
    if (!mShape) return;
    const auto* buffers = mShape->ListOfBuffers();
    if (!buffers) return;
    for (int i = 0; i < buffers->Count(); ++i) {
        if (i >= vertexBuilders.Count() || i >= indexBuilders.Count()) break;
        IVertexBufferBuilder* vb = vertexBuilders[i];
        IIndexBufferBuilder* ib = indexBuilders[i];
        const auto* b = (*buffers)[i];
        if (!vb || !ib || !b) continue;
        IVertexFormat* format = vb->GetVertexFormat();
        const bool normals = format && (format->FormatBits(false) & 2) != 0;
        CalcSRMat();
        const vec3<float> normal{static_cast<float>(mNormal.x), static_cast<float>(mNormal.y),
                                 static_cast<float>(mNormal.z)};
        for (int k = 0; b->mPoints && k < b->mPoints->Count(); ++k) {
            const vec3<T> p = Place((*b->mPoints)[k]);
            vb->AddPosition(vec3<float>{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
            if (normals) vb->Normal(normal);
        }
        if (b->mIndices)
            for (int k = 0; k < b->mIndices->Count(); ++k) ib->AddIndex((*b->mIndices)[k]);
        ib->SetPrimitiveType(b->mPrimitiveType);
    }
}

template class ArrowHead2DRaw<float>;
template class ArrowHead2DRaw<double>;
template class ArrowHead2DRawTable<float>;
template class ArrowHead2DRawTable<double>;
template class ArrowHead2D<float>;
template class ArrowHead2D<double>;

}  // namespace VRX::Objects
