/*
 * Shows a list of news briefs, each a text column with or without a pair of link buttons, as the
 * items of a collage. NewsInBrief::Load builds the items from the stream. NewsInBriefData::Attach
 * finds that control on the collage's panel and borrows its list, so the control must be loaded
 * first and outlive the use of the list; the collage then draws, hits and selects items through
 * the hooks. NSBriefsGroupCollage waits for links to finish, restyles the old and the new target
 * item and selects the new one.
 */
#include "title/news_briefs.h"

#include "components/collage.h"
#include "engine/action.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "title/link_action.h"
#include "title/ns_text_column.h"
#include "title/story_column.h"
#include "title/title_buttons.h"

#include <climits>
#include <new>
#include <vector>

namespace {

constexpr const char* kSource = "Nsbrief";

const QVCDisplayClassRegistration g_NewsInBrief("NewsInBrief", ToAnyFunction(&NewsInBrief::Create),
                                                &NewsInBrief::ClassName());
const QVCDisplayClassRegistration g_BriefsGroup("NSBriefsGroupCollage", ToAnyFunction(&NSBriefsGroupCollage::Create),
                                                nullptr);
const QVCDataManagerRegistration g_BriefsData("NewsInBriefData", ToAnyFunction(&NewsInBriefData::Create));

void ReportNoMemory(int line) { ReportErrorId(1063, 0x170, kSource, line, __DATE__, __TIME__); }

void ReportTemporary(const char* what, int line) {
    ReportError(FormatById1(1068, QVCErrorArg(what)), 0x170, kSource, line, __DATE__, __TIME__);
}

QVCClassName ClassNamed(const char* name) { return QVCClassName(DisplayClassRegistry().FindId(QVCString(name))); }

// An empty rectangle is left out rather than merged: 0,0,0,0 with 10,20,50,40 gives the second,
// not 0,0,50,40.
QVCRect Union(const QVCRect& a, const QVCRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return QVCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

// The part of the slot that the part's rectangle covers; empty when they do not meet.
QVCRect ClipOf(const QVCRect& slot, const QVCRect& part) {
    QVCRect clip(slot);
    clip.Intersect(part);
    return clip;
}

void Offset(QVCDisplayObject* object, QVCPoint d) {
    if (object == nullptr) return;
    QVCRect r = object->GetRect();
    r.Offset(d);
    object->SetRect(r);
}

// The height above the baseline and the natural width of the text's last line; 0 and 0 without lines.
void LastLine(const QVCText& text, i32* ascent, i32* width) {
    QVCParagraph* paragraph = text.m_Last;
    QVCTextLine* line = paragraph != nullptr ? paragraph->m_LastLine : nullptr;
    // Without a line the outputs are not written, so the zeros have to come from the caller, as in
    // MakeButtons.
    if (line == nullptr) return;
    i32 below = 0;
    paragraph->LineSpace(line, ascent, &below);
    *width = line->m_Width;
}

// The column's style sheet, whether or not the column keeps its source text.
void SetStyleName(QVCDisplayObject* column, const QVCString& style) {
    if (auto* text = dynamic_cast<NSTextColumn*>(column))
        text->SetStyleSheetName(style);
    else
        column->SetStringProperty(StoryColumn::kPropStyleSheet, &style);
}

bool Hits(QVCDisplayObject* object, QVCPoint point) { return object != nullptr && object->HitTest(&point) != 0; }

// The cast is unchecked: the hooks that call this are installed only by NewsInBriefData's
// constructor, so the manager is expected to be one. Null when the index is out of range.
NewsBriefItem* ItemOf(const QVCItemRef& ref) {
    return static_cast<NewsInBriefData*>(ref.m_DataManager)->GetItem(ref.m_Index);
}

u16 DrawBrief(const QVCItemRef& ref, const QVCRect& rect, QVCSlate* slate, u16, u16) {
    if (NewsBriefItem* item = ItemOf(ref)) item->Draw(slate, rect);
    return 1;
}

// Moves the item into its slot first, so its column and buttons have the coordinates the point is
// tested against. The point is kept because the cursor and selection hooks get none.
u16 HitBrief(const QVCItemRef& ref, const QVCRect& rect, QVCPoint point) {
    if (NewsBriefItem* item = ItemOf(ref)) item->MoveTo(rect.TopLeft());
    static_cast<NewsInBriefData*>(ref.m_DataManager)->m_LastPoint = point;
    return 1;
}

void BriefCursor(const QVCItemRef& ref) {
    if (NewsBriefItem* item = ItemOf(ref)) item->OnMouseMove(static_cast<NewsInBriefData*>(ref.m_DataManager)->m_LastPoint);
}

// Only a mouse release clicks into the item; the selections made by Attach, Open and OnPostNotify
// carry kSelectByProgram and must not set off a link.
i32 SelectBrief(const QVCItemRef& ref, i32 reason, i32) {
    if (reason == kSelectByRelease)
        if (NewsBriefItem* item = ItemOf(ref)) item->OnClick(static_cast<NewsInBriefData*>(ref.m_DataManager)->m_LastPoint);
    return ref.m_Index;
}

u16 DoubleClickBrief(const QVCItemRef& ref, u32) { return ItemOf(ref) != nullptr ? 1 : 0; }

i32 BriefEnd(QVCDataManager* manager, i32 index) {
    const NewsBriefItem* item = static_cast<NewsInBriefData*>(manager)->GetItem(index);
    return item != nullptr ? item->GetEnd() : -1;
}

} // namespace

void RegisterNewsBriefs() {}

// ---- NewsBriefItem

NewsBriefItem::~NewsBriefItem() {
    // The hot button is shared by all items of the owner, so it is let go here, before the members
    // free the buttons.
    if (m_Owner != nullptr && (m_Owner->m_HotButton == m_LeftButton.get() || m_Owner->m_HotButton == m_RightButton.get()))
        m_Owner->m_HotButton = nullptr;
}

// False means the link could not be read. A failed allocation is reported but answers true: the
// record has been read past, and the cleared bit makes MakeButton start that button disabled.
bool NewsBriefItem::ReadLink(QVCStream& stream, u16 bit, std::unique_ptr<LinkTarget>* out) {
    LinkTarget read;
    if (!read.Read(stream)) return false;
    out->reset(new (std::nothrow) LinkTarget(read));
    if (*out == nullptr) {
        ReportNoMemory(__LINE__);
        m_LinkFlags &= static_cast<u16>(~bit);
    }
    return true;
}

u16 NewsBriefItem::Read(QVCStream& stream, QVCPanelObject* owner) {
    ReadI16(stream, m_Id);
    ReadU16BE(stream, m_LinkFlags);
    const u16 flags = m_LinkFlags;
    if ((flags & kLeftLink) && !ReadLink(stream, kLeftLink, &m_LeftLink)) return 0;
    if ((flags & kRightLink) && !ReadLink(stream, kRightLink, &m_RightLink)) return 0;
    ReadU16BE(stream, m_End);
    ReadColumnRect(stream, m_Rect);
    i16 classId = 0;
    // Read only to keep the stream in step; the column is created as nstextcolumn whatever the
    // value.
    ReadI16(stream, classId);
    if (stream.HadShortRead()) return 0;

    const QVCClassName columnClass = ClassNamed("nstextcolumn");
    m_Column.reset(columnClass.CreateObject<QVCDisplayObject>());
    if (m_Column == nullptr) return 0;
    if (!m_Column->Load(&stream, owner, columnClass) || stream.HadShortRead()) return 0;
    return PrepareText() && MakeButtons() ? 1 : 0;
}

// A style "Brief" becomes "BriefH" while the pending link's object id is this item's id, so the
// name has to be asked for again when the pending target changes, as Restyle does.
QVCString NewsBriefItem::GetStyleName() const {
    QVCString name(m_Owner->GetItemStyleName());
    const LinkTarget* pending = PendingLinkTarget();
    if (pending != nullptr && pending->m_ObjectId == m_Id) name += "H";
    return name;
}

u16 NewsBriefItem::PrepareText() {
    // Rectangle, style and cursor go in before Prepare, and m_Rect is taken from the column after
    // it, replacing the rectangle read from the stream.
    m_Column->SetRect(ClampColumnRect(m_Owner->GetRect()));
    SetStyleName(m_Column.get(), GetStyleName());
    const QVCString cursor = m_Owner->GetCursorName();
    m_Column->SetStringProperty(kPropCursor, &cursor);
    m_Column->Prepare();
    const LinkTarget* pending = PendingLinkTarget();
    if (pending != nullptr && pending->GetParameterCount() > 0 && pending->m_ObjectId == m_Id) {
        if (QVCSetLinksFn setLinks = TextColumnLinks().m_NSTextColumn) {
            // A null-ended list of pointers to the pending target's own strings; two parameters
            // give three entries. The list itself is gone after this block.
            std::vector<const void*> anchors;
            for (i32 i = 0; i < pending->GetParameterCount(); ++i) anchors.push_back(&pending->GetParameter(i));
            anchors.push_back(nullptr);
            setLinks(m_Column.get(), 1, anchors.data(), 0, 0, INT_MAX, INT_MAX);
        }
    }
    m_Rect = m_Column->GetRect();
    return 1;
}

std::unique_ptr<QuarnRollButton> NewsBriefItem::MakeButton(const QVCRect& rect, bool right, const LinkTarget* link) {
    std::unique_ptr<QuarnRollButton> button(new (std::nothrow) QuarnRollButton);
    if (button == nullptr) {
        ReportNoMemory(__LINE__);
        return nullptr;
    }
    const char* side = right ? "r" : "l";
    // The right button's up state gives "@nbplrup", the left one's "@nbpllup".
    auto picture = [side](const char* state) { return QVCString("@nbpl") += (QVCString(side) += state); };
    const u16 startDisabled = (m_LinkFlags & (right ? kRightLink : kLeftLink)) ? 0 : 1;
    if (!button->Init(m_Owner->GetOwnerPanel(), ClassNamed("quarnrollbutton"), rect, picture("up"), picture("dn"),
                      picture("ro"), picture("ds"), 1, startDisabled, 1)) {
        ReportTemporary("Unable to load link button", __LINE__);
        return nullptr;
    }
    button->SetBoolProperty(kPropTransparent, 1);
    if (link == nullptr) return button;
    // The handler: "on_click" with one Link action to a copy of the link.
    auto* handler = new (std::nothrow) QVCEventHandler;
    QVCActionList* actions = handler != nullptr ? handler->ResetActions() : nullptr;
    auto* action = actions != nullptr ? new (std::nothrow) LinkAction(ActionNamed("link")) : nullptr;
    // One test covers a failure at any of the three steps, since each null passes on to the next.
    // The button has not been given the handler yet, so it is deleted here.
    if (action == nullptr) {
        delete handler;
        ReportNoMemory(__LINE__);
        return nullptr;
    }
    action->m_Target.Copy(*link);
    actions->AddTail(action);
    handler->m_Event = QVCEventName(EventRegistry().FindId(QVCString("on_click")));
    button->AddEventHandler(handler);
    return button;
}

// With no link flags there are no buttons; with one or two, both are made, side by side at the
// right edge, their bottoms at first one ascent below the text.
u16 NewsBriefItem::MakeButtons() {
    if (m_LinkFlags == 0) return 1;
    i32 ascent = 0, width = 0;
    if (auto* column = dynamic_cast<NSTextColumn*>(m_Column.get())) LastLine(column->GetText(), &ascent, &width);
    const i32 a = static_cast<i16>(ascent), w = static_cast<i16>(width);
    const QVCRect r(m_Rect.right - kButtonWidth, m_Rect.bottom + a - kButtonHeight, m_Rect.right,
                    m_Rect.bottom + a);
    m_RightButton = MakeButton(r, true, m_RightLink.get());
    if (m_RightButton == nullptr) return 0;
    m_LeftButton = MakeButton(QVCRect(r.left - kButtonWidth, r.top, r.left, r.bottom), false, m_LeftLink.get());
    if (m_LeftButton == nullptr) return 0;
    // A short last line leaves room for the buttons on it.
    if (m_Column->GetRect().left + w < m_LeftButton->GetRect().left) {
        // Moves the top edge to the text's bottom minus the ascent: with ascent 12 and a text
        // bottom of 100, the top goes from 112 - kButtonHeight to 88, whatever the height is.
        const QVCPoint up(0, -(2 * a - kButtonHeight));
        Offset(m_RightButton.get(), up);
        Offset(m_LeftButton.get(), up);
    }
    // The left button has the same top and bottom, so the right one alone gives the added height.
    m_Rect = Union(m_Rect, m_RightButton->GetRect());
    return 1;
}

void NewsBriefItem::Restyle() {
    SetStyleName(m_Column.get(), GetStyleName());
    if (auto* column = dynamic_cast<StoryColumn*>(m_Column.get())) column->Layout();
}

void NewsBriefItem::MoveTo(QVCPoint point) {
    // The offset is worked out before m_Rect moves and then applied to all parts, so they keep
    // their places relative to each other. From 10,100 to 10,40 it is 0,-60.
    const QVCPoint d(point.x - m_Rect.left, point.y - m_Rect.top);
    m_Rect.Offset(d);
    Offset(m_Column.get(), d);
    Offset(m_LeftButton.get(), d);
    Offset(m_RightButton.get(), d);
}

void NewsBriefItem::Draw(QVCSlate* slate, const QVCRect& slot) {
    // Moved first, because the clips below are cut from the parts' current rectangles. The column
    // is drawn before the buttons, which may lie on its last line.
    MoveTo(slot.TopLeft());
    for (QVCDisplayObject* part : {m_Column.get(), static_cast<QVCDisplayObject*>(m_LeftButton.get()),
                                   static_cast<QVCDisplayObject*>(m_RightButton.get())}) {
        if (part == nullptr) continue;
        const QVCRect clip = ClipOf(slot, part->GetRect());
        part->Draw(slate, &clip);
    }
}

void NewsBriefItem::OnMouseMove(QVCPoint point) {
    for (QuarnRollButton* button : {m_LeftButton.get(), m_RightButton.get()}) {
        if (!Hits(button, point)) continue;
        // The hot button may belong to another item of the same owner, so it is told that the
        // mouse has left before this one is entered.
        if (m_Owner->m_HotButton != nullptr && m_Owner->m_HotButton != button) m_Owner->m_HotButton->OnMouseLeave();
        button->OnMouseEnter();
        m_Owner->m_HotButton = button;
        Product().SetCursorByName(QVCString("Hand"));
        return;
    }
    if (m_Owner->m_HotButton != nullptr) m_Owner->m_HotButton->OnMouseLeave();
    m_Owner->m_HotButton = nullptr;
    m_Column->OnMouseMove(&point);
}

void NewsBriefItem::OnClick(QVCPoint point) {
    if (Hits(m_LeftButton.get(), point))
        m_LeftButton->OnClick(&point, 0);
    else if (Hits(m_RightButton.get(), point))
        m_RightButton->OnClick(&point, 0);
    else
        m_Column->OnClick(&point, 0);
}

// ---- NewsInBrief

QVCDisplayObject* NewsInBrief::Create() { return new (std::nothrow) NewsInBrief; }

QVCClassName& NewsInBrief::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

i16 NewsInBrief::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    // Set before the items are read: their buttons take the panel from here, and their text takes
    // the style name read next.
    m_OwnerPanel = owner;
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(*stream, m_ItemStyleName);
    } else {
        // Without title data the value is still read past, so that the count follows.
        i16 unused = 0;
        ReadI16(*stream, unused);
    }
    i16 count = 0;
    ReadI16(*stream, count);
    for (i32 i = 0; i < count && !stream->HadShortRead(); ++i) {
        auto* item = new (std::nothrow) NewsBriefItem(this);
        if (item == nullptr) {
            ReportNoMemory(__LINE__);
            return 0;
        }
        if (!item->Read(*stream, owner)) {
            delete item;
            return 0;
        }
        // The list takes an item only once it has been read whole; items added before a failure
        // stay in the list.
        m_Items.AddTail(item);
    }
    return stream->HadShortRead() ? 0 : 1;
}

