// The CoreText layer: fonts and styled copies, lines with fallback runs, and
// the bitmap context's state, clip and fills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coretext/CoreText.h"
#include "testing/Paths.h"
#include "testing/Test_Fonts.h"

namespace {

CTFontRef font_named(wchar_t const* name, double size)
{
    AutoRef<__CFString const> s(CFStringCreateWithWide(name));
    return CTFontCreateWithName(s.get(), size, nullptr);
}

std::wstring text(CFStringRef s)
{
    std::wstring out = s != nullptr ? CFStringGetCharacters(s) : L"";
    CFRelease(s);
    return out;
}

TEST(CoreTextFonts, NamesTraitsAndStyledCopies)
{
    cgtest::use_test_fonts();
    AutoRef<__CTFont const> f(font_named(L"CG Collection", 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(CTFontGetSize(f.get()), 12.0) << "size 0 is 12 points";
    EXPECT_EQ(text(CTFontCopyFamilyName(f.get())), L"CG Collection");
    AutoRef<__CTFont const> bold(CTFontCreateCopyWithSymbolicTraits(f.get(), 0, nullptr, kCTFontBoldTrait, 3));
    ASSERT_TRUE(bold);
    EXPECT_EQ(text(CTFontCopyFullName(bold.get())), L"CG Collection Bold");
    EXPECT_EQ(CTFontGetSymbolicTraits(bold.get()) & 3u, kCTFontBoldTrait);
    EXPECT_EQ(CTFontCreateCopyWithSymbolicTraits(f.get(), 0, nullptr, 3, 3), nullptr) << "no bold italic face";
    AutoRef<__CTFont const> substitute(font_named(L"No Such Family", 10));
    ASSERT_TRUE(substitute) << "the system substitutes";
    CGGlyph g[2];
    EXPECT_TRUE(CTFontGetGlyphsForCharacters(f.get(), L"AB", g, 2));
    EXPECT_FALSE(CTFontGetGlyphsForCharacters(f.get(), L"A\u05D0", g, 2));
    unsigned long length = 0;
    EXPECT_TRUE(CTFontCopyTable(f.get(), 0x68656164 /* head */, nullptr, &length));
    EXPECT_EQ(length, 54u);
}

TEST(CoreTextLines, FallbackRunsAndBounds)
{
    cgtest::use_test_fonts();
    AutoRef<__CTFont const> f(font_named(L"CG Collection", 20));
    AutoRef<__CFString const> s(CFStringCreateWithWide(L"ab\u05D0\u05D1 "));
    AutoRef<__CFAttributedString const> a(CFAttributedStringCreate(nullptr, s.get(), f.get(), nullptr));
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(a.get()));
    ASSERT_TRUE(line);
    ASSERT_GE(CTLineGetGlyphRunCount(line.get()), 2);
    CTRunRef hebrew = CTLineGetGlyphRunAtIndex(line.get(), 1);
    EXPECT_EQ(CTRunGetStringRange(hebrew).location, 2);
    EXPECT_NE(text(CTFontCopyFamilyName(CTRunGetFont(hebrew))), L"CG Collection") << "a fallback font";
    EXPECT_EQ(CTRunGetStatus(hebrew) & kCTRunStatusRightToLeft, 1u);
    CGFloat ascent = 0, descent = 0, leading = 0;
    double const w = CTLineGetTypographicBounds(line.get(), &ascent, &descent, &leading);
    EXPECT_GT(w, 20.0);
    EXPECT_GE(ascent, 16.0) << "the largest of the runs' fonts";
    CGFloat first = 0;
    CTRunGetTypographicBounds(CTLineGetGlyphRunAtIndex(line.get(), 0), CFRange{0, 0}, &first, nullptr, nullptr);
    EXPECT_NEAR(first, 16.0, 1e-9) << "800 of 1000 units at 20 points";
    EXPECT_GT(CTLineGetTrailingWhitespaceWidth(line.get()), 0.0);
}

TEST(CoreTextContexts, StateClipAndFill)
{
    CGContextRef c = CGBitmapContextCreate(20, 10);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CGBitmapContextCreate(0, 10), nullptr);
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, 5, 0);
    CGContextRotateCTM(c, M_PI / 2);
    CGPoint const p = {CGContextGetCTM(c).tx, CGContextGetCTM(c).b};
    EXPECT_EQ(p.x, 5.0);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    CGContextRestoreGState(c);
    CGContextRestoreGState(c);  // nothing more to restore
    EXPECT_EQ(CGContextGetCTM(c).tx, 0.0);

    AutoRef<__CGPath> clip(CGPathCreateMutable());
    CGPathMoveToPoint(clip.get(), nullptr, 0, 0);
    CGPathAddLineToPoint(clip.get(), nullptr, 10, 0);
    CGPathAddLineToPoint(clip.get(), nullptr, 10, 10);
    CGPathAddLineToPoint(clip.get(), nullptr, 0, 10);
    CGPathCloseSubpath(clip.get());
    CGContextSaveGState(c);
    CGContextAddPath(c, clip.get());
    CGContextClip(c);
    EXPECT_EQ(CGContextGetClipCoverage(c, 5, 5), 255);
    EXPECT_EQ(CGContextGetClipCoverage(c, 15, 5), 0);
    AutoRef<__CGPath> all(CGPathCreateMutable());
    CGPathMoveToPoint(all.get(), nullptr, 0, 0);
    CGPathAddLineToPoint(all.get(), nullptr, 20, 0);
    CGPathAddLineToPoint(all.get(), nullptr, 20, 10);
    CGPathAddLineToPoint(all.get(), nullptr, 0, 10);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextAddPath(c, all.get());
    CGContextFillPath(c);
    EXPECT_EQ(CGBitmapContextGetPixel(c, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(CGBitmapContextGetPixel(c, 15, 5), 0u) << "outside the clip";
    CGContextRestoreGState(c);
    EXPECT_EQ(CGContextGetClipCoverage(c, 15, 5), 255);
    EXPECT_EQ(CGBitmapContextGetPixel(c, 25, 5), 0u);
    CFRelease(c);
}

TEST(CoreTextRegistration, FilesAreAddedForTheProcess)
{
    cgtest::use_test_fonts();
    std::string const path = (cgtest::testdataDir() / "fonts" / "cg-noos2.ttf").string();
    CFMutableArrayRef urls = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFURLRef url = CFURLCreateWithBytes(nullptr, reinterpret_cast<unsigned char const*>(path.data()),
                                        static_cast<long>(path.size()), kCFStringEncodingUTF8, nullptr);
    CFArrayAppendValue(urls, url);
    CFRelease(url);
    EXPECT_TRUE(CTFontManagerRegisterFontsForURLs(urls, kCTFontManagerScopeProcess, nullptr));
    EXPECT_TRUE(CTFontManagerUnregisterFontsForURLs(urls, kCTFontManagerScopeProcess, nullptr));
    CFRelease(urls);
}

}  // namespace
