// Entry of the painters bundle.
#include "painters/Painter.h"

extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Renderer(PX_Renderer const& next)
{
    if (next.empty())
        return nullptr;
    return new Painter(next);
}
