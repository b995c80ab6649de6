/*
 * Runs a title from start to shut-down: it loads the title's data file, opens and tracks its
 * pages, and shares out the palette, colour tables, timers, idle time and cursor that the engine's
 * objects use. Init sets up the scheduler, palette, caret and windows, then has m_Data load the
 * file, which calls back to check the version and read the product section, and ends by opening
 * the start page. Opening a page merges in its template's panels, lists the page, gives it an
 * owner and prepares it; a posted message later calls its Open. Two adapters installed by the
 * constructor let engine and drawing code reach the product through interfaces.
 */
#include "engine/product.h"

#include "engine/action.h"
#include "engine/action_scheduler.h"
#include "engine/caret_services.h"
#include "engine/data_discovery.h"
#include "engine/drawing_services.h"
#include "engine/munge_file.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product_definition.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/memory_reserve.h"
#include "foundation/module.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "foundation/system_services.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "graphics/display_host.h"
#include "graphics/picture_cache.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr const char* kSource = "Core\\General\\Product";
constexpr u32 kSplashBitmapId = 1908;
constexpr u32 kSplashStyle = 0x90000000; // WS_POPUP | WS_VISIBLE

// Not owned: SetApplication stores the pointer, and ~QVCProduct clears it if it still names the
// object being destroyed.
QVCProduct* g_Application = nullptr;
// Asked for a log by OpenCoverageLog; while it is null no log can open.
QVCCoverageLogFactory g_CoverageFactory = nullptr;

// Division truncates towards zero, so an odd remainder leaves the extra pixel on the right or
// bottom: 101 gives 50.
i32 Half(i32 value) {
    return value / 2;
}
// A window larger than the screen area would get a negative offset when centred; holding it at 0
// keeps its top left corner in view.
i32 AtLeastZero(i32 value) {
    return value < 0 ? 0 : value;
}

// What the engine's objects see of the product.
class ProductServices final : public QVCProductServices {
public:
    // Holds a reference, so the product must outlive the adapter; the product owns it and deletes
    // it in its destructor.
    explicit ProductServices(QVCProduct& product) : m_Product(product) {}

    QVCPage* GetCurrentPage() override { return m_Product.GetCurrentPage(); }
    plat::MemoryHandle GetHighlightTable(u32 mode) override { return m_Product.GetHighlightTable(mode); }
    i32 GetOpenPageCount() override { return m_Product.GetPageCount(); }
    QVCPage* GetOpenPage(i32 index) override { return m_Product.GetPageList().GetAt(index); }
    // Null until ReadProductSection has made the definition, and again if reading it fails, so
    // callers must allow for null. The other lookups that go through the definition behave alike.
    QVCEventHandlerList* GetProductHandlers() override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return definition ? definition->GetHandlers() : nullptr;
    }
    QVCEventHandlerList* GetTemplateHandlers(i32 templateId) override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return definition ? definition->GetTemplateHandlers(templateId) : nullptr;
    }
    const QVCPanelDefinition* FindPanelDefinition(i32 templateId, i32 panelId, u16 report) override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return definition ? definition->FindPanelDefinition(templateId, panelId, report) : nullptr;
    }
    // 255 serves while no definition is loaded. ProductDisplayHost uses the same fallback, and the
    // two must agree so that the engine and the drawing library skip the same index.
    u32 GetTransparentIndex() override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return definition ? definition->m_TransparentIndex : 255;
    }
    QVCTitleData* GetTitleData() override { return &m_Product.GetTitleData(); }
    QVCProductExtension* GetProductExtension() override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return definition ? definition->GetExtension() : nullptr;
    }
    i32 BeginBusy() override { return m_Product.BeginBusy(); }
    i32 EndBusy() override { return m_Product.EndBusy(); }
    void SetCursorByName(const QVCString& name) override { m_Product.SetCursorByName(name); }
    void ReleaseMouseCapture() override { m_Product.ReleaseMouseCapture(); }
    // The active page is checked against the open pages first, so PaintFrame is not called through
    // a pointer to a page that has closed.
    void RepaintActiveFrame() override {
        QVCPage* active = m_Product.GetActivePage();
        if (m_Product.IsPageOpen(active)) active->PaintFrame();
    }
    u16 ClearTimerOwner(QVCObject* owner) override { return m_Product.ClearTimerOwner(owner) ? 1 : 0; }
    QVCCaretManager* GetCaretManager() override { return m_Product.GetCaretManager(); }
    QVCActionScheduler* GetScheduler() override { return m_Product.GetScheduler(); }
    plat::WindowHandle GetMainWindow() override { return m_Product.GetMainWindow(); }
    void HandleWaitingWaveDone() override { PumpWaveDoneMessages(); }

private:
    QVCProduct& m_Product;
};

// What the drawing library sees of the product.
class ProductDisplayHost final : public QVCDisplayHost {
public:
    explicit ProductDisplayHost(QVCProduct& product) : m_Product(product) {}
    plat::PaletteHandle GetCurrentPalette() override {
        return static_cast<plat::PaletteHandle>(m_Product.GetCurrentPalette());
    }
    bool UseWinG() override { return m_Product.UseWinG(); }
    plat::WindowHandle GetMainWindow() override { return m_Product.GetMainWindow(); }
    QVCByteStream* OpenPackedResource(const char* name) override {
        return m_Product.OpenPackedResource(name);
    }
    // The index is cut to its low eight bits here, whereas ProductServices hands it over whole.
    u8 GetTransparentColourIndex() override {
        QVCProductDefinition* definition = m_Product.GetProductDefinition();
        return static_cast<u8>(definition ? definition->m_TransparentIndex : 255);
    }

private:
    QVCProduct& m_Product;
};

