#include "vrx/gl/GLCoreProfile/TextureGL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "vrx/devices/Utilities/ImageResampler.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/DDSFiles.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/MappableRasterGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/OS.h"

namespace VRX::Devices {

using VRX::Objects::Intern;
using VRX::Objects::KString;
using VRX::Objects::ObjModel;

namespace {

bool IsBlockFormat(int format) { return format >= 6 && format <= 17; }

// Bytes of one 4x4 block of a block format.
int BlockBytes(int format) { return format == 6 || format == 7 || format == 14 || format == 15 ? 8 : 16; }

bool IsPlaceholderName(const KString& name) {
    return name.IsEmpty() || name == L"none" || name == L"None";
}

// The unpack state CreateTextureFromMem leaves behind.
void RestoreUnpackState() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Deletes an image holder of either kind on scope exit.
struct ImageHolder {
    VRX::Objects::IMemoryWrapper<void>* handler = nullptr;
    VRX::Objects::MemoryArrayWrapper<void, unsigned char>* reader = nullptr;
    ~ImageHolder() { Reset(); }
    void Reset() {
        if (handler) handler->Delete();
        if (reader) reader->Delete();
        handler = nullptr;
        reader = nullptr;
    }
    void* Data() const {
        if (reader) return reader->Data();
        return handler ? handler->GetData() : nullptr;
    }
    bool Exists() const { return handler || reader; }
};

}  // namespace

// ---- Construction

void TextureGL::InitialiseBase(LODTexture* lod) {
    mLODTexture = lod;
    mResizeState = 0;
    mBytesPerPixel = DeviceBytesPerTexel(mDevice, mFormat);
}

void TextureGL::MakePlaceholder(const KString&) {
    mName = Intern(L"none");
    if (mDevice) {
        IBaseRaster* white = mDevice->DefaultTexture(Intern(L"White"));
        if (auto* stock = dynamic_cast<TextureGL*>(white)) {
            if (stock->mTexture) stock->mTexture->AddRef();
            mTexture = stock->mTexture;
        }
    }
    mFormat = VRX::Objects::EFORMAT_B8G8R8A8;
    mWidth = mHeight = mDepth = 1;
    mTextureType = VRX::Objects::eTexture2D;
    State(1);
}

TextureGL::TextureGL(AVirtualDevice* device, const KString& name, LODTexture* lod) : ASimpleTexture(device) {
    InitialiseBase(lod);
    if (IsPlaceholderName(name)) {
        MakePlaceholder(name);
    } else if (!LoadTexture(name)) {
        Sys::Warning(L"texture is not loaded!");
    }
    mFileName = Intern(name.ToChars());
}

TextureGL::TextureGL(AVirtualDevice* device, const KString& name, int width, int height, int depth, EFormat format,
                     int mipLevels, EResourceUsage usage, EAccessFlags access, LODTexture* lod)
    : ASimpleTexture(device) {
    if (usage == 32) {
        Sys::Warning(L"Can't create texture from file with target usage; it will be modified to ENormalUsage");
        usage = 0;
    }
    InitialiseBase(lod);
    Access(access);
    Usage(usage);
    mMipLevels = mipLevels;
    if (IsPlaceholderName(name)) {
        MakePlaceholder(name);
        mArraySlices = 1;
        mFileName = Intern(name.ToChars());
        return;
    }
    mLOD = SizeToLOD(std::max({width, height, depth}));
    if (!LoadTexture(name, width, height, depth, format, mipLevels)) {
        Sys::Warning(L"texture is not loaded!");
        return;
    }
    mName = Intern(name.ToChars());
    mFileName = mName;
}

TextureGL::TextureGL(AVirtualDevice* device, ETextureType type, int width, int height, int depth, EFormat format,
                     int mipLevels, int arraySlices, EResourceUsage usage, EAccessFlags access,
                     EResizeState resizeState, LODTexture* lod, const void* data, int rowPitch, int slicePitch)
    : ASimpleTexture(device) {
    InitialiseBase(lod);
    mResizeState = resizeState;
    CreateTextureFromMem(device, type, width, height, depth, format, mipLevels, arraySlices, usage, access, lod, data,
                         rowPitch, slicePitch, VRX::Objects::EFORMAT_UNKNOWN);
}

TextureGL::~TextureGL() { DisposeResource(); }

// ---- Sizes

long long TextureGL::LevelBytes(int level) const {
    if (level < 0 || level >= 32) return 0;
    const long long w = std::max(1, mWidth >> level);
    const long long h = std::max(1, mHeight >> level);
    const long long d = std::max(1, mDepth >> level);
    if (IsBlockFormat(mFormat)) return ((w + 3) / 4) * ((h + 3) / 4) * d * BlockBytes(mFormat);
    if (static_cast<unsigned>(mFormat) >= 80u) return 0;
    return w * h * d * (AFormatConvertor::BitsPerPixel(mFormat) / 8);
}

long long TextureGL::StoredBytes() const {
    long long total = 0;
    for (int k = 0; k < std::max(1, mMipLevels); ++k) total += LevelBytes(k);
    return total * std::max(1, mArraySlices);
}

// ---- Creation from memory

void TextureGL::CreateTextureFromMem(AVirtualDevice*, ETextureType type, int width, int height, int depth,
                                     EFormat format, int mipLevels, int arraySlices, EResourceUsage usage,
                                     EAccessFlags access, LODTexture* lod, const void* data, int rowPitch,
                                     int slicePitch, EFormat dataFormat) {
    mLODTexture = lod;
    if (!IsBlockFormat(format))
        mBytesPerPixel = static_cast<unsigned>(format) >= 80u ? -1 : AFormatConvertor::BitsPerPixel(format) / 8;
    mWidth = width;
    mHeight = height;
    mDepth = depth;
    mArraySlices = arraySlices;
    mTextureType = type;
    Usage(usage);
    Access(access);
    mFormat = dataFormat != 0 ? dataFormat : format;
    // Sizes outside what GL can hold are refused before any level count or
    // upload is computed from them.
    if (width < 1 || height < 1 || depth < 1) {
        Sys::Warning(L"Failed to create texture");
        Resident(false);
        DisposeResource();
        return;
    }
    int levels = CalcMipLevels(width, height, depth);
    if (mipLevels != 0) {
        if (mipLevels < 0 || mipLevels > levels) {
            Sys::Warning(L"invalid mipmap number");
            return;
        }
        levels = mipLevels;
    }
    mMipLevels = levels;
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    if (!IsBlockFormat(format) && mBytesPerPixel > 0)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, std::max(0, rowPitch) / mBytesPerPixel);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, rowPitch > 0 && slicePitch > 0 ? slicePitch / rowPitch : 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const _GLRasterFormat internal = rasterFormatToGL(mFormat, false);
    const _GLRasterFormat source = rasterFormatToGL(format, false);
    DisposeResource();
    if (internal == kRasterUnsupported || source == kRasterUnsupported) {
        RestoreUnpackState();
        return;
    }
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    GLContext* main = device ? device->MainContext() : nullptr;
    GLTexture* texture = nullptr;
    const auto levelCount = static_cast<std::uint32_t>(levels);
    if (main) {
        switch (static_cast<int>(type)) {
            case 1:
                mHeight = mDepth = 1;
                texture = new GLTexture1D(main, internal, static_cast<std::uint32_t>(width), levelCount);
                break;
            case 2: Sys::Error(L"OpenGL 1D texture arrays are not supported"); break;
            case 3:
            case 16:
                mDepth = 1;
                texture = new GLTexture2D(main, EGLTexture2D, internal, static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height), levelCount, 1);
                break;
            case 4: Sys::Error(L"OpenGL 2D texture arrays are not supported"); break;
            case 5:
                mArraySlices = 6;
                mDepth = 1;
                mHeight = width;
                texture = new GLTextureCubeMap(main, internal, static_cast<std::uint32_t>(width), levelCount);
                break;
            case 6:
                mArraySlices = 1;
                texture = new GLTexture3D(main, internal, static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(depth),
                                          levelCount);
                break;
            default: Sys::Error(L"Cannot create swap chain or unknown texture format textures"); break;
        }
    }
    if (type != 5 && type != 4 && type != 2) mArraySlices = std::max(1, mArraySlices);
    if (type == 1 || type == 3 || type == 16 || type == 6) mArraySlices = 1;
    bool ok = false;
    if (texture) {
        texture->AddRef();
        ok = texture->load(data, source, static_cast<std::uint32_t>(std::max(0, slicePitch)));
        if (ok) {
            mTexture = texture;
        } else {
            texture->ReleaseRef();
        }
    }
    if (ok) {
        State(4);
        Resident(true);
        mCounted = static_cast<unsigned long>(std::max(0, SizeInMemory(2)));
        ObjModel::mMemoryMonitor.AddToDeviceMemory(mCounted);
        if (mipLevels == 0 && levels != 1) GenerateMipLevels();
        TouchUpdateStamp();
    } else {
        Resident(false);
        Sys::Warning(L"Failed to create texture");
    }
    RestoreUnpackState();
}

