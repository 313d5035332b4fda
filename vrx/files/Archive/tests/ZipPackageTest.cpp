// The zip package: opening fixtures made by other zip writers, the folder tree
// and its storage interface, saving to files and memory, checked with unzip,
// zipinfo, plain libzip and (when present) Python's zipfile.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "ArchiveTestSupport.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"

using namespace archivetest;
using VRX::Serialization::ZipData;
namespace fs = std::filesystem;

namespace {

class ZipPackageTest : public ::testing::Test {
protected:
    void SetUp() override { UseUtf8Locale(); }

    static std::wstring Fixture(const char* name)
    {
        return Wide((cgtest::testdataDir() / "archives" / name).string());
    }
    std::wstring Temp(const char* name) const { return Wide((dir.path() / name).string()); }

    cgtest::TempDir dir;
};

struct PackageDeleter {
    void operator()(ZipPackage* p) const
    {
        if (p)
            p->destroy();
    }
};
using PackagePtr = std::unique_ptr<ZipPackage, PackageDeleter>;

PackagePtr Open(const std::wstring& path, ZipPackage::EZipStatus& status)
{
    return PackagePtr(ZipPackage::open(path.c_str(), status));
}

// A package with nested folders and parts of several sizes.
PackagePtr MakeSample()
{
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(L"", status));
    ZipFolder* root = package->getRoot();
    root->createPart(L"top.bin")->writeByteArray("top", 3);
    ZipFolder* a = root->createFolder(L"a");
    a->createPart(L"x.bin")->writeByteArray("x-data", 6);
    ZipFolder* deep = a->createFolder(L"b")->createFolder(L"c");
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    deep->createPart(L"big.bin")->writeByteArray(big.data(), static_cast<unsigned>(big.size()));
    root->createFolder(L"empty");
    root->createPart(L"zero.bin");
    return package;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening archives of other writers

TEST_F(ZipPackageTest, FixturesOpenAsTheirFolderTrees)
{
    struct Case {
        const char* file;
        const char* tree;
    };
    const Case cases[] = {
        // A folder without its own entry is made; the later sub-folders come first.
        {"missing_dirs.zip", "b/\na/\n  x.bin=x-data\n"},
        {"reversed.zip", "b/\n  y.bin=y-data\na/\n  x.bin=x-data\n"},
        {"case_clash.zip", "a/\n  x.bin=x-data\n"},
        {"duplicates.zip", "d/\n  same.bin=first\n"},
        {"zip64.zip", nullptr},
        {"utf8.zip", "日本/\nGrüße/\n  naïve.bin=utf8\n"},
        {"empty_dirs.zip", "lead/\n  x.bin=lead\na/\n  b.bin=double\n"},
        {"infozip.zip", "tree/\n  top.txt=top\n\n  sub/\n    deep/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ZipPackage::EZipStatus status = ZipPackage::kZipSaveFailed;
        PackagePtr package = Open(Fixture(c.file), status);
        ASSERT_TRUE(package) << "status " << status;
        EXPECT_EQ(status, ZipPackage::kZipOk);
        if (c.tree) {
            std::string listing = ListTree(package->getRoot());
            // infozip's leaf holds 100 lines: compare only its first part.
            if (std::string(c.file) == "infozip.zip")
                listing = listing.substr(0, std::string(c.tree).size());
            EXPECT_EQ(listing, c.tree);
        }
    }
}

TEST_F(ZipPackageTest, ReplaceIndexesAndTheMadeFolder)
{
    ZipPackage::EZipStatus status;
    PackagePtr package = Open(Fixture("missing_dirs.zip"), status);
    ASSERT_TRUE(package);
    ZipFolder* a = package->getRoot()->findFolder(L"A");
    ZipFolder* b = package->getRoot()->getFolder(L"b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getReplaceIndex(), ZipFolder::kNoReplaceIndex);
    EXPECT_EQ(b->getReplaceIndex(), 1);
    EXPECT_EQ(a->findPart(L"X.BIN")->getReplaceIndex(), 0);
    EXPECT_EQ(a->getParent(), package->getRoot());
    EXPECT_FALSE(package->isReadOnly());
    EXPECT_STREQ(package->getFilePath(), Fixture("missing_dirs.zip").c_str());

    PackagePtr zip64 = Open(Fixture("zip64.zip"), status);
    ASSERT_TRUE(zip64);
    EXPECT_EQ(PartBytes(zip64->getRoot()->findPart(L"big.bin")).size(), 1000u);
}

TEST_F(ZipPackageTest, BrokenOrForeignFilesFailWithStatus2)
{
    const auto notZip = dir.write("text.zip", "this is not an archive");
    const std::wstring paths[] = {Fixture("truncated.zip"), Fixture("crc_broken.zip"), Wide(notZip.string()),
                                  Temp("missing.zip"), Wide(dir.path().string())};
    for (const auto& path : paths) {
        SCOPED_TRACE(Narrow(path.c_str()));
        ZipPackage::EZipStatus status = ZipPackage::kZipOk;
        EXPECT_EQ(ZipPackage::open(path.c_str(), status), nullptr);
        EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
    }
    ZipPackage::EZipStatus status = ZipPackage::kZipOk;
    EXPECT_EQ(ZipPackage::open(static_cast<const wchar_t*>(nullptr), status), nullptr);
    EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
    unsigned char junk[64] = {'P', 'K', 3, 4};
    EXPECT_EQ(ZipPackage::open(junk, sizeof junk, status), nullptr);
    EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
}

TEST_F(ZipPackageTest, IsZipPackage)
{
    EXPECT_TRUE(ZipPackage::IsZipPackage(Fixture("methods.zip").c_str()));
    EXPECT_FALSE(ZipPackage::IsZipPackage(Temp("missing.zip").c_str()));
    EXPECT_FALSE(ZipPackage::IsZipPackage(Wide(dir.write("t.txt", "text").string()).c_str()));
    EXPECT_FALSE(ZipPackage::IsZipPackage(nullptr));
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ZipPackageTest, SavedArchiveHasDirectoriesFirstBreadthFirstAndPassesOutsideReaders)
{
    PackagePtr package = MakeSample();
    ZipPackage::EZipStatus status;
    ASSERT_TRUE(package->saveAs(Temp("out.zip").c_str(), status));
    EXPECT_EQ(status, ZipPackage::kZipOk);
    const std::string path = Narrow(Temp("out.zip").c_str());

    const auto entries = ReadWithLibzip(path);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    const std::vector<std::string> want{"a/", "empty/", "a/b/", "a/b/c/", "top.bin", "zero.bin", "a/x.bin",
                                        "a/b/c/big.bin"};
    EXPECT_EQ(names, want);

    if (HaveTool("unzip")) {
        const auto [rc, out] = RunTool({"unzip", "-t", path});
        EXPECT_EQ(rc, 0) << out;
    }
    if (HaveTool("zipinfo")) {
        const auto [rc, out] = RunTool({"zipinfo", path});
        EXPECT_EQ(rc, 0);
        // Directories stored with Unix directory attributes; files deflated.
        // Directories stored with Unix directory attributes, files deflated.
        std::istringstream lines(out);
        std::string line;
        int dirs = 0, files = 0;
        while (std::getline(lines, line)) {
            if (line.size() > 1 && line.back() == '/' && line[0] == 'd') {
                EXPECT_EQ(line.rfind("drwxr-xr-x", 0), 0u) << line;
                EXPECT_NE(line.find(" stor "), std::string::npos) << line;
                ++dirs;
            } else if (line.rfind("-rw-r--r--", 0) == 0) {
                EXPECT_NE(line.find(" def"), std::string::npos) << line;
                ++files;
            }
        }
        EXPECT_EQ(dirs, 4);
        EXPECT_EQ(files, 4);
    }
    if (HaveTool("python3")) {
        const char* script =
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "print(' '.join(i.filename for i in z.infolist()))\n"
            "print(len(z.read('a/b/c/big.bin')))\n";
        const auto [rc, out] = RunTool({"python3", "-c", script, path});
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out, "a/ empty/ a/b/ a/b/c/ top.bin zero.bin a/x.bin a/b/c/big.bin\n70000\n");
    }

    // The memory image is the same archive.
    unsigned char* image = nullptr;
    const unsigned int size = package->saveToMemory(&image, status);
    ASSERT_NE(image, nullptr);
    const std::string imagePath = (dir.path() / "image.zip").string();
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image), size);
    package->releaseBuffer(image);
    EXPECT_EQ(ReadWithLibzip(imagePath), entries);
    if (HaveTool("unzip")) {
        const auto [rc, out] = RunTool({"unzip", "-t", imagePath});
        EXPECT_EQ(rc, 0) << out;
    }
}

