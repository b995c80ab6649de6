/*
 * Loads one page's stored record into a definition, and separately looks up readable page names by
 * index. LoadById finds the record's stream and ReadRecord takes the fields, panels and handlers
 * from it in stored order, so its reads cannot be rearranged. The definition owns its listed
 * panels and its pending action. The name table is shared by the whole process and filled on first
 * use; after ResetPageNames the next lookup reads the file again.
 */
#include "engine/page_definition.h"

#include "engine/action.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/module.h"
#include "foundation/ptr_array.h"
#include "foundation/stream.h"

#include <cstdlib>
#include <new>

QVCPageDefinition::QVCPageDefinition() {
    m_Panels.SetOwnsItems(1);
}

QVCPageDefinition::~QVCPageDefinition() {
    m_Panels.RemoveAll();
    delete m_PendingAction;
    m_PendingAction = nullptr;
}

void QVCPageDefinition::GetResourceFolder(QVCString* out) {
    if (out == nullptr) return;
    const QVCProduct* product = GetApplication();
    BuildResourcePath(*out, QVCString(), QVCString(), m_ResourceFolder,
                      product ? product->IsMungedData() : 0);
}

// The list owns its panels, so the node is unlinked and deleted on its own, and the caller becomes
// responsible for the panel. Returns 0 when the panel is not listed.
i16 QVCPageDefinition::RemovePanel(QVCPanelObject* panel) {
    QVCListNode* node = m_Panels.FindNode(panel);
    if (node == nullptr || !m_Panels.UnlinkNode(node)) return 0;
    delete node;
    return 1;
}

void QVCPageDefinition::SetPendingAction(QVCAction* action) {
    // Setting the same action again must not delete it, as the member would then point to freed
    // memory. Null just drops the current one.
    if (action == m_PendingAction) return;
    delete m_PendingAction;
    m_PendingAction = action;
}

i16 QVCPageDefinition::LoadById(i32 pageId) {
    m_PageId = pageId;
    QVCProduct* product = GetApplication();
    QVCStream* stream = product ? product->SeekObject(pageId) : nullptr;
    i16 loaded = 0;
    if (stream == nullptr) {
        ReportMessageId(1039);
    } else {
        // Taken before the read so that a failure already reported, such as 1048 for an unknown
        // panel type, is not followed by 1039 as well.
        const u32 reports = GetReportCount();
        loaded = ReadRecord(*stream);
        // A record that could not be read, without a word of why, is as good as none.
        if (!loaded && GetReportCount() == reports) ReportMessageId(1039);
        // The template decides the page type.
        if (loaded)
            if (QVCProductDefinition* definition = product->GetProductDefinition())
                definition->GetTemplatePageType(&m_PageType, m_TemplateId);
    }
    if (product) product->LogPageVisit(pageId);
    return loaded;
}

// Needs the application to exist, which LoadById ensures by calling it only with a stream got from
// the product. On failure the panels read so far stay in the list until the definition goes.
i16 QVCPageDefinition::ReadRecord(QVCStream& s) {
    QVCProduct* product = GetApplication();
    ReadString(s, m_PageName);
    ReadPageTypeName(s, m_PageType);
    ReadI16(s, m_TemplateId);
    ReadPoint(s, m_Position);
    product->ReadTableString(s, m_ResourceFolder);
    if (s.HadShortRead() || !LoadExtension(&s)) return 0;

    i32 count = 0;
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.AtEnd()) return 0; // the count promises more panels than the record holds
        QVCPanelTypeName type;
        ReadPanelTypeName(s, type);
        QVCPanelObject* panel = type.CreatePanel<QVCPanelObject>();
        if (panel == nullptr) {
            ReportMessageId(1048, QVCErrorArg(static_cast<int>(type.m_Id)));
            return 0;
        }
        // Until AddTail succeeds the panel belongs to this loop, so either failure deletes it
        // here.
        if (!panel->Load(&s, this) || !m_Panels.AddTail(panel)) {
            delete panel;
            return 0;
        }
    }
    return m_Handlers.Load(&s, this) && !s.HadShortRead() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Page names

namespace {

struct PageNames {
    QVCTypedPtrArray<QVCString> m_Names;
    u16 m_Loaded = 0;
    PageNames() { m_Names.SetOwnsItems(1); }
};

PageNames& Names() {
    static PageNames* names = new PageNames;
    return *names;
}

// Reads the table once the file is there; false while it is missing.
bool LoadPageNames(PageNames& names) {
    const QVCString path = GetModuleDirectory() + "Pagename.str";
    if (!FileExists(path.GetBuffer())) return false;
    QVCStream file(0, path.GetBuffer());
    if (!file.IsOpen()) return false;
    const u32 size = file.GetSize();
    // At least one byte is asked for, so an empty file is not mistaken for a failed allocation.
    auto* block = static_cast<u8*>(std::calloc(size ? size : 1, 1));
    if (block == nullptr) return false;
    const u32 got = file.Read(block, size);
    QVCStream s(block, got);
    while (!s.AtEnd()) {
        QVCString name;
        ReadString(s, name);
        if (s.HadShortRead()) break;
        auto* copy = new (std::nothrow) QVCString(name.GetBuffer());
        if (copy == nullptr || names.m_Names.Add(copy) < 0) {
            delete copy;
            break;
        }
    }
    std::free(block);
    // Set even when reading stopped early: the names before the break are kept and the file is not
    // retried until a reset.
    names.m_Loaded = 1;
    return true;
}

} // namespace

void GetPageName(QVCString* out, i32 index) {
    if (out == nullptr) return;
    *out = QVCString();
    PageNames& names = Names();
    if (!names.m_Loaded && !LoadPageNames(names)) return;
    // The index is the name's zero-based place in the file: with three names, 2 gives the last,
    // while 3 and -1 leave the result empty.
    if (index >= 0 && static_cast<u32>(index) < names.m_Names.GetCount())
        *out = names.m_Names.Get(static_cast<u32>(index))->GetBuffer();
}

void ResetPageNames() {
    PageNames& names = Names();
    names.m_Names.RemoveAll();
    names.m_Loaded = 0;
}
