/*
 * Describes fonts, makes GDI fonts from the descriptions and keeps them in one table that owns
 * them. A request goes to FindOrCreate, which looks for an equal description, otherwise has Make
 * build a font, and once the table is full answers the nearest font it holds. ClassOf reduces a
 * description to what counts, and equality, hashing, sorting and distance all rest on it, so they
 * have to change together. Each description points to the metrics of its device, screen or print,
 * and a font measures itself on that device's slate when first asked.
 */
#include "graphics/font.h"

#include "foundation/error_report.h"
#include "graphics/glyph_cache_hook.h"
#include "graphics/offscreen_slate.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <strings.h>
#include <tuple>

namespace {

constexpr const char* kSource = "Graphics\\Font";

// Copies at most capacity - 1 characters and terminates.
void CopyName(char* out, std::size_t capacity, const char* text) {
    std::size_t n = 0;
    if (text)
        for (; n + 1 < capacity && text[n]; ++n)
            out[n] = text[n];
    // Clears the whole rest of the buffer, which also terminates the name. A null text leaves an
    // empty name.
    std::memset(out + n, 0, capacity - n);
}

bool IsSymbolFace(const char* face) {
    return strcasecmp(face, "symbol") == 0;
}

template <std::size_t N> std::string_view FieldText(const char (&field)[N]) {
    // strnlen stops at the end of the field even if no terminator is there. The view points into
    // the description, so a FontClass must not outlive the description it was made from.
    return std::string_view(field, strnlen(field, N));
}

// What Equals compares besides the size, weight and width; the fields it passes over read as empty.
struct FontClass {
    std::string_view kind;
    std::uintptr_t metrics;
    u32 symbol;
    u32 family;
    std::string_view face;
    u32 italic;
    // Compares the members in the order they are declared, which is also the order of m_Sorted.
    // The device address is held as an integer because built-in ordering of pointers to unrelated
    // objects is unspecified.
    auto operator<=>(const FontClass&) const = default;
};

FontClass ClassOf(const QVCFontDesc& d) {
    // The face counts only for a named font without the symbol flag, and the family only without
    // that flag. So SetFamily(kSymbol) and SetFace("symbol") give the same class, although one
    // stores kSymbol and the other kNamed with a face.
    const bool named = d.m_Family == QVCFontDesc::kNamed && d.m_Symbol == 0;
    return {FieldText(d.m_KindName), reinterpret_cast<std::uintptr_t>(d.m_Metrics), d.m_Symbol,
            d.m_Symbol != 0 ? 0u : d.m_Family, named ? FieldText(d.m_Face) : std::string_view(), d.m_Style & 1};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Descriptions

QVCFontDesc::QVCFontDesc(u32 family, i32 size, i32 weight, i32 italic) : m_Metrics(&GetScreenMetrics()) {
    m_Style = static_cast<u32>(italic) & 1;
    SetFamily(family);
    SetSize(size);
    SetWeight(static_cast<i16>(weight));
}

// A named family needs a face, which this call does not have, so kNamed falls back to kSystem. The
// symbol flag is set again here to keep it in step with the family.
void QVCFontDesc::SetFamily(u32 family) {
    m_Family = family == kNamed ? kSystem : family;
    std::memset(m_Face, 0, sizeof m_Face);
    m_Symbol = m_Family == kSymbol ? 1 : 0;
}

void QVCFontDesc::SetFace(const char* face) {
    m_Family = kNamed;
    CopyName(m_Face, sizeof m_Face, face);
    // Tests the stored copy, which may have been cut to the field. The family stays kNamed even
    // for Symbol; the flag is what ClassOf and LogFontOf go by.
    m_Symbol = IsSymbolFace(m_Face) ? 1 : 0;
}

void QVCFontDesc::SetSize(i32 size) {
    m_Size = size < 1 ? 12 : size;
}

void QVCFontDesc::SetWidth(i16 width) {
    // Widths are thousandths of the face's normal width, and 0 stands for normal.
    m_Width = width < 1 ? 0 : width;
}

void QVCFontDesc::SetWeight(i16 weight) {
    m_Weight = weight < 1 ? 400 : weight;
}

void QVCFontDesc::SetBold(u16 bold) {
    m_Weight = bold ? 700 : 400;
}

void QVCFontDesc::SetItalic(i32 italic) {
    // Only the lowest bit of the argument counts: 3 turns italic on, 2 turns it off. The other
    // style bits are kept.
    m_Style = (m_Style & ~1u) | (static_cast<u32>(italic) & 1);
}

void QVCFontDesc::SetSymbol(u32 symbol) {
    m_Symbol = symbol;
    if (symbol == 1) {
        m_Family = kSymbol;
        // Switching the flag off must also leave a family or face that means Symbol, and Times New
        // Roman takes its place. A description such as a named Arial keeps its face. Values other
        // than 0 and 1 only store the flag.
        std::memset(m_Face, 0, sizeof m_Face);
    } else if (symbol == 0 && (m_Family == kSymbol || (m_Family == kNamed && IsSymbolFace(m_Face)))) {
        m_Family = kTimesNewRoman;
        std::memset(m_Face, 0, sizeof m_Face);
    }
}

void QVCFontDesc::SetMetrics(QVCDeviceMetrics* metrics) {
    m_Metrics = metrics ? metrics : &GetScreenMetrics();
}

void QVCFontDesc::SetKindName(const char* name) {
    CopyName(m_KindName, sizeof m_KindName, name);
}

void QVCFontDesc::CopyFields(const QVCFontDesc& other, u16 mask) {
    if (mask == kCopyAll) {
        *this = other;
        return;
    }
    // Family and symbol flag have separate mask bits. Copying the family alone leaves the old
    // flag, and a flag of 1 outranks the new family in ClassOf and LogFontOf.
    if (mask & kCopyFamily) {
        m_Family = other.m_Family;
        std::memcpy(m_Face, other.m_Face, sizeof m_Face);
    }
    if (mask & kCopySize) m_Size = other.m_Size;
    if (mask & kCopyWidth) m_Width = other.m_Width;
    if (mask & kCopyWeight) m_Weight = other.m_Weight;
    if (mask & kCopyItalic) m_Style = (m_Style & ~1u) | (other.m_Style & 1);
    if (mask & kCopySymbol) m_Symbol = other.m_Symbol;
    if (mask & kCopyMetrics) m_Metrics = other.m_Metrics;
    if (mask & kCopyKind) std::memcpy(m_KindName, other.m_KindName, sizeof m_KindName);
}

i16 QVCFontDesc::Equals(const QVCFontDesc& other) const {
    // Widths are compared as stored, so 0 and 1000 are different keys here, although DistanceOf
    // takes them as the same width.
    return m_Size == other.m_Size && m_Weight == other.m_Weight && m_Width == other.m_Width &&
           ClassOf(*this) == ClassOf(other);
}

void QVCFontDesc::SetDefaultFor(QVCDeviceMetrics* device) {
    QVCDeviceMetrics* d = device ? device : &GetScreenMetrics();
    *this = QVCFontDesc(kSystem, 12, 400, 0);
    // The assignment above resets the device to the screen, so the device is set after it.
    m_Metrics = d;
    const i32 devicePoints = d->GetPointsPerPixelY();
    if (devicePoints == 0) return;
    // Keeps the physical height of 12 screen pixels. With 49336 for the screen and 7893 for the
    // device the scale is about 6.25 and the size becomes 75. A device that reports 0 returned
    // above with size 12.
    const double scale = static_cast<double>(GetScreenMetrics().GetPointsPerPixelY()) / devicePoints;
    m_Size = static_cast<i32>(m_Size * scale + 0.5);
}

// ---------------------------------------------------------------------------------------------------------
// Fonts

const QVCFontDesc& QVCFontRef::GetDesc() const {
    return m_Font->GetDesc();
}

const i32* QVCFontRef::GetMetrics() const {
    return m_Font->GetMetrics();
}

QVCFont::QVCFont(const QVCFontDesc& desc, u32 kindData) : m_Desc(desc), m_KindData(kindData), m_Ref(this) {}

QVCFont::~QVCFont() {
    // The cache goes back through the hook, and only if this font has one.
    if (g_GlyphCacheReleaseHook && m_GlyphCache) g_GlyphCacheReleaseHook(m_GlyphCache);
}

const i32* QVCFont::GetMetrics() {
    if (!m_HaveMetrics) {
        QVCSlate* slate = m_Desc.m_Metrics ? m_Desc.m_Metrics->GetSlate() : nullptr;
        // m_HaveMetrics stays false here, so a later call tries again once the device has a slate.
        if (slate == nullptr) return m_MetricsCache; // a device without a measuring slate measures nothing
        // The measuring slate is shared by the fonts of its device; the guard puts its own font
        // and state back after this one was selected for measuring.
        QVCSavedDrawState saved(slate);
        slate->GetDrawState()->SetFont(this);
        slate->GetFontMetrics(m_MetricsCache);
        m_HaveMetrics = true;
    }
    return m_MetricsCache;
}

namespace {

plat::LogFont LogFontOf(const QVCFontDesc& d) {
    const u32 family = d.m_Symbol == 1 ? QVCFontDesc::kSymbol : d.m_Family;
    plat::LogFont f;
    // A negative height asks GDI for the character height, without internal leading; a positive
    // one would mean the whole cell and give smaller letters.
    f.lfHeight = -d.m_Size;
    f.lfWeight = d.m_Weight;
    f.lfItalic = static_cast<u8>(d.m_Style & 1);
    f.lfOutPrecision = plat::OUT_TT_PRECIS;
    const char* face = nullptr;
    switch (family) {
    case QVCFontDesc::kNamed:
        face = d.m_Face;
        f.lfCharSet = plat::DEFAULT_CHARSET;
        break;
    case QVCFontDesc::kTimesNewRoman:
        face = "Times New Roman";
        f.lfPitchAndFamily = plat::FF_ROMAN | plat::VARIABLE_PITCH;
        break;
    case QVCFontDesc::kArial:
        face = "Arial";
        f.lfPitchAndFamily = plat::FF_SWISS | plat::VARIABLE_PITCH;
        break;
    case QVCFontDesc::kSymbol:
        face = "Symbol";
        f.lfPitchAndFamily = plat::FF_ROMAN | plat::VARIABLE_PITCH;
        f.lfCharSet = plat::SYMBOL_CHARSET;
        break;
    case QVCFontDesc::kSystem:
        face = "System";
        break;
    default:
        // An unknown family leaves the face null, which CopyName turns into an empty name, and GDI
        // then chooses by the other fields.
        break;
    }
    CopyName(f.lfFaceName, sizeof f.lfFaceName, face);
    return f;
}

using FontSelection = QVCFontSelection;

} // namespace

QVCGdiFont::QVCGdiFont(const QVCFontDesc& desc, u32 kindData) : QVCFont(desc, kindData) {
    plat::LogFont logical = LogFontOf(desc);
    m_Font = plat::CreateFontIndirect(&logical);
    // At normal width the first font is final. Otherwise it serves to measure the natural average
    // width, and the font is made again with a width scaled from that.
    if (desc.m_Width == 0 || desc.m_Width == 1000) return;
    QVCSlate* measuring = GetScreenMetrics().GetSlate();
    plat::TextMetric tm;
    bool measured = false;
    if (measuring && measuring->GetDC() != plat::kNoDc) {
        // The selection lives only in this block, because the font is deleted further down and GDI
        // does not delete a selected font.
        FontSelection selected(measuring->GetDC(), m_Font);
        measured = plat::GetTextMetrics(measuring->GetDC(), &tm);
    }
    // Without a measurement the font of normal width stays in use.
    if (!measured) return;
    plat::DeleteObject(m_Font);
    // Rounds to the nearest pixel: an average of 7 at width 800 gives 5.6, so 6. A result of 0
    // would ask GDI for the normal width again.
    logical.lfWidth = static_cast<i32>(static_cast<double>(tm.tmAveCharWidth) * desc.m_Width / 1000.0 + 0.5);
    m_Font = plat::CreateFontIndirect(&logical);
}

QVCGdiFont::~QVCGdiFont() {
    plat::DeleteObject(m_Font);
}

void QVCGdiFont::DrawText(QVCSlate* slate, plat::DcHandle dc, QVCFontCoord x, QVCFontCoord y,
                          const char* text, i32 length) {
    if (slate == nullptr) return;
    FontSelection selected(dc, m_Font);
    const QVCDrawState& state = *slate->GetDrawState();
    plat::SetTextColor(dc, PaletteRelative(state.GetTextColour()));
    plat::SetBkColor(dc, PaletteRelative(state.GetBackColour()));
    plat::SetBkMode(dc, state.m_TransparentText ? plat::TRANSPARENT : plat::OPAQUE);
    // With baseline alignment y is the line the letters stand on, so fonts of different sizes line
    // up at the same y. The fractions of x and y are not used.
    plat::SetTextAlign(dc, plat::TA_BASELINE);
    plat::TextOut(dc, x.m_Whole, y.m_Whole, text, length);
}

QVCFontCoord* QVCGdiFont::GetTextExtent(QVCFontCoord* out, QVCSlate*, plat::DcHandle dc, const char* text,
                                        i32 length) {
    FontSelection selected(dc, m_Font);
    plat::Size size;
    // A failed measurement counts as width 0.
    if (!plat::GetTextExtentPoint32(dc, text, length, &size)) size.cx = 0;
    out->m_Whole = static_cast<u16>(size.cx);
    out->m_Fraction = 0;
    return out;
}

void QVCGdiFont::GetMetrics(QVCSlate*, plat::DcHandle dc, i32 out[5]) {
    FontSelection selected(dc, m_Font);
    plat::TextMetric tm;
    if (!plat::GetTextMetrics(dc, &tm)) tm = plat::TextMetric();
    // The ascent without internal leading, so that out[0] + out[1] is the character height that
    // lfHeight asked for. An ascent of 15 with 3 of internal leading gives 12.
    out[0] = tm.tmAscent - tm.tmInternalLeading;
    out[1] = tm.tmDescent;
    out[2] = tm.tmInternalLeading;
    out[3] = tm.tmExternalLeading;
    out[4] = tm.tmMaxCharWidth;
}

i16 QVCGdiFont::GetGlyphMetrics(QVCSlate*, plat::DcHandle dc, u16 character, QVCFontCoord* width,
                                QVCFontCoord* height, QVCFontCoord* depth) {
    *width = *height = *depth = QVCFontCoord();
    FontSelection selected(dc, m_Font);
    plat::GlyphMetrics gm;
    const plat::Mat2 identity;
    const u32 answer = plat::GetGlyphOutline(dc, character, plat::GGO_METRICS, &gm, 0, nullptr, &identity);
    // GDI reports failure as 0xFFFFFFFF, which is -1 when read as signed. The three results are
    // already zero then.
    if (static_cast<i32>(answer) < 0) return 0;
    // The origin's y is the top of the glyph's box above the baseline. A box 10 high with its top
    // at 7 gives height 7 and depth 3. If nothing rises above the baseline, only the advance width
    // is reported, with height and depth 0.
    if (gm.gmptGlyphOrigin.y > 0) {
        width->m_Whole = static_cast<i32>(gm.gmBlackBoxX);
        height->m_Whole = gm.gmptGlyphOrigin.y;
        depth->m_Whole = static_cast<i32>(gm.gmBlackBoxY) - gm.gmptGlyphOrigin.y;
    } else {
        width->m_Whole = gm.gmCellIncX;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// The font table

namespace {

void Mix(std::size_t& h, std::size_t v) {
    // The shifts make the order of the mixed values count, so swapping two fields gives another
    // hash.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

// How far a kept font lies from a description: first what it does not share, the device weighing most
// (a font of another device draws at that device's sizes), then the kind name, down to the italic bit;
// then the distance of its size, weight and width.
struct FontDistance {
    u32 misses;
    i64 size;
    i32 weight;
    i32 width;
    auto operator<=>(const FontDistance&) const = default;
};

FontDistance DistanceOf(const QVCFontDesc& d, const FontClass& wanted, const QVCFont* font) {
    const QVCFontDesc& f = font->GetDesc();
    const FontClass c = ClassOf(f);
    // One bit per difference, each outweighing all lower ones together: a font that differs in
    // kind, symbol, face and italic scores 15 and still beats one of another device, which scores
    // 16.
    const u32 misses = (wanted.metrics != c.metrics) << 4 | (wanted.kind != c.kind) << 3 |
                       (wanted.symbol != c.symbol) << 2 | (wanted.family != c.family || wanted.face != c.face) << 1 |
                       (wanted.italic != c.italic);
    // Taken in 64 bits, so the difference of two sizes cannot overflow.
    const auto apart = [](i64 a, i64 b) { return a > b ? a - b : b - a; };
    const auto width = [](i16 w) { return w == 0 ? 1000 : w; }; // 0 is the normal width too
    return {misses, apart(d.m_Size, f.m_Size), static_cast<i32>(apart(d.m_Weight, f.m_Weight)),
            static_cast<i32>(apart(width(d.m_Width), width(f.m_Width)))};
}

// The order of a full table's fonts: by class, then size, weight and width.
auto SortKey(const QVCFont* f) {
    const QVCFontDesc& d = f->GetDesc();
    return std::tuple(ClassOf(d), d.m_Size, d.m_Weight, d.m_Width);
}

struct ByClass {
    // std::equal_range compares both ways round, font with class and class with font, hence two
    // overloads.
    bool operator()(const QVCFont* f, const FontClass& c) const { return ClassOf(f->GetDesc()) < c; }
    bool operator()(const FontClass& c, const QVCFont* f) const { return c < ClassOf(f->GetDesc()); }
};

} // namespace

std::size_t QVCFontTable::KeyHash::operator()(const QVCFontDesc& d) const {
    // Hashes exactly what Equals compares. A field hashed here but ignored there would let equal
    // descriptions land in different buckets, and the table would make the same font twice.
    const FontClass c = ClassOf(d);
    std::size_t h = std::hash<std::string_view>()(c.kind);
    Mix(h, std::hash<std::string_view>()(c.face));
    Mix(h, c.metrics);
    Mix(h, c.symbol);
    Mix(h, c.family);
    Mix(h, c.italic);
    Mix(h, static_cast<u32>(d.m_Size));
    Mix(h, static_cast<u16>(d.m_Weight));
    Mix(h, static_cast<u16>(d.m_Width));
    return h;
}

QVCFontTable::QVCFontTable() {
    m_Fonts.reserve(kMaxFonts);
    QVCFontDesc system;
    // The first font added, so it has id 0.
    m_Default = Add(new (std::nothrow) QVCGdiFont(system));
}

QVCFontTable::~QVCFontTable() {
    while (!m_Fonts.empty()) { // newest first
        delete m_Fonts.back();
        m_Fonts.pop_back();
    }
    while (Kind* kind = m_Kinds) {
        m_Kinds = kind->m_Next;
        delete kind;
    }
}

QVCFont* QVCFontTable::Add(QVCFont* font) {
    if (font == nullptr) return nullptr;
    // The id is the font's position in m_Fonts, and FindById indexes with it. Fonts must therefore
    // not be removed or reordered while the table lives.
    font->m_Id = static_cast<u16>(m_Fonts.size());
    m_Fonts.push_back(font);
    // A creator may answer a font equal to one already kept: the newer one is found from then on.
    const auto [at, added] = m_Index.insert(font);
    if (!added) {
        // Inserting does not replace an equal key, so the old entry is taken out first. The older
        // font stays in m_Fonts and can still be found by its id.
        m_Index.erase(at);
        m_Index.insert(font);
    }
    return font;
}

QVCFont* QVCFontTable::Make(const QVCFontDesc& desc) {
    QVCFont* made = nullptr;
    if (desc.m_KindName[0]) {
        // New kinds go to the front of the list, so the latest registration of a name wins, and
        // the search stops there even if that kind has no creator for the device. A missing
        // creator, or one that answers null, leads to a plain GDI font below.
        for (Kind* k = m_Kinds; k != nullptr; k = k->m_Next) {
            if (std::strcmp(k->m_Name, desc.m_KindName) != 0) continue;
            if (desc.m_Metrics != &GetPrintMetrics())
                made = k->m_Screen ? k->m_Screen(desc) : nullptr;
            else if (k->m_Print)
                made = k->m_Print(desc);
            break;
        }
    }
    if (made == nullptr) made = new (std::nothrow) QVCGdiFont(desc);
    return made;
}

QVCFont* QVCFontTable::FindOrCreate(const QVCFontDesc& desc) {
    if (const auto found = m_Index.find(desc); found != m_Index.end()) return *found;
    if (m_Fonts.size() >= kMaxFonts) return Substitute(desc);
    QVCFont* made = Make(desc);
    if (made != nullptr && m_Fonts.size() >= kMaxFonts) { // the table filled while the font was made
        delete made;
        return Substitute(desc);
    }
    // If memory ran out, made is null, and Add passes that on to the caller.
    return Add(made);
}

QVCFont* QVCFontTable::Substitute(const QVCFontDesc& desc) {
    if (const auto known = m_Substitutes.find(desc); known != m_Substitutes.end()) return known->second;
    if (!m_ReportedFull) {
        // Set before reporting, so a font request made during the report does not report again.
        m_ReportedFull = true;
        ReportError(FormatText1("This title asks for more than %d fonts; the nearest font kept is used for the rest",
                                static_cast<int>(kMaxFonts)),
                    0x170, kSource, __LINE__, __DATE__, __TIME__);
    }
    QVCFont* nearest = Nearest(desc);
    // Clearing loses only remembered answers, which Nearest can work out again. It merely keeps
    // the map from growing without limit.
    if (m_Substitutes.size() >= kMaxFontSubstitutes) m_Substitutes.clear();
    m_Substitutes.emplace(desc, nearest);
    return nearest;
}

QVCFont* QVCFontTable::Nearest(const QVCFontDesc& desc) {
    // Fonts are only ever appended, so equal counts mean the sorted copy is up to date.
    if (m_Sorted.size() != m_Fonts.size()) {
        m_Sorted = m_Fonts;
        std::stable_sort(m_Sorted.begin(), m_Sorted.end(),
                         [](const QVCFont* a, const QVCFont* b) { return SortKey(a) < SortKey(b); });
    }
    const FontClass wanted = ClassOf(desc);
    auto from = m_Sorted.begin(), to = m_Sorted.end();
    // Without a font of the same class, from and to still span the whole table and every font is
    // compared.
    const auto [first, last] = std::equal_range(from, to, wanted, ByClass());
    if (first != last) {
        // Of the fonts of the same class, only those of the nearest size below and at or above compete.
        const auto sizeBelow = [](const QVCFont* f, i32 size) { return f->GetDesc().m_Size < size; };
        const auto sizeAbove = [](i32 size, const QVCFont* f) { return size < f->GetDesc().m_Size; };
        const auto at = std::lower_bound(first, last, desc.m_Size, sizeBelow);
        // Size counts before weight and width, so other sizes cannot win. For a wanted 13 among
        // 10, 12, 12 and 16, at points to 16, and the range covers both 12s and the 16.
        from = at == first ? at : std::lower_bound(first, at, (*(at - 1))->GetDesc().m_Size, sizeBelow);
        to = at == last ? at : std::upper_bound(at, last, (*at)->GetDesc().m_Size, sizeAbove);
    }
    QVCFont* best = nullptr;
    FontDistance bestDistance{};
    for (auto it = from; it != to; ++it) {
        const FontDistance d = DistanceOf(desc, wanted, *it);
        // A tie goes to the lower id: for a wanted 14, fonts of 12 and 16 with the same weight and
        // width are equally far, and the older one is taken.
        if (best == nullptr || d < bestDistance || (d == bestDistance && (*it)->GetId() < best->GetId())) {
            best = *it;
            bestDistance = d;
        }
    }
    return best != nullptr ? best : m_Default;
}

QVCFont* QVCFontTable::FindById(i16 id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= m_Fonts.size()) return nullptr;
    return m_Fonts[static_cast<std::size_t>(id)];
}

void QVCFontTable::AddKind(const char* name, QVCFontCreator screen, QVCFontCreator print) {
    auto* kind = new (std::nothrow) Kind{m_Kinds, {}, screen, print};
    // Without memory the kind is not registered, and descriptions naming it get plain GDI fonts.
    if (kind == nullptr) return;
    CopyName(kind->m_Name, sizeof kind->m_Name, name);
    m_Kinds = kind;
}

namespace {

QVCFontTable*& FontTableSlot() {
    static QVCFontTable* table = nullptr;
    return table;
}

} // namespace

QVCFontTable& GetFontTable() {
    QVCFontTable*& table = FontTableSlot();
    // The slot is filled only after the constructor returns, so nothing the constructor runs may
    // call GetFontTable; it would start building a second table.
    if (table == nullptr) table = new QVCFontTable;
    return *table;
}

void DestroyFontTable() {
    QVCFontTable*& table = FontTableSlot();
    // Deletes all fonts too, so font pointers handed out earlier must no longer be used. A later
    // GetFontTable starts a new table.
    delete table;
    table = nullptr;
}

QVCFont* FindOrCreateFont(const QVCFontDesc& desc) {
    return GetFontTable().FindOrCreate(desc);
}

QVCFont* FindFontById(i16 id) {
    return GetFontTable().FindById(id);
}

void RegisterFontKind(const char* name, QVCFontCreator screen, QVCFontCreator print) {
    GetFontTable().AddKind(name, screen, print);
}

// ---------------------------------------------------------------------------------------------------------
// Device metrics

QVCSlate* QVCDeviceMetrics::GetSlate() {
    // Made on first use; if that fails, the next call tries again.
    if (m_Slate == nullptr) m_Slate = CreateSlate();
    return m_Slate;
}

void QVCDeviceMetrics::EnsureLoaded() {
    if (m_Loaded) return;
    Load();
    m_Loaded = 1;
}

i32 QVCDeviceMetrics::GetPointsPerPixelX() {
    EnsureLoaded();
    return m_PointsPerPixelX;
}

i32 QVCDeviceMetrics::GetPointsPerPixelY() {
    EnsureLoaded();
    return m_PointsPerPixelY;
}

u16 QVCDeviceMetrics::GetColourFlag() {
    EnsureLoaded();
    return m_ColourFlag;
}

QVCScreenMetrics::~QVCScreenMetrics() {
    delete m_Slate;
}

QVCSlate* QVCScreenMetrics::CreateSlate() {
    return new (std::nothrow) QVCOffscreenSlate(8, 8);
}

void QVCScreenMetrics::Load() {
    const plat::DcHandle dc = plat::GetDC(plat::kNoWindow);
    constexpr double kPointsPerInch = 72.27 * 65536;
    const int x = plat::GetDeviceCaps(dc, plat::LOGPIXELSX), y = plat::GetDeviceCaps(dc, plat::LOGPIXELSY);
    // The value is points per pixel in units of 1/65536: at 96 pixels per inch it is 49336, about
    // 0.753 point. A resolution that is not positive keeps the old value and avoids dividing by
    // zero.
    if (x > 0) m_PointsPerPixelX = static_cast<i32>(kPointsPerInch / x);
    if (y > 0) m_PointsPerPixelY = static_cast<i32>(kPointsPerInch / y);
    m_ColourFlag = plat::GetDeviceCaps(dc, plat::NUMCOLORS) < 3 ? 1 : 0;
    plat::ReleaseDC(plat::kNoWindow, dc);
}

void QVCPrintMetrics::Set(QVCSlate* slate, i32 pointsPerPixelX, i32 pointsPerPixelY, u16 colourFlag) {
    // The former slate is dropped without being deleted.
    m_Slate = slate;
    m_PointsPerPixelX = pointsPerPixelX;
    m_PointsPerPixelY = pointsPerPixelY;
    m_ColourFlag = colourFlag;
    // Without a slate the values count as not loaded, and the next getter calls Load.
    m_Loaded = slate ? 1 : 0;
}

QVCDeviceMetrics& GetScreenMetrics() {
    // Not deleted at exit, so descriptions and fonts can hold its address for as long as the
    // program runs.
    static auto* metrics = new QVCScreenMetrics;
    return *metrics;
}

namespace {

QVCPrintMetrics& PrintMetrics() {
    static auto* metrics = new QVCPrintMetrics;
    return *metrics;
}

} // namespace

QVCDeviceMetrics& GetPrintMetrics() {
    return PrintMetrics();
}

void SetPrintMetrics(QVCSlate* slate, i32 pointsPerPixelX, i32 pointsPerPixelY, u16 colourFlag) {
    // The object changes in place. Its address tells print fonts from screen fonts, so print fonts
    // already in the table go on matching their descriptions.
    PrintMetrics().Set(slate, pointsPerPixelX, pointsPerPixelY, colourFlag);
}