TEST_F(ZipPackageTest, OpenSaveOpenKeepsTreeAndBytes)
{
    const char* fixtures[] = {"missing_dirs.zip", "reversed.zip", "utf8.zip", "infozip.zip",
                              "methods.zip", "zip64.zip", "empty_dirs.zip", "duplicates.zip"};
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        ZipPackage::EZipStatus status;
        PackagePtr first = Open(Fixture(name), status);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->saveAs(Temp("again.zip").c_str(), status));
        PackagePtr second = Open(Temp("again.zip"), status);
        ASSERT_TRUE(second);
        EXPECT_EQ(CanonicalTree(second->getRoot()), CanonicalTree(first->getRoot()));
    }
}

TEST_F(ZipPackageTest, SaveAndSaveToMemoryRoundTrip)
{
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(Temp("own.zip").c_str(), status));
    ASSERT_TRUE(package);
    EXPECT_FALSE(fs::exists(dir.path() / "own.zip"));  // create touches nothing
    PackagePtr sample = MakeSample();
    for (unsigned i = 0; i < sample->getRoot()->folders(); ++i)
        sample->getRoot()->folder(i)->copyTo(package->getRoot());
    for (unsigned i = 0; i < sample->getRoot()->parts(); ++i)
        sample->getRoot()->part(i)->copyTo(package->getRoot());
    EXPECT_EQ(CanonicalTree(package->getRoot()), CanonicalTree(sample->getRoot()));
    ASSERT_TRUE(package->save(status));
    PackagePtr fromFile = Open(Temp("own.zip"), status);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(CanonicalTree(fromFile->getRoot()), CanonicalTree(sample->getRoot()));

    unsigned char* image = nullptr;
    const unsigned int size = package->saveToMemory(&image, status);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(status, ZipPackage::kZipOk);
    PackagePtr fromMemory(ZipPackage::open(image, size, status));
    package->releaseBuffer(image);
    ASSERT_TRUE(fromMemory);
    EXPECT_TRUE(fromMemory->isReadOnly());
    EXPECT_STREQ(fromMemory->getFilePath(), L"");
    EXPECT_EQ(CanonicalTree(fromMemory->getRoot()), CanonicalTree(sample->getRoot()));
}

