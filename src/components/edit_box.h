#pragma once

#include "components/caret_manager.h"
#include "components/edit_buffer.h"
#include "engine/display_object.h"
#include "graphics/dib_handle.h"

class QVCCharStyle;
class QVCKeyMessage;

// "EditBox": a single-line text field with up to three background pictures and a character style of the
// title's style table, its own text buffer, selection and caret. A partner gets the keys first and is
// told of every change.
class QVCEditBox : public QVCDisplayObject, public QVCCaretOwner {
public:
    static constexpr u32 kPropText = 31;
    static constexpr u32 kInterimCharacter = 0x10C;

    QVCEditBox();
    ~QVCEditBox() override;

    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 Open() override;
    i16 OnKey(const QVCKeyMessage* key) override;
    // Both answer the object that held the page's focus before the call.
    QVCDisplayObject* OnSetFocus() override;
    QVCDisplayObject* OnKillFocus() override;
    void OnCaretLost() override { InvalidateLayout(); }

    virtual void InvalidateLayout() { m_LineHeight = -1; }
    virtual void Layout();
    // Answers whether the key changed the text or the selection.
    virtual bool ProcessKey(const QVCKeyMessage* key);

    QVCDisplayObject* SetPartner(QVCDisplayObject* partner);
    QVCDisplayObject* GetPartner() const { return m_Partner.Get(); }
    bool SetText(const char* text, u16 redraw);
    // -1 leaves that end as it is; answers whether anything changed.
    bool SetSelection(i32 start, i32 end, u16 force);
    void UpdateCaret();
    u16 UpdateFull();
    void Disable(u16 redraw);
    void Enable(u16 redraw);
    i32 KeyToCommand(const QVCKeyMessage* key);

    const QVCEditBuffer& GetBuffer() const { return m_Buffer; }
    i32 GetLineHeight() const { return m_LineHeight; }
    QVCRect GetTextRect() const { return m_TextRect; }
    u16 HasFocus() const;

private:
    i32 IndexAt(i32 x);
    const QVCDibHandle* Background();

    i32 m_LineHeight = -1;
    QVCRect m_TextRect;
    QVCCharStyle* m_Style = nullptr;
    QVCEditBuffer m_Buffer;
    QVCDibHandle m_Focused;
    QVCDibHandle m_Normal;
    QVCDibHandle m_Disabled;
    const QVCDibHandle* m_NormalShown = &m_Normal;     // the normal picture or the one standing in for it
    const QVCDibHandle* m_DisabledShown = &m_Disabled; // likewise
    QVCString m_FocusedName;
    QVCString m_NormalName;
    QVCString m_DisabledName;
    i32 m_StyleId = 0;
    u16 m_Dragging = 0;
    QVCDisplayRef m_Partner; // null once the partner goes
};

QVCDisplayObject* CreateEditBox();

// The caret manager edit boxes use: one installed here, else the product's own when it is the
// components' one.
QVCEditCaretManager* EditCaret();
QVCEditCaretManager* SetEditCaret(QVCEditCaretManager* caret);
