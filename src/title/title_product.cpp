/*
 * Holds what the title's screens share, from start-up to shutdown. Init makes the tables,
 * catalogues and tour deck, ReadData fills them from the stream in a fixed order, and the
 * destructor frees them; a member that could not be made stays null and is tested for before use.
 * Finished link and page actions and page closes come back through the subscriptions to
 * OnPostNotify, which records the open pages in the history, while m_LinkCleanup marks a followed
 * link still on its way. Stories share one title-data stream, opened on demand and closed by
 * ReleaseStoryStream.
 */
#include "title/title_product.h"

#include "components/component_host.h"
#include "components/map_settings.h"
#include "components/mapping_data.h"
#include "components/style_table.h"
#include "engine/base_object.h"
#include "engine/button.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "graphics/display_host.h"
#include "foundation/module.h"
#include "script/sprite_pool.h"
#include "text/style_sheet.h"
#include "title/index_entry.h"
#include "title/index_table.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/object_catalog.h"
#include "title/registered_names.h"
#include "title/small_actions.h"
#include "title/style_sheet_list.h"
#include "title/tour.h"
#include "title/tour_record.h"
#include "title/transition_kinds.h"

#include <new>

namespace {

const char kSource[] = "title.cpp";

// Indexes into m_Subscriptions. They start at 1, so element 0 of the five stays null and
// UnsubscribeTitleEvents passes over it.
enum Subscription { kLinkFinish = 1, kChangePageFinish, kOpenPageFinish, kCloseEvent };

// Sets the flags of a named action: 1 blocks it, 0 lifts the block.
void BlockAction(const char* lowerName, u16 blocked) {
    ActionNamed(lowerName).SetFlags(blocked);
}

// The key is a string table id, looked up in the section that string 704 names. The value starts
// as dflt, so a read that writes nothing still answers the default.
u32 ReadOption(u32 keyStringId, u32 dflt) {
    QVCString section;
    section.LoadString(704);
    u32 value = dflt;
    GetProgramSettings().ReadIntById(keyStringId, &value, section, dflt);
    return value;
}

// The shared pool of idler sprites, whose record may close the title's part: without it the pool stays
// empty; a record that cannot be read is said, and the pool stays empty.
void ReadSpritePool(QVCStream& stream) {
    QVCSpriteList& pool = SpritePool();
    pool.Clear();
    // The end of the stream is tested before Load, so that data without a sprite record is not
    // reported as a bad one.
    if (stream.HadShortRead() || stream.AtEnd() || pool.Load(stream)) return;
    // Load may have added sprites before it failed; half a pool is not kept.
    pool.Clear();
    QVCString path;
    if (const QVCProduct* app = GetApplication()) app->GetProductDataFilePath(&path);
    ReportError(LoadMessageText(1003, path), 0x170, kSource, __LINE__, __DATE__, __TIME__);
}

QVCTitle* CreateTitleProduct() {
    return new (std::nothrow) TitleProduct;
}

} // namespace

TitleProduct::TitleProduct() : m_CurrentStory(StoryRefParse(QVCString("010101a"))) {
    RegisterTransitionName(QVCString("None"), 0, 0);
    RegisterTransitionName(QVCString("TimebarUp"), 0, 7);
    RegisterTransitionName(QVCString("TimebarDown"), 0, 25);
    RegisterTransitionName(QVCString("Opening"), 0, 10);
    // A callback rather than a stream pointer, because ReleaseStoryStream deletes the stream and
    // the next call opens another.
    m_NewsReview.SetStreamSource([this] { return GetTitleDataStream(); });
}