TEST_F(ZipPackageTest, EmptyPackageSavesTheEmptyArchive)
{
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(status));
    unsigned char* image = nullptr;
    EXPECT_EQ(package->saveToMemory(&image, status), 22u);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[0], 'P');
    EXPECT_EQ(image[3], 6);
    package->releaseBuffer(image);
    ASSERT_TRUE(package->saveAs(Temp("empty.zip").c_str(), status));
    EXPECT_EQ(fs::file_size(dir.path() / "empty.zip"), 22u);
    PackagePtr reopened = Open(Temp("empty.zip"), status);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getRoot()->folders() + reopened->getRoot()->parts(), 0u);
    // A package without a path cannot be saved in place.
    EXPECT_FALSE(package->save(status));
    EXPECT_EQ(status, ZipPackage::kZipSaveFailed);
}

TEST_F(ZipPackageTest, OverlongPathFailsTheSaveAndKeepsThePreviousFile)
{
    PackagePtr package = MakeSample();
    ZipPackage::EZipStatus status;
    ASSERT_TRUE(package->saveAs(Temp("keep.zip").c_str(), status));
    const auto before = ReadWithLibzip(Narrow(Temp("keep.zip").c_str()));
    ASSERT_FALSE(before.empty());

    // 11 folders of 99 characters: a path of 1,100 characters.
    ZipFolder* f = package->getRoot();
    for (int i = 0; i < 11; ++i)
        f = f->createFolder(std::wstring(99, static_cast<wchar_t>(L'a' + i)).c_str());
    f->createPart(L"deep.bin");
    EXPECT_FALSE(package->saveAs(Temp("keep.zip").c_str(), status));
    EXPECT_EQ(status, ZipPackage::kZipSaveAsFailed);
    EXPECT_EQ(ReadWithLibzip(Narrow(Temp("keep.zip").c_str())), before);
    unsigned char* image = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(package->saveToMemory(&image, status), 0u);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(status, ZipPackage::kZipSaveAsFailed);
}

