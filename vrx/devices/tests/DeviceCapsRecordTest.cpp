// The capabilities record: the text written for a device, read back through
// the file handler into a device description, escaping of identity texts,
// and records that are missing, broken or under another root.

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/TempDir.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/objects/StringBuilder.h"

namespace devtest {
namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CapsRecord : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        caps = &device->TestCaps();
        caps->mAdapterName = L"Test Adapter";
        caps->mDriver = L"1.2.3";
        caps->mDeviceID = L"PCI\\VEN_10DE";
        caps->mAPI = L"OpenGL";
        caps->mAPIVersion = 4.1f;
        caps->mVendorID = 4318;
    }
    KString Path(const char* name) { return KString((dir.path() / name).wstring().c_str()); }
    std::string Narrow(const KString& k) { return std::string(k.ToChars(), k.ToChars() + wcslen(k.ToChars())); }
    void Write(const char* name, const std::string& text) { std::ofstream(dir.path() / name) << text; }
    RecordingDeviceCaps* caps = nullptr;
    cgtest::TempDir dir;
};

TEST_F(CapsRecord, WrittenTextAndReadBack) {
    caps->FeatureLevel(static_cast<EFeatureLevel>(45));
    KString path = Path("caps.xml");
    caps->ToXMLFile(path);
    const auto lines = Lines(Narrow(path));
    ASSERT_EQ(lines.size(), 46u);  // empty line, <ZUP>, 43 elements, </ZUP>
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "<ZUP>");
    EXPECT_EQ(lines[2], "<FeatureLevel>Feature Level 4_5</FeatureLevel>");
    EXPECT_EQ(lines[6], "<API>OpenGL 4.100000</API>");
    EXPECT_EQ(lines[7], "<VendorID>10de</VendorID>");
    EXPECT_EQ(lines[8], "<ShortIndex>FALSE</ShortIndex>");
    EXPECT_EQ(lines[18], "<VertexShader_Version>4.100000</VertexShader_Version>");
    EXPECT_EQ(lines[44], "<VolumeTexture_NonPowOfTwoSize>FALSE</VolumeTexture_NonPowOfTwoSize>");
    EXPECT_EQ(lines[45], "</ZUP>");

    DeviceInfo info;
    FeatureDesc desc;
    caps->FromXMLFile(path, info, desc);
    EXPECT_EQ(info.FeatureLevel, KString(L"Feature Level 4_5"));
    EXPECT_EQ(info.DeviceName, KString(L"Test Adapter"));
    EXPECT_EQ(info.DeviceID, KString(L"PCI\\VEN_10DE"));
    EXPECT_EQ(info.API, KString(L"OpenGL"));
    EXPECT_FLOAT_EQ(info.APIVersion, 4.1f);
    EXPECT_EQ(info.VendorID, 4318);
    EXPECT_EQ(desc.MaxVertexIndex, 1 << 24);
    EXPECT_EQ(desc.MaxTargets, 8);
    EXPECT_FLOAT_EQ(desc.Shaders[ePixelShader].Version, 4.1f);
    EXPECT_EQ(desc.Shaders[eVertexShader].ConstsPerSlot, 4096);
    EXPECT_EQ(desc.Tex2D.MaxWidth, 8192);
    EXPECT_EQ(desc.TexVolume.MaxDepth, 2048);
}

TEST_F(CapsRecord, NumbersIgnoreTheProcessLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no locale with a decimal comma";
    KString path = Path("comma.xml");
    caps->ToXMLFile(path);
    DeviceInfo info;
    FeatureDesc desc;
    caps->FromXMLFile(path, info, desc);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(Lines(Narrow(path)).at(6), "<API>OpenGL 4.100000</API>");
    EXPECT_FLOAT_EQ(info.APIVersion, 4.1f);
    EXPECT_FLOAT_EQ(desc.Shaders[eVertexShader].Version, 4.1f);
}

TEST_F(CapsRecord, FeatureLevelTexts) {
    const struct {
        int level;
        const wchar_t* text;
    } cases[] = {{5, L"Feature Level NULL"}, {20, L"Feature Level 2_0"}, {50, L"Feature Level 5_0"},
                 {22, L"Invalid Level"},     {-1, L"Invalid Level"}};
    for (const auto& c : cases) {
        caps->FeatureLevel(static_cast<EFeatureLevel>(c.level));
        StringBuilderA text;
        ADeviceCaps::WriteZUPSection(text, caps);
        const std::string expected = "<FeatureLevel>" + std::string(c.text, c.text + wcslen(c.text)) + "</FeatureLevel>";
        EXPECT_NE(std::string(text.Text()).find(expected), std::string::npos) << c.level;
    }
}

