// Process-wide state of the bundle, defined in one file so that it is
// destroyed in a known order: the glyph renderer and the distance-field cache
// (whose bitmaps FreeType frees) before the registry (which ends FreeType),
// and the lock last.
#include "glyphkit14/CharacterRenderer.h"
#include "glyphkit14/FreeType_Font_Engine_Data.h"
#include "glyphkit14/Glyphkit_Lock.h"

namespace {
std::recursive_mutex g_lock;
}

std::recursive_mutex& Glyphkit_Lock()
{
    return g_lock;
}

FreeType_Font_Engine_Global_Data FreeType_Font_Engine_Data::m_global_data;
FreeType_Font_Bitmap_Cache DTRenderer::m_dtCache;
std::unique_ptr<RendererBase> CharacterRenderer::m_renderer;
