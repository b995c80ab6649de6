#pragma once

// A small world for the object engine's tests: test display classes and actions registered by name, a
// title data file written with the fixture writer and loaded from a mapped drive, a product with a real
// scheduler and main window on the headless backend, pages with windows, and a drawing service that fills
// rectangles straight into the screen.

#include "engine/action.h"
#include "engine/action_scheduler.h"
#include "engine/display_object.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/picture_animation.h"
#include "engine/product_definition.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "engine/title_data.h"
#include "foundation/scripted_presenter.h"
#include "graphics/dib_handle.h"
#include "platform/headless/headless_backend.h"
#include "record_writer.h"
#include "temp_drive.h"
#include "title_file_writer.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// What the test objects and actions did, in order.
std::vector<std::string>& Log();
// The kind of owner (GetObjectKind) the test action of each tag saw when it last ran; kNoOwner for none.
inline constexpr u32 kNoOwner = 0xFFFFFFFF;
std::map<i16, u32>& OwnerKinds();
// Where each logging action, by tag, would find a file "X.WAV" when it runs.
std::map<i16, std::string>& ResolvedPaths();

// Ids the fixture title gives its names.
enum ClassId : std::uint16_t {
    kBoxClass = 1,
    kHotspotClass = 2,
    kFailingClass = 3,
    kBlockedClass = 4,
    kBitmapClass = 5,
    kPictureClass = 6
};
enum ActionId : std::uint16_t {
    kLogAction = 1,        // logs its tag; completes at once
    kMediaAction = 2,      // logs its tag and keeps playing until its resource finishes
    kBackgroundAction = 3, // does not complete at once; plays until its resource finishes
    kNoCopyAction = 4,     // its copier gives nothing
    kUnregisteredAction = 9,
};
enum EventId : std::uint16_t { kOnClick = 1, kOnOpen = 2, kOnClose = 3, kOnOther = 4 };

const QVCEventName& OnClick();
const QVCEventName& OnOther();
const QVCActionName& LogActionType();
const QVCActionName& MediaActionType();
const QVCActionName& BackgroundActionType();
const QVCResourceTypeName& TestResourceType();
const QVCClassName& BlockedClass();

// A display object that fills its rectangle with the palette index (object id) when drawn and logs its
// mouse calls; the hotspot fires "on_click" when clicked.
class TestBox : public QVCDisplayObject {
public:
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    i16 OnMouseDown(const QVCPoint* point) override;
    i16 OnMouseEnter() override;
    i16 OnMouseLeave() override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    const QVCDibHandle* GetPicture() override { return m_Picture.get(); }
    std::unique_ptr<QVCDibHandle> m_Picture;
};

// A display object that loads the picture "T:\PICS\P<object id>" when prepared and draws it (see-through
// where its transparent flag says).
class TestPictureBox : public QVCDisplayObject {
public:
    ~TestPictureBox() override;
    i16 Prepare() override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    QVCDibHandle m_Dib;
};

// A resource whose playing the test controls.
class TestResource : public QVCResource {
public:
    u16 IsPlaying() override { return m_Playing; }
    i16 Stop(u32 mode) override;
    u16 m_Playing = 0;
};