// ---- Loading

bool TextureGL::LoadTexture(const KString& name) {
    DDSReader reader;
    if (reader.Load(name)) return LoadTexture(name, reader.Width(), reader.Height(), reader.Depth(), reader.Format(), 1);
    IImageHandler* handler = Sys::ImageHandler();
    if (!handler) return false;
    ImageDesc* desc = handler->GetImageDesc(name);
    if (!desc) return false;
    bool ok = false;
    if (desc->mFormat != 0) ok = LoadTexture(name, desc->mWidth, desc->mHeight, desc->mDepth, desc->mFormat, 1);
    delete desc;
    return ok;
}

bool TextureGL::LoadTexture(const KString& name, int width, int height, int depth, EFormat format, int mipLevels) {
    DisposeResource();
    IImageHandler* handler = Sys::ImageHandler();
    bool isDDS = false;
    FILE* file = nullptr;
    if (VRX::OS::wfopen(&file, name.ToChars(), L"rb") == 0 && file) {
        char magic[4] = {};
        isDDS = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "DDS ", 4) == 0;
        std::fclose(file);
    }
    DDSReader reader;
    const bool useReader = isDDS && reader.Load(name) && (format == 0 || reader.IsCompatibleWithFormat(format)) &&
                           (width == 0 || width == reader.Width()) && (height == 0 || height == reader.Height());
    if (format == 0 || (!handler && !useReader)) return false;
    ImageDescription image;
    image.mTextureType = VRX::Objects::eTexture2D;
    image.mFirstRowIsTopOfImage = true;
    std::unique_ptr<ImageDesc> desc;
    if (useReader) {
        desc.reset(new ImageDesc);
        desc->mWidth = reader.Width();
        desc->mHeight = reader.Height();
        desc->mDepth = reader.Depth();
        desc->mFormat = format;
        desc->mTextureType = reader.TextureType();
        desc->mFrameCount = reader.Mipmaps();
        image.mFormat = format;
    } else {
        desc.reset(handler->GetImageDesc(name));
        if (!desc) return false;
    }
    int levels = 1, first = 0, create = mipLevels;
    bool generate = false;
    bool smaller = false;
    if (isDDS) {
        levels = useReader ? reader.Mipmaps() : std::max(1, desc->mFrameCount);
        if (mipLevels != 0) {
            levels = std::min(mipLevels, levels);
            create = mipLevels;
        } else if (levels == 1) {
            create = 0;
            generate = true;
        } else {
            create = levels;
        }
        if (width > 0 && height > 0 && levels > 1 && (width < desc->mWidth || height < desc->mHeight)) {
            smaller = true;
            int stop = levels - 1;
            for (int i = 0; i < levels; ++i) {
                const int w = std::max(desc->mWidth >> i, 1);
                const int h = std::max(desc->mHeight >> i, 1);
                if (w == width && h == height) {
                    stop = i;
                    break;
                }
                if (w < width || h < height) {
                    stop = std::max(0, i - 1);
                    break;
                }
            }
            first = stop;
            create = std::min(CalcMipLevels(width, height, depth), create);
            levels = std::min(create, levels - first);
        }
    }
    if (!smaller) {
        if (width < 1) width = desc->mWidth;
        if (height < 1) height = desc->mHeight;
    }
    if (depth < 1) depth = std::max(1, desc->mDepth);
    // Levels the reader must skip to reach the first one asked for.
    for (int i = 0; useReader && i < first; ++i)
        if (!reader.SkipMipLevel(i)) return false;
    const int filePixelBytes = DeviceBytesPerTexel(mDevice, format);
    for (int i = 0; i < levels; ++i) {
        const int w = std::max(width >> i, 1), h = std::max(height >> i, 1), d = std::max(depth >> i, 1);
        ImageHolder level;
        if (useReader) level.reader = reader.Load(image, w, h, d);
        else level.handler = handler->LoadTexture(image, name, w, h, d, format, first + i, 0, nullptr);
        if (!level.Exists()) {
            Sys::Warning(L"Load texture failed");
            return false;
        }
        if (!level.Data()) continue;
        int pw = static_cast<int>(GLTexture::ceilPow2(static_cast<std::uint32_t>(w)));
        int ph = static_cast<int>(GLTexture::ceilPow2(static_cast<std::uint32_t>(h)));
        int pd = static_cast<int>(GLTexture::ceilPow2(static_cast<std::uint32_t>(d)));
        std::vector<unsigned char> resized;
        int resizedPitch = 0;
        const bool resize = mDevice && mDevice->Caps().SupportsArbitraryTextureSize(image.mTextureType) != 2 &&
                            (pw != w || ph != h || pd != d);
        if (resize) {
            const int rowBytes = image.mRowPitch ? image.mRowPitch : w * std::max(0, filePixelBytes);
            const int pixelBytes = std::max(0, filePixelBytes);
            const EImageChannelDataType channel = GetImageChannelDataType(format);
            bool done = false;
            if (d == 1 && pd == 1 && pixelBytes > 0 && channel != eChannelUnsupported) {
                resizedPitch = pw * pixelBytes;
                resized.resize(static_cast<size_t>(resizedPitch) * ph);
                void* target = resized.data();
                BILINEARResampler resampler;
                done = resampler.Resampling(level.Data(), {w, h}, rowBytes, pixelBytes, channel, target, {pw, ph},
                                            resizedPitch);
            }
            if (!done) {
                Sys::Warning(L"Resize texture fail");
                return false;
            }
        }
        const unsigned char* pixels =
            resize ? resized.data() : static_cast<const unsigned char*>(level.Data());
        if (i == 0) {
            const ETextureType type = mTextureType != 0 ? mTextureType : desc->mTextureType;
            if (resize)
                CreateTextureFromMem(mDevice, type, pw, ph, pd, image.mFormat, create, 1, Usage(), Access(), nullptr,
                                     pixels, resizedPitch, 0, format);
            else
                CreateTextureFromMem(mDevice, type, image.mWidth, image.mHeight, image.mDepth, image.mFormat, create,
                                     1, Usage(), Access(), nullptr, pixels, image.mRowPitch, 0, format);
            continue;
        }
        if (!mTexture) continue;
        const int faces = image.mTextureType == 5 ? 6 : 1;
        const auto lw = std::max(1u, mTexture->Width() >> i);
        const auto lh = std::max(1u, mTexture->Height() >> i);
        const auto ld = std::max(1u, mTexture->Depth() >> i);
        if (static_cast<std::uint32_t>(i) >= mTexture->MipCount()) break;
        const int pitch = resize ? resizedPitch : image.mRowPitch;
        std::uint32_t rowLength = 0, slice = 0;
        // The face stride is what the loader delivered per face, so no face
        // is read past the level's buffer (also for blocks below 4x4).
        long long faceStride = 0;
        if (IsBlockFormat(mFormat)) {
            faceStride = static_cast<long long>(pitch) * ((lh + 3) / 4);
        } else {
            if (mBytesPerPixel > 0) {
                rowLength = static_cast<std::uint32_t>(pitch / mBytesPerPixel);
                slice = static_cast<std::uint32_t>(static_cast<long long>(pitch) * lh / mBytesPerPixel);
            }
            faceStride = static_cast<long long>(pitch) * lh;
        }
        if (!resize && image.mFaceSize > 0) faceStride = image.mFaceSize;
        for (int j = 0; j < faces; ++j)
            mTexture->updateMipLevel(pixels + j * faceStride, rowLength, slice, 0, 0, 0, lw, lh, ld,
                                     static_cast<std::uint32_t>(j * mMipLevels + i));
    }
    if (generate) GenerateMipLevels();
    ++mLoadCount;
    return true;
}

