#pragma once

// The application object: it owns the title data file and everything read from it, the open pages, the
// timers, the idle handlers, the cursor manager, the action scheduler and the title object. It starts up
// (Init), opens pages by id, runs the idle pass and the timer slots, and shuts everything down in order
// when it is deleted.

#include "engine/base_object.h"
#include "engine/cursor_manager.h"
#include "engine/page.h"
#include "engine/title_data.h"
#include "foundation/colour.h"
#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/point.h"
#include "foundation/string.h"
#include "foundation/table_string.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/global_memory.h"
#include "platform/window/types.h"

class QVCAction;
class QVCActionScheduler;
class QVCCaretManager;
class QVCDisplayHost;
class QVCMungeFile;
class QVCByteStream;
class QVCPageDefinition;
class QVCPanelDefinition;
class QVCPanelList;
class QVCProductDefinition;
class QVCProductServices;
class QVCTitle;

// One of the fifteen timer slots; the slot's index is the window timer's id.
class QVCTimerSlot : public QVCRootObject {
public:
    QVCObject* m_Owner = nullptr;
    u16 m_Active = 0;
    u16 m_TimerSet = 0;
    u16 m_Always = 1;
};

// The page-visit counts of the coverage log: two tables the dBase engine keeps.
class QVCCoverageLog {
public:
    virtual ~QVCCoverageLog() = default;
    // Opens (or creates) "Coverage" and "Offsets" in the folder; false when either cannot be had.
    virtual bool Open(const QVCString& folder) = 0;
    virtual void Close() = 0;
    // Counts a visit of the page whose object lies at the offset; nothing when "Offsets" lacks it.
    virtual void CountVisit(u32 objectOffset) = 0;
};
using QVCCoverageLogFactory = QVCCoverageLog* (*)();
void SetCoverageLogFactory(QVCCoverageLogFactory factory);

class QVCProduct : public QVCBaseObject {
public:
    static constexpr i32 kTimerSlots = 15;
    static constexpr u32 kDefaultTimerPeriod = 100;      // ms
    static constexpr u32 kIdleBudget = 500;              // ms of handler time per idle pass
    static constexpr u32 kOpenPagePanelsMessage = 0x401; // WM_USER + 1, lParam the page

    QVCProduct();
    ~QVCProduct() override;

    // Start-up: the drawing environment, the main window, the title data file and the first page.
    bool Init();

    // Pages.
    QVCPageList& GetPageList() { return m_Pages; }
    i32 GetPageCount() const { return m_Pages.GetCount(); }
    QVCPage* GetFirstPage() { return m_Pages.GetFirst(); }
    u16 IsPageOpen(const QVCPage* page) const { return page != nullptr && m_Pages.FindNode(page) != nullptr; }
    u16 IsPageOpenChecked(const QVCPage* page) const { return IsPageOpen(page); }
    // The open page whose definition has the page id; null when none.
    QVCPage* FindOpenPage(i32 pageId);
    QVCPage* FindPageByWindow(plat::WindowHandle window);
    QVCPage* GetCurrentPage() const { return m_CurrentPage; }
    QVCPage* SetCurrentPage(QVCPage* page);
    QVCPage* GetActivePage() const { return m_ActivePage; }
    QVCPage* SetActivePage(QVCPage* page);
    QVCPage* GetSavedActivePage() const { return m_SavedActivePage; }
    QVCPage* SetSavedActivePage(QVCPage* page);
    QVCPage* GetPreviousPage() const { return m_PreviousPage; }
    QVCPage* SetPreviousPage(QVCPage* page);
    QVCPageRefList& GetKeptList() { return m_KeptPages; }
    QVCPageRefList& GetFloatingList() { return m_FloatingPages; }
    // Opens the page with the id. Every way out that does not open the page ends the caller's busy level
    // exactly once; the pending action goes to the new definition or is deleted.
    bool OpenPageById(i32 pageId, i32 transitionIn, i32 transitionOut, u16 keepIfOpen,
                      QVCAction* pendingAction);
    // Opens the page of the definition (which the page then owns, or which is deleted on failure).
    bool OpenPage(QVCPageDefinition* definition);
    // Adds the live panel of the panel definition to the list; false when it cannot be made.
    bool AddPanelFromDefinition(const QVCPanelDefinition& panelDefinition, QVCPanelList& panels,
                                QVCPageDefinition* definition);
    void RefreshAllPanels();
    QVCPage* GetCaptureHolder() const { return m_CaptureHolder; }
    void SetCaptureHolder(QVCPage* page) { m_CaptureHolder = page; }
    void ReleaseMouseCapture();
    QVCProductDefinition* GetProductDefinition() const { return m_Definition; }
    QVCTitle* GetTitle() const { return m_Title; }
    // The product owns the title from here on.
    void SetTitle(QVCTitle* title);
    // A page leaves the open pages: every reference to it is forgotten.
    void ForgetPage(const QVCPage* page);

