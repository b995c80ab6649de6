#pragma once

#include "engine/display_object.h"
#include "graphics/dib_handle.h"

// "Button": a bitmap button with normal, pressed and disabled pictures. It shows the pressed picture while
// it holds the mouse and the pointer is over it, and fires "on_click" when released over it. A transparent
// button leaves out, and is not hit on, the product's transparent colour unless its whole rectangle counts.
class QVCButton : public QVCDisplayObject {
public:
    QVCButton();
    ~QVCButton() override;

    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Reset() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    // Pressed over its picture, an enabled button shows the pressed picture at once; with ResetResources
    // it first stops the media that play.
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    virtual void ReleaseBitmaps();

    // With repaint, the panel repaints the button.
    void Disable(u16 repaint);
    void Enable(u16 repaint);

    // The picture shown now: the normal or the pressed one; null before the button is prepared.
    const QVCDibHandle* GetCurrentPicture() const { return m_Current; }
    const QVCDibHandle& GetNormalPicture() const { return m_Normal; }
    const QVCDibHandle& GetPressedPicture() const { return m_Pressed; }
    const QVCDibHandle& GetDisabledPicture() const { return m_Disabled; }
    u16 HasTransparentPictures() const { return m_TransparentPictures; }
    u16 HitsWholeRect() const { return m_WholeRect; }

protected:
    // The pictures' names and flags, as a record gives them.
    void SetPictures(const QVCString& normal, const QVCString& pressed, const QVCString& disabled, u16 transparent,
                     u16 startDisabled, u16 wholeRect) {
        m_NormalName = normal, m_PressedName = pressed, m_DisabledName = disabled;
        m_TransparentPictures = transparent, m_StartDisabled = startDisabled, m_WholeRect = wholeRect;
    }

private:
    // 1 when the point is on the button's picture, not on a transparent pixel of it.
    i16 HitsPicture(const QVCPoint* point);
    i16 EnsurePrepared();

    const QVCDibHandle* m_Current = nullptr;
    QVCDibHandle m_Pressed;
    QVCDibHandle m_Disabled;
    QVCDibHandle m_Normal;
    QVCString m_NormalName;
    QVCString m_PressedName;
    QVCString m_DisabledName;
    u16 m_StartDisabled = 0;
    u16 m_TransparentPictures = 0;
    u16 m_WholeRect = 0;
};
