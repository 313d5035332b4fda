// Zip parts as typed binary streams: stored bytes, short reads, seeks,
// sub-streams and growth, plus a seeded run of operations against a plain
// byte-vector model.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ArchiveTestSupport.h"

using namespace archivetest;
using Kq::IBinaryStreamBase;

namespace {

class ZipPartTest : public ::testing::Test {
protected:
    void SetUp() override { UseUtf8Locale(); }

    ZipFolder folder{nullptr, L""};
    ZipPart* part = folder.createPart(L"p");
};

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

template <class T>
std::string StoredForm(T value)
{
    ZipFolder folder(nullptr, L"");
    ZipPart* part = folder.createPart(L"v");
    EXPECT_TRUE(part->write(value));
    EXPECT_EQ(part->getCurPos(), sizeof(T));
    return Hex(PartBytes(part));
}

}  // namespace

TEST_F(ZipPartTest, TypedValuesAreTheirLittleEndianBytes)
{
    EXPECT_EQ(StoredForm<int>(1), "01 00 00 00");
    EXPECT_EQ(StoredForm<double>(1.0), "00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(StoredForm<bool>(true), "01");
    EXPECT_EQ(StoredForm<char>('A'), "41");
    EXPECT_EQ(StoredForm<short>(-2), "FE FF");
    EXPECT_EQ(StoredForm<unsigned short>(0x1234), "34 12");
    EXPECT_EQ(StoredForm<unsigned int>(0xA1B2C3D4u), "D4 C3 B2 A1");
    EXPECT_EQ(StoredForm<long long>(-1), "FF FF FF FF FF FF FF FF");
    EXPECT_EQ(StoredForm<unsigned long long>(0x0102030405060708ull), "08 07 06 05 04 03 02 01");
    EXPECT_EQ(StoredForm<float>(1.0f), "00 00 80 3F");
    EXPECT_EQ(StoredForm<unsigned char>(0xFF), "FF");
}

TEST_F(ZipPartTest, ArraysAreValuesBackToBackAndReadBack)
{
    const short shorts[3] = {1, -1, 256};
    ASSERT_TRUE(part->write(shorts, 3));
    const double doubles[2] = {0.5, -2.0};
    ASSERT_TRUE(part->write(doubles, 2));
    EXPECT_EQ(Hex(PartBytes(part)).substr(0, 17), "01 00 FF FF 00 01");
    part->seek(0, IBinaryStreamBase::kBegin);
    short s[3] = {};
    double d[2] = {};
    ASSERT_TRUE(part->read(s, 3));
    ASSERT_TRUE(part->read(d, 2));
    EXPECT_EQ(std::memcmp(s, shorts, sizeof s), 0);
    EXPECT_EQ(d[1], -2.0);
    EXPECT_TRUE(part->eof());
    // Count 0 writes nothing and answers false; so does a read of 0.
    EXPECT_FALSE(part->write(doubles, 0));
    EXPECT_EQ(part->size(), 22u);
    part->seek(0, IBinaryStreamBase::kBegin);
    EXPECT_FALSE(part->read(d, 0));
}

TEST_F(ZipPartTest, ShortReads)
{
    ASSERT_EQ(part->writeByteArray("abc", 3), 3u);
    part->seek(0, IBinaryStreamBase::kBegin);
    int value = 0;
    EXPECT_FALSE(part->read(value));
    part->seek(0, IBinaryStreamBase::kBegin);
    char chars[4] = {};
    EXPECT_TRUE(part->read(chars, 4));  // 3 bytes read: still true
    EXPECT_STREQ(chars, "abc");
    EXPECT_FALSE(part->read(chars, 4));  // nothing left

    part->seek(1, IBinaryStreamBase::kBegin);
    char buffer[10];
    unsigned int length = 10;
    EXPECT_EQ(part->readByteArray(buffer, length), 2u);
    EXPECT_EQ(length, 2u);
    length = 10;
    EXPECT_EQ(part->readByteArray(buffer, length), 0u);
    EXPECT_EQ(length, 0u);
    // Past the end: nothing, and no length wrapped round.
    part->seek(10, IBinaryStreamBase::kBegin);
    length = 5;
    EXPECT_EQ(part->readByteArray(buffer, length), 0u);
    EXPECT_EQ(length, 0u);
}

TEST_F(ZipPartTest, BoolsReadFromAnyStoredByteAreTrueOrFalse)
{
    ASSERT_EQ(part->writeByteArray("\x00\x02\x01", 3), 3u);
    part->seek(0, IBinaryStreamBase::kBegin);
    bool values[3] = {true, false, false};
    ASSERT_TRUE(part->read(values, 3));
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
    part->seek(1, IBinaryStreamBase::kBegin);
    bool one = false;
    ASSERT_TRUE(part->read(one));
    EXPECT_TRUE(one);
}

TEST_F(ZipPartTest, Seeks)
{
    part->writeByteArray("0123456789", 10);
    EXPECT_EQ(part->seek(4, IBinaryStreamBase::kBegin), 4);
    EXPECT_EQ(part->seek(2, IBinaryStreamBase::kCurrent), 6);
    EXPECT_EQ(part->seek(-1, IBinaryStreamBase::kEnd), 9);
    EXPECT_EQ(part->seek(3, static_cast<IBinaryStreamBase::ESeekMode>(7)), 3);  // as from the start
    EXPECT_EQ(part->seek(-4, IBinaryStreamBase::kCurrent), -1);                 // before 0: refused
    EXPECT_EQ(part->getCurPos(), 3u);
    EXPECT_FALSE(part->eof());
    part->seek(0, IBinaryStreamBase::kEnd);
    EXPECT_TRUE(part->eof());
    ZipPart* empty = folder.createPart(L"empty");
    EXPECT_TRUE(empty->eof());
}

TEST_F(ZipPartTest, SubStreamsShareTheSourceBytes)
{
    part->writeByteArray("\x00\x01\x02\x03\x04\x05\x06", 7);
    Kq::IBinaryReadStream* sub = part->makeSubStream(2, 4);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->size(), 4u);
    unsigned char bytes[4] = {};
    ASSERT_TRUE(sub->read(bytes, 4));
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[3], 5);
    EXPECT_TRUE(sub->eof());
    unsigned char more = 0;
    EXPECT_FALSE(sub->read(more));
    auto* window = dynamic_cast<ZipPart*>(sub);
    ASSERT_NE(window, nullptr);
    window->seek(0, IBinaryStreamBase::kBegin);
    EXPECT_TRUE(window->write(static_cast<unsigned char>(0xAA)));
    EXPECT_EQ(static_cast<unsigned char>(PartBytes(part)[2]), 0xAA);
    // The window cannot grow.
    window->seek(4, IBinaryStreamBase::kBegin);
    EXPECT_FALSE(window->write(static_cast<unsigned char>(1)));
    EXPECT_EQ(window->writeByteArray("z", 1), 0u);
    EXPECT_EQ(part->size(), 7u);
    sub->deleteSubStream();

    EXPECT_EQ(part->makeSubStream(5, 3), nullptr);  // past the data
    EXPECT_EQ(part->makeSubStream(8, 0), nullptr);
    Kq::IBinaryReadStream* atEnd = part->makeSubStream(7, 0);  // an empty window at the end
    ASSERT_NE(atEnd, nullptr);
    EXPECT_TRUE(atEnd->eof());
    atEnd->deleteSubStream();
}

