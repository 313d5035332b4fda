// Object model lifecycle, error and warning reports, suppression of reports,
// directories and unique ids.

#include "vrx/objects/ObjModel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/PrimitiveCache.h"

namespace VRX::Objects {

namespace {

int initCount = 0;
int unmatchedInitialize = 1;

KString& ErrorPrefix() {
    static KString prefix(L"VRX ERROR: ");
    return prefix;
}

KString& WarningPrefix() {
    static KString prefix(L"VRX WARNING: ");
    return prefix;
}

// Text of the last dialog composed (no window is shown).
std::wstring& DialogText() {
    static std::wstring text;
    return text;
}

void WriteLine(const std::wstring& line) {
    // Plain text, never a format: converted to UTF-8 and written as bytes.
    KString text(line.c_str());
    const unsigned long bytes = text.GetUTF8Len();
    std::vector<char> buffer(bytes + 1);
    text.ToUTF8(buffer.data(), bytes + 1);
    std::fwrite(buffer.data(), 1, bytes, stdout);
    std::fflush(stdout);
}

void Report(KString& prefix, bool logEnabled, bool dialogEnabled, const wchar_t* message, const wchar_t* details,
            const wchar_t* file, const wchar_t* function, int line) {
    if (!message) return;
    if (logEnabled) {
        if (IErrorHandler* handler = ObjModel::mErrorHandler) {
            KString m(message);
            KString d(details ? details : L"");
            KString f(function ? function : L"");
            handler->LogError(&prefix, &m, &d, &f, file, line);
        } else {
            std::wstring out;
            out.reserve(std::wcslen(message) + (details ? std::wcslen(details) : 0) +
                        (file ? std::wcslen(file) : 0) + (function ? std::wcslen(function) : 0) + 200);
            out += prefix.ToChars();
            out += message;
            if (details) {
                out += L" | Details: ";
                out += details;
            }
            if (file) {
                out += L" | File: ";
                out += file;
            }
            if (function) {
                out += L" | Function: ";
                out += function;
            }
            if (line > 0) {
                out += L" | Line: ";
                out += std::to_wstring(line);
            }
            out += L"\n";
            WriteLine(out);
        }
    }
    if (dialogEnabled) ObjModel::AbortRetryIgnoreDialog(message, details, false, file, function, line);
}

// Interned key of a report: "file::line" when both are given, else the message.
UString* SuppressionKey(const wchar_t* file, int line, const wchar_t* message) {
    if (file && line != 0) {
        const size_t size = std::wcslen(file) + 50;
        std::vector<wchar_t> buffer(size);
        std::swprintf(buffer.data(), size, L"%ls::%d", file, line);
        return Intern(buffer.data());
    }
    return Intern(message);
}

void StoreDirectory(KString& storage, const KString& directory) {
    if (!directory.IsOK() || directory.IsEmpty()) {
        // An empty plug-in folder makes plug-ins load next to the library.
        storage = L"";
        return;
    }
    storage = directory;
    const wchar_t last = directory[static_cast<int>(directory.GetLen()) - 1];
    if (last != L'/' && last != L'\\') storage += L"/";
}

}  // namespace

// ---------------------------------------------------------------------------
// Static state (load order: the two sync roots, the scheduler and the monitor,
// then the two directory strings)

ClassFactory* ObjModel::mFactory = nullptr;
void* ObjModel::mReservedMemory = nullptr;
UString** ObjModel::mSuppressedAsserts = nullptr;
int ObjModel::mSuppressedAssertsCount = 0;
int ObjModel::mSuppressedAssertsSize = 0;
IMemoryAllocator* ObjModel::mDefaultAllocator = nullptr;
IFixedBlockAllocatorCreator* ObjModel::mFixedBlockAllocatorCreator = nullptr;
Threads::MutexCache* ObjModel::mpMutexCache = nullptr;
int ObjModel::mReleaseCount = 0;
IErrorHandler* ObjModel::mErrorHandler = nullptr;
bool ObjModel::mErrorLogEnabled = true;
bool ObjModel::mErrorDialogEnabled = false;
bool ObjModel::mWarningLogEnabled = false;
bool ObjModel::mWarningDialogEnabled = false;
bool ObjModel::mAssertActive = false;
unsigned int ObjModel::mNextUid = 0;
bool ObjModel::mFrontIsCCW = true;
bool ObjModel::mDumpFTrescale = true;
bool ObjModel::mAggressivelyFreeTargets = true;
bool ObjModel::mDumpFragmentTargets = false;
bool ObjModel::mIssueShaderWarnings = false;

Threads::Mutex ObjModel::mDeviceAllocSyncRoot;
Threads::Mutex ObjModel::mSysAllocSyncRoot;
AMemoryScheduler ObjModel::mMemoryScheduler;
AMemoryMonitor ObjModel::mMemoryMonitor;

KString ObjModel::mPluginDirectory;
KString ObjModel::mAppTempDirectory;

// ---------------------------------------------------------------------------
// Lifecycle

bool ObjModel::Initialize() {
    if (initCount == 0) {
        if (!mFactory) mFactory = new ClassFactory;
        if (!mReservedMemory) mReservedMemory = std::malloc(1024);
        if (!mSuppressedAsserts) {
            mSuppressedAsserts = new UString*[200];
            mSuppressedAssertsSize = 200;
            mSuppressedAssertsCount = 0;
        }
        if (!PrimitiveCache::mInstance) PrimitiveCache::mInstance = new PrimitiveCache(41);
        PrimitiveCache::mInstance->Initialize();
        delete mpMutexCache;
        mpMutexCache = new Threads::MutexCache;
        GridLocaleStrategy::Initialize();
        HeapManager::Initialize();
        if (!mDefaultAllocator) mDefaultAllocator = new GeneralAllocator(HeapManager::mDefaultHeapHandle);
        if (!mFixedBlockAllocatorCreator) mFixedBlockAllocatorCreator = new DefaultFixedBlockAllocatorCreator;
    }
    ++initCount;
    return true;
}

int ObjModel::Release() {
    if (initCount <= 0) return initCount;
    if (initCount != unmatchedInitialize) return --initCount;

    GridLocaleStrategy::Shutdown();
    delete mFactory;
    mFactory = nullptr;
    if (mOutOfMemoryHandler) {
        mOutOfMemoryHandler->Delete();
        mOutOfMemoryHandler = nullptr;
    }
    std::free(mReservedMemory);
    mReservedMemory = nullptr;
    if (mFixedBlockAllocatorCreator) {
        mFixedBlockAllocatorCreator->Delete();
        mFixedBlockAllocatorCreator = nullptr;
    }
    delete[] mSuppressedAsserts;
    mSuppressedAsserts = nullptr;
    mSuppressedAssertsCount = 0;
    mSuppressedAssertsSize = 0;
    HeapManager::Release();
    delete mpMutexCache;
    mpMutexCache = nullptr;
    delete PrimitiveCache::mInstance;
    PrimitiveCache::mInstance = nullptr;
    ++mReleaseCount;
    unmatchedInitialize = 1;
    initCount = 0;
    return 0;
}

ClassFactory* ObjModel::Factory() {
    if (!mFactory) {
        Initialize();
        ++unmatchedInitialize;
    }
    return mFactory;
}

int ObjModel::InitCount() { return initCount; }
int ObjModel::UnmatchedInitialize() { return unmatchedInitialize; }
void ObjModel::CountUnmatchedStart() { ++unmatchedInitialize; }

unsigned int ObjModel::NextUID() { return ++mNextUid; }

// ---------------------------------------------------------------------------
// Reporting

void ObjModel::Error(const wchar_t* message, const wchar_t* details, const wchar_t* file, const wchar_t* function,
                     int line) {
    Report(ErrorPrefix(), mErrorLogEnabled, mErrorDialogEnabled, message, details, file, function, line);
}

void ObjModel::Warning(const wchar_t* message, const wchar_t* details, const wchar_t* file, const wchar_t* function,
                       int line) {
    Report(WarningPrefix(), mWarningLogEnabled, mWarningDialogEnabled, message, details, file, function, line);
}

void ObjModel::Error(KString* message, KString* details) {
    Error(message ? message->ToChars() : nullptr, details ? details->ToChars() : nullptr, nullptr, nullptr, 0);
}

void ObjModel::Warning(KString* message, KString* details) {
    Warning(message ? message->ToChars() : nullptr, details ? details->ToChars() : nullptr, nullptr, nullptr, 0);
}

IErrorHandler* ObjModel::ErrorHandler() { return mErrorHandler; }
void ObjModel::ErrorHandler(IErrorHandler* handler) { mErrorHandler = handler; }
bool ObjModel::ErrorLogEnabled() { return mErrorLogEnabled; }
void ObjModel::ErrorLogEnabled(bool on) { mErrorLogEnabled = on; }
bool ObjModel::ErrorDialogEnabled() { return mErrorDialogEnabled; }
void ObjModel::ErrorDialogEnabled(bool on) { mErrorDialogEnabled = on; }
bool ObjModel::WarningLogEnabled() { return mWarningLogEnabled; }
void ObjModel::WarningLogEnabled(bool on) { mWarningLogEnabled = on; }
bool ObjModel::WarningDialogEnabled() { return mWarningDialogEnabled; }
void ObjModel::WarningDialogEnabled(bool on) { mWarningDialogEnabled = on; }

void ObjModel::AbortRetryIgnoreDialog(const wchar_t* message, const wchar_t* details, bool, const wchar_t* file,
                                      const wchar_t* function, int line) {
    if (mAssertActive) return;
    mAssertActive = true;
    if (message && !IsSuppressedFileAndLine(file, line, message)) {
        std::wstring text = message;
        text += L"\n";
        if (details) text += std::wstring(L"Details: ") + details + L"\n";
        if (file) text += std::wstring(L"File: ") + file + L"\n";
        if (function) text += std::wstring(L"Function: ") + function + L"\n";
        if (line > 0) text += L"Line: " + std::to_wstring(line);
        // No window is shown; the composed text is kept for inspection.
        DialogText() = text;
    }
    mAssertActive = false;
}

const wchar_t* ObjModel::LastDialogText() { return DialogText().c_str(); }

bool ObjModel::IsSuppressedFileAndLine(const wchar_t* file, int line, const wchar_t* message) {
    UString* key = SuppressionKey(file, line, message);
    for (int i = 0; i < mSuppressedAssertsCount; ++i)
        if (mSuppressedAsserts[i] == key) return true;
    return false;
}

void ObjModel::AddSuppressedFileAndLine(const wchar_t* file, int line, const wchar_t* message) {
    UString* key = SuppressionKey(file, line, message);
    if (mSuppressedAssertsCount >= mSuppressedAssertsSize) {
        const int size = mSuppressedAssertsSize > 0 ? 2 * mSuppressedAssertsSize + 1 : 200;
        UString** keys = new UString*[static_cast<size_t>(size)];
        for (int i = 0; i < mSuppressedAssertsCount; ++i) keys[i] = mSuppressedAsserts[i];
        delete[] mSuppressedAsserts;
        mSuppressedAsserts = keys;
        mSuppressedAssertsSize = size;
    }
    mSuppressedAsserts[mSuppressedAssertsCount++] = key;
}

// ---------------------------------------------------------------------------
// Directories

void ObjModel::PluginDirectory(const KString& directory) { StoreDirectory(mPluginDirectory, directory); }
KString* ObjModel::PluginDirectory() { return new KString(mPluginDirectory); }
void ObjModel::ApplicationTempDirectory(const KString& directory) { StoreDirectory(mAppTempDirectory, directory); }
KString* ObjModel::ApplicationTempDirectory() { return new KString(mAppTempDirectory); }

// ---------------------------------------------------------------------------
// Interning of mutable strings

UStringA* ObjModel::InternA(KStringA* text) {
    if (!text || !text->ToChars()) return nullptr;
    return VRX::Objects::InternA(text->ToChars());
}

UString* Intern(KString* text) {
    if (!text) return nullptr;
    // An invalid string reads as the empty text.
    return Intern(text->IsOK() ? text->ToChars() : L"");
}

UStringA* InternA(KStringA* text) {
    if (!text) return nullptr;
    return InternA(text->IsOK() ? text->ToChars() : "");
}

}  // namespace VRX::Objects
