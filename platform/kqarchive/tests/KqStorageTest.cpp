// The interfaces' own behaviour: the binary format both stream kinds answer.

#include <gtest/gtest.h>

#include "kqarchive/KqStorage.h"

namespace {

class NullRead : public Kq::IReadStreamBase {
public:
    bool eof() const override { return true; }
    void dumpOutStreamBuffer() const override {}
};

class NullWrite : public Kq::IWriteStreamBase {};

}  // namespace

TEST(KqStreams, BothStreamKindsAnswerTheLittleEndianRawFormat)
{
    NullRead r;
    NullWrite w;
    EXPECT_EQ(r.binaryFormat(), Kq::kBinaryFormatLittleEndianRaw);
    EXPECT_EQ(w.binaryFormat(), Kq::kBinaryFormatLittleEndianRaw);
    EXPECT_EQ(static_cast<Kq::IBinaryStreamBase::ESeekMode>(2), Kq::IBinaryStreamBase::kEnd);
}
