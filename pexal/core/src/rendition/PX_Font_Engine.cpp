#include "pexal/PX_Font_Engine.h"

#include "pexal/PV_Standard_3D.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Rendition.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The process-wide font list and the count of live engines. Several threads may
// build renderer stacks (and so engines) at once: both are guarded by one mutex.
struct Font_List {
    std::mutex mutex;
    std::vector<std::unique_ptr<ZqFontHandle>> handles;

    // Deletes the handles from the last to the first and empties the list.
    void clear_locked()
    {
        while (!handles.empty())
            handles.pop_back();
    }
    // Listed fonts outlive the engine that made them: they stop naming it.
    void forget_engine_locked(PX_Font_Engine_Data const* engine)
    {
        for (auto const& handle : handles)
            if (auto* const font = dynamic_cast<PX_Font*>(handle.get());
                font != nullptr && font->font_engine() == engine)
                font->set_font_engine(nullptr);
    }
    ~Font_List() { clear_locked(); }
};

Font_List& font_list()
{
    static Font_List list;
    return list;
}

}  // namespace

std::atomic<int32_t> PX_Font_Engine_Data::m_refcount{0};

PX_Font::~PX_Font() = default;

PX_Font_Engine_Data::PX_Font_Engine_Data(PX_Renderer const& renderer, Font_Provider const*)
    : m_renderer(renderer.data()), m_second(), m_options(new PX_Option_Table())
{
    Font_List& list = font_list();
    std::lock_guard<std::mutex> lock(list.mutex);
    ++m_refcount;
}

PX_Font_Engine_Data::PX_Font_Engine_Data(PX_Font_Engine_Data const& other)
    : PX_Counted(other), m_renderer(other.m_renderer), m_second(other.m_second),
      m_options(new PX_Option_Table(*other.m_options))
{
    Font_List& list = font_list();
    std::lock_guard<std::mutex> lock(list.mutex);
    ++m_refcount;
}

PX_Font_Engine_Data::~PX_Font_Engine_Data()
{
    Font_List& list = font_list();
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        if (--m_refcount == 0)
            list.clear_locked();
        else
            list.forget_engine_locked(this);
    }
    m_options.release();
    m_second.release();
    m_renderer.release();
}

int PX_Font_Engine_Data::establish_configuration() { return 0; }

int PX_Font_Engine_Data::establish() { return establish_configuration(); }

void PX_Font_Engine_Data::add_dir(wchar_t* path) { dir_list().append(new PX_Directory(path)); }

PX_Directory* PX_Font_Engine_Data::first_dir(void*& cursor) const
{
    PX_PtrList<PX_Directory>::Node* const node = dir_list().head();
    cursor = node;
    return node != nullptr ? node->item : nullptr;
}

PX_Directory* PX_Font_Engine_Data::next_dir(void*& cursor) const
{
    auto* const current = static_cast<PX_PtrList<PX_Directory>::Node*>(cursor);
    if (current == nullptr)
        return nullptr;
    PX_PtrList<PX_Directory>::Node* const next = current->next;
    cursor = next;
    return next != nullptr ? next->item : nullptr;
}

PX_Directory* PX_Font_Engine_Data::dir(void* cursor) const
{
    auto* const node = static_cast<PX_PtrList<PX_Directory>::Node*>(cursor);
    return node != nullptr ? node->item : nullptr;
}

int PX_Font_Engine_Data::add_font(ZqFontHandle* handle)
{
    if (handle == nullptr)
        return -1;
    Font_List& list = font_list();
    if (auto* const font = dynamic_cast<PX_Font*>(handle); font != nullptr && font->font_engine() == nullptr)
        font->set_font_engine(this);
    std::lock_guard<std::mutex> lock(list.mutex);
    list.handles.emplace_back(handle);
    return static_cast<int>(list.handles.size()) - 1;
}

ZqFontHandle* PX_Font_Engine_Data::font(ZqFontDescriptor descriptor) const
{
    Font_List& list = font_list();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto const& handle : list.handles)
        if (handle != nullptr && handle->font_descriptor() == descriptor)
            return handle.get();
    return nullptr;
}

void PX_Font_Engine_Data::set_renderer(PX_Renderer const& renderer) { m_renderer = renderer.data(); }

void PX_Font_Engine_Data::set_renderer(void*) { m_renderer.release(); }

int32_t PV_Round_Text_Coordinate(float v)
{
    if (!(v == v))
        return 0;
    float const r = v >= 0.0f ? v + 0.5f : v - 0.499999f;
    if (r >= 2147483520.0f)
        return 2147483520;
    if (r <= -2147483520.0f)
        return -2147483520;
    return static_cast<int32_t>(r);
}

namespace {

// The device point of the anchor, or false when the anchor is not drawn.
bool project_anchor(PX_Rendition const& rendition, PX_Point const& anchor, PX_DCI_Point& at)
{
    PX_Point device{};
    float w = 0.0f;
    short code = 0;
    if (PV_Transform_And_Clip(&rendition, 1, &anchor, &device, &w, &code, nullptr) == 0)
        return false;
    if (static_cast<float>(rendition.transform().scaled_wlimit) >= w)
        return false;
    at = {PV_Round_Text_Coordinate(device.x), PV_Round_Text_Coordinate(device.y), PV_Round_Text_Coordinate(device.z)};
    return true;
}

}  // namespace

void PX_Font_Engine_Data::draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, char const* text,
                                       int count)
{
    PX_DCI_Point at{};
    if (project_anchor(rendition, anchor, at))
        draw_2d_text(rendition, at, text, count);
}

void PX_Font_Engine_Data::draw_3d_text(PX_Rendition const& rendition, PX_Point const& anchor, wchar_t const* text,
                                       int count)
{
    PX_DCI_Point at{};
    if (project_anchor(rendition, anchor, at))
        draw_2d_text(rendition, at, text, count);
}

int32_t PX_Font_Engine_Data::live_engines()
{
    return m_refcount.load();
}

int PX_Font_Engine_Data::font_count()
{
    Font_List& list = font_list();
    std::lock_guard<std::mutex> lock(list.mutex);
    return static_cast<int>(list.handles.size());
}