// What the page-change timer asks of the application.
bool DisplayPageName() {
    return Shell().GetDisplayPageName() != 0;
}
// Gives an empty name when no application is set or it has no current page. The product is found
// through GetApplication, not through the object that installed the hook, so SetApplication must
// have run before a name can come back.
QVCString CurrentPageName() {
    QVCString name;
    if (QVCProduct* product = GetApplication())
        if (QVCPage* page = product->GetCurrentPage()) page->GetName(&name);
    return name;
}
void SetMainWindowTitle(const QVCString& title) {
    if (QVCProduct* product = GetApplication())
        plat::SetWindowText(product->GetMainWindow(), title.GetBuffer());
}

} // namespace

// Must be called before Init reaches OpenCoverageLog: with the switch on and no factory, that call
// turns the coverage switch off.
void SetCoverageLogFactory(QVCCoverageLogFactory factory) {
    g_CoverageFactory = factory;
}

QVCProduct* GetApplication() {
    return g_Application;
}
void SetApplication(QVCProduct* application) {
    g_Application = application;
}

// Selects the current palette into the device context, asks GDI for the nearest entry and puts the
// former palette back. A null colour gives a default one; without a device context or an
// application the colour comes back unchanged.
QVCColour GetNearestPaletteColor(const QVCColour* colour, plat::DcHandle dc) {
    if (colour == nullptr) return QVCColour();
    const QVCProduct* app = GetApplication();
    if (dc == plat::kNoDc || app == nullptr) return *colour;
    const auto palette = static_cast<plat::PaletteHandle>(app->GetCurrentPalette());
    // GetNearestColor matches against the palette selected in the device context, so ours has to
    // be in place before the question is asked.
    const plat::PaletteHandle previous = plat::SelectPalette(dc, palette, false);
    const plat::ColourRef nearest = plat::GetNearestColor(dc, plat::PaletteRgb(colour->red, colour->green, colour->blue));
    // A failed selection returned no palette, so there is nothing to put back.
    if (previous != plat::kNoPalette) plat::SelectPalette(dc, previous, false);
    // Taken apart into bytes, the error value would pass for white (255, 255, 255), so it is
    // caught first.
    if (nearest == plat::CLR_INVALID) return *colour;
    return QVCColour(plat::RedOf(nearest), plat::GreenOf(nearest), plat::BlueOf(nearest));
}