TEST_F(ZipPackageTest, PathInPackage)
{
    PackagePtr package = MakeSample();
    ZipFolder* b = package->getRoot()->findFolder(L"a")->findFolder(L"b");
    ZipPart* big = b->findFolder(L"c")->findPart(L"big.bin");
    wchar_t buffer[32] = {};
    unsigned long length = 0;
    EXPECT_STREQ(big->getPathInPackage(buffer, 32, length, false), L"a/b/c/big.bin");
    EXPECT_EQ(length, 13u);
    buffer[0] = 0;
    length = 0;
    EXPECT_STREQ(b->getPathInPackage(buffer, 32, length, true), L"a/b/");
    buffer[0] = 0;
    length = 0;
    EXPECT_EQ(big->getPathInPackage(buffer, 13, length, false), nullptr);  // no room for the terminator
    length = 0;
    EXPECT_EQ(big->getPathInPackage(buffer, 0, length, false), nullptr);
}

// ---------------------------------------------------------------------------
// Folders and the storage interface

TEST_F(ZipPackageTest, FolderEditing)
{
    PackagePtr package = MakeSample();
    ZipFolder* root = package->getRoot();
    ZipPart* top = root->findPart(L"top.bin");
    top->seek(2, Kq::IBinaryStreamBase::kBegin);
    EXPECT_EQ(root->createPart(L"TOP.BIN"), top);  // same part, emptied
    EXPECT_EQ(top->size(), 0u);
    EXPECT_EQ(top->getCurPos(), 0u);

    ZipFolder other(nullptr, L"a");
    EXPECT_FALSE(root->addFolder(&other));
    ZipPart clash(nullptr, L"Zero.bin", 0xFFFF);
    EXPECT_FALSE(root->addPart(&clash));
    EXPECT_EQ(root->parts(), 2u);
    EXPECT_EQ(root->folders(), 2u);
    EXPECT_EQ(root->part(2), nullptr);
    EXPECT_EQ(root->folder(2), nullptr);

    // A sub-folder and a part may share a name.
    ASSERT_NE(root->createPart(L"a"), nullptr);
    EXPECT_EQ(root->parts(), 3u);
    EXPECT_TRUE(root->deletePart(L"A"));
    EXPECT_FALSE(root->deletePart(L"A"));

    auto* loose = new ZipFolder(nullptr, L"loose");
    EXPECT_TRUE(root->addFolder(loose));
    EXPECT_EQ(loose->getParent(), root);
    EXPECT_TRUE(root->removeFolder(loose, false));
    EXPECT_EQ(root->findFolder(L"loose"), nullptr);
    EXPECT_TRUE(root->addFolder(loose));
    EXPECT_TRUE(root->removeFolder(loose, true));  // deleted
    EXPECT_TRUE(root->deleteFolder(L"a"));
    EXPECT_EQ(root->findFolder(L"a"), nullptr);
    // Deleting a part detaches it from its folder.
    delete root->findPart(L"zero.bin");
    EXPECT_EQ(root->parts(), 1u);
}

