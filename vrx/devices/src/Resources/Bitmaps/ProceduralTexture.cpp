#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/ParameterValues.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::AutoPtr;
using VRX::Objects::Intern;
using VRX::Objects::KString;
using VRX::Objects::StringBuilder;
using VRX::Objects::UString;

namespace {

ADevMatrix ToDevMatrix(const mat4<float>& m) {
    return ADevMatrix(m.m);
}

mat4<float> ToMat4(const ADevMatrix& m) {
    mat4<float> r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// Bakes write into function trees that materials share (transforms, per-bake
// state): one bake at a time, recursive so a function may bake from inside
// its own preparation.
VRX::Objects::Threads::Mutex& BakeMutex() {
    static auto* mutex = new VRX::Objects::Threads::Mutex;
    return *mutex;
}

// Checks once that every texel of `bytes` bytes (as the device stores the
// format: -1 block-compressed or unknown, 0 not native) can be written: a
// format without a conversion is refused with one report instead of one per
// texel.
bool CanFill(EFormat format, int bytes) {
    if (bytes <= 0 || bytes > 16) {
        VRX::Objects::ObjModel::Error(L"Currently not supported");
        return false;
    }
    char scratch[16];
    vec4<float> probe{0.0f, 0.0f, 0.0f, 0.0f};
    return AFormatConvertor::FloatToFormat(probe, format, scratch, static_cast<unsigned>(bytes));
}

// Runs the rows of one slice or face on the worker threads. The isolation
// keeps the waiting thread from picking up unrelated outer tasks (which
// could start another bake under the bake lock it holds).
void FillRows(const ThreadedFill& fill, int rows) {
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, rows, 1), fill, tbb::auto_partitioner());
    });
}

const wchar_t* KindText(ETextureType type) {
    if (type == VRX::Objects::eTextureCube) return L"cube";
    if (type == VRX::Objects::eTextureVolume) return L"3D";
    return L"2D";
}

void Warn(const wchar_t* start, ETextureType type, const wchar_t* end) {
    KString text(start);
    text = text + KindText(type) + end;
    Sys::Warning(text.Buffer());
}

}  // namespace

void ThreadedFill::operator()(const tbb::blocked_range<int>& rows) const {
    if (!mRowBase) return;
    for (int r = rows.begin(); r != rows.end(); ++r) {
        const float v = vFirst - static_cast<float>(r) * dv;
        char* out = mRowBase + static_cast<long>(r) * mRowPitch;
        for (int c = 0; c < mRowLength; ++c) {
            const float u = uFirst + static_cast<float>(c) * du;
            vec3<float> point{u, v, z};
            if (mFace >= 0) point = TransformToFaceDirection(point);
            vec4<float> colour = mFunction->Evaluate(point);
            AFormatConvertor::FloatToFormat(colour, mFormat, out, static_cast<unsigned>(mBytesPerTexel));
            out += mBytesPerTexel;
        }
    }
}

vec3<float> ThreadedFill::TransformToFaceDirection(const vec3<float>& p) const {
    switch (mFace) {
    case 0:
        return {p.z, p.y, -p.x};
    case 1:
        return {-p.z, p.y, p.x};
    case 2:
        return {p.x, p.z, -p.y};
    case 3:
        return {p.x, -p.z, p.y};
    case 4:
        return p;
    case 5:
        return {-p.x, p.y, -p.z};
    default:
        return p;
    }
}

