#pragma once

// The title's command action "QuarnAction": printing and copying the screen's text or picture, printer and
// browser set-up, the sound and brightness options, closing the page and remembering a page to go back to.

#include "engine/action.h"
#include "graphics/dib_handle.h"

#include <vector>

class QVCDisplayObject;
class QVCText;

// The two text commands: printing and copying the texts of a page. Each is barred by its own word of a
// page's template, and by its own stored value (the second or the third) of a story column.
namespace ScreenText {
enum : u16 { kPrinting = 1, kCopying = 2 };
}

// The text objects of one page in column order (not owned).
using ColumnList = std::vector<QVCDisplayObject*>;

// 0 for an object of another class than the story columns ("NSTextColumn", "STextColumn") and the
// news-in-brief list; otherwise it goes before the first entry of a greater column number, or at the end. A
// story column's column number is its first stored value; a news-in-brief list counts as column 1.
u16 ColumnListInsert(ColumnList& list, QVCDisplayObject* object);
// The text objects of the topmost open page whose template does not bar the mode (printing or copying);
// the count, 0 when every page bars it.
i32 CollectTextColumns(ColumnList& list, u16 mode);
// The open pages that do not bar the mode painted at their places on a bitmap of the first page's extent;
// the caller owns the bitmap (none when there is no page).
QVCDibHandle ComposeScreenImage(u16 mode);
// Sets the logical script variable of the reference.
void SetScriptFlag(i32 reference, u16 value);

class QuarnAction : public QVCAction {
public:
    enum : u16 {
        kPrintText = 1,
        kPrintPicture,
        kCopyText,
        kCopyPicture,
        kPrinterSetup,
        kBrightness,
        kTransitionSounds,
        kNarrations,
        kBrowserSetup,
        kClosePage,
        kReturnToPage,
        kRememberPage,
        kKeepSearchesOpen,
    };

    explicit QuarnAction(const QVCActionName& type) : QVCAction(type) {}
    // The sub-command (u16) and, for those that take one, the parameter (u32). Loading a print or copy
    // command tells the page's script whether there is anything to print or copy.
    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    // 1 whatever the sub-command; an unknown one is reported.
    i16 Execute() override;

    void SetCommand(u16 command, u32 parameter) {
        m_Command = command;
        m_Parameter = parameter;
    }
    u16 GetCommand() const { return m_Command; }
    u32 GetParameter() const { return m_Parameter; }
    void CopyFields(const QuarnAction& other);
    bool SameAs(const QuarnAction& other) const;

private:
    void SetOption(u32 keyStringId, i32 value) const;
    void PrintText() const;
    void CopyText() const;
    void ClosePage() const;

    u16 m_Command = 0;
    u32 m_Parameter = 0;
};

// Registers "QuarnAction"; called by the title's name table.
void RegisterQuarnAction();
