#pragma once

#include "foundation/extension.h"
#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/registry.h"
#include "foundation/string.h"
#include "foundation/subscription.h"
#include "foundation/types.h"

class QVCActionList;
class QVCSlate;
class QVCDibHandle;
class QVCStream;

// Property status codes of the numbered properties.
enum QVCPropertyStatus : i16 {
    kPropertyDone = 0,
    kPropertyUnknown = 1,
    kPropertyBadArgument = 2,
    kPropertyOutside = 3,
    kPropertyReadOnly = 5,
    kPropertyOtherKind = 7,
};

// Property kinds given by GetPropertyInfo.
enum QVCPropertyKind : u32 {
    kPropertyNone = 0,
    kPropertyInt = 1,
    kPropertyBool = 2,
    kPropertyString = 3,
    kPropertyMethod = 4, // called, not read or written
};

// Object kinds given by GetObjectKind.
enum QVCObjectKind : u32 { kKindBase = 0, kKindDisplay = 1, kKindPage = 2, kKindPanel = 3 };

// One handler of an object: an event and the actions it starts.
class QVCEventHandler : public QVCRootObject {
public:
    QVCEventHandler() = default;
    QVCEventHandler(const QVCEventHandler&) = delete;
    QVCEventHandler& operator=(const QVCEventHandler&) = delete;
    ~QVCEventHandler() override;

    // The class header, the event id and the action list; 0 (and no list) when the list fails to load.
    i16 Load(QVCStream* stream, class QVCBaseObject* owner);
    // Replaces the action list by a new empty one and answers it (null when it cannot be made).
    QVCActionList* ResetActions();

    QVCEventName m_Event;
    QVCActionList* m_Actions = nullptr;
};

class QVCEventHandlerList : public QVCTypedList<QVCEventHandler> {
public:
    // A signed 16-bit count, then that many handler records appended in order; the first failure ends
    // reading with 0.
    i16 Load(QVCStream* stream, class QVCBaseObject* owner);
};

// A picture loaded by name, shared by every object that loaded it.
class QVCBitmapName : public QVCRootObject {
public:
    enum : i32 { kProgramResource = 1, kTitlePicture = 3 };
    QVCString m_ResolvedName;
    QVCString m_Name;
    i32 m_Count = 0;
    i32 m_Kind = 0;
};

class QVCBitmapNameList : public QVCTypedList<QVCBitmapName> {
public:
    QVCBitmapName* FindResolved(const QVCString& resolved);
};

// Every picture loaded by any base object; it owns its entries.
QVCBitmapNameList& GlobalBitmapNames();

// What pages, panels, display objects, definitions, the product and the scheduler have in common:
// event handlers, an optional extension (the title's script scope), the names of the pictures the
// object loaded and an owner.
class QVCBaseObject : public QVCObject {
public:
    QVCBaseObject();
    QVCBaseObject(const QVCBaseObject&) = delete;
    QVCBaseObject& operator=(const QVCBaseObject&) = delete;
    ~QVCBaseObject() override;

    // The folder of the owner's page definition; empty without an owner.
    virtual void GetResourceFolder(QVCString* out);
    virtual std::uintptr_t GetDC() { return 0; }
    virtual i16 ReleaseDC(std::uintptr_t /*dc*/) { return 0; }
    virtual QVCSlate* CreateSlate() { return nullptr; }
    virtual i16 ReleaseSlate(QVCSlate* /*slate*/) { return 0; }
    virtual QVCBaseObject* GetOwner() { return m_Owner; }
    virtual i16 Rewind() { return 0; }
    virtual i16 GetIntProperty(u32 /*id*/, i32* /*out*/) { return kPropertyUnknown; }
    virtual i16 SetIntProperty(u32 /*id*/, i32 /*value*/) { return kPropertyUnknown; }
    virtual i16 GetBoolProperty(u32 /*id*/, u16* /*out*/) { return kPropertyUnknown; }
    virtual i16 SetBoolProperty(u32 /*id*/, u16 /*value*/) { return kPropertyUnknown; }
    virtual i16 GetStringProperty(u32 /*id*/, QVCString* /*out*/) { return kPropertyUnknown; }
    virtual i16 SetStringProperty(u32 /*id*/, const QVCString* /*value*/) { return kPropertyUnknown; }
    // The kind of a property (QVCPropertyKind) and its label's string-table id.
    virtual u32 GetPropertyInfo(u32 /*id*/, u32* /*labelId*/) { return kPropertyNone; }
    virtual QVCObjectExtension* GetScriptScope() { return nullptr; }
    virtual u32 GetObjectKind() { return kKindBase; }
    // Makes the object ready to show (loads its pictures).
    virtual i16 Prepare() { return 1; }
    virtual i16 ReleaseBitmapNames();

