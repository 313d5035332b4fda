#include "vrx/devices/system/Sys.h"

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Resources/Procedural/PerlinNoiseTextures.h"

#include <oneapi/tbb/info.h>

#include <cmath>

#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/Statistics.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/devices/views/Filters.h"
#include "vrx/devices/views/SystemShaderParameters.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/PluginNames.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Devices {

using namespace VRX::Objects;

int initCount = 0;

bool Sys::mInitialized = false;
bool Sys::mResetting = false;
bool Sys::mCacheManagerInitialized = false;
int Sys::mFrameStamp = 0;
DrawManager* Sys::mDrawManager = nullptr;
VirtualDeviceList* Sys::mVirtualDevices = nullptr;
DeviceSettingsList* Sys::mAvailableDeviceSettings = nullptr;
UStringList* Sys::mPluginList = nullptr;
HandleList* Sys::mPluginHandleList = nullptr;
SystemShaderParameters* Sys::mSystemShaderParameters = nullptr;
Statistics* Sys::mStats = nullptr;
IImmediateDrawHandler* Sys::mImmediateDrawHandler = nullptr;
ACacheManager* Sys::mCacheMgr = nullptr;
ShutdownCBSet Sys::mShutdownCallbacks;
IFileHandler* Sys::mFileHandler = nullptr;
namespace {
// The factory prototype the cached file handler came from: a cache whose
// prototype left the factory (the plug-in was shut down on its own) is stale.
IClone* gFileHandlerPrototype = nullptr;
}  // namespace

IImageHandler* Sys::mImageHandler = nullptr;
bool Sys::mImageHandlerIsPlugin = false;
Threads::Mutex Sys::mPluginLoaderLock;
ImageCodecList* Sys::mImageCodeList = nullptr;
IMemoryQueryHandler* Sys::mMemoryQueryHandler = nullptr;
IQualifyDeviceHandler* Sys::mQualifyDeviceHandler = nullptr;
IBaseInterface* Sys::mStyleEngine = nullptr;
IBaseInterface* Sys::mFragmentManager = nullptr;

unsigned long Sys::mTotalDeviceMemory = 1073741824ul;
unsigned long Sys::mTotalSystemMemory = 2147483648ul;
float Sys::mGPULimitPercent = 0.95f;
float Sys::mCPULimitPercent = 0.95f;
int Sys::mMaxPipelineThreads = 0;
int Sys::mfragmentCompilerVersion = 1;
DynamicBufferSetDesc Sys::mDynamicBufferSetDesc;
bool Sys::mEnableDualBufferMode = false;

