/*
 * Carries out one numbered command: printing or copying the text or picture of the open pages,
 * printer and browser setup, brightness, sound switches, and closing, remembering or returning to
 * a page. Load reads the command and, for some commands, a parameter; Execute then dispatches on
 * the command. The text commands gather columns with CollectTextColumns and walk their texts with
 * ForEachScreenText, while the picture commands use ComposeScreenImage; both routes pass over
 * pages whose template bars the mode. The action system reaches the create, copy and compare
 * functions through the static registration.
 */
#include "title/quarn_action.h"

#include "components/internet_actions.h"
#include "engine/change_page_action.h"
#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "script/arg.h"
#include "script/variable.h"
#include "shell/printing.h"
#include "text/char_string.h"
#include "text/markup.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "text/text_printer.h"
#include "title/link_action.h"
#include "title/news_briefs.h"
#include "title/ns_text_column.h"
#include "title/s_text_column.h"
#include "title/small_actions.h"
#include "title/style_sheet_list.h"
#include "title/title_product.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "Title\\QuarnAction";

// The template words that bar printing (1) and copying (2) a page's contents.
bool PageBars(QVCPage* page, u16 mode) {
    // A page without a template bars nothing, and neither does a mode other than these two; the
    // mode test also keeps the index mode - 1 to the two words meant here.
    const QVCTemplate* t = page != nullptr ? page->GetTemplate() : nullptr;
    if (t == nullptr || (mode != ScreenText::kPrinting && mode != ScreenText::kCopying)) return false;
    return t->m_TitleWords[mode - 1] != 0;
}

QVCString TableText(u32 id) {
    QVCString text;
    text.LoadString(id);
    return text;
}

// Decides whether Load reads four more bytes after the command, so this list must match the stored
// data: a command wrongly left out or added would make whatever is read next start at the wrong
// place.
bool TakesParameter(u16 command) {
    return command == QuarnAction::kBrightness || command == QuarnAction::kTransitionSounds ||
           command == QuarnAction::kNarrations || command == QuarnAction::kKeepSearchesOpen;
}

// The laid-out text of a story column and its four stored values: its column number, then what bars
// printing and copying it; null for an object of another class.
const QVCText* StoryText(const QVCDisplayObject* object, const u16** stored) {
    if (const auto* column = dynamic_cast<const NSTextColumn*>(object)) {
        *stored = column->GetStoredValues();
        return &column->GetText();
    }
    if (const auto* column = dynamic_cast<const STextColumn*>(object)) {
        *stored = column->GetStoredValues();
        return &column->GetText();
    }
    // stored is left as it was here, so callers must test the returned text before they use it.
    return nullptr;
}

// The column an object's texts stand in; false for an object that has none. A story column keeps its
// column number in its first stored value; a news-in-brief list stands in column 1. A news column made as a
// sidebar ("SBTextColumn") is of another display class and has none.
bool ColumnNumberOf(const QVCDisplayObject* object, i32* column) {
    const u16* stored = nullptr;
    // Must come before StoryText, whose cast alone would accept the sidebar column and give it a
    // number.
    if (dynamic_cast<const NSTextColumn*>(object) != nullptr &&
        object->GetClassName().m_Id != NSTextColumn::ClassName().m_Id)
        return false;
    if (StoryText(object, &stored) != nullptr) {
        *column = stored[0];
        return true;
    }
    if (dynamic_cast<const NewsInBrief*>(object) != nullptr) {
        *column = 1;
        return true;
    }
    return false;
}

// Every text of the list's objects that the mode allows, in list order. A story column's second and third
// stored values bar printing and copying.
template <class Visit>
void ForEachScreenText(const ColumnList& list, u16 mode, Visit visit) {
    // A brief without a column is passed over, since dynamic_cast of a null pointer gives null and
    // so no text.
    auto story = [mode, &visit](const QVCDisplayObject* object) {
        const u16* stored = nullptr;
        const QVCText* text = StoryText(object, &stored);
        if (text != nullptr && stored[mode] == 0) visit(text);
    };
    for (QVCDisplayObject* object : list) {
        if (auto* briefs = dynamic_cast<NewsInBrief*>(object)) {
            // Each brief lays its text out in a story column of its own.
            QVCTypedList<NewsBriefItem>& items = briefs->GetItems();
            for (QVCListNode* n = items.GetHeadNode(); n != nullptr; n = n->m_Next)
                story(QVCTypedList<NewsBriefItem>::ItemOf(n)->GetColumn());
        } else {
            story(object);
        }
    }
}

QVCAction* CreateQuarnAction(const QVCActionName& type) {
    return new (std::nothrow) QuarnAction(type);
}