TEST_F(ZipPackageTest, StorageInterface)
{
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(L"", status));
    Kq::IStorageBase* root = package->getRoot();
    EXPECT_EQ(root->openSubStorage(L"s", false), nullptr);
    Kq::IStorageBase* s = root->openSubStorage(L"s", true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(root->openSubStorage(L"S", false), s);
    EXPECT_STREQ(s->name(), L"s");

    EXPECT_EQ(s->openReadStream(L"r", false, false, true), nullptr);
    EXPECT_EQ(s->streamsCount(), 0u);
    Kq::IBinaryWriteStream* w = s->openWriteStream(L"w", false, true, true);
    ASSERT_NE(w, nullptr);
    w->write(42);
    Kq::IBinaryReadStream* r = s->openReadStream(L"w", false, true, true);
    int value = 0;
    ASSERT_TRUE(r->read(value));
    EXPECT_EQ(value, 42);
    EXPECT_NE(s->openReadStream(L"r", false, true, true), nullptr);  // created empty
    EXPECT_EQ(s->streamsCount(), 2u);
    EXPECT_STREQ(s->streamName(1), L"r");
    EXPECT_EQ(s->streamName(2), nullptr);
    // Reopening for writing with reset empties the stream.
    EXPECT_EQ(s->openWriteStream(L"w", false, false, true)->size(), 0u);

    EXPECT_EQ(root->subStoragesCount(), 1u);
    EXPECT_STREQ(root->subStorageName(0), L"s");
    EXPECT_EQ(root->subStorageName(1), nullptr);
    EXPECT_TRUE(root->commit());
    EXPECT_FALSE(root->renameStorage(L"s", L"t"));
    EXPECT_FALSE(s->renameStream(L"w", L"v"));
    EXPECT_TRUE(s->destroyStream(L"W"));
    EXPECT_FALSE(s->destroyStream(L"W"));
    EXPECT_TRUE(root->destroyStorage(L"s"));
    EXPECT_EQ(root->subStoragesCount(), 0u);
}

TEST_F(ZipPackageTest, FolderCopyRefusesItsParentAClashAndItsOwnSubtree)
{
    PackagePtr package = MakeSample();
    ZipFolder* root = package->getRoot();
    ZipFolder* a = root->findFolder(L"a");
    EXPECT_FALSE(a->copyTo(root));
    EXPECT_FALSE(a->copyTo(a->findFolder(L"b")));
    EXPECT_FALSE(a->copyTo(a));
    ZipFolder* target = root->createFolder(L"copy");
    ASSERT_TRUE(a->copyTo(target));
    EXPECT_FALSE(a->copyTo(target));
    ZipFolder* copied = target->findFolder(L"a");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(CanonicalTree(copied), CanonicalTree(a));
}

TEST_F(ZipPackageTest, PartsFromAndToFiles)
{
    PackagePtr package = MakeSample();
    ZipFolder* root = package->getRoot();
    const auto source = dir.write("in.bin", std::string("file\0bytes", 10));
    ZipPart* part = root->createPartFromFile(Wide(source.string()).c_str(), L"in.bin");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(PartBytes(part), std::string("file\0bytes", 10));
    EXPECT_EQ(root->createPartFromFile(Temp("missing").c_str(), L"gone.bin"), nullptr);
    ASSERT_NE(root->findPart(L"gone.bin"), nullptr);  // the empty part stays
    EXPECT_EQ(root->findPart(L"gone.bin")->size(), 0u);

    ASSERT_TRUE(root->extractPartToFile(Temp("out.bin").c_str(), L"IN.BIN"));
    std::ifstream in(dir.path() / "out.bin", std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, std::string("file\0bytes", 10));
    EXPECT_FALSE(root->extractPartToFile(Temp("out.bin").c_str(), L"none"));
    EXPECT_FALSE(root->extractPartToFile(Temp("no/such/folder/out.bin").c_str(), L"in.bin"));
}