TEST_F(ZipPartTest, SubStreamFollowsTheSourceAndFailsOnceItShrank)
{
    part->writeByteArray("abcdef", 6);
    Kq::IBinaryReadStream* sub = part->makeSubStream(1, 3);
    ASSERT_NE(sub, nullptr);
    // The source grows and moves its bytes: the window reads the new ones.
    std::string big(100000, 'z');
    part->seek(0, IBinaryStreamBase::kEnd);
    part->writeByteArray(big.data(), static_cast<unsigned>(big.size()));
    part->seek(1, IBinaryStreamBase::kBegin);
    part->write('B');
    char c = 0;
    ASSERT_TRUE(sub->read(c));
    EXPECT_EQ(c, 'B');
    // Emptied below the window: reads fail instead of reading freed bytes.
    folder.createPart(L"p");
    EXPECT_FALSE(sub->read(c));
    EXPECT_EQ(sub->seek(0, IBinaryStreamBase::kBegin), -1);
    sub->deleteSubStream();
}

TEST_F(ZipPartTest, GrowthDoublesTheStepAndHugeArraysAreRefused)
{
    std::string kb(1024, 'k');
    std::vector<size_t> steps;
    for (int i = 0; i < 5; ++i) {
        part->writeByteArray(kb.data(), 1024);
        steps.push_back(part->impl()->GetGrowBy());
    }
    // Buffers of 1, 3, 3, 7 and 7 KiB: the step doubles each time one is outgrown.
    EXPECT_EQ(steps, (std::vector<size_t>{1024, 2048, 2048, 4096, 4096}));
    EXPECT_GE(part->impl()->GetBufferSize(), 5u * 1024);

    // count x width passes 4 GiB: refused before a byte of the array is read.
    double one = 1.0;
    EXPECT_FALSE(part->write(&one, 0x20000001u));
    EXPECT_EQ(part->size(), 5u * 1024);
    EXPECT_FALSE(part->write(&one, 0x20000000u));
    // At the limit the position cannot take another byte.
    part->seek(static_cast<long long>(ZipPart::kMaxSize), IBinaryStreamBase::kBegin);
    EXPECT_FALSE(part->write('x'));
    EXPECT_EQ(part->size(), 5u * 1024);
}