namespace VirtualDeviceNames {
#define VRX_DEVICE_NAME(Name)                     \
    UString* Name() {                             \
        static UString* name = Intern(L## #Name); \
        return name;                              \
    }
VRX_DEVICE_NAME(VirtualDeviceDx11)
VRX_DEVICE_NAME(VirtualDeviceDx10)
VRX_DEVICE_NAME(VirtualDeviceDx9)
VRX_DEVICE_NAME(VirtualDeviceDx9SW)
VRX_DEVICE_NAME(VirtualDeviceGLCore)
VRX_DEVICE_NAME(VirtualDeviceGL)
VRX_DEVICE_NAME(VirtualDeviceDiag)
VRX_DEVICE_NAME(VirtualDeviceNull)
#undef VRX_DEVICE_NAME
}  // namespace VirtualDeviceNames

namespace {

const wchar_t* const kInvalidDevice = L"Virtual device now is invalid!";

// Deletes what the factory created when it is not the expected class.
void DisposeCreated(IClone* created) {
    if (!created) return;
    if (auto* counted = dynamic_cast<ARefCounted*>(created)) {
        counted->AddRef();
        counted->ReleaseRef();
    } else if (auto* deletable = dynamic_cast<IDelete*>(created)) {
        deletable->Delete();
    }
}

// The factory's new object of the class seen as T, or null (an object of
// another class is disposed of).
template <class T>
T* CreateAs(UString* className) {
    ClassFactory* factory = ObjModel::Factory();
    IClone* created = factory ? factory->Create(className) : nullptr;
    T* object = dynamic_cast<T*>(created);
    if (!object) DisposeCreated(created);
    return object;
}

}  // namespace

// ---------------------------------------------------------------------------
// Plug-ins

bool InitializePlugIn(UString* library, bool attachOnly, HandleList* handles) {
    void* handle = PluginHandler::AttachPlugin(library);
    if (!handle) {
        Sys::Warning(L"Can't load plugin: ", library ? library->Text() : nullptr);
        return false;
    }
    if (!attachOnly) {
        auto entry = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXInitialize"));
        if (entry)
            entry();
        else
            Sys::Warning(L"Fail to initialize plugin. Cannot find VRXInitialize symbol.",
                         library ? library->Text() : nullptr);
    }
    if (handles) handles->Append(handle);
    return true;
}

// ---------------------------------------------------------------------------
// Start and stop

unsigned long Sys::LimitFromPercent(unsigned long total, float fraction) {
    if (!std::isfinite(fraction) || !(fraction > 0.0f)) return 0;
    const float product = static_cast<float>(total) * fraction;
    // At or above 2^64 (infinity included) the limit does not fit.
    if (!(product < 18446744073709551616.0f)) return ~0ul;
    return static_cast<unsigned long>(product);
}

void Sys::ApplyMemoryLimits() {
    if (mMemoryQueryHandler) {
        mTotalDeviceMemory = mMemoryQueryHandler->TotalDeviceMemory(0);
        mTotalSystemMemory = mMemoryQueryHandler->TotalSystemMemory();
    }
    AMemoryMonitor& monitor = ObjModel::mMemoryMonitor;
    Threads::Lock lock(monitor.mMutex);
    const unsigned long gpu = LimitFromPercent(mTotalDeviceMemory, mGPULimitPercent);
    ObjModel::GPUMemoryLimit(gpu, false);
    monitor.mDeviceLimit = gpu ? gpu : AMemoryMonitor::kDefaultDeviceLimit;
    monitor.UpdateDeviceMemoryPressure();
    const unsigned long cpu = LimitFromPercent(mTotalSystemMemory, mCPULimitPercent);
    ObjModel::CPUMemoryLimit(cpu);
    monitor.mSystemLimit = cpu ? cpu : AMemoryMonitor::kDefaultSystemLimit;
    monitor.UpdateSystemMemoryPressure();
}

bool Sys::Initialize() {
    if (initCount != 0 && !mResetting) {
        ++initCount;
        return true;
    }
    ApplyMemoryLimits();
    if (initCount == 0) {
        if (!Toolkit::CheckCompatibleVersion(2016, 11, 1, 0)) {
            ObjModel::Error(L"Dll version conflict!");
            return false;
        }
        if (!ObjModel::Initialize()) return false;
        if (!mStats) mStats = new Statistics;
    }
    InternalInitialize();
    if (!mCacheManagerInitialized) {
        mCacheManagerInitialized = true;
        mCacheMgr->AddDefaults();
    }
    mAvailableDeviceSettings->DeleteAll();
    for (int i = 0; i < mPluginList->Count(); ++i)
        InitializePlugIn((*mPluginList)[i], mInitialized, mPluginHandleList);
    Registrar::RegisterAll();
    mInitialized = true;
    __atomic_store_n(&mResetting, false, __ATOMIC_RELAXED);
    ++initCount;
    return true;
}

bool Sys::InternalInitialize() {
    if (!mDrawManager) mDrawManager = new DrawManager;
    if (!mVirtualDevices) mVirtualDevices = new VirtualDeviceList;
    if (!mAvailableDeviceSettings) mAvailableDeviceSettings = new DeviceSettingsList;
    if (!mPluginList) mPluginList = new UStringList;
    if (!mSystemShaderParameters) mSystemShaderParameters = new SystemShaderParameters;
    if (!mPluginHandleList) mPluginHandleList = new HandleList;
    if (!mImmediateDrawHandler) mImmediateDrawHandler = new SimpleImmediateDraw;
    RegisterGlobalCaches();
    __atomic_store_n(&mResetting, false, __ATOMIC_RELAXED);
    return true;
}

void Sys::RegisterGlobalCaches() {
    if (!mCacheMgr) {
        mCacheMgr = new ACacheManager(nullptr);
        mCacheMgr->AddRef();
    }
    ObjModel::mMemoryScheduler.AddOnce(mCacheMgr);
}

bool Sys::Resetting() {
    return __atomic_load_n(&mResetting, __ATOMIC_RELAXED);
}

void Sys::AddShutdownCallback(ShutdownCallback callback) {
    mShutdownCallbacks.Append(callback);
}

void Sys::DisposeDevices() {
    if (!mVirtualDevices) return;
    for (int i = 0; i < mVirtualDevices->Count(); ++i) {
        AVirtualDevice* device = (*mVirtualDevices)[i];
        if (!device) continue;
        ObjModel::mMemoryScheduler.Remove(device->CacheManager());
        if (device->RealDevice()->IsValid()) {
            if (IRenderEffect* effect = device->ActiveEffect()) effect->Terminate();
        } else {
            ObjModel::Error(kInvalidDevice);
        }
        device->ActiveEffect(nullptr);
        device->ClearDeviceStates();
        device->DisposeDevice();
    }
    while (mVirtualDevices->Count() > 0) mVirtualDevices->RemoveAt(mVirtualDevices->Count() - 1);
}

int Sys::Shutdown() {
    if (initCount != 1) {
        if (initCount > 0) --initCount;
        return initCount;
    }
    __atomic_store_n(&mResetting, true, __ATOMIC_RELAXED);
    // The noise textures go while their devices still exist.
    PerlinNoiseTextureCache::Clear();
    ADrawContext::ClearEmptyGraphicScheme();
    GraphicScheme::ClearLightSetTable();
    if (mDrawManager) {
        if (mVirtualDevices)
            for (int i = 0; i < mVirtualDevices->Count(); ++i)
                mDrawManager->RemoveAllDynamicBufferSets((*mVirtualDevices)[i]);
        mDrawManager->RemoveAllSharedDynamicBuffers();
        delete mDrawManager;
        mDrawManager = nullptr;
    }
    DisposeDevices();
    delete mVirtualDevices;
    mVirtualDevices = nullptr;
    if (mCacheMgr) {
        ObjModel::mMemoryScheduler.Remove(mCacheMgr);
        ObjModel::mMemoryScheduler.RemoveAll();
        ACacheManager* manager = mCacheMgr;
        mCacheMgr = nullptr;
        manager->ReleaseRef();
    }
    mCacheManagerInitialized = false;
    delete mSystemShaderParameters;
    mSystemShaderParameters = nullptr;
    delete ADevMatrix::mIdentity;
    ADevMatrix::mIdentity = nullptr;
    delete ADevMatrix::mZeroMtx;
    ADevMatrix::mZeroMtx = nullptr;
    for (int i = 0; i < mShutdownCallbacks.Count(); ++i)
        if (mShutdownCallbacks[i]) mShutdownCallbacks[i]();
    mShutdownCallbacks.Clear();
    delete mAvailableDeviceSettings;
    mAvailableDeviceSettings = nullptr;
    // Page files close through handlers of the file-handler plug-in.
    DiskManager::SetBinaryPager(nullptr);
    {
        // The plug-in's VRXShutdown deletes the handler.
        Threads::Lock lock(mPluginLoaderLock);
        mFileHandler = nullptr;
        gFileHandlerPrototype = nullptr;
    }
    if (mPluginList) {
        for (int i = mPluginHandleList ? mPluginHandleList->Count() - 1 : -1; i >= 0; --i) {
            void* handle = (*mPluginHandleList)[i];
            auto exitPoint =
                reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(handle, "VRXShutdown"));
            if (exitPoint) {
                exitPoint();
            } else {
                UString* name = i < mPluginList->Count() ? (*mPluginList)[i] : nullptr;
                Sys::Warning(L"Fail to tear down plugin. Cannot find VRXShutdown symbol. ",
                             name ? name->Text() : nullptr);
            }
            if (!PluginHandler::FreePlugin(handle)) Sys::Warning(L"fail to free the module");
        }
        delete mPluginHandleList;
        mPluginHandleList = nullptr;
        delete mPluginList;
        mPluginList = nullptr;
    }
    if (mImageHandler && !mImageHandlerIsPlugin) mImageHandler->Delete();
    mImageHandler = nullptr;
    mImageHandlerIsPlugin = false;
    if (mMemoryQueryHandler) mMemoryQueryHandler->Delete();
    mMemoryQueryHandler = nullptr;
    if (mStats) {
        if (mStats->mEnabled) mStats->Dump();
        delete mStats;
        mStats = nullptr;
    }
    ObjModel::Release();
    mFragmentManager = nullptr;
    mStyleEngine = nullptr;
    if (mImmediateDrawHandler) mImmediateDrawHandler->Delete();
    mImmediateDrawHandler = nullptr;
    mInitialized = false;
    initCount = 0;
    return 0;
}

