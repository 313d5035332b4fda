#include "vrx/devices/caps/DeviceCaps.h"

#include <cmath>

namespace VRX::Devices {

using namespace VRX::Objects;

FeatureDesc ADeviceCaps::mMinimalFeatureTable[9];

namespace {

// The two comparisons of descriptions walk the same fields: "meets" asks
// numbers to be at least the other's and capabilities to be present when the
// other has them (limitations absent when the other lacks them); "equals"
// asks every compared field to be equal.
struct Meets {
    template <class N>
    static bool Number(N mine, N other) {
        return mine >= other;
    }
    static bool Has(bool mine, bool other) { return mine || !other; }
    static bool Limited(bool mine, bool other) { return !mine || other; }
    template <class D>
    static bool Part(const D& mine, const D& other) {
        return mine >= other;
    }
};

struct Equals {
    template <class N>
    static bool Number(N mine, N other) {
        return mine == other;
    }
    static bool Has(bool mine, bool other) { return mine == other; }
    static bool Limited(bool mine, bool other) { return mine == other; }
    template <class D>
    static bool Part(const D& mine, const D& other) {
        return mine == other;
    }
};

template <class C>
bool CompareShader(const ShaderDesc& a, const ShaderDesc& b) {
    return C::Number(a.Version, b.Version) && C::Number(a.ConstSlots, b.ConstSlots) &&
           C::Number(a.ConstsPerSlot, b.ConstsPerSlot) && C::Number(a.Instructions, b.Instructions) &&
           C::Number(a.Textures, b.Textures);
}

template <class C>
bool CompareTex(const TexDesc& a, const TexDesc& b) {
    return C::Number(a.MaxWidth, b.MaxWidth) && C::Number(a.MaxHeight, b.MaxHeight) &&
           C::Number(a.MaxDepth, b.MaxDepth) && C::Has(a.NonPowOfTwoSize, b.NonPowOfTwoSize);
}

template <class C>
bool CompareFloat(const FPFormatDesc& a, const FPFormatDesc& b) {
    return C::Has(a.Texture2D, b.Texture2D) && C::Has(a.TextureCube, b.TextureCube) &&
           C::Has(a.TextureVolume, b.TextureVolume) && C::Has(a.RenderTarget, b.RenderTarget);
}

// Stages 0 and 4 to 8, texture resources and multi-draw take no part.
template <class C>
bool CompareFeatures(const FeatureDesc& a, const FeatureDesc& b) {
    for (int s = 1; s <= 3; ++s)
        if (!C::Part(a.Shaders[s], b.Shaders[s])) return false;
    for (int f = 0; f < FeatureDesc::kFloatFormats; ++f)
        if (!C::Part(a.FloatFormats[f], b.FloatFormats[f])) return false;
    return C::Number(a.MaxVertexIndex, b.MaxVertexIndex) && C::Number(a.MaxPrimitives, b.MaxPrimitives) &&
           C::Number(a.MaxStreams, b.MaxStreams) && C::Number(a.MaxTexcoords, b.MaxTexcoords) &&
           C::Number(a.MaxClipPlanes, b.MaxClipPlanes) && C::Part(a.Tex2D, b.Tex2D) &&
           C::Part(a.TexCube, b.TexCube) && C::Part(a.TexVolume, b.TexVolume) &&
           C::Number(a.MaxTargets, b.MaxTargets) && C::Number(a.MaxUAVs, b.MaxUAVs) &&
           C::Has(a.TargetsDifferentFormats, b.TargetsDifferentFormats) &&
           C::Number(a.MaxMultiSampleCount, b.MaxMultiSampleCount) &&
           C::Number(a.MaxAnisotropy, b.MaxAnisotropy) && C::Number(a.TextureLimit, b.TextureLimit) &&
           C::Limited(a.ShortIndex, b.ShortIndex) && C::Has(a.VertexShader3 != 0, b.VertexShader3 != 0) &&
           C::Has(a.OcclusionTesting, b.OcclusionTesting) && C::Has(a.Level4, b.Level4);
}

}  // namespace

bool ShaderDesc::operator>=(const ShaderDesc& o) const {
    return CompareShader<Meets>(*this, o);
}
bool ShaderDesc::operator==(const ShaderDesc& o) const {
    return CompareShader<Equals>(*this, o);
}
bool TexDesc::operator>=(const TexDesc& o) const {
    return CompareTex<Meets>(*this, o);
}
bool TexDesc::operator==(const TexDesc& o) const {
    return CompareTex<Equals>(*this, o);
}
bool FPFormatDesc::operator>=(const FPFormatDesc& o) const {
    return CompareFloat<Meets>(*this, o);
}
bool FPFormatDesc::operator==(const FPFormatDesc& o) const {
    return CompareFloat<Equals>(*this, o);
}
bool FeatureDesc::operator>=(const FeatureDesc& o) const {
    return CompareFeatures<Meets>(*this, o);
}
bool FeatureDesc::operator==(const FeatureDesc& o) const {
    return CompareFeatures<Equals>(*this, o);
}

void ADeviceCaps::FillMinimalFeatureTable() {
    struct Column {
        float vsVersion;
        int vsSlots, vsConsts, vsInstr, vsTex, vsRes;
        bool gsAsVertex;
        float psVersion;
        int psSlots, psConsts, psInstr, psTex, psRes;
        bool shortIndex;
        int maxIndex, maxPrims, streams, texcoords, clipPlanes;
        int tex2D, tex2DDepth, cube, volume;
        bool npot;
        char fp32, fp128, fp64;  // 0 none, 1 T, 2 TCVR
        int targets, uavs;
        bool differentFormats;
        int msaa, vs3, aniso, texLimit;
        bool occlusion, level4;
    };
    static const Column columns[8] = {
        {0.0f, 0,    0, 0,    0,   0,     false, 2.0f, 1, 32, 96, 8,     8, true, 65534, 65535, 8,     8,
         0,    2048, 1, 2048, 256, false, 0,     0,    0, 1,  0,  false, 1, 0,    1,     0,     false, false},
        {2.0f, 1, 256,  256, 0,     0, false, 2.0f, 1, 32, 96,    8, 8, true, 65534, 65535, 8,    8, 0,
         2048, 1, 2048, 256, false, 0, 1,     1,    1, 0,  false, 1, 0, 8,    2048,  true,  false},
        {3.0f, 1,     256,     512,     4,  4,     false, 3.0f, 1,  224,  512,  16,
         16,   false, 1048575, 1048575, 16, 8,     6,     4096, 1,  4096, 256,  false,
         0,    1,     2,       4,       0,  false, 1,     1,    16, 4096, true, false},
        {3.0f, 1, 256,  512, 4,    4, false, 3.0f, 1, 224, 4096,  16, 16, false, 1048575, 1048575, 16,   8, 6,
         4096, 1, 4096, 256, true, 0, 1,     2,    4, 0,   false, 1,  1,  16,    4096,    true,    false},
        {4.0f, 12,    4096,     16384,    16, 16,   true, 4.0f, 12,  4096, 16384, 16,
         16,   false, 33554432, 11184810, 16, 8,    6,    8192, 512, 8192, 2048,  true,
         2,    2,     2,        8,        0,  true, 1,    1,    16,  8192, true,  true},
        {4.01f, 14,    4096,     65535,    16, 128,  true, 4.01f, 14,  4096, 65535, 16,
         128,   false, 33554432, 11184810, 16, 16,   8,    8192,  512, 8192, 2048,  true,
         2,     2,     2,        8,        0,  true, 8,    1,     16,  8192, true,  true},
        {4.1f, 14,    4096,     65535,    16, 128,  true, 4.1f, 14,  4096, 65535, 16,
         128,  false, 33554432, 11184810, 32, 32,   8,    8192, 512, 8192, 2048,  true,
         2,    2,     2,        8,        0,  true, 8,    1,    16,  8192, true,  true},
        {5.0f, 14,    4096,     65535,    16, 128,  true, 5.0f,  14,   4096,  65535, 16,
         128,  false, 33554432, 11184810, 32, 32,   8,    16384, 2048, 16384, 2048,  true,
         2,    2,     2,        8,        8,  true, 8,    1,     16,   16384, true,  true},
    };
    mMinimalFeatureTable[0] = FeatureDesc();
    for (int i = 0; i < 8; ++i) {
        const Column& c = columns[i];
        FeatureDesc d;
        d.Shaders[eVertexShader] =
            ShaderDesc{c.vsVersion, c.vsSlots, c.vsConsts, c.vsInstr, c.vsTex, c.vsRes};
        if (c.gsAsVertex) d.Shaders[eGeometryShader] = d.Shaders[eVertexShader];
        d.Shaders[ePixelShader] = ShaderDesc{c.psVersion, c.psSlots, c.psConsts, c.psInstr, c.psTex, c.psRes};
        if (i == 7)
            for (int s = 4; s <= 6; ++s) d.Shaders[s] = d.Shaders[eVertexShader];
        d.ShortIndex = c.shortIndex;
        d.MaxVertexIndex = c.maxIndex;
        d.MaxPrimitives = c.maxPrims;
        d.MaxStreams = c.streams;
        d.MaxTexcoords = c.texcoords;
        d.MaxClipPlanes = c.clipPlanes;
        d.Tex2D = TexDesc{c.tex2D, c.tex2D, c.tex2DDepth, c.npot};
        d.TexCube = TexDesc{c.cube, c.cube, 1, c.npot};
        d.TexVolume = TexDesc{c.volume, c.volume, c.volume, c.npot};
        const FPFormatDesc none{}, t{true, false, false, false}, all{true, true, true, true};
        auto pick = [&](char code) { return code == 0 ? none : code == 1 ? t : all; };
        // Order: R32, R32G32, R32G32B32A32, R16, R16G16, R16G16B16A16.
        d.FloatFormats[0] = pick(c.fp32);
        d.FloatFormats[1] = pick(c.fp32);
        d.FloatFormats[2] = pick(c.fp128);
        d.FloatFormats[3] = pick(c.fp32);
        d.FloatFormats[4] = pick(c.fp32);
        d.FloatFormats[5] = pick(c.fp64);
        d.MaxTargets = c.targets;
        d.MaxUAVs = c.uavs;
        d.TargetsDifferentFormats = c.differentFormats;
        d.MaxMultiSampleCount = c.msaa;
        d.VertexShader3 = c.vs3;
        d.MaxAnisotropy = c.aniso;
        d.TextureLimit = c.texLimit;
        d.OcclusionTesting = c.occlusion;
        d.Level4 = c.level4;
        mMinimalFeatureTable[i + 1] = d;
    }
}

ADeviceCaps::ADeviceCaps()
    : mFormatMemo(new _HashMap<MemoEntry, unsigned int>(41)), mMaxBufferSize(LargeDeviceBufferSize) {
    static const bool filled = (FillMinimalFeatureTable(), true);
    (void)filled;
}

ADeviceCaps::~ADeviceCaps() {
    delete mFormatMemo;
}

int ADeviceCaps::FeatureLevelToIndex(EFeatureLevel level) {
    switch (level) {
        case eFeatureLevel2_0:
            return 1;
        case eFeatureLevel2_1:
            return 2;
        case eFeatureLevel3_0:
            return 3;
        case eFeatureLevel3_1:
            return 4;
        case eFeatureLevel4_0:
            return 5;
        case eFeatureLevel4_1:
            return 6;
        case eFeatureLevel4_5:
            return 7;
        case eFeatureLevel5_0:
            return 8;
        default:
            return 0;
    }
}

EFeatureLevel ADeviceCaps::IndexToFeatureLevel(int index) {
    static const EFeatureLevel levels[9] = {eFeatureLevelNull, eFeatureLevel2_0, eFeatureLevel2_1,
                                            eFeatureLevel3_0,  eFeatureLevel3_1, eFeatureLevel4_0,
                                            eFeatureLevel4_1,  eFeatureLevel4_5, eFeatureLevel5_0};
    if (index < 0 || index > 8) return eFeatureLevelNull;
    return levels[index];
}

EFormat ADeviceCaps::BestFormat(int count, const EFormat* formats, ERasterUsage usage, int samples,
                                int quality) const {
    auto* self = const_cast<ADeviceCaps*>(this);
    for (int i = 0; formats && i < count; ++i)
        if (self->SupportsFormat(formats[i], usage) &&
            self->SupportsMSAAFormat(formats[i], usage, samples, quality))
            return formats[i];
    return EFORMAT_UNKNOWN;
}

void ADeviceCaps::SetFloatFeatures() {
    static const ERasterUsage usages[4] = {eUsageTexture2D, eUsageTextureCube, eUsageTextureVolume,
                                           eUsageRenderTarget};
    for (int f = 0; f < FeatureDesc::kFloatFormats; ++f) {
        bool flags[4];
        for (int u = 0; u < 4; ++u) flags[u] = SupportsFormat(kFloatFormats[f], usages[u]);
        mFeatures.FloatFormats[f] = FPFormatDesc{flags[0], flags[1], flags[2], flags[3]};
    }
}

void ADeviceCaps::CheckFeatureLevel() {
    mFeatureLevel = eFeatureLevelNull;
    for (int index = 1; index <= 8; ++index) {
        if (!(mFeatures >= mMinimalFeatureTable[index])) break;
        mFeatureLevel = IndexToFeatureLevel(index);
    }
}

int ADeviceCaps::MemoSize() const {
    Threads::Lock lock(mMemoMutex);
    return mFormatMemo->Count();
}

EFormat ADeviceCaps::GetCompatibleFormat(EFormat format, ERasterUsage usage, int samples, int quality) const {
    if (format < 1 || format > 79 || samples < 0 || samples > 16 || quality < 0) return EFORMAT_UNKNOWN;
    Threads::Lock lock(mMemoMutex);
    const unsigned int key =
        (static_cast<unsigned int>(format) << 21) | (static_cast<unsigned int>(usage) << 11) |
        (static_cast<unsigned int>(samples - 1) << 6) | static_cast<unsigned int>(quality);
    const auto& bin = mFormatMemo->BinAt(mFormatMemo->BinOf(key));
    for (int i = 0; i < bin.Count(); ++i) {
        const FormatQuery& q = bin[i].mValue.mQuery;
        if (q.mFormat == format && q.mUsage == usage && q.mSamples == samples && q.mQuality == quality)
            return bin[i].mValue.mAnswer;
    }
    const EFormat answer = SearchCompatibleFormat(format, usage, samples, quality);
    MemoEntry entry;
    entry.mQuery = FormatQuery{format, usage, samples, quality};
    entry.mAnswer = answer;
    mFormatMemo->Add(key, entry);
    return answer;
}

EFormat ADeviceCaps::SearchCompatibleFormat(EFormat format, ERasterUsage usage, int samples,
                                            int quality) const {
    auto* self = const_cast<ADeviceCaps*>(this);
    const bool depth = AFormatConvertor::IsDepthFormat(format);
    if (depth && usage == eUsageTexture2D) return EFORMAT_UNKNOWN;
    if (self->SupportsFormat(format, usage) && self->SupportsMSAAFormat(format, usage, samples, quality))
        return format;
    if ((format >= 4 && format <= 17) || (format >= 73 && format <= 78)) return EFORMAT_UNKNOWN;

    const FormatInfo* r = AFormatConvertor::FormatsTable(format);
    int exact = -1, exactWidth = 0;
    int approx = -1, bestScore = -64;
    int bestShort[3] = {0, 0, 0};
    for (int c = 0; c < AFormatConvertor::kFormatCount; ++c) {
        if (AFormatConvertor::IsDepthFormat(c) != depth) continue;
        const FormatInfo* f = AFormatConvertor::FormatsTable(c);
        if (f->kind != r->kind || f->bitsPerPixel < r->bitsPerPixel) continue;
        const EFormat candidate = static_cast<EFormat>(c);
        if (!self->SupportsFormat(candidate, usage) ||
            !self->SupportsMSAAFormat(candidate, usage, samples, quality))
            continue;
        int shortfall[4], score = 0, width = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const int d = static_cast<int>(f->bits[ch]) - static_cast<int>(r->bits[ch]);
            shortfall[ch] = d < 0 ? d : 0;
            score += shortfall[ch];
            width += f->bits[ch];
        }
        if (score == 0) {
            if (exact < 0 || width < exactWidth) {
                exact = c;
                exactWidth = width;
            }
            continue;
        }
        bool better = score > bestScore;
        if (!better && score == bestScore && approx >= 0) {
            for (int ch = 0; ch < 3; ++ch) {
                if (shortfall[ch] > bestShort[ch]) {
                    better = true;
                    break;
                }
                if (shortfall[ch] < bestShort[ch]) break;
            }
        }
        if (better) {
            approx = c;
            bestScore = score;
            for (int ch = 0; ch < 3; ++ch) bestShort[ch] = shortfall[ch];
        }
    }
    if (exact >= 0) return static_cast<EFormat>(exact);
    if (approx >= 0) return static_cast<EFormat>(approx);
    return EFORMAT_UNKNOWN;
}

}  // namespace VRX::Devices
