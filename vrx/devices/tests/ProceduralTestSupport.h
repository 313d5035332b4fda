#pragma once
// Helpers of the texture-function tests: a colour function that records how
// it is evaluated, key texts and colour comparisons.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/vrx/PngImageHandler.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/StringBuilder.h"

namespace proctest {

using namespace VRX::Devices;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;
using VRX::Objects::AutoPtr;
using VRX::Objects::StringBuilder;

// A constant colour that counts its evaluations and keeps the last point.
class Probe : public ATextureFunction {
public:
    explicit Probe(vec4<float> colour) : ATextureFunction(L"Constant", 0), mColour(colour) {}
    vec4<float> Evaluate(const vec3<float>& p) const override {
        ++mCalls;
        mLast = p;
        return mColour;
    }
    bool CreateKey(StringBuilder& b) const override {
        b.Add(L"Probe");
        return true;
    }
    vec4<float> mColour;
    mutable std::atomic<int> mCalls{0};
    mutable vec3<float> mLast;
};

// Pixels handed out by the memory image handler; counts its deletions.
class Pixels : public VRX::Objects::IMemoryWrapper<void> {
public:
    Pixels(std::vector<unsigned char> bytes, int* deleted) : mBytes(std::move(bytes)), mDeleted(deleted) {}
    void* GetData() override { return mBytes.empty() ? nullptr : mBytes.data(); }
    void Delete() override {
        ++*mDeleted;
        delete this;
    }
    std::vector<unsigned char> mBytes;
    int* mDeleted;
};

// Answers every load with the image the test set.
class MemoryImageHandler : public cgtest::PngImageHandler {
public:
    VRX::Objects::IMemoryWrapper<void>* LoadTexture(ImageDescription& out, const VRX::Objects::KString& file,
                                                    int width, int height, int depth,
                                                    VRX::Objects::EFormat format, int, int,
                                                    VRX::Devices::IImageFormatHandler*) override {
        ++mLoadsAsked;
        mFile = file.ToChars();
        mWidth = width;
        mHeight = height;
        mDepth = depth;
        mFormat = format;
        if (mFail) return nullptr;
        out = mDescription;
        return new Pixels(mBytes, &mDeleted);
    }
    ImageDescription mDescription;
    std::vector<unsigned char> mBytes;
    bool mFail = false;
    int mLoadsAsked = 0, mDeleted = 0, mWidth = 0, mHeight = 0, mDepth = 0;
    VRX::Objects::EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    std::wstring mFile;
};

inline std::wstring KeyOf(const ATextureFunction& f, bool* ok = nullptr) {
    StringBuilder b;
    const bool r = f.CreateKey(b);
    if (ok) *ok = r;
    return b.Text();
}

// The base key of a function with identity transform and both repeat flags.
inline const std::wstring kIdentityBase =
    L"{ 1.000000, 0.000000, 0.000000, 0.000000 },{ 0.000000, 1.000000, 0.000000, 0.000000 },"
    L"{ 0.000000, 0.000000, 1.000000, 0.000000 },{ 0.000000, 0.000000, 0.000000, 1.000000 }_1_1";

inline std::wstring ConstantKey(const wchar_t* components) {
    return std::wstring(L"{Constant_{ ") + components + L" }}";
}

inline ::testing::AssertionResult ColourNear(const vec4<float>& actual, const vec4<float>& expected,
                                             float tolerance = 1e-5f) {
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") vs (" << e[0] << ", "
                   << e[1] << ", " << e[2] << ", " << e[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

inline vec4<float> Lerp(const vec4<float>& a, const vec4<float>& b, float m) {
    return {a.x + m * (b.x - a.x), a.y + m * (b.y - a.y), a.z + m * (b.z - a.z), a.w + m * (b.w - a.w)};
}

}  // namespace proctest