// ---- Saving

bool TextureGL::SaveTexture(const KString& name) {
    const KString tail = name.Right(4).Upper();
    if (tail == L".DDS") {
        wchar_t folder[1024] = {};
        if (VRX::OS::wsplitpath(name.ToChars(), folder, 1024) == -1) {
            Sys::Warning(L"wrong file path");
            return false;
        }
        IFileHandler* files = Sys::FileHandler();
        KString directory(folder);
        if (files && !directory.IsEmpty() && !files->IsDirectory(&directory) &&
            !files->MakeDirectory(&directory)) {
            Sys::Warning(L"Could not create output directory");
            return false;
        }
        // Levels are placed by their stored size: whole 4x4 blocks for block
        // formats, texels x bytes per pixel otherwise.
        const long long total = StoredBytes();
        DDSWriter writer;
        if (total > 0 && total <= 0x7fffffffLL && mTexture &&
            writer.Construct(mTextureType, mFormat, mWidth, mHeight, mDepth, mMipLevels, static_cast<int>(total),
                             0)) {
            std::vector<unsigned char> buffer(static_cast<size_t>(total));
            long long offset = 0;
            bool read = true;
            for (int j = 0; j < std::max(1, mArraySlices) && read; ++j)
                for (int k = 0; k < std::max(1, mMipLevels) && read; ++k) {
                    read = mTexture->getMipLevel(buffer.data() + offset,
                                                 static_cast<std::uint32_t>(j * mMipLevels + k));
                    offset += LevelBytes(k);
                }
            if (read && writer.Write(name, buffer.data())) return true;
        }
    }
    IImageHandler* handler = Sys::ImageHandler();
    if (!handler) return false;
    long long imageBytes = 0;
    int rowBytes = 0;
    if (IsBlockFormat(mFormat)) {
        imageBytes = ((mHeight + 3LL) / 4) * ((mWidth + 3LL) / 4) * BlockBytes(mFormat);
    } else {
        rowBytes = mWidth * std::max(0, mBytesPerPixel);
        imageBytes = static_cast<long long>(rowBytes) * mHeight * mDepth;
    }
    const int images = mTextureType == 5 ? 6 : 1;
    if (imageBytes <= 0 || !DeviceObject(true, false, false)) return false;
    std::vector<unsigned char> buffer(static_cast<size_t>(imageBytes * images), 0);
    for (int j = 0; j < images; ++j)
        if (!mTexture->getMipLevel(buffer.data() + j * imageBytes, static_cast<std::uint32_t>(j * mMipLevels)))
            return false;
    ImageDescription description;
    description.mWidth = mWidth;
    description.mHeight = mHeight;
    description.mDepth = mDepth;
    description.mFormat = mFormat;
    description.mRowPitch = rowBytes;
    description.mFaceSize = static_cast<int>(imageBytes);
    description.mTextureType = mTextureType;
    description.mZeroAlpha = false;
    description.mTransparentAlpha = false;
    description.mAlpha = false;
    description.mFirstRowIsTopOfImage = true;
    return handler->SaveTexture(name, description, buffer.data());
}