TEST_F(ZipPackageTest, ConcurrentCreationMakesOneEntryPerName)
{
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(L"", status));
    ZipFolder* root = package->getRoot();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([root] {
            for (int i = 0; i < 200; ++i) {
                const std::wstring name = L"n" + std::to_wstring(i % 20);
                root->createFolder(name.c_str());
                root->openReadStream(name.c_str(), false, true, false);
                root->findPart(name.c_str());
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(root->folders(), 20u);
    EXPECT_EQ(root->parts(), 20u);
}

// ---------------------------------------------------------------------------
// Seeded generators of hostile archives

namespace {

// An archive made with plain libzip from the names and contents.
std::vector<unsigned char> BuildArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(sink);
    zip_t* z = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
    std::vector<std::string> keep;
    keep.reserve(entries.size());
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_int64_t index = -1;
        if (!name.empty() && name.back() == '/') {
            index = zip_dir_add(z, name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* s = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
            index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW);
            if (index < 0)
                zip_source_free(s);
        }
        if (index >= 0 && (data.size() % 2 == 0))  // some stored, some deflated
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    std::vector<unsigned char> out;
    if (zip_close(z) == 0 && zip_source_open(sink) == 0) {
        unsigned char chunk[4096];
        zip_int64_t n = 0;
        while ((n = zip_source_read(sink, chunk, sizeof chunk)) > 0)
            out.insert(out.end(), chunk, chunk + n);
        zip_source_close(sink);
    } else {
        zip_discard(z);
    }
    zip_source_free(sink);
    zip_error_fini(&error);
    return out;
}

std::string RandomName(std::mt19937& rng)
{
    static const char* pieces[] = {"a", "A", "b", "..", ".", "", "x.bin", "X.BIN", "\xc3\xa9", "\xff\xfe", "sub"};
    std::string name;
    const int depth = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < depth; ++i) {
        if (i)
            name += '/';
        name += rng() % 40 == 0 ? std::string(1100, 'L') : pieces[rng() % std::size(pieces)];
    }
    if (rng() % 3 == 0)
        name += '/';
    if (rng() % 10 == 0)
        name = "/" + name;
    return name;
}

}  // namespace

TEST_F(ZipPackageTest, HostileArchivesGiveAPackageOrStatus2)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::pair<std::string, std::string>> entries;
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i)
            entries.emplace_back(RandomName(rng), std::string(rng() % 300, static_cast<char>('a' + i)));
        std::vector<unsigned char> image = BuildArchive(entries);
        if (image.empty())
            continue;
        switch (round % 4) {
        case 1:  // truncated
            image.resize(rng() % image.size());
            break;
        case 2:  // flipped bytes
            for (int k = 0; k < 3; ++k)
                image[rng() % image.size()] ^= static_cast<unsigned char>(1 + rng() % 255);
            break;
        case 3:  // a false uncompressed size in the central directory
            for (size_t i = 0; i + 46 < image.size(); ++i)
                if (image[i] == 'P' && image[i + 1] == 'K' && image[i + 2] == 1 && image[i + 3] == 2) {
                    image[i + 24] ^= 0x10;
                    break;
                }
            break;
        default:
            break;
        }
        ZipPackage::EZipStatus status = ZipPackage::kZipOk;
        PackagePtr package(ZipPackage::open(image.data(), static_cast<unsigned>(image.size()), status));
        if (!package) {
            EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
            continue;
        }
        EXPECT_EQ(status, ZipPackage::kZipOk);
        // Names hold no delimiter once in the tree, and what saves reopens alike.
        unsigned char* saved = nullptr;
        const unsigned size = package->saveToMemory(&saved, status);
        if (saved == nullptr) {
            EXPECT_EQ(status, ZipPackage::kZipSaveAsFailed);  // an overlong path
            continue;
        }
        PackagePtr again(ZipPackage::open(saved, size, status));
        package->releaseBuffer(saved);
        ASSERT_TRUE(again);
        EXPECT_EQ(CanonicalTree(again->getRoot()), CanonicalTree(package->getRoot()));
    }
}