// The source must be a QuarnAction, as the cast is unchecked. The base fields are copied
// separately because CopyFields handles only this class's own.
QVCAction* CopyQuarnAction(const QVCAction* source) {
    auto* copy = new (std::nothrow) QuarnAction(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->CopyFields(*static_cast<const QuarnAction*>(source));
    return copy;
}

i16 SameQuarnAction(const QVCAction* a, const QVCAction* b) {
    return static_cast<const QuarnAction*>(a)->SameAs(*static_cast<const QuarnAction*>(b)) ? 1 : 0;
}

// Made on first use, so it exists when the registration below asks for it during static
// initialisation, and not deleted, so it is still there while other statics are destroyed.
QVCActionName& Handle() {
    static auto* handle = new QVCActionName;
    return *handle;
}

const QVCActionRegistration g_QuarnAction("QuarnAction", ToAnyFunction(&CreateQuarnAction),
                                          ToAnyFunction(&CopyQuarnAction), ToAnyFunction(&SameQuarnAction),
                                          &Handle());

} // namespace

// The body is empty on purpose of linking: a call to it from elsewhere makes the linker take this
// object file out of a static library, and g_QuarnAction's registration comes with it.
void RegisterQuarnAction() {}

// Keeps the list sorted by column number, with equal columns in order of arrival: inserting a 2
// into 1, 2, 2, 3 puts it after the second 2. Objects without a column number are refused with 0.
// The list holds plain pointers and does not own the objects.
u16 ColumnListInsert(ColumnList& list, QVCDisplayObject* object) {
    i32 column = 0;
    if (object == nullptr || !ColumnNumberOf(object, &column)) return 0;
    auto at = list.begin();
    for (i32 other = 0; at != list.end() && ColumnNumberOf(*at, &other) && other <= column;) ++at;
    list.insert(at, object);
    return 1;
}

// Walks back from the list's tail, the page ComposeScreenImage paints last and so on top, to the
// first page that does not bar the mode, and takes the columns of that page alone. The result is
// the size of the whole list, including anything the caller had put in it before.
i32 CollectTextColumns(ColumnList& list, u16 mode) {
    QVCProduct* app = GetApplication();
    if (app == nullptr) return static_cast<i32>(list.size());
    for (QVCListNode* n = app->GetPageList().GetTailNode(); n != nullptr; n = n->m_Prev) {
        QVCPage* page = QVCPageList::ItemOf(n);
        if (PageBars(page, mode)) continue;
        if (QVCPageDefinition* definition = page->GetPageDefinition()) {
            for (QVCListNode* p = definition->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next) {
                QVCDisplayList& objects = QVCPanelList::ItemOf(p)->GetObjects();
                for (QVCListNode* o = objects.GetHeadNode(); o != nullptr; o = o->m_Next)
                    ColumnListInsert(list, QVCDisplayList::ItemOf(o));
            }
        }
        // Ends the search even when the page had no definition or no text columns; pages further
        // down are not tried.
        break;
    }
    return static_cast<i32>(list.size());
}

// Paints the pages that allow the mode in list order, so later pages cover earlier ones, into a
// picture the size of the first page. The first page sets the size and origin even when it is
// barred itself. Any failure gives an empty handle, which Execute recognises by its bitmap.
QVCDibHandle ComposeScreenImage(u16 mode) {
    QVCProduct* app = GetApplication();
    QVCPage* first = app != nullptr ? app->GetFirstPage() : nullptr;
    if (first == nullptr) return QVCDibHandle();
    QVCSize extent;
    first->GetExtent(&extent);
    // The picture is of the screen: a page larger than it gives the part the screen can hold.
    extent.cx = std::min(extent.cx, plat::GetSystemMetrics(plat::SM_CXSCREEN));
    extent.cy = std::min(extent.cy, plat::GetSystemMetrics(plat::SM_CYSCREEN));
    if (extent.cx <= 0 || extent.cy <= 0) return QVCDibHandle();
    auto* slate = new (std::nothrow) QVCOffscreenSlate(extent.cx, extent.cy);
    if (slate == nullptr) return QVCDibHandle();
    QVCDibHandle bitmap;
    if (slate->IsValid()) {
        const QVCRect origin = first->GetRect();
        for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCPage* page = QVCPageList::ItemOf(n);
            if (PageBars(page, mode)) continue;
            const QVCRect at = page->GetRect();
            // With the first page at (100, 50) and another at (140, 80), dx is 40 and dy is 30.
            // The origin is moved by (-40, -30) for that page's painting and then back, or the
            // shifts would add up from page to page.
            const i32 dx = at.left - origin.left, dy = at.top - origin.top;
            slate->OffsetOrigin(-dx, -dy);
            page->Paint(slate, 0);
            slate->OffsetOrigin(dx, dy);
        }
        bitmap = slate->GetBitmap();
        slate->Attach(bitmap.m_Bitmap, bitmap.m_Bits, bitmap.m_TopDown);
    }
    delete slate;
    return bitmap;
}

