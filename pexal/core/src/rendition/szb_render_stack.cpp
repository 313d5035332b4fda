#include "pexal/szb_render_stack.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

wchar_t const* const szb_render_stack_loader::Device_Bundle = L"voiddevice14.bundle";
wchar_t const* const szb_render_stack_loader::Renderer_Bundle = L"softraster14.bundle";
wchar_t const* const szb_render_stack_loader::Font_Engine_Bundle = L"glyphkit14.bundle";

szb_render_stack_loader* szb_render_stack_loader::g_loader = nullptr;
std::once_flag szb_render_stack_loader::m_onceFlag;

namespace {

// Owns the loader for the process: it is deleted at exit.
std::unique_ptr<szb_render_stack_loader> the_loader;

std::mutex& search_path_mutex()
{
    static std::mutex m;
    return m;
}

std::wstring& search_path()
{
    static std::wstring path;
    return path;
}

// Whether the bundle file lies in one of the absolute folders of the
// ';'-separated list.
bool bundle_in_folders(std::wstring const& folders, wchar_t const* file)
{
    size_t start = 0;
    while (start < folders.size()) {
        size_t end = folders.find(L';', start);
        if (end == std::wstring::npos)
            end = folders.size();
        std::wstring const folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != L'/')
            continue;
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(folder) / std::filesystem::path(file), error))
            return true;
    }
    return false;
}

// Sets a named option of the table when the table has it.
void set_option(PX_Option_Table& table, wchar_t const* name, PX_Option_Value const& value)
{
    if (PX_Option* const option = table.find(PX_String(name)))
        option->set(value);
}

}  // namespace

// ---- Loader -----------------------------------------------------------------

szb_render_stack_loader::szb_render_stack_loader()
    : m_only(false), m_device_entry(nullptr), m_renderer_entry(nullptr), m_font_engine_entry(nullptr)
{
}

szb_render_stack_loader::szb_render_stack_loader(wchar_t const* only_folders)
    : m_only_folders(only_folders != nullptr ? only_folders : L""),
      m_only(true),
      m_device_entry(nullptr),
      m_renderer_entry(nullptr),
      m_font_engine_entry(nullptr)
{
}

szb_render_stack_loader::~szb_render_stack_loader()
{
    if (m_device_entry != nullptr)
        PV_Unload_Dynamic_Routine(Device_Bundle, L"PV_Device", nullptr);
    if (m_renderer_entry != nullptr)
        PV_Unload_Dynamic_Routine(Renderer_Bundle, L"PV_Renderer", nullptr);
    if (m_font_engine_entry != nullptr)
        PV_Unload_Dynamic_Routine(Font_Engine_Bundle, L"PV_Font_Engine", nullptr);
}

szb_render_stack_loader& szb_render_stack_loader::instance()
{
    std::call_once(m_onceFlag, [] {
        the_loader.reset(new szb_render_stack_loader());
        g_loader = the_loader.get();
    });
    return *g_loader;
}

void szb_render_stack_loader::set_search_path(wchar_t const* path)
{
    std::lock_guard<std::mutex> lock(search_path_mutex());
    search_path() = path != nullptr ? path : L"";
}

void szb_render_stack_loader::load(szb_render_stack* stack)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::wstring folders = m_only_folders;
    if (!m_only) {
        std::lock_guard<std::mutex> path_lock(search_path_mutex());
        folders = search_path();
    }
    wchar_t const* const path = folders.empty() ? nullptr : folders.c_str();
    // A loader bound to its folders leaves out the bundles they do not hold.
    auto const wanted = [&](wchar_t const* file) { return !m_only || bundle_in_folders(folders, file); };
    if (m_device_entry == nullptr && wanted(Device_Bundle))
        m_device_entry =
            reinterpret_cast<Device_Entry>(PV_Load_Dynamic_Routine(Device_Bundle, L"PV_Device", path, nullptr));
    if (m_renderer_entry == nullptr && wanted(Renderer_Bundle))
        m_renderer_entry = reinterpret_cast<PX_Renderer_Entry>(
            PV_Load_Dynamic_Routine(Renderer_Bundle, L"PV_Renderer", path, nullptr));
    if (m_font_engine_entry == nullptr && wanted(Font_Engine_Bundle))
        m_font_engine_entry = reinterpret_cast<PX_Font_Engine_Entry>(
            PV_Load_Dynamic_Routine(Font_Engine_Bundle, L"PV_Font_Engine", path, nullptr));
    if (stack == nullptr || m_device_entry == nullptr || m_renderer_entry == nullptr ||
        m_font_engine_entry == nullptr)
        return;
    stack->m_device = m_device_entry();
    stack->m_renderer = stack->m_device ? m_renderer_entry(stack->m_device.get()) : nullptr;
    if (stack->m_renderer) {
        PX_Renderer const renderer(stack->m_renderer.get());
        stack->m_font_engine = m_font_engine_entry(renderer, stack->m_font_provider);
    }
}

// ---- Stack ------------------------------------------------------------------

szb_render_stack::szb_render_stack() : szb_render_stack(nullptr) {}

szb_render_stack::szb_render_stack(Morvane::Plandra::PAL::IFontProvider const* provider)
    : szb_render_stack(szb_render_stack_loader::instance(), provider)
{
}

szb_render_stack::szb_render_stack(szb_render_stack_loader& loader,
                                   Morvane::Plandra::PAL::IFontProvider const* provider)
    : m_font_provider(provider)
{
    loader.load(this);
    if (!complete())
        return;
    set_option(m_renderer->own_option_table(), L"Alpha Blending", PX_Option_Value(true));
    set_option(m_renderer->own_option_table(), L"Use Mask", PX_Option_Value(true));
    set_option(m_font_engine->options(), L"Native Rasterization", PX_Option_Value(true));
}

szb_render_stack::~szb_render_stack()
{
    m_font_engine.release();
    m_renderer.release();
    m_device.release();
    m_image.release();
}

int szb_render_stack::configure(PX_Int_XY& origin, PX_Int_XY& size)
{
    if (!complete() || size.x < 1 || size.y < 1) {
        m_image.release();
        return -1;
    }
    if (!m_image || m_image->width != size.x || m_image->height != size.y)
        m_image = new PX_Image_Data(size.x, size.y, PX_Image_Format(PX_IMAGE_RGB32), 4, nullptr, true);
    if (m_image->pixels == nullptr) {
        m_image.release();
        return -1;
    }
    std::memset(m_image->pixels, 0,
                static_cast<size_t>(m_image->height) * static_cast<size_t>(m_image->row_bytes));

    set_option(m_device->own_option_table(), L"Color System", PX_Option_Value(1));
    if (m_device->establish() != 0)
        return -1;

    PX_Option_Table& options = m_renderer->own_option_table();
    set_option(options, L"Color Buffer", PX_Option_Value(static_cast<void const*>(m_image.get())));
    set_option(options, L"Color System", PX_Option_Value(1));
    set_option(options, L"Window Size", PX_Option_Value(size.x, size.y));
    set_option(options, L"Window Origin", PX_Option_Value(origin.x, origin.y));
    if (m_renderer->establish() != 0)
        return -1;

    return m_font_engine->establish();
}
