// Entry of the edgecull14 bundle.
#include "edgecull14/EdgeCull_Renderer.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Renderer(PX_Renderer const& next)
{
    if (next.empty())
        return nullptr;
    return new EdgeCull_Renderer(next);
}
