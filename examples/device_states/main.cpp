// Starts the device system with the recording device as its listed plug-in
// "libvrxglcore.so" (until the OpenGL core device exists), creates the device
// by class name, asks for compatible formats, binds stock states by name and
// through a state setter over two frames, and prints what the device recorded
// and the frame stamp, borrows a target from the target cache twice, turns a
// cross made in memory into a cube texture through the texture cache,
// prints the pipeline state dump, and writes and rereads the capabilities
// record device_caps.xml. The plug-in folder it makes is device_states_plugins/
// in the working folder.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/states/StateBlock.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/states/StateSetter.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string Narrow(const UString* s) {
    std::string out;
    if (s && s->Text())
        for (const wchar_t* c = s->Text(); *c; ++c) out.push_back(static_cast<char>(*c));
    return out;
}

}  // namespace

int main() {
    // The plug-in folder holds the recording device under the file name of
    // the library that provides "VirtualDeviceGLCore".
    const std::filesystem::path folder = std::filesystem::absolute("device_states_plugins");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(DEVICE_PLUGIN_MODULE, folder / "libvrxglcore.so",
                               std::filesystem::copy_options::overwrite_existing);
    // The file handler reads the capabilities record back.
    std::filesystem::copy_file(FILE_HANDLER_MODULE, folder / "libvrxfileio.so",
                               std::filesystem::copy_options::overwrite_existing);
    Sys::PluginDirectory(KString((folder.wstring() + L"/").c_str()));
    Sys::Plugins()->Append(Intern(L"libvrxglcore.so"));
    if (!Sys::Initialize()) {
        std::printf("the device system did not start\n");
        return 1;
    }

    ACreationParameters parameters(nullptr, VirtualDeviceNames::VirtualDeviceGLCore());
    AVirtualDevice* device = Sys::CreateVirtualDevice(&parameters);
    if (!device) {
        std::printf("no device of class VirtualDeviceGLCore\n");
        Sys::Shutdown();
        return 1;
    }
    auto* recording = static_cast<cgtest::RecordingVirtualDevice*>(device);
    std::printf("created %s, feature level %d, %d stock render states, %d stock samplers\n",
                Narrow(device->Name()).c_str(), device->FeatureLevel(),
                device->CacheManager()->RenderStates()->Count(),
                device->CacheManager()->SamplerStates()->Count());

    // Compatible formats: this device stores only a few formats.
    cgtest::RecordingDeviceCaps& caps = recording->TestCaps();
    caps.SupportAll(false);
    for (EFormat f : {EFORMAT_B8G8R8A8, EFORMAT_R32G32B32A32_FLOAT, EFORMAT_D24S8, EFORMAT_R16_UNORM})
        caps.Support(f);
    for (EFormat f : {EFORMAT_B8G8R8A8, EFORMAT_R8G8B8A8_UNORM, EFORMAT_R16G16B16A16_FLOAT, EFORMAT_R8_UNORM,
                      EFORMAT_X1_UNORM, EFORMAT_D24X8}) {
        const ERasterUsage usage = AFormatConvertor::IsDepthFormat(f) ? eUsageDepthStencil : eUsageTexture2D;
        const EFormat answer = device->Caps().GetCompatibleFormat(f, usage, 1, 0);
        std::printf("compatible format for %s: %s\n", Narrow(AFormatConvertor::FormatsTable(f)->name).c_str(),
                    Narrow(AFormatConvertor::FormatsTable(answer)->name).c_str());
    }

    recording->ClearCalls();
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    StateSetter setter(device);
    for (int frame = 0; frame < 2; ++frame) {
        device->BeginFrame();
        device->BeginScene();
        // Stock states by name.
        AcquireRenderState(device, Intern(L"FillZBlendOverCullBack"))->Activate(*context, false);
        AcquireSamplerState(device, Intern(L"LinearClamp"))->Activate(*context, ePixelShader, 0, false);
        device->Draw(VRX::Objects::kTriangleList, 0, 36);
        // A scoped change: depth writes off for one draw. The second frame
        // replays the states the first one built.
        const bool replayed = setter.CommitIfValid(false);
        if (!replayed) {
            setter.DepthWriteEnable(false);
            setter.CommitNewStates();
        }
        device->Draw(VRX::Objects::kTriangleList, 36, 6);
        setter.RestorePreviousState();
        device->EndScene(true);
        device->EndFrame();
        std::printf("frame %d done (%s), frame stamp now %d\n", frame + 1,
                    replayed ? "setter replayed" : "setter built", Sys::FrameStamp());
    }

    // An offscreen target lent by the device's target cache, handed back and
    // lent again to an equal request.
    ATarget* target = AcquireTarget(device, 256, 256, VRX::Objects::EFORMAT_B8G8R8A8, 1, 0, 1, true, 0, false, false,
                                    false);
    ReleaseTargetToCache(target);
    ATarget* again = AcquireTarget(device, 256, 256, VRX::Objects::EFORMAT_B8G8R8A8, 1, 0, 1, true, 0, false, false,
                                   false);
    std::printf("target cache: a 256 by 256 target %s\n",
                target && again == target ? "was lent again after its release" : "could not be reused");
    ReleaseTargetToCache(again);

    // A horizontal cross made in memory (four 32-pixel faces wide, three
    // high, each face painted its own grey) turned into a cube texture by
    // the device's texture cache; asking again answers the cached texture.
    {
        constexpr int kFace = 32, kWidth = 4 * kFace, kHeight = 3 * kFace;
        std::vector<unsigned char> cross(static_cast<size_t>(kWidth) * kHeight * 4, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* p = &cross[(static_cast<size_t>(y) * kWidth + x) * 4];
                p[0] = p[1] = p[2] = static_cast<unsigned char>(40 * (y / kFace * 4 + x / kFace));
                p[3] = 255;
            }
        TextureAttribute attributes;
        attributes.mWidth = kWidth;
        attributes.mHeight = kHeight;
        attributes.mFormat = VRX::Objects::EFORMAT_B8G8R8A8;
        TextureCache* textures = TextureCacheOf(device);
        AutoPtr<ASimpleTexture> cube, cached;
        const int code = textures->AcquireEnvironmentMap(cube, Intern(L"sky cross"), attributes, cross.data(), 0, 1,
                                                         false, nullptr, eTextureCacheLoad);
        textures->AcquireEnvironmentMap(cached, Intern(L"sky cross"), attributes, cross.data(), 0, 1, false, nullptr,
                                        eTextureCacheLoad);
        if (code == 0 && cube) {
            const auto* made = dynamic_cast<cgtest::TestTexture*>(cube.Get());
            std::printf("texture cache: a %d by %d cross became a %s of %d-pixel faces (environment-map type %d)%s\n",
                        kWidth, kHeight, made && made->mType == VRX::Objects::eTextureCube ? "cube texture" : "texture",
                        cube->Width(), cube->EnvMapType(), cached.Get() == cube.Get() ? ", cached for the next ask" : "");
            if (made && made->mPixels.size() == 6u * kFace * kFace * 4) {
                std::printf("  face greys:");
                for (int f = 0; f < 6; ++f)
                    std::printf(" %d", made->mPixels[static_cast<size_t>(f) * kFace * kFace * 4]);
                std::printf("\n");
            }
            std::printf("  paging folder %s\n", std::filesystem::is_directory(
                                                     std::wstring(textures->CacheFolder().ToChars() ? textures->CacheFolder().ToChars() : L""))
                                                     ? "made privately under the temporary folder"
                                                     : "not made");
        } else {
            std::printf("texture cache: the cross was refused (code %d)\n", code);
        }
    }

    std::printf("the device's pipeline state:\n");
    AStateBlock block;
    device->DumpVRXState(block);
    block.Output(nullptr);

    // The capabilities record, written and read back.
    KString recordPath(std::filesystem::absolute("device_caps.xml").wstring().c_str());
    device->Caps().ToXMLFile(recordPath);
    DeviceInfo info;
    FeatureDesc desc;
    device->Caps().FromXMLFile(recordPath, info, desc);
    std::printf("capabilities record device_caps.xml read back: %ls, API %ls %.1f, %d targets, 2D textures up to %d\n",
                info.FeatureLevel.ToChars(), info.API.ToChars(), info.APIVersion, desc.MaxTargets,
                desc.Tex2D.MaxWidth);

    std::printf("the device recorded:\n");
    for (const std::string& call : recording->Calls()) std::printf("  %s\n", call.c_str());
    context.Reset();
    Sys::Shutdown();
    return 0;
}