bool Sys::Reset() {
    __atomic_store_n(&mResetting, true, __ATOMIC_RELAXED);
    PerlinNoiseTextureCache::Clear();
    GraphicScheme::ClearLightSetTable();
    ObjModel::mMemoryScheduler.RemoveAll();
    if (mCacheMgr) {
        ACacheManager* old = mCacheMgr;
        mCacheMgr = new ACacheManager(nullptr);
        mCacheMgr->AddRef();
        old->ReleaseRef();
        mCacheManagerInitialized = false;
        ObjModel::mMemoryScheduler.AddOnce(mCacheMgr);
    }
    if (mVirtualDevices) {
        for (int i = 0; i < mVirtualDevices->Count(); ++i)
            if (mDrawManager) mDrawManager->RemoveAllDynamicBufferSets((*mVirtualDevices)[i]);
        if (mDrawManager) mDrawManager->RemoveAllSharedDynamicBuffers();
        delete mDrawManager;
        mDrawManager = nullptr;
        DisposeDevices();
    } else {
        delete mDrawManager;
        mDrawManager = nullptr;
    }
    if (mAvailableDeviceSettings) mAvailableDeviceSettings->DeleteAll();
    mDrawManager = new DrawManager;
    const bool result = Initialize();
    --initCount;
    return result;
}

