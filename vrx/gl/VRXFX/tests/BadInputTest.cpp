#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "vrx/gl/VRXFX/ParseContext.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

namespace {

std::string ReadTestFile(const char* name) {
    const char* dir = std::getenv("CG_TESTDATA_DIR");
    std::ifstream in(std::string(dir ? dir : "testdata") + "/vrxfx/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small effect close to the device's probe: one block pair, one technique.
const char* kProbe =
    "attribute VIn { vec4 position : POSITION; };\nattribute POut { vec4 color : COLOR0; };\n"
    "uniform mat4 wvp : WORLDVIEWPROJECTION;\n"
    "GLSLShader VS { void main() { gl_Position = wvp * position; } }\n"
    "GLSLShader PS { void main() { color = vec4(1.0); } }\n"
    "technique Probe { pass P0 { VertexShader (in VIn) = VS; PixelShader (out POut) = PS; } }\n";

std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            out.push_back(std::string(1, c));
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string Join(const std::vector<std::string>& tokens) {
    std::string s;
    for (const auto& t : tokens) s += t;
    return s;
}

std::string Mutate(const std::string& text, std::mt19937& rng) {
    std::vector<std::string> t = Tokens(text);
    static const char* kInserts[] = {"\"unterminated", "/* open comment", "GLSLShader x { {{", "0x", "08", "1e",
                                     "2147483648", "[]", "[0]", "[-1]", "[2147483647]", "}", "{", ";", "<", ">",
                                     "technique", "pass", "uniform", "=", "-", "^", "(", ")", "\r", "\x80", "\xFF",
                                     "sampler_state", "cbuffer", "struct", "attribute", "#version", "false"};
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !t.empty(); ++e) {
        const size_t i = rng() % t.size();
        switch (rng() % 6) {
            case 0: t.erase(t.begin() + long(i)); break;
            case 1: t.insert(t.begin() + long(i), t[i]); break;
            case 2: std::swap(t[i], t[rng() % t.size()]); break;
            case 3: t.insert(t.begin() + long(i), kInserts[rng() % (sizeof kInserts / sizeof *kInserts)]); break;
            case 4: t[i] += char(rng() % 256); break;
            default: t.insert(t.begin() + long(i), std::string(1, char(0x80 + rng() % 128))); break;
        }
    }
    return Join(t);
}

// Every report is "\nError <message> in line <n> \n" with n inside the text,
// and there is one report per counted error.
void CheckReport(const std::string& text, const ParseResult& r) {
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    const std::string& report = r.report;
    size_t pos = 0;
    int entries = 0;
    while (pos < report.size()) {
        ASSERT_EQ(report.compare(pos, 7, "\nError "), 0) << "bad report at " << pos << ":\n" << report.substr(pos, 200);
        // The message ends at the first " in line <digits> \n".
        size_t at = pos + 7;
        size_t lineEnd = std::string::npos;
        unsigned long line = 0;
        while ((at = report.find(" in line ", at)) != std::string::npos) {
            size_t d = at + 9;
            size_t digits = 0;
            while (d + digits < report.size() && std::isdigit(static_cast<unsigned char>(report[d + digits]))) ++digits;
            if (digits && report.compare(d + digits, 2, " \n") == 0) {
                line = std::stoul(report.substr(d, digits));
                lineEnd = d + digits + 2;
                break;
            }
            ++at;
        }
        ASSERT_NE(lineEnd, std::string::npos) << report.substr(pos, 200);
        EXPECT_GE(line, 1u);
        EXPECT_LE(line, lines);
        ++entries;
        pos = lineEnd;
    }
    EXPECT_EQ(entries, r.errorCount);
}

}  // namespace

TEST(FxBadInputTest, MutatedEffectsAreReportedNotFatal) {
    const std::string corpus[2] = {ReadTestFile("lit_surface.vrxfx"), kProbe};
    ASSERT_FALSE(corpus[0].empty());
    std::mt19937 rng(20261218u);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 400; ++i) {
        const std::string text = Mutate(corpus[i % 2], rng);
        VRXEffect effect(nullptr);
        const ParseResult r = ParseEffectSource(&effect, text.c_str());
        // The text as the scanner saw it ends at the first zero byte.
        CheckReport(std::string(text.c_str()), r);
        if (HasFatalFailure()) break;
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

TEST(FxBadInputTest, ExtremeShapes) {
    std::vector<std::string> texts;
    std::string annotations = "uniform float a < ";
    for (int i = 0; i < 10000; ++i) annotations += "int n" + std::to_string(i % 5000) + " = 1; ";
    texts.push_back(annotations + ">;\n");
    texts.push_back(std::string(20000, '(') + "\n");
    texts.push_back("uniform float f = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";\n");
    texts.push_back("technique t { pass p { } } } } }\n");
    texts.push_back("GLSLShader b {");
    texts.push_back("/* never closed");
    texts.push_back("uniform int i = 99999999999999999999;\nuniform float f = 1" + std::string(400, '0') + ".0;\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string& text : texts) {
        VRXEffect effect(nullptr);
        const ParseResult r = ParseEffectSource(&effect, text.c_str());
        CheckReport(text, r);
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    VRXEffect effect(nullptr);
    const ParseResult dup = ParseEffectSource(&effect, texts[0].c_str());
    EXPECT_EQ(dup.errorCount, 5000);  // one C031 per duplicate
    VRXEffect deep(nullptr);
    EXPECT_NE(ParseEffectSource(&deep, texts[2].c_str()).report.find("memory exhausted"), std::string::npos);
}