NewsInBrief* FindNewsInBrief(QVCPanelObject* panel) {
    if (panel == nullptr) return nullptr;
    QVCDisplayList& objects = panel->GetObjects();
    for (QVCDisplayObject* o = objects.GetFirst(); o != nullptr; o = objects.GetNext(o))
        if (o->IsClass(NewsInBrief::ClassName()))
            if (auto* brief = dynamic_cast<NewsInBrief*>(o)) return brief;
    return nullptr;
}

// ---- NewsInBriefData

NewsInBriefData::NewsInBriefData() {
    SetItemHooks(DrawBrief, DoubleClickBrief, HitBrief, BriefCursor, SelectBrief);
    SetPositionHooks(BriefEnd, IndexAtPositionBySearch);
}

QVCDataManager* NewsInBriefData::Create() { return new (std::nothrow) NewsInBriefData; }

NewsBriefItem* NewsInBriefData::GetItem(i32 index) const {
    if (m_Items == nullptr || index < 0 || index >= m_Items->GetCount()) return nullptr;
    return m_Items->GetAt(index);
}

u16 NewsInBriefData::Attach(QVCCollage* collage) {
    NewsInBrief* brief = collage != nullptr ? FindNewsInBrief(collage->GetPanel()) : nullptr;
    if (brief == nullptr) {
        ReportTemporary("Missing NewsInBrief control", __LINE__);
        return 0;
    }
    m_Items = &brief->GetItems();
    SetCount(m_Items->GetCount());
    if (collage->GetArrangement() != nullptr) collage->GetArrangement()->SetUnitSize(16);
    collage->SelectItemAtTop(FindTargetItem(), kSelectByProgram);
    return 1;
}

