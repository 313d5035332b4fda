// softraster14.bundle: the renderer's entry points (PV_Renderer, PV_SZB_Renderer)
// and every member come from the whole softraster14_core archive.
