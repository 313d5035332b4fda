#pragma once
// The device system object: starts and stops the device manager, loads the
// graphics-system plug-ins, creates virtual devices and the other plug-in
// objects by class name, owns the system-wide singletons and keeps the frame
// stamp. Static members only.

#include "vrx/devices/IFileHandler.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class ADevMatrix;
}

namespace VRX::Devices {

class ACacheManager;
class ADeviceEnumerator;
class AVirtualDevice;
class ASimpleTexture;
class ATarget;
class DrawManager;
class IImmediateDrawHandler;
class IQualifyDeviceHandler;
class SystemShaderParameters;
class Statistics;
class AVRSystem;
struct ImageDescription;
class IImageFormatHandler;
class IWriteImageLineProvider;

// Host-supplied answers about the machine's memory.
class IMemoryQueryHandler {
public:
    virtual ~IMemoryQueryHandler() = default;
    virtual void Delete() = 0;
    virtual unsigned long TotalDeviceMemory(int which) = 0;
    virtual unsigned long TotalSystemMemory() = 0;
};

// Holder of a block of memory that the image handler answers: the block with
// GetData, freed with the holder by Delete.
}  // namespace VRX::Devices
namespace VRX::Objects {
template <class T>
class IMemoryWrapper {
public:
    virtual ~IMemoryWrapper() = default;
    virtual T* GetData() = 0;
    virtual void Delete() = 0;
};
template <>
class IMemoryWrapper<void> {
public:
    virtual ~IMemoryWrapper() = default;
    virtual void* GetData() = 0;
    virtual void Delete() = 0;
};
}  // namespace VRX::Objects
namespace VRX::Devices {

// What the image handler reads of an image file without loading its pixels.
struct ImageDesc {
    virtual ~ImageDesc() = default;
    int mWidth = 0;
    int mHeight = 0;
    int mDepth = 1;
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    ETextureType mTextureType = VRX::Objects::eTexture2D;
    int mFrameCount = 1;
    int mDataOrientation = 0;
    double mGamma = 1.0;
};

// Lets the image handler decode straight into a format the device can use.
class IImageFormatHandler {
public:
    virtual ~IImageFormatHandler() = default;
    virtual void Delete() = 0;
    virtual EFormat DeviceCompatibleFormat(EFormat format, ERasterUsage usage) = 0;
};

// Implemented by the image-handler plug-in.
class IImageHandler : public VRX::Objects::IDelete {
public:
    using KString = VRX::Objects::KString;
    ~IImageHandler() override = default;
    virtual int GetNumberOfFrames(const KString& file) = 0;
    virtual vec3<int> GetImageSize(const KString& file) = 0;
    // The pixels of `frame` at the size and format asked (format 0: the
    // handler's device-compatible format, else the image's own), with `out`
    // filled; null on failure. The caller deletes the holder.
    virtual VRX::Objects::IMemoryWrapper<void>* LoadTexture(ImageDescription& out, const KString& file,
                                                            int width, int height, int depth, EFormat format,
                                                            int frame, int orientation,
                                                            IImageFormatHandler* handler) = 0;
    // Null when the file cannot be read; the caller deletes the description.
    virtual ImageDesc* GetImageDesc(const KString& file) = 0;
    virtual bool SaveTexture(const KString& file) = 0;
    virtual bool SaveTexture(const KString& file, const ImageDescription& description,
                             const void* pixels) = 0;
    virtual bool SaveTarget(const KString& file, ATarget* target, bool flag) = 0;
    virtual EFormat GetActualFormat(const KString& file) = 0;
    virtual int GetTextureType(const KString& file) = 0;
    // The average colour of a file: (2, 2, 2, 2) when it has no description,
    // (0, 0, 0, 0) when its pixels cannot be loaded.
    virtual vec4<float> GetAverageColor(const KString& file, bool flag);
    virtual vec4<float> GetAverageColor(const ImageDescription& description, const void* pixels, bool flag) = 0;
    // Image-based lighting measures of an environment image: its intensity
    // ((-999, -999, -999) from a handler that does not measure it) and its
    // dominant light directions with their companion values (0 found).
    virtual vec3<float> GetIBLIntensity(const ImageDescription& description, const void* pixels, bool flag,
                                        vec3<float>* out) {
        (void)description, (void)pixels, (void)flag, (void)out;
        return vec3<float>{-999.0f, -999.0f, -999.0f};
    }
    virtual unsigned FindIBLLightDirections(const ImageDescription& description, const void* pixels,
                                            vec3<float>* directions, vec3<float>* values, unsigned count) {
        (void)description, (void)pixels, (void)directions, (void)values, (void)count;
        return 0;
    }
    virtual bool SupportLoad(const KString&, int, int, int, EFormat) { return false; }
    virtual bool SupportSave(const KString&, int, int, int, EFormat) { return false; }
    virtual bool writeImageOneLineAtATime(const KString&, double, IWriteImageLineProvider*, int, int,
                                          int) const {
        return false;
    }
};

using EStereoActiveEye = int;
using EVRDeviceType = int;
using VRDeviceIDList = VRX::Objects::_ArrayList<unsigned long long, VRX::Objects::NoLifetime>;

// The state of a VR controller as a VR plug-in reports it.
struct ControllerState {
    unsigned long long mButtonsPressed = 0;
    unsigned long long mButtonsTouched = 0;
    vec2<float> mAxes[5] = {};
};

// Abstract bases of a VR plug-in.
class AVRGraphics : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<AVRGraphics> {
public:
    virtual int CurObjectCount() const { return NetObjectCountImpl<AVRGraphics>::mNetObjectCount; }
    // Supplied by a VR plug-in; without one nothing is ready and every frame
    // is refused.
    virtual bool Initialize(bool primary, bool sharedContexts) {
        (void)primary, (void)sharedContexts;
        return false;
    }
    virtual bool IsReady() { return false; }
    virtual void Synchronize(int flag) { (void)flag; }
    // Hands the two eye textures (GL names) to the VR system; false when the
    // frame was refused.
    virtual bool SubmitFrame(unsigned int left, unsigned int right) {
        (void)left, (void)right;
        return false;
    }
};

// Each query answers false and leaves its output untouched unless a VR
// plug-in overrides it.
class AVRDevices : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<AVRDevices> {
public:
    virtual int CurObjectCount() const { return NetObjectCountImpl<AVRDevices>::mNetObjectCount; }
    virtual bool GetDeviceTransformMatrix(unsigned long long, VRX::Objects::ADevMatrix&, bool) { return false; }
    virtual bool GetHMDTransformMatrix(unsigned long long, VRX::Objects::ADevMatrix&, bool) { return false; }
    virtual bool GetEyeViewMatrix(EStereoActiveEye, VRX::Objects::ADevMatrix&, bool) { return false; }
    virtual bool GetEyeProjMatrix(EStereoActiveEye, float, float, VRX::Objects::ADevMatrix&, bool) { return false; }
    virtual bool GetControllerState(unsigned long long, ControllerState&) { return false; }
    virtual bool GetDeviceIDs(EVRDeviceType, VRDeviceIDList&) { return false; }
};

class AVRSystem : public VRX::Objects::IPlugInObject,
                  public VRX::Objects::ARefCounted,
                  public VRX::Objects::NetObjectCountImpl<AVRSystem> {
public:
    virtual int CurObjectCount() const { return NetObjectCountImpl<AVRSystem>::mNetObjectCount; }
};

namespace VirtualDeviceNames {
VRX::Objects::UString* VirtualDeviceDx11();
VRX::Objects::UString* VirtualDeviceDx10();
VRX::Objects::UString* VirtualDeviceDx9();
VRX::Objects::UString* VirtualDeviceDx9SW();
VRX::Objects::UString* VirtualDeviceGLCore();
VRX::Objects::UString* VirtualDeviceGL();
VRX::Objects::UString* VirtualDeviceDiag();
VRX::Objects::UString* VirtualDeviceNull();
}  // namespace VirtualDeviceNames

// Sizes of the draw manager's dynamic-buffer sets; 0 or less: the default.
struct DynamicBufferSetDesc {
    int mValues[13] = {};
};

extern int initCount;

// Attaches one library and, unless told to attach only, calls its VRXInitialize.
bool InitializePlugIn(VRX::Objects::UString* library, bool attachOnly, HandleList* handles);

class Sys {
public:
    Sys() = delete;
    using UString = VRX::Objects::UString;
    using KString = VRX::Objects::KString;