// ---------------------------------------------------------------------------
// Creation by name

UStringList* Sys::Plugins() {
    InternalInitialize();
    return mPluginList;
}

bool Sys::LibraryLoaded(UString* className) {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || !className) return false;
    if (factory->Contains(className)) return true;
    struct Row {
        UString* name;
        const wchar_t* library;
    };
    const bool core = className == VirtualDeviceNames::VirtualDeviceGLCore();
    const Row rows[4] = {
        {core ? VirtualDeviceNames::VirtualDeviceGLCore() : VirtualDeviceNames::VirtualDeviceGL(),
         core ? L"libvrxglcore.so" : L"libvrxgl.so"},
        {Intern(L"SHFontDevice"), L"libvrxshapefont.so"},
        {Intern(L"FreeTypeFontDevice"), L"libvrxftfont.so"},
        {Intern(L"MultiLanguageHandlerMac"), L"libvrxlang.so"},
    };
    for (const Row& row : rows) {
        if (row.name != className) continue;
        InternalInitialize();
        InitializePlugIn(Intern(row.library), false, mPluginHandleList);
        return factory->Contains(className);
    }
    return false;
}

AVirtualDevice* Sys::CreateVirtualDevice(ACreationParameters* parameters) {
    if (!parameters) return nullptr;
    UString* className =
        parameters->mDiagnostic ? VirtualDeviceNames::VirtualDeviceDiag() : parameters->mClassName;
    if (parameters->mClassName == VirtualDeviceNames::VirtualDeviceDx9() &&
        parameters->mDeviceType == kDeviceTypeSoftware && !parameters->mHost)
        className = VirtualDeviceNames::VirtualDeviceDx9SW();
    if (!LibraryLoaded(className)) return nullptr;
    AVirtualDevice* device = CreateAs<AVirtualDevice>(className);
    if (!device) return nullptr;
    device->AddRef();
    const bool created_ok = device->CreateDevice(parameters);
    const bool tooWeak = created_ok && parameters->mClassName != VirtualDeviceNames::VirtualDeviceNull() &&
                         device->FeatureLevel() <= 19;
    InternalInitialize();
    if (!created_ok || tooWeak || !mVirtualDevices->Append(device)) {
        device->ClearDeviceStates();
        device->DisposeDevice();
        device->ReleaseRef();
        return nullptr;
    }
    device->SetDefaultState();
    device->ReleaseRef();
    if (DevCacheManager* manager = device->RealDevice()->CacheManager())
        ObjModel::mMemoryScheduler.AddOnce(manager);
    return device;
}

