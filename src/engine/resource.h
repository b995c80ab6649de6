#pragma once

// A playable medium shared by the actions that use it, kept in the resource cache. The media and video
// resources derive from it and give the playing operations their meaning.

#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/registry.h"
#include "foundation/string.h"

class QVCAction;

class QVCResource : public QVCObject {
public:
    QVCResource();
    QVCResource(const QVCResource&) = delete;
    QVCResource& operator=(const QVCResource&) = delete;

    // Takes the name (and the type's parameter); 0 on failure.
    virtual i16 Init(const QVCString& name, u32 /*param*/) {
        m_Name = name;
        return 1;
    }
    // Opens the medium for the action; 0 on failure.
    virtual i16 Open(QVCAction* /*user*/) {
        m_Open = 1;
        return 1;
    }
    // Plays the medium for the user, which becomes the current user; 0 when nothing plays.
    virtual i16 Play(QVCAction* /*user*/) { return 1; }
    virtual i16 Stop(u32 /*mode*/) { return 1; }
    // Fills the next block of a sound channel that plays the resource (its feeder); 1 when it did.
    virtual i16 Service(u32 /*filledBlocks*/, u32 /*flags*/) { return 0; }
    virtual i16 Pause() { return 1; }
    virtual i16 Resume() { return 1; }
    virtual i32 GetLength() { return 0; }
    virtual i32 GetPosition() { return 0; }
    virtual u16 IsPlaying() { return 0; }
    virtual u16 IsPaused() { return 0; }
    virtual u16 IsAtStart() { return 0; }
    virtual u16 IsAtEnd() { return 0; }
    // The medium ended: every user is marked done.
    virtual void FinishPlaying();
    // A timer for the object that follows the medium; 0 when the medium has none.
    virtual i16 StartTimerFor(QVCObject* /*object*/) { return 0; }
    virtual i16 StopTimerFor(QVCObject* /*object*/) { return 0; }
    // Queries and a notice that no resource gives a meaning: 0.0, 1 and nothing.
    virtual float QueryValue(u32 /*first*/, u32 /*second*/) { return 0.0f; }
    virtual i16 QueryReady() { return 1; }
    virtual void Notice(u32 /*first*/, u32 /*second*/) {}

    u16 IsOpen() const { return m_Open; }
    i32 GetTypeId() const { return m_Type.m_Id; }
    // 1 when at least one action uses the resource.
    u16 HasUsers() const { return m_Users.IsEmpty() ? 0 : 1; }
    const QVCString& GetName() const { return m_Name; }
    const QVCResourceTypeName& GetType() const { return m_Type; }
    void SetType(const QVCResourceTypeName& type) { m_Type = type; }

    void AddUser(QVCAction* action);
    // A current user that leaves hands over to the first user that remains.
    void RemoveUser(QVCAction* action);
    // Unless the medium is at its start, rewinds the owner of the current user, or of every user.
    i16 SignalUsers();
    QVCAction* GetCurrentUser() const { return m_CurrentUser; }
    void SetCurrentUser(QVCAction* user) { m_CurrentUser = user; }
    i32 GetUserCount() const { return m_Users.GetCount(); }
    QVCTypedList<QVCAction>& GetUsers() { return m_Users; }

protected:
    QVCString m_Name;
    QVCResourceTypeName m_Type;
    u16 m_Open = 0;
    QVCTypedList<QVCAction> m_Users; // not owned
    QVCAction* m_CurrentUser = nullptr; // the user the medium plays for now
};

class QVCBaseObject;

// The path of a resource named by an action: from its owner's resource folder (see below); empty without
// a requester.
void ResolveResourcePath(QVCString& out, const QVCString& name, const QVCString& ext, const QVCAction* requester);
// A name beginning with "\", no owner or useOwnerFolder 0: BuildResourcePath with the folder "\" (none for a
// name that begins with one); otherwise the owner's resource folder + the name (with "!" for "\" in packed
// data) + ext.
void ResolveResourcePathFor(QVCString& out, const QVCString& name, const QVCString& ext, QVCBaseObject* owner,
                            u16 useOwnerFolder);

// The path of a resource: "\" (unless the folder or the name starts with one) + folder + name + ext, in
// the data folder; packed, with every "\" turned into "!" and appended to the packed index file's path.
void BuildResourcePath(QVCString& out, const QVCString& name, const QVCString& ext, const QVCString& folder,
                       u16 packed);

// Registry signature of resource types.
using QVCResourceCreator = QVCResource* (*)();

// The cache of loaded resources; it owns them.
QVCTypedList<QVCResource>& ResourceCache();

// Finishes playing resources and stops the others (on a click); 0 when nothing was done or a service is
// already under way.
i16 ServiceResources(u16 flag);
i16 StopFinishedResources();
i16 AnyResourcePlaying();
i16 FlushActionScheduler();