    // ---- Start and stop
    static bool Initialize();
    static int Shutdown();
    static bool Reset();
    static bool InternalInitialize();
    static bool Resetting();
    static void AddShutdownCallback(ShutdownCallback callback);

    // ---- Plug-ins and creation by name
    static UStringList* Plugins();
    static bool LibraryLoaded(UString* className);
    static AVirtualDevice* CreateVirtualDevice(ACreationParameters* parameters);
    static AVirtualDevice* DefaultVirtualDevice(void* window, UString* preferred, bool diagnostic);
    static VRX::Objects::IClone* CreateFontDevice(ACreationParameters* parameters);
    static VRX::Objects::IClone* CreateMultilanguageHandler(ACreationParameters* parameters);
    static AVRSystem* CreateVRSystem(UString* className);
    static VirtualDeviceList* VirtualDevices();
    static AVirtualDevice* FindVirtualDevice(UString* name);
    static ADeviceEnumerator* GetEnumerator(UString* className);
    static bool ValidateDevice(UString* className, const SDeviceConfig& config,
                               ACreationParameters* parameters, void* window);
    static void EnumerateDeviceSettings();
    static DeviceSettingsList* AvailableDeviceSettings();
    static IQualifyDeviceHandler* QualifyDeviceHandler() { return mQualifyDeviceHandler; }
    static void QualifyDeviceHandler(IQualifyDeviceHandler* handler) { mQualifyDeviceHandler = handler; }

