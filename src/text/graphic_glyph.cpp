/*
 * Draws built-in symbols from small postfix programs and connects them to the markup. The markup
 * command looks a symbol up by name and adds a glyph that keeps a pointer to the entry found;
 * drawing sets the colours and runs the entry's program at the glyph's size. Writing a glyph as
 * markup gives the same command back, with its name and size.
 */
#include "text/graphic_glyph.h"

#include "foundation/saturating.h"
#include "graphics/slate.h"
#include "graphics/transform.h"
#include "text/char_string.h"
#include "text/formats.h"
#include "text/markup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Kept in name order.
const QVCOutlineProgram kSymbols[] = {
    {"dbond", "(double bond)", 0xFFFF, 1000, 430, 0, "80,270,o,840,50,R,150,u,840,50,R"},
    {"rarrlg", "(long right arrow)", 0x2192, 1500, 600, 0,
     "55,300,o,0,0,1240,0,990,-250,1090,-250,1390,50,1090,300,990,300,1240,100,0,100,P"},
    {"rlhalg", "(long right over left harpoon)", 0x21CC, 1500, 700, 0,
     "55,300,o,0,0,1390,0,1390,-75,175,-75,350,-250,250,-250,P,150,u,0,0,1390,0,1140,250,1040,250,1215,75,0,75,P"},
    {"sbond", "(single bond)", 0xFFFF, 1000, 370, 0, "80,330,o,840,50,R"},
    {"tbond", "(triple bond)", 0xFFFF, 1000, 490, 0, "80,210,o,840,50,R,150,u,840,50,R,120,u,840,50,R"},
};

// Has static storage like the table, because a glyph keeps the address of the entry it is given.
const QVCOutlineProgram kEmptySymbol = {"", "", 0xFFFF, 0, 0, 0, ""};

constexpr i32 kMaxNumbers = 64;
constexpr i32 kMaxPoints = 32;

// A decimal token, clamped to the 32-bit range; p is left at the token's end.
i32 ReadNumber(const char*& p) {
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    p = end;
    return ClampToI32(v);
}

} // namespace

const QVCOutlineProgram& FindOutlineProgram(const char* name) {
    if (name == nullptr) return kEmptySymbol;
    const auto* end = std::end(kSymbols);
    const auto* it = std::lower_bound(std::begin(kSymbols), end, name, [](const QVCOutlineProgram& s, const char* n) {
        return std::strcmp(s.m_Name, n) < 0;
    });
    // lower_bound gives the first name not less than the one sought, so a miss such as "rbond"
    // lands on "rlhalg" and has to be told apart by comparing again.
    return it != end && std::strcmp(it->m_Name, name) == 0 ? *it : kEmptySymbol;
}

void DrawOutlineProgram(QVCSlate* slate, const char* program, i32 x, i32 y, i32 size) {
    if (slate == nullptr || program == nullptr) return;
    // Turns the y axis over: with size 20 at (100, 50), program point (500, 250) comes out at
    // (110, 45). The sums are made in 64 bits so that they cannot overflow before clamping.
    const QVCTransform map(QVCRect(0, 1000, 1000, 0), QVCRect(ClampEdge(x), ClampEdge(i64{y} - size),
                                                              ClampEdge(i64{x} + size), ClampEdge(y)));
    i64 cx = 0, cy = 0;
    i32 numbers[kMaxNumbers];
    i32 count = 0;
    auto point = [&](i64 px, i64 py) { return map.TransformPoint(QVCPoint(ClampToI32(px), ClampToI32(py))); };
    const char* p = program;
    while (*p) {
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
            const char* start = p;
            const i32 n = ReadNumber(p);
            if (p == start) ++p; // a lone "-"
            if (count < kMaxNumbers) numbers[count++] = n;
            while (*p && *p != ',')
                ++p;
            continue;
        }
        const char command = *p;
        while (*p && *p != ',')
            ++p;
        // Operands come before their command, and missing ones count as 0. In
        // "80,270,o,840,50,R,150,u,840,50,R" the first bar starts at (80, 270) and the second at
        // (80, 420), as R leaves the position where it was.
        const i64 a = count > 0 ? numbers[0] : 0, b = count > 1 ? numbers[1] : 0;
        switch (command) {
        case 'o': cx += a; cy += b; break;
        case 'r': cx += a; break;
        case 'l': cx -= a; break;
        case 'u': cy += a; break;
        case 'd': cy -= a; break;
        case 'R': {
            const QVCPoint p0 = point(cx, cy), p1 = point(cx + a, cy + b);
            QVCRect r = ClampEdges(QVCRect(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x),
                                           std::max(p0.y, p1.y)));
            // A bar thinner than a pixel can map to an empty rectangle, so it is widened to one
            // pixel, to the right or upwards.
            if (r.right == r.left) ++r.right;
            if (r.bottom == r.top) --r.top;
            slate->PaintRect(&r);
            break;
        }
        case 'L':
        case 'P': {
            QVCPoint points[kMaxPoints];
            i32 n = 0;
            // Each pair is measured from the current position, not from the pair before; an odd
            // last number is ignored.
            for (i32 k = 0; k + 1 < count && n < kMaxPoints; k += 2)
                points[n++] = point(cx + numbers[k], cy + numbers[k + 1]);
            if (command == 'L')
                slate->DrawPolyline(points, n);
            else
                slate->FillPolygon(points, n);
            break;
        }
        default: break;
        }
        count = 0;
    }
}

void QVCGraphicGlyph::Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) {
    if (slate == nullptr) return;
    QVCSavedDrawState saved(slate);
    const QVCColour ink = format.m_Highlight ? format.m_HighTextColour : format.m_TextColour;
    slate->GetDrawState()->SetPenColour(ink);
    slate->GetDrawState()->SetBrushColour(ink);
    DrawOutlineProgram(slate, m_Symbol->m_Program, x, y, m_Size);
}

void QVCGraphicGlyph::WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device) {
    switch (format) {
    case 2:
        out.Append("\\[gg\\|");
        out.Append(m_Symbol->m_Name);
        out.Append("\\|");
        WriteDimension(out, DimensionFromValue(m_Size, kUnitYp, device), flags, false, device);
        out.Append("\\]");
        break;
    case 1:
        if (m_Symbol->m_Code != 0xFFFF) {
            out.AppendU16(m_Symbol->m_Code);
        } else {
            // Without a character code the description is spelt out, one 16-bit unit per byte; the
            // cast keeps bytes above 127 from being sign-extended.
            for (const char* d = m_Symbol->m_Description; *d; ++d)
                out.AppendU16(static_cast<u8>(*d));
        }
        break;
    case 0:
    case 3: out.Append(m_Symbol->m_Description); break;
    default: break;
    }
}

namespace {

void GraphicSymbol(QVCTextBuilder& b, const QVCMarkupArgList& a) {
    // A negative size becomes 0. Both this and WriteMarkup count the size in pixels down.
    const i32 size = std::max(0, DimensionToPixels(a[2].m_Dimension, kUnitYp, b.GetDevice(), b.Style().GetFont()));
    QVCGlyphRef glyph(new (std::nothrow) QVCGraphicGlyph(FindOutlineProgram(a[1].m_Text.Text()), size));
    b.AddGlyph(glyph);
}

} // namespace

void RegisterGraphicCommands(QVCMarkupCommandTable& table) {
    // The order of the arguments here must match the indexes GraphicSymbol reads: the name at 1,
    // the size at 2.
    table.AddCommand("gg\\|t\\|y1em", GraphicSymbol);
}