bool AMappableRaster::Fill(ATextureFunction* function, const vec3<float>& min, const vec3<float>& max) {
    ASimpleTexture* parent = mParentTexture;
    // The function prepares its bake through the parent's device.
    if (!function || !parent || !parent->VirtualDevice() || function->mDimension == ATextureFunction::eCube)
        return false;
    const int width = parent->mWidth, height = parent->mHeight, depth = parent->mDepth;
    if (width < 1 || height < 1 || depth < 1) return false;
    const EFormat format = parent->mFormat;
    const int bytes = DeviceBytesPerTexel(parent->VirtualDevice(), format);
    if (!CanFill(format, bytes)) return false;
    int rowPitch = 0, slicePitch = 0;
    char* data = static_cast<char*>(Map(2, rowPitch, slicePitch));
    // Pitches that cannot hold a row (or a slice) would send writes past
    // the mapped texels.
    const long rowBytes = static_cast<long>(width) * bytes;
    if (!data || rowPitch < rowBytes ||
        (depth > 1 && static_cast<long>(slicePitch) < static_cast<long>(rowPitch) * height)) {
        if (data) UnMap();
        Sys::Warning(L"Unable to map texture for writing in AMappableRaster.Fill().");
        return false;
    }
    ThreadedFill fill;
    fill.mFunction = function;
    fill.du = (max.x - min.x) / static_cast<float>(width);
    fill.dv = (max.y - min.y) / static_cast<float>(height);
    fill.uFirst = min.x + fill.du / 2.0f;
    fill.vFirst = min.y + fill.dv / 2.0f + static_cast<float>(height - 1) * fill.dv;
    fill.mRowLength = width;
    fill.mRowPitch = rowPitch;
    fill.mBytesPerTexel = bytes;
    fill.mFormat = format;
    fill.mFace = -1;
    function->StartEvaluation(vec2<int>{width, height}, *parent->VirtualDevice());
    const float dz = (max.z - min.z) / static_cast<float>(depth);
    for (int k = 0; k < depth; ++k) {
        fill.z = depth == 1 ? (min.z + max.z) / 2.0f : min.z + dz / 2.0f + static_cast<float>(k) * dz;
        fill.mRowBase = data + static_cast<long>(k) * slicePitch;
        FillRows(fill, height);
    }
    function->EndEvaluation();
    UnMap();
    return true;
}

bool AMappableRaster::FillCube(ATextureFunction* function, int face) {
    ASimpleTexture* parent = mParentTexture;
    if (!function || !parent || !parent->VirtualDevice() || face < 0 || face > 5 ||
        function->mDimension != ATextureFunction::eCube)
        return false;
    const int size = parent->mWidth;
    if (size < 1) return false;
    const EFormat format = parent->mFormat;
    const int bytes = DeviceBytesPerTexel(parent->VirtualDevice(), format);
    if (!CanFill(format, bytes)) return false;
    int rowPitch = 0, slicePitch = 0;
    char* data = static_cast<char*>(Map(2, rowPitch, slicePitch));
    if (!data || rowPitch < static_cast<long>(size) * bytes) {
        if (data) UnMap();
        Sys::Warning(L"Unable to map texture for writing in AMappableRaster.FillCube().");
        return false;
    }
    function->StartEvaluation(vec2<int>{size, size}, *parent->VirtualDevice());
    ThreadedFill fill;
    fill.mFunction = function;
    fill.mRowBase = data;
    fill.du = fill.dv = 2.0f / static_cast<float>(size);
    fill.uFirst = fill.du / 2.0f - 1.0f;
    fill.vFirst = static_cast<float>(size - 1) * fill.du + fill.uFirst;
    fill.z = 1.0f;
    fill.mRowLength = size;
    fill.mRowPitch = rowPitch;
    fill.mBytesPerTexel = bytes;
    fill.mFormat = format;
    fill.mFace = face;
    FillRows(fill, size);
    function->EndEvaluation();
    UnMap();
    return true;
}

void RemoveTransform(ATextureFunction* function, const mat4<float>& m) {
    if (!function) return;
    const ADevMatrix inverse = ADevMatrix::Invert(ToDevMatrix(m));
    // Each function of the tree once, depth first in index order.
    struct Walk {
        const ADevMatrix& inverse;
        void operator()(ATextureFunction* f) const {
            f->mTransform = ToMat4(ADevMatrix::Multiply(inverse, ToDevMatrix(f->mTransform)));
            for (int i = 0; i < f->SubTextureCount(); ++i)
                if (ATextureFunction* sub = f->SubTextureFunction(i)) (*this)(sub);
        }
    };
    Walk{inverse}(function);
}