// Gives the client area of the first open page in screen coordinates. The rectangle is zeroed at
// the start, so each early return leaves it empty. A 640 by 480 client area whose corner lies at
// (100, 50) on the screen gives 100, 50, 740, 530.
void GetMainPageScreenRect(plat::Rect& out) {
    out = plat::Rect{};
    QVCProduct* app = GetApplication();
    QVCPage* page = app != nullptr ? app->GetFirstPage() : nullptr;
    if (page == nullptr) return;
    const plat::WindowHandle window = page->GetWindow();
    plat::Rect client;
    if (!plat::GetClientRect(window, &client)) return;
    plat::Point corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    if (!plat::ClientToScreen(window, &corners[0]) || !plat::ClientToScreen(window, &corners[1])) return;
    out = plat::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Finds the number after "/start=" in any case of letters: "/START= 12 /x" gives 12. A missing
// option, a 0 or a text without leading digits gives 1. The command line is lowered in place, so
// the buffer must be writable and the caller sees it changed.
i32 ReadStartOption(char* commandLine) {
    if (commandLine == nullptr) return 1;
    // The cast to u8 keeps characters above 127 from reaching CharToLower as negative numbers.
    for (char* c = commandLine; *c; ++c)
        *c = static_cast<char>(CharToLower(static_cast<u8>(*c)));
    const char* found = std::strstr(commandLine, "/start=");
    if (found == nullptr) return 1;
    // 7 is the length of "/start=".
    const char* p = found + 7;
    while (*p == ' ' || *p == '\t' || *p == '\n')
        ++p;
    // The number runs to the next blank, "/", "\" or the end; its leading digits count, and one too large
    // for 32 bits is held at the limit, which no start entry reaches.
    std::string number;
    while (*p && !std::strchr(" \t\n/\\", *p))
        number += *p++;
    // strtoll stops at the first character that is no digit, so "12abc" gives 12, and it saturates
    // by itself on overflow; the clamp then brings 99999999999 down to 2147483647. A negative
    // number passes through unchanged.
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    const i32 entry = static_cast<i32>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return entry == 0 ? 1 : entry;
}

// ---------------------------------------------------------------------------------------------------------
// Construction and shut-down

QVCProduct::QVCProduct() {
    // The handlers belong to others; the list must not delete them when it drops them or is
    // destroyed.
    m_IdleHandlers.SetOwnsItems(0);
    m_Services = new (std::nothrow) ProductServices(*this);
    // The services found here are kept so that the destructor can put them back. The display host
    // has no such predecessor and is reset to null instead.
    if (m_Services != nullptr) m_PreviousServices = SetProductServices(m_Services);
    m_DisplayHost = new (std::nothrow) ProductDisplayHost(*this);
    if (m_DisplayHost != nullptr) SetDisplayHost(m_DisplayHost);
    QVCPageChangeHooks& hooks = PageChangeHooks();
    hooks.m_DisplayPageName = DisplayPageName;
    hooks.m_CurrentPageName = CurrentPageName;
    hooks.m_SetMainWindowTitle = SetMainWindowTitle;
}

// The order matters: timers stop while the main window still exists, pages go before the title and
// the definition, and the adapters go after the pages, which may still call through them.
QVCProduct::~QVCProduct() {
    CloseCoverageLog();
    m_Data.Clear(); // the string table and the data-file stream
    QVCDrawingServices& drawing = Drawing();
    // Passing 0 deletes the palette waiting to be retired, unless it is also the current or
    // default one, which the next lines delete.
    RetirePalette(0);
    // The current and default palette are often one handle; the test keeps it from being deleted
    // twice.
    if (m_DefaultPalette != m_CurrentPalette) drawing.DeletePalette(m_DefaultPalette);
    drawing.DeletePalette(m_CurrentPalette);
    m_CurrentPalette = m_DefaultPalette = 0;
    // The pictures kept for the title's pages go with it.
    QVCPictureCache::Instance().Clear();
    // GlobalFree returns null on success, so the assignment also clears the slot.
    for (plat::MemoryHandle& table : m_HighlightTables)
        if (table != nullptr) table = plat::GlobalFree(table);
    if (m_GreyTable != nullptr) m_GreyTable = plat::GlobalFree(m_GreyTable);
    delete m_Caret;
    m_Caret = nullptr;
    // Cleared as well as deleted, because the pages removed below can still reach the product;
    // ScheduleAction, PostRunActions and Flush do nothing once this is null.
    delete m_Scheduler;
    m_Scheduler = nullptr;
    // The timers stop before the first page takes the main window with it (one already gone took its
    // timers along), so the objects that own them find nothing left to stop.
    for (QVCTimerSlot& slot : m_Timers) {
        // A slot's position in the array is its timer id, so the pointer difference gives the id:
        // the third slot is timer 2.
        if (slot.m_TimerSet && plat::IsWindow(m_MainWindow))
            plat::KillTimer(m_MainWindow, static_cast<plat::WParam>(&slot - m_Timers));
        slot.m_Owner = nullptr;
        slot.m_Active = slot.m_TimerSet = 0;
    }
    // GetFirst would return a page that cannot be removed again and again, so a failed removal
    // ends the loop.
    while (QVCPage* page = m_Pages.GetFirst())
        if (!m_Pages.Remove(page)) break;
    delete m_Title;
    m_Title = nullptr;
    // Deleted after the pages, since handlers, templates and panel definitions are looked up
    // through it while pages exist.
    delete m_Definition;
    m_Definition = nullptr;
    // Does nothing if the log closed at the top has not been opened again, as CloseCoverageLog
    // leaves the pointer null.
    CloseCoverageLog();
    DestroySplashWindow();
    PageChangeHooks() = QVCPageChangeHooks{};
    if (m_Services != nullptr) {
        // The former services are back in place before the adapter is deleted, so no call can land
        // in a deleted object.
        SetProductServices(m_PreviousServices);
        delete m_Services;
    }
    if (m_DisplayHost != nullptr) {
        SetDisplayHost(nullptr);
        delete m_DisplayHost;
    }
    // Goes after the display host, which opens streams from this file on request.
    delete m_PackedFile;
    if (g_Application == this) g_Application = nullptr;
}

// Null when there is no packed file, which Init sets up only if its switch is on, or when no name
// is given.
QVCByteStream* QVCProduct::OpenPackedResource(const char* name) {
    return m_PackedFile && name ? QVCMungeByteStream::Create(name, m_PackedFile) : nullptr;
}

QVCApplication::~QVCApplication() = default;

// Made on first request and then kept. A failed attempt leaves the field null, so the next call
// tries again. The product frees the table; callers must not.
plat::MemoryHandle QVCProduct::GetGreyTable() {
    if (m_GreyTable == nullptr) m_GreyTable = Drawing().MakePaletteMap(10, 0);
    return m_GreyTable;
}

// Builds the table of a mode on first use and keeps it for the life of the product, which frees
// it. A mode out of range gives null, and as the type is unsigned, a negative value converted to
// it is caught by the same test.
plat::MemoryHandle QVCProduct::GetHighlightTable(u32 mode) {
    // The tints of the highlight modes: unchanged, a yellow wash, darker, lighter, grey.
    struct Tint {
        u16 map;
        u32 colour; // 0x00bbggrr
    };
    // The mode indexes both this table and m_HighlightTables, so the entries must stay in mode
    // order. Read as bbggrr, 0x0080FFFF is blue 128, green 255 and red 255, the yellow of mode 1.
    static constexpr Tint kTints[kHighlightModes] = {
        {0, 0}, {1, 0x0080FFFF}, {1, 0x00A0A0A0}, {3, 0x00808080}, {6, 0},
    };
    if (mode >= kHighlightModes) return nullptr;
    if (m_HighlightTables[mode] == nullptr)
        m_HighlightTables[mode] = Drawing().MakePaletteMap(kTints[mode].map, kTints[mode].colour);
    return m_HighlightTables[mode];
}

// Takes ownership. Setting the same title again must return early, or the object would be deleted
// and then kept. Set it before Init, which initialises the title and lets it read its part of the
// product section.
void QVCProduct::SetTitle(QVCTitle* title) {
    if (title == m_Title) return;
    delete m_Title;
    m_Title = title;
}

// If Init began at level 0 and raised it to 1, a page that failed in Prepare has already brought
// it back to 0, so nothing is ended twice. The result is false so that a failing step can return
// it directly.
bool QVCProduct::Fail(i32 busyBefore) {
    // Ends the busy level Init began, unless a failing step ended it already.
    if (GetBusyCount() > busyBefore) EndBusy();
    return false;
}

// Meant to run once, as it makes the scheduler and caret manager afresh. A failure returns false
// and leaves what was built in place for the destructor to free.
bool QVCProduct::Init() {
    m_Scheduler = new (std::nothrow) QVCActionScheduler;
    if (m_Scheduler == nullptr) {
        ReportLowMemory();
        return false;
    }
    m_MungedData = Shell().IsMungedData();
    if (m_PackedFileSwitch && m_PackedFile == nullptr) {
        // Beside the executable, else in the data folder.
        QVCString name;
        if (!name.LoadString(5403)) name = "quarn.mng";
        QVCString path = GetExecutableFolder() + name;
        if (!FileExists(path.GetBuffer())) path = Shell().GetDataPath() + "\\" + name;
        m_PackedFile = new (std::nothrow) QVCMungeFile(path);
    }
    m_StartTick = plat::GetTickCount();

    QVCDrawingServices& drawing = Drawing();
    const std::uintptr_t palette = drawing.LoadProgramPalette();
    if (palette == 0) {
        ReportErrorId(1019, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        ReportErrorId(1037, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    // The 1 makes the program palette the default as well. The palette it replaces comes back and
    // is retired rather than deleted at once.
    RetirePalette(SetCurrentPalette(palette, 1));
    drawing.SetWinGPoolSize(4);
    m_CaptureHolder = m_CurrentPage = m_ActivePage = m_SavedActivePage = nullptr;
    m_Silent = m_ClosingPages = m_CreatingPageWindow = m_ChangingPage = 0;

    // Failures above return false directly. From here on the busy level is raised, so they go
    // through Fail, which brings it down again.
    const i32 busyBefore = GetBusyCount();
    BeginBusy();
    m_Caret = CreateCaretManager();
    if (m_Title != nullptr && !m_Title->Init()) return Fail(busyBefore);

    // SM_CYFULLSCREEN leaves out the caption, so its height is added to get the outer height: 1040
    // and 23 make 1063. PlaceMainWindow sets the final size once the page size is known.
    m_MainWindow = Shell().CreateMainWindow(GetProductName(), plat::GetSystemMetrics(plat::SM_CXFULLSCREEN),
                                            plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) +
                                                plat::GetSystemMetrics(plat::SM_CYCAPTION));
    // Shown before the data file is read, so that it is on the screen during the load.
    CreateSplashWindow();
    if (!LoadProductData()) return Fail(busyBefore);
    // The definition is made by LoadProductData, so the start entry can be passed on no earlier,
    // and GetStartPageId below needs it.
    m_Definition->m_StartEntry = m_StartEntry;
    PlaceMainWindow();

    if (!plat::IsWindow(m_MainWindow)) return Fail(busyBefore);
    auto* start = new (std::nothrow) QVCPageDefinition;
    if (start == nullptr) {
        ReportLowMemory();
        return Fail(busyBefore);
    }
    if (!start->LoadById(static_cast<i32>(m_Definition->GetStartPageId(0)))) {
        delete start;
        return Fail(busyBefore);
    }
    // OpenPage takes over the definition whether it succeeds or fails, so start must not be
    // deleted after this call.
    if (!OpenPage(start)) return Fail(busyBefore);
    EndBusy();
    // Comes last and has no result: a log that cannot be opened does not make Init fail.
    OpenCoverageLog();
    return true;
}

// There is no splash without the bitmap, or when a start entry above 1 was asked for. The window
// takes the bitmap's size and is centred: on a width of 1920 a bitmap 640 wide lands at (1920 -
// 640) / 2 = 640.
void QVCProduct::CreateSplashWindow() {
    QVCSize size;
    if (!Drawing().GetResourceBitmapSize(kSplashBitmapId, &size) || m_StartEntry > 1) return;
    QVCWindowParams params;
    params.m_Style = kSplashStyle;
    params.m_Width = size.cx;
    params.m_Height = size.cy;
    params.m_X = AtLeastZero(Half(plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) - size.cx));
    params.m_Y = AtLeastZero(Half(plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) - size.cy));
    m_SplashWindow = Shell().CreateClassWindow(params, QVCString(kPageWindowClass));
    if (plat::IsWindow(m_SplashWindow)) Drawing().DrawResourceBitmap(m_SplashWindow, kSplashBitmapId);
}

// Sizes the main window from the page size in the title data and centres it. With a 640 by 480
// page, a caption of 23 and a full-screen area of 1024 by 745, the height is 480 + 23 - 20 = 483,
// x is 384 / 2 = 192 and y is (745 + 23 - 483) / 2 = 142.
void QVCProduct::PlaceMainWindow() {
    if (!plat::IsWindow(m_MainWindow) || m_Definition == nullptr) return;
    const i32 caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    const i32 width = m_Definition->m_PageSize.cx;
    const i32 height = m_Definition->m_PageSize.cy + caption - 20;
    const i32 x = AtLeastZero(Half(plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) - width));
    const i32 y = AtLeastZero(Half(plat::GetSystemMetrics(plat::SM_CYFULLSCREEN) + caption - height));
    plat::MoveWindow(m_MainWindow, x, y, width, height, false);
}

