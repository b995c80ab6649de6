#include "platform/font/face.h"

#include "platform/font/face_match_cache.h"
#include "platform/kernel/code_page.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace plat::font {

namespace {

bool g_FixedMetrics = false;

// A size in pixels, rounded, from 1 to the largest a font is realised with.
i32 Limited(double pixels) {
    return pixels < 1 ? 1 : (pixels > kMaxFontEm ? kMaxFontEm : static_cast<i32>(std::lround(pixels)));
}

// The em height in pixels a logical font asks for: its negative height, or its positive cell height in
// the face's proportion of em to cell.
i32 EmOf(const LogFont& f, double cellPerEm) {
    if (f.lfHeight < 0) return f.lfHeight < -kMaxFontEm ? kMaxFontEm : -f.lfHeight;
    if (f.lfHeight == 0) return 16;
    return Limited(f.lfHeight / cellPerEm);
}

// ---------------------------------------------------------------------------------------------------------
// The fixed-metric face

class FixedFace final : public Face {
public:
    explicit FixedFace(const LogFont& f) : m_Em(EmOf(f, 9.0 / 8.0)) {
        m_Advance = f.lfWidth > 0 ? Limited(f.lfWidth) : (m_Em + 1) / 2;
        m_Ascent = m_Em - m_Em / 5;
        m_Descent = m_Em / 5;
        m_Weight = f.lfWeight > 0 ? f.lfWeight : FW_NORMAL;
        m_Italic = f.lfItalic;
        m_CharSet = f.lfCharSet;
    }

    TextMetric Metrics() const override {
        TextMetric m;
        m.tmInternalLeading = m_Em / 8;
        m.tmAscent = m_Ascent + m.tmInternalLeading;
        m.tmDescent = m_Descent;
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmAveCharWidth = m_Advance;
        m.tmMaxCharWidth = m_Advance;
        m.tmWeight = m_Weight;
        m.tmItalic = m_Italic;
        m.tmFirstChar = 0x20;
        m.tmLastChar = 0xFF;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
        m.tmPitchAndFamily = FF_MODERN;
        m.tmCharSet = m_CharSet;
        return m;
    }

    bool Render(u8 c, const Mat2* matrix, Glyph& out) override {
        i32 sx = 1, sy = 1;
        if (matrix) {
            sx = matrix->eM11.value > 0 ? matrix->eM11.value : 1;
            sy = matrix->eM22.value > 0 ? matrix->eM22.value : 1;
        }
        out = Glyph();
        out.advance = m_Advance * sx;
        if (c <= 0x20) return true; // no ink
        const bool small = c >= 'a' && c <= 'z' && !std::strchr("bdfhklt", c);
        const i32 top = small ? m_Em / 2 : m_Ascent;
        const i32 depth = std::strchr("gjpqy", c) ? m_Descent : 0;
        out.left = 0;
        out.top = top * sy;
        out.width = (m_Advance > 1 ? m_Advance - 1 : 1) * sx;
        out.height = (top + depth) * sy;
        out.mask.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 1);
        return true;
    }

    const char* Name() const override { return "Fixed Metrics"; }
    std::string GlyphKey() const override {
        return "fixed\n" + std::to_string(m_Em) + '\n' + std::to_string(m_Advance);
    }

private:
    i32 m_Em;
    i32 m_Advance;
    i32 m_Ascent;
    i32 m_Descent;
    i32 m_Weight;
    u8 m_Italic;
    u8 m_CharSet;
};

// ---------------------------------------------------------------------------------------------------------
// Host faces

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

std::string Lower(const char* s) {
    std::string out;
    for (; *s; ++s)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return out;
}

// The host family that stands for a face the engine names.
std::string HostFamily(const LogFont& f) {
    char name[sizeof f.lfFaceName + 1] = {};
    std::memcpy(name, f.lfFaceName, sizeof f.lfFaceName);
    const std::string lower = Lower(name);
    static const struct {
        const char* windows;
        const char* host;
    } kFaces[] = {
        {"times new roman", "Liberation Serif"}, {"arial", "Liberation Sans"},
        {"symbol", "Standard Symbols PS"},       {"system", "Liberation Mono"},
        {"courier new", "Liberation Mono"},      {"courier", "Liberation Mono"},
        {"ms sans serif", "Liberation Sans"},
    };
    for (const auto& m : kFaces)
        if (lower == m.windows) return m.host;
    if (!lower.empty()) return plat::Cp1252ToUtf8(name);
    if (f.lfCharSet == SYMBOL_CHARSET) return "Standard Symbols PS";
    switch (f.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "Liberation Serif";
    case FF_MODERN:
        return "Liberation Mono";
    default:
        return (f.lfPitchAndFamily & 3) == FIXED_PITCH ? "Liberation Mono" : "Liberation Sans";
    }
}

