#include "vrx/archive/ZipData.h"

#include <cwchar>

#include "vrx/objects/OS.h"

namespace VRX::Serialization {

namespace {

wchar_t* CopyText(wchar_t const* text, bool dropLast)
{
    size_t n = text ? std::wcslen(text) : 0;
    if (dropLast && n > 0)
        --n;
    auto* copy = new wchar_t[n + 1];
    if (n > 0)
        std::wmemcpy(copy, text, n);
    copy[n] = L'\0';
    return copy;
}

}  // namespace

ZipData::ZipData(ZipData* parent, wchar_t const* name) : mName(CopyText(name, false)), mParent(parent) {}

ZipData::~ZipData()
{
    delete[] mName;
}

bool ZipData::copyTo(ZipData*) const
{
    return false;
}

void ZipData::setName(wchar_t const* name, bool dropLast)
{
    wchar_t* copy = CopyText(name, dropLast);
    delete[] mName;
    mName = copy;
}

void ZipData::terminateNameAt(unsigned long index)
{
    if (index < std::wcslen(mName))
        mName[index] = L'\0';
}

bool ZipData::operator<(const ZipData& other) const
{
    return OS::wcsicmp(mName, other.mName) < 0;
}

wchar_t* ZipData::getPathInPackage(wchar_t* buffer, unsigned long capacity, unsigned long& length,
                                   bool trailing) const
{
    if (buffer == nullptr || capacity == 0 || length >= capacity)
        return nullptr;
    if (length == 0 && mParent != nullptr && mParent->getPathInPackage(buffer, capacity, length, true) == nullptr)
        return nullptr;
    const unsigned long n = std::wcslen(mName);
    if (n == 0)
        return buffer;
    if (n + (trailing ? 1 : 0) + length >= capacity)
        return nullptr;
    OS::wcscat_s(buffer + length, capacity - length, mName);
    length += n;
    if (trailing) {
        buffer[length++] = getDelimiterChar();
        buffer[length] = L'\0';
    }
    return buffer;
}

}  // namespace VRX::Serialization