    // ---- Handlers and services
    // The file-handler plug-in's handler, loading "libvrxfileio.so" on first
    // use; null when it cannot be loaded. The handler belongs to the plug-in
    // (it is its factory prototype): callers never delete it.
    static IFileHandler* FileHandler();
    static IImageHandler* ImageHandler();
    static void ImageHandler(IImageHandler* handler);
    static void ImageHandlerParams(ImageCodecList* codecs);
    static ImageCodecList* ImageHandlerParams() { return mImageCodeList; }
    static void MemoryQueryHandler(IMemoryQueryHandler* handler);
    static VRX::Objects::IBaseInterface* StyleEngine();
    static void ClearStyleEngine() { mStyleEngine = nullptr; }
    static VRX::Objects::IBaseInterface* DefaultFragmentManager();
    static ACacheManager* Caches() { return mCacheMgr; }
    static SystemShaderParameters* ShaderParameters() { return mSystemShaderParameters; }
    static Statistics* Stats() { return mStats; }
    static void FrontIsCounterClockwise(bool ccw);
    static bool FrontIsCounterClockwise();
    static int MaxPipelineThreads();
    static void ApplicationTempDirectory(const KString& directory);
    static KString* ApplicationTempDirectory();
    static void PluginDirectory(const KString& directory);
    static KString* PluginDirectory();
    static void Error(const wchar_t* message, const wchar_t* details = nullptr);
    static void Warning(const wchar_t* message, const wchar_t* details = nullptr);
    static void Error(KString* message, KString* details);
    static void Warning(KString* message, KString* details);

    // ---- Frame stamp
    static int FrameStamp();
    static void FrameStamp(int stamp);
    static int NextFrameStamp();

    // ---- State
    static bool mInitialized;
    static bool mResetting;
    static bool mCacheManagerInitialized;
    static int mFrameStamp;
    static DrawManager* mDrawManager;
    static VirtualDeviceList* mVirtualDevices;
    static DeviceSettingsList* mAvailableDeviceSettings;
    static UStringList* mPluginList;
    static HandleList* mPluginHandleList;
    static SystemShaderParameters* mSystemShaderParameters;
    static Statistics* mStats;
    static IImmediateDrawHandler* mImmediateDrawHandler;
    static ACacheManager* mCacheMgr;
    static ShutdownCBSet mShutdownCallbacks;
    static IFileHandler* mFileHandler;
    static IImageHandler* mImageHandler;
    static bool mImageHandlerIsPlugin;
    static VRX::Objects::Threads::Mutex mPluginLoaderLock;
    static ImageCodecList* mImageCodeList;
    static IMemoryQueryHandler* mMemoryQueryHandler;
    static IQualifyDeviceHandler* mQualifyDeviceHandler;
    static VRX::Objects::IBaseInterface* mStyleEngine;
    static VRX::Objects::IBaseInterface* mFragmentManager;

    static unsigned long mTotalDeviceMemory;
    static unsigned long mTotalSystemMemory;
    static float mGPULimitPercent;
    static float mCPULimitPercent;
    static int mMaxPipelineThreads;
    static int mfragmentCompilerVersion;
    static DynamicBufferSetDesc mDynamicBufferSetDesc;
    static bool mEnableDualBufferMode;

    // The memory limit for a total and a fraction: non-finite or negative
    // fractions give 0, products beyond the 64-bit range the largest value.
    static unsigned long LimitFromPercent(unsigned long total, float fraction);

private:
    static void ApplyMemoryLimits();
    static void DisposeDevices();
    static void RegisterGlobalCaches();
};

// Registers the device manager's own prototypes (once).
class Registrar {
public:
    static void RegisterAll();
};

}  // namespace VRX::Devices