FaceQuery QueryOf(const std::string& family, i32 weight, bool italic) {
    weight = weight > 0 ? (weight > 1000 ? 1000 : weight) : FW_NORMAL;
    return {family, FcWeightFromOpenType(weight), italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN};
}

FaceFile MatchFaceFile(FcConfig* config, const FaceQuery& query) {
    FaceFile out;
    if (config == nullptr) return out;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(query.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, query.weight);
    FcPatternAddInteger(pattern, FC_SLANT, query.slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return out;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        out.found = true;
        out.file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    }
    FcPatternDestroy(match);
    return out;
}

// The paths fontconfig's answers depend on: its configuration files and folders, its font folders, and
// where a user's own configuration would be.
std::vector<std::string> WatchedPaths(FcConfig* config) {
    std::vector<std::string> out;
    for (FcStrList* list :
         {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config), FcConfigGetFontDirs(config)}) {
        if (list == nullptr) continue;
        while (FcChar8* path = FcStrListNext(list))
            out.emplace_back(reinterpret_cast<const char*>(path));
        FcStrListDone(list);
    }
    std::string user;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        user = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        user = std::string(home) + "/.config";
    if (!user.empty())
        for (const char* tail : {"", "/fonts.conf", "/conf.d"})
            out.push_back(user + "/fontconfig" + tail);
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        for (const char* tail : {"/.fonts.conf", "/.fonts.conf.d"})
            out.push_back(home + std::string(tail));
    return out;
}

// The host's font configuration, read once, and the face files matched to queries, each once a run (fonts
// are installed before a program starts). The matches of earlier runs come from the cache while the host's
// configuration and fonts are as they were; the configuration is read only for a query the cache lacks, or
// when it is out of date, and the cache is written anew. StartFontLookup does this on a thread of its own,
// which then matches the faces titles use most while the program starts; without it the first font does.
class FaceFiles {
public:
    static FaceFiles& Instance() {
        static auto* instance = new FaceFiles;
        return *instance;
    }

    void Start() {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Started) return;
        try {
            m_Reader = std::thread([this] { Prepare(true); });
        } catch (const std::system_error&) {
            return; // the first font reads it
        }
        m_Started = true;
        // A program that ends soon still waits for the reader.
        static const bool joined = [] {
            std::atexit([] { Instance().Join(); });
            return true;
        }();
        (void)joined;
    }

    bool Find(const FaceQuery& query, FaceFile& out) {
        std::unique_lock<std::mutex> guard(m_Lock);
        if (!m_Started) {
            m_Started = true;
            guard.unlock();
            Prepare(false);
            guard.lock();
        }
        m_WasRead.wait(guard, [this] { return m_Read; });
        auto found = m_Matched.find(query);
        if (found != m_Matched.end()) {
            out = found->second;
            return out.found;
        }
        if (!m_ConfigRead) {
            m_Config = ReadConfiguration();
            m_ConfigRead = true;
        }
        FcConfig* config = m_Config;
        guard.unlock();
        FaceFile made = MatchFaceFile(config, query);
        guard.lock();
        if (m_Matched.size() >= 256) m_Matched.clear(); // names a title makes up need not pile up
        out = m_Matched.emplace(query, std::move(made)).first->second;
        guard.unlock();
        Save(config);
        return out.found;
    }

    // The next font starts again from the cache (tests).
    void Forget() {
        Join();
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Started = m_Read = m_ConfigRead = false;
        m_Matched.clear();
    }