// Can be called repeatedly: the handle is cleared, so a later call finds no window.
void QVCProduct::DestroySplashWindow() {
    if (plat::IsWindow(m_SplashWindow)) plat::DestroyWindow(m_SplashWindow);
    m_SplashWindow = plat::kNoWindow;
}

// ---------------------------------------------------------------------------------------------------------
// The title data file

void QVCProduct::GetProductDataFilePath(QVCString* out) const {
    if (out == nullptr) return;
    QVCString name;
    // A string resource can name the data file; the built-in name serves when there is none. The
    // folder is cached at its first use, which is why const is cast away below.
    if (!name.LoadString(5402)) name = "quarn.png";
    *out = const_cast<QVCProduct*>(this)->GetExecutableFolder() + name;
}

const QVCString& QVCProduct::GetExecutableFolder() {
    // A separate flag marks the folder as known, so even an empty result is not looked up again.
    if (!m_HaveExecutableFolder) {
        m_ExecutableFolder = GetModuleDirectory();
        m_HaveExecutableFolder = 1;
    }
    return m_ExecutableFolder;
}

// Load is given two plain function pointers with this product as their context: CheckVersion
// judges the version record and LoadProductSection fills m_Definition. When this returns true, the
// definition is ready for Init to use.
bool QVCProduct::LoadProductData() {
    QVCString path;
    GetProductDataFilePath(&path);
    QVCTitleData::Loaders loaders;
    loaders.m_CheckVersion = &QVCProduct::CheckVersion;
    loaders.m_LoadProductSection = &QVCProduct::LoadProductSection;
    loaders.m_Context = this;
    if (!loaders.m_ProductName.LoadString(1200)) loaders.m_ProductName = GetProductName();
    return m_Data.Load(path, loaders);
}

// Compares a copy that CheckDataVersion may have refreshed with the record the loader holds. If
// m_Last was 4 and the copy now says 5, the verdict is kReadAgain, although the check itself
// passed.
QVCVersionVerdict QVCProduct::CheckVersion(const QVCVersionRecord& version, void* context) {
    // The check reads the record again on Retry; data that changed meanwhile is read again whole.
    QVCVersionRecord seen = version;
    if (!CheckDataVersion(seen, static_cast<QVCProduct*>(context)->GetTitleData().GetPath()))
        return QVCVersionVerdict::kReject;
    const bool same = seen.m_First == version.m_First && seen.m_Last == version.m_Last &&
                      seen.m_VersionCode == version.m_VersionCode &&
                      seen.m_CountryCode == version.m_CountryCode;
    return same ? QVCVersionVerdict::kAccept : QVCVersionVerdict::kReadAgain;
}

