#pragma once
// Kq: abstract storage and stream interfaces. A storage holds named
// sub-storages and named streams; a binary stream reads or writes typed
// values, arrays of them and byte arrays at a position. Implementations
// decide where the bytes live. Only the operations below exist, in this slot
// order.

namespace Kq {

// The stored form of every binary stream of this library: values in the
// processor's little-endian order, raw, with no tags, padding or counts.
constexpr int kBinaryFormatLittleEndianRaw = 1;

class IBinaryReadStream;
class IBinaryWriteStream;

class IBinaryStreamBase {
public:
    // Origins of seek; an unknown value is taken as kBegin.
    enum ESeekMode : int { kBegin = 0, kCurrent = 1, kEnd = 2 };

    virtual unsigned long long getCurPos() const = 0;
    // Moves the position; answers the new position, or -1 when refused.
    virtual long long seek(long long offset, ESeekMode mode) = 0;
    virtual unsigned long long size() const = 0;

protected:
    ~IBinaryStreamBase() = default;
};

class IReadStreamBase {
public:
    virtual ~IReadStreamBase();
    // The stored form of the values (kBinaryFormatLittleEndianRaw).
    virtual int binaryFormat() const;
    virtual bool eof() const = 0;
    virtual void dumpOutStreamBuffer() const = 0;
};

class IWriteStreamBase {
public:
    virtual ~IWriteStreamBase();
    virtual int binaryFormat() const;
};

// Typed reads. A single value is read whole or the read answers false; an
// array read answers true when it got at least one byte.
class IBinaryReadStream : public IReadStreamBase, public virtual IBinaryStreamBase {
public:
    virtual bool read(bool& value) const = 0;
    virtual bool read(bool* values, unsigned int count) const = 0;
    virtual bool read(char& value) const = 0;
    virtual bool read(char* values, unsigned int count) const = 0;
    virtual bool read(short& value) const = 0;
    virtual bool read(short* values, unsigned int count) const = 0;
    virtual bool read(int& value) const = 0;
    virtual bool read(int* values, unsigned int count) const = 0;
    virtual bool read(long long& value) const = 0;
    virtual bool read(long long* values, unsigned int count) const = 0;
    virtual bool read(unsigned char& value) const = 0;
    virtual bool read(unsigned char* values, unsigned int count) const = 0;
    virtual bool read(unsigned short& value) const = 0;
    virtual bool read(unsigned short* values, unsigned int count) const = 0;
    virtual bool read(unsigned int& value) const = 0;
    virtual bool read(unsigned int* values, unsigned int count) const = 0;
    virtual bool read(unsigned long long& value) const = 0;
    virtual bool read(unsigned long long* values, unsigned int count) const = 0;
    virtual bool read(float& value) const = 0;
    virtual bool read(float* values, unsigned int count) const = 0;
    virtual bool read(double& value) const = 0;
    virtual bool read(double* values, unsigned int count) const = 0;
    // A stream over a window of this one's bytes; released with
    // deleteSubStream() called on the sub-stream. Null when refused.
    virtual IBinaryReadStream* makeSubStream(unsigned long long offset, unsigned int length) const = 0;
    virtual void deleteSubStream() = 0;
    // Reads up to length bytes (length is lowered to what was read); answers
    // the count read, 0 when none.
    virtual unsigned int readByteArray(char* buffer, unsigned int& length) = 0;
};

// Typed writes: true when the whole value or array was written.
class IBinaryWriteStream : public IWriteStreamBase, public virtual IBinaryStreamBase {
public:
    virtual bool write(bool const& value) = 0;
    virtual bool write(bool const* values, unsigned int count) = 0;
    virtual bool write(char const& value) = 0;
    virtual bool write(char const* values, unsigned int count) = 0;
    virtual bool write(short const& value) = 0;
    virtual bool write(short const* values, unsigned int count) = 0;
    virtual bool write(int const& value) = 0;
    virtual bool write(int const* values, unsigned int count) = 0;
    virtual bool write(long long const& value) = 0;
    virtual bool write(long long const* values, unsigned int count) = 0;
    virtual bool write(unsigned char const& value) = 0;
    virtual bool write(unsigned char const* values, unsigned int count) = 0;
    virtual bool write(unsigned short const& value) = 0;
    virtual bool write(unsigned short const* values, unsigned int count) = 0;
    virtual bool write(unsigned int const& value) = 0;
    virtual bool write(unsigned int const* values, unsigned int count) = 0;
    virtual bool write(unsigned long long const& value) = 0;
    virtual bool write(unsigned long long const* values, unsigned int count) = 0;
    virtual bool write(float const& value) = 0;
    virtual bool write(float const* values, unsigned int count) = 0;
    virtual bool write(double const& value) = 0;
    virtual bool write(double const* values, unsigned int count) = 0;
    virtual void flush() = 0;
    // Writes length bytes; answers the count written, 0 on failure.
    virtual unsigned int writeByteArray(char const* buffer, unsigned int length) = 0;
};

// A tree node holding named sub-storages and streams.
class IStorageBase {
public:
    virtual ~IStorageBase();
    virtual IStorageBase* openSubStorage(wchar_t const* name, bool create) = 0;
    virtual bool destroyStorage(wchar_t const* name) = 0;
    virtual IBinaryReadStream* openReadStream(wchar_t const* name, bool shared, bool create, bool reset) = 0;
    virtual IBinaryWriteStream* openWriteStream(wchar_t const* name, bool shared, bool create, bool reset) = 0;
    virtual bool destroyStream(wchar_t const* name) = 0;
    virtual unsigned int subStoragesCount() const = 0;
    virtual wchar_t const* subStorageName(unsigned long index) const = 0;
    virtual unsigned int streamsCount() const = 0;
    virtual wchar_t const* streamName(unsigned long index) const = 0;
    virtual bool commit() = 0;
    virtual bool renameStorage(wchar_t const* from, wchar_t const* to) = 0;
    virtual bool renameStream(wchar_t const* from, wchar_t const* to) = 0;
    virtual wchar_t const* name() const = 0;
};

}  // namespace Kq
