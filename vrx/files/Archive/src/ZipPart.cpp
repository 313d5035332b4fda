#include "vrx/archive/ZipPart.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "vrx/archive/ZipFolder.h"
#include "vrx/objects/KString.h"
#include "ziparchive/ZipException.h"
#include "ziparchive/ZipFile.h"
#include "ziparchive/ZipMemFile.h"

namespace VRX::Serialization {

using Objects::VRX_W2MB_Template;

ZipPart::ZipPart(ZipData* parent, wchar_t const* name, unsigned short replaceIndex)
    : ZipData(parent, name),
      mFile(new CZipMemFile(kInitialGrowStep)),
      mReplaceIndex(replaceIndex),
      mSource(nullptr),
      mWindowOffset(0),
      mWindowLength(0)
{
}

ZipPart::ZipPart(ZipPart const* source, unsigned long long offset, unsigned int length)
    : ZipData(nullptr, L""),
      mFile(new CZipMemFile(0)),
      mReplaceIndex(0),
      mSource(source),
      mWindowOffset(offset),
      mWindowLength(length)
{
    syncWindow();
}

ZipPart* ZipPart::create(ZipData* parent, wchar_t const* name, unsigned short replaceIndex)
{
    return new ZipPart(parent, name, replaceIndex);
}

ZipPart::~ZipPart()
{
    if (mParent != nullptr) {
        if (auto* folder = dynamic_cast<ZipFolder*>(mParent))
            folder->removePart(this, false);
        mParent = nullptr;
    }
    delete mFile;
}

void ZipPart::impl(CZipMemFile* file)
{
    if (file != mFile)
        delete mFile;
    mFile = file;
}

bool ZipPart::syncWindow() const
{
    if (mSource == nullptr)
        return true;
    if (!mSource->syncWindow())
        return false;
    const CZipMemFile* source = mSource->impl();
    if (mWindowOffset > source->GetLength() || mWindowLength > source->GetLength() - mWindowOffset) {
        mFile->Attach(nullptr, 0, 0);
        return false;
    }
    const size_t position = mFile->GetPosition();
    unsigned char* base = source->GetBuffer();
    mFile->Attach(base ? base + mWindowOffset : nullptr, base ? mWindowLength : 0, 0);
    mFile->Seek(static_cast<long long>(position), CZipMemFile::begin);
    return true;
}

// ---- Position

unsigned long long ZipPart::getCurPos() const
{
    return mFile->GetPosition();
}

long long ZipPart::seek(long long offset, Kq::IBinaryStreamBase::ESeekMode mode)
{
    int from = static_cast<int>(mode);
    if (from < 0 || from > 2)
        from = 0;
    if (!syncWindow())
        return -1;
    try {
        return mFile->Seek(offset, from);
    } catch (const CZipException&) {
        return -1;
    }
}

unsigned long long ZipPart::size() const
{
    syncWindow();
    return mFile->GetLength();
}

bool ZipPart::eof() const
{
    syncWindow();
    return mFile->GetPosition() >= mFile->GetLength();
}

void ZipPart::dumpOutStreamBuffer() const {}

void ZipPart::flush() {}

void dumpOutStreamBuffer(ZipPart*) {}

// ---- Reads

template <class T>
bool ZipPart::readValue(T& value) const
{
    if (!syncWindow())
        return false;
    return mFile->Read(&value, sizeof(T)) == sizeof(T);
}

template <class T>
bool ZipPart::readArray(T* values, unsigned int count) const
{
    if (values == nullptr || !syncWindow())
        return false;
    const size_t bytes = static_cast<size_t>(count) * sizeof(T);
    return mFile->Read(values, bytes) > 0;
}

// Stored bytes other than 0 and 1 read as true: a bool never holds another value.
bool ZipPart::readBools(bool* values, size_t count) const
{
    if (values == nullptr || !syncWindow())
        return false;
    std::vector<unsigned char> raw(count);
    const size_t n = mFile->Read(raw.data(), count);
    for (size_t i = 0; i < n; ++i)
        values[i] = raw[i] != 0;
    return n > 0;
}

bool ZipPart::read(bool& value) const
{
    unsigned char byte = 0;
    if (!syncWindow())
        return false;
    const bool whole = mFile->Read(&byte, 1) == 1;
    if (whole)
        value = byte != 0;
    return whole;
}

bool ZipPart::read(bool* values, unsigned int count) const { return readBools(values, count); }
bool ZipPart::read(char& value) const { return readValue(value); }
bool ZipPart::read(char* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(short& value) const { return readValue(value); }
bool ZipPart::read(short* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(int& value) const { return readValue(value); }
bool ZipPart::read(int* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(long long& value) const { return readValue(value); }
bool ZipPart::read(long long* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(unsigned char& value) const { return readValue(value); }
bool ZipPart::read(unsigned char* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(unsigned short& value) const { return readValue(value); }
bool ZipPart::read(unsigned short* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(unsigned int& value) const { return readValue(value); }
bool ZipPart::read(unsigned int* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(unsigned long long& value) const { return readValue(value); }
bool ZipPart::read(unsigned long long* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(float& value) const { return readValue(value); }
bool ZipPart::read(float* values, unsigned int count) const { return readArray(values, count); }
bool ZipPart::read(double& value) const { return readValue(value); }
bool ZipPart::read(double* values, unsigned int count) const { return readArray(values, count); }

unsigned int ZipPart::readByteArray(char* buffer, unsigned int& length)
{
    if (buffer == nullptr || !syncWindow())
        return 0;
    const size_t position = mFile->GetPosition();
    const size_t left = position < mFile->GetLength() ? mFile->GetLength() - position : 0;
    if (left < length)
        length = static_cast<unsigned int>(left);
    const size_t n = mFile->Read(buffer, length);
    return n > 0 ? length : 0;
}

Kq::IBinaryReadStream* ZipPart::makeSubStream(unsigned long long offset, unsigned int length) const
{
    if (!syncWindow())
        return nullptr;
    const unsigned long long have = mFile->GetLength();
    if (offset > have || length > have - offset)
        return nullptr;
    return new ZipPart(this, offset, length);
}

void ZipPart::deleteSubStream()
{
    delete this;
}

// ---- Writes

// Inline so that typed writes of a fixed width copy their bytes directly.
inline bool ZipPart::writeBytes(const void* data, size_t bytes)
{
    if (mSource != nullptr && !syncWindow())
        return false;
    const size_t position = mFile->GetPosition();
    if (position > kMaxSize || bytes > kMaxSize - position)
        return false;
    // Sequential writers grow geometrically: the step doubles whenever the
    // buffer is outgrown, until doubling would overflow.
    const size_t capacity = mFile->GetBufferSize();
    if (position + bytes > capacity && capacity != 0 && mFile->GetGrowBy() != 0 &&
        mFile->GetGrowBy() <= std::numeric_limits<size_t>::max() / 2)
        mFile->SetGrowBy(mFile->GetGrowBy() * 2);
    try {
        mFile->Write(data, bytes);
    } catch (const CZipException&) {
        return false;
    }
    return true;
}


namespace {

template <class T>
size_t ArrayBytes(unsigned int count)
{
    return static_cast<size_t>(count) * sizeof(T);
}

}  // namespace

#define VRX_ZIPPART_WRITES(T)                                                   \
    bool ZipPart::write(T const& value) { return writeBytes(&value, sizeof(T)); } \
    bool ZipPart::write(T const* values, unsigned int count)                    \
    {                                                                           \
        return values != nullptr && count != 0 && writeBytes(values, ArrayBytes<T>(count)); \
    }

bool ZipPart::write(bool const& value)
{
    const unsigned char byte = value ? 1 : 0;
    return writeBytes(&byte, 1);
}

bool ZipPart::write(bool const* values, unsigned int count)
{
    return values != nullptr && count != 0 && writeBytes(values, ArrayBytes<bool>(count));
}

VRX_ZIPPART_WRITES(char)
VRX_ZIPPART_WRITES(short)
VRX_ZIPPART_WRITES(int)
VRX_ZIPPART_WRITES(long long)
VRX_ZIPPART_WRITES(unsigned char)
VRX_ZIPPART_WRITES(unsigned short)
VRX_ZIPPART_WRITES(unsigned int)
VRX_ZIPPART_WRITES(unsigned long long)
VRX_ZIPPART_WRITES(float)
VRX_ZIPPART_WRITES(double)

#undef VRX_ZIPPART_WRITES

unsigned int ZipPart::writeByteArray(char const* buffer, unsigned int length)
{
    if (buffer == nullptr || length == 0)
        return 0;
    return writeBytes(buffer, length) ? length : 0;
}

// ---- Files

bool ZipPart::readFromFile(wchar_t const* path)
{
    VRX_W2MB_Template<0> name(path);
    if (name.Text() == nullptr)
        CZipException::Throw(CZipException::badName, nullptr, "the file name cannot be converted");
    CZipFile file;
    file.Open(name.Text(), CZipFile::modeRead);
    const uint64_t length = file.GetLength();
    if (length > kMaxSize)
        CZipException::Throw(CZipException::tooBig, name.Text(), "the file is larger than a part can hold");
    // Read aside first, so that a failure leaves the part as it was.
    auto content = std::make_unique<CZipMemFile>(kInitialGrowStep);
    content->SetLength(static_cast<size_t>(length));
    if (length > 0)
        file.Read(content->GetBuffer(), static_cast<size_t>(length));
    file.Close();
    if (mSource != nullptr)
        CZipException::Throw(CZipException::memError, name.Text(), "a sub-stream cannot be replaced");
    impl(content.release());
    return true;
}

bool ZipPart::writeToFile(wchar_t const* path) const
{
    VRX_W2MB_Template<0> name(path);
    if (name.Text() == nullptr)
        CZipException::Throw(CZipException::badName, nullptr, "the file name cannot be converted");
    syncWindow();
    CZipFile file;
    file.Open(name.Text(), CZipFile::modeCreate | CZipFile::modeWrite);
    file.Write(mFile->GetBuffer(), mFile->GetLength());
    file.Close();
    return true;
}

// ---- Copy

bool ZipPart::copyTo(ZipData* target) const
{
    auto* into = dynamic_cast<ZipFolder*>(target);
    if (into == nullptr || into == mParent || into->getPart(mName) != nullptr || !syncWindow())
        return false;
    ZipPart* copy = into->createPart(mName);
    if (copy == nullptr)
        return false;
    const size_t position = mFile->GetPosition();
    mFile->SeekToBegin();
    copy->impl()->SetLength(mFile->GetLength());
    mFile->Read(copy->impl()->GetBuffer(), mFile->GetLength());
    mFile->Seek(static_cast<long long>(position), CZipMemFile::begin);
    return true;
}

}  // namespace VRX::Serialization