    // The title data file.
    bool LoadProductData();
    void GetProductDataFilePath(QVCString* out) const;
    QVCTitleData& GetTitleData() { return m_Data; }
    bool LoadStringTable(QVCStream& file, u32 size) { return m_Data.LoadStringTable(file, size); }
    void GetTableString(QVCString* out, i32 index) const;
    // The string-table entry equal to the name (exactly), appended when there is none.
    void AddTableString(QVCString* out, const QVCString& name);
    const QVCTableString& GetAddedStrings() const { return m_AddedStrings; }
    QVCStream& ReadTableString(QVCStream& s, QVCString& out) const { return m_Data.ReadTableString(s, out); }
    QVCStream* SeekObject(i32 index) { return m_Data.SeekObject(index); }

    // Timers: fifteen slots of the main window.
    bool StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs);
    // Slot -1: the owner's first active slot.
    bool StopTimer(QVCObject* owner, i32 slot);
    bool StopTimerSlot(i32 slot);
    i16 OnTimer(const QVCTimerMessage* message) override;
    bool ClearTimerOwner(QVCObject* owner);
    const QVCTimerSlot& GetTimerSlot(i32 slot) const { return m_Timers[slot]; }

    // The idle pass and its handlers (not owned).
    bool RunIdleHandlers(u32 count);
    void AddIdleHandler(QVCObject* object);
    void RemoveIdleHandler(QVCObject* object);

    // Actions.
    void ScheduleAction(QVCAction* action);
    void PostRunActions();
    i16 Flush(u32 mode);
    // Dispatches one waiting WM_USER+1 message, then posts one with the lParam to the main window.
    bool PostUserMessage1(plat::LParam lParam);
    // What the main window does with WM_USER+1: one busy level ends, then the page, when still open, opens.
    i16 OnOpenPagePanels(plat::LParam lParam);

    // Cursor and busy state.
    u16 SetCursorByName(const QVCString& name);
    i32 BeginBusy();
    i32 EndBusy();
    u16 IsBusy() const { return m_Cursor.IsBusy(); }
    i32 GetBusyCount() const { return m_Cursor.GetBusyCount(); }
    void SetBusyCount(i32 count) { m_Cursor.SetBusyCount(count); }
    void BeginPageChange();
    void EndPageChange() { m_ChangingPage = 0; }
    u16 IsChangingPage() const { return m_ChangingPage; }
    // Unless busy, the page under the cursor chooses it again through its mouse-move operation.
    i16 RefreshCursor();
    void GetMousePosition(QVCPoint* out);

    // The coverage log (only while its switch is on, which no setting turns on).
    void OpenCoverageLog();
    void CloseCoverageLog();
    void LogPageVisit(i32 pageId);
    void SetCoverageSwitch(u16 on) { m_CoverageSwitch = on; }
    u16 GetCoverageSwitch() const { return m_CoverageSwitch; }

    // Small accessors.
    u16 IsSilent() const { return m_Silent; }
    void SetSilent(u16 silent) { m_Silent = silent; }
    u16 GetClosingPages() const { return m_ClosingPages; }
    void SetClosingPages(u16 closing) { m_ClosingPages = closing; }
    void ClearClosingPages() { m_ClosingPages = 0; }
    u16 IsCreatingPageWindow() const { return m_CreatingPageWindow; }
    void SetCreatingPageWindow(u16 creating) { m_CreatingPageWindow = creating; }
    u16 IsVideoPlaying() const { return m_VideoPlaying; }
    void SetVideoPlaying() { m_VideoPlaying = 1; }
    void ClearVideoPlaying() { m_VideoPlaying = 0; }
    QVCPoint GetLastMouseDownPoint() const { return m_LastMouseDown; }
    void SetLastMouseDownPoint(const QVCPoint& point) { m_LastMouseDown = point; }
    void IncrementNesting() { ++m_Nesting; }
    void DecrementNesting() {
        if (m_Nesting > 0) --m_Nesting;
    }
    i32 GetNesting() const { return m_Nesting; }
    bool UseWinG() const;
    plat::WindowHandle GetMainWindow() const { return m_MainWindow; }
    plat::WindowHandle GetSplashWindow() const { return m_SplashWindow; }
    void DestroySplashWindow();
    std::uintptr_t GetCurrentPalette() const { return m_CurrentPalette; }
    // Answers the previous current palette, which the caller then owns; a default palette given up that is
    // not the one answered is retired.
    std::uintptr_t SetCurrentPalette(std::uintptr_t palette, u16 alsoDefault);
    std::uintptr_t GetDefaultPalette() const { return m_DefaultPalette; }
    // Takes a palette that is neither current nor default (others are left alone) and deletes it at the next
    // retirement or at exit, so that the contexts still holding it have taken the current one by then. At
    // most one palette waits; 0 deletes the one waiting.
    void RetirePalette(std::uintptr_t palette);
    i32 GetStartEntry() const { return m_StartEntry; }
    void SetStartEntry(i32 entry) { m_StartEntry = entry; }
    void SetCompiledData(u16 compiled) { m_CompiledData = compiled; }
    u16 IsCompiledData() const { return m_CompiledData; }
    u16 IsMungedData() const { return m_MungedData; }
    // The packed-file switch (off unless a program turns it on): Init then opens the packed resource
    // file, through which pictures are read first.
    void SetPackedFileSwitch(u16 on) { m_PackedFileSwitch = on; }
    QVCMungeFile* GetPackedFile() const { return m_PackedFile; }
    // A stream on a member of the open packed file, which the caller deletes; null without one.
    QVCByteStream* OpenPackedResource(const char* name);
    u32 GetStartTick() const { return m_StartTick; }
    QVCCaretManager* GetCaretManager() const { return m_Caret; }
    QVCCursorManager& GetCursorManager() { return m_Cursor; }
    QVCActionScheduler* GetScheduler() const { return m_Scheduler; }
    // The tint of a hotspot highlight mode 0-4, made for the current palette on first use; null for other
    // modes and when it cannot be made.
    plat::MemoryHandle GetHighlightTable(u32 mode);
    static constexpr u32 kHighlightModes = 5;
    // The grey of inactive areas and popup shadows, made for the current palette on first use.
    plat::MemoryHandle GetGreyTable();
    // The executable's folder, computed once.
    const QVCString& GetExecutableFolder();

