/*
 * Reads the two style lists from a stream, character styles first, and looks character styles up
 * by id. The records carry no lengths, so the read order in each Read method is the format itself.
 */
#include "components/style_table.h"

#include "foundation/stream.h"

#include <new>

namespace {

// Reads count records into the list; stops when one cannot be made or the stream has run out.
template <class Style>
void ReadStyles(QVCStream& stream, QVCTypedList<Style>& list) {
    i32 count = 0;
    ReadI16(stream, count);
    // If the stream runs out inside a record, that style is still added with what it got, and the
    // loop then ends.
    for (i32 i = 0; i < count && !stream.HadShortRead(); ++i) {
        auto* style = new (std::nothrow) Style;
        if (style == nullptr) return;
        style->Read(stream);
        if (!list.AddTail(style)) {
            delete style;
            return;
        }
    }
}

} // namespace

// The style owns the font kept in it, so no context may still have that font selected here.
QVCCharStyle::~QVCCharStyle() {
    if (m_Font != plat::kNoFont) plat::DeleteObject(m_Font);
}

void QVCCharStyle::Read(QVCStream& s) {
    ReadI16(s, m_Id);
    ReadI16(s, m_Second);
    ReadColour(s, m_Background);
    ReadColour(s, m_Text);
    ReadColour(s, m_SelectedBackground);
    ReadColour(s, m_SelectedText);
    ReadI16(s, m_Size);
    ReadU16BE(s, m_Bold);
    ReadU16BE(s, m_Italic);
    ReadU16BE(s, m_Underline);
    ReadU16BE(s, m_Transparent);
    ReadString(s, m_Face);
    ReadI16(s, m_Weight);
}

void QVCParaStyle::Read(QVCStream& s) {
    ReadI16(s, m_Id);
    ReadI16(s, m_Values[0]);
    ReadI16(s, m_Values[1]);
    // The alignment byte sits between the second and third values, which is why the values are
    // read in two parts.
    s.ReadByte(m_Alignment);
    for (i32 i = 2; i < 6; ++i) ReadI16(s, m_Values[i]);
}

u16 QVCStyleTable::Read(QVCStream& stream) {
    ReadStyles(stream, m_CharStyles);
    ReadStyles(stream, m_ParaStyles);
    return 1;
}

// If an id occurs twice, the first style read is found.
QVCCharStyle* QVCStyleTable::FindCharStyle(i32 id) {
    for (QVCListNode* n = m_CharStyles.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCTypedList<QVCCharStyle>::ItemOf(n)->m_Id == id) return QVCTypedList<QVCCharStyle>::ItemOf(n);
    return nullptr;
}
