// URL arrays retain what they hold; byte URLs decode UTF-32 little endian and UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corefoundation/CFLayer.h"

namespace {

std::wstring path_of(CFURLRef url)
{
    CFStringRef s = CFURLCopyFileSystemPath(url);
    std::wstring out = s != nullptr ? std::wstring(CFStringGetCharacters(s)) : L"";
    CFRelease(s);
    return out;
}

TEST(CFLayerArrays, HoldUrlsMadeFromBytes)
{
    std::u32string const wide = U"/tmp/fonts/caf\u00e9.ttf";
    CFURLRef a = CFURLCreateWithBytes(nullptr, reinterpret_cast<unsigned char const*>(wide.data()),
                                      static_cast<long>(wide.size() * 4), kCFStringEncodingUTF32LE, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(path_of(a), L"/tmp/fonts/caf\u00e9.ttf");
    std::string const utf8 = "/tmp/x.otf";
    CFURLRef b = CFURLCreateWithBytes(nullptr, reinterpret_cast<unsigned char const*>(utf8.data()),
                                      static_cast<long>(utf8.size()), kCFStringEncodingUTF8, nullptr);
    ASSERT_NE(b, nullptr);

    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFArrayAppendValue(array, a);
    CFArrayAppendValue(array, b);
    CFArrayAppendValue(array, nullptr);
    CFRelease(a);  // the array keeps its own references
    CFRelease(b);
    ASSERT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(path_of(CFArrayGetURLAtIndex(array, 1)), L"/tmp/x.otf");
    EXPECT_EQ(CFArrayGetURLAtIndex(array, 2), nullptr);
    EXPECT_EQ(CFArrayGetURLAtIndex(array, -1), nullptr);
    CFRelease(array);

    unsigned char const odd[3] = {1, 2, 3};
    EXPECT_EQ(CFURLCreateWithBytes(nullptr, odd, 3, kCFStringEncodingUTF32LE, nullptr), nullptr);
    EXPECT_EQ(CFURLCreateWithBytes(nullptr, odd, 3, 0x0600, nullptr), nullptr) << "unknown encoding";
    unsigned char const surrogate[4] = {0x00, 0xD8, 0x00, 0x00};
    EXPECT_EQ(CFURLCreateWithBytes(nullptr, surrogate, 4, kCFStringEncodingUTF32LE, nullptr), nullptr);
}

}  // namespace