// The "PlayPics" action of the tests (registered under that name): it logs what it is asked and answers
// what the test says; IsRunning answers true for as many more calls as m_RunningCalls says.
class FakeAnimation : public QVCPictureAnimationAction {
public:
    using QVCPictureAnimationAction::QVCPictureAnimationAction;
    ~FakeAnimation() override {
        if (s_Last == this) s_Last = nullptr;
    }
    i16 IsRunning() override { return m_RunningCalls > 0 ? (--m_RunningCalls, 1) : 0; }
    // The position moves on with each look at whether it runs, unless the test stalls it.
    u32 GetPosition() override { return s_Stalled ? 0 : static_cast<u32>(m_RunningCalls); }
    i16 Execute() override {
        Log().push_back("execute");
        return 1;
    }
    i16 Trigger(u16) override {
        Log().push_back("trigger");
        m_Done = 0;
        return s_TriggerResult;
    }
    i16 SetUpAnimation(const QVCString& path, i32 channel, i32 repeat, u16 first, QVCObject* host,
                       QVCPoint at) override {
        s_Last = this;
        m_Host = host;
        Log().push_back("setup " + std::string(path.GetBuffer()) + " " + std::to_string(channel) + " " +
                        std::to_string(repeat) + " " + std::to_string(first) + " at " + std::to_string(at.x) +
                        "," + std::to_string(at.y));
        return s_SetUpResult;
    }
    void SetWaitFlag(u16 wait) override { Log().push_back("wait " + std::to_string(wait)); }
    void SetPlayMode(i32 mode) override { Log().push_back("mode " + std::to_string(mode)); }
    void SetRewindFlag(u16 rewind) override { Log().push_back("rewind flag " + std::to_string(rewind)); }
    void SetOwnerWindow(plat::WindowHandle) override {}
    void ApplyTransparency() override { Log().push_back("transparent"); }
    void MoveTo(QVCPoint at) override {
        Log().push_back("move " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    u16 HasFinished() override { return m_Finished; }
    u16 IsAtStart() override { return m_AtStart; }
    void RewindAnimation() override { Log().push_back("rewind"); }
    void StopAtStart() override { Log().push_back("stop at start"); }
    void PauseAnimation() override { Log().push_back("pause"); }
    void ReleaseAnimation() override { Log().push_back("release"); }
    void Finish(u16 done) { m_Done = done; }
    // Its stop action logs "stop" when it executes.
    QVCAction* MakeStopAction() override { return new FakeStop; }
    class FakeStop : public QVCAction {
    public:
        i16 Execute() override {
            Log().push_back("stop");
            return 1;
        }
    };
    QVCObject* m_Host = nullptr; // what the animation was set up to play in

    int m_RunningCalls = s_Frames;
    u16 m_Finished = 0;
    u16 m_AtStart = 1;
    static FakeAnimation* s_Last;
    static i16 s_SetUpResult;
    static i16 s_TriggerResult;
    static int s_Frames; // what m_RunningCalls starts with
    static bool s_Stalled;
};

// Hears one event fired with one value (the subscription's filter) and counts the firings it heard.
class ValueListener : public QVCObject {
public:
    ValueListener(const QVCEventName& event, u16 value) { m_Record = SubscribeToEvent(this, event, value, nullptr); }
    ~ValueListener() override { UnsubscribeAll(this); }
    void OnPostNotify(QVCSubscription*, void*) override { ++m_Heard; }
    QVCSubscription* m_Record = nullptr;
    int m_Heard = 0;
};

// Records built by the fixture writer.
struct ActionSpec {
    std::uint16_t type;
    std::int16_t tag;
};
struct HandlerSpec {
    std::uint16_t event;
    std::vector<ActionSpec> actions;
};
struct ObjectSpec {
    std::uint16_t classId = kBoxClass;
    std::int16_t window = 0, id = 0;
    std::uint32_t style = 0;
    std::int16_t cursor = 0;
    std::uint16_t visible = 1;
    std::int16_t z = 0;
    std::uint16_t transparent = 0;
    QVCRect rect;
    testsupport::RegionMaskRecord mask;
    std::vector<HandlerSpec> handlers;
    std::vector<std::uint8_t> tail; // the class's own record, after the display object's
    bool tailOnly = false;          // a class whose record is its own alone
    std::vector<testsupport::HandlerRecord> handlerRecords; // written as they stand, after handlers
};

std::vector<testsupport::HandlerRecord> HandlerRecords(const std::vector<HandlerSpec>& handlers);
void WriteHandlers(testsupport::RecordWriter& w, const std::vector<HandlerSpec>& handlers);
// Gives the object an "on_click" handler with one media action of the tag (it plays clip<tag> until stopped)
// and answers that loaded action; null when the handler does not load.
QVCAction* GiveClipOnClick(QVCBaseObject& player, std::int16_t tag);
void WriteObject(testsupport::RecordWriter& w, const ObjectSpec& object);
// Display class names that later fixture titles name too (lower case, with their ids in the file).
std::vector<std::pair<std::string, std::uint16_t>>& ExtraClassNames();
// The name tables of the fixture titles (class headers as currently switched).
void FillNameTables(testsupport::TitleFileDescription& title);
std::vector<std::uint8_t> PanelRecord(std::uint16_t captureFlag, std::int16_t panelId,
                                      const std::vector<ObjectSpec>& objects,
                                      const std::vector<HandlerSpec>& handlers = {});

class TestPage;

// The application object's part that the engine asks for.
class TestProduct : public QVCProductServices {
public:
    ~TestProduct() override;
    // Mode m shows index i as i + 10 m.
    plat::MemoryHandle GetHighlightTable(u32 mode) override;
    QVCPage* GetCurrentPage() override { return m_Current; }
    i32 GetOpenPageCount() override { return static_cast<i32>(m_Open.size()); }
    QVCPage* GetOpenPage(i32 index) override;
    QVCEventHandlerList* GetProductHandlers() override { return &m_ProductHandlers; }
    QVCEventHandlerList* GetTemplateHandlers(i32 templateId) override;
    const QVCPanelDefinition* FindPanelDefinition(i32 templateId, i32 panelId, u16 report) override;
    u32 GetTransparentIndex() override { return 255; }
    QVCTitleData* GetTitleData() override { return m_Data; }
    i32 BeginBusy() override { return ++m_Busy; }
    i32 EndBusy() override { return m_Busy > 0 ? --m_Busy : 0; }
    void SetCursorByName(const QVCString& name) override { m_Cursor = name.GetBuffer(); }
    void ReleaseMouseCapture() override;
    QVCActionScheduler* GetScheduler() override { return m_Scheduler; }
    plat::WindowHandle GetMainWindow() override { return m_Main; }
    QVCProductExtension* GetProductExtension() override { return m_Context; }

    QVCPage* m_Current = nullptr;
    std::vector<QVCPage*> m_Open;
    QVCEventHandlerList m_ProductHandlers;
    QVCEventHandlerList m_TemplateHandlers;             // template 1
    std::vector<QVCPanelDefinition> m_PanelDefinitions; // all of template 1
    QVCTitleData* m_Data = nullptr;
    i32 m_Busy = 0;
    std::string m_Cursor;
    QVCActionScheduler* m_Scheduler = nullptr;
    plat::WindowHandle m_Main = plat::kNoWindow;
    QVCProductExtension* m_Context = nullptr; // not owned
    plat::MemoryHandle m_Tables[5] = {};
};

// A page with a child window of the main window; mouse messages go to the panel under the point.
class TestPage : public QVCPage {
public:
    TestPage(QVCPageDefinition* definition, const QVCRect& screenRect);
    ~TestPage() override;
    plat::WindowHandle GetWindow() override { return m_Window; }
    QVCRect GetRect() override { return m_ScreenRect; }
    QVCSlate* CreateSlate() override;
    i16 ReleaseSlate(QVCSlate* slate) override;
    void SetCapturePanel(QVCPanelObject* panel) override;
    void ReleaseCapturePanel() override;
    i16 CloseChildPages(u32 force) override;
    i16 OnButtonUp(const QVCPoint* point) override;
    i16 Prepare() override { return 1; }
    i16 DrawPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before) override;
    i32 GetCaptionHeight() override { return m_Caption; }
    std::uintptr_t GetDC() override { return Drawing().GetWindowDC(m_Window); }
    i16 ReleaseDC(std::uintptr_t dc) override { return Drawing().ReleaseWindowDC(m_Window, dc); }

    QVCPanelObject* PanelAt(const QVCPoint& p);
    QVCPageDefinition* Definition() { return m_Definition; }
    plat::WindowHandle m_Window = plat::kNoWindow;
    QVCRect m_ScreenRect;
    int m_ChildPagesToClose = 0; // how many open pages CloseChildPages takes away
    bool m_NoSlates = false;     // the page gives no slates, so that its panels paint nothing
    i32 m_Caption = 0;           // the caption's height above the panels
};

// The world of one test.
class EngineFixture {
public:
    EngineFixture();
    ~EngineFixture();