AVirtualDevice* Sys::DefaultVirtualDevice(void* window, UString* preferred, bool diagnostic) {
    using namespace VirtualDeviceNames;
    UString* const ring[5] = {VirtualDeviceDx11(), VirtualDeviceDx10(), VirtualDeviceDx9(),
                              VirtualDeviceGLCore(), VirtualDeviceGL()};
    int start = 0;
    for (int i = 0; i < 5; ++i)
        if (preferred && ring[i] == preferred) start = i;
    ACreationParameters parameters(window, static_cast<UString*>(nullptr));
    parameters.mDiagnostic = diagnostic;
    for (int attempt = 0; attempt < 5; ++attempt) {
        UString* name = ring[(start + attempt) % 5];
        parameters.mClassName = name;
        parameters.mBackBufferFormat =
            name == VirtualDeviceDx10() ? EFORMAT_R8G8B8A8_UNORM : EFORMAT_B8G8R8A8;
        if (AVirtualDevice* device = CreateVirtualDevice(&parameters)) return device;
    }
    parameters.mClassName = VirtualDeviceGL();
    parameters.mBackBufferFormat = EFORMAT_B8G8R8A8;
    parameters.mDeviceType = kDeviceTypeSoftware;
    return CreateVirtualDevice(&parameters);
}

IClone* Sys::CreateFontDevice(ACreationParameters* parameters) {
    if (!parameters || !LibraryLoaded(parameters->mClassName)) return nullptr;
    return ObjModel::Factory()->Create(parameters->mClassName);
}

IClone* Sys::CreateMultilanguageHandler(ACreationParameters* parameters) {
    return CreateFontDevice(parameters);
}

AVRSystem* Sys::CreateVRSystem(UString* className) {
    if (!className) className = Intern(L"VRSystemOpenVR");
    if (!LibraryLoaded(className)) return nullptr;
    return CreateAs<AVRSystem>(className);
}

VirtualDeviceList* Sys::VirtualDevices() {
    if (!mVirtualDevices) mVirtualDevices = new VirtualDeviceList;
    return mVirtualDevices;
}

AVirtualDevice* Sys::FindVirtualDevice(UString* name) {
    if (!mVirtualDevices) return nullptr;
    if (!name) return mVirtualDevices->Count() > 0 ? (*mVirtualDevices)[0] : nullptr;
    for (int i = 0; i < mVirtualDevices->Count(); ++i)
        if ((*mVirtualDevices)[i] && (*mVirtualDevices)[i]->Name() == name) return (*mVirtualDevices)[i];
    return nullptr;
}

ADeviceEnumerator* Sys::GetEnumerator(UString* className) {
    if (!LibraryLoaded(className)) return nullptr;
    AVirtualDevice* device = CreateAs<AVirtualDevice>(className);
    if (!device) return nullptr;
    device->AddRef();
    ADeviceEnumerator* enumerator = device->GetEnumerator();
    device->ReleaseRef();
    return enumerator;
}

bool Sys::ValidateDevice(UString* className, const SDeviceConfig& config, ACreationParameters* parameters,
                         void* window) {
    ADeviceEnumerator* enumerator = GetEnumerator(className);
    if (!enumerator) return false;
    bool valid;
    if (!parameters) {
        valid = enumerator->ValidateDeviceSetting(config, nullptr);
    } else {
        DeviceSettingsDesc settings;
        valid = enumerator->ValidateDeviceSetting(config, &settings);
        if (valid) {
            parameters->mClassName = className;
            parameters->mWindow = window;
            if (settings.mMultiSamples.Count() > 0) {
                parameters->mMultiSampleCount = settings.mMultiSamples[0].mCount;
                parameters->mMultiSampleQuality = settings.mMultiSamples[0].mQuality;
            }
            parameters->mBackBufferFormat = settings.mBackBufferFormat;
            parameters->mDepthStencilFormat = settings.mDepthStencilFormat;
            parameters->mWindowed = settings.mWindowed;
            parameters->mAdapter = settings.mAdapter;
            parameters->mDeviceType = settings.mDeviceType;
        }
    }
    enumerator->Delete();
    return valid;
}