private:
    static FcConfig* ReadConfiguration() { return FcInit() ? FcConfigGetCurrent() : nullptr; }

    void Join() {
        if (m_Reader.joinable()) m_Reader.join();
    }

    // Takes the cached matches, or reads the configuration (and then matches the usual faces).
    void Prepare(bool matchTheUsualFaces) {
        FaceMatches cached;
        const bool fromCache = LoadFaceMatches(FaceMatchCachePath(), cached);
        FcConfig* config = fromCache ? nullptr : ReadConfiguration();
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Matched = std::move(cached);
            m_Config = config;
            m_ConfigRead = !fromCache;
            m_Read = true;
        }
        m_WasRead.notify_all();
        if (fromCache || config == nullptr) return;
        if (matchTheUsualFaces)
            for (const char* family : {"Liberation Serif", "Liberation Sans", "Liberation Mono"})
                for (i32 weight : {FW_NORMAL, FW_BOLD})
                    for (bool italic : {false, true}) {
                        const FaceQuery query = QueryOf(family, weight, italic);
                        {
                            std::lock_guard<std::mutex> guard(m_Lock);
                            if (m_Matched.count(query) != 0) continue;
                        }
                        FaceFile made = MatchFaceFile(config, query);
                        std::lock_guard<std::mutex> guard(m_Lock);
                        m_Matched.emplace(query, std::move(made));
                    }
        Save(config);
    }

    // Writes the matches made so far; one write at a time, each with the latest.
    void Save(FcConfig* config) {
        if (config == nullptr) return;
        std::lock_guard<std::mutex> saving(m_SaveLock);
        FaceMatches matches;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            matches = m_Matched;
        }
        SaveFaceMatches(FaceMatchCachePath(), WatchedPaths(config), matches);
    }

    std::mutex m_Lock;
    std::mutex m_SaveLock;
    std::condition_variable m_WasRead;
    std::thread m_Reader;
    bool m_Started = false;
    bool m_Read = false;
    bool m_ConfigRead = false;
    FcConfig* m_Config = nullptr;
    FaceMatches m_Matched;
};

// The file and index of the host face nearest the font; false when fontconfig finds none.
bool FindFaceFile(const LogFont& f, std::string& file, int& index) {
    FaceFile found;
    if (!FaceFiles::Instance().Find(QueryOf(HostFamily(f), f.lfWeight, f.lfItalic != 0), found)) return false;
    file = found.file;
    index = found.index;
    return true;
}

i32 Scaled(i64 units, i32 pixels, i32 unitsPerEm) {
    return static_cast<i32>(std::llround(static_cast<double>(units) * pixels / unitsPerEm));
}

FT_Fixed ToFixed(const Fixed& f) {
    return static_cast<FT_Fixed>(f.value) * 65536 + f.fract;
}

// A symbol face's character codes (0x20-0xFF) reach its glyphs through its own encoding, or through a symbol
// table at U+F020-U+F0FF. Some PostScript faces carry their encoding only in a Unicode table that maps the
// codes themselves, and leave the encoding table empty.
bool SelectSymbolCharmap(FT_Face face) {
    const FT_ULong probe = 0x53;
    if (FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) == 0) {
        if (FT_Get_Char_Index(face, probe) != 0) return true;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_Get_Char_Index(face, probe) != 0) return true;
        FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM);
        return true;
    }
    return FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
}

// What fonts of every size take from a face file: its measures in font units, its names and styles, and the
// charmaps its glyphs are found through, plain and as a symbol face.
struct FaceFacts {
    i32 upem = 1000;
    i64 ascent = 0;
    i64 descent = 0;
    i64 gap = 0;
    i64 average = 0;
    i64 maxAdvance = 0;
    bool fixedWidth = false;
    bool bold = false;
    bool italic = false;
    std::string family;
    int charmap[2] = {-1, -1}; // plain, symbol
    bool symbolChosen = false;
    bool msSymbol = false;
};

// The index of the charmap a face's glyphs are found through, chosen without changing the face's own; a
// symbol face's, when asked for and the face has one.
int CharmapIndex(FT_Face face, bool symbol, bool* symbolChosen = nullptr) {
    FT_CharMap own = face->charmap;
    const bool chosen = symbol && SelectSymbolCharmap(face);
    if (symbolChosen) *symbolChosen = chosen;
    if (!chosen) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    const int index = face->charmap ? FT_Get_Charmap_Index(face->charmap) : -1;
    if (own != nullptr) FT_Set_Charmap(face, own);
    return index;
}