// ---- Device objects

void* TextureGL::DeviceObject(bool activate, bool, bool) {
    if (activate) {
        FrameStamp(Sys::FrameStamp());
        if (!mTexture) Activate();
    }
    if (!mTexture) return nullptr;
    mGLName = mTexture->Name();
    return &mGLName;
}

bool TextureGL::GenerateMipLevels() {
    if (!DeviceObject(true, false, false)) return false;
    return mTexture->generateMipMaps();
}

AMappableRaster* TextureGL::SubTexture(int index) {
    if (!DeviceObject(true, false, false)) return nullptr;
    if (index < 0 || index >= SubTextureCount()) return nullptr;
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (!device) return nullptr;
    return new MappableRasterGL(device->MainContext(), this, index, mTexture, eBitmapTexture);
}

ATarget* TextureGL::SubTarget(int index) {
    if ((Usage() & 0x20) == 0 || (mTextureType != 3 && mTextureType != 5)) return nullptr;
    if (!DeviceObject(true, false, false)) return nullptr;
    if (index < 0 || index >= SubTextureCount()) return nullptr;
    State(State() | kResourceStateKeep);
    const int mips = static_cast<int>(mTexture->MipCount());
    const int level = mips < 2 ? 0 : index % mips;
    auto* target = new TargetGL(mDevice, static_cast<int>(mTexture->Width() >> level),
                                static_cast<int>(mTexture->Height() >> level), mFormat, mMultiSampleType,
                                mMultiSampleQuality);
    if (target->Initialize(mTexture, index)) {
        target->mFlagByte = static_cast<unsigned char>(target->mFlagByte & ~kPageable);
        return target;
    }
    target->Delete();
    return nullptr;
}