TitleProduct::~TitleProduct() {
    delete m_StyleSheets;
    // Cleared before the table is deleted, so that edit boxes are not left with a dangling
    // pointer, and only if it is still this title's table, so that one set by someone else stays.
    if (GetEditStyleTable() == m_StyleTable) SetEditStyleTable(nullptr);
    delete m_StyleTable;
    delete m_Xref;
    delete m_Index;
    delete m_Tour;
    // The deck points at the tour catalogue deleted above, but its destructor touches only its own
    // index array.
    delete m_TourDeck;
    // The search was made over the mapping data, so it goes before it.
    delete m_Search;
    delete m_IndexTable;
    delete m_MappingData;
    TransitionList::Instance().Clear();
    DeletePendingLinkTarget();
    UnsubscribeTitleEvents();
    delete m_TitleData;
    SpritePool().Clear();
}

// Goes on after a failure, so that as much as possible is made; the answer is true only if
// everything was.
bool TitleProduct::Init() {
    bool ok = true;
    m_StyleSheets = new (std::nothrow) StyleSheetList;
    m_StyleTable = new (std::nothrow) QVCStyleTable;
    if (m_StyleSheets == nullptr || m_StyleTable == nullptr) ok = false;
    SetEditStyleTable(m_StyleTable); // where edit boxes find their character styles
    // Makes a catalogue around a prototype record. Where either allocation fails the prototype is
    // deleted here, since no catalogue exists to take it, and the answer is null.
    auto makeCatalog = [&ok](CatalogRecord* prototype, const char* name) -> ObjectCatalog* {
        ObjectCatalog* catalog = prototype ? new (std::nothrow) ObjectCatalog(prototype, name) : nullptr;
        if (catalog == nullptr) {
            delete prototype;
            ok = false;
        }
        return catalog;
    };
    m_Xref = makeCatalog(new (std::nothrow) PageAddress, "XREF");
    m_Index = makeCatalog(new (std::nothrow) IndexEntry, "Index");
    m_Tour = makeCatalog(new (std::nothrow) TourRecord, "Tour");
    // Made after the catalogue, whose count its constructor asks for. While the catalogue has no
    // entries the deck stays empty; TourSpot::Open fills it later.
    m_TourDeck = new (std::nothrow) ShuffleDeck(m_Tour);
    if (m_TourDeck == nullptr) ok = false;
    // The mapping data, then its column set.
    m_MappingData = new (std::nothrow) QVCMappingData(GetModuleDirectory());
    if (m_MappingData != nullptr) m_IndexTable = new (std::nothrow) IndexTable;
    // The index table is made only when the mapping data exists, so the null test on the left also
    // guards the call on the right.
    if (m_IndexTable == nullptr || !m_MappingData->AddColumnSet(m_IndexTable)) ok = false;
    ApplyOptions();
    return ok;
}

void TitleProduct::ApplyOptions() {
    // Settings 2, 3 and 4 become palette levels 1, 2 and 3. The default 0, like 1 or anything
    // above 4, leaves the palette alone.
    const u32 brightness = ReadOption(701, 0);
    if (brightness >= 2 && brightness <= 4) {
        DoNotAuthor palette(ActionNamed("DoNotAuthor"));
        palette.SetPaletteLevel(static_cast<i32>(brightness) - 1);
        // Before the scheduler runs, the palette is set at once.
        if (!palette.Start()) palette.Execute();
    }
    // Both sound options default to 1, so only a stored 0 blocks its action.
    if (ReadOption(702, 1) == 0) BlockAction("trplaywavech", 1);
    if (ReadOption(703, 1) == 0) BlockAction("anplaywavech", 1);
}

