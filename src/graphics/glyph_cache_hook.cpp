/*
 * Defines the hook pointer, null until some other code assigns it.
 */
#include "graphics/glyph_cache_hook.h"

QVCGlyphCacheRelease g_GlyphCacheReleaseHook = nullptr;
