/*
 * Implements what base objects share: running event handlers, loading and drawing pictures by
 * name, holding an optional extension, and keeping subscriptions to events and actions. FireEvent
 * sends an event outwards, from the object's own handlers to the current page's and then the
 * product's, between two broadcasts to subscribers. Pictures are recorded in one global list that
 * objects point into and count, so each object must release its names before it goes, which the
 * destructor does. Subscription records belong to the list of their event or action type once they
 * are added to it.
 */
#include "engine/base_object.h"

#include "engine/action.h"
#include "engine/action_scheduler.h"
#include "engine/page_definition.h"
#include "engine/product_definition.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/product_services.h"
#include "engine/resource.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <new>

// ---------------------------------------------------------------------------------------------------------
// Event handlers

QVCEventHandler::~QVCEventHandler() {
    delete m_Actions;
}

// The handler can be loaded again: the old list is deleted before the new one is read. The event
// name is read before the actions, so it stays set even when 0 is returned.
i16 QVCEventHandler::Load(QVCStream* stream, QVCBaseObject* owner) {
    CheckClassHeader(*stream, "QVCEventHandler");
    ReadEventName(*stream, m_Event);
    delete m_Actions;
    m_Actions = new (std::nothrow) QVCActionList;
    if (m_Actions == nullptr) return 0;
    if (!m_Actions->Load(stream, owner)) {
        delete m_Actions;
        m_Actions = nullptr;
        return 0;
    }
    return 1;
}

// Pointers to the former list or its actions are invalid after this call. The handler still owns
// the list it returns.
QVCActionList* QVCEventHandler::ResetActions() {
    delete m_Actions;
    m_Actions = new (std::nothrow) QVCActionList;
    return m_Actions;
}

