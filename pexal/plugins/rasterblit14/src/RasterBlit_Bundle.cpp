// Entries of the rasterblit14 bundle.
#include "rasterblit14/CRasterBlaster.h"

extern "C" __attribute__((visibility("default"))) CRasterBlaster* PV_Create_Raster_Blaster(PX_Renderer const& next)
{
    return next.empty() ? nullptr : new CRasterBlaster(next);
}

extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Renderer(PX_Renderer const& next)
{
    return PV_Create_Raster_Blaster(next);
}

extern "C" __attribute__((visibility("default"))) void PV_Destroy_Raster_Blaster(CRasterBlaster* blaster)
{
    delete blaster;
}