AutoPtr<ASimpleTexture> BuildProceduralTexture(AVirtualDevice& device, const ProceduralTextureData& data,
                                               mat4<float>& textureMatrix) {
    ATextureFunction* f = data.mFunction;
    if (!f) return {};
    VRX::Objects::Threads::Lock bake(BakeMutex());
    int w = data.mSize.x, h = data.mSize.y, d = data.mSize.z;

    // 1. The root's transform moves into the texture matrix.
    const mat4<float> T = f->mTransform;
    RemoveTransform(f, T);

    // 2. The domain, shortened to size / texels-per-unit along each axis.
    vec3<float> min, max;
    data.GetTextureDomain(min, max);
    vec3<float> e{max.x - min.x, max.y - min.y, max.z - min.z};
    if (data.mTexelsPerUnit >= 1) {
        const float n = static_cast<float>(data.mTexelsPerUnit);
        e.x = std::fmin(e.x, static_cast<float>(w) / n);
        e.y = std::fmin(e.y, static_cast<float>(h) / n);
        e.z = std::fmin(e.z, static_cast<float>(d) / n);
        max = {min.x + e.x, min.y + e.y, min.z + e.z};
    }

    // 3. Scales; a flat axis keeps scale 1.
    const auto scaleOf = [](float extent) { return std::fabs(extent) < 0.000001f ? 1.0f : 1.0f / extent; };
    vec3<float> s{scaleOf(e.x), scaleOf(e.y), scaleOf(e.z)};
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) {
        Sys::Warning(L"Invalid scale factor");
        s = {1.0f, 1.0f, 1.0f};
    }

    // 4. D maps the domain onto the texture: (p - min) * s.
    mat4<float> D = mat4<float>::Identity();
    D(0, 0) = s.x;
    D(1, 1) = s.y;
    D(2, 2) = s.z;
    D(3, 0) = -min.x * s.x;
    D(3, 1) = -min.y * s.y;
    D(3, 2) = -min.z * s.z;
    if (!data.mTransformApplied) D = ToMat4(ADevMatrix::Multiply(ToDevMatrix(T), ToDevMatrix(D)));
    textureMatrix = ToMat4(ADevMatrix::Multiply(ToDevMatrix(textureMatrix), ToDevMatrix(D)));

    // 5. The texture type.
    ETextureType type = VRX::Objects::eTexture2D;
    if (f->mDimension == ATextureFunction::eCube)
        type = VRX::Objects::eTextureCube;
    else if (f->mDimension == ATextureFunction::eVolume && d > 1 && e.z != 0.0f)
        type = VRX::Objects::eTextureVolume;

    // 6. A format the device provides for the texture type.
    const int usage = 0x1000 | (type == VRX::Objects::eTextureCube     ? eUsageTextureCube
                                : type == VRX::Objects::eTextureVolume ? eUsageTextureVolume
                                                                       : eUsageTexture2D);
    const EFormat format = device.Caps().GetCompatibleFormat(data.mFormat, static_cast<ERasterUsage>(usage), 1, 0);
    if (format == VRX::Objects::EFORMAT_UNKNOWN) {
        Warn(L"Unable to find a raster format to generate a ", type, L" procedural texture.");
        return {};
    }

    // 7, 8. The texture's description.
    if (type != VRX::Objects::eTextureVolume) d = 1;
    if (type == VRX::Objects::eTextureCube) h = w;
    TextureAttribute attributes;
    attributes.mWidth = w;
    attributes.mHeight = h;
    attributes.mDepth = d;
    attributes.mFormat = format;
    attributes.mMipLevels = data.mMipLevels;
    attributes.mArraySlices = 1;
    attributes.mUsage = data.mUsage;
    attributes.mAccess = data.mReadable ? 3 : 2;
    attributes.mTextureType = type;

    // 9. The key: the tree's own key, the format, the size and the domain.
    StringBuilder key;
    key.SetCapacity(256);
    const bool keyed = f->CreateKey(key);
    if (keyed) {
        key.Add(L"_");
        key.Add(AFormatConvertor::FormatsTable(format)->name->Text());
        key.Add(L"_{");
        key.Add(w);
        key.Add(L",");
        key.Add(h);
        key.Add(L"}_");
        key.Add(min);
        key.Add(L"_");
        key.Add(max);
    }

    // 10, 11. A cached bake is answered as it is; otherwise a new texture.
    TextureCache* cache = TextureCacheOf(&device);
    AutoPtr<ASimpleTexture> texture;
    int code = eTextureCacheNoDevice;
    if (cache && keyed) {
        KString name(key.Text());
        if (cache->Acquire(name, attributes, nullptr, 1, texture, nullptr, nullptr, eTextureCacheLookUpOnly) ==
                eTextureCacheOK &&
            texture)
            return texture;
        code = cache->Acquire(name, attributes, nullptr, 1, texture, nullptr, nullptr, eTextureCacheLoad);
    } else if (cache) {
        code = cache->Acquire(attributes, nullptr, 1, texture, nullptr, nullptr);
    }
    if (code != eTextureCacheOK || !texture) {
        Warn(L"Unable to acquire texture resource to generate a ", type, L" procedural texture.");
        return {};
    }

    // 12. The fill; a sub-image that cannot be opened or filled gives the bake up.
    const int faces = type == VRX::Objects::eTextureCube ? 6 : 1;
    for (int face = 0; face < faces; ++face) {
        AMappableRaster* raster = texture->SubTexture(texture->MipLevels() * face);
        if (!raster) {
            VRX::Objects::ObjModel::Error(L"Unable to get raster to fill a procedural texture.");
            if (keyed && cache) cache->RemoveByName(texture->Name(), &device);
            return {};
        }
        const bool filled = type == VRX::Objects::eTextureCube ? raster->FillCube(f, face) : raster->Fill(f, min, max);
        if (type == VRX::Objects::eTextureCube) device.FinishCommands(2);
        raster->Delete();
        if (!filled) {
            if (keyed && cache) cache->RemoveByName(texture->Name(), &device);
            return {};
        }
    }

    // 13. The mip chain.
    if (data.mMipLevels != 1) texture->GenerateMipLevels();
    return texture;
}

}  // namespace VRX::Devices

namespace VRX::Devices {

void BuildProceduralTexture(AVirtualDevice& device, TextureInstance* instance, IRenderGeom* geometry,
                            const EffectInstance* effect, const vec3<int>& size) {
    if (!instance) return;
    auto* data = dynamic_cast<ProceduralTextureData*>(
        instance->GetAttachmentIDeleteData(ProceduralTextureData::InterfaceID()));
    if (!data) return;
    if (size.x > 0 && size.y > 0 && size.z != 0) data->mSize = size;
    if (geometry) geometry->GetTextureDomain(data->mDomainMin, data->mDomainMax);
    mat4<float> matrix = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> texture = BuildProceduralTexture(device, *data, matrix);
    instance->TheTexture(texture.Get());
    if (auto* dependency = dynamic_cast<ParameterDependencyInfo*>(
            instance->GetAttachmentIDeleteData(ParameterDependencyInfo::InterfaceID()))) {
        instance->Transform(matrix);
        if (ParameterValues* values = effect ? effect->Values() : nullptr)
            values->AsMatrix(dependency->mParameterIndex, matrix);
        instance->RemoveAttachment(ProceduralTextureData::InterfaceID());
    }
}

}  // namespace VRX::Devices
