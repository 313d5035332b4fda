#pragma once
// Helpers of the file-handler tests: wide and narrow texts, captured reports
// and owned string results.

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace fileiotest {

using VRX::Objects::KString;

inline void UseUtf8Locale()
{
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "en_US.UTF-8");
}

inline std::wstring Wide(const std::string& text)
{
    std::wstring out(text.size() + 1, L'\0');
    const size_t n = std::mbstowcs(out.data(), text.c_str(), out.size());
    out.resize(n == static_cast<size_t>(-1) ? 0 : n);
    return out;
}

inline std::string Narrow(const wchar_t* text)
{
    std::string out(text ? std::wcslen(text) * 4 + 1 : 1, '\0');
    const size_t n = text ? std::wcstombs(out.data(), text, out.size()) : 0;
    out.resize(n == static_cast<size_t>(-1) ? 0 : n);
    return out;
}

inline KString K(const std::string& text)
{
    return KString(Wide(text).c_str());
}

struct KStringDeleter {
    void operator()(KString* s) const { delete s; }
};
using Owned = std::unique_ptr<KString, KStringDeleter>;

inline std::string Text(const Owned& s)
{
    return s ? Narrow(s->ToChars()) : std::string("<null>");
}

// Collects the object model's error and warning reports while alive.
class CapturedReports : public VRX::Objects::IErrorHandler {
public:
    CapturedReports()
        : mPrevious(VRX::Objects::ObjModel::ErrorHandler()),
          mWarnings(VRX::Objects::ObjModel::WarningLogEnabled()),
          mErrors(VRX::Objects::ObjModel::ErrorLogEnabled())
    {
        VRX::Objects::ObjModel::ErrorHandler(this);
        VRX::Objects::ObjModel::WarningLogEnabled(true);
        VRX::Objects::ObjModel::ErrorLogEnabled(true);
    }
    ~CapturedReports() override
    {
        VRX::Objects::ObjModel::ErrorHandler(mPrevious);
        VRX::Objects::ObjModel::WarningLogEnabled(mWarnings);
        VRX::Objects::ObjModel::ErrorLogEnabled(mErrors);
    }
    void LogError(KString* prefix, KString* message, KString* details, KString*, const wchar_t*, int) override
    {
        lines.push_back(Narrow(prefix->ToChars()) + Narrow(message->ToChars()) + "|" + Narrow(details->ToChars()));
    }
    std::vector<std::string> lines;

private:
    VRX::Objects::IErrorHandler* mPrevious;
    bool mWarnings;
    bool mErrors;
};

}  // namespace fileiotest
