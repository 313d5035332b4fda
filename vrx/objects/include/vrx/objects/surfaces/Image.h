#pragma once
// ImageAttribute: the texture of an image, raw pixel data held as an owned
// copy or the name of an image file, with flags for alpha and blending,
// opacity and the sampler's filter. Image: joins a curve or surface model
// (the curve takes precedence) with an attribute.

#include <cstdint>

#include "vrx/objects/TextureEnums.h"
#include "vrx/objects/surfaces/Surface.h"

namespace VRX::Objects {

class ImageAttribute : public ARefCounted, public NetObjectCountImpl<ImageAttribute> {
public:
    // Copies height x rowPitch bytes of pixels; null pixels or a negative or
    // oversized size copy nothing.
    ImageAttribute(UString* name, ETextureType type, int width, int height, int depth, EFormat format,
                   const void* pixels, bool alpha, bool blendA, bool blendB, int rowPitch);
    ImageAttribute(UString* name, UString* fileName, bool alpha, bool blendA, bool blendB);
    ImageAttribute(const ImageAttribute&) = delete;
    ImageAttribute& operator=(const ImageAttribute&) = delete;
    ~ImageAttribute() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCount(); }

    // Same name, flags, type, width, height and format.
    virtual bool operator==(const ImageAttribute& other) const;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Depth() const { return mDepth; }
    EFormat Format() const { return mFormat; }
    int RowPitch() const { return mRowPitch; }
    ETextureType TextureType() const { return mTextureType; }
    bool Alpha() const { return mAlpha; }
    bool BlendA() const { return mBlendA; }
    bool BlendB() const { return mBlendB; }
    const unsigned char* Pixels() const { return mPixels; }
    std::int64_t PixelBytes() const { return mPixelBytes; }
    UString* FileName() const { return mFileName; }
    UString* Name() const { return mName; }
    float Value(int i) const { return i >= 0 && i < 3 ? mValues[i] : 0.0f; }
    float Opacity() const { return mOpacity; }
    ETextureFilter Filter() const { return mFilter; }

private:
    int mWidth = 0, mHeight = 0, mDepth = 0;
    EFormat mFormat = EFormat(0);
    int mRowPitch = 0;
    ETextureType mTextureType = ETextureType(0);
    bool mAlpha = false, mBlendA = false, mBlendB = false;
    unsigned char* mPixels = nullptr;
    std::int64_t mPixelBytes = 0;
    UString* mFileName = nullptr;
    UString* mName = nullptr;
    float mValues[3] = {1, 1, 1};
    float mOpacity = 1;
    float mMoreValues[3] = {1, 1, 1};
    int mInts[3] = {0, 0, 0};
    ETextureFilter mFilter = ETextureFilter(0);
};

template <class T>
class Image : public ARefCounted, public NetObjectCountImpl<Image<T>> {
public:
    Image(Curve<T>* curve, ImageAttribute* attribute);
    Image(Surface<T>* surface, ImageAttribute* attribute);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCountImpl<Image<T>>::NetObjectCount(); }

    // Replaces the list by the curve model, or by the surface model's curves
    // for count 4; without a model the list is only emptied.
    virtual void GetSampleCurves(ListOfCurves<T>& curves, int count) const;
    // The model's sampling; false without a model.
    virtual bool GetSamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, float density,
                                 const vec3<double>& offset) const;
    // count samples of the curve model; nothing without one.
    virtual void GetSamplePoints(int count, ListOfPoints3D<T>& points) const;
    // The model's box; the empty box without a model.
    SBox3 BoundingBox() const;

    Curve<T>* CurveModel() const { return mCurve; }
    Surface<T>* SurfaceModel() const { return mSurface; }
    ImageAttribute* ImageAttr() const { return mAttribute; }
    void CurveModel(Curve<T>* c);
    void SurfaceModel(Surface<T>* s);
    void ImageAttr(ImageAttribute* a);

private:
    Curve<T>* mCurve = nullptr;
    Surface<T>* mSurface = nullptr;
    ImageAttribute* mAttribute = nullptr;
};

}  // namespace VRX::Objects
