#pragma once

#include "platform/font/font.h"
#include "platform/gdi/gdi_objects.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A logical font and the face it is realised with, shared by the text functions.
namespace plat::font {

// One character's ink: a mask of one byte a pixel (0 or 1), rows from the top, and where it lies from the
// pen position on the baseline (top counts up).
struct Glyph {
    i32 advance = 0;
    i32 left = 0;
    i32 top = 0;
    i32 width = 0;
    i32 height = 0;
    std::vector<u8> mask;
};

class Face {
public:
    virtual ~Face() = default;
    virtual TextMetric Metrics() const = 0;
    // The glyph of a CP1252 byte (the symbol encoding's byte in a symbol font); a scaling matrix gives
    // the glyph drawn through it. False when the face cannot give one.
    virtual bool Render(u8 character, const Mat2* matrix, Glyph& out) = 0;
    virtual const char* Name() const = 0;
    // Faces of one key draw every glyph alike: the face file, its size and what Render adds to it.
    virtual std::string GlyphKey() const = 0;
};

// The face that realises a logical font: the fixed-metric face while that switch is on or when the host
// has no face at all, else the host's face through fontconfig.
std::unique_ptr<Face> RealiseFace(const LogFont& font);
// The face files matched so far are forgotten: the next font starts again from the cache (tests).
void ForgetFaceMatches();

struct FontObj final : gdi::Object {
    FontObj() : Object(gdi::Kind::Font) {}
    ~FontObj() override;
    LogFont logical;
    std::unique_ptr<Face> face; // made on first use
    TextMetric metrics;
    Glyph glyphs[256];
    bool loaded[256] = {};
    Glyph uncached; // the last glyph made while the cache was full
    std::size_t cachedBytes = 0;
    std::string glyphKey; // the face's, once it is made

    Face& GetFace();
    // The glyph of a byte with the identity matrix, made once while the glyph cache has room, else made
    // again each time; the reference holds until the font's next glyph.
    const Glyph& GlyphOf(u8 c);
};

// The bytes of glyph masks that every font keeps together, their bound, and the largest mask kept.
inline constexpr std::size_t kGlyphCacheBytes = 32u << 20;
inline constexpr std::size_t kLargestCachedGlyph = 64u << 10;
std::size_t CachedGlyphBytes();

} // namespace plat::font