TEST_F(ZipPackageTest, MoreEntriesThanTheReplaceIndexHoldsFailTheOpen)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 65537; ++i)
        entries.emplace_back("d" + std::to_string(i) + "/", "");
    std::vector<unsigned char> image = BuildArchive(entries);
    ASSERT_FALSE(image.empty());
    ZipPackage::EZipStatus status = ZipPackage::kZipOk;
    EXPECT_EQ(ZipPackage::open(image.data(), static_cast<unsigned>(image.size()), status), nullptr);
    EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
}

TEST_F(ZipPackageTest, FalseSizesFailTheOpen)
{
    for (const uint32_t n : {4000u, 4001u}) {  // stored, then deflated
        SCOPED_TRACE(n);
        std::string payload(n, '\0');
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(i * 31 % 7);
        std::vector<unsigned char> image = BuildArchive({{"s.bin", payload}});
        ASSERT_FALSE(image.empty());
        // The uncompressed size, in the local header (offset 22) and in the
        // central directory (offset 24), claims one byte less than the data.
        auto patch = [&image, n](size_t at) {
            uint32_t size = 0;
            std::memcpy(&size, &image[at], 4);
            ASSERT_EQ(size, n);
            size -= 1;
            std::memcpy(&image[at], &size, 4);
        };
        patch(22);
        for (size_t i = 0; i + 4 < image.size(); ++i)
            if (image[i] == 'P' && image[i + 1] == 'K' && image[i + 2] == 1 && image[i + 3] == 2) {
                patch(i + 24);
                break;
            }
        ZipPackage::EZipStatus status = ZipPackage::kZipOk;
        EXPECT_EQ(ZipPackage::open(image.data(), static_cast<unsigned>(image.size()), status), nullptr);
        EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
    }
}

TEST_F(ZipPackageTest, NamesTheLocaleCannotConvert)
{
    std::setlocale(LC_ALL, "C");
    // Under the C locale a non-ASCII entry name cannot be converted: status 2.
    ZipPackage::EZipStatus status = ZipPackage::kZipOk;
    EXPECT_EQ(ZipPackage::open(Fixture("utf8.zip").c_str(), status), nullptr);
    EXPECT_EQ(status, ZipPackage::kZipOpenFailed);
    // Nor can a wide name be saved: status 4, no entry written wrongly.
    PackagePtr package(ZipPackage::create(status));
    package->getRoot()->createPart(L"caf\u00e9.bin")->write(1);
    unsigned char* image = nullptr;
    EXPECT_EQ(package->saveToMemory(&image, status), 0u);
    EXPECT_EQ(status, ZipPackage::kZipSaveAsFailed);
    EXPECT_EQ(image, nullptr);
    UseUtf8Locale();
}

TEST_F(ZipPackageTest, AFileOfFourGibibytesIsNotReadIntoAPart)
{
    const fs::path big = dir.path() / "big.bin";
    {
        std::ofstream(big).put('x');
    }
    std::error_code ec;
    fs::resize_file(big, 4ull << 30, ec);  // sparse: no disk space used
    if (ec)
        GTEST_SKIP() << "cannot make a sparse file here";
    ZipPackage::EZipStatus status;
    PackagePtr package(ZipPackage::create(status));
    EXPECT_EQ(package->getRoot()->createPartFromFile(Wide(big.string()).c_str(), L"big"), nullptr);
    EXPECT_EQ(package->getRoot()->findPart(L"big")->size(), 0u);
}
