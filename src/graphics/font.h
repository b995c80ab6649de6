#pragma once

#include "foundation/types.h"
#include "platform/font/font.h"
#include "platform/gdi/gdi.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVCDeviceMetrics;
class QVCFont;
class QVCSlate;

// A text coordinate: a whole part and a fraction. Slates and the system's fonts always use fraction 0.
struct QVCFontCoord {
    i32 m_Whole = 0;
    u16 m_Fraction = 0;
};

// What a font is asked for by. Sizes are em heights in pixels of the device the description names.
class QVCFontDesc {
public:
    enum : u32 { kNamed = 0, kTimesNewRoman = 1, kArial = 2, kSymbol = 3, kSystem = 4 };
    enum : u16 {
        kCopyFamily = 1,
        kCopySize = 2,
        kCopyWidth = 4,
        kCopyWeight = 8,
        kCopyItalic = 16,
        kCopySymbol = 32,
        kCopyMetrics = 64,
        kCopyKind = 128,
        kCopyAll = 0xFFFF
    };

    // Arguments of 0 give System, 12 pixels, weight 400.
    explicit QVCFontDesc(u32 family = 0, i32 size = 0, i32 weight = 0, i32 italic = 0);

    void SetFamily(u32 family);
    void SetFace(const char* face);
    void SetSize(i32 size);
    void SetWidth(i16 width);
    void SetWeight(i16 weight);
    void SetBold(u16 bold);
    void SetItalic(i32 italic);
    void SetSymbol(u32 symbol);
    void SetMetrics(QVCDeviceMetrics* metrics);
    void SetKindName(const char* name);
    void CopyFields(const QVCFontDesc& other, u16 mask);
    // Whether a font made for other serves this description; see the font table.
    i16 Equals(const QVCFontDesc& other) const;
    // System 12 weight 400 for the device (the screen when null), the size scaled from screen pixels.
    void SetDefaultFor(QVCDeviceMetrics* device);

    u32 m_Family = kSystem;
    char m_Face[32] = {};
    i32 m_Size = 12;
    i16 m_Width = 0; // thousandths of the normal width; 0 and 1000 are normal
    i16 m_Weight = 400;
    u32 m_Style = 0; // bit 0 italic
    u32 m_Symbol = 0;
    QVCDeviceMetrics* m_Metrics;
    char m_KindName[16] = {};
};

// One realised font, as a slate's drawing state refers to it.
class QVCFontRef {
public:
    QVCFontRef() = default;
    explicit QVCFontRef(QVCFont* font) : m_Font(font) {}
    const QVCFontDesc& GetDesc() const;
    const i32* GetMetrics() const;
    QVCFont* Get() const { return m_Font; }

private:
    QVCFont* m_Font = nullptr;
};

// A realised font. Positions and sizes are device pixels of the slate's device context.
class QVCFont {
public:
    QVCFont(const QVCFontDesc& desc, u32 kindData);
    QVCFont(const QVCFont&) = delete;
    QVCFont& operator=(const QVCFont&) = delete;
    virtual ~QVCFont();

    // (x, y) is the left end of the baseline; the colours and background mode are the slate's.
    virtual void DrawText(QVCSlate* slate, plat::DcHandle dc, QVCFontCoord x, QVCFontCoord y,
                          const char* text, i32 length) = 0;
    virtual QVCFontCoord* GetTextExtent(QVCFontCoord* out, QVCSlate* slate, plat::DcHandle dc,
                                        const char* text, i32 length) = 0;
    // Ascent without internal leading, descent, internal leading, external leading, widest character.
    virtual void GetMetrics(QVCSlate* slate, plat::DcHandle dc, i32 out[5]) = 0;
    // The ink of one character: its width, its height above the baseline and its depth below.
    virtual i16 GetGlyphMetrics(QVCSlate* slate, plat::DcHandle dc, u16 character, QVCFontCoord* width,
                                QVCFontCoord* height, QVCFontCoord* depth) = 0;

    // The five metrics for the font's own device, measured once on its measuring slate.
    const i32* GetMetrics();
    const QVCFontDesc& GetDesc() const { return m_Desc; }
    u16 GetId() const { return m_Id; }
    u32 GetKindData() const { return m_KindData; }
    QVCFontRef* GetRef() { return &m_Ref; }
    // The text library's per-font glyph cache; released through the release hook with the font.
    void* GetGlyphCache() const { return m_GlyphCache; }
    void SetGlyphCache(void* cache) { m_GlyphCache = cache; }
    // The text library's encoding of the font: null until it first asks; not owned by the font.
    void* GetEncoding() const { return m_Encoding; }
    void SetEncoding(void* encoding) { m_Encoding = encoding; }

private:
    friend class QVCFontTable;
    QVCFontDesc m_Desc;
    i32 m_MetricsCache[5] = {};
    bool m_HaveMetrics = false;
    void* m_GlyphCache = nullptr;
    void* m_Encoding = nullptr;
    u32 m_KindData;
    QVCFontRef m_Ref;
    u16 m_Id = 0;
};

// The system's own font: a font of the graphics device interface.
class QVCGdiFont : public QVCFont {
public:
    explicit QVCGdiFont(const QVCFontDesc& desc, u32 kindData = 0);
    ~QVCGdiFont() override;

    void DrawText(QVCSlate* slate, plat::DcHandle dc, QVCFontCoord x, QVCFontCoord y, const char* text,
                  i32 length) override;
    QVCFontCoord* GetTextExtent(QVCFontCoord* out, QVCSlate* slate, plat::DcHandle dc, const char* text,
                                i32 length) override;
    void GetMetrics(QVCSlate* slate, plat::DcHandle dc, i32 out[5]) override;
    i16 GetGlyphMetrics(QVCSlate* slate, plat::DcHandle dc, u16 character, QVCFontCoord* width,
                        QVCFontCoord* height, QVCFontCoord* depth) override;
    plat::FontHandle GetHandle() const { return m_Font; }

private:
    plat::FontHandle m_Font = plat::kNoFont;
};