void Sys::EnumerateDeviceSettings() {
    DeviceSettingsList* settings = AvailableDeviceSettings();
    settings->DeleteAll();
    ClassFactory* factory = ObjModel::Factory();
    ListOfPUStrings classes;
    factory->ClassList(Intern(L"AVirtualDevice"), &classes);
    for (int i = 0; i < classes.Count(); ++i) {
        AVirtualDevice* device = CreateAs<AVirtualDevice>(classes[i]);
        if (!device) continue;
        device->AddRef();
        device->EnumerateDeviceSettings(mQualifyDeviceHandler, *settings);
        device->ReleaseRef();
    }
}

DeviceSettingsList* Sys::AvailableDeviceSettings() {
    if (!mAvailableDeviceSettings) mAvailableDeviceSettings = new DeviceSettingsList;
    return mAvailableDeviceSettings;
}

// ---------------------------------------------------------------------------
// Handlers and services

namespace {

IBaseInterface* CreateNamed(const wchar_t* className) {
    ClassFactory* factory = ObjModel::Factory();
    UString* name = Intern(className);
    if (!factory || !factory->Contains(name)) return nullptr;
    return CreateAs<IBaseInterface>(name);
}

}  // namespace

IFileHandler* Sys::FileHandler() {
    Threads::Lock lock(mPluginLoaderLock);
    ClassFactory* factory = ObjModel::Factory();
    FactoryPrototype* record = factory ? factory->Find(PluginNames::FileHandler()) : nullptr;
    if (mFileHandler && (!record || record->mPrototype != gFileHandlerPrototype)) {
        mFileHandler = nullptr;
        gFileHandlerPrototype = nullptr;
    }
    if (!mFileHandler) {
        if (!record) {
            InternalInitialize();
            InitializePlugIn(Intern(L"libvrxfileio.so"), false, mPluginHandleList);
            factory = ObjModel::Factory();
            record = factory ? factory->Find(PluginNames::FileHandler()) : nullptr;
        }
        // The prototype's Clone answers the prototype itself: the object is
        // the plug-in's and is never disposed of here, even when it is not a
        // file handler.
        if (record && record->mPrototype) {
            mFileHandler = dynamic_cast<IFileHandler*>(factory->Create(PluginNames::FileHandler()));
            gFileHandlerPrototype = mFileHandler ? record->mPrototype : nullptr;
        }
    }
    return mFileHandler;
}

IImageHandler* Sys::ImageHandler() {
    Threads::Lock lock(mPluginLoaderLock);
    if (!mImageHandler) {
        InternalInitialize();
        InitializePlugIn(Intern(L"libvrximaging.so"), false, mPluginHandleList);
        ClassFactory* factory = ObjModel::Factory();
        UString* name = Intern(L"ImageHandler");
        if (factory && factory->Contains(name)) {
            mImageHandler = CreateAs<IImageHandler>(name);
            mImageHandlerIsPlugin = mImageHandler != nullptr;
        }
    }
    return mImageHandler;
}

vec4<float> IImageHandler::GetAverageColor(const KString& file, bool flag) {
    ImageDesc* description = GetImageDesc(file);
    if (!description) return {2.0f, 2.0f, 2.0f, 2.0f};
    ImageDescription loaded;
    vec4<float> colour{0.0f, 0.0f, 0.0f, 0.0f};
    VRX::Objects::IMemoryWrapper<void>* pixels =
        LoadTexture(loaded, file, description->mWidth, description->mHeight, description->mDepth,
                    description->mFormat, 0, 0, nullptr);
    if (pixels) {
        if (pixels->GetData()) colour = GetAverageColor(loaded, pixels->GetData(), flag);
        pixels->Delete();
    }
    delete description;
    return colour;
}

void Sys::ImageHandler(IImageHandler* handler) {
    Threads::Lock lock(mPluginLoaderLock);
    if (mImageHandler && mImageHandlerIsPlugin) return;
    // A host handler replaced by another one is deleted, not leaked.
    if (mImageHandler && mImageHandler != handler) mImageHandler->Delete();
    mImageHandlerIsPlugin = false;
    mImageHandler = handler;
}

void Sys::ImageHandlerParams(ImageCodecList* codecs) {
    delete mImageCodeList;
    mImageCodeList = codecs ? new ImageCodecList(*codecs) : nullptr;
}