// A failure does not undo earlier work: with a count of 3 and a stream that ends after two
// records, the result is 0 and two handlers stay in the list. A count of zero or less reads
// nothing and succeeds.
i16 QVCEventHandlerList::Load(QVCStream* stream, QVCBaseObject* owner) {
    i32 count = 0;
    ReadI16(*stream, count);
    for (i32 i = 0; i < count; ++i) {
        if (stream->AtEnd()) return 0; // the count promises more handlers than the record holds
        auto* handler = new (std::nothrow) QVCEventHandler;
        if (handler == nullptr) return 0;
        // A handler belongs to the list only once AddTail succeeds, so one that fails to load or
        // to be added is deleted here.
        if (!handler->Load(stream, owner) || !AddTail(handler)) {
            delete handler;
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Picture names

QVCBitmapName* QVCBitmapNameList::FindResolved(const QVCString& resolved) {
    for (QVCListNode* node = GetHeadNode(); node != nullptr; node = node->m_Next) {
        QVCBitmapName* entry = ItemOf(node);
        if (entry->m_ResolvedName == resolved) return entry;
    }
    return nullptr;
}

// Created on first use and never deleted, so an object destroyed while the program exits can still
// release its names.
QVCBitmapNameList& GlobalBitmapNames() {
    static QVCBitmapNameList* names = new QVCBitmapNameList;
    return *names;
}

// ---------------------------------------------------------------------------------------------------------
// Base objects

QVCBaseObject::QVCBaseObject() {
    // The entries are shared with other objects. If this list owned them, emptying it would delete
    // pictures' records still counted elsewhere.
    m_BitmapNames.SetOwnsItems(0);
}

QVCBaseObject::~QVCBaseObject() {
    ForgetActionOwner(this);
    if (m_Extension != nullptr) {
        QVCProductExtension* context = Product().GetProductExtension();
        // The extension may be in the product's list or held by this object alone. The list
        // normally does not own its items, so ownership is switched on just for this removal,
        // which then deletes the extension, and switched off again to leave the others untouched.
        if (context != nullptr && context->FindNode(m_Extension) != nullptr) {
            context->SetOwnsItems(1);
            context->Remove(m_Extension);
            context->SetOwnsItems(0);
        } else {
            delete m_Extension;
        }
        m_Extension = nullptr;
    }
    ReleaseBitmapNames();
}

void QVCBaseObject::GetResourceFolder(QVCString* out) {
    if (out == nullptr) return;
    *out = EmptyString();
    QVCBaseObject* owner = GetOwner();
    // The search climbs from owner to owner until an override supplies a folder. An object that is
    // its own owner ends it, as it would otherwise call itself without end.
    if (owner == nullptr || owner == this) return;
    // A display object's owner is its panel, whose folder is its page definition's.
    owner->GetResourceFolder(out);
}

namespace {

// Handlers of other events and handlers without an action list do not count, so an object with
// nothing for the event is idle.
bool HandlerListIdle(QVCEventHandlerList& handlers, const QVCEventName& event) {
    for (QVCListNode* n = handlers.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCEventHandler* handler = QVCEventHandlerList::ItemOf(n);
        if (!NamesEqual(handler->m_Event, event) || handler->m_Actions == nullptr) continue;
        for (QVCListNode* a = handler->m_Actions->GetHeadNode(); a != nullptr; a = a->m_Next)
            if (QVCActionList::ItemOf(a)->IsRunning()) return false;
    }
    return true;
}

} // namespace

// A block is tested here before anything is sent. Once past it, both broadcasts go out, even if a
// handler blocks the event in between.
void QVCBaseObject::FireEvent(const QVCEventName& event, u16 value) {
    if (IsEventBlocked(event)) return;
    BroadcastEventBefore(event, value, this);
    RunHandlers(&m_Handlers, event);
    QVCProductServices& product = Product();
    // The page is looked up after the object's own handlers have run, so if one of them changed
    // the page, the handlers of the new page run.
    QVCPage* page = product.GetCurrentPage();
    if (page != nullptr && product.IsPageOpen(page)) {
        RunHandlers(page->GetHandlers(), event);
        if (QVCPageDefinition* definition = page->GetPageDefinition()) {
            RunHandlers(definition->GetHandlers(), event);
            RunHandlers(product.GetTemplateHandlers(definition->m_TemplateId), event);
        }
    }
    RunHandlers(product.GetProductHandlers(), event);
    BroadcastEventAfter(event, value, this);
}

void QVCBaseObject::RunHandlers(QVCEventHandlerList* list, const QVCEventName& event) {
    if (list == nullptr) return;
    bool anyFailed = false;
    for (QVCListNode* n = list->GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCEventHandler* handler = QVCEventHandlerList::ItemOf(n);
        // The block is tested again for each handler, so an action started by one handler can keep
        // the later ones from running.
        if (!NamesEqual(handler->m_Event, event) || IsEventBlocked(event) || handler->m_Actions == nullptr)
            continue;
        for (QVCListNode* a = handler->m_Actions->GetHeadNode(); a != nullptr; a = a->m_Next) {
            QVCAction* action = QVCActionList::ItemOf(a);
            if (IsActionTypeBlocked(action->GetType())) continue;
            // A failed start does not stop the remaining actions; it is only remembered, and
            // EndBusy is called once at the end however many failed.
            if (!action->Start()) anyFailed = true;
        }
    }
    if (anyFailed) Product().EndBusy();
}

i16 QVCBaseObject::AreHandlerActionsIdle(const QVCEventName& event) {
    return HandlerListIdle(m_Handlers, event) ? 1 : 0;
}

// For example, asking for kPropertyInt (1) on a property that reports kPropertyBool (2) gives 7,
// while one that reports kPropertyNone gives 1.
i16 QVCBaseObject::CheckPropertyKind(u32 id, u32 kind) {
    if (id == 32) return kPropertyDone;
    u32 label = 0;
    const u32 actual = GetPropertyInfo(id, &label);
    if (actual == kind) return kPropertyDone;
    return actual == kPropertyNone ? kPropertyUnknown : kPropertyOtherKind;
}

i16 QVCBaseObject::LoadExtension(QVCStream* stream) {
    u16 flag = 0;
    ReadU16BE(*stream, flag);
    // A zero flag means the record has no extension, which counts as success. If an extension is
    // attached but does not read, it stays attached until the object goes.
    if (flag == 0) return 1;
    QVCObjectExtension* extension = AttachExtension();
    if (extension == nullptr) return 0;
    return extension->Load(stream) ? 1 : 0;
}

QVCObjectExtension* QVCBaseObject::AttachExtension() {
    QVCExtensionRegistry::Factory* factory = ObjectExtensionRegistry().Find(1);
    if (factory == nullptr || *factory == nullptr) return nullptr;
    auto* extension = static_cast<QVCObjectExtension*>((*factory)());
    // Each failure up to here returns before the current extension is touched.
    if (extension == nullptr) return nullptr;
    delete m_Extension;
    extension->m_Owner = this;
    m_Extension = extension;
    const u32 kind = GetObjectKind();
    // Objects of kinds 5 and 6 keep their extension out of the product's list; the destructor then
    // finds no node and deletes it directly.
    if (kind != 5 && kind != 6)
        if (QVCProductExtension* context = Product().GetProductExtension()) context->AddTail(extension);
    return extension;
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

void QVCBaseObject::ResolveFileName(QVCString* out, const QVCString& name, u16 asGiven) {
    if (out == nullptr) return;
    if (asGiven) {
        *out = name;
        return;
    }
    // The resources' rule: the name in this object's folder; a rooted name, or an object with no folder to
    // use, from the data folder.
    QVCString folder;
    // The folder's text is not used itself: only whether it is empty decides if this object or
    // null is passed on.
    GetResourceFolder(&folder);
    ResolveResourcePathFor(*out, name, QVCString(), folder.IsEmpty() ? nullptr : this, 1);
}

void QVCBaseObject::LoadBitmap(QVCDibHandle* out, const QVCString& name, u32 flag) {
    QVCDrawingServices& drawing = Drawing();
    // Cleared first, so a failed load leaves an unloaded handle and not the previous picture.
    drawing.ClearDib(out);
    QVCString resolved;
    ResolveFileName(&resolved, name, 0);

    i32 kind = QVCBitmapName::kTitlePicture;
    // A name starting with '@' keeps that character and is not resolved to a folder: "@x" becomes
    // "@x" plus the DIB extension. A leading '~' is cut off before the rest is resolved. Only
    // names without '@' go through LoadPictureFile, with its two formats and decoding area.
    if (name.GetLength() > 0 && name.GetBuffer()[0] == '@') {
        QVCString path(name);
        path += DibExtension();
        LoadImageFile(out, path, nullptr, flag);
        kind = QVCBitmapName::kProgramResource;
    } else if (name.GetLength() > 0 && name.GetBuffer()[0] == '~') {
        QVCString rest;
        ResolveFileName(&rest, name.Mid(1), 0);
        LoadPictureFile(out, rest, flag);
    } else {
        LoadPictureFile(out, resolved, flag);
    }
    if (!drawing.IsDibLoaded(out)) return;

    // The shared entry counts the objects that hold the picture: once per object, and only once it loaded.
    QVCBitmapNameList& names = GlobalBitmapNames();
    QVCBitmapName* entry = names.FindResolved(resolved);
    // The picture is already counted for this object. Loading it twice must not raise the count,
    // because ReleaseBitmapNames lowers it once per object.
    if (entry != nullptr && m_BitmapNames.FindNode(entry) != nullptr) return;
    if (entry == nullptr) {
        entry = new (std::nothrow) QVCBitmapName;
        if (entry == nullptr) return;
        entry->m_ResolvedName = resolved;
        entry->m_Name = name;
        entry->m_Kind = kind;
        if (!names.AddTail(entry)) {
            delete entry;
            return;
        }
    }
    // The count rises only when this object's list really holds the entry, so every increment has
    // its matching decrement on release.
    if (m_BitmapNames.AddTail(entry)) ++entry->m_Count;
}

void QVCBaseObject::LoadPictureFile(QVCDibHandle* out, const QVCString& name, u32 flag) {
    QVCRect area;
    QVCRect* areaPtr = nullptr;
    if (QVCBaseObject* owner = GetOwner(); owner != nullptr && owner != this) {
        // The owner's rectangle is the area the picture is decoded for.
        i32 v[4] = {};
        bool ok = true;
        // Properties 1 and 2 give the position, 3 and 4 the size: values 10, 20, 300 and 200 make
        // the area 10, 20, 310, 220. After the first property that cannot be read the others are
        // not asked for, and the picture is decoded without an area.
        for (u32 id = 1; id <= 4; ++id)
            ok = ok && owner->GetIntProperty(id, &v[id - 1]) == kPropertyDone;
        if (ok) {
            area.Set(v[0], v[1], v[0] + v[2], v[1] + v[3]);
            areaPtr = &area;
        }
    }
    QVCString path(name);
    path += PngExtension();
    LoadImageFile(out, path, areaPtr, flag);
    // The PNG file wins when both exist; the DIB file is tried only if the PNG did not load.
    if (Drawing().IsDibLoaded(out)) return;
    path = name;
    path += DibExtension();
    LoadImageFile(out, path, areaPtr, flag);
}

// The area may be null, as it is for names starting with '@'.
void LoadImageFile(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32 flag) {
    Drawing().DecodePicture(out, path, area, flag);
}

i16 QVCBaseObject::ReleaseBitmapNames() {
    QVCBitmapNameList& names = GlobalBitmapNames();
    for (QVCListNode* n = m_BitmapNames.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCBitmapName* entry = QVCBitmapNameList::ItemOf(n);
        // With two objects holding a picture, the first release leaves the count at 1 and the
        // second removes the entry from the global list. This object's own list still points to it
        // until RemoveAll, which does not touch the entries.
        if (--entry->m_Count <= 0) names.Remove(entry);
    }
    m_BitmapNames.RemoveAll();
    return 1;
}

i16 QVCBaseObject::DrawBitmapAt(const QVCRect* dest, QVCPoint source, const QVCDibHandle* bitmap,
                                QVCSlate* slate, u16 transparent) {
    QVCDrawingServices& drawing = Drawing();
    if (bitmap == nullptr || dest == nullptr || !drawing.IsDibLoaded(bitmap)) return 0;
    // Remembers a slate created here, so that only that one is released; a slate passed in stays
    // the caller's.
    QVCSlate* made = nullptr;
    if (slate == nullptr) {
        made = slate = CreateSlate();
        if (slate == nullptr) return 0;
    }
    const i16 result = drawing.DrawBitmap(slate, *dest, source, bitmap, transparent);
    if (made != nullptr) ReleaseSlate(made);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Subscriptions

namespace {

// Without a list the record is still returned, and the caller must hand it to Unsubscribe to have
// it deleted. If adding to a list fails, the record is deleted and null returned, so the caller
// has nothing to release.
QVCSubscription* Subscribe(QVCSubscriptionList* list, u32 kind, i32 id, QVCObject* target, u16 value,
                           void* senderFilter) {
    auto* record = new (std::nothrow) QVCSubscription;
    if (record == nullptr) return nullptr;
    record->m_Kind = kind;
    record->m_Id = static_cast<u16>(id);
    record->m_Value = value;
    record->m_Target = target;
    record->m_SenderFilter = senderFilter;
    if (list != nullptr && !list->AddTail(record)) {
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace

QVCSubscription* SubscribeToEvent(QVCObject* target, const QVCEventName& event, u16 value,
                                  void* senderFilter) {
    return Subscribe(event.GetAfterSubscribers(), QVCSubscription::kEvent, event.m_Id, target, value,
                     senderFilter);
}

QVCSubscription* SubscribeToActionFinish(QVCObject* target, const QVCActionName& type, u16 value,
                                         void* senderFilter) {
    return Subscribe(type.GetAfterSubscribers(), QVCSubscription::kAction, type.m_Id, target, value,
                     senderFilter);
}

QVCSubscription* SubscribeToActionStart(QVCObject* target, const QVCActionName& type, u16 value,
                                        void* senderFilter) {
    return Subscribe(type.GetBeforeSubscribers(), QVCSubscription::kAction, type.m_Id, target, value,
                     senderFilter);
}

// The record's kind and id are enough to find its lists again, so neither may change while it is
// subscribed. The pointer is invalid afterwards.
void Unsubscribe(QVCSubscription* subscription) {
    if (subscription == nullptr) return;
    QVCSubscriptionList* lists[2] = {};
    if (subscription->m_Kind == QVCSubscription::kEvent) {
        const QVCEventName event(subscription->m_Id);
        lists[0] = event.GetBeforeSubscribers();
        lists[1] = event.GetAfterSubscribers();
    } else {
        const QVCActionName type(subscription->m_Id);
        lists[0] = type.GetBeforeSubscribers();
        lists[1] = type.GetAfterSubscribers();
    }
    for (QVCSubscriptionList* list : lists) {
        // A record is put in one list at most, so the search ends at the first that holds it.
        if (list != nullptr && list->Holds(subscription)) {
            list->Remove(subscription); // the list owns its records
            return;
        }
    }
    // Listed nowhere (its name was not registered): it is only ours to delete.
    delete subscription;
}

// Covers both tables, since one object can wait for events and for actions. Record pointers the
// target still keeps are invalid after this and must not go to Unsubscribe.
void UnsubscribeAll(const QVCObject* target) {
    QVCActionName::UnsubscribeAll(target);
    QVCEventName::UnsubscribeAll(target);
}

void BroadcastEventBefore(const QVCEventName& event, u16 value, void* sender) {
    if (QVCSubscriptionList* list = event.GetBeforeSubscribers()) list->InvokeAllBefore(value, sender);
}

void BroadcastEventAfter(const QVCEventName& event, u16 value, void* sender) {
    if (QVCSubscriptionList* list = event.GetAfterSubscribers()) list->InvokeAllAfter(value, sender);
}

// A type without a subscriber list is passed over silently, as in the other broadcasts.
void BroadcastActionStart(const QVCActionName& type, u16 value, void* sender) {
    if (QVCSubscriptionList* list = type.GetBeforeSubscribers()) list->InvokeAllBefore(value, sender);
}

void BroadcastActionFinish(const QVCActionName& type, u16 value, void* sender) {
    if (QVCSubscriptionList* list = type.GetAfterSubscribers()) list->InvokeAllAfter(value, sender);
}
