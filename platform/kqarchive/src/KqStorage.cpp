#include "kqarchive/KqStorage.h"

namespace Kq {

IReadStreamBase::~IReadStreamBase() = default;

int IReadStreamBase::binaryFormat() const
{
    return kBinaryFormatLittleEndianRaw;
}

IWriteStreamBase::~IWriteStreamBase() = default;

int IWriteStreamBase::binaryFormat() const
{
    return kBinaryFormatLittleEndianRaw;
}

IStorageBase::~IStorageBase() = default;

}  // namespace Kq