TEST_F(ZipPartTest, CopyTo)
{
    part->writeByteArray("payload", 7);
    part->seek(3, IBinaryStreamBase::kBegin);
    EXPECT_FALSE(part->copyTo(&folder));  // its own folder
    ZipFolder* other = folder.createFolder(L"other");
    ASSERT_TRUE(part->copyTo(other));
    EXPECT_EQ(part->getCurPos(), 3u);
    ZipPart* copy = other->findPart(L"P");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PartBytes(copy), "payload");
    EXPECT_EQ(copy->getCurPos(), 0u);
    EXPECT_FALSE(part->copyTo(other));  // a part of that name is there
    EXPECT_EQ(copy->getReplaceIndex(), ZipFolder::kNoReplaceIndex);
}

TEST_F(ZipPartTest, BinaryFormatIsTheInterfacesOwn)
{
    Kq::IBinaryReadStream* r = part;
    Kq::IBinaryWriteStream* w = part;
    EXPECT_EQ(r->binaryFormat(), Kq::kBinaryFormatLittleEndianRaw);
    EXPECT_EQ(w->binaryFormat(), Kq::kBinaryFormatLittleEndianRaw);
}

// Random writes, seeks, reads and sub-stream reads against a byte vector.
TEST_F(ZipPartTest, SeededOperationsMatchAByteVectorModel)
{
    std::mt19937 rng(44103);
    std::vector<char> model;
    size_t position = 0;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        switch (rng() % 6) {
        case 0: {  // typed write
            const int value = static_cast<int>(rng());
            ASSERT_TRUE(part->write(value));
            if (position + 4 > model.size())
                model.resize(position + 4, 0);
            std::memcpy(model.data() + position, &value, 4);
            position += 4;
            break;
        }
        case 1: {  // byte array write
            std::string bytes(rng() % 3000, static_cast<char>(rng()));
            const unsigned n = part->writeByteArray(bytes.data(), static_cast<unsigned>(bytes.size()));
            ASSERT_EQ(n, bytes.size());
            if (bytes.empty())
                break;
            if (position + bytes.size() > model.size())
                model.resize(position + bytes.size(), 0);
            std::memcpy(model.data() + position, bytes.data(), bytes.size());
            position += bytes.size();
            break;
        }
        case 2: {  // seek, sometimes before 0 or past the end
            const long long target = static_cast<long long>(rng() % (model.size() + 20)) - 10;
            const int mode = static_cast<int>(rng() % 4);
            const long long base = mode == 1 ? static_cast<long long>(position)
                                 : mode == 2 ? static_cast<long long>(model.size())
                                             : 0;
            const long long offset = target - base;
            const long long got = part->seek(offset, static_cast<IBinaryStreamBase::ESeekMode>(mode));
            if (base + offset < 0) {
                ASSERT_EQ(got, -1);
            } else {
                ASSERT_EQ(got, base + offset);
                position = static_cast<size_t>(got);
            }
            break;
        }
        case 3: {  // array read
            std::vector<char> out(rng() % 50);
            const bool ok = part->read(out.data(), static_cast<unsigned>(out.size()));
            const size_t expect = position < model.size() ? std::min(out.size(), model.size() - position) : 0;
            ASSERT_EQ(ok, expect > 0);
            if (expect > 0) {
                ASSERT_EQ(std::memcmp(out.data(), model.data() + position, expect), 0);
            }
            position += expect;
            break;
        }
        case 4: {  // single value read
            long long value = 0;
            const bool whole = position + 8 <= model.size();
            ASSERT_EQ(part->read(value), whole);
            if (whole) {
                ASSERT_EQ(std::memcmp(&value, model.data() + position, 8), 0);
            }
            position = std::min(position + 8, std::max(position, model.size()));
            break;
        }
        default: {  // sub-stream over a random window
            const unsigned long long offset = model.empty() ? 0 : rng() % (model.size() + 5);
            const unsigned length = static_cast<unsigned>(rng() % 40);
            Kq::IBinaryReadStream* sub = part->makeSubStream(offset, length);
            if (offset + length > model.size()) {
                ASSERT_EQ(sub, nullptr);
                break;
            }
            ASSERT_NE(sub, nullptr);
            std::vector<char> out(length + 1);
            unsigned got = length + 1;
            sub->readByteArray(out.data(), got);
            ASSERT_EQ(got, length);
            if (length > 0) {
                ASSERT_EQ(std::memcmp(out.data(), model.data() + offset, length), 0);
            }
            sub->deleteSubStream();
            break;
        }
        }
        ASSERT_EQ(part->size(), model.size());
        ASSERT_EQ(part->getCurPos(), position);
    }
    EXPECT_EQ(PartBytes(part), std::string(model.begin(), model.end()));
}