bool TextureGL::UpdateSubTexture(int index, const IBOX3* box, const void* data, int rowPitch, int slicePitch) {
    if (Usage() != 0 && Usage() != 2) {
        Sys::Warning(L"use IMappableRaster to update the sub-resource");
        return false;
    }
    if (Access() == 0 || Access() == 1) {
        Sys::Warning(L"can't update an immutable texture");
        return false;
    }
    if (!DeviceObject(true, false, false) || !data) return false;
    if (index < 0 || index >= SubTextureCount()) return false;
    // The box must be non-empty and inside the level it writes.
    const std::uint32_t mips = std::max(1u, mTexture->MipCount());
    const std::uint32_t level = static_cast<std::uint32_t>(index) % mips;
    const int lw = static_cast<int>(std::max(1u, mTexture->Width() >> level));
    const int lh = static_cast<int>(std::max(1u, mTexture->Height() >> level));
    const int ld = mTexture->Kind() == EGLTexture3D ? static_cast<int>(std::max(1u, mTexture->Depth() >> level)) : 1;
    IBOX3 whole;
    whole.mRight = lw;
    whole.mBottom = lh;
    whole.mBack = ld;
    const IBOX3& b = box ? *box : whole;
    if (b.mLeft < 0 || b.mTop < 0 || b.mFront < 0 || b.mRight <= b.mLeft || b.mBottom <= b.mTop ||
        b.mBack <= b.mFront || b.mRight > lw || b.mBottom > lh || b.mBack > ld)
        return false;
    long long rowLength = 0, slice = 0;
    if (rowPitch != 0) {
        const long long bytes = GLTexture::sysDataSize(mTexture->Format());
        if (bytes <= 0 || rowPitch < 0 || slicePitch < 0) return false;
        rowLength = rowPitch / bytes;
        slice = slicePitch / bytes;
        if (GLTexture::IsCompressed(mTexture->Format())) {
            rowLength *= 4;
            slice *= 4;
        }
    } else {
        rowLength = b.mRight - b.mLeft;
        slice = rowLength * (b.mBottom - b.mTop);
    }
    const bool ok = mTexture->updateMipLevel(
        data, static_cast<std::uint32_t>(rowLength), static_cast<std::uint32_t>(slice),
        static_cast<std::uint32_t>(b.mLeft), static_cast<std::uint32_t>(b.mTop), static_cast<std::uint32_t>(b.mFront),
        static_cast<std::uint32_t>(b.mRight - b.mLeft), static_cast<std::uint32_t>(b.mBottom - b.mTop),
        static_cast<std::uint32_t>(b.mBack - b.mFront), static_cast<std::uint32_t>(index));
    if (ok) TouchUpdateStamp();
    return ok;
}

