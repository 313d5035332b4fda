#pragma once
// The offscreen software renderer stack: a null device, the software z-buffer
// renderer over it and the outline font engine on the renderer, each taken from
// its plug-in bundle, drawing into an image in memory. The three bundles are
// loaded once per process by one loader.

#include "pexal/PX_Device.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Types.h"

#include <mutex>
#include <string>

namespace Morvane::Plandra::PAL {
class IFontProvider;
}

class szb_render_stack_loader;

class szb_render_stack {
public:
    szb_render_stack();
    explicit szb_render_stack(Morvane::Plandra::PAL::IFontProvider const* provider);
    // A stack filled by the given loader instead of the process's loader.
    szb_render_stack(szb_render_stack_loader& loader, Morvane::Plandra::PAL::IFontProvider const* provider);
    szb_render_stack(szb_render_stack const&) = delete;
    szb_render_stack& operator=(szb_render_stack const&) = delete;
    virtual ~szb_render_stack();

    // Makes the image of the size and establishes the stack to draw into it.
    // Returns the font engine's establish result (0 for success), or -1 when the
    // stack cannot be configured: a bundle is missing, the size is below 1, the
    // image has no memory, or the device or the renderer fails to establish.
    int configure(PX_Int_XY& origin, PX_Int_XY& size);

    bool complete() const { return m_device && m_renderer && m_font_engine; }

    // For callers that share one stack between threads; the stack never locks it.
    std::recursive_mutex& mutex() { return m_mutex; }
    PX_Renderer_Data* device() const { return m_device.get(); }
    PX_Renderer_Data* renderer() const { return m_renderer.get(); }
    PX_Font_Engine_Data* font_engine() const { return m_font_engine.get(); }
    PX_Image_Data* image() const { return m_image.get(); }
    // A handle sharing the image drawn into (empty before a successful configure).
    PX_Shared_Image shared_image() const { return PX_Shared_Image(m_image.get()); }
    Morvane::Plandra::PAL::IFontProvider const* font_provider() const { return m_font_provider; }

private:
    friend class szb_render_stack_loader;

    std::recursive_mutex m_mutex;
    PX_Pointer<PX_Renderer_Data> m_device;
    PX_Pointer<PX_Renderer_Data> m_renderer;
    PX_Pointer<PX_Font_Engine_Data> m_font_engine;
    PX_Pointer<PX_Image_Data> m_image;
    Morvane::Plandra::PAL::IFontProvider const* m_font_provider;
};

class szb_render_stack_loader {
public:
    typedef PX_Renderer_Data* (*Device_Entry)();

    szb_render_stack_loader();
    // A loader that takes only the bundles lying in one of the folders
    // (';'-separated, absolute); the others stay missing. Tests use it to build
    // stacks from an empty or partial folder. A bundle found there is loaded
    // by the library's loader, which looks in the Frameworks folder first.
    explicit szb_render_stack_loader(wchar_t const* only_folders);
    szb_render_stack_loader(szb_render_stack_loader const&) = delete;
    szb_render_stack_loader& operator=(szb_render_stack_loader const&) = delete;
    // Gives back one use of every bundle that was loaded.
    ~szb_render_stack_loader();

    // Loads the bundles whose entry points are still unknown, then fills the
    // stack's device, renderer and font engine when all three are known.
    void load(szb_render_stack* stack);

    // The process's loader, made on first use.
    static szb_render_stack_loader& instance();

    // Folders (';'-separated, absolute) searched after the Frameworks folder for
    // the three bundles; none by default. Only bundles not yet loaded are affected.
    static void set_search_path(wchar_t const* path);

    static wchar_t const* const Device_Bundle;
    static wchar_t const* const Renderer_Bundle;
    static wchar_t const* const Font_Engine_Bundle;

    static szb_render_stack_loader* g_loader;
    static std::once_flag m_onceFlag;

private:
    std::recursive_mutex m_mutex;
    std::wstring m_only_folders;
    bool m_only;
    Device_Entry m_device_entry;
    PX_Renderer_Entry m_renderer_entry;
    PX_Font_Engine_Entry m_font_engine_entry;
};