// Selects a font into a context for the life of the object.
class QVCFontSelection {
public:
    QVCFontSelection(plat::DcHandle dc, plat::FontHandle font) : m_Dc(dc), m_Old(plat::SelectObject(dc, font)) {}
    QVCFontSelection(const QVCFontSelection&) = delete;
    QVCFontSelection& operator=(const QVCFontSelection&) = delete;
    ~QVCFontSelection() {
        if (m_Old != plat::kNoFont) plat::SelectObject(m_Dc, m_Old);
    }

private:
    plat::DcHandle m_Dc;
    plat::FontHandle m_Old;
};

using QVCFontCreator = QVCFont* (*)(const QVCFontDesc& desc);

// The most fonts a table keeps, its default font included: ids run from 0 to kMaxFonts - 1.
inline constexpr u16 kMaxFonts = 4096;
// The most descriptions past that bound whose nearest kept font a table remembers.
inline constexpr std::size_t kMaxFontSubstitutes = 4096;

// Every realised font, made on first request and kept until exit, and the font kinds the text library
// registers. Past kMaxFonts a new description is answered by the nearest font kept.
class QVCFontTable {
public:
    QVCFontTable();
    QVCFontTable(const QVCFontTable&) = delete;
    QVCFontTable& operator=(const QVCFontTable&) = delete;
    ~QVCFontTable();

    QVCFont* FindOrCreate(const QVCFontDesc& desc);
    QVCFont* FindById(i16 id) const;
    void AddKind(const char* name, QVCFontCreator screen, QVCFontCreator print);
    QVCFont* GetDefaultFont() const { return m_Default; }
    u16 GetCount() const { return static_cast<u16>(m_Fonts.size()); }

private:
    struct Kind {
        Kind* m_Next;
        char m_Name[16];
        QVCFontCreator m_Screen;
        QVCFontCreator m_Print;
    };
    // Hash and compare what QVCFontDesc::Equals compares, of descriptions and of fonts alike.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const QVCFontDesc& desc) const;
        std::size_t operator()(const QVCFont* font) const { return (*this)(font->GetDesc()); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static const QVCFontDesc& DescOf(const QVCFontDesc& desc) { return desc; }
        static const QVCFontDesc& DescOf(const QVCFont* font) { return font->GetDesc(); }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return DescOf(a).Equals(DescOf(b)) != 0;
        }
    };
    QVCFont* Make(const QVCFontDesc& desc);
    QVCFont* Add(QVCFont* font);
    QVCFont* Substitute(const QVCFontDesc& desc);
    QVCFont* Nearest(const QVCFontDesc& desc);

    std::vector<QVCFont*> m_Fonts; // by id
    std::unordered_set<QVCFont*, KeyHash, KeyEqual> m_Index;
    QVCFont* m_Default = nullptr;
    Kind* m_Kinds = nullptr; // newest first
    // Made when the table is full: the fonts by what a substitute should share, then size, weight, width.
    std::vector<QVCFont*> m_Sorted;
    std::unordered_map<QVCFontDesc, QVCFont*, KeyHash, KeyEqual> m_Substitutes;
    bool m_ReportedFull = false;
};

QVCFontTable& GetFontTable();
// The program's orderly end: every font goes with the table; a use after that finds a new table.
void DestroyFontTable();
QVCFont* FindOrCreateFont(const QVCFontDesc& desc);
QVCFont* FindFontById(i16 id);
void RegisterFontKind(const char* name, QVCFontCreator screen, QVCFontCreator print);

// How many points (72.27 to the inch) one pixel of a device covers, in 16.16 fixed point.
class QVCDeviceMetrics {
public:
    QVCDeviceMetrics() = default;
    QVCDeviceMetrics(const QVCDeviceMetrics&) = delete;
    QVCDeviceMetrics& operator=(const QVCDeviceMetrics&) = delete;
    virtual ~QVCDeviceMetrics() = default;

    // The slate fonts of this device are measured on, made on first request.
    QVCSlate* GetSlate();
    i32 GetPointsPerPixelX();
    i32 GetPointsPerPixelY();
    u16 GetColourFlag();

protected:
    virtual QVCSlate* CreateSlate() = 0;
    virtual void Load() = 0;
    void EnsureLoaded();

    QVCSlate* m_Slate = nullptr;
    u16 m_Loaded = 0;
    i32 m_PointsPerPixelX = 65536;
    i32 m_PointsPerPixelY = 65536;
    u16 m_ColourFlag = 0;
};

// The screen: read from the desktop; fonts are measured on an 8 x 8 off-screen slate.
class QVCScreenMetrics : public QVCDeviceMetrics {
public:
    ~QVCScreenMetrics() override;

protected:
    QVCSlate* CreateSlate() override;
    void Load() override;
};

// The printer of the current print job, set from outside.
class QVCPrintMetrics : public QVCDeviceMetrics {
public:
    void Set(QVCSlate* slate, i32 pointsPerPixelX, i32 pointsPerPixelY, u16 colourFlag);

protected:
    QVCSlate* CreateSlate() override { return nullptr; }
    void Load() override {}
};

QVCDeviceMetrics& GetScreenMetrics();
QVCDeviceMetrics& GetPrintMetrics();
void SetPrintMetrics(QVCSlate* slate, i32 pointsPerPixelX, i32 pointsPerPixelY, u16 colourFlag);