bool TextureGL::OnDeviceLost() {
    DisposeResource();
    return true;
}

bool TextureGL::OnDeviceDispose() {
    DisposeResource();
    return true;
}

bool TextureGL::OnDeviceRestored() {
    if (mTexture) return true;
    auto* device = dynamic_cast<VirtualDeviceGL*>(mDevice);
    if (device) device->MakeThreadContextCurrent();
    if (mFileName) {
        if (!LoadTexture(KString(mFileName->Text()), mWidth, mHeight, mDepth, mFormat, mMipLevels)) {
            Sys::Warning(L"texture is not loaded!");
            return false;
        }
        return true;
    }
    CreateTextureFromMem(mDevice, mTextureType, mWidth, mHeight, mDepth, mFormat, mMipLevels, mArraySlices, Usage(),
                         Access(), mLODTexture, nullptr, 0, 0, VRX::Objects::EFORMAT_UNKNOWN);
    return true;
}

bool TextureGL::DisposeResource() {
    if (!mTexture) return true;
    if (mCounted) ObjModel::mMemoryMonitor.ReduceFromDeviceMemory(mCounted);
    mCounted = 0;
    mTexture->ReleaseRef();
    mTexture = nullptr;
    return true;
}

// ---- Mappable rasters

MappableRasterGL::MappableRasterGL(GLContext* context, ASimpleTexture* parent, int subResource, void* deviceObject,
                                   EBitmapType type)
    : AMappableRaster(parent, subResource), mContext(context), mBitmapType(type) {
    mDeviceObject = deviceObject;
    if (auto* object = static_cast<GLFrameBufferAttachable*>(mDeviceObject)) object->AddRef();
}