// A reference that resolves to no variable is passed over silently.
void SetScriptFlag(i32 reference, u16 value) {
    QVCArg name;
    name.m_Name = reference;
    if (QVCVariable* variable = name.ResolveName()) variable->SetLogicalAt(value, QVCVariable::Subscripts());
}

// The stream holds a 16-bit command, followed by a 32-bit parameter only for the commands
// TakesParameter names. The owner is kept as a plain pointer, and ClosePage later starts from it,
// so it has to outlive the action's use.
i16 QuarnAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    if (stream == nullptr) return 0;
    m_Owner = owner;
    ReadU16BE(*stream, m_Command);
    if (stream->HadShortRead()) return 0;
    if (m_Command == kPrintText || m_Command == kCopyText) {
        const bool printing = m_Command == kPrintText;
        ColumnList columns;
        // Only the count matters here: finding 0 columns sets the script flag to 1, finding 3 sets
        // it to 0. The flag reflects the pages open at load time, and PrintText and CopyText
        // collect afresh when they run.
        const i32 found = CollectTextColumns(columns, printing ? ScreenText::kPrinting : ScreenText::kCopying);
        if (const TitleProduct* title = GetTitleProduct())
            SetScriptFlag(printing ? title->GetNothingToPrintVariable() : title->GetNothingToCopyVariable(),
                          found == 0 ? 1 : 0);
    }
    if (TakesParameter(m_Command)) ReadU32BE(*stream, m_Parameter);
    return stream->HadShortRead() ? 0 : 1;
}

void QuarnAction::CopyFields(const QuarnAction& other) {
    m_Owner = other.m_Owner;
    m_Command = other.m_Command;
    m_Parameter = other.m_Parameter;
}

// The owner is left out, so equal commands loaded for different owners compare as the same.
bool QuarnAction::SameAs(const QuarnAction& other) const {
    return m_Type.m_Id == other.m_Type.m_Id && m_ResourceType.m_Id == other.m_ResourceType.m_Id &&
           m_Command == other.m_Command &&
           m_Parameter == other.m_Parameter;
}

void QuarnAction::SetOption(u32 keyStringId, i32 value) const {
    GetProgramSettings().WriteIntById(keyStringId, value, TableText(704), 0);
}

void QuarnAction::PrintText() const {
    ColumnList columns;
    // Tested before the printer is made, so that no print job is begun for an empty list.
    if (CollectTextColumns(columns, ScreenText::kPrinting) == 0) return;
    // Both strings are declared before the printer and therefore destroyed after it, so the
    // buffers it was given stay valid for its whole life.
    const QVCString title = TableText(1200);
    const QVCString copyright = TableText(6000);
    QVCTextPrinter printer(title.GetBuffer(), 3);
    printer.SetHeader(title.GetBuffer());
    printer.SetFooter(copyright.GetBuffer());
    ForEachScreenText(columns, ScreenText::kPrinting, [&printer](const QVCText* text) {
        printer.Print(text);
        printer.NewParagraph(0);
    });
}

// Builds one text out of string 1200, the texts that may be copied and string 6000, in that order,
// and puts it on the clipboard. Each part is written out as markup and parsed into the result, so
// that separate texts end up in one.
void QuarnAction::CopyText() const {
    ColumnList columns;
    if (CollectTextColumns(columns, ScreenText::kCopying) == 0) return;
    const TitleProduct* title = GetTitleProduct();
    const StyleSheetList* sheets = title != nullptr ? title->GetStyleSheets() : nullptr;
    // Set before any markup is written or parsed below; without a title product or a sheet of that
    // name, null is set instead.
    SetStyleSheetForStyleCommand(sheets != nullptr ? sheets->FindStyleSheet(QVCString("newsscrn")) : nullptr);

    QVCText result;
    {
        // The inner scope destroys the builder before the result goes to the clipboard, so nothing
        // is still writing to it by then.
        QVCMarkupBuilder builder(&result);
        auto append = [&builder](const QVCText& text) {
            QVCCharString markup;
            text.Write(markup, QVCText::kMarkup, 0x200);
            builder.Parse(markup.Text());
            builder.NewParagraph(0);
        };
        QVCText work;
        auto block = [&](const QVCString& line) {
            {
                QVCSgmlBuilder sgml(&work);
                QVCCharString tagged;
                tagged.Assign("<copyright>", 0);
                tagged.Append(line.GetBuffer());
                tagged.Append("</copyright>");
                sgml.Parse(tagged.Text());
                sgml.NewParagraph(0);
            }
            append(work);
            work.Clear();
        };
        block(TableText(1200));
        ForEachScreenText(columns, ScreenText::kCopying, [&append](const QVCText* text) { append(*text); });
        block(TableText(6000));
    }
    result.CopyToClipboard(nullptr, nullptr, 1, 1, 0);
}