    // Writes the title with the given objects (object i at index i) and loads it.
    bool LoadTitle(const std::vector<std::vector<std::uint8_t>>& objects);
    // A page whose definition uses template 1, at the screen rectangle, made current and open.
    TestPage* OpenPage(const QVCRect& screenRect);
    // Loads the panel stored at the object index onto the page and prepares it.
    QVCPanelObject* AddPanel(TestPage* page, std::uint32_t objectIndex, const char* type = "display");
    // Handles every waiting message.
    void Pump();
    // Queues headless input, then pumps.
    void Input(const std::string& script);

    plat::HeadlessBackend m_Backend;
    testsupport::TempDrive m_Drive{'T'};
    QVCScriptedPresenter m_Presenter;
    // How many reports shown so far hold the text.
    int Shown(const char* fragment) const;
    QVCTitleData m_Data;
    TestProduct m_Product;
    std::vector<std::unique_ptr<TestPage>> m_Pages;
    std::vector<std::string> m_Strings = {"Hand", "Arrow", "Pointer"};
};

// A 200x150 panel on an opened page of a title made of the object records, whose objects load into it.
class RecordPanel {
public:
    bool Open(const std::vector<std::vector<std::uint8_t>>& objects) {
        if (!m_World.LoadTitle(objects)) return false;
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 150));
        m_Panel.SetPage(m_Page);
        m_Panel.SetRect(QVCRect(0, 0, 200, 150));
        return true;
    }
    // The record at the index loaded as an object of T in the panel; null when it does not load.
    template <class T>
    T* Load(i32 index, std::uint16_t classId = kBoxClass) {
        auto* object = new T;
        QVCClassName cls;
        cls.m_Id = classId;
        if (object->Load(m_World.m_Data.SeekObject(index), &m_Panel, cls) != 1) {
            delete object;
            return nullptr;
        }
        m_Panel.GetObjects().Insert(object);
        return object;
    }

    EngineFixture m_World;
    TestPage* m_Page = nullptr;
    QVCDisplayPanel m_Panel;
};

