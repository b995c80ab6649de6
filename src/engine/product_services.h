#pragma once

// What the engine's objects ask of the application object. The application object implements this and
// installs it when it starts; until then the defaults stand for an application with no pages, no
// definitions and no main window, whose busy count is not kept.

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/memory/global_memory.h"
#include "platform/window/types.h"

class QVCActionScheduler;
class QVCCaretManager;
class QVCEventHandlerList;
class QVCObject;
class QVCPage;
class QVCPanelDefinition;
class QVCProductExtension;
class QVCTitleData;

class QVCProductServices {
public:
    virtual ~QVCProductServices() = default;

    // Pages: the current one and the open ones in the order of the product's list.
    virtual QVCPage* GetCurrentPage() { return nullptr; }
    virtual i32 GetOpenPageCount() { return 0; }
    virtual QVCPage* GetOpenPage(i32 /*index*/) { return nullptr; }
    u16 IsPageOpen(const QVCPage* page);

    // Definitions: the title-wide handlers, a template's handlers (null when the template is not found)
    // and the panel definitions (null when missing; with report set the finder reports it).
    virtual QVCEventHandlerList* GetProductHandlers() { return nullptr; }
    virtual QVCEventHandlerList* GetTemplateHandlers(i32 /*templateId*/) { return nullptr; }
    virtual const QVCPanelDefinition* FindPanelDefinition(i32 /*templateId*/, i32 /*panelId*/,
                                                          u16 /*report*/) {
        return nullptr;
    }
    // The palette index that picture hit tests treat as see-through.
    virtual u32 GetTransparentIndex() { return 255; }
    // The title data file: its string table.
    virtual QVCTitleData* GetTitleData() { return nullptr; }
    // The product-level script context, which lists the objects' scopes.
    virtual QVCProductExtension* GetProductExtension() { return nullptr; }

    // The busy level of the cursor manager; answers the count after the change.
    virtual i32 BeginBusy() { return 0; }
    virtual i32 EndBusy() { return 0; }
    virtual void SetCursorByName(const QVCString& /*name*/) {}
    virtual void ReleaseMouseCapture() {}
    // The active page, when it is still open, repaints its frame.
    virtual void RepaintActiveFrame() {}
    virtual u16 ClearTimerOwner(QVCObject* /*owner*/) { return 1; }
    virtual QVCCaretManager* GetCaretManager() { return nullptr; }

    // The tint table of a hotspot highlight mode 0-4 (0 leaves the colours as they are): a palette map whose
    // 256 u16 entries start at byte 40 of the block; null for other modes and when it cannot be made.
    virtual plat::MemoryHandle GetHighlightTable(u32 /*mode*/) { return nullptr; }

    virtual QVCActionScheduler* GetScheduler() { return nullptr; }
    virtual plat::WindowHandle GetMainWindow() { return plat::kNoWindow; }

    // Handles the sound output's waiting "done" messages.
    virtual void HandleWaitingWaveDone() {}
    // The developer option "Force Screen Paint".
    virtual u16 ForceScreenPaint() { return 0; }
};

// The installed services (never null).
QVCProductServices& Product();
// Installs services (null: the defaults again); answers the previous ones.
QVCProductServices* SetProductServices(QVCProductServices* services);
