#include "vrx/devices/system/EXRHandler.h"

#include <FreeImage.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfThreading.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <new>

namespace VRX::Devices {

namespace {

constexpr size_t kPathBytes = 2048;

// The path in the current multibyte encoding; false when it does not fit in
// 2047 bytes or a character cannot be encoded (never a shortened path).
bool NarrowPath(const wchar_t* path, char (&out)[kPathBytes]) {
    if (!path) return false;
    std::mbstate_t state{};
    size_t used = 0;
    char piece[MB_LEN_MAX];
    for (const wchar_t* c = path; *c; ++c) {
        const size_t n = std::wcrtomb(piece, *c, &state);
        if (n == static_cast<size_t>(-1) || used + n > kPathBytes - 1) return false;
        std::memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = '\0';
    return used > 0;
}

void OnFreeImageError(FREE_IMAGE_FORMAT, const char*) {}

// Pixels of width x height x 4 floats, null when the count overflows or
// memory is short.
float* NewPixels(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    size_t count;
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &count) ||
        __builtin_mul_overflow(count, size_t{4}, &count))
        return nullptr;
    return new (std::nothrow) float[count];
}

// The image library's EXR stream does not stop at the end of a file: a cut
// header makes it read forever. OpenEXR's own file stream refuses such files.
bool CompleteEXR(const char* path) {
    try {
        Imf::InputFile file(path);
        return file.isComplete();
    } catch (const std::exception&) {
        return false;
    }
}

float NonNegative(float v) { return v >= 0 && v <= 3.4028234e38f ? v : 0.0f; }

}  // namespace

struct EXRHandler::privateData {
    float* pixels = nullptr;
    int width = -1;
    int height = -1;
    bool alpha = false;

    static bool s_initialized;
    static int s_objCount;
    static int s_lastMaxThreads;

    static void initialize() {
        if (s_initialized) return;
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(&OnFreeImageError);
        s_initialized = true;
        if (s_lastMaxThreads < 0) {
            s_lastMaxThreads = 8;
            Imf::setGlobalThreadCount(8);
        }
    }
};

bool EXRHandler::privateData::s_initialized = false;
int EXRHandler::privateData::s_objCount = 0;
int EXRHandler::privateData::s_lastMaxThreads = -1;

int GetFormat(const wchar_t* path) {
    char narrow[kPathBytes];
    if (!NarrowPath(path, narrow)) return FIF_UNKNOWN;
    EXRHandler::privateData::initialize();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(narrow, 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(narrow);
    return format;
}

EXRHandler::EXRHandler(bool alpha) : mData(new privateData) {
    mData->alpha = alpha;
    ++privateData::s_objCount;
    privateData::initialize();
}

EXRHandler::~EXRHandler() {
    delete[] mData->pixels;
    delete mData;
    if (--privateData::s_objCount == 0 && privateData::s_initialized) {
        FreeImage_DeInitialise();
        privateData::s_initialized = false;
    }
}

int EXRHandler::width() const { return mData->width; }
int EXRHandler::height() const { return mData->height; }
float* EXRHandler::internalBuffer() const { return mData->pixels; }
bool EXRHandler::supportsAlpha() const { return mData->alpha; }

bool EXRHandler::IsPreferedHandler(const wchar_t* path) {
    privateData::initialize();
    const int format = GetFormat(path);
    return format == FIF_HDR || format == FIF_EXR;
}

void EXRHandler::maxThreads(int count) {
    if (count == privateData::s_lastMaxThreads) return;
    privateData::s_lastMaxThreads = count;
    privateData::initialize();
    Imf::setGlobalThreadCount(count < 0 ? 0 : count);
}

bool EXRHandler::ReadFromFile(const wchar_t* path) {
    char narrow[kPathBytes];
    if (!NarrowPath(path, narrow)) return false;
    const int format = GetFormat(path);
    if (format == FIF_UNKNOWN || (format == FIF_EXR && !CompleteEXR(narrow))) return false;
    using Bitmap = std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)>;
    auto unload = [](FIBITMAP* b) {
        if (b) FreeImage_Unload(b);
    };
    Bitmap bitmap(FreeImage_Load(static_cast<FREE_IMAGE_FORMAT>(format), narrow, 0), unload);
    if (!bitmap) return false;
    if (format != FIF_HDR && format != FIF_EXR) bitmap.reset(FreeImage_ConvertToRGBAF(Bitmap(bitmap.release(), unload).get()));
    if (!bitmap) return false;
    FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.get());
    if (type != FIT_RGBF && type != FIT_RGBAF) {
        bitmap.reset(FreeImage_ConvertToRGBAF(Bitmap(bitmap.release(), unload).get()));
        if (!bitmap) return false;
        type = FIT_RGBAF;
    }
    const unsigned w = FreeImage_GetWidth(bitmap.get()), h = FreeImage_GetHeight(bitmap.get());
    if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX) return false;
    float* pixels = NewPixels(static_cast<int>(w), static_cast<int>(h));
    if (!pixels) return false;
    const unsigned channels = type == FIT_RGBAF ? 4 : 3;
    for (unsigned y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const float*>(FreeImage_GetScanLine(bitmap.get(), static_cast<int>(y)));
        float* row = pixels + static_cast<size_t>(h - 1 - y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            const float* in = line + static_cast<size_t>(x) * channels;
            float* out = row + static_cast<size_t>(x) * 4;
            out[0] = NonNegative(in[0]);
            out[1] = NonNegative(in[1]);
            out[2] = NonNegative(in[2]);
            out[3] = channels == 4 ? NonNegative(in[3]) : 1.0f;
        }
    }
    // Only a complete new image replaces the old one.
    delete[] mData->pixels;
    mData->pixels = pixels;
    mData->width = static_cast<int>(w);
    mData->height = static_cast<int>(h);
    return true;
}