void Sys::MemoryQueryHandler(IMemoryQueryHandler* handler) {
    if (handler == mMemoryQueryHandler) return;
    if (mMemoryQueryHandler) mMemoryQueryHandler->Delete();
    mMemoryQueryHandler = handler;
}

IBaseInterface* Sys::StyleEngine() {
    if (!mStyleEngine) mStyleEngine = CreateNamed(L"StylizationEngine");
    return mStyleEngine;
}

IBaseInterface* Sys::DefaultFragmentManager() {
    if (!mFragmentManager) mFragmentManager = CreateNamed(L"SystemFragmentManager");
    return mFragmentManager;
}

void Sys::FrontIsCounterClockwise(bool ccw) {
    if (!mInitialized) ObjModel::mFrontIsCCW = ccw;
}

bool Sys::FrontIsCounterClockwise() {
    return ObjModel::mFrontIsCCW;
}

int Sys::MaxPipelineThreads() {
    return mMaxPipelineThreads > 0 ? mMaxPipelineThreads : tbb::info::default_concurrency();
}

void Sys::ApplicationTempDirectory(const KString& directory) {
    ObjModel::ApplicationTempDirectory(directory);
}
KString* Sys::ApplicationTempDirectory() {
    return ObjModel::ApplicationTempDirectory();
}
void Sys::PluginDirectory(const KString& directory) {
    ObjModel::PluginDirectory(directory);
}
KString* Sys::PluginDirectory() {
    return ObjModel::PluginDirectory();
}

void Sys::Error(const wchar_t* message, const wchar_t* details) {
    ObjModel::Error(message, details, nullptr, nullptr, 0);
}
void Sys::Warning(const wchar_t* message, const wchar_t* details) {
    ObjModel::Warning(message, details, nullptr, nullptr, 0);
}
void Sys::Error(KString* message, KString* details) {
    ObjModel::Error(message, details);
}
void Sys::Warning(KString* message, KString* details) {
    ObjModel::Warning(message, details);
}

int Sys::FrameStamp() {
    return __atomic_load_n(&mFrameStamp, __ATOMIC_SEQ_CST);
}
void Sys::FrameStamp(int stamp) {
    __atomic_store_n(&mFrameStamp, stamp, __ATOMIC_SEQ_CST);
}

int Sys::NextFrameStamp() {
    // Wraps at 32 bits without signed overflow.
    unsigned int* stamp = reinterpret_cast<unsigned int*>(&mFrameStamp);
    return static_cast<int>(__atomic_add_fetch(stamp, 1u, __ATOMIC_SEQ_CST));
}

// ---------------------------------------------------------------------------
// Registrar

UString* ASampleFilter1::SuperClass() const {
    static UString* category = Intern(L"Filter1");
    return category;
}

void Registrar::RegisterAll() {
    ClassFactory* factory = ObjModel::Factory();
    if (!factory || factory->Contains(Intern(L"PointFilter"))) return;
    auto add = [factory](IClone* prototype) {
        if (!factory->AddObject(prototype)) DisposeCreated(prototype);
    };
    add(new PointFilter1(Intern(L"PointFilter"), 1.0f));
    add(new BoxFilter1(Intern(L"BoxFilter"), 1.0f));
    add(new CatmullRomFilter1(Intern(L"CatmullRomFilter"), 1.0f));
    add(new CookVariableFilter1(Intern(L"CookFilter"), 1.0f));
    add(new CubicFilter1(Intern(L"CubicFilter"), 1.0f));
    add(new GaussVariableFilter1(Intern(L"GaussianFilter"), 1.0f));
    add(new LinearFilter1(Intern(L"TentFilter"), 1.0f));
    add(new MitNetFilter1(Intern(L"MitNetFilter"), 1.0f));
    add(new QuadraticFilter1(Intern(L"QuadraticFilter"), 1.0f));
    add(new SharpQuadraticFilter1(Intern(L"SharpQuadraticFilter"), 1.0f));
    add(new BlendVariableFilter1(Intern(L"BlendFilter"), 1.0f));
    auto* matrix = new ADevMatrix;
    if (!factory->AddObject(Intern(L"DevMatrix"), matrix)) delete matrix;
}

}  // namespace VRX::Devices
