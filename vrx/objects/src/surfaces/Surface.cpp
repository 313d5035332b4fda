// The surface base: counts, intervals, level of detail, sampling entry points
// and the grid index writer.

#include "vrx/objects/surfaces/Surface.h"

#include "../primitives/PrimitiveConstants.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

bool WantsNormals(IVertexBufferBuilder* vb) {
    IVertexFormat* f = vb ? vb->GetVertexFormat() : nullptr;
    return f && (f->FormatBits(false) & 2) != 0;
}

bool WantsTexCoords(IVertexBufferBuilder* vb) {
    IVertexFormat* f = vb ? vb->GetVertexFormat() : nullptr;
    return f && (f->FormatBits(false) & 0x10000) != 0;
}

template <class T>
Surface<T>::Surface() : mSamplingCountU(32), mSamplingCountV(32), mIntervalU(), mIntervalV() {}

template <class T>
Surface<T>::Surface(const Surface& other)
    : APrimitive(other),
      Counter(other),
      mSamplingCountU(other.mSamplingCountU),
      mSamplingCountV(other.mSamplingCountV),
      mIntervalU(other.mIntervalU),
      mIntervalV(other.mIntervalV) {}

template <class T>
Surface<T>& Surface<T>::operator=(const Surface& other) {
    if (this == &other) return *this;
    mName = other.mName;
    mIsSharable = other.mIsSharable;
    mIsFixedSamplingCount = other.mIsFixedSamplingCount;
    mSamplingCountU = other.mSamplingCountU;
    mSamplingCountV = other.mSamplingCountV;
    mIntervalU = other.mIntervalU;
    mIntervalV = other.mIntervalV;
    return *this;
}

VRX_PRIMITIVE_IDENTITY(Surface, APrimitive, L"Surface<float>", L"Surface<double>")

template <class T>
bool Surface<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive*, APrimitiveContext*) {
    if (matrix) matrix->mMatrix = ADevMatrix();
    return true;
}

template <class T>
EPrimitiveType Surface<T>::PrimitiveType(APrimitiveContext* context) const {
    return context && context->TessellateMode() == kTessellateLines ? kLineList : kTriangleList;
}

template <class T>
bool Surface<T>::ActiveSamplingCount(ListOfInts& counts, APrimitiveContext* context) {
    counts.Clear();
    int u = SamplingCountU(), v = SamplingCountV();
    if (!IsFixedSamplingCount()) {
        const int lod = context ? context->GeomLOD() : 15;
        if (lod >= 12) {
            u *= 2;
            v *= 2;
        } else if (lod >= 8) {
        } else if (lod >= 4) {
            u /= 2;
            v /= 2;
        } else {
            u /= 4;
            v /= 4;
        }
    }
    counts.Append(u);
    counts.Append(v);
    return true;
}

template <class T>
bool Surface<T>::IsSharable() {
    if (!APrimitive::IsSharable()) return false;
    APrimitive* shared = SharedPrimitive(false);
    if (!shared) return false;
    auto* surface = static_cast<Surface<T>*>(shared->GetInterface(InterfaceID()));
    if (!surface) return false;
    return surface->mIntervalU == mIntervalU && surface->mIntervalV == mIntervalV;
}

template <class T>
bool Surface<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float scale,
                                 const vec3<double>& offset, bool leftHanded) const {
    const float u = float(SamplingCountU()) * scale, v = float(SamplingCountV()) * scale;
    // Out-of-range products (huge or NaN scales) sample nothing rather than
    // converting undefinedly.
    auto toCount = [](float f) { return f >= -2147483520.0f && f <= 2147483520.0f ? int(f) : 0; };
    return GetSamplePoints(vb, ib, toCount(u), toCount(v), offset, leftHanded);
}

template <class T>
bool Surface<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, int uCount, int vCount,
                                 const vec3<double>& offset, bool leftHanded) const {
    AutoPtr<APrimitiveContext> context(new APrimitiveContext());
    context->IsLeftHanded(leftHanded);
    context->Offset(offset);
    context->mOffsetActive = true;
    ListOfInts counts;
    counts.Append(uCount);
    counts.Append(vCount);
    return SamplePoints(vb, ib, counts, context.Get());
}

template <class T>
bool Surface<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, const vec3<double>& offset,
                                 bool leftHanded) const {
    return GetSamplePoints(vb, ib, SamplingCountU(), SamplingCountV(), offset, leftHanded);
}

template <class T>
bool Surface<T>::ComputeIndexBuffer(int L, int R, int first, IVertexBufferBuilder*, IIndexBufferBuilder* ib,
                                    APrimitiveContext* context) const {
    if (!ib) return true;
    const ETessellateMode mode = context ? context->TessellateMode() : kTessellateTriangles;
    // Mode 2 writes index pairs: it is drawn as a line list.
    ib->SetPrimitiveType(mode == 2 ? kLineList : PrimitiveType(context));
    if (R < 2 || L < 2) return true;
    const bool flip = (context ? context->IsLeftHanded() : GlobalPrimitiveSetting::mIsLeftHanded) != ObjModel::mFrontIsCCW;
    auto pair = [ib](int p, int q) {
        ib->AddIndex(p);
        ib->AddIndex(q);
    };
    for (int r = 0; r <= R - 2; ++r) {
        for (int c = 0; c <= L - 2; ++c) {
            const int a = first + r * L + c, b = a + 1, e = a + L, d = e + 1;
            if (mode == 1 || mode == 2) {
                pair(a, e);
                if (mode == 1) pair(a, d);
                pair(a, b);
                if (c == L - 2) pair(d, b);
                if (r == R - 2) pair(e, d);
            } else if (flip) {
                ib->AddTriangle(a, e, d);
                ib->AddTriangle(a, d, b);
            } else {
                ib->AddTriangle(a, d, e);
                ib->AddTriangle(a, b, d);
            }
        }
    }
    return true;
}

template <class T>
UString* SurfacePatch<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"SurfacePatch<float>" : L"SurfacePatch<double>");
    return id;
}

template <class T>
IBaseInterface* SurfacePatch<T>::GetInterface(UString* name) {
    if (name == InterfaceID() || name == Surface<T>::InterfaceID()) return this;
    return APrimitive::GetInterface(name);
}

template <class T>
UString* SurfacePatch<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
vec3<T> SurfacePatch<T>::Normal(T u, T v) const {
    return Prim::Cross(DU(u, v), DV(u, v));
}

template <class T>
void SurfacePatch<T>::PrincipalCurvature(T, T, T& k1, T& k2, vec3<T>& dir1, vec3<T>& dir2) const {
    k1 = k2 = T(0);
    dir1 = dir2 = vec3<T>{};
}

template class Surface<float>;
template class Surface<double>;
template class SurfacePatch<float>;
template class SurfacePatch<double>;

}  // namespace VRX::Objects