bool QVCProduct::LoadProductSection(QVCStream& section, void* context) {
    return static_cast<QVCProduct*>(context)->ReadProductSection(section);
}

// Can run more than once, since kReadAgain has the data read anew, so an earlier definition is
// deleted first. After a failure m_Definition is null and the lookups return their fallbacks.
bool QVCProduct::ReadProductSection(QVCStream& section) {
    delete m_Definition;
    m_Definition = new (std::nothrow) QVCProductDefinition;
    if (m_Definition == nullptr) {
        ReportErrorId(1019, 1, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    if (!m_Definition->Load(section, m_Data, this)) {
        delete m_Definition;
        m_Definition = nullptr;
        // A record cut short is a damaged file; its other failures have spoken already.
        if (section.HadShortRead())
            ReportError(LoadMessageText(2502, m_Data.GetPath()), 0x170, kSource, __LINE__, __DATE__,
                        __TIME__);
        return false;
    }
    // The title's own data follows the definition in the same stream, so it can be read only after
    // Load has consumed the definition.
    if (m_Title != nullptr) m_Title->ReadData(section);
    return true;
}

// Looks for the string in the file's table, then among those added at run time, and adds it if
// neither has it. The comparison is exact: adding "Blue" twice leaves one entry, while "blue"
// makes another. A null out is allowed when the caller wants just the entry.
void QVCProduct::AddTableString(QVCString* out, const QVCString& name) {
    const QVCString* strings = m_Data.GetStrings();
    for (i32 i = 0; strings != nullptr && i < m_Data.GetStringCount(); ++i)
        if (std::strcmp(strings[i].GetBuffer(), name.GetBuffer()) == 0) {
            if (out) *out = strings[i];
            return;
        }
    for (QVCListNode* n = m_AddedStrings.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (std::strcmp(QVCTableString::ItemOf(n)->GetBuffer(), name.GetBuffer()) == 0) {
            if (out) *out = *QVCTableString::ItemOf(n);
            return;
        }
    m_AddedStrings.Add(name);
    if (out) *out = name;
}

void QVCProduct::GetTableString(QVCString* out, i32 index) const {
    if (out) m_Data.GetTableString(*out, index);
}

// ---------------------------------------------------------------------------------------------------------
// Pages

QVCPage* QVCProduct::FindOpenPage(i32 pageId) {
    // A page without a definition is passed over before its id is asked for. The first match in
    // list order wins.
    for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPage* page = QVCPageList::ItemOf(n);
        if (page->GetPageDefinition() != nullptr && page->GetId() == pageId) return page;
    }
    return nullptr;
}

// Matches a page's own window handle, so a window of another program, or one that is no page's,
// gives null.
QVCPage* QVCProduct::FindPageByWindow(plat::WindowHandle window) {
    for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPageList::ItemOf(n)->GetWindow() == window) return QVCPageList::ItemOf(n);
    return nullptr;
}

// Returns the former page so that a caller can put it back later.
QVCPage* QVCProduct::Exchange(QVCPage*& field, QVCPage* page) {
    QVCPage* previous = field;
    field = page;
    return previous;
}

QVCPage* QVCProduct::SetCurrentPage(QVCPage* page) {
    return Exchange(m_CurrentPage, page);
}
QVCPage* QVCProduct::SetActivePage(QVCPage* page) {
    return Exchange(m_ActivePage, page);
}
QVCPage* QVCProduct::SetSavedActivePage(QVCPage* page) {
    return Exchange(m_SavedActivePage, page);
}
QVCPage* QVCProduct::SetPreviousPage(QVCPage* page) {
    return Exchange(m_PreviousPage, page);
}

// Clears each pointer the product holds to a page that is going away and tells the other pages to
// drop theirs. The page is not taken out of m_Pages here; that remains for the caller.
void QVCProduct::ForgetPage(const QVCPage* page) {
    if (page == nullptr) return;
    if (m_CurrentPage == page) m_CurrentPage = nullptr;
    if (m_PreviousPage == page) m_PreviousPage = nullptr;
    if (m_ActivePage == page) m_ActivePage = nullptr;
    if (m_SavedActivePage == page) m_SavedActivePage = nullptr;
    if (m_CaptureHolder == page) m_CaptureHolder = nullptr;
    m_KeptPages.Remove(page);
    m_FloatingPages.Remove(page);
    for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPageList::ItemOf(n)->ForgetPage(page);
    for (QVCListNode* n = m_KeptPages.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPageRefList::ItemOf(n)->ForgetPage(page);
}

// The caller must have begun a busy level, and gives up pendingAction whatever the result. On
// success the level stays raised.
bool QVCProduct::OpenPageById(i32 pageId, i32 transitionIn, i32 transitionOut, u16 keepIfOpen,
                              QVCAction* pendingAction) {
    // Each way out that does not hand the caller's busy level to the opening page ends it once, and the
    // pending action is deleted wherever no definition takes it.
    auto giveUp = [&](bool result) {
        delete pendingAction;
        EndBusy();
        return result;
    };
    if (keepIfOpen && FindOpenPage(pageId) != nullptr) return giveUp(true);
    // A capture left behind would keep sending mouse messages to the old page. The holder is
    // checked to be open before it is used, and an object with kStyleOwnCapture keeps its capture.
    if (m_CaptureHolder != nullptr && IsPageOpen(m_CaptureHolder)) {
        QVCPanelObject* panel = m_CaptureHolder->GetCapturePanel();
        QVCDisplayObject* captured = panel ? panel->GetCaptureObject() : nullptr;
        if (captured != nullptr && !captured->TestStyle(kStyleOwnCapture)) ReleaseMouseCapture();
    }
    auto* definition = new (std::nothrow) QVCPageDefinition;
    if (definition == nullptr) return giveUp(false);
    if (!definition->LoadById(pageId)) {
        delete definition;
        return giveUp(false);
    }
    const QVCTemplate* t = m_Definition ? m_Definition->LookUpTemplate(definition->m_TemplateId) : nullptr;
    // Here one open page stands for its whole template: if pages 12 and 15 share template 3 and 12
    // is open, asking for 15 opens nothing and still returns true. The pending action is deleted,
    // not run.
    if (t != nullptr && t->m_OnePagePerTemplate) {
        for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next) {
            const QVCPageDefinition* open = QVCPageList::ItemOf(n)->GetPageDefinition();
            if (open != nullptr && open->m_TemplateId == definition->m_TemplateId) {
                delete definition;
                return giveUp(true);
            }
        }
    }
    // From here the definition owns the action, so giveUp must no longer be used: it would delete
    // the action a second time.
    definition->SetPendingAction(pendingAction);
    definition->SetTransitions(transitionIn, transitionOut);
    bool endedBusy = false;
    const bool opened = OpenPageEndingBusy(definition, &endedBusy);
    // A failure in Prepare has ended the level already; the other failures leave that to this
    // line.
    if (!opened && !endedBusy) EndBusy();
    return opened;
}

// Drops the flag that tells whether the busy level was ended, so a caller with a level of its own
// must compare the count, as Init does through Fail.
bool QVCProduct::OpenPage(QVCPageDefinition* definition) {
    bool endedBusy = false;
    return OpenPageEndingBusy(definition, &endedBusy);
}

// Takes over the definition in success and failure alike. A page is listed and given its owner
// before Prepare runs, and joins its owner's children only afterwards, so a failure has less to
// undo.
bool QVCProduct::OpenPageEndingBusy(QVCPageDefinition* definition, bool* endedBusy) {
    *endedBusy = false;
    if (definition == nullptr) return false;
    // The template's panels that the page does not hold itself.
    if (QVCTemplate* t = m_Definition ? m_Definition->FindTemplate(definition->m_TemplateId) : nullptr) {
        for (QVCListNode* n = t->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
            const QVCPanelDefinition& panelDefinition = *QVCPanelDefinitionList::ItemOf(n);
            bool live = false;
            // A panel the page holds itself takes the place of the template's panel with the same
            // id: with template panels 1, 2 and 3 and a page that holds 2, only 1 and 3 are added.
            for (QVCListNode* p = definition->m_Panels.GetHeadNode(); p != nullptr && !live; p = p->m_Next)
                live = QVCPanelList::ItemOf(p)->GetDefinitionOrId() == panelDefinition.m_PanelId;
            if (!live && !AddPanelFromDefinition(panelDefinition, definition->m_Panels, definition)) {
                delete definition;
                return false;
            }
        }
    }

    QVCPage* page = definition->m_PageType.CreatePage<QVCPage>();
    if (page == nullptr) {
        ReportMessageId(1014, QVCErrorArg(static_cast<int>(definition->m_PageType.m_Id)));
        delete definition;
        return false;
    }
    if (!page->AttachDefinition(definition)) {
        // The page is parted from the definition before it is deleted, so that the definition is
        // freed once, by the line below.
        page->SetDefinition(nullptr);
        delete page;
        delete definition;
        return false;
    }

    if (!m_Pages.AddTail(page)) {
        delete page; // the page owns the definition now
        ReportLowMemory();
        return false;
    }
    if (m_CurrentPage == nullptr) m_CurrentPage = page;
    // A page may refuse to be active, as a popup with m_NoActivate does; the place then stays
    // empty for a later page.
    if (m_ActivePage == nullptr && page->CanBeActive()) m_ActivePage = page;
    QVCPage* owner = nullptr;
    if (m_CurrentPage != page) {
        // If the current page is one that survives its owner, and that owner is still open, the
        // owner becomes current again and the new page is attached to it instead.
        if (m_CurrentPage->SurvivesOwner() && IsPageOpen(m_CurrentPage->GetOwnerPage()))
            m_CurrentPage = m_CurrentPage->GetOwnerPage();
        owner = m_CurrentPage;
        page->SetOwnerPage(owner);
    }

    if (page->Prepare()) {
        if (QVCPage* pageOwner = page->GetOwnerPage()) pageOwner->AddChild(page);
        if (page->IsFloating()) m_FloatingPages.AddTail(page);
        RefreshAllPanels();
        return true;
    }

    // Undoes the steps above: the page loses its owner, the owner becomes current again, and it
    // becomes active too if nobody else is and it allows it.
    page->SetOwnerPage(nullptr);
    if (m_CurrentPage != page && owner != nullptr) {
        m_CurrentPage = owner;
        if (m_ActivePage == nullptr && owner->CanBeActive()) m_ActivePage = owner;
    }
    // The first page stays in the list, and the destructor removes it.
    if (m_Pages.GetFirst() != page) m_Pages.Remove(page);
    EndBusy();
    *endedBusy = true;
    ReportLowMemory();
    return false;
}

// A stored panel is loaded from its object in the data file; another is built from the definition
// alone. The finished panel goes to the end of the given list, and on failure the list is left
// without it.
bool QVCProduct::AddPanelFromDefinition(const QVCPanelDefinition& panelDefinition, QVCPanelList& panels,
                                        QVCPageDefinition* definition) {
    QVCStream* stream = nullptr;
    if (panelDefinition.m_Stored) {
        stream = SeekObject(static_cast<i32>(panelDefinition.m_ObjectIndex));
        if (stream == nullptr) return false;
        i32 skipped = 0;
        // Steps over the 16-bit value at the head of the object, because the panel's Load expects
        // the stream to stand behind it.
        ReadI16(*stream, skipped);
    }
    QVCPanelObject* panel = panelDefinition.m_PanelType.CreatePanel<QVCPanelObject>();
    if (panel == nullptr) {
        ReportMessageId(1048, QVCErrorArg(static_cast<int>(panelDefinition.m_PanelType.m_Id)));
        return false;
    }
    const u32 id = static_cast<u32>(panelDefinition.m_PanelId);
    const i16 made = stream ? panel->Load(stream, definition) : panel->InitFromDefinition(&id, definition);
    // AddTail is not reached when making the panel failed, so the panel deleted below is not in
    // the list.
    if (!made || !panels.AddTail(panel)) {
        delete panel;
        return false;
    }
    return true;
}

void QVCProduct::RefreshAllPanels() {
    for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPageDefinition* definition = QVCPageList::ItemOf(n)->GetPageDefinition())
            for (QVCListNode* p = definition->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next)
                QVCPanelList::ItemOf(p)->RefreshPageCloseIfClicked();
}

