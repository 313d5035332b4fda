// Test bundle: a software renderer for the offscreen stack tests. It draws
// integer device polylines and polytriangles in the rendition's front colour
// into the RGB32 image named by its option "Color Buffer".
#include "pexal/PX_Option.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Soft_Raster : public PX_Renderer_Data {
public:
    explicit Soft_Raster(PX_Renderer_Data const* below) : PX_Renderer_Data(below)
    {
        own_option_table().add(PX_Option(PX_String(L"Use Mask"), PX_Option_Enum::Local, false));
        own_option_table().add(PX_Option(PX_String(L"Color Buffer"), PX_Option_Enum::Local, nullptr));
    }

    int establish_configuration() override
    {
        PX_Option const* const buffer = own_option_table().find(PX_String(L"Color Buffer"));
        m_image = nullptr;
        if (buffer != nullptr && buffer->value().count() == 1 && buffer->value().pointers() != nullptr)
            m_image = static_cast<PX_Image_Data const*>(buffer->value().pointers()[0]);
        if (m_image == nullptr || m_image->format != PX_IMAGE_RGB32)
            return 1;
        set_action<PX_Action::Draw_DCI_Polyline>(&polyline);
        set_action<PX_Action::Draw_DCI_Polytriangle>(&polytriangle);
        return 0;
    }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}

private:
    void plot(int x, int y, uint32_t colour) const
    {
        if (x < 0 || y < 0 || x >= m_image->width || y >= m_image->height)
            return;
        std::memcpy(m_image->rows[y] + 4 * x, &colour, 4);
    }

    static void polyline(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, PX_DCI_Point const* p)
    {
        auto const* self = static_cast<Soft_Raster const*>(owner);
        uint32_t const colour = r->colors().front.device_rgb.value;
        for (int i = 0; i + 1 < n; ++i) {
            int const dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
            int const steps = std::max(std::abs(dx), std::abs(dy));
            for (int s = 0; s <= steps; ++s)
                self->plot(p[i].x + (steps ? dx * s / steps : 0), p[i].y + (steps ? dy * s / steps : 0), colour);
        }
        if (n == 1)
            self->plot(p[0].x, p[0].y, colour);
    }

    // Fills the bounding box of each triangle (enough for the tests' rectangles).
    static void polytriangle(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, PX_DCI_Point const* p)
    {
        auto const* self = static_cast<Soft_Raster const*>(owner);
        uint32_t const colour = r->colors().front.device_rgb.value;
        for (int t = 0; t + 2 < n; t += 3) {
            int const x0 = std::min({p[t].x, p[t + 1].x, p[t + 2].x}), x1 = std::max({p[t].x, p[t + 1].x, p[t + 2].x});
            int const y0 = std::min({p[t].y, p[t + 1].y, p[t + 2].y}), y1 = std::max({p[t].y, p[t + 1].y, p[t + 2].y});
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    self->plot(x, y, colour);
        }
    }

    PX_Image_Data const* m_image = nullptr;
};

}  // namespace

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_Renderer(PX_Renderer_Data const* below) { return new Soft_Raster(below); }
