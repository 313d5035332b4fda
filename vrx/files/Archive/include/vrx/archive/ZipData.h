#pragma once
// ZipData: what folders and parts of a zip package share, a name and the
// folder holding the entry. Names are compared case-insensitively.

namespace VRX::Serialization {

class ZipData {
public:
    ZipData(ZipData* parent, wchar_t const* name);
    virtual ~ZipData();
    ZipData(const ZipData&) = delete;
    ZipData& operator=(const ZipData&) = delete;

    // Copies the entry into a target folder; the base copies nothing.
    virtual bool copyTo(ZipData* target) const;

    wchar_t const* getName() const { return mName; }
    // Replaces the name by a copy of the text, without its last character
    // when dropLast is true.
    void setName(wchar_t const* name, bool dropLast = false);
    // Cuts the name at the index (nothing happens past its end).
    void terminateNameAt(unsigned long index);
    ZipData* getParent() const { return mParent; }
    void setParent(ZipData* parent) { mParent = parent; }
    bool operator<(const ZipData& other) const;
    static wchar_t getDelimiterChar() { return L'/'; }

    // Appends the entry's '/'-separated path in the package to buffer (of
    // capacity characters, holding length of them), with a trailing '/' when
    // trailing is true. The buffer, or null when the path does not fit.
    wchar_t* getPathInPackage(wchar_t* buffer, unsigned long capacity, unsigned long& length,
                              bool trailing) const;

protected:
    wchar_t* mName;
    ZipData* mParent;
};

// Orders entries by name, case-insensitively.
struct SortZipData {
    bool operator()(const ZipData* a, const ZipData* b) const { return *a < *b; }
};

}  // namespace VRX::Serialization
