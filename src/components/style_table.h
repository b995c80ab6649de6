#pragma once

#include "foundation/colour.h"
#include "foundation/list.h"
#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/font/font.h"

class QVCStream;

// A character style of the edit boxes, found by its id.
class QVCCharStyle : public QVCRootObject {
public:
    QVCCharStyle() = default;
    QVCCharStyle(const QVCCharStyle&) = delete;
    QVCCharStyle& operator=(const QVCCharStyle&) = delete;
    ~QVCCharStyle() override;

    i32 m_Id = 0;
    i32 m_Second = 0;
    QVCColour m_Background{255, 255, 255};
    QVCColour m_Text{0, 0, 0};
    QVCColour m_SelectedBackground{0, 0, 0};
    QVCColour m_SelectedText{0, 0, 0};
    i32 m_Size = 200; // twips
    u16 m_Bold = 0;
    u16 m_Italic = 0;
    u16 m_Underline = 0;
    u16 m_Transparent = 1;
    QVCString m_Face{"Arial"};
    i32 m_Weight = 0; // 0: 700 when bold, else 400
    plat::FontHandle m_Font = plat::kNoFont; // made on first use

    void Read(QVCStream& stream);
};

// A paragraph style: read and kept.
class QVCParaStyle : public QVCRootObject {
public:
    i32 m_Id = 0;
    i32 m_Values[6] = {};
    u8 m_Alignment = 'L';

    void Read(QVCStream& stream);
};

// The title's edit style tables.
class QVCStyleTable : public QVCRootObject {
public:
    // The character styles, then the paragraph styles, each an i16 count and its records. Answers 1.
    u16 Read(QVCStream& stream);
    QVCCharStyle* FindCharStyle(i32 id);

    QVCTypedList<QVCCharStyle>& GetCharStyles() { return m_CharStyles; }
    QVCTypedList<QVCParaStyle>& GetParaStyles() { return m_ParaStyles; }

private:
    QVCTypedList<QVCCharStyle> m_CharStyles;
    QVCTypedList<QVCParaStyle> m_ParaStyles;
};