MappableRasterGL::~MappableRasterGL() {
    delete[] mBuffer;
    if (auto* object = static_cast<GLFrameBufferAttachable*>(mDeviceObject)) object->ReleaseRef();
}

bool MappableRasterGL::LevelSize(std::uint32_t& level, std::uint32_t& width, std::uint32_t& height,
                                 std::uint32_t& depth) const {
    auto* object = static_cast<GLFrameBufferAttachable*>(mDeviceObject);
    if (!object || mSubTextureIndex < 0) return false;
    if (object->Kind() == EGLRenderBuffer) {
        level = 0;
        width = object->Width();
        height = object->Height();
        depth = object->Depth();
        return true;
    }
    const std::uint32_t mips = std::max(1u, object->MipCount());
    level = static_cast<std::uint32_t>(mSubTextureIndex) % mips;
    width = std::max(1u, object->Width() >> level);
    height = std::max(1u, object->Height() >> level);
    depth = object->Kind() == EGLTexture3D ? std::max(1u, object->Depth() >> level) : 1u;
    return true;
}

void* MappableRasterGL::Map(EAccessFlags access, int& rowPitch, int& slicePitch) {
    if (mMapAccess != 0) return nullptr;
    mMapAccess = access;
    mFilled = false;
    void* result = MapImpl(access, rowPitch, slicePitch);
    mFilled = result != nullptr;
    return result;
}

