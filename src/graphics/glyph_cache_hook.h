#pragma once

// Set by the text library once it makes its first per-font glyph cache: deletes a font's cache. A font
// calls it from its destructor when both the hook and its cache exist.
using QVCGlyphCacheRelease = void (*)(void* glyphCache);
extern QVCGlyphCacheRelease g_GlyphCacheReleaseHook;