TEST_F(CapsRecord, IdentityTextsSurviveTheRoundTrip) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::mt19937 random(20);
    const std::wstring pieces[] = {L"<", L"&", L">", L"\"", L"'", L"\u00e9", L"\u6f22", L"a", L" x"};
    for (int round = 0; round < 20; ++round) {
        std::wstring name;
        const int length = round == 0 ? 300 : 1 + static_cast<int>(random() % 40);
        while (static_cast<int>(name.size()) < length) name += pieces[random() % std::size(pieces)];
        name = L"n" + name + L"n";  // TinyXML trims leading and trailing blanks
        caps->mAdapterName = name.c_str();
        caps->mDriver = name.c_str();
        KString path = Path("round.xml");
        caps->ToXMLFile(path);
        DeviceInfo info;
        FeatureDesc desc;
        caps->FromXMLFile(path, info, desc);
        EXPECT_EQ(std::wstring(info.DeviceName.ToChars()), name) << round;
        EXPECT_EQ(std::wstring(info.Driver.ToChars()), name) << round;
        EXPECT_EQ(desc.MaxTargets, 8) << round;  // the rest of the record was read
    }
    std::setlocale(LC_ALL, "C");
}

TEST_F(CapsRecord, ReadingKeepsWhatTheFileDoesNotHold) {
    Write("part.xml",
          "<Machines><Other/><ZUP><MaxTargets>4</MaxTargets><ShortIndex>true</ShortIndex>"
          "<API>" + std::string(300, 'W') + " 3.3</API><VendorID>ff</VendorID>"
          "<MaxPrimitives>99999999999</MaxPrimitives><MaxStreams>-99999999999</MaxStreams>"
          "<MaxUAVs>12abc</MaxUAVs><MaxClipPlanes>x</MaxClipPlanes><MaxTargets>6</MaxTargets>"
          "<maxtexcoords>3</maxtexcoords></ZUP></Machines>");
    DeviceInfo info;
    info.Driver = L"kept";
    FeatureDesc desc;
    desc.ShortIndex = true;
    desc.MaxTexcoords = 7;
    desc.MaxClipPlanes = 5;
    KString path = Path("part.xml");
    caps->FromXMLFile(path, info, desc);
    EXPECT_EQ(desc.MaxTargets, 6);  // the last of two
    EXPECT_FALSE(desc.ShortIndex);  // only "TRUE" is yes
    EXPECT_EQ(wcslen(info.API.ToChars()), 255u);
    EXPECT_EQ(info.VendorID, 255);
    EXPECT_EQ(desc.MaxPrimitives, INT_MAX);
    EXPECT_EQ(desc.MaxStreams, INT_MIN);
    EXPECT_EQ(desc.MaxUAVs, 12);
    EXPECT_EQ(desc.MaxClipPlanes, 0);
    EXPECT_EQ(desc.MaxTexcoords, 7);  // names are case-sensitive
    EXPECT_EQ(info.Driver, KString(L"kept"));
}

TEST_F(CapsRecord, UnreadableRecordsChangeNothing) {
    caps->ToXMLFile(*std::make_unique<KString>(Path("good.xml")));
    std::ifstream in(dir.path() / "good.xml");
    std::stringstream whole;
    whole << in.rdbuf();
    Write("truncated.xml", whole.str().substr(0, whole.str().size() / 2));
    Write("empty.xml", "");
    Write("text.xml", "not xml at all");
    Write("other.xml", "<Root><Inner><ZUP><MaxTargets>4</MaxTargets></ZUP></Inner></Root>");
    for (const char* name : {"truncated.xml", "empty.xml", "text.xml", "other.xml", "missing.xml"}) {
        DeviceInfo info;
        FeatureDesc desc;
        desc.MaxTargets = 77;
        KString path = Path(name);
        caps->FromXMLFile(path, info, desc);
        EXPECT_EQ(desc.MaxTargets, 77) << name;
        EXPECT_TRUE(info.DeviceName.IsEmpty()) << name;
    }
    // A file that cannot be created is not written.
    KString bad = Path("no/such/folder/caps.xml");
    caps->ToXMLFile(bad);
}

}  // namespace
}  // namespace devtest
