// The state block: entries by state type, the readable dump of each value
// kind, the comparison of two blocks and the file of 32-bit wide characters.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/TempDir.h"
#include "vrx/devices/states/StateBlock.h"

namespace {

using VRX::Devices::AStateBlock;
using VRX::Devices::ESTATETYPE;

// The dump file's lines, read back as 32-bit characters.
std::vector<std::wstring> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size() % sizeof(wchar_t), 0u);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size());  // every line ends with "\n"
    return lines;
}

int Bits(float f) {
    int i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

class StateBlockTest : public ::testing::Test {
protected:
    std::string File(const char* name) { return (dir.path() / name).string(); }
    std::wstring LineOf(int type, int value) {
        AStateBlock block;
        block.Write(static_cast<ESTATETYPE>(type), value);
        const std::string path = File("one.txt");
        EXPECT_EQ(block.Output(path.c_str()), 0);
        return ReadLines(path).at(type);
    }
    cgtest::TempDir dir;
};

TEST_F(StateBlockTest, FreshBlockPrintsThirtySixLines) {
    AStateBlock block;
    const std::string path = File("fresh.txt");
    ASSERT_EQ(block.Output(path.c_str()), 0);
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0], L"CullMode\t");
    EXPECT_EQ(lines[1], L"FrontCounterClockWise\tfalse");
    EXPECT_EQ(lines[35], L"StencilReference\t0x00000000");
}

TEST_F(StateBlockTest, ValueKinds) {
    struct Case {
        int type, value;
        const wchar_t* line;
    } const cases[] = {
        {0, 3, L"CullMode\tCullBack"},
        {2, 2, L"FillMode\tFillWireFrame"},
        {19, 5, L"ColorWriteEnable\tRedBlue"},
        {19, 0, L"ColorWriteEnable\tNone"},
        {19, 15, L"ColorWriteEnable\tRedGreenBlueAlpha"},
        {5, -1, L"DepthBiasClamp(DX10)\tundefined"},
        {4, Bits(-2.0f), L"DepthBias\tUndefined"},
        {11, Bits(1.0f), L"PointSize\t    1.00"},
        {6, Bits(0.5f), L"SlopeScaleDepthBias\t    0.50"},
        {20, 0x00FF007F, L"BlendFactor(RGBA)\t0x00ff007f"},
        {22, 8, L"DepthFunction\tAlways"},
        {32, 3, L"StencilPassOp\tReplace"},
        {12, 5, L"BlendOpAlpha\tMax"},
        {18, 14, L"SrcBlend\tBlendFactor"},
        // Values outside their name tables print as numbers.
        {17, 15, L"DestBlend\t15"},
        {13, -3, L"DestBlendAlpha\t-3"},
        {15, 2, L"BlendEnable\t2"},
        {0, 1000, L"CullMode\t1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(LineOf(c.type, c.value), c.line);
    }
}

TEST_F(StateBlockTest, WritesOutsideTheTypesAreRefused) {
    AStateBlock block;
    block.Write(static_cast<ESTATETYPE>(-1), 7);
    block.Write(static_cast<ESTATETYPE>(36), 7);
    for (int i = 0; i < AStateBlock::kEntries; ++i) EXPECT_EQ(block.Entry(i), 0);
    EXPECT_EQ(block.Entry(36), 0);
}

TEST_F(StateBlockTest, DiffPrintsBothSidesOfEachDifference) {
    AStateBlock a, b;
    const std::string path = File("diff.txt");
    std::string writable = path;
    EXPECT_TRUE(a.Diff(b, false, writable.data()));
    EXPECT_TRUE(ReadLines(path).empty());

    b.Write(ESTATETYPE(21), 1);
    EXPECT_FALSE(a.Diff(b, false, writable.data()));
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"DepthEnable\tfalse");
    EXPECT_EQ(lines[1], L"DepthEnable\ttrue");

    EXPECT_FALSE(a.Diff(b, true, writable.data()));
    EXPECT_TRUE(ReadLines(path).empty());

    AStateBlock copy;
    copy = b;
    EXPECT_TRUE(copy.Diff(b, true, writable.data()));
}

TEST_F(StateBlockTest, UnopenableFileIsReported) {
    AStateBlock block;
    std::string missing = File("no/such/folder/x.txt");
    EXPECT_EQ(block.Output(missing.c_str()), -1);
    EXPECT_FALSE(block.Diff(block, false, missing.data()));
}

}  // namespace