FaceFacts ReadFacts(FT_Face face) {
    FaceFacts out;
    out.upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    out.ascent = face->ascender;
    out.descent = -face->descender;
    out.gap = face->height - out.ascent - out.descent;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            const i64 hheaSpan = out.ascent + out.descent + (out.gap > 0 ? out.gap : 0);
            out.ascent = os2->usWinAscent;
            out.descent = os2->usWinDescent;
            out.gap = hheaSpan - out.ascent - out.descent;
        }
        out.average = os2->xAvgCharWidth;
    }
    if (out.ascent + out.descent <= 0) {
        out.ascent = out.upem * 4 / 5;
        out.descent = out.upem / 5;
    }
    out.maxAdvance = face->max_advance_width;
    out.fixedWidth = FT_IS_FIXED_WIDTH(face);
    out.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    out.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    out.family = face->family_name ? face->family_name : "";
    out.charmap[0] = CharmapIndex(face, false);
    out.charmap[1] = CharmapIndex(face, true, &out.symbolChosen);
    out.msSymbol = out.symbolChosen && out.charmap[1] >= 0 &&
                   face->charmaps[out.charmap[1]]->encoding == FT_ENCODING_MS_SYMBOL;
    return out;
}

// The host's face files, each opened and parsed once while it is in use, and the scaled sizes of them,
// through FreeType's cache: a few faces are open at once and a few dozen sizes are kept, the least lately
// used giving way, so that fonts of many sizes cost their measures and no face or size of their own.
class FaceCache {
public:
    static FaceCache* Instance() {
        static FaceCache* cache = [] {
            auto* made = new (std::nothrow) FaceCache;
            if (made != nullptr && !made->Init()) {
                delete made;
                made = nullptr;
            }
            return made;
        }();
        return cache;
    }

    // The face a logical font is realised with, matched once for each name, character set, pitch and
    // family, weight and slant; null when the host has none.
    FTC_FaceID Find(const LogFont& f) {
        std::string wanted(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName));
        const FaceQuery query = QueryOf({}, f.lfWeight, f.lfItalic != 0);
        wanted += {'\0', static_cast<char>(f.lfCharSet), static_cast<char>(f.lfPitchAndFamily),
                   static_cast<char>(query.weight), static_cast<char>(query.weight >> 8),
                   static_cast<char>(query.slant)};
        if (auto found = m_Found.find(wanted); found != m_Found.end()) return found->second;
        std::string file;
        int index = 0;
        FTC_FaceID id = FindFaceFile(f, file, index) ? IdOf(file, index) : nullptr;
        if (m_Found.size() >= 1024) m_Found.clear(); // names a title makes up need not pile up
        m_Found.emplace(std::move(wanted), id);
        return id;
    }

    // The next font is matched again (tests).
    void Forget() { m_Found.clear(); }

    // A short name of the face's file, for the keys of glyphs drawn alike.
    static std::string NameOf(FTC_FaceID id) { return "face " + std::to_string(static_cast<const Source*>(id)->serial); }

    // Read from the face the first time; null when FreeType cannot open it.
    const FaceFacts* Facts(FTC_FaceID id) {
        auto* source = static_cast<Source*>(id);
        if (!source->read) {
            FT_Face face = nullptr;
            if (FTC_Manager_LookupFace(m_Manager, id, &face) != 0) return nullptr;
            source->facts = ReadFacts(face);
            source->read = true;
        }
        return &source->facts;
    }

    // The face scaled to width by height pixels, made its active size; null when FreeType refuses it.
    FT_Size Size(FTC_FaceID id, FT_UInt width, FT_UInt height) {
        FTC_ScalerRec scaler{id, width, height, 1, 0, 0};
        FT_Size size = nullptr;
        return FTC_Manager_LookupSize(m_Manager, &scaler, &size) == 0 ? size : nullptr;
    }

    FT_UInt GlyphIndex(FTC_FaceID id, int charmap, FT_UInt32 code) {
        return charmap < 0 ? 0 : FTC_CMapCache_Lookup(m_CharMaps, id, charmap, code);
    }