// The page is told while m_CaptureHolder still points to it, and the pointer is cleared last.
// Without a holder just the system capture is released.
void QVCProduct::ReleaseMouseCapture() {
    plat::ReleaseCapture();
    if (m_CaptureHolder != nullptr) m_CaptureHolder->ReleaseCapturePanel();
    m_CaptureHolder = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Timers and the idle pass

bool QVCProduct::StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs) {
    // An owner has one timer at most. Asking again marks its slot active and returns true without
    // writing outSlot or changing the period.
    for (QVCTimerSlot& slot : m_Timers)
        if (slot.m_Owner == owner && owner != nullptr) {
            slot.m_Active = 1; // the running timer and its period stay
            return true;
        }
    i32 free = -1;
    for (i32 i = 0; i < kTimerSlots && free < 0; ++i)
        if (!m_Timers[i].m_Active) free = i;
    if (free < 0) return false;
    // The slot number doubles as the timer id on the main window, which is how OnTimer finds the
    // slot again. The slot is filled in only once the timer runs, so a failure leaves it free.
    if (plat::SetTimer(m_MainWindow, static_cast<plat::WParam>(free),
                       periodMs ? periodMs : kDefaultTimerPeriod) == 0) {
        ReportErrorId(1019, 1, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    QVCTimerSlot& slot = m_Timers[free];
    slot.m_Owner = owner;
    slot.m_Active = slot.m_TimerSet = 1;
    if (outSlot) *outSlot = free;
    return true;
}

// With -1 the owner's active slot is searched for; any other number must name an active slot of
// that same owner, so one object cannot stop another's timer.
bool QVCProduct::StopTimer(QVCObject* owner, i32 slot) {
    if (slot == -1) {
        for (i32 i = 0; i < kTimerSlots; ++i)
            if (m_Timers[i].m_Owner == owner && m_Timers[i].m_Active) return StopTimerSlot(i);
        return false;
    }
    if (slot < 0 || slot >= kTimerSlots || m_Timers[slot].m_Owner != owner || !m_Timers[slot].m_Active)
        return false;
    return StopTimerSlot(slot);
}

bool QVCProduct::StopTimerSlot(i32 slot) {
    if (slot < 0 || slot >= kTimerSlots) return false;
    QVCTimerSlot& s = m_Timers[slot];
    // If the system timer cannot be stopped the slot stays taken; freeing it would let a new owner
    // receive the old timer's ticks.
    if (s.m_TimerSet == 1 && !plat::KillTimer(m_MainWindow, static_cast<plat::WParam>(slot))) {
        ReportErrorId(1025, 0x170, kSource, __LINE__, __DATE__, __TIME__);
        return false;
    }
    s.m_Owner = nullptr;
    s.m_Active = s.m_TimerSet = 0;
    return true;
}

i16 QVCProduct::OnTimer(const QVCTimerMessage* message) {
    // The id comes with the message: only the fifteen slots are timers of ours.
    if (message == nullptr || message->m_WParam >= static_cast<std::uintptr_t>(kTimerSlots)) return 0;
    QVCTimerSlot& slot = m_Timers[message->m_WParam];
    // KillTimer does not take back timer messages already queued, so one may arrive after its slot
    // was freed; it is dropped here.
    if (slot.m_Owner == nullptr || !slot.m_Active) return 0;
    return slot.m_Owner->OnTimer(message);
}

// Concerns m_TimerOwner alone, not the slots. Null clears whoever holds it; an object can clear it
// only if it is the holder.
bool QVCProduct::ClearTimerOwner(QVCObject* owner) {
    if (owner != nullptr && owner != m_TimerOwner) return false;
    m_TimerOwner = nullptr;
    return true;
}

// Gives the handlers a limited share of idle time and returns true if one of them or the sound
// channels had work. Nothing runs while the application is inactive.
bool QVCProduct::RunIdleHandlers(u32 count) {
    if (!Shell().IsApplicationActive()) return false;
    const u32 start = plat::GetTickCount();
    bool worked = false;
    // By position: a handler may leave the list while it runs.
    for (i32 i = 0; i < m_IdleHandlers.GetCount(); ++i) {
        QVCObject* handler = m_IdleHandlers.GetAt(i);
        if (handler == nullptr) break;
        if (handler->OnIdle(count)) worked = true;
        // Tested after each handler, so the first one gets its turn even if it is slow. The
        // unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (plat::GetTickCount() - start > kIdleBudget) break;
    }
    if (ServiceSoundChannels()) return true;
    return worked;
}

// The object is not owned, so it must be taken out with RemoveIdleHandler before it is destroyed.
void QVCProduct::AddIdleHandler(QVCObject* object) {
    if (object != nullptr) m_IdleHandlers.AddTail(object);
}

void QVCProduct::RemoveIdleHandler(QVCObject* object) {
    m_IdleHandlers.Remove(object);
}

// ---------------------------------------------------------------------------------------------------------
// Actions and messages

void QVCProduct::ScheduleAction(QVCAction* action) {
    if (action != nullptr && m_Scheduler != nullptr) m_Scheduler->ScheduleAction(action);
}

void QVCProduct::PostRunActions() {
    if (m_Scheduler != nullptr) m_Scheduler->PostRunActions();
}

// Returns 0 when there is no scheduler, as before Init or late in shut-down.
i16 QVCProduct::Flush(u32 mode) {
    return m_Scheduler ? m_Scheduler->Flush(mode) : 0;
}

// Takes one such message still waiting out of the queue and dispatches it, so the page it names
// can open before the new message is posted. A page's Open may therefore run inside this call.
bool QVCProduct::PostUserMessage1(plat::LParam lParam) {
    plat::Message waiting;
    if (plat::PeekMessage(&waiting, plat::kNoWindow, kOpenPagePanelsMessage, kOpenPagePanelsMessage,
                          plat::PM_REMOVE))
        plat::DispatchMessage(&waiting);
    return plat::PostMessage(m_MainWindow, kOpenPagePanelsMessage, 0, lParam);
}

// Ends a busy level even if the page has closed since the message was posted; its pointer is then
// simply not found in the list.
i16 QVCProduct::OnOpenPagePanels(plat::LParam lParam) {
    EndBusy();
    // The page is looked up, never taken from the message on trust.
    for (QVCListNode* n = m_Pages.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (reinterpret_cast<plat::LParam>(n->m_Item) == lParam) {
            QVCPageList::ItemOf(n)->Open();
            // The walk must end here, since Open may change the list it runs over.
            break;
        }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Cursor and busy state

u16 QVCProduct::SetCursorByName(const QVCString& name) {
    return m_Cursor.SetCursorByName(name) ? 1 : 0;
}

// Levels nest: each begin needs its own EndBusy before the normal cursor returns.
i32 QVCProduct::BeginBusy() {
    m_Cursor.BusyBeginEnd(0);
    return m_Cursor.GetBusyCount();
}

i32 QVCProduct::EndBusy() {
    m_Cursor.BusyBeginEnd(1);
    const i32 remaining = m_Cursor.GetBusyCount();
    // The cursor would otherwise keep its busy shape until the mouse next moves.
    if (remaining == 0) RefreshCursor();
    return remaining;
}

void QVCProduct::BeginPageChange() {
    m_ChangingPage = 1;
    m_Cursor.SetWaitCursor();
}

// Feeds the page under the pointer a mouse move at the present position, so that it chooses the
// cursor itself. Returns 0 without doing so while busy or when the pointer is over no page's
// window.
i16 QVCProduct::RefreshCursor() {
    if (IsBusy()) return 0;
    plat::Point p;
    if (!plat::GetCursorPos(&p)) return 0;
    QVCPage* page = FindPageByWindow(plat::WindowFromPoint(p));
    if (page == nullptr) return 0;
    plat::ScreenToClient(page->GetWindow(), &p);
    const QVCPoint client(p.x, p.y);
    return page->OnMouseMove(&client);
}

// The position is relative to whatever window lies under the pointer, which need not belong to a
// page.
void QVCProduct::GetMousePosition(QVCPoint* out) {
    if (out == nullptr) return;
    plat::Point p;
    plat::GetCursorPos(&p);
    plat::ScreenToClient(plat::WindowFromPoint(p), &p);
    *out = QVCPoint(p.x, p.y);
}

// ---------------------------------------------------------------------------------------------------------
// The coverage log

void QVCProduct::OpenCoverageLog() {
    if (!m_CoverageSwitch || m_Coverage != nullptr) return;
    m_Coverage = g_CoverageFactory ? g_CoverageFactory() : nullptr;
    // A log whose Open failed is also closed and deleted by CloseCoverageLog, so Close must cope
    // with a log that never opened. Turning the switch off stops later attempts and makes
    // LogPageVisit return at once.
    if (m_Coverage == nullptr || !m_Coverage->Open(GetExecutableFolder())) {
        m_CoverageSwitch = 0;
        CloseCoverageLog();
    }
}

void QVCProduct::CloseCoverageLog() {
    if (m_Coverage == nullptr) return;
    m_Coverage->Close();
    delete m_Coverage;
    m_Coverage = nullptr;
}

// The page id indexes the object table, so with 50 objects the ids 0 to 49 count and others are
// ignored. Visits are recorded under the object's offset in the data file, not under the id.
void QVCProduct::LogPageVisit(i32 pageId) {
    if (!m_CoverageSwitch || m_Coverage == nullptr) return;
    if (pageId < 0 || static_cast<u32>(pageId) >= m_Data.GetObjectCount()) return;
    m_Coverage->CountVisit(m_Data.GetObjectOffset(static_cast<u32>(pageId)));
}

// ---------------------------------------------------------------------------------------------------------
// Small accessors

bool QVCProduct::UseWinG() const {
    // WinG is used unless the shell's test switch is set.
    return Shell().GetTestSwitch() == 0;
}

// The former current palette goes back to the caller, who decides what becomes of it. With A
// current and B default, setting C as both retires B here and returns A; had A been both, it would
// only be returned.
std::uintptr_t QVCProduct::SetCurrentPalette(std::uintptr_t palette, u16 alsoDefault) {
    const std::uintptr_t previous = m_CurrentPalette;
    const std::uintptr_t formerDefault = m_DefaultPalette;
    m_CurrentPalette = palette;
    if (alsoDefault) {
        m_DefaultPalette = palette;
        // Nobody else holds the default given up, unless it goes back to the caller.
        if (formerDefault != previous) RetirePalette(formerDefault);
    }
    return previous;
}

// Deletion lags one step behind: retiring A parks it, retiring B deletes A and parks B, and
// retiring 0 deletes B and parks nothing. A palette that is current, default or already parked is
// left alone.
void QVCProduct::RetirePalette(std::uintptr_t palette) {
    if (palette != 0 && (palette == m_CurrentPalette || palette == m_DefaultPalette || palette == m_RetiredPalette))
        return;
    // The one waiting goes, unless it has been made current or default again meanwhile.
    if (m_RetiredPalette != 0 && m_RetiredPalette != m_CurrentPalette && m_RetiredPalette != m_DefaultPalette)
        Drawing().DeletePalette(m_RetiredPalette);
    m_RetiredPalette = palette;
}
