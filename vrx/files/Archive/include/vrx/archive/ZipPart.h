#pragma once
// ZipPart: a file entry of a zip package. Its bytes live in one growable
// memory file; it is both a readable and a writable Kq binary stream. Values
// are stored as their raw little-endian bytes, back to back.
//
// A sub-stream is a part over a window of another part's bytes: it shares
// them (writing through it changes the source), cannot grow, and finds the
// source's bytes anew at each operation, so it fails rather than touch freed
// memory when the source shrank below the window. It must not outlive the
// source.
//
// A part holds at most kMaxSize bytes (lengths in the zip format's 32-bit
// fields); writes beyond fail.

#include <cstddef>
#include <cstdint>

#include "kqarchive/KqStorage.h"
#include "vrx/archive/ZipData.h"

class CZipMemFile;

namespace VRX::Serialization {

class ZipPart : public ZipData, public virtual Kq::IBinaryReadStream, public virtual Kq::IBinaryWriteStream {
public:
    static constexpr unsigned long long kMaxSize = 0xFFFFFFFFull;
    static constexpr unsigned int kInitialGrowStep = 1024;

    ZipPart(ZipData* parent, wchar_t const* name, unsigned short replaceIndex);
    // A sub-stream over length bytes of source from offset.
    ZipPart(ZipPart const* source, unsigned long long offset, unsigned int length);
    static ZipPart* create(ZipData* parent, wchar_t const* name, unsigned short replaceIndex);
    ~ZipPart() override;

    bool copyTo(ZipData* target) const override;

    CZipMemFile* impl() const { return mFile; }
    // Uses the given memory file, deleting the previous one.
    void impl(CZipMemFile* file);
    unsigned short getReplaceIndex() const { return mReplaceIndex; }
    void setReplaceIndex(unsigned short index) { mReplaceIndex = index; }
    bool isSubStream() const { return mSource != nullptr; }

    // ---- Kq::IBinaryStreamBase
    unsigned long long getCurPos() const override;
    // Mode 0 from the start, 1 from the position, 2 from the end, others as
    // 0. -1 (position unchanged) for a target before 0.
    long long seek(long long offset, Kq::IBinaryStreamBase::ESeekMode mode) override;
    unsigned long long size() const override;

    // ---- Kq::IBinaryReadStream
    bool eof() const override;
    void dumpOutStreamBuffer() const override;
    bool read(bool& value) const override;
    bool read(bool* values, unsigned int count) const override;
    bool read(char& value) const override;
    bool read(char* values, unsigned int count) const override;
    bool read(short& value) const override;
    bool read(short* values, unsigned int count) const override;
    bool read(int& value) const override;
    bool read(int* values, unsigned int count) const override;
    bool read(long long& value) const override;
    bool read(long long* values, unsigned int count) const override;
    bool read(unsigned char& value) const override;
    bool read(unsigned char* values, unsigned int count) const override;
    bool read(unsigned short& value) const override;
    bool read(unsigned short* values, unsigned int count) const override;
    bool read(unsigned int& value) const override;
    bool read(unsigned int* values, unsigned int count) const override;
    bool read(unsigned long long& value) const override;
    bool read(unsigned long long* values, unsigned int count) const override;
    bool read(float& value) const override;
    bool read(float* values, unsigned int count) const override;
    bool read(double& value) const override;
    bool read(double* values, unsigned int count) const override;
    // A sub-stream, or null when the window reaches past this part's data.
    Kq::IBinaryReadStream* makeSubStream(unsigned long long offset, unsigned int length) const override;
    // Deletes the object it is called on.
    void deleteSubStream() override;
    unsigned int readByteArray(char* buffer, unsigned int& length) override;

    // ---- Kq::IBinaryWriteStream
    bool write(bool const& value) override;
    bool write(bool const* values, unsigned int count) override;
    bool write(char const& value) override;
    bool write(char const* values, unsigned int count) override;
    bool write(short const& value) override;
    bool write(short const* values, unsigned int count) override;
    bool write(int const& value) override;
    bool write(int const* values, unsigned int count) override;
    bool write(long long const& value) override;
    bool write(long long const* values, unsigned int count) override;
    bool write(unsigned char const& value) override;
    bool write(unsigned char const* values, unsigned int count) override;
    bool write(unsigned short const& value) override;
    bool write(unsigned short const* values, unsigned int count) override;
    bool write(unsigned int const& value) override;
    bool write(unsigned int const* values, unsigned int count) override;
    bool write(unsigned long long const& value) override;
    bool write(unsigned long long const* values, unsigned int count) override;
    bool write(float const& value) override;
    bool write(float const* values, unsigned int count) override;
    bool write(double const& value) override;
    bool write(double const* values, unsigned int count) override;
    void flush() override;
    unsigned int writeByteArray(char const* buffer, unsigned int length) override;

    // Replaces the bytes by the whole content of the file (position 0). Throws
    // CZipException when it cannot be read or holds more than kMaxSize bytes;
    // the part is then unchanged.
    bool readFromFile(wchar_t const* path);
    // Writes all the bytes to the file, creating or truncating it. Throws
    // CZipException on failure.
    bool writeToFile(wchar_t const* path) const;

private:
    // For a sub-stream: points the memory file at the source's bytes again;
    // false when the source no longer holds the window.
    bool syncWindow() const;
    template <class T>
    bool readValue(T& value) const;
    template <class T>
    bool readArray(T* values, unsigned int count) const;
    bool readBools(bool* values, size_t count) const;
    // Writes bytes at the position; false when they do not fit.
    bool writeBytes(const void* data, size_t bytes);

    CZipMemFile* mFile;
    unsigned short mReplaceIndex;
    ZipPart const* mSource;
    unsigned long long mWindowOffset;
    unsigned int mWindowLength;
};

// Nothing to do: parts live in memory.
void dumpOutStreamBuffer(ZipPart* part);

}  // namespace VRX::Serialization