private:
    struct Source {
        std::string file;
        int index = 0;
        std::size_t serial = 0;
        bool read = false;
        FaceFacts facts;
    };

    FTC_FaceID IdOf(const std::string& file, int index) {
        auto& source = m_Sources[{file, index}];
        if (!source) source = std::make_unique<Source>(Source{file, index, m_Sources.size(), false, {}});
        return source.get();
    }

    static constexpr FT_UInt kOpenFaces = 16;
    static constexpr FT_UInt kKeptSizes = 64;
    static constexpr FT_ULong kCharMapBytes = 256u << 10;

    bool Init() {
        return Library() != nullptr &&
               FTC_Manager_New(Library(), kOpenFaces, kKeptSizes, kCharMapBytes, &Open, nullptr, &m_Manager) == 0 &&
               FTC_CMapCache_New(m_Manager, &m_CharMaps) == 0;
    }

    static FT_Error Open(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
        const auto* source = static_cast<const Source*>(id);
        return FT_New_Face(library, source->file.c_str(), source->index, face);
    }

    FTC_Manager m_Manager = nullptr;
    FTC_CMapCache m_CharMaps = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<Source>> m_Sources;
    std::unordered_map<std::string, FTC_FaceID> m_Found;
};

class HostFace final : public Face {
public:
    HostFace(FTC_FaceID id, std::string source) : m_Id(id), m_Key(std::move(source)) {}

    // Scales the face for the logical font and reads its measures; false when FreeType refuses the face
    // or the size.
    bool Init(FaceCache& cache, const LogFont& logical) {
        const FaceFacts* facts = cache.Facts(m_Id);
        if (facts == nullptr) return false;
        const FaceFacts& face = *facts;
        const i32 upem = face.upem;
        const i32 em = EmOf(logical, static_cast<double>(face.ascent + face.descent) / upem);
        i32 xEm = em;
        if (logical.lfWidth > 0 && face.average > 0) {
            const double normal = static_cast<double>(face.average) * em / upem;
            xEm = Limited(em * (logical.lfWidth / normal));
        }
        m_Width = static_cast<FT_UInt>(xEm);
        m_Height = static_cast<FT_UInt>(em);
        m_Key += '\n' + std::to_string(xEm) + '\n' + std::to_string(em);
        m_Name = face.family;
        const bool symbol = logical.lfCharSet == SYMBOL_CHARSET || m_Name == "Standard Symbols PS";
        m_Charmap = face.charmap[symbol ? 1 : 0];
        m_Symbol = symbol && face.symbolChosen;
        m_MsSymbol = m_Symbol && face.msSymbol;

        TextMetric& m = m_Metrics;
        m.tmAscent = Scaled(face.ascent, em, upem);
        m.tmDescent = Scaled(face.descent, em, upem);
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = m.tmHeight > em ? m.tmHeight - em : 0;
        m.tmExternalLeading = face.gap > 0 ? Scaled(face.gap, em, upem) : 0;
        m.tmAveCharWidth = face.average > 0 ? Scaled(face.average, xEm, upem) : (xEm + 1) / 2;
        m.tmMaxCharWidth = Scaled(face.maxAdvance, xEm, upem);
        m.tmWeight = logical.lfWeight > 0 ? logical.lfWeight : FW_NORMAL;
        m.tmItalic = logical.lfItalic ? 1 : 0;
        m.tmFirstChar = 0x20;
        m.tmLastChar = 0xFF;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
        m.tmPitchAndFamily = static_cast<u8>((logical.lfPitchAndFamily & 0xF0) | (face.fixedWidth ? 0 : 1) | 6);
        m.tmCharSet = m_Symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
        m_Embolden = m.tmWeight >= 600 && !face.bold;
        m_Slant = m.tmItalic && !face.italic;
        m_Key += {'\n', char('0' + m_Symbol), char('0' + m_MsSymbol), char('0' + m_Embolden), char('0' + m_Slant)};
        return cache.Size(m_Id, m_Width, m_Height) != nullptr;
    }

    TextMetric Metrics() const override { return m_Metrics; }

