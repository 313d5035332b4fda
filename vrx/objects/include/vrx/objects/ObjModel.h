#pragma once
// ObjModel: the process-wide front of the graphics object model. It starts and
// stops the object model (nested: only the outermost start and its matching
// stop do work), owns the class factory, the default allocator, the
// fixed-block allocator creator and the out-of-memory reserve, routes error
// and warning reports, and holds the process-wide settings.

#include <cstddef>

#include "vrx/objects/MemoryManager.h"

namespace VRX::Objects {

class ClassFactory;
class IMemoryAllocator;
class IFixedBlockAllocatorCreator;
class KString;
class KStringA;
class UString;
class UStringA;
class UniqueStringTable;
class UniqueStringTableA;

namespace Threads {
class Mutex;
class MutexCache;
}  // namespace Threads

// Receives the object model's reports when installed with ObjModel::ErrorHandler.
class IErrorHandler {
public:
    virtual ~IErrorHandler() = default;
    virtual void LogError(KString* prefix, KString* message, KString* details, KString* function,
                          const wchar_t* file, int line) = 0;
};

class ObjModel {
public:
    ObjModel() = delete;

    // ---- Lifecycle
    static bool Initialize();
    static int Release();
    static ClassFactory* Factory();
    // Current nesting count and the count of starts nobody will match.
    static int InitCount();
    static int UnmatchedInitialize();
    // Makes the next start count as unmatched (implicit starts of the factory).
    static void CountUnmatchedStart();

    // ---- Reporting
    static void Error(const wchar_t* message, const wchar_t* details = nullptr, const wchar_t* file = nullptr,
                      const wchar_t* function = nullptr, int line = 0);
    static void Warning(const wchar_t* message, const wchar_t* details = nullptr, const wchar_t* file = nullptr,
                        const wchar_t* function = nullptr, int line = 0);
    static void Error(KString* message, KString* details);
    static void Warning(KString* message, KString* details);
    // A null message reports nothing (resolves a call with two null literals).
    static void Error(std::nullptr_t, std::nullptr_t) {}
    static void Warning(std::nullptr_t, std::nullptr_t) {}
    static IErrorHandler* ErrorHandler();
    static void ErrorHandler(IErrorHandler* handler);
    static bool ErrorLogEnabled();
    static void ErrorLogEnabled(bool on);
    static bool ErrorDialogEnabled();
    static void ErrorDialogEnabled(bool on);
    static bool WarningLogEnabled();
    static void WarningLogEnabled(bool on);
    static bool WarningDialogEnabled();
    static void WarningDialogEnabled(bool on);
    static void AbortRetryIgnoreDialog(const wchar_t* message, const wchar_t* details, bool retry,
                                       const wchar_t* file, const wchar_t* function, int line);
    static bool IsSuppressedFileAndLine(const wchar_t* file, int line, const wchar_t* message);
    static void AddSuppressedFileAndLine(const wchar_t* file, int line, const wchar_t* message);
    // The text AbortRetryIgnoreDialog composed last (it shows no window).
    static const wchar_t* LastDialogText();

    // ---- Directories (stored with a trailing "/"; the getters return a new
    // KString on the class heap that the caller deletes).
    static void PluginDirectory(const KString& directory);
    static KString* PluginDirectory();
    static void ApplicationTempDirectory(const KString& directory);
    static KString* ApplicationTempDirectory();

    // ---- Interned-string tables
    static UniqueStringTable* Strings();
    static UniqueStringTableA* StringsA();
    static UStringA* InternA(KStringA* text);

    // ---- Unique ids
    static unsigned int NextUID();

    // ---- Memory budgets and the out-of-memory policy
    static void CPUMemoryLimit(unsigned long bytes);
    static void GPUMemoryLimit(unsigned long bytes, bool checkBeforeAllocation);
    static int MaxRetryCount();
    static void MaxRetryCount(int count);
    static IOutOfMemoryHandler* OutOfMemoryHandler();
    static void OutOfMemoryHandler(IOutOfMemoryHandler* handler);
    static bool RetryOutOfMemory(EOutOfMemoryIn kind, int attempt);
    static void HandleOutOfMemory(EOutOfMemoryIn kind);

    // ---- State
    static ClassFactory* mFactory;
    static void* mReservedMemory;
    static UString** mSuppressedAsserts;
    static int mSuppressedAssertsCount;
    static int mSuppressedAssertsSize;
    static IMemoryAllocator* mDefaultAllocator;
    static IFixedBlockAllocatorCreator* mFixedBlockAllocatorCreator;
    static Threads::MutexCache* mpMutexCache;
    static int mReleaseCount;
    static IErrorHandler* mErrorHandler;
    static bool mErrorLogEnabled;
    static bool mErrorDialogEnabled;
    static bool mWarningLogEnabled;
    static bool mWarningDialogEnabled;
    static bool mAssertActive;
    static Threads::Mutex mDeviceAllocSyncRoot;
    static Threads::Mutex mSysAllocSyncRoot;
    // The plug-in and temporary folders, each empty or ending in a separator.
    static KString mPluginDirectory;
    static KString mAppTempDirectory;
    static unsigned int mNextUid;

    // Settings read by other subsystems.
    static bool mFrontIsCCW;
    static bool mDumpFTrescale;
    static bool mAggressivelyFreeTargets;
    static bool mDumpFragmentTargets;
    static bool mIssueShaderWarnings;

    // Memory settings.
    static unsigned long mSysMemoryLimit;
    static unsigned long mDeviceMemoryLimit;
    static unsigned long mReservedSystemMemorySize;
    static unsigned long mReservedDeviceMemorySize;
    static int mMaxMemoryRetryCount;
    static bool mForceCheckOnMemoryAvailableBeforeAllocation;
    static float mLowMemoryThreshold;
    static float mPercentageForFreeCrawl;
    static float mPercentageForLowMemoryFreeCrawl;
    static float mThresholdForGPUMemoryPaging;
    static float mThresholdForCPUMemoryPaging;
    static float mThresholdForHighGPUMemoryPressure;
    static float mThresholdForHighCPUMemoryPressure;
    static IOutOfMemoryHandler* mOutOfMemoryHandler;
    static AMemoryMonitor mMemoryMonitor;
    static AMemoryScheduler mMemoryScheduler;
};

}  // namespace VRX::Objects