// A slate of the tests' drawing service: the screen area of a window, with a shift of logical coordinates.
struct TestSlate {
    plat::WindowHandle window = plat::kNoWindow;
    QVCPoint shift; // logical p is at client p - shift
    bool offscreen = false;
    QVCRect area;
    std::vector<u8> pixels; // off-screen pixels of area
};

// The tests' pictures: a name and 8-bit pixels (bottom-up when the height is positive).
struct TestPicture {
    std::string m_Path;
    std::vector<u8> m_Bits;
    i32 m_Width = 0;
    i32 m_Height = 0;
};

class TestDrawing : public QVCDrawingServices {
public:
    void ClearDib(QVCDibHandle* dib) override;
    u16 IsDibLoaded(const QVCDibHandle* dib) override;
    u16 GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) override;
    void DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32 flag) override;
    void MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) override;
    QVCSlate* CreateOffscreen(const QVCRect& area, u16 opaque) override;
    void DeleteOffscreen(QVCSlate* slate) override;
    i16 CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) override;
    i16 FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) override;
    // Off-screen slates only, as the tints of hotspots need.
    i16 TintArea(QVCSlate* slate, const QVCRect& area, const u16* table) override;
    // The map of mode m shows index i as i + m.
    plat::MemoryHandle MakePaletteMap(u16 mode, u32 colour) override;
    std::uintptr_t GetWindowDC(plat::WindowHandle window) override {
        return static_cast<std::uintptr_t>(plat::GetDC(window));
    }
    i16 ReleaseWindowDC(plat::WindowHandle window, std::uintptr_t dc) override {
        return plat::ReleaseDC(window, static_cast<plat::DcHandle>(dc)) ? 1 : 0;
    }

    // A picture the drawing keeps: a bitmap handle whose bits point at its record.
    QVCDibHandle MakePicture(const std::string& path, i32 width, i32 height, std::vector<u8> bits);
    static TestPicture* PictureOf(const QVCDibHandle* dib);

    std::vector<std::string> m_Pictures; // paths that decode
    std::vector<std::string> m_Decoded;  // paths asked for
    std::deque<TestPicture> m_Kept;
    int m_Offscreens = 0;
};

TestDrawing& Drawer();

} // namespace enginetest