    // The face is shared: a matrix is applied to the loaded outline, never set on the face.
    bool Render(u8 c, const Mat2* matrix, Glyph& out) override {
        out = Glyph();
        FaceCache* cache = FaceCache::Instance();
        const FT_Size size = cache ? cache->Size(m_Id, m_Width, m_Height) : nullptr;
        if (size == nullptr) return false;
        const FT_Face face = size->face;
        FT_UInt32 code = m_Symbol ? c : Cp1252CodePoint(c);
        FT_UInt index = cache->GlyphIndex(m_Id, m_Charmap, code);
        if (m_MsSymbol && index == 0) index = cache->GlyphIndex(m_Id, m_Charmap, code + 0xF000);
        FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO);
        const FT_GlyphSlot slot = face->glyph;
        if (error == 0 && matrix) {
            FT_Matrix m{ToFixed(matrix->eM11), ToFixed(matrix->eM21), ToFixed(matrix->eM12),
                        ToFixed(matrix->eM22)};
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Transform(&slot->outline, &m);
            FT_Vector_Transform(&slot->advance, &m);
        }
        if (error == 0) {
            if (m_Embolden) FT_GlyphSlot_Embolden(slot);
            if (m_Slant) FT_GlyphSlot_Oblique(slot);
            error = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
        }
        if (error != 0) return false;
        out.advance = static_cast<i32>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& b = slot->bitmap;
        if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_MONO) return true;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = static_cast<i32>(b.width);
        out.height = static_cast<i32>(b.rows);
        out.mask.resize(static_cast<std::size_t>(b.width) * b.rows);
        for (u32 y = 0; y < b.rows; ++y) {
            const u8* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
            for (u32 x = 0; x < b.width; ++x)
                out.mask[y * b.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return true;
    }

    const char* Name() const override { return m_Name.c_str(); }
    std::string GlyphKey() const override { return m_Key; }

private:
    FTC_FaceID m_Id;
    std::string m_Key; // the face, its pixel sizes and what Render adds
    std::string m_Name;
    TextMetric m_Metrics;
    FT_UInt m_Width = 0;
    FT_UInt m_Height = 0;
    int m_Charmap = -1;
    bool m_Symbol = false;
    bool m_MsSymbol = false;
    bool m_Embolden = false;
    bool m_Slant = false;
};

std::unique_ptr<Face> OpenHostFace(const LogFont& f) {
    FaceCache* cache = FaceCache::Instance();
    const FTC_FaceID id = cache ? cache->Find(f) : nullptr;
    if (id == nullptr) return nullptr;
    auto host = std::make_unique<HostFace>(id, FaceCache::NameOf(id));
    if (!host->Init(*cache, f)) return nullptr;
    return host;
}

} // namespace

std::unique_ptr<Face> RealiseFace(const LogFont& f) {
    if (!g_FixedMetrics)
        if (std::unique_ptr<Face> host = OpenHostFace(f)) return host;
    return std::make_unique<FixedFace>(f);
}

Face& FontObj::GetFace() {
    if (!face) {
        face = RealiseFace(logical);
        metrics = face->Metrics();
        glyphKey = GlyphCache::Instance().Hold(face->GlyphKey());
    }
    return *face;
}

FontObj::~FontObj() {
    if (face) GlyphCache::Instance().Let(glyphKey);
}

std::size_t CachedGlyphBytes() {
    return GlyphCache::Instance().HeldBytes();
}

const Glyph& FontObj::GlyphOf(u8 c) {
    GlyphCache& cache = GlyphCache::Instance();
    Face& f = GetFace();
    if (m_Found && m_FoundEpoch == cache.Epoch())
        if (GlyphCache::Kept* found = m_Found[c]) {
            cache.Use(*found);
            return found->glyph;
        }
    GlyphCache::Kept* kept = cache.Find(glyphKey, c);
    if (kept == nullptr) {
        Glyph made;
        if (!f.Render(c, nullptr, made)) made = Glyph();
        kept = cache.Keep(glyphKey, c, std::move(made));
        if (kept == nullptr) return cache.Unkept();
    }
    if (!m_Found) m_Found.reset(new (std::nothrow) GlyphCache::Kept*[256]());
    if (m_Found && m_FoundEpoch != cache.Epoch()) {
        std::fill_n(m_Found.get(), 256, nullptr);
        m_FoundEpoch = cache.Epoch();
    }
    if (m_Found) m_Found[c] = kept;
    return kept->glyph;
}

} // namespace plat::font

namespace plat {

void StartFontLookup() {
    font::FaceFiles::Instance().Start();
}

void font::ForgetFaceMatches() {
    FaceFiles::Instance().Forget();
    if (FaceCache* cache = FaceCache::Instance()) cache->Forget();
}

void SetFixedMetricFonts(bool on) {
    font::g_FixedMetrics = on;
}

bool FixedMetricFonts() {
    return font::g_FixedMetrics;
}

} // namespace plat

// fontconfig keeps parts of its parsed configuration where the leak checker cannot see them.
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_LEAK_CHECKED 1
#endif
#endif
#ifdef QUARN_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