// Reads the parts in the order they lie in the stream, so no read here can be moved. The answer
// depends on the styles and transitions alone.
bool TitleProduct::ReadData(QVCStream& stream) {
    // Taken before the first read: OpenTitleDataStream opens later streams at this position.
    m_TitleDataPosition = stream.Tell();
    // Data read again replaces what the last read left, so that nothing is there twice: the sheets go
    // first, so that the style command keeps none of them.
    if (m_StyleSheets) m_StyleSheets->Clear();
    SubscribeTitleEvents();
    if (m_StyleTable) {
        m_StyleTable->GetCharStyles().RemoveAll();
        m_StyleTable->GetParaStyles().RemoveAll();
    }
    const u16 styles = m_StyleTable ? m_StyleTable->Read(stream) : 0;
    // The kinds must be sorted before the list is read, because each entry finds its transition by
    // kind number.
    TransitionKindsReset();
    TransitionList::Instance().Clear();
    // A failure is kept for the end instead of returned at once, so that the parts after the
    // transitions are still read.
    const u16 transitions = TransitionListRead(TransitionList::Instance(), stream);
    if (m_StyleSheets) m_StyleSheets->Read(stream);
    ReadI16(stream, m_NewsBar.m_PanelId);
    ReadI16(stream, m_NewsBar.m_ObjectId);
    ReadI16(stream, m_NothingToPrint);
    ReadI16(stream, m_NothingToCopy);
    m_NewsReview.Read(stream);
    // The order of this list is the order of the catalogues in the data.
    for (ObjectCatalog* catalog : {m_Xref, m_Index, m_Tour})
        if (catalog != nullptr) catalog->Read(stream);
    if (m_MappingData != nullptr) m_MappingData->Read(stream);
    // On a second read the old search is dropped, so that the new one starts from the mapping data
    // just read.
    delete m_Search;
    m_Search = m_MappingData != nullptr ? new (std::nothrow) QVCMapSearch(m_MappingData, 0) : nullptr;
    SearchSettings::ResetQuery(m_Search);
    // This word is not used, but must be read past to reach the sprite record.
    u16 ignored = 0;
    ReadU16BE(stream, ignored);
    ReadSpritePool(stream);
    if (!transitions) return false;
    return styles != 0;
}

void TitleProduct::UnsubscribeTitleEvents() {
    // Each pointer is nulled once used, so a second call does nothing; both the destructor and
    // SubscribeTitleEvents rely on that.
    for (QVCSubscription*& s : m_Subscriptions) {
        if (s != nullptr) Unsubscribe(s);
        s = nullptr;
    }
}

void TitleProduct::SubscribeTitleEvents() {
    UnsubscribeTitleEvents();
    m_Subscriptions[kLinkFinish] = SubscribeToActionFinish(this, ActionNamed("link"), 0, nullptr);
    m_Subscriptions[kChangePageFinish] = SubscribeToActionFinish(this, ActionNamed("changepage"), 0, nullptr);
    m_Subscriptions[kOpenPageFinish] = SubscribeToActionFinish(this, ActionNamed("openpage"), 0, nullptr);
    m_Subscriptions[kCloseEvent] = SubscribeToEvent(this, OnCloseEvent(), 0, nullptr);
    // The markup style command starts from the news screen's sheet: none until the sheets are read.
    SetStyleSheetForStyleCommand(m_StyleSheets != nullptr ? m_StyleSheets->FindStyleSheet(QVCString("newsscrn"))
                                                          : nullptr);
}

void TitleProduct::OnPreNotify(QVCSubscription* /*subscription*/, void* /*sender*/) {
    // The start of the "EnableBack" that a followed link queues.
    BlockAction("anplaywavech", ReadOption(703, 1) == 0 ? 1 : 0);
    // From here until a page arrives, page closes count as part of the link.
    m_LinkCleanup = 1;
    m_AutoPlaySuppressed = 0;
}

void TitleProduct::OnPostNotify(QVCSubscription* subscription, void* sender) {
    if (subscription == nullptr) return;
    // Only a link that went somewhere queues the "EnableBack" that lifts these again.
    if (subscription == m_Subscriptions[kLinkFinish] && sender != nullptr &&
        static_cast<LinkAction*>(static_cast<QVCAction*>(sender))->HasFollowed()) {
        BlockAction("anplaywavech", 1);
        m_AutoPlaySuppressed = 1;
    }
    // While Back is disabled neither the cleanup nor the recording happens, and m_LinkCleanup
    // stays set for a later notification.
    if (BackDisableCount() != 0) return;
    // A finished link stops here as well: its place is recorded when its page action finishes.
    if (subscription != m_Subscriptions[kChangePageFinish] && subscription != m_Subscriptions[kOpenPageFinish] &&
        subscription != m_Subscriptions[kCloseEvent])
        return;
    // The pages a followed link leaves close before its arrival: that is neither a place to record nor
    // the end of its target, which the arriving pages still read.
    if (m_LinkCleanup && subscription == m_Subscriptions[kCloseEvent]) return;
    if (m_LinkCleanup) {
        DeletePendingLinkTarget();
        m_LinkCleanup = 0;
    }
    RecordPlace();
}