    // Runs the handlers of an event in their order: the before-subscribers, this object's handlers, the
    // current page's, its definition's and its template's, the title-wide ones, the after-subscribers.
    void FireEvent(const QVCEventName& event, u16 value);
    static void RunHandlers(QVCEventHandlerList* list, const QVCEventName& event);
    // 0 when an action of this object's handlers for the event reports itself running.
    i16 AreHandlerActionsIdle(const QVCEventName& event);
    QVCEventHandlerList* GetHandlers() { return &m_Handlers; }
    // 0 when the property has that kind (id 32 always), 1 when it is unknown, 7 when it has another kind.
    i16 CheckPropertyKind(u32 id, u32 kind);

    // A u16 flag; when set, an extension is attached and reads its record. 0 when none can be made or its
    // record does not read.
    i16 LoadExtension(QVCStream* stream);
    QVCObjectExtension* AttachExtension();
    QVCObjectExtension* GetExtension() const { return m_Extension; }
    void SetOwner(QVCBaseObject* owner) { m_Owner = owner; }

    // Pictures by name. A zero handle (IsDibLoaded false) when nothing loaded.
    void LoadBitmap(QVCDibHandle* out, const QVCString& name, u32 flag);
    void ResolveFileName(QVCString* out, const QVCString& name, u16 asGiven);
    void LoadPictureFile(QVCDibHandle* out, const QVCString& name, u32 flag);
    i16 DrawBitmapAt(const QVCRect* dest, QVCPoint source, const QVCDibHandle* bitmap, QVCSlate* slate,
                     u16 transparent);
    const QVCBitmapNameList& GetBitmapNames() const { return m_BitmapNames; }

protected:
    QVCEventHandlerList m_Handlers;
    QVCObjectExtension* m_Extension = nullptr;
    QVCBitmapNameList m_BitmapNames; // entries of the global list, not owned
    QVCBaseObject* m_Owner = nullptr;
};

// Decodes a picture file into a bitmap in the program palette; a zero handle when it cannot be had.
void LoadImageFile(QVCDibHandle* out, const QVCString& path, QVCRect* area, u32 flag);

// Subscriptions, with the calling object as target. Each answers the new record, or null when it cannot
// be made; a subscription to an unregistered name is in no list.
QVCSubscription* SubscribeToEvent(QVCObject* target, const QVCEventName& event, u16 value,
                                  void* senderFilter);
QVCSubscription* SubscribeToActionFinish(QVCObject* target, const QVCActionName& type, u16 value,
                                         void* senderFilter);
QVCSubscription* SubscribeToActionStart(QVCObject* target, const QVCActionName& type, u16 value,
                                        void* senderFilter);
// Removes the record from both lists of its event or action type and deletes it.
void Unsubscribe(QVCSubscription* subscription);
// Removes and deletes every subscription whose target is the object.
void UnsubscribeAll(const QVCObject* target);

void BroadcastEventBefore(const QVCEventName& event, u16 value, void* sender);
void BroadcastEventAfter(const QVCEventName& event, u16 value, void* sender);
void BroadcastActionStart(const QVCActionName& type, u16 value, void* sender);
void BroadcastActionFinish(const QVCActionName& type, u16 value, void* sender);