void* MappableRasterGL::MapImpl(EAccessFlags access, int& rowPitch, int& slicePitch) {
    if (mParentTexture) {
        const int parentAccess = mParentTexture->Access();
        const int usage = mParentTexture->Usage();
        if (parentAccess == 0 || usage == 32) return nullptr;
        if (usage == 1) {
            if (access != 4) return nullptr;
        } else if (parentAccess == 3) {
            if (access == 4 || access == 5) return nullptr;
        } else if (access != parentAccess) {
            return nullptr;
        }
    }
    auto* object = static_cast<GLFrameBufferAttachable*>(mDeviceObject);
    std::uint32_t level = 0, width = 0, height = 0, depth = 0;
    if (!LevelSize(level, width, height, depth)) return nullptr;
    const _GLRasterFormat format = object->Format();
    const long long b = GLTexture::sysDataSize(format);
    long long row = b * width;
    long long slice = row * height;
    if (GLTexture::IsCompressed(format)) {
        // Whole 4x4 blocks, also for levels below 4x4.
        row = b * ((width + 3) / 4);
        slice = row * ((height + 3) / 4);
    }
    const long long needed = slice * depth;
    if (needed <= 0 || needed > 0x7fffffffLL) return nullptr;
    if (mCapacity < needed) {
        delete[] mBuffer;
        mBuffer = new unsigned char[static_cast<size_t>(needed)];
        mCapacity = needed;
    }
    rowPitch = static_cast<int>(row);
    slicePitch = static_cast<int>(slice);
    if (mBitmapType == eBitmapTexture) {
        auto* texture = dynamic_cast<GLTexture*>(object);
        if (!texture || !texture->getMipLevel(mBuffer, static_cast<std::uint32_t>(mSubTextureIndex))) return nullptr;
        return mBuffer;
    }
    if (mBitmapType != eBitmapTarget && mBitmapType != eBitmapSwapChain) {
        Sys::Error(L"Unknown bitmap type");
        return nullptr;
    }
    GLFrameBufferAttachable* source = object;
    GLRenderBuffer* temporary = nullptr;
    if (object->SampleCount() >= 2) {
        VirtualDeviceGL* device = mContext ? mContext->Device() : nullptr;
        GLFrameBuffer* frame = device ? device->FrameBuffer() : nullptr;
        temporary = new GLRenderBuffer(mContext, format, width, height, 1, true);
        temporary->AddRef();
        if (!frame || !frame->Blit(mContext, object, temporary, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0)) {
            temporary->ReleaseRef();
            return nullptr;
        }
        source = temporary;
    }
    const bool read = GLFrameBuffer::ReadFrameBuffer(mContext, source, mBuffer, temporary ? 0 : mSubTextureIndex, 0);
    if (read && static_cast<long long>(height) * row <= mCapacity) {
        // GL rows start at the bottom; the copy starts at the top: rows are
        // swapped in place, pairwise from both ends.
        unsigned char* const buffer = mBuffer;
        const std::uint32_t rows = height;
        tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, rows / 2, 16),
                          [buffer, rows, row](const tbb::blocked_range<std::uint32_t>& range) {
                              std::vector<unsigned char> swap(static_cast<size_t>(row));
                              for (std::uint32_t j = range.begin(); j != range.end(); ++j) {
                                  unsigned char* top = buffer + static_cast<long long>(j) * row;
                                  unsigned char* bottom = buffer + static_cast<long long>(rows - 1 - j) * row;
                                  std::memcpy(swap.data(), top, static_cast<size_t>(row));
                                  std::memcpy(top, bottom, static_cast<size_t>(row));
                                  std::memcpy(bottom, swap.data(), static_cast<size_t>(row));
                              }
                          });
    }
    if (temporary) temporary->ReleaseRef();
    return read ? mBuffer : nullptr;
}

void MappableRasterGL::UnMap() {
    if (mMapAccess > 1 && mFilled) {
        if (mBitmapType == eBitmapTexture) {
            auto* texture = dynamic_cast<GLTexture*>(static_cast<GLFrameBufferAttachable*>(mDeviceObject));
            std::uint32_t level = 0, width = 0, height = 0, depth = 0;
            if (texture && LevelSize(level, width, height, depth)) {
                texture->updateMipLevel(mBuffer, 0, 0, 0, 0, 0, width, height, depth,
                                        static_cast<std::uint32_t>(mSubTextureIndex));
                if (mParentTexture) mParentTexture->TouchUpdateStamp();
            }
        } else if (mBitmapType != eBitmapTarget && mBitmapType != eBitmapSwapChain) {
            Sys::Error(L"Unknown bitmap type");
        }
    }
    mMapAccess = 0;
    mFilled = false;
}

}  // namespace VRX::Devices
