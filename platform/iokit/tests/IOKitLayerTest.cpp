#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "iokit/IOKitLayer.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

void WriteNode(const fs::path& root, const char* node, const char* vendor, const char* device) {
    fs::create_directories(root / node / "device");
    std::ofstream(root / node / "device" / "vendor") << vendor << "\n";
    std::ofstream(root / node / "device" / "device") << device << "\n";
}

struct FolderGuard {
    ~FolderGuard() { iokit::SetDRMClassFolder(nullptr); }
};

}  // namespace

TEST(IOKitLayer, FirstRenderNodeGivesLittleEndianIds) {
    cgtest::TempDir dir;
    FolderGuard guard;
    WriteNode(dir.path(), "renderD129", "0x8086", "0x1234");
    WriteNode(dir.path(), "renderD128", "0x1002", "0x67df");
    WriteNode(dir.path(), "card0", "0x10de", "0x0001");
    iokit::SetDRMClassFolder(dir.path().c_str());
    unsigned char data[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::size_t length = 0;
    ASSERT_TRUE(iokit::CopyDisplayPCIProperty("vendor-id", data, sizeof data, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(data[0], 0x02);
    EXPECT_EQ(data[1], 0x10);
    EXPECT_EQ(data[2], 0x00);
    EXPECT_EQ(data[3], 0x00);
    EXPECT_EQ(data[4], 0xEE);
    ASSERT_TRUE(iokit::CopyDisplayPCIProperty("device-id", data, 4, &length));
    EXPECT_EQ(data[0], 0xdf);
    EXPECT_EQ(data[1], 0x67);
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty("device-id", data, 3, &length));
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty("class-code", data, 4, &length));
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty(nullptr, data, 4, &length));
}

TEST(IOKitLayer, NoRenderNodeOrBadTextGivesNoProperty) {
    cgtest::TempDir dir;
    FolderGuard guard;
    iokit::SetDRMClassFolder((dir.path() / "missing").c_str());
    unsigned char data[4] = {};
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty("vendor-id", data, 4, nullptr));
    WriteNode(dir.path(), "renderD128", "nothex", "0x");
    iokit::SetDRMClassFolder(dir.path().c_str());
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty("vendor-id", data, 4, nullptr));
    EXPECT_FALSE(iokit::CopyDisplayPCIProperty("device-id", data, 4, nullptr));
}
