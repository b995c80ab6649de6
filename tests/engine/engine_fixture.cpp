/*
 * Builds the small world the engine tests run in: test classes and actions, a product, pages with
 * real windows, and drawing into byte pixels. The fixture's constructor starts the desktop and
 * installs the services, LoadTitle writes and loads a title, and OpenPage and AddPanel then create
 * what Input and Pump drive with messages. Records refer to classes and actions by number, so the
 * registrations, the name tables and the records have to agree. Tests read the outcome from the
 * shared log, the maps filled by actions, or the pixels.
 */
#include "engine_fixture.h"

#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/saturating.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

namespace enginetest {

// One log for the whole process, created at first use. The fixture's constructor empties it, so a
// test reads its own entries in the order they happened.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Keyed by the action's tag. A later run of an action with the same tag replaces the entry, so
// tests that compare owners need different tags.
std::map<i16, u32>& OwnerKinds() {
    static std::map<i16, u32> kinds;
    return kinds;
}

std::map<i16, std::string>& ResolvedPaths() {
    static std::map<i16, std::string> paths;
    return paths;
}

// ---------------------------------------------------------------------------------------------------------
// Registered names

namespace {

// One object for each type, created at first use and not deleted. Registrations made during static
// initialisation keep its address, so it has to exist whatever the order of those statics and must
// not move.
template <class Name>
Name& Handle() {
    static Name* name = new Name;
    return *name;
}
// The empty tags make separate instances of EventHandle. The numbers given to ActionHandle and
// ClassHandle serve the same end.
struct ClickTag {};
struct OtherTag {};
template <class Tag>
QVCEventName& EventHandle() {
    static QVCEventName* name = new QVCEventName;
    return *name;
}
template <int N>
QVCActionName& ActionHandle() {
    static QVCActionName* name = new QVCActionName;
    return *name;
}
template <int N>
QVCClassName& ClassHandle() {
    static QVCClassName* name = new QVCClassName;
    return *name;
}

class FailingBox : public TestBox {
public:
    // Logs before it fails, so a test can tell a failed preparation from one that was not tried.
    i16 Prepare() override {
        Log().push_back("prepare fails " + std::to_string(m_ObjectId));
        return 0;
    }
};

class HotspotBox : public TestBox {
public:
    i16 OnClick(const QVCPoint* point, u16 flags) override {
        TestBox::OnClick(point, flags);
        // The namespace has to be spelled out: inside the class, OnClick means the member
        // function. The base logs the click first, so "click" stands in the log before any
        // "action" entry of its handlers.
        FireEvent(enginetest::OnClick(), 0);
        return 1;
    }
};

template <class T>
QVCDisplayObject* Make() {
    // Gives null when memory runs out and does not throw, so the caller sees a failed creation as
    // a null object.
    return new (std::nothrow) T;
}

// Logs "action <tag>" when it runs.
class LogAction : public QVCAction {
public:
    using QVCAction::QVCAction;
    // The tag is the whole record of this action. HandlerRecords writes the same 16 bits, and the
    // two have to stay alike.
    i16 Load(QVCStream* stream, QVCBaseObject* /*owner*/) override {
        ReadI16(*stream, m_Tag);
        return 1;
    }
    // Besides logging, it notes the kind of its owner and the path found for resource "X", both
    // under its tag, so tests can check that loading or copying gave it the right owner.
    i16 Execute() override {
        Log().push_back("action " + std::to_string(m_Tag));
        // Real actions resolve their paths and rewinds through the owner.
        OwnerKinds()[m_Tag] = m_Owner != nullptr ? m_Owner->GetObjectKind() : kNoOwner;
        QVCString path;
        ResolveResourcePath(path, "X", ".WAV", this);
        ResolvedPaths()[m_Tag] = path.GetBuffer();
        return 1;
    }
    i16 m_Tag = 0;
};

// Plays a resource named after its tag until the test finishes it.
class MediaAction : public LogAction {
public:
    using LogAction::LogAction;
    ~MediaAction() override {
        // The action holds its resource from the first successful Execute until it is destroyed,
        // and gives it back here.
        if (m_Resource) ReleaseResource(m_Resource);
    }
    // Logs through the base before asking for the resource, so the log shows the attempt even when
    // no resource can be had and 0 is returned. A second run uses the resource it already holds.
    i16 Execute() override {
        LogAction::Execute();
        if (m_Resource == nullptr) m_Resource = GetResource(TestResourceType(), ClipName(), 0, 0);
        if (m_Resource == nullptr) return 0;
        static_cast<TestResource*>(m_Resource)->m_Playing = 1;
        return 1;
    }
    // Runs on after Execute has returned, for as long as the resource plays and m_Done is not set.
    // A test ends it by stopping the resource.
    i16 IsRunning() override {
        return m_Executing || (m_Resource != nullptr && !m_Done && m_Resource->IsPlaying());
    }
    // Compares the action type alone; the resource type is ignored.
    i16 MatchesType(const QVCActionName& type, const QVCResourceTypeName&) override {
        return type.m_Id == m_Type.m_Id;
    }
    QVCString ClipName() const { return QVCString(("clip" + std::to_string(m_Tag)).c_str()); }
    QVCResource* m_Resource = nullptr;
};

class BackgroundAction : public MediaAction {
public:
    // The one difference from MediaAction. Everything else, including the clip and IsRunning, is
    // shared.
    explicit BackgroundAction(const QVCActionName& type) : MediaAction(type) { m_CompletesAtOnce = 0; }
};

template <class T>
QVCAction* CreateAction(const QVCActionName& type) {
    return new (std::nothrow) T(type);
}
// Copies the base fields and the tag but not the resource. The copy fetches its own when it runs,
// so two destructors do not release one resource between them.
template <class T>
QVCAction* CopyTestAction(const QVCAction* source) {
    auto* copy = new (std::nothrow) T(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->m_Tag = static_cast<const T*>(source)->m_Tag;
    return copy;
}
// Stands for an action type whose copy fails, so tests can see what becomes of a list that
// contains one.
QVCAction* CopyNothing(const QVCAction*) {
    return nullptr;
}

QVCResource* CreateTestResource() {
    return new (std::nothrow) TestResource;
}

// These registrations are made during static initialisation. Their names are the ones
// FillNameTables lists in lower case with numbers, and the handle given last is what the functions
// below return.
const QVCDisplayClassRegistration g_Box("TestBox", ToAnyFunction(&Make<TestBox>), &ClassHandle<1>());
const QVCDisplayClassRegistration g_Hotspot("TestHotspot", ToAnyFunction(&Make<HotspotBox>),
                                            &ClassHandle<2>());
const QVCDisplayClassRegistration g_Failing("TestFailing", ToAnyFunction(&Make<FailingBox>),
                                            &ClassHandle<3>());
// Blocked and bitmap objects are ordinary test boxes under other names, so any difference in how
// they are treated comes from the class name and not from the object.
const QVCDisplayClassRegistration g_Blocked("TestBlocked", ToAnyFunction(&Make<TestBox>), &ClassHandle<4>());
const QVCDisplayClassRegistration g_Bitmap("Bitmap", ToAnyFunction(&Make<TestBox>), &ClassHandle<5>());
const QVCDisplayClassRegistration g_Picture("TestPicture", ToAnyFunction(&Make<TestPictureBox>),
                                            &ClassHandle<6>());
const QVCActionRegistration g_Log("TestLog", ToAnyFunction(&CreateAction<LogAction>),
                                  ToAnyFunction(&CopyTestAction<LogAction>), nullptr, &ActionHandle<1>());
const QVCActionRegistration g_Media("TestMedia", ToAnyFunction(&CreateAction<MediaAction>),
                                    ToAnyFunction(&CopyTestAction<MediaAction>), nullptr, &ActionHandle<2>());
const QVCActionRegistration g_Background("TestBackground", ToAnyFunction(&CreateAction<BackgroundAction>),
                                         ToAnyFunction(&CopyTestAction<BackgroundAction>), nullptr,
                                         &ActionHandle<3>());
// Created as a LogAction, so it loads and runs normally; it is copying that gives null.
const QVCActionRegistration g_NoCopy("TestNoCopy", ToAnyFunction(&CreateAction<LogAction>),
                                     ToAnyFunction(&CopyNothing), nullptr, &ActionHandle<4>());
const QVCEventRegistration g_OnClick("on_click", &EventHandle<ClickTag>());
const QVCEventRegistration g_OnOther("on_other", &EventHandle<OtherTag>());
const QVCResourceTypeRegistration g_Resource("TestRes", ToAnyFunction(&CreateTestResource),
                                             &Handle<QVCResourceTypeName>());

// Knows three texts. Any other id returns false and leaves the output alone, which tells the
// caller that there is no text.
bool Messages(u32 id, QVCString& out) {
    static const std::map<u32, const char*> texts = {
        {1030, "Couldn't find Display Object %d "},
        {1125, "Attempt to create invalid resource '%s'"},
        {1126, "Attempt to create invalid action '%s'"},
    };
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    out = it->second;
    return true;
}

} // namespace

// The functions from here on hand out the registered handles as constant references. The tag or
// number has to be the one used in the matching registration above, or tests would compare against
// another name.
const QVCEventName& OnClick() {
    return EventHandle<ClickTag>();
}
const QVCEventName& OnOther() {
    return EventHandle<OtherTag>();
}
const QVCActionName& LogActionType() {
    return ActionHandle<1>();
}
const QVCActionName& MediaActionType() {
    return ActionHandle<2>();
}
const QVCActionName& BackgroundActionType() {
    return ActionHandle<3>();
}
const QVCResourceTypeName& TestResourceType() {
    return Handle<QVCResourceTypeName>();
}
const QVCClassName& BlockedClass() {
    return ClassHandle<4>();
}

// ---------------------------------------------------------------------------------------------------------
// Test objects

i16 TestBox::Draw(QVCSlate* slate, const QVCRect* area) {
    Log().push_back("draw " + std::to_string(m_ObjectId));
    // The object's id becomes the red value, and FillSolid writes red as the pixel. A pixel of 7
    // was therefore painted by object 7. The cast keeps eight bits, so id 300 would paint 44.
    return Drawing().FillSolid(slate, *area, QVCColour(static_cast<u8>(m_ObjectId), 0, 0));
}
i16 TestBox::OnMouseDown(const QVCPoint*) {
    Log().push_back("down " + std::to_string(m_ObjectId));
    return 1;
}
i16 TestBox::OnMouseEnter() {
    Log().push_back("enter " + std::to_string(m_ObjectId));
    return 1;
}
i16 TestBox::OnMouseLeave() {
    Log().push_back("leave " + std::to_string(m_ObjectId));
    return 1;
}
// Logs first and then returns the base class's result, so the usual click handling still happens.
i16 TestBox::OnClick(const QVCPoint* point, u16 flags) {
    Log().push_back("click " + std::to_string(m_ObjectId));
    return QVCDisplayObject::OnClick(point, flags);
}

TestPictureBox::~TestPictureBox() {
    // Pictures made by MakePicture carry no bitmap, so there is nothing to delete for them; other
    // handles own theirs.
    if (m_Dib.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(m_Dib.m_Bitmap);
}

// The path comes from the id: object 12 asks for T:\PICS\P12. Preparation succeeds only if the
// picture was found, so a test makes it fail by not listing that path in the drawer's pictures.
i16 TestPictureBox::Prepare() {
    LoadPicture(&m_Dib, QVCString(("T:\\PICS\\P" + std::to_string(m_ObjectId)).c_str()), 1);
    return Drawing().IsDibLoaded(&m_Dib);
}

i16 TestPictureBox::Draw(QVCSlate* slate, const QVCRect* area) {
    Log().push_back("draw " + std::to_string(m_ObjectId));
    return DrawBitmap(slate, area, &m_Dib, m_Transparent);
}

i16 TestResource::Stop(u32) {
    m_Playing = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Records

std::vector<testsupport::HandlerRecord> HandlerRecords(const std::vector<HandlerSpec>& handlers) {
    std::vector<testsupport::HandlerRecord> records;
    for (const HandlerSpec& h : handlers) {
        testsupport::HandlerRecord record{h.event, {}};
        // An action's record is its type and a block of bytes, here the 16-bit tag that LogAction
        // reads back.
        for (const ActionSpec& a : h.actions)
            record.m_Actions.push_back({a.type, testsupport::RecordWriter().I16(a.tag).Data()});
        records.push_back(record);
    }
    return records;
}

void WriteHandlers(testsupport::RecordWriter& w, const std::vector<HandlerSpec>& handlers) {
    testsupport::WriteHandlerList(w, HandlerRecords(handlers));
}

// Goes through a written record and the real loader, so the action gets its owner the way loaded
// ones do. It returns the first action of the first handler, or null if loading fails; the
// player's list keeps the action.
QVCAction* GiveClipOnClick(QVCBaseObject& player, std::int16_t tag) {
    testsupport::RecordWriter w;
    WriteHandlers(w, {{kOnClick, {{kMediaAction, tag}}}});
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    if (player.GetHandlers()->Load(&s, &player) != 1) return nullptr;
    return player.GetHandlers()->GetFirst()->m_Actions->GetFirst();
}

void WriteObject(testsupport::RecordWriter& w, const ObjectSpec& o) {
    // With tailOnly the given bytes are the whole record, which lets a test write objects that do
    // not have the usual layout. Otherwise the tail follows a normal record.
    if (o.tailOnly) {
        w.Bytes(o.tail.data(), o.tail.size());
        return;
    }
    testsupport::DisplayObjectRecord r;
    r.m_Window = o.window;
    r.m_Id = o.id;
    r.m_Style = o.style;
    r.m_Cursor = o.cursor;
    r.m_Visible = o.visible;
    r.m_Z = o.z;
    r.m_Transparent = o.transparent;
    r.m_Left = o.rect.left, r.m_Top = o.rect.top, r.m_Right = o.rect.right, r.m_Bottom = o.rect.bottom;
    r.m_Mask = o.mask;
    r.m_Handlers = HandlerRecords(o.handlers);
    // Ready-made handler records come after those built from the short form, so their order is
    // fixed when both are given.
    r.m_Handlers.insert(r.m_Handlers.end(), o.handlerRecords.begin(), o.handlerRecords.end());
    testsupport::WriteDisplayObject(w, r);
    w.Bytes(o.tail.data(), o.tail.size());
}

std::vector<std::uint8_t> PanelRecord(std::uint16_t captureFlag, std::int16_t panelId,
                                      const std::vector<ObjectSpec>& objects,
                                      const std::vector<HandlerSpec>& handlers) {
    // One setting decides the layout of the objects and of the panel around them. FillNameTables
    // puts the same setting into the title, so it must not change between writing the records and
    // loading them.
    const bool headers = ClassHeadersEnabled() != 0;
    testsupport::PanelRecord panel{captureFlag, panelId, {}, HandlerRecords(handlers), {}};
    for (const ObjectSpec& o : objects) {
        testsupport::RecordWriter w(headers);
        WriteObject(w, o);
        panel.m_Objects.emplace_back(o.classId, w.Data());
    }
    return testsupport::WritePanelRecord(panel, headers);
}

// ---------------------------------------------------------------------------------------------------------
// Product and pages

TestProduct::~TestProduct() {
    // Tables are made on first use, so the slots of modes that were not asked for are still null.
    for (plat::MemoryHandle table : m_Tables)
        if (table != nullptr) plat::GlobalFree(table);
}

// Serves modes 0 to 4 and gives null for the rest. The product keeps the table and returns the
// same handle each time, so callers must not free it.
plat::MemoryHandle TestProduct::GetHighlightTable(u32 mode) {
    if (mode >= 5) return nullptr;
    if (m_Tables[mode] == nullptr) {
        // The header is followed by 256 entries of two bytes, which is the 512.
        m_Tables[mode] = plat::GlobalAlloc(0, kPaletteMapHeader + 512);
        auto* entries =
            reinterpret_cast<u16*>(static_cast<u8*>(plat::GlobalLock(m_Tables[mode])) + kPaletteMapHeader);
        // Each mode shifts the colours by ten times its number and wraps at 256. In mode 2, entry
        // 250 holds (250 + 20) & 0xFF = 14, so a tinted pixel tells which mode was used.
        for (u32 i = 0; i < 256; ++i)
            entries[i] = static_cast<u16>((i + 10 * mode) & 0xFF);
        plat::GlobalUnlock(m_Tables[mode]);
    }
    return m_Tables[mode];
}

QVCPage* TestProduct::GetOpenPage(i32 index) {
    return index >= 0 && index < static_cast<i32>(m_Open.size()) ? m_Open[index] : nullptr;
}

// Template 1 is the one template of this product, and OpenPage gives that id to its pages.
QVCEventHandlerList* TestProduct::GetTemplateHandlers(i32 templateId) {
    return templateId == 1 ? &m_TemplateHandlers : nullptr;
}

// The result points into the product's own definitions and lasts as long as that entry stays in
// place. Unlike the real lookup, the last argument has no effect and nothing is reported.
const QVCPanelDefinition* TestProduct::FindPanelDefinition(i32 templateId, i32 panelId, u16) {
    if (templateId != 1) return nullptr;
    for (const QVCPanelDefinition& d : m_PanelDefinitions)
        if (d.m_PanelId == panelId) return &d;
    return nullptr;
}

// Capture is kept in two places, by the desktop for a window and by a page for a panel. Both are
// released, or PageProc would go on sending the mouse to the old panel.
void TestProduct::ReleaseMouseCapture() {
    plat::ReleaseCapture();
    for (QVCPage* page : m_Open)
        page->ReleaseCapturePanel();
}

namespace {

plat::LResult PageProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    // The page pointer is stored after the window has been created, so it is null for messages
    // sent during creation, and those take the default path.
    auto* page = reinterpret_cast<TestPage*>(plat::GetWindowLong(w, 0));
    if (page != nullptr &&
        (message == plat::WM_LBUTTONDOWN || message == plat::WM_LBUTTONUP || message == plat::WM_MOUSEMOVE)) {
        const QVCPoint p(plat::XFromLParam(lParam), plat::YFromLParam(lParam));
        // A panel with capture gets the mouse even when the point is outside it; otherwise it goes
        // to the topmost panel under the point. The point stays in page coordinates.
        QVCPanelObject* panel = page->GetCapturePanel() ? page->GetCapturePanel() : page->PanelAt(p);
        if (panel != nullptr) {
            if (message == plat::WM_LBUTTONDOWN)
                panel->OnLButtonDown(&p);
            else if (message == plat::WM_LBUTTONUP)
                panel->OnLButtonUp(&p);
            else
                panel->OnMouseMove(&p);
        }
        return 0;
    }
    return plat::DefWindowProc(w, message, wParam, lParam);
}

plat::LResult MainProc(plat::WindowHandle w, u32 message, plat::WParam wParam, plat::LParam lParam) {
    // A message that asks for waiting actions to run is used up here. This is how scheduled
    // actions get their turn while a test pumps messages.
    if (HandleRunActionsMessage(message, lParam)) return 0;
    return plat::DefWindowProc(w, message, wParam, lParam);
}

} // namespace

// Takes over the definition and deletes it in the destructor. The main window has to exist and the
// product services have to be installed, because the page becomes a child of that window.
TestPage::TestPage(QVCPageDefinition* definition, const QVCRect& screenRect) : m_ScreenRect(screenRect) {
    m_Definition = definition;
    m_Window = plat::CreateWindowEx(0, "EngineTestPage", "", plat::WS_CHILD | plat::WS_VISIBLE,
                                    screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height(),
                                    Product().GetMainWindow(), nullptr);
    // Needs the extra word that the fixture asks for when it registers the window class.
    plat::SetWindowLong(m_Window, 0, reinterpret_cast<plat::LParam>(this));
}

TestPage::~TestPage() {
    delete m_Definition;
    // Cleared so that the base destructor, which runs after this one, does not meet a deleted
    // definition. The window is checked next because destroying the main window would take this
    // child with it.
    m_Definition = nullptr;
    if (plat::IsWindow(m_Window)) plat::DestroyWindow(m_Window);
}

QVCSlate* TestPage::CreateSlate() {
    // Lets a test see what drawing does when no slate can be had.
    if (m_NoSlates) return nullptr;
    auto* slate = new (std::nothrow) TestSlate;
    if (slate) slate->window = m_Window;
    // The engine treats a slate as an opaque pointer. ReleaseSlate and TestDrawing cast it back to
    // TestSlate, so no other kind of slate may reach them.
    return reinterpret_cast<QVCSlate*>(slate);
}

i16 TestPage::ReleaseSlate(QVCSlate* slate) {
    delete reinterpret_cast<TestSlate*>(slate);
    return 1;
}

// The base notes the panel and the desktop sends the mouse to this window, also from outside it.
// ReleaseCapturePanel undoes the first part only; TestProduct::ReleaseMouseCapture does both.
void TestPage::SetCapturePanel(QVCPanelObject* panel) {
    QVCPage::SetCapturePanel(panel);
    plat::SetCapture(m_Window);
}

void TestPage::ReleaseCapturePanel() {
    QVCPage::ReleaseCapturePanel();
}

// Takes pages off the end of the open list, as many as the test asked for, but leaves at least
// one. The pages themselves are not deleted, because the fixture owns them.
i16 TestPage::CloseChildPages(u32) {
    auto& open = static_cast<TestProduct&>(Product()).m_Open;
    for (; m_ChildPagesToClose > 0 && open.size() > 1; --m_ChildPagesToClose)
        open.pop_back();
    return 1;
}

i16 TestPage::OnButtonUp(const QVCPoint* point) {
    Log().push_back("page up " + std::to_string(point->x) + "," + std::to_string(point->y));
    return 1;
}

i16 TestPage::DrawPanels(QVCSlate* slate, const QVCRect& area, const QVCPanelObject* before) {
    // Paints from head to tail and stops at the given panel, so the result is what lies behind it.
    // With null, the whole list is painted.
    for (QVCListNode* n = m_Definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        if (panel == before) break;
        QVCRect r = panel->GetRect();
        if (!r.Intersects(area)) continue;
        // The origin is moved so that 0, 0 is the panel's corner, the area is moved to match, and
        // the origin is put back after painting. Without that last step the next panel would be
        // drawn out of place.
        Drawing().MoveOrigin(slate, -r.left, -r.top);
        QVCRect inPanel = area;
        inPanel.Offset(-r.left, -r.top);
        panel->Paint(slate, &inPanel, 0);
        Drawing().MoveOrigin(slate, r.left, r.top);
    }
    return 1;
}

QVCPanelObject* TestPage::PanelAt(const QVCPoint& p) {
    // Searches from the tail, the reverse of the painting order, so where panels overlap the one
    // painted last gets the mouse.
    for (QVCListNode* n = m_Definition->m_Panels.GetTailNode(); n != nullptr; n = n->m_Prev)
        if (QVCPanelList::ItemOf(n)->ContainsPoint(p)) return QVCPanelList::ItemOf(n);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The fixture

EngineFixture::EngineFixture() {
    // The steps below depend on each other: messages go to the presenter first, then the desktop
    // starts, then window classes are registered, then the main window is created. The services
    // come last, when the product they point to is complete.
    Log().clear();
    SetLanguageFromCountry(1033, "");
    SetMessageTextSource(Messages);
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
    plat::DesktopConfig config;
    plat::StartDesktop(&m_Backend, config);
    plat::WindowClass main;
    main.name = "EngineTestMain";
    main.proc = MainProc;
    main.background = 0;
    plat::RegisterClass(main);
    plat::WindowClass page;
    page.name = "EngineTestPage";
    page.proc = PageProc;
    // Room for the page pointer that TestPage stores and PageProc reads.
    page.extraWords = 1;
    plat::RegisterClass(page);
    m_Product.m_Main = plat::CreateWindowEx(0, "EngineTestMain", "main", plat::WS_POPUP | plat::WS_VISIBLE, 0,
                                            0, 640, 480, plat::kNoWindow, nullptr);
    m_Product.m_Scheduler = new QVCActionScheduler;
    m_Product.m_Data = &m_Data;
    SetProductServices(&m_Product);
    SetDrawingServices(&Drawer());
    // Assigns a new state to the existing object, so pictures and counts of the last test are gone
    // while the pointer given to SetDrawingServices stays valid.
    Drawer() = TestDrawing();
}

// Takes things down from the inside out. Pages go first, while the desktop, the scheduler and the
// services their destructors may use still exist. Handlers and cached resources follow, then the
// services are withdrawn and the desktop stops.
EngineFixture::~EngineFixture() {
    m_Pages.clear();
    delete m_Product.m_Scheduler;
    m_Product.m_Scheduler = nullptr;
    m_Product.m_ProductHandlers.RemoveAll();
    m_Product.m_TemplateHandlers.RemoveAll();
    ResourceCache().RemoveAll();
    SetProductServices(nullptr);
    SetDrawingServices(nullptr);
    plat::StopDesktop();
    SetErrorPresenter(nullptr);
    SetMessageTextSource(nullptr);
}

int EngineFixture::Shown(const char* fragment) const {
    int n = 0;
    // Counts messages that contain the fragment, so a message with the fragment twice counts once.
    for (const auto& shown : m_Presenter.GetShown())
        if (std::strstr(shown.m_Message.GetBuffer(), fragment) != nullptr) ++n;
    return n;
}

// Names added here go into the class table of titles written afterwards, so they have to be added
// before LoadTitle. The list belongs to the process and is not emptied by the fixture.
std::vector<std::pair<std::string, std::uint16_t>>& ExtraClassNames() {
    static auto* names = new std::vector<std::pair<std::string, std::uint16_t>>;
    return *names;
}

// Pairs the registered names with the numbers used in the test records. A class or action missing
// here has no number by which a record could refer to it.
void FillNameTables(testsupport::TitleFileDescription& title) {
    title.m_ClassHeaders = ClassHeadersEnabled() != 0;
    title.m_NameTables[0] = {{"testbox", kBoxClass},         {"testhotspot", kHotspotClass},
                             {"testfailing", kFailingClass}, {"testblocked", kBlockedClass},
                             {"bitmap", kBitmapClass},       {"testpicture", kPictureClass}};
    for (const auto& extra : ExtraClassNames()) title.m_NameTables[0].push_back(extra);
    title.m_NameTables[1] = {{"testlog", kLogAction},
                             {"testmedia", kMediaAction},
                             {"testbackground", kBackgroundAction},
                             {"testnocopy", kNoCopyAction}};
    title.m_NameTables[3] = {{"display", 1}, {"text", 2}, {"transparent", 3}};
    title.m_NameTables[4] = {
        {"on_click", kOnClick}, {"on_open", kOnOpen}, {"on_close", kOnClose}, {"on_other", kOnOther}};
    title.m_NameTables[5] = {{"testres", 1}};
}

// Writes a title file with the given objects to the test drive and loads it through the real
// reader. An object's place in the list is the index that SeekObject and AddPanel take.
bool EngineFixture::LoadTitle(const std::vector<std::vector<std::uint8_t>>& objects) {
    testsupport::TitleFileDescription title;
    FillNameTables(title);
    title.m_Strings = m_Strings;
    for (const auto& o : objects)
        title.m_Objects.emplace_back(o);
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(title);
    m_Drive.Write("QUARN.PNG", std::string(bytes.begin(), bytes.end()));
    QVCTitleData::Loaders loaders;
    loaders.m_ProductName = "Quarn";
    return m_Data.Load(QVCString(m_Drive.Path("QUARN.PNG").c_str()), loaders);
}

TestPage* EngineFixture::OpenPage(const QVCRect& screenRect) {
    auto* definition = new QVCPageDefinition;
    definition->m_TemplateId = 1;
    // The page owns the definition and m_Pages owns the page. The product's open list and current
    // page are plain pointers to it.
    m_Pages.push_back(std::make_unique<TestPage>(definition, screenRect));
    TestPage* page = m_Pages.back().get();
    m_Product.m_Open.push_back(page);
    m_Product.m_Current = page;
    return page;
}

// Creates the panel by its type name and loads it from the object at the given index, which needs
// a loaded title. Until the panel is in the page's list it belongs to this function, so each
// failure deletes it and gives null.
QVCPanelObject* EngineFixture::AddPanel(TestPage* page, std::uint32_t objectIndex, const char* type) {
    QVCPanelTypeName panelType;
    panelType.m_Id = PanelTypeRegistry().FindId(QVCString(type));
    QVCPanelObject* panel = panelType.CreatePanel<QVCPanelObject>();
    QVCStream* stream = m_Data.SeekObject(static_cast<i32>(objectIndex));
    if (panel == nullptr || stream == nullptr) {
        delete panel;
        return nullptr;
    }
    if (!panel->Load(stream, page->Definition())) {
        delete panel;
        return nullptr;
    }
    // The panel gets its page and its place in the list before Prepare runs, so its objects can
    // reach both while they prepare.
    panel->SetPage(page);
    page->Definition()->m_Panels.AddTail(panel);
    panel->Prepare();
    return panel;
}

void EngineFixture::Pump() {
    plat::Message m;
    // Handles messages until none is waiting. The limit of 10000 ends the loop if handling
    // messages keeps posting new ones, so a test fails and does not hang.
    for (int guard = 0; guard < 10000 && plat::PeekMessage(&m, plat::kNoWindow, 0, 0, plat::PM_REMOVE);
         ++guard) {
        plat::TranslateMessage(&m);
        plat::DispatchMessage(&m);
    }
}

void EngineFixture::Input(const std::string& script) {
    std::string error;
    m_Backend.LoadScript(script, &error);
    // The input is handled before this returns, so a test can look at the log right after the
    // call.
    Pump();
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

TestDrawing& Drawer() {
    static TestDrawing* drawing = new TestDrawing;
    return *drawing;
}

void TestDrawing::ClearDib(QVCDibHandle* dib) {
    // Empties the handle only. The picture stays in m_Kept, where other handles may still point to
    // it.
    if (dib) dib->Clear();
}

QVCDibHandle TestDrawing::MakePicture(const std::string& path, i32 width, i32 height, std::vector<u8> bits) {
    // The handle points at the entry in m_Kept, so that container must not move its entries as it
    // grows. The picture lasts until the drawer is reset.
    m_Kept.push_back(TestPicture{path, std::move(bits), width, height});
    return QVCDibHandle(plat::kNoBitmap, &m_Kept.back());
}

TestPicture* TestDrawing::PictureOf(const QVCDibHandle* dib) {
    // Valid for handles made by MakePicture, whose bits pointer is really a pointer to the picture
    // record. An empty handle gives null.
    return dib ? static_cast<TestPicture*>(dib->m_Bits) : nullptr;
}

u16 TestDrawing::IsDibLoaded(const QVCDibHandle* dib) {
    return PictureOf(dib) != nullptr;
}

u16 TestDrawing::GetDibBits(const QVCDibHandle* dib, QVCDibBits* out) {
    const TestPicture* picture = PictureOf(dib);
    // Returns 0 and leaves the output untouched when there is no picture. On success the output
    // points into the kept picture and is no copy.
    if (picture == nullptr || out == nullptr) return 0;
    out->m_Bits = picture->m_Bits.data();
    out->m_Width = picture->m_Width;
    out->m_Height = picture->m_Height;
    return 1;
}

void TestDrawing::DecodePicture(QVCDibHandle* out, const QVCString& path, QVCRect*, u32) {
    // The handle is emptied first, so an unknown path leaves it unloaded. The path is noted before
    // the search, so m_Decoded also shows attempts that failed. A found picture has size 0 by 0
    // and no pixels: it counts as loaded, but has nothing to draw.
    ClearDib(out);
    m_Decoded.push_back(path.GetBuffer());
    for (const std::string& p : m_Pictures)
        if (CompareText(p.c_str(), path.GetBuffer()) == 0 && out) *out = MakePicture(p, 0, 0, {});
}

void TestDrawing::MoveOrigin(QVCSlate* slate, i32 dx, i32 dy) {
    auto* s = reinterpret_cast<TestSlate*>(slate);
    // The shift is the logical point that lies on the slate's first pixel. Moving by -30 for a
    // panel at x = 30 makes the shift -30, so logical 0 falls on pixel 0 - (-30) = 30.
    s->shift.x += dx;
    s->shift.y += dy;
}

QVCSlate* TestDrawing::CreateOffscreen(const QVCRect& area, u16) {
    // As the platform's bitmaps: no side longer than 32767 pixels.
    const i64 width = std::max<i64>(WidthOf(area), 0), height = std::max<i64>(HeightOf(area), 0);
    if (width > 32767 || height > 32767) return nullptr;
    auto* s = new TestSlate;
    s->offscreen = true;
    s->area = area;
    // The area's corner falls on pixel 0, 0, so callers keep using the coordinates of the area and
    // need no conversion.
    s->shift = QVCPoint(area.left, area.top);
    // The sides are 64-bit and at most 32767 here, so the product cannot overflow. An inverted
    // area has its sides set to 0 and gives a slate without pixels.
    s->pixels.assign(static_cast<std::size_t>(width * height), 0);
    // Counts creations and is not lowered by DeleteOffscreen, so a test can tell how many were
    // made.
    ++m_Offscreens;
    return reinterpret_cast<QVCSlate*>(s);
}

void TestDrawing::DeleteOffscreen(QVCSlate* slate) {
    delete reinterpret_cast<TestSlate*>(slate);
}

namespace {

// Fills (or copies from an off-screen slate) the logical rectangle, right and bottom excluded.
void Put(TestSlate* s, const QVCRect& area, u8 index, TestSlate* from) {
    plat::DrawTarget target;
    // A window without a draw target is skipped without an error; an off-screen slate does not
    // need one.
    if (!s->offscreen && !plat::GetDrawTarget(s->window, plat::DrawArea::Client, &target)) return;
    // Only the part that lands on the slate's pixels (or the screen's) is walked.
    const i64 left = s->offscreen ? s->shift.x : i64{s->shift.x} - target.origin.x;
    const i64 top = s->offscreen ? s->shift.y : i64{s->shift.y} - target.origin.y;
    const i64 width = s->offscreen ? s->area.Width() : target.screen->Width();
    const i64 height = s->offscreen ? s->area.Height() : target.screen->Height();
    // Cuts the area to the logical range that has pixels. With a window at screen x = 100 and no
    // shift, that range starts at -100, which is screen column 0. The 64-bit sums keep very large
    // areas from overflowing.
    const i32 x0 = static_cast<i32>(std::max<i64>(area.left, left)), y0 = static_cast<i32>(std::max<i64>(area.top, top));
    const i32 x1 = static_cast<i32>(std::min<i64>(area.right, left + width));
    const i32 y1 = static_cast<i32>(std::min<i64>(area.bottom, top + height));
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) {
            u8 value = index;
            if (from) {
                const i32 fx = x - from->shift.x, fy = y - from->shift.y;
                // Where the source slate has no pixel the target keeps its own, so copying a
                // larger area than was saved does not paint over the rest.
                if (fx < 0 || fy < 0 || fx >= from->area.Width() || fy >= from->area.Height()) continue;
                value = from->pixels[static_cast<std::size_t>(fy) * from->area.Width() + fx];
            }
            if (s->offscreen) {
                const i32 px = x - s->shift.x, py = y - s->shift.y;
                if (px < 0 || py < 0 || px >= s->area.Width() || py >= s->area.Height()) continue;
                s->pixels[static_cast<std::size_t>(py) * s->area.Width() + px] = value;
                continue;
            }
            // Turns the logical point into a screen position: subtract the shift, then add the
            // window's origin. The same two values move the dirty rectangle below.
            const i32 sx = target.origin.x + x - s->shift.x, sy = target.origin.y + y - s->shift.y;
            if (sx < 0 || sy < 0 || sx >= target.screen->Width() || sy >= target.screen->Height()) continue;
            target.screen->Row(sy)[sx] = value;
        }
    // Changed screen pixels have to be marked, or the desktop would not know to show them. The
    // marked part is the whole cut area, even if some source pixels were skipped.
    if (!s->offscreen && x0 < x1 && y0 < y1) {
        const i32 dx = target.origin.x - s->shift.x, dy = target.origin.y - s->shift.y;
        target.screen->MarkDirty({x0 + dx, y0 + dy, x1 + dx, y1 + dy});
    }
}

} // namespace

i16 TestDrawing::CopyArea(QVCSlate* from, QVCSlate* to, const QVCRect& area) {
    // The colour given here has no effect, as each pixel written takes its value from the source
    // slate.
    Put(reinterpret_cast<TestSlate*>(to), area, 0, reinterpret_cast<TestSlate*>(from));
    return 1;
}

i16 TestDrawing::TintArea(QVCSlate* slate, const QVCRect& area, const u16* table) {
    auto* s = reinterpret_cast<TestSlate*>(slate);
    // Works on off-screen slates only and returns 0 otherwise, so a caller has to tint its copy
    // before putting it on the screen.
    if (s == nullptr || !s->offscreen || table == nullptr) return 0;
    const i32 x0 = std::max(area.left, s->shift.x), y0 = std::max(area.top, s->shift.y);
    const i32 x1 = static_cast<i32>(std::min<i64>(area.right, i64{s->shift.x} + s->area.Width()));
    const i32 y1 = static_cast<i32>(std::min<i64>(area.bottom, i64{s->shift.y} + s->area.Height()));
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) {
            const i32 px = x - s->shift.x, py = y - s->shift.y;
            if (px < 0 || py < 0 || px >= s->area.Width() || py >= s->area.Height()) continue;
            u8& pixel = s->pixels[static_cast<std::size_t>(py) * s->area.Width() + px];
            // A pixel is eight bits, so it stays within a table of 256 entries. Each pixel is
            // visited once, so the table is applied once even though the result is written in
            // place.
            pixel = static_cast<u8>(table[pixel]);
        }
    return 1;
}

// Has the same layout as the product's highlight tables but moves colours by the mode itself: in
// mode 3, entry 254 holds 257 & 0xFF = 1. A new block is made at each call and no handle is kept
// here, so it passes to the caller.
plat::MemoryHandle TestDrawing::MakePaletteMap(u16 mode, u32) {
    const plat::MemoryHandle block = plat::GlobalAlloc(0, kPaletteMapHeader + 512);
    auto* bytes = static_cast<u8*>(plat::GlobalLock(block));
    if (bytes == nullptr) return nullptr;
    auto* entries = reinterpret_cast<u16*>(bytes + kPaletteMapHeader);
    for (u32 i = 0; i < 256; ++i)
        entries[i] = static_cast<u16>((i + mode) & 0xFF);
    plat::GlobalUnlock(block);
    return block;
}

i16 TestDrawing::FillSolid(QVCSlate* slate, const QVCRect& area, const QVCColour& colour) {
    if (slate == nullptr) return 0;
    // Pixels are single bytes, and the red value alone is stored. Colours that differ just in
    // green or blue look the same to a test.
    Put(reinterpret_cast<TestSlate*>(slate), area, colour.red, nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// The tests' picture animations

FakeAnimation* FakeAnimation::s_Last = nullptr;
// These settings are static, so a test can choose them before the engine creates the animation.
// The fixture's constructor does not reset them, so a test that changes one has to set it back.
i16 FakeAnimation::s_SetUpResult = 1;
i16 FakeAnimation::s_TriggerResult = 1;
int FakeAnimation::s_Frames = 0;
bool FakeAnimation::s_Stalled = false;

namespace {

QVCAction* CreateFake(const QVCActionName& type) {
    return new (std::nothrow) FakeAnimation(type);
}
QVCActionName& FakeType() {
    static auto* handle = new QVCActionName;
    return *handle;
}
// Registered without a copy function, unlike the test actions above, and without a number in the
// table that FillNameTables writes.
const QVCActionRegistration g_PlayPics("PlayPics", ToAnyFunction(&CreateFake), nullptr, nullptr, &FakeType());

} // namespace

} // namespace enginetest