private:
    // Sets one of the page fields; answers what it held.
    static QVCPage* Exchange(QVCPage*& field, QVCPage* page);
    bool Fail(i32 busyBefore);
    // OpenPage; endedBusy tells whether its failure ended a busy level already.
    bool OpenPageEndingBusy(QVCPageDefinition* definition, bool* endedBusy);
    void CreateSplashWindow();
    void PlaceMainWindow();
    bool ReadProductSection(QVCStream& section);
    static bool LoadProductSection(QVCStream& section, void* context);
    static QVCVersionVerdict CheckVersion(const QVCVersionRecord& version, void* context);

    QVCCursorManager m_Cursor;
    u16 m_MungedData = 0;
    u16 m_PackedFileSwitch = 0;
    QVCMungeFile* m_PackedFile = nullptr; // owned
    u16 m_CompiledData = 0;
    QVCTitleData m_Data; // the string table, the object offset index and the open data-file stream
    QVCTableString m_AddedStrings; // the entries appended after the title data file's own
    i32 m_StartEntry = 1;
    QVCPageList m_Pages;
    QVCPageRefList m_KeptPages;
    QVCPageRefList m_FloatingPages;
    QVCPage* m_CaptureHolder = nullptr;
    QVCPage* m_CurrentPage = nullptr;
    QVCPage* m_PreviousPage = nullptr;
    QVCProductDefinition* m_Definition = nullptr; // owned
    QVCTitle* m_Title = nullptr;                  // owned
    QVCPage* m_ActivePage = nullptr;
    QVCPage* m_SavedActivePage = nullptr;
    QVCTimerSlot m_Timers[kTimerSlots];
    QVCTypedList<QVCObject> m_IdleHandlers; // not owned
    QVCPoint m_LastMouseDown;
    u16 m_Silent = 0;
    u16 m_ClosingPages = 0;
    u16 m_CreatingPageWindow = 0;
    u16 m_ChangingPage = 0;
    u16 m_VideoPlaying = 0;
    u32 m_StartTick = 0;
    QVCCaretManager* m_Caret = nullptr; // owned
    i32 m_Nesting = 0;
    QVCActionScheduler* m_Scheduler = nullptr; // owned
    u16 m_CoverageSwitch = 0;
    QVCCoverageLog* m_Coverage = nullptr; // owned; null while closed
    QVCObject* m_TimerOwner = nullptr;
    plat::MemoryHandle m_HighlightTables[kHighlightModes] = {}; // owned
    plat::MemoryHandle m_GreyTable = nullptr;                   // owned

    plat::WindowHandle m_MainWindow = plat::kNoWindow;
    plat::WindowHandle m_SplashWindow = plat::kNoWindow;
    std::uintptr_t m_CurrentPalette = 0;
    std::uintptr_t m_DefaultPalette = 0;
    std::uintptr_t m_RetiredPalette = 0; // owned; neither of the two
    QVCString m_ExecutableFolder;
    u16 m_HaveExecutableFolder = 0;
    QVCProductServices* m_Services = nullptr; // what the engine's objects see of this product
    QVCProductServices* m_PreviousServices = nullptr;
    QVCDisplayHost* m_DisplayHost = nullptr; // what the drawing library sees of this product
};

// The class created at start-up.
class QVCApplication : public QVCProduct {
public:
    ~QVCApplication() override;
};

// The one application object (a QVCApplication); null before start-up and after shut-down. Deleting the
// object clears it.
QVCProduct* GetApplication();
void SetApplication(QVCProduct* application);

// Without a colour, black; with a context and an application, the entry of the application's palette
// (selected into the context for the call) nearest the colour; otherwise the colour itself.
QVCColour GetNearestPaletteColor(const QVCColour* colour, plat::DcHandle dc);
// The client rectangle of the first open page's window, in screen coordinates; empty without one.
void GetMainPageScreenRect(plat::Rect& out);

// The /start= option of a command line (lower-cased in place): the number after it, 1 when it is absent
// or 0.
i32 ReadStartOption(char* commandLine);