bool EXRHandler::setFromBuffer(const float* pixels, int width, int height, bool hasAlpha) {
    if (!pixels || width < 1 || height < 1) return false;
    float* copy = NewPixels(width, height);
    if (!copy) {
        // As documented: without memory the handler has no size.
        mData->width = mData->height = -1;
        delete[] mData->pixels;
        mData->pixels = nullptr;
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t stride = hasAlpha ? 4 : 3;
    for (size_t i = 0; i < count; ++i) {
        copy[i * 4] = pixels[i * stride];
        copy[i * 4 + 1] = pixels[i * stride + 1];
        copy[i * 4 + 2] = pixels[i * stride + 2];
        copy[i * 4 + 3] = hasAlpha ? pixels[i * stride + 3] : 1.0f;
    }
    delete[] mData->pixels;
    mData->pixels = copy;
    mData->width = width;
    mData->height = height;
    return true;
}

float EXRHandler::DWACompressionLevel(float level) {
    // The level travels as a byte m with the codec using 10^(m/50).
    const float logarithm = std::log10(level);
    const float scaled = 50.0f * logarithm;
    if (!(scaled >= 1.0f && scaled < 256.0f)) return 0.0f;
    const int m = static_cast<int>(scaled);
    return std::pow(10.0f, static_cast<float>(m) / 50.0f);
}

bool EXRHandler::WriteToFile(const wchar_t* path, bool lossy, float level) {
    if (!mData->pixels) return false;
    char narrow[kPathBytes];
    if (!NarrowPath(path, narrow)) return false;
    const int w = mData->width, h = mData->height;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Alpha is written when some pixel's A is not exactly 1 (NaN included).
    bool alpha = false;
    for (size_t i = count; i-- > 0;) {
        if (!(mData->pixels[i * 4 + 3] == 1.0f)) {
            alpha = true;
            break;
        }
    }
    try {
        Imf::Header header(w, h);
        header.channels().insert("R", Imf::Channel(Imf::FLOAT));
        header.channels().insert("G", Imf::Channel(Imf::FLOAT));
        header.channels().insert("B", Imf::Channel(Imf::FLOAT));
        if (alpha) header.channels().insert("A", Imf::Channel(Imf::FLOAT));
        if (lossy) {
            header.compression() = Imf::DWAB_COMPRESSION;
            const float dwaLevel = DWACompressionLevel(level);
            if (dwaLevel > 0) header.dwaCompressionLevel() = dwaLevel;
        } else {
            header.compression() = Imf::PIZ_COMPRESSION;
        }
        Imf::FrameBuffer frame;
        char* base = reinterpret_cast<char*>(mData->pixels);
        const size_t xStride = 4 * sizeof(float), yStride = xStride * static_cast<size_t>(w);
        const char* names[] = {"R", "G", "B", "A"};
        for (int c = 0; c < (alpha ? 4 : 3); ++c)
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xStride, yStride));
        Imf::OutputFile file(narrow, header);
        file.setFrameBuffer(frame);
        file.writePixels(h);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace VRX::Devices