// Counts first, then fills. The count ignores closingWithOwnerOnly, so the arrays can be longer
// than the answer: with four pages open, one of them a template, and all false, three elements are
// made, and if two of those pages pass BlocksOwner the answer is 2. The arrays are the caller's
// even when the answer is 0.
i32 TitleProduct::CollectOpenPages(bool all, bool closingWithOwnerOnly, u32** ids, QVCString** names) {
    *ids = nullptr;
    *names = nullptr;
    QVCProduct* app = GetApplication();
    if (app == nullptr) return 0;
    QVCPageList& pages = app->GetPageList();
    i32 n = 0;
    for (QVCListNode* node = pages.GetHeadNode(); node != nullptr; node = node->m_Next)
        if (all || !QVCPageList::ItemOf(node)->GetTemplateFlag()) ++n;
    if (n == 0) return 0;
    *ids = new (std::nothrow) u32[n];
    *names = new (std::nothrow) QVCString[n];
    // Either array may have been made without the other; delete[] on null does nothing, so both
    // are released alike.
    if (*ids == nullptr || *names == nullptr) {
        delete[] *ids;
        delete[] *names;
        *ids = nullptr;
        *names = nullptr;
        return -1;
    }
    i32 filled = 0;
    for (QVCListNode* node = pages.GetHeadNode(); node != nullptr && filled < n; node = node->m_Next) {
        QVCPage* page = QVCPageList::ItemOf(node);
        if (!all && page->GetTemplateFlag()) continue;
        if (closingWithOwnerOnly && !page->BlocksOwner()) continue;
        (*ids)[filled] = static_cast<u32>(page->GetId());
        (*names)[filled] = "None";
        ++filled;
    }
    return filled;
}

// Answers a pointer to the title's own m_CurrentAddress, which the next call overwrites, so the
// caller must not delete it or keep it. No matching page is not an error: the address is then set
// with a count of 0.
PageAddress* TitleProduct::MakeCurrentPageAddress(bool all) {
    m_CurrentAddress.Clear();
    u32* ids = nullptr;
    QVCString* names = nullptr;
    // The address counts the pages it holds: those that close with their owner and stay in place.
    const i32 count = CollectOpenPages(all, true, &ids, &names);
    if (count < 0) {
        ReportMessageId(1002);
        return nullptr;
    }
    m_CurrentAddress.Set(count, ids, names, nullptr, nullptr);
    return &m_CurrentAddress;
}

void TitleProduct::RecordPlace() {
    QVCProduct* app = GetApplication();
    if (app == nullptr || m_Xref == nullptr) return;
    QVCPage* current = app->GetCurrentPage();
    // With a template page current there is no place to go back to, so nothing is recorded.
    if (current != nullptr && current->GetTemplateFlag()) return;
    u32* ids = nullptr;
    QVCString* names = nullptr;
    const i32 n = CollectOpenPages(false, false, &ids, &names);
    // Covers no pages and failed memory alike; in both cases the pointers are null or deletable.
    if (n <= 0) {
        delete[] ids;
        delete[] names;
        return;
    }
    StoryRef story;
    bool haveStory = false;
    // The last page in list order decides the story: with three pages open, ids[2] is looked up.
    if (CatalogRecord* entry = CatalogFind(m_Xref, ids[n - 1])) {
        if (const StoryRef* s = static_cast<PageAddress*>(entry)->GetStory()) {
            // Copied out because s points into the entry, which is deleted below.
            story = *s;
            haveStory = true;
        }
        delete entry;
    }
    PageAddress address;
    address.Set(n, ids, names, haveStory ? &story : nullptr, &m_NewsReview);
    m_History.Push(address);
}

