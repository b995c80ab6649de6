/*
 * Gives event handlers and glyphs their default behaviour, so that a subclass overrides just what
 * it supports, and holds the helpers that release or swap a held glyph. Dispatch turns a slot
 * number into a virtual call, and a handler that is not overridden answers through NotHandled in
 * the caller's own result object.
 */
#include "text/glyph.h"

namespace {

// Clears both fields, so a result object used for an earlier event does not carry its old code or
// data on.
QVCTextEventResult& NotHandled(QVCTextEventResult& r) {
    r.m_Code = 0;
    r.m_Data = 0;
    return r;
}

} // namespace

QVCTextEventResult& QVCTextEventHandler::OnMouseDown(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnMouse1(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnMouse2(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnMouse3(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnMouse4(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnKey(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}
QVCTextEventResult& QVCTextEventHandler::OnEvent6(QVCTextEventResult& r, const QVCTextEvent&) {
    return NotHandled(r);
}

// A slot above 6 is answered as not handled.
QVCTextEventResult& QVCTextEventHandler::Dispatch(u32 slot, QVCTextEventResult& r, const QVCTextEvent& e) {
    switch (slot) {
    case 0: return OnMouseDown(r, e);
    case 1: return OnMouse1(r, e);
    case 2: return OnMouse2(r, e);
    case 3: return OnMouse3(r, e);
    case 4: return OnMouse4(r, e);
    case 5: return OnKey(r, e);
    case 6: return OnEvent6(r, e);
    default: return NotHandled(r);
    }
}

QVCGlyph* QVCGlyph::ChangeFont(u32, const QVCFontDesc&, u16) {
    return nullptr;
}

u32 QVCGlyph::AppendChars(char*, u32) {
    return 0;
}

u16 QVCGlyph::SetStretch(i32) {
    return 0;
}

void QVCGlyph::WriteMarkup(QVCCharString&, u32, u32, QVCDeviceMetrics*) {}

void QVCGlyph::GetExtents(i32* width, i32* height, i32* depth) {
    const i32 w = Width();
    const i32 h = Height();
    const i32 d = Depth();
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
}

// A shared glyph is left alone, since other texts may still point to it.
void ReleaseGlyph(QVCGlyph* glyph) {
    if (glyph && glyph->IsOwned()) delete glyph;
}

bool ChangeHeldGlyphFont(QVCGlyphRef& slot, const QVCFontDesc& desc, u16 mask) {
    if (!slot) return false;
    QVCGlyph* replacement = slot->ChangeFont(0, desc, mask);
    if (replacement == nullptr) return false;
    // Set releases the old glyph before storing the new one, so ChangeFont has to run first, and
    // an owned glyph must answer a different object, not itself.
    slot.Set(replacement);
    return true;
}
