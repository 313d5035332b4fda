#pragma once
// The one lock of the FreeType engine bundle: the font registry, the current
// glyph renderer and the distance-field cache are process-wide, so every
// operation that touches them holds it. It is taken before any font's lock.

#include <mutex>

std::recursive_mutex& Glyphkit_Lock();