// Goes from the owner to its panel and on to the page; a missing link means nothing is closed. The
// kind test has to come before the cast, which is unchecked.
void QuarnAction::ClosePage() const {
    if (m_Owner == nullptr || m_Owner->GetObjectKind() != kKindDisplay) return;
    QVCPanelObject* panel = static_cast<QVCDisplayObject*>(m_Owner)->GetPanel();
    QVCPage* page = panel != nullptr ? panel->GetPage() : nullptr;
    if (page == nullptr) return;
    const u32 id = static_cast<u32>(page->GetId());
    QVCClosePageAction close(ActionNamed("closepage"));
    if (close.SetTarget(&id)) close.Start();
}

// Returns 1 for every command, even when nothing was printed, copied or changed, so the result
// does not tell whether the command had an effect.
i16 QuarnAction::Execute() {
    TitleProduct* title = GetTitleProduct();
    switch (m_Command) {
    case kPrintText:
        PrintText();
        break;
    case kPrintPicture: {
        // The bitmap is missing when there is no page, the size is empty or memory runs out;
        // printing is then skipped.
        const QVCDibHandle image = ComposeScreenImage(ScreenText::kPrinting);
        if (image.m_Bitmap != plat::kNoBitmap) PrintScreenArea(image, 1, nullptr);
        break;
    }
    case kCopyText:
        CopyText();
        break;
    case kCopyPicture: {
        const QVCDibHandle image = ComposeScreenImage(ScreenText::kCopying);
        if (image.m_Bitmap != plat::kNoBitmap) CopyScreenAreaToClipboard(image, 1);
        break;
    }
    case kPrinterSetup:
        PrinterSetup();
        break;
    case kBrightness:
        // Parameters 1 to 4 stand for palette levels 0 to 3: a 3 sets level 2, but 3 is what gets
        // stored. The option is written only if the palette action starts, and other values are
        // ignored.
        if (m_Parameter >= 1 && m_Parameter <= 4) {
            DoNotAuthor palette(ActionNamed("DoNotAuthor"));
            palette.SetPaletteLevel(static_cast<i32>(m_Parameter) - 1);
            if (palette.Start()) SetOption(701, static_cast<i32>(m_Parameter));
        }
        break;
    case kTransitionSounds:
    case kNarrations:
        // The flag is the inverse of the parameter: 0 passes true and stores 0, while 1 or any
        // other value passes false and stores 1.
        ActionNamed(m_Command == kTransitionSounds ? "trplaywavech" : "anplaywavech").SetFlags(m_Parameter == 0);
        SetOption(m_Command == kTransitionSounds ? 702 : 703, m_Parameter != 0);
        break;
    case kBrowserSetup:
        ResetBrowserSetup(nullptr);
        break;
    case kClosePage:
        ClosePage();
        break;
    case kReturnToPage: {
        // Uses the id that kRememberPage left in the title product, where all actions share it.
        // Without a title product the id becomes 0xFFFFFFFF, and the page changes only if
        // SetTarget accepts it.
        const u32 id = static_cast<u32>(title != nullptr ? title->m_RememberedPage : -1);
        QVCChangePageAction change(ActionNamed("changepage"));
        if (change.SetTarget(&id, 0)) change.Start();
        break;
    }
    case kRememberPage: {
        QVCProduct* app = GetApplication();
        QVCPage* first = app != nullptr ? app->GetFirstPage() : nullptr;
        if (title != nullptr && first != nullptr) title->m_RememberedPage = first->GetId();
        break;
    }
    case kKeepSearchesOpen:
        // Stored as 0 or 1, so a parameter of 7 is saved as 1.
        SetOption(705, m_Parameter != 0);
        break;
    default:
        // Load accepts any command number, so an unknown one is first noticed here, when the
        // action runs.
        ReportError(FormatById1(1068, QVCErrorArg("Invalid Quarn Action")), 0x170, kSource, __LINE__, __DATE__,
                    __TIME__);
        break;
    }
    return 1;
}
