// Image resampling and the image handler's helpers: the resampler chosen for
// sizes and filters, the fixed-point and float paths, Mitchell taps with
// mirrored edges, refusals that leave the target untouched, rectangle copies,
// re-orientation, premultiplied alpha, alpha kinds, averages in linear light
// and the buffer conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/Utilities/ImageHandlerHelper.h"

namespace devtest {
namespace {

constexpr unsigned char kGuard = 0xA5;

// A target buffer with guard bytes after every row's used part and after the image.
struct Target {
    Target(int w, int h, int pixelBytes, int pad = 3)
        : width(w), height(h), pitch(w * pixelBytes + pad), bytes(static_cast<size_t>(pitch * h + 16), kGuard) {}
    void* data() { return bytes.data(); }
    unsigned char at(int x, int y, int pixelBytes, int c = 0) const {
        return bytes[static_cast<size_t>(y * pitch + x * pixelBytes + c)];
    }
    bool GuardsIntact(int pixelBytes) const {
        for (int y = 0; y < height; ++y)
            for (int i = width * pixelBytes; i < pitch; ++i)
                if (bytes[static_cast<size_t>(y * pitch + i)] != kGuard) return false;
        for (size_t i = static_cast<size_t>(pitch * height); i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
    bool Untouched() const {
        for (unsigned char b : bytes)
            if (b != kGuard) return false;
        return true;
    }
    int width, height, pitch;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> Constant(int w, int h, int pixelBytes, unsigned char value) {
    return std::vector<unsigned char>(static_cast<size_t>(w * h * pixelBytes), value);
}

TEST(ImageResampling, ResampleImageChoosesByRatioSourceSizeAndFilter) {
    RecordingErrors errors;
    ImageHandlerHelper helper;
    struct Case {
        int sw, sh, tw, th;
        EImageFilterType filter;
        int expected;  // of a constant 200 RGBA8 image; -1: the Mitchell filter's own output
    };
    const Case cases[] = {
        {3, 40, 20, 20, eImageFilterBilinear, 200},     // source below 4: scale
        {200, 200, 100, 100, eImageFilterBilinear, 200},  // ratio within (0.38, 1.5): scale
        {200, 200, 50, 50, eImageFilterBilinear, 198},    // bilinear, 8-bit weights
        {30, 30, 10, 10, eImageFilterBilinear, 200},      // source below the minimum: scale
        {200, 200, 50, 50, eImageFilterMitchell, -1},
        {40, 40, 120, 110, eImageFilterBilinear, 198},    // target at least 100 x 100
        {200, 200, 50, 50, eImageFilterNearest, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.tw) + "x" +
                     std::to_string(c.th) + " filter " + std::to_string(c.filter));
        const auto source = Constant(c.sw, c.sh, 4, 200);
        Target target(c.tw, c.th, 4);
        void* out = target.data();
        ASSERT_TRUE(helper.ResampleImage(source.data(), {c.sw, c.sh}, c.sw * 4, EFORMAT_R8G8B8A8_UNORM, c.filter, out,
                                         {c.tw, c.th}, target.pitch));
        EXPECT_TRUE(target.GuardsIntact(4));
        if (c.expected >= 0) {
            EXPECT_EQ(target.at(c.tw / 2, c.th / 2, 4, 1), c.expected);
        } else {
            Target direct(c.tw, c.th, 4);
            void* d = direct.data();
            MitchellResampler mitchell;
            ASSERT_TRUE(mitchell.Resampling(source.data(), {c.sw, c.sh}, c.sw * 4, 4, eChannelUInt8, d, {c.tw, c.th},
                                            direct.pitch));
            EXPECT_EQ(target.bytes, direct.bytes);
        }
    }
    // Equal sizes: nothing to do, the caller keeps the source.
    const auto source = Constant(8, 8, 4, 9);
    Target same(8, 8, 4);
    void* out = same.data();
    EXPECT_FALSE(helper.ResampleImage(source.data(), {8, 8}, 32, EFORMAT_R8G8B8A8_UNORM, eImageFilterBilinear, out,
                                      {8, 8}, same.pitch));
    EXPECT_TRUE(same.Untouched());
    EXPECT_TRUE(errors.messages.empty());
}

TEST(ImageResampling, EightBitBilinearTurnsWhiteInto253) {
    const auto source = Constant(10, 10, 1, 255);
    Target target(7, 7, 1);
    void* out = target.data();
    BILINEARResampler bilinear;
    ASSERT_TRUE(bilinear.Resampling(source.data(), {10, 10}, 10, 1, eChannelUInt8, out, {7, 7}, target.pitch));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(target.at(x, y, 1), 253);
}

TEST(ImageResampling, NearestNeighbourColumnsOfATwoPixelTarget) {
    // 8-bit: column 0 and, through the clamp, the last; float: 0 and width / 2.
    std::vector<unsigned char> bytes(9);
    for (int x = 0; x < 9; ++x) bytes[static_cast<size_t>(x)] = static_cast<unsigned char>(x * 10);
    Target t8(2, 1, 1);
    void* out = t8.data();
    NearestNeighborResampler nearest;
    ASSERT_TRUE(nearest.Resampling(bytes.data(), {9, 1}, 9, 1, eChannelUInt8, out, {2, 1}, t8.pitch));
    EXPECT_EQ(t8.at(0, 0, 1), 0);
    EXPECT_EQ(t8.at(1, 0, 1), 80);
    std::vector<float> floats(9);
    for (int x = 0; x < 9; ++x) floats[static_cast<size_t>(x)] = static_cast<float>(x);
    std::vector<float> result(2, -1);
    void* f = result.data();
    ASSERT_TRUE(nearest.Resampling(floats.data(), {9, 1}, 36, 4, eChannelFloat32, f, {2, 1}, 8));
    EXPECT_EQ(result[0], 0.0f);
    EXPECT_EQ(result[1], 4.0f);
}

TEST(ImageResampling, FixedPointProductsOfWideSourcesDoNotOverflow) {
    const int sw = 70000;
    std::vector<unsigned char> bytes(static_cast<size_t>(sw) * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < sw; ++x) bytes[static_cast<size_t>(y * sw + x)] = static_cast<unsigned char>(x % 251);
    Target target(3, 2, 1);
    void* out = target.data();
    NearestNeighborResampler nearest;
    ASSERT_TRUE(nearest.Resampling(bytes.data(), {sw, 4}, sw, 1, eChannelUInt8, out, {3, 2}, target.pitch));
    EXPECT_EQ(target.at(1, 0, 1), 35000 % 251);
    EXPECT_EQ(target.at(2, 0, 1), (sw - 1) % 251);
    BILINEARResampler bilinear;
    ASSERT_TRUE(bilinear.Resampling(bytes.data(), {sw, 4}, sw, 1, eChannelUInt8, out, {3, 2}, target.pitch));
    EXPECT_EQ(target.at(2, 1, 1), ((sw - 1) % 251) * 255 * 255 >> 16);
    EXPECT_TRUE(target.GuardsIntact(1));
}

TEST(ImageResampling, MitchellTapsMirrorTheEdgesAndFollowTheSupport) {
    ContributerList* lists = nullptr;
    Contributer* taps = nullptr;
    // Enlarging 2 to 4: support 2; at the left edge pixel 1 stands in for -1.
    MitchellResampler::ResampleContributers(2, 4, lists, taps);
    ASSERT_EQ(lists[0].mCount, 3);
    EXPECT_EQ(lists[0].mContributers[0].mPixel, 1);
    EXPECT_NEAR(lists[0].mContributers[0].mWeight, MitchellResampler::Filter(1), 1e-6);
    EXPECT_EQ(lists[0].mContributers[1].mPixel, 0);
    EXPECT_NEAR(lists[0].mContributers[1].mWeight, 16.0 / 18.0, 1e-6);
    delete[] lists;
    delete[] taps;
    // A one-pixel source: support 1, every tap on pixel 0.
    MitchellResampler::ResampleContributers(1, 3, lists, taps);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(lists[i].mCount, 2);
        for (int k = 0; k < lists[i].mCount; ++k) EXPECT_EQ(lists[i].mContributers[k].mPixel, 0);
    }
    delete[] lists;
    delete[] taps;
    // Shrinking 10 to 5: four source pixels on each side of the centre, and
    // the right edge repeats the last pixel for the first one past the end.
    MitchellResampler::ResampleContributers(10, 5, lists, taps);
    ASSERT_EQ(lists[2].mCount, 7);
    EXPECT_EQ(lists[2].mContributers[0].mPixel, 1);
    EXPECT_EQ(lists[2].mContributers[6].mPixel, 7);
    bool mirroredEnd = false;
    for (int k = 0; k < lists[4].mCount; ++k) mirroredEnd |= lists[4].mContributers[k].mPixel == 9;
    EXPECT_TRUE(mirroredEnd);
    float sum = 0;
    for (int k = 0; k < lists[2].mCount; ++k) sum += lists[2].mContributers[k].mWeight;
    EXPECT_NEAR(sum, 1.0f, 0.05f);  // not normalised, close to 1 inside the image
    delete[] lists;
    delete[] taps;
    EXPECT_DOUBLE_EQ(MitchellResampler::Filter(2.0), 0.0);
    EXPECT_DOUBLE_EQ(MitchellResampler::Filter(-0.0), 16.0 / 18.0);
}

TEST(ImageResampling, FloatMitchellKeepsPlainSums) {
    std::vector<float> source(64 * 64 * 4, 0.5f);
    std::vector<float> target(16 * 16 * 4, -1.0f);
    void* out = target.data();
    ImageHandlerHelper helper;
    ASSERT_TRUE(helper.ResampleImage(source.data(), {64, 64}, 64 * 16, EFORMAT_R32G32B32A32_FLOAT,
                                     eImageFilterMitchell, out, {16, 16}, 16 * 16));
    for (float v : target) EXPECT_NEAR(v, 0.5f, 0.02f);
}

TEST(ImageResampling, BadInputLeavesTheTargetUntouched) {
    RecordingErrors errors;
    const auto source = Constant(16, 16, 4, 1);
    struct Case {
        const char* what;
        const void* source;
        vec2<int> sourceSize, targetSize;
        int sourcePitch, targetPitch;
        bool nullTarget;
    };
    const Case cases[] = {
        {"null source", nullptr, {16, 16}, {5, 5}, 64, 20, false},
        {"null target", source.data(), {16, 16}, {5, 5}, 64, 20, true},
        {"zero source width", source.data(), {0, 16}, {5, 5}, 64, 20, false},
        {"negative target height", source.data(), {16, 16}, {5, -5}, 64, 20, false},
        {"short source pitch", source.data(), {16, 16}, {5, 5}, 63, 20, false},
        {"short target pitch", source.data(), {16, 16}, {5, 5}, 64, 19, false},
    };
    IImageResampler* resamplers[] = {new ScaleResampler, new NearestNeighborResampler, new BILINEARResampler,
                                     new MitchellResampler};
    ImageHandlerHelper helper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target target(5, 5, 4, 0);
        void* out = c.nullTarget ? nullptr : target.data();
        for (IImageResampler* r : resamplers)
            EXPECT_FALSE(r->Resampling(c.source, c.sourceSize, c.sourcePitch, 4, eChannelUInt8, out, c.targetSize,
                                       c.targetPitch));
        for (EImageFilterType f : {eImageFilterNearest, eImageFilterMitchell, eImageFilterBilinear})
            EXPECT_FALSE(helper.ResampleImage(c.source, c.sourceSize, c.sourcePitch, EFORMAT_R8G8B8A8_UNORM, f, out,
                                              c.targetSize, c.targetPitch));
        EXPECT_TRUE(target.Untouched());
    }
    // A 16-bit image is not resampled.
    Target target(5, 5, 8);
    void* out = target.data();
    EXPECT_FALSE(resamplers[3]->Resampling(source.data(), {8, 16}, 64, 8, eChannelUInt16, out, {5, 5}, target.pitch));
    EXPECT_FALSE(helper.ResampleImage(source.data(), {8, 16}, 64, EFORMAT_R16G16B16A16_UNORM, eImageFilterMitchell,
                                      out, {5, 5}, target.pitch));
    EXPECT_TRUE(target.Untouched());
    EXPECT_EQ(errors.Count(L"Currently not supported"), 2);
    for (IImageResampler* r : resamplers) delete r;
}

// Every format, 1 x N and odd pitches: channel types 1 and 8 resample and
// stay inside the target; others are refused untouched.
TEST(ImageResampling, EveryFormatAndNarrowImagesStayInsideTheTarget) {
    RecordingErrors errors;
    ImageHandlerHelper helper;
    for (int f = 0; f < 80; ++f) {
        const auto format = static_cast<EFormat>(f);
        const int pixelBytes = AFormatConvertor::IsBlockCompressed(f) ? 0 : AFormatConvertor::BitsPerPixel(f) / 8;
        const EImageChannelDataType type = GetImageChannelDataType(format);
        const bool works = pixelBytes > 0 && (type == eChannelUInt8 || type == eChannelFloat32);
        for (vec2<int> sizes : {vec2<int>{1, 9}, vec2<int>{37, 29}}) {
            SCOPED_TRACE("format " + std::to_string(f) + " width " + std::to_string(sizes.x));
            const int bytesPer = pixelBytes > 0 ? pixelBytes : 16;
            const int sourcePitch = sizes.x * bytesPer + 5;
            std::vector<unsigned char> source(static_cast<size_t>(sourcePitch * sizes.y));
            for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 29);
            Target target(3, 7, bytesPer, 1);
            void* out = target.data();
            for (EImageFilterType filter : {eImageFilterNearest, eImageFilterMitchell, eImageFilterBilinear}) {
                EXPECT_EQ(helper.ResampleImage(source.data(), sizes, sourcePitch, format, filter, out, {3, 7},
                                               target.pitch),
                          works);
                EXPECT_TRUE(target.GuardsIntact(bytesPer));
            }
        }
    }
}

TEST(ImageHelpers, PastCopiesRectanglesInsideBothImagesOnly) {
    RecordingErrors errors;
    ImageHandlerHelper helper;
    std::vector<unsigned char> source(6 * 5 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i);
    struct Case {
        int sx, sy, w, h, tx, ty;
        bool ok;
    };
    const Case cases[] = {
        {1, 1, 3, 2, 0, 0, true}, {0, 0, 6, 5, 2, 1, false}, {4, 0, 3, 1, 0, 0, false},
        {0, 0, 2, 2, 3, 3, true}, {0, 0, 2, 2, 4, 0, false}, {-1, 0, 2, 2, 0, 0, false},
        {0, 0, -2, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        Target target(5, 5, 4);
        void* out = target.data();
        EXPECT_EQ(helper.Past(source.data(), EFORMAT_R8G8B8A8_UNORM, {6, 5}, 24, c.sx, c.sy, c.w, c.h, out, {5, 5},
                              target.pitch, c.tx, c.ty),
                  c.ok);
        if (!c.ok) {
            EXPECT_TRUE(target.Untouched());
            continue;
        }
        EXPECT_TRUE(target.GuardsIntact(4));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w * 4; ++x)
                EXPECT_EQ(target.bytes[static_cast<size_t>((c.ty + y) * target.pitch + c.tx * 4 + x)],
                          source[static_cast<size_t>((c.sy + y) * 24 + c.sx * 4 + x)]);
    }
    Target target(5, 5, 2);
    void* out = target.data();
    EXPECT_FALSE(helper.Past(source.data(), EFORMAT_R16_UNORM, {6, 5}, 24, 0, 0, 1, 1, out, {5, 5}, target.pitch, 0,
                             0));
    EXPECT_EQ(errors.Count(L"Currently not supported"), 1);
}

TEST(ImageHelpers, OrientationMirrorsRowsReversesThemOrBoth) {
    ImageHandlerHelper helper;
    // 3 x 2 image of one byte per pixel: a b c / d e f.
    const std::vector<unsigned char> image = {'a', 'b', 'c', 0, 'd', 'e', 'f', 0};
    struct Case {
        int from, to;
        const char* expected;
    };
    const Case cases[] = {{0, 0, "abcdef"}, {0, 1, "cbafed"}, {2, 3, "cbafed"}, {0, 2, "defabc"},
                          {1, 3, "defabc"}, {0, 3, "fedcba"}, {1, 2, "fedcba"}, {3, 0, "fedcba"}};
    for (const Case& c : cases) {
        std::vector<unsigned char> out(8, 0);
        void* target = out.data();
        ASSERT_TRUE(helper.ConvertDataOrientation(image.data(), {3, 2}, 4, EFORMAT_R8_UNORM,
                                                  static_cast<EDataOrientation>(c.from),
                                                  static_cast<EDataOrientation>(c.to), target));
        const std::string got{static_cast<char>(out[0]), static_cast<char>(out[1]), static_cast<char>(out[2]),
                              static_cast<char>(out[4]), static_cast<char>(out[5]), static_cast<char>(out[6])};
        EXPECT_EQ(got, c.expected) << c.from << " -> " << c.to;
    }
    ImageDescription description;
    description.mWidth = 3;
    description.mHeight = 2;
    description.mRowPitch = 4;
    description.mFormat = EFORMAT_R8_UNORM;
    std::vector<unsigned char> out(8, 0);
    void* target = out.data();
    ASSERT_TRUE(helper.ConvertDataOrientation(description, image.data(), eDataOrientation0, eDataOrientation3, target));
    EXPECT_EQ(out[0], 'f');
}

ImageDescription Describe(int w, int h, EFormat format, int pitch) {
    ImageDescription d;
    d.mWidth = w;
    d.mHeight = h;
    d.mFormat = format;
    d.mRowPitch = pitch;
    return d;
}

TEST(ImageHelpers, PremultipliedColoursAndAlphaKinds) {
    RecordingErrors errors;
    ImageHandlerHelper helper;
    std::vector<unsigned char> pixels = {64, 32, 16, 128, 10, 20, 30, 0};
    ASSERT_TRUE(helper.GetColorBeforeAlphaPremultiplied(Describe(2, 1, EFORMAT_R8G8B8A8_UNORM, 8), pixels.data()));
    EXPECT_EQ(pixels, (std::vector<unsigned char>{127, 63, 31, 128, 0, 0, 0, 0}));
    // Pad bytes are not alpha: images with a zero pad keep their colours.
    std::vector<unsigned char> padded = {64, 32, 16, 0};
    for (EFormat f : {EFORMAT_B8G8R8X8, EFORMAT_R8G8B8X8}) {
        EXPECT_TRUE(helper.GetColorBeforeAlphaPremultiplied(Describe(1, 1, f, 4), padded.data()));
        EXPECT_EQ(padded, (std::vector<unsigned char>{64, 32, 16, 0}));
    }
    EXPECT_FALSE(helper.GetColorBeforeAlphaPremultiplied(Describe(1, 1, EFORMAT_R32_FLOAT, 4), padded.data()));
    EXPECT_FALSE(helper.GetColorBeforeAlphaPremultipliedR8G8B8A8(Describe(1, 1, EFORMAT_R32_FLOAT, 4), padded.data()));
    EXPECT_FALSE(helper.GetColorBeforeAlphaPremultipliedR8G8B8A8(Describe(4, 1, EFORMAT_R8_UNORM, 4), padded.data()));
    EXPECT_EQ(errors.Count(L"Currently not supported format in GetColorBeforeAlphaPremultipliedR8G8B8A8"), 2);

    bool zero = true, partial = true;
    std::vector<unsigned char> opaque = {1, 2, 3, 255, 4, 5, 6, 255};
    EXPECT_TRUE(helper.GetAlphaInfor(Describe(2, 1, EFORMAT_B8G8R8A8, 8), opaque.data(), zero, partial));
    EXPECT_FALSE(zero);
    EXPECT_FALSE(partial);
    std::vector<unsigned char> mixed = {1, 2, 3, 0, 4, 5, 6, 128};
    EXPECT_TRUE(helper.GetAlphaInfor(Describe(2, 1, EFORMAT_R8G8B8A8_UINT, 8), mixed.data(), zero, partial));
    EXPECT_TRUE(zero);
    EXPECT_TRUE(partial);
    zero = partial = false;
    EXPECT_FALSE(helper.GetAlphaInfor(Describe(2, 1, EFORMAT_B8G8R8X8, 8), mixed.data(), zero, partial));
    EXPECT_FALSE(zero);
    EXPECT_TRUE(helper.GetAlphaInforR8G8B8A8(Describe(2, 1, EFORMAT_B8G8R8X8, 8), mixed.data(), zero, partial));
    EXPECT_TRUE(zero);
}

TEST(ImageHelpers, AveragesInLinearLight) {
    ImageHandlerHelper helper;
    EXPECT_EQ(gammaCorrectionMap[0], 0u);
    EXPECT_EQ(gammaCorrectionMap[255], 4095u);
    EXPECT_EQ(gammaCorrectionMap[128], 883u);
    // Half black, half white.
    std::vector<unsigned char> rgba(4 * 4 * 4, 0);
    for (size_t i = 0; i < rgba.size() / 2; ++i) rgba[i] = 255;
    const auto plain = helper.GetAverageColor2D(Describe(4, 4, EFORMAT_R8G8B8A8_UNORM, 16), rgba.data(), false);
    EXPECT_FLOAT_EQ(plain.x, 0.5f);
    EXPECT_EQ(plain.w, 0.0f);
    const auto linear = helper.GetAverageColor2D(Describe(4, 4, EFORMAT_R8G8B8A8_UNORM, 16), rgba.data(), true);
    EXPECT_NEAR(linear.x, 0.7354f, 1e-3);
    // BGRA exchanges red and blue afterwards.
    std::vector<unsigned char> bgra = {255, 0, 0, 255};
    const auto swapped = helper.GetAverageColor2D(Describe(1, 1, EFORMAT_B8G8R8A8, 4), bgra.data(), false);
    EXPECT_FLOAT_EQ(swapped.z, 1.0f);
    EXPECT_FLOAT_EQ(swapped.x, 0.0f);
    EXPECT_EQ(helper.GetAverageColor2D(Describe(1, 1, EFORMAT_R32_FLOAT, 4), bgra.data(), false).x, 0.0f);
    // More than 2^20 pixels: averaged row by row, still close.
    const int w = 1100, h = 1000;
    std::vector<unsigned char> grey(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        std::memset(grey.data() + static_cast<size_t>(y * w), y < h / 2 ? 255 : 0, static_cast<size_t>(w));
    const auto big = helper.GetAverageColor2D(Describe(w, h, EFORMAT_L8, w), grey.data(), true);
    EXPECT_NEAR(big.x, 0.7354f, 1e-3);
    EXPECT_EQ(big.x, big.z);
    const auto bigPlain = helper.GetAverageColor2DL8(Describe(w, h, EFORMAT_L8, w), grey.data(), false);
    EXPECT_FLOAT_EQ(bigPlain.y, 0.5f);
}

TEST(ImageHelpers, BufferConversions) {
    ImageHandlerHelper helper;
    unsigned char grey[] = {255, 128, 0};
    std::unique_ptr<unsigned short[]> alpha(helper.GrayToRGB16(grey, 3, true));
    std::unique_ptr<unsigned short[]> noAlpha(helper.GrayToRGB16(grey, 3, false));
    EXPECT_EQ(alpha[0], 0xFFFF);
    EXPECT_EQ(noAlpha[0], 0xFFDF);
    EXPECT_EQ(alpha[1], 0xBDEF);
    EXPECT_EQ(noAlpha[1], 0x7BCF);
    EXPECT_EQ(alpha[2], 0x8000);
    std::unique_ptr<unsigned short[]> r16(helper.GrayToR16(grey, 3));
    EXPECT_EQ(r16[1], 128);
    std::unique_ptr<unsigned int[]> r16g16(helper.GrayToR16G16(grey, 3));
    EXPECT_EQ(r16g16[1], 0x00800080u);
    std::unique_ptr<unsigned char[]> rgba(helper.GrayToRGB(grey, 3));
    EXPECT_EQ(std::vector<unsigned char>(rgba.get() + 4, rgba.get() + 8), (std::vector<unsigned char>{128, 128, 128, 255}));
    unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7};
    std::unique_ptr<unsigned char[]> expanded(helper.RGBToRGBA(rgb, 7));
    EXPECT_EQ(std::vector<unsigned char>(expanded.get(), expanded.get() + 8),
              (std::vector<unsigned char>{1, 2, 3, 255, 4, 5, 6, 255}));
    std::unique_ptr<float[]> floats(helper.RGBToRGB32F(rgb, 3));
    EXPECT_FLOAT_EQ(floats[2], 3 / 255.0f);
    unsigned char bgra[] = {10, 20, 30, 40};
    std::unique_ptr<unsigned char[]> swapped(helper.BGRAToRGBA(bgra, 4));
    EXPECT_EQ(std::vector<unsigned char>(swapped.get(), swapped.get() + 4), (std::vector<unsigned char>{30, 20, 10, 40}));
    std::unique_ptr<float[]> swappedF(helper.BGRAToRGBA32F(bgra, 4));
    EXPECT_FLOAT_EQ(swappedF[0], 30 / 255.0f);
    EXPECT_FLOAT_EQ(swappedF[3], 40 / 255.0f);
    unsigned short sixteen[] = {0x1234, 0xFFFF};
    std::unique_ptr<unsigned int[]> widened(helper.R16ToR16G16(sixteen, 4));
    EXPECT_EQ(widened[0], 0x1234u);
    std::unique_ptr<unsigned char[]> fromSixteen(helper.Gray16ToRGB(sixteen, 4));
    EXPECT_EQ(fromSixteen[4], 255);
    EXPECT_EQ(fromSixteen[0], 0x12);
    EXPECT_EQ(helper.GrayToR16(nullptr, 3), nullptr);
}

}  // namespace
}  // namespace devtest
