#pragma once

// Two pictures of the title's own: one that shows and hides itself on two message numbers, and one whose
// picture is one of two title-wide names; and the action that sets those names.

#include "engine/action.h"
#include "shell/bitmap.h"

// "ToggleBitmap": hidden until the show message comes; the hide message hides it again. The two message
// numbers are shared by every toggle bitmap, and each one's record sets them for all.
class ToggleBitmap : public QVCBitmap {
public:
    ToggleBitmap();

    // The picture's record, then the show and the hide message numbers (i16 each).
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Prepare() override;
    i16 ReceiveMessage(i32 message) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;

    // Set or clear the shown state; with repaint the panel repaints the picture's rectangle at once, and
    // the answer is 1.
    i16 Show(u16 repaint);
    i16 Hide(u16 repaint);
    // 0 hides, anything else shows, both repainting; answers 1.
    i16 SetShown(u16 shown);

    static i32 ShowMessage();
    static i32 HideMessage();

private:
    i16 ChangeShown(u16 shown, u16 repaint);
};

// "TimelineBitmap": its picture is the first border name, or the second when its selector is 0; the names
// count as they stand when it loads.
class TimelineBitmap : public QVCBitmap {
public:
    // The picture's record, then the border selector (u16).
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    u16 GetBorderSelector() const { return m_BorderSelector; }

    // The two title-wide picture names, "StaticBitmap" at start-up.
    static QVCString& FirstBorderName();
    static QVCString& SecondBorderName();

private:
    u16 m_BorderSelector = 1;
};

// "SetTimelineBorder": sets the two border names, for the timeline bitmaps loaded after it.
class SetTimelineBorder : public QVCAction {
public:
    explicit SetTimelineBorder(const QVCActionName& type) : QVCAction(type) {}
    // The first and the second border name.
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;

    QVCString m_FirstName;
    QVCString m_SecondName;
};

// Registers the classes of this file; called by the title's name table.
void RegisterTitleBitmaps();
