// Image attributes and images.

#include "vrx/objects/surfaces/Image.h"

#include <cstring>

#include "vrx/objects/UString.h"

namespace VRX::Objects {

namespace {

// Largest pixel copy accepted (1 GiB).
constexpr std::int64_t kMaxPixelBytes = std::int64_t(1) << 30;

template <class P>
void Exchange(P*& field, P* value) {
    if (value) value->AddRef();
    P* old = field;
    field = value;
    if (old) old->ReleaseRef();
}

}  // namespace

ImageAttribute::ImageAttribute(UString* name, ETextureType type, int width, int height, int depth, EFormat format,
                               const void* pixels, bool alpha, bool blendA, bool blendB, int rowPitch)
    : mWidth(width),
      mHeight(height),
      mDepth(depth),
      mFormat(format),
      mRowPitch(rowPitch),
      mTextureType(type),
      mAlpha(alpha),
      mBlendA(blendA),
      mBlendB(blendB),
      mName(name),
      mValues{50, 50, 0} {
    const std::int64_t bytes = std::int64_t(height) * std::int64_t(rowPitch);
    if (!pixels || height < 0 || rowPitch < 0 || bytes <= 0 || bytes > kMaxPixelBytes) return;
    mPixels = new unsigned char[size_t(bytes)];
    std::memcpy(mPixels, pixels, size_t(bytes));
    mPixelBytes = bytes;
}

ImageAttribute::ImageAttribute(UString* name, UString* fileName, bool alpha, bool blendA, bool blendB)
    : mAlpha(alpha), mBlendA(blendA), mBlendB(blendB), mFileName(fileName), mName(name) {}

ImageAttribute::~ImageAttribute() { delete[] mPixels; }

UString* ImageAttribute::InterfaceID() {
    static UString* id = Intern(L"ImageAttribute");
    return id;
}

IBaseInterface* ImageAttribute::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* ImageAttribute::ClassName() const { return InterfaceID(); }

bool ImageAttribute::operator==(const ImageAttribute& o) const {
    return mName == o.mName && mBlendA == o.mBlendA && mBlendB == o.mBlendB && mAlpha == o.mAlpha &&
           mTextureType == o.mTextureType && mWidth == o.mWidth && mHeight == o.mHeight && mFormat == o.mFormat;
}

template <class T>
Image<T>::Image(Curve<T>* curve, ImageAttribute* attribute) {
    CurveModel(curve);
    ImageAttr(attribute);
}

template <class T>
Image<T>::Image(Surface<T>* surface, ImageAttribute* attribute) {
    SurfaceModel(surface);
    ImageAttr(attribute);
}

template <class T>
Image<T>::~Image() {
    ImageAttr(nullptr);
    SurfaceModel(nullptr);
    CurveModel(nullptr);
}

template <class T>
UString* Image<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"Image<float>" : L"Image<double>");
    return id;
}

template <class T>
IBaseInterface* Image<T>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

template <class T>
UString* Image<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
void Image<T>::CurveModel(Curve<T>* c) {
    Exchange(mCurve, c);
}

template <class T>
void Image<T>::SurfaceModel(Surface<T>* s) {
    Exchange(mSurface, s);
}

template <class T>
void Image<T>::ImageAttr(ImageAttribute* a) {
    Exchange(mAttribute, a);
}

template <class T>
SBox3 Image<T>::BoundingBox() const {
    if (mCurve) return mCurve->BoundingBox();
    if (mSurface) return mSurface->BoundingBox();
    return SBox3();
}

template <class T>
void Image<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    curves.Clear();
    if (mCurve) {
        curves.Append(mCurve);
        return;
    }
    if (mSurface) mSurface->GetSampleCurves(curves, 4);
}

template <class T>
bool Image<T>::GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float density,
                               const vec3<double>& offset) const {
    if (mCurve) return mCurve->GetSamplePoints(vb, ib, density, offset);
    if (mSurface) return mSurface->GetSamplePoints(vb, ib, density, offset, true);
    return false;
}

template <class T>
void Image<T>::GetSamplePoints(int count, ListOfPoints3D<T>& points) const {
    if (mCurve) mCurve->GetSamplePoints(count, points, nullptr);
}

template class Image<float>;
template class Image<double>;

}  // namespace VRX::Objects
