#pragma once

#include "platform/font/font.h"
#include "platform/font/glyph_cache.h"
#include "platform/gdi/gdi_objects.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A logical font and the face it is realised with, shared by the text functions.
namespace plat::font {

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
    u32 glyphKey = 0; // the glyph cache's number of the face's key, once the face is made

    Face& GetFace();
    // The glyph of a byte with the identity matrix, from the glyph cache or made and kept there; the
    // reference holds until the next glyph that any font makes.
    const Glyph& GlyphOf(u8 c);

private:
    // The cache's glyphs this font has found, while no kept glyph has gone since; made on the first.
    std::unique_ptr<GlyphCache::Kept*[]> m_Found;
    u64 m_FoundEpoch = 0;
};

// The bytes of the glyph masks that live fonts keep (glyphs kept for fonts gone are not counted).
std::size_t CachedGlyphBytes();

} // namespace plat::font