i32 NewsInBriefData::FindTargetItem() const {
    const LinkTarget* pending = PendingLinkTarget();
    // An object id of -1 means no object and must not be compared with the items' ids.
    if (pending == nullptr || pending->m_ObjectId == -1 || m_Items == nullptr) return -1;
    i32 found = -1;
    // Runs to the end, so of items with the same id the last wins: ids 5, 7, 5 with target 5 give
    // 2.
    for (i32 i = 0; i < m_Items->GetCount(); ++i)
        if (m_Items->GetAt(i)->GetId() == pending->m_ObjectId) found = i;
    return found;
}

// ---- NSBriefsGroupCollage

QVCDisplayObject* NSBriefsGroupCollage::Create() { return new (std::nothrow) NSBriefsGroupCollage; }

NSBriefsGroupCollage::~NSBriefsGroupCollage() { Unsubscribe(m_LinkFinish); }

i16 NSBriefsGroupCollage::Prepare() {
    const i16 prepared = QVCGroupCollage::Prepare();
    // Subscribes once, however often Prepare runs; the destructor ends the subscription.
    if (prepared && m_LinkFinish == nullptr) m_LinkFinish = SubscribeToActionFinish(this, ActionNamed("link"), 0, nullptr);
    return prepared;
}

i16 NSBriefsGroupCollage::Open() {
    if (QVCCollage* collage = GetCollage()) collage->SelectItemAtTop(collage->GetSelection(), kSelectByProgram);
    return 1;
}

NewsInBriefData* NSBriefsGroupCollage::Data() const {
    QVCCollage* collage = GetCollage();
    return collage != nullptr ? dynamic_cast<NewsInBriefData*>(collage->GetDataManager()) : nullptr;
}

void NSBriefsGroupCollage::OnPostNotify(QVCSubscription*, void*) {
    QVCCollage* collage = GetCollage();
    NewsInBriefData* data = Data();
    if (collage == nullptr || data == nullptr) return;
    // A followed link has replaced the pending target, so the item selected before loses its "H"
    // unless it is the target again, and the new target gains it. With no target item the index is
    // -1, GetItem gives null and -1 is what gets selected.
    if (NewsBriefItem* before = data->GetItem(collage->GetSelection())) before->Restyle();
    const i32 target = data->FindTargetItem();
    if (NewsBriefItem* item = data->GetItem(target)) item->Restyle();
    collage->SelectItemAtTop(target, kSelectByProgram);
}
