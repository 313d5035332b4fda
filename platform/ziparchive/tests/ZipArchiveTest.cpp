// The zip archive layer: memory files, plain files and archives written and
// read back, checked against plain libzip.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#include "ziparchive/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

class ZipArchiveLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/ziplayerXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

std::vector<unsigned char> Bytes(const CZipMemFile& f)
{
    return {f.GetBuffer(), f.GetBuffer() + f.GetLength()};
}

// Writes one directory and one file entry into the archive.
void AddTwoEntries(CZipArchive& archive, CZipMemFile& data)
{
    CZipFileHeader dir;
    dir.SetFileName("d/");
    dir.SetSystemAttr(ZipPlatform::GetDefaultDirAttributes());
    archive.OpenNewFile(dir, 0, nullptr, -1);
    archive.CloseNewFile(false);
    CZipAddNewFileInfo info(&data, "d/x.bin");
    archive.AddNewFile(info);
}

}  // namespace

TEST(ZipMemFile, GrowsByStepsSeeksAndRefusesBeforeStart)
{
    CZipMemFile f(4);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_EQ(f.GetBufferSize(), 8u);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_THROW(f.Seek(-7, CZipMemFile::current), CZipException);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_EQ(f.Seek(-2, CZipMemFile::end), 4);
    EXPECT_EQ(f.Seek(1, 7), 1);  // unknown origin: from the start
    char out[8] = {};
    EXPECT_EQ(f.Read(out, 8), 5u);
    EXPECT_STREQ(out, "bcdef");
    // Writing past the end fills the gap with zeros.
    f.Seek(8, CZipMemFile::begin);
    f.Write("z", 1);
    const std::vector<unsigned char> want{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'};
    EXPECT_EQ(Bytes(f), want);
}

TEST(ZipMemFile, AttachedBufferIsNeverGrownOrFreed)
{
    unsigned char buffer[4] = {1, 2, 3, 4};
    {
        CZipMemFile f(buffer, sizeof buffer, 1024);
        f.Seek(2, CZipMemFile::begin);
        f.Write("\x09", 1);
        EXPECT_THROW(f.Write("\x07\x07\x07", 3), CZipException);
        EXPECT_EQ(f.GetBuffer(), buffer);
    }
    EXPECT_EQ(buffer[2], 9);
    CZipMemFile owned;
    owned.Write("xy", 2);
    unsigned char* taken = owned.Detach();
    EXPECT_EQ(owned.GetLength(), 0u);
    EXPECT_EQ(std::memcmp(taken, "xy", 2), 0);
    std::free(taken);
}

TEST(ZipMemFile, GrowStepNearTheTopOfTheAddressSpaceThrows)
{
    CZipMemFile f(4);
    f.Write("abcd", 4);
    f.SetGrowBy(SIZE_MAX - 2);  // one more step would pass the top
    EXPECT_THROW(f.Write("e", 1), CZipException);
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_EQ(f.GetBufferSize(), 4u);
}

TEST_F(ZipArchiveLayer, PlainFileRoundTripAndMissingFile)
{
    CZipFile out;
    out.Open(Path("f").c_str(), CZipFile::modeCreate | CZipFile::modeWrite);
    out.Write("hello", 5);
    out.Close();
    CZipFile in;
    in.Open(Path("f").c_str(), CZipFile::modeRead);
    EXPECT_EQ(in.GetLength(), 5u);
    char buf[6] = {};
    in.Read(buf, 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_THROW(in.Read(buf, 1), CZipException);
    CZipFile missing;
    EXPECT_THROW(missing.Open(Path("none").c_str(), CZipFile::modeRead), CZipException);
}

TEST_F(ZipArchiveLayer, EmptyArchiveIsTheEndRecordOnDiskAndInMemory)
{
    CZipArchive archive;
    archive.Open(Path("e.zip").c_str(), CZipArchive::zipCreate, 0);
    archive.Close(0, false);
    ASSERT_EQ(fs::file_size(Path("e.zip")), 22u);

    CZipMemFile mem;
    CZipArchive inMemory;
    inMemory.Open(mem, CZipArchive::zipCreate, false);
    inMemory.Close(0, false);
    ASSERT_EQ(mem.GetLength(), 22u);

    int error = 0;
    zip_t* z = zip_open(Path("e.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zip_get_num_entries(z, 0), 0);
    zip_discard(z);
}

TEST_F(ZipArchiveLayer, WrittenEntriesReadBackThroughPlainLibzip)
{
    CZipMemFile data;
    std::string payload(10000, 'q');
    data.Write(payload.data(), payload.size());
    CZipArchive archive;
    archive.Open(Path("w.zip").c_str(), CZipArchive::zipCreate, 0);
    AddTwoEntries(archive, data);
    EXPECT_EQ(archive.GetCount(), 2u);
    archive.Close(0, false);

    int error = 0;
    zip_t* z = zip_open(Path("w.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 2);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    EXPECT_STREQ(st.name, "d/");
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    ASSERT_EQ(zip_file_get_external_attributes(z, 0, 0, &system, &attributes), 0);
    EXPECT_EQ(system, ZIP_OPSYS_UNIX);
    EXPECT_TRUE(S_ISDIR(attributes >> 16));
    ASSERT_EQ(zip_stat_index(z, 1, 0, &st), 0);
    EXPECT_STREQ(st.name, "d/x.bin");
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(st.size, payload.size());
    zip_discard(z);

    // And through the layer itself, into a memory file.
    CZipArchive reader;
    reader.Open(Path("w.zip").c_str(), CZipArchive::zipOpenReadOnly, 0);
    CZipFileHeader* header = reader.GetFileInfo(1);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->IsDirectory());
    EXPECT_TRUE(reader.GetFileInfo(0)->IsDirectory());
    EXPECT_EQ(reader.GetFileInfo(2), nullptr);
    CZipMemFile out;
    reader.ExtractFile(1, out, true, 65536);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetBuffer()), out.GetLength()), payload);
    EXPECT_EQ(out.GetPosition(), 0u);
    reader.Close(0, false);
}

TEST_F(ZipArchiveLayer, MemoryArchiveRoundTrip)
{
    CZipMemFile data;
    data.Write("abc", 3);
    CZipMemFile image;
    CZipArchive writer;
    writer.Open(image, CZipArchive::zipCreate, false);
    AddTwoEntries(writer, data);
    writer.Close(0, false);
    ASSERT_GT(image.GetLength(), 22u);

    CZipMemFile attached(image.GetBuffer(), image.GetLength(), 0);
    CZipArchive reader;
    reader.Open(attached, CZipArchive::zipOpen, false);
    ASSERT_EQ(reader.GetCount(), 2u);
    CZipMemFile out;
    reader.ExtractFile(1, out);
    EXPECT_EQ(out.GetLength(), 3u);
    reader.Close(0, false);
}

TEST_F(ZipArchiveLayer, BrokenAndForeignInputThrows)
{
    CZipMemFile data;
    std::string payload(5000, 'r');
    data.Write(payload.data(), payload.size());
    CZipMemFile image;
    {
        CZipArchive writer;
        writer.Open(image, CZipArchive::zipCreate, false);
        CZipAddNewFileInfo info(&data, "r.bin");
        info.m_iComprLevel = 0;  // stored, so a flipped data byte survives decompression
        writer.AddNewFile(info);
        writer.Close(0, false);
    }
    std::vector<unsigned char> broken(image.GetBuffer(), image.GetBuffer() + image.GetLength());
    broken[30 + 5 + 100] ^= 0x55;  // inside the data after the local header and name
    CZipMemFile attached(broken.data(), broken.size(), 0);
    CZipArchive reader;
    reader.Open(attached, CZipArchive::zipOpenReadOnly, false);
    CZipMemFile out;
    try {
        reader.ExtractFile(0, out);
        FAIL() << "a checksum mismatch was accepted";
    } catch (const CZipException& e) {
        EXPECT_EQ(e.m_iCause, CZipException::badCrc);
    }
    reader.Close(0, false);

    std::vector<unsigned char> junk(100, 'x');
    CZipMemFile notZip(junk.data(), junk.size(), 0);
    CZipArchive other;
    EXPECT_THROW(other.Open(notZip, CZipArchive::zipOpen, false), CZipException);
    EXPECT_TRUE(other.IsClosed());
    EXPECT_THROW(other.Open(Path("missing.zip").c_str(), CZipArchive::zipOpenReadOnly, 0), CZipException);
}

TEST_F(ZipArchiveLayer, ReadWriteOpenRefusesAnUnwritableFileButReadOnlyOpens)
{
    {
        CZipArchive writer;
        writer.Open(Path("ro.zip").c_str(), CZipArchive::zipCreate, 0);
        writer.Close(0, false);
    }
    ASSERT_EQ(::chmod(Path("ro.zip").c_str(), 0444), 0);
    if (::access(Path("ro.zip").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file modes";
    CZipArchive archive;
    try {
        archive.Open(Path("ro.zip").c_str(), CZipArchive::zipOpen, 0);
        FAIL() << "opened an unwritable archive for writing";
    } catch (const CZipException& e) {
        EXPECT_EQ(e.m_iCause, CZipException::notWritable);
    }
    archive.Close(0, false);
    archive.Open(Path("ro.zip").c_str(), CZipArchive::zipOpenReadOnly, 0);
    EXPECT_EQ(archive.GetCount(), 0u);
    archive.Close(0, false);
}

TEST_F(ZipArchiveLayer, FailedWriteKeepsThePreviousFile)
{
    {
        CZipArchive writer;
        writer.Open(Path("keep.zip").c_str(), CZipArchive::zipCreate, 0);
        writer.Close(0, false);
    }
    const auto before = fs::file_size(Path("keep.zip"));
    CZipMemFile data;
    data.Write("a", 1);
    CZipArchive writer;
    writer.Open(Path("keep.zip").c_str(), CZipArchive::zipCreate, 0);
    CZipAddNewFileInfo info(&data, "a");
    writer.AddNewFile(info);
    CZipAddNewFileInfo twin(&data, "a");
    EXPECT_THROW(writer.AddNewFile(twin), CZipException);
    writer.Close(1, false);  // dropped after the failure
    EXPECT_EQ(fs::file_size(Path("keep.zip")), before);
}