QVCStream* TitleProduct::GetTitleDataStream() {
    // A failed open leaves the member null, so the next call tries again.
    if (m_TitleData == nullptr) m_TitleData = OpenTitleDataStream();
    return m_TitleData;
}

QVCStream* TitleProduct::OpenTitleDataStream() {
    return OpenTitleSubStream(m_TitleDataPosition);
}

// Changes the story only. The stream is not moved, so the caller gets it where the last reader
// left it and must seek before reading.
QVCStream* TitleProduct::SetCurrentStory(const StoryRef& story) {
    m_CurrentStory = story;
    return GetTitleDataStream();
}

void TitleProduct::ReleaseStoryStream(const StoryRef& story) {
    // A late release for a story already replaced is ignored, as the stream now serves the new
    // one.
    if (!StoryRefEquals(story, m_CurrentStory)) return;
    delete m_TitleData;
    m_TitleData = nullptr;
}

// Connects the panel's objects to the slots with their ids and answers 1 only when twelve objects
// matched; eleven give 0, though those eleven are connected. An empty panel is remembered, and the
// slots stay as they were.
u16 TitleProduct::BindNavButtons(QVCPanelObject* panel) {
    if (panel == nullptr) return 0;
    QVCDisplayList& objects = panel->GetObjects();
    if (objects.IsEmpty()) {
        m_NavPanel = panel;
        return 0;
    }
    i32 matched = 0;
    for (QVCListNode* n = objects.GetHeadNode(); n != nullptr && matched < kNavButtons; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        for (i32 i = 0; i < kNavButtons; ++i) {
            // An object goes to the first slot with its id and to no other.
            if (static_cast<u32>(object->GetHwnd()) != m_NavButtons[i].m_Id) continue;
            SetNavButton(i, object);
            ++matched;
            break;
        }
    }
    m_NavPanel = panel;
    return matched == kNavButtons ? 1 : 0;
}

u16 TitleProduct::UnbindNavButtons(QVCPanelObject* panel) {
    // Only the panel bound last may clear the slots, so closing an older panel does not disconnect
    // the newer one's buttons.
    if (panel == nullptr || panel != m_NavPanel) return 0;
    for (NavButtonSlot& slot : m_NavButtons) slot.m_Button = nullptr;
    return 1;
}

// A null object, or one that is not a button, empties the slot.
void TitleProduct::SetNavButton(i32 slot, QVCDisplayObject* object) {
    if (slot < 0 || slot >= kNavButtons) return;
    // Only buttons are enabled and disabled.
    auto* button = dynamic_cast<QVCButton*>(object);
    m_NavButtons[slot].m_Button = button;
    if (button == nullptr) return;
    // The slot keeps its enabled state apart from the button, so a state set while no button was
    // bound reaches the next one.
    if (m_NavButtons[slot].m_Enabled) button->Enable(0);
    else button->Disable(0);
}

QVCMapSettings* TitleProduct::GetMapSettings() const {
    return m_MappingData != nullptr ? m_MappingData->GetSettings() : nullptr;
}

QVCColour TitleProduct::GetPaletteColour(i16 index) const {
    // Without the leading colons the method would call itself without end.
    return ::GetPaletteColour(index);
}

TitleProduct* GetTitleProduct() {
    QVCProduct* app = GetApplication();
    // The cast is unchecked: it relies on the title having come from the factory that
    // RegisterTitle sets.
    return app != nullptr ? static_cast<TitleProduct*>(app->GetTitle()) : nullptr;
}

void ReadTitleTableString(QVCStream& s, QVCString& out) {
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(s, out);
    } else {
        // Skips the index, so that the record's next field is read from its own place.
        i16 unused = 0;
        ReadI16(s, unused);
    }
}

void RegisterTitle() {
    LinkRegisteredNames();
    SetTitleFactory(&CreateTitleProduct);
}
