#pragma once
// High-dynamic-range images: OpenEXR and Radiance HDR files (and, converted,
// any other format the image library loads) read into one buffer of float
// RGBA pixels, rows from the top down; such a buffer written as an OpenEXR
// file with float channels, PIZ or DWAB compression.
//
// Reading goes through FreeImage; writing and the codec's thread count go
// through OpenEXR, which FreeImage's EXR reader uses too. A handler holds at
// most one image; a failed read or set keeps the image it had. Paths longer
// than 2047 bytes in the current multibyte encoding, or with a character it
// cannot encode, are refused.

namespace VRX::Devices {

class EXRHandler {
public:
    explicit EXRHandler(bool alpha);
    virtual ~EXRHandler();
    EXRHandler(const EXRHandler&) = delete;
    EXRHandler& operator=(const EXRHandler&) = delete;

    int width() const;
    int height() const;
    // width x height pixels of four floats (R, G, B, A); null without an image.
    float* internalBuffer() const;
    bool supportsAlpha() const;

    bool ReadFromFile(const wchar_t* path);
    // Writes an OpenEXR file: PIZ, or DWAB at the level 10^(m/50) with
    // m = trunc(50 log10(level)) when 1 <= m <= 255 (else the codec's default).
    bool WriteToFile(const wchar_t* path, bool lossy, float level);
    // The DWA level the codec is given for a requested level; 0 for its default.
    static float DWACompressionLevel(float level);
    // Copies width x height pixels of four floats (hasAlpha) or three (A = 1).
    bool setFromBuffer(const float* pixels, int width, int height, bool hasAlpha);

    // True for Radiance HDR and OpenEXR files.
    static bool IsPreferedHandler(const wchar_t* path);
    // Sets the EXR codec's thread count when it differs from the last one given.
    static void maxThreads(int count);

    struct privateData;

private:
    privateData* mData;
};

// The image library's format code of a file: from its content, else from its name.
int GetFormat(const wchar_t* path);

}  // namespace VRX::Devices
