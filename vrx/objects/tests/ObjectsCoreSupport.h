#pragma once
// Test support for the object-model core: a fixture that starts and stops the
// object model, an error handler that records reports, and a scoped switch of
// the process locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace vrxtest {

struct RecordedReport {
    std::wstring prefix, message, details, function, file;
    int line = 0;
};

// Installs itself as the error handler for its lifetime and records reports.
class RecordingErrorHandler : public VRX::Objects::IErrorHandler {
public:
    RecordingErrorHandler() : mPrevious(VRX::Objects::ObjModel::ErrorHandler()) {
        VRX::Objects::ObjModel::ErrorHandler(this);
    }
    ~RecordingErrorHandler() override { VRX::Objects::ObjModel::ErrorHandler(mPrevious); }
    void LogError(VRX::Objects::KString* prefix, VRX::Objects::KString* message, VRX::Objects::KString* details,
                  VRX::Objects::KString* function, const wchar_t* file, int line) override {
        RecordedReport r;
        r.prefix = prefix ? prefix->ToChars() : L"";
        r.message = message ? message->ToChars() : L"";
        r.details = details ? details->ToChars() : L"";
        r.function = function ? function->ToChars() : L"";
        r.file = file ? file : L"";
        r.line = line;
        reports.push_back(r);
    }
    int Count(const std::wstring& message) const {
        int n = 0;
        for (const auto& r : reports) n += r.message == message;
        return n;
    }
    std::vector<RecordedReport> reports;

private:
    VRX::Objects::IErrorHandler* mPrevious;
};

// Starts the object model for one test and stops it afterwards.
class StartedObjModel : public ::testing::Test {
protected:
    void SetUp() override { VRX::Objects::ObjModel::Initialize(); }
    void TearDown() override {
        while (VRX::Objects::ObjModel::InitCount() > 0) VRX::Objects::ObjModel::Release();
    }
};

// Switches the process locale for one test and restores it afterwards;
// ok() tells whether the system offers the locale.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
        mPrevious = std::setlocale(LC_ALL, nullptr);
        mOk = std::setlocale(LC_ALL, name) != nullptr;
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    ~ScopedLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    bool ok() const { return mOk; }

private:
    std::string mPrevious;
    bool mOk;
};

}  // namespace vrxtest
