#pragma once

#include "foundation/types.h"

class QVCCharFormat;
class QVCDeviceMetrics;
class QVCFont;
class QVCFontDesc;
class QVCSlate;
class QVCText;
struct QVCCharString;

// What a handler answers to an event: code 0 not handled, 8 follow a link (data: the target's text).
struct QVCTextEventResult {
    u16 m_Code = 0;
    uintptr_t m_Data = 0;
};

struct QVCTextEvent {
    uintptr_t m_Receiver[2] = {}; // a forwarding text: itself and the hit position
    i32 m_X = 0, m_Y = 0;         // in the text's coordinates
    u32 m_Reserved[2] = {};
    QVCSlate* m_Slate = nullptr; // where a handler redraws what it changed, or null
    i32 m_OriginX = 0, m_OriginY = 0;
    u16 m_Reserved2 = 0;
    u16 m_Extend = 0; // Shift held
    u16 m_ByWord = 0; // Ctrl held
    u32 m_Code = 24;  // 24 no key, 25 a typed character, 0-23 editing keys
    u16 m_Char = 0xFFFF;
};

// Seven event slots: 0 mouse down, 1-4 further mouse notifications, 5 key, 6 unused.
class QVCTextEventHandler {
public:
    virtual ~QVCTextEventHandler() = default;
    virtual QVCTextEventResult& OnMouseDown(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnMouse1(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnMouse2(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnMouse3(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnMouse4(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnKey(QVCTextEventResult& r, const QVCTextEvent& e);
    virtual QVCTextEventResult& OnEvent6(QVCTextEventResult& r, const QVCTextEvent& e);

    // Slot k of the seven.
    QVCTextEventResult& Dispatch(u32 slot, QVCTextEventResult& r, const QVCTextEvent& e);
};

// An element of a laid-out text: a box on the baseline, Width its advance, Height above and Depth below,
// in pixels of the text's device. Character glyphs are shared by every text (IsOwned false, Clone gives the
// glyph itself); every other kind belongs to its one holder.
class QVCGlyph : public QVCTextEventHandler {
public:
    virtual QVCGlyph* Clone() = 0;
    virtual u16 IsOwned() const = 0;
    virtual i32 Width() = 0;
    virtual i32 Height() = 0;
    virtual i32 Depth() = 0;
    // (x, y) is the left end of the baseline.
    virtual void Draw(QVCSlate* slate, i32 x, i32 y, const QVCCharFormat& format) = 0;
    // The font of a glyph drawn as text, else null.
    virtual QVCFont* GetFont() { return nullptr; }
    // The glyph of the same character in another font (the chosen fields of desc, QVCFontDesc::CopyFields
    // mask); null when nothing would change.
    virtual QVCGlyph* ChangeFont(u32 unused, const QVCFontDesc& desc, u16 mask);
    // The glyph's font codes; answers the bytes written.
    virtual u32 AppendChars(char* buffer, u32 room);
    // Extra width for justification; answers whether it was taken.
    virtual u16 SetStretch(i32 extra);
    virtual u16 CharCode() { return 0xFFFF; }
    virtual u16 IsSpace() { return 0; }
    virtual u16 IsBreakPoint() { return 0; }
    virtual u16 HiddenInLine() { return 0; }
    virtual u16 IsStretchable() { return 0; }
    virtual u16 IsFigureBlock() { return 0; }
    // Formats 0 plain, 1 16-bit, 2 markup, 3 RTF, 4 the font byte (character glyphs).
    virtual void WriteMarkup(QVCCharString& out, u32 format, u32 flags, QVCDeviceMetrics* device);
    virtual void GetExtents(i32* width, i32* height, i32* depth);
    virtual QVCText* GetNestedText() { return nullptr; }
};

// Deletes a glyph when it is owned.
void ReleaseGlyph(QVCGlyph* glyph);

// A holder's slot: deletes its glyph only when the glyph is owned.
class QVCGlyphRef {
public:
    QVCGlyphRef() = default;
    explicit QVCGlyphRef(QVCGlyph* g) : m_Glyph(g) {}
    QVCGlyphRef(const QVCGlyphRef&) = delete;
    QVCGlyphRef& operator=(const QVCGlyphRef&) = delete;
    QVCGlyphRef(QVCGlyphRef&& o) noexcept : m_Glyph(o.m_Glyph) { o.m_Glyph = nullptr; }
    QVCGlyphRef& operator=(QVCGlyphRef&& o) noexcept {
        if (this != &o) {
            Release();
            m_Glyph = o.m_Glyph;
            o.m_Glyph = nullptr;
        }
        return *this;
    }
    ~QVCGlyphRef() { Release(); }

    void Release() {
        ReleaseGlyph(m_Glyph);
        m_Glyph = nullptr;
    }
    void Set(QVCGlyph* g) {
        Release();
        m_Glyph = g;
    }
    QVCGlyph* Take() {
        QVCGlyph* g = m_Glyph;
        m_Glyph = nullptr;
        return g;
    }
    QVCGlyph* Get() const { return m_Glyph; }
    QVCGlyph* operator->() const { return m_Glyph; }
    explicit operator bool() const { return m_Glyph != nullptr; }

private:
    QVCGlyph* m_Glyph = nullptr;
};

// Replaces the held glyph by its form in another font, when it has one; answers whether it changed.
bool ChangeHeldGlyphFont(QVCGlyphRef& slot, const QVCFontDesc& desc, u16 mask);
