/*
 * Tracks the actions that use a resource, winds up the cached resources and turns resource names
 * into file paths. Finishing a resource marks its users done, which can shorten both its user list
 * and the cache, so those loops run over copies and look each entry up again before using it.
 */
#include "engine/resource.h"

#include "engine/action.h"
#include "engine/action_scheduler.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/shell_services.h"
#include "foundation/error_report.h"

#include <vector>

QVCResource::QVCResource() {
    // The list refers to the actions without owning them, so removing one does not delete it.
    m_Users.SetOwnsItems(0);
}

void QVCResource::FinishPlaying() {
    // Marking a user done may release it from this resource.
    std::vector<QVCAction*> users;
    for (QVCListNode* n = m_Users.GetHeadNode(); n != nullptr; n = n->m_Next)
        users.push_back(QVCTypedList<QVCAction>::ItemOf(n));
    for (QVCAction* user : users)
        if (m_Users.FindNode(user) != nullptr) user->SetDone(1);
}

// Null and repeated actions are ignored, so a single RemoveUser is enough.
void QVCResource::AddUser(QVCAction* action) {
    if (action != nullptr && m_Users.FindNode(action) == nullptr) m_Users.AddTail(action);
}

void QVCResource::RemoveUser(QVCAction* action) {
    m_Users.Remove(action);
    // The action is already off the list, so the head that takes over is a different one.
    if (action == m_CurrentUser)
        m_CurrentUser = m_Users.IsEmpty() ? nullptr : QVCTypedList<QVCAction>::ItemOf(m_Users.GetHeadNode());
}

// When there is a current user it alone is rewound; without one, every user is. At the start
// position nothing is rewound.
i16 QVCResource::SignalUsers() {
    if (IsAtStart()) return 1;
    if (m_CurrentUser != nullptr) {
        m_CurrentUser->RewindOwner();
        return 1;
    }
    std::vector<QVCAction*> users;
    for (QVCListNode* n = m_Users.GetHeadNode(); n != nullptr; n = n->m_Next)
        users.push_back(QVCTypedList<QVCAction>::ItemOf(n));
    for (QVCAction* user : users)
        user->RewindOwner();
    return 1;
}

QVCTypedList<QVCResource>& ResourceCache() {
    // The list is never deleted, so it stays valid while static objects are destroyed at exit.
    static QVCTypedList<QVCResource>* cache = new QVCTypedList<QVCResource>;
    return *cache;
}

namespace {

// Set while ServiceResources runs, so that a nested call returns 0 at once.
u16 g_Servicing = 0;

// The cached resources as they are now: finishing one may release others from the cache.
std::vector<QVCResource*> CachedResources() {
    std::vector<QVCResource*> resources;
    QVCTypedList<QVCResource>& cache = ResourceCache();
    for (QVCListNode* n = cache.GetHeadNode(); n != nullptr; n = n->m_Next)
        resources.push_back(QVCTypedList<QVCResource>::ItemOf(n));
    return resources;
}

bool StillCached(QVCResource* resource) {
    return ResourceCache().FindNode(resource) != nullptr;
}

} // namespace

// A playing resource is finished, then stopped if it is still cached and has users. One that is
// not playing is stopped when flag is set, or with flag 0 only when it stands between its start
// and its end.
i16 ServiceResources(u16 flag) {
    if (g_Servicing) return 0;
    g_Servicing = 1;
    FlushScheduler(0);
    Product().ClearTimerOwner(nullptr);
    bool worked = false;
    for (QVCResource* resource : CachedResources()) {
        if (!StillCached(resource) || !resource->IsOpen()) continue;
        if (resource->IsPlaying()) {
            resource->FinishPlaying();
            if (StillCached(resource) && resource->HasUsers()) resource->Stop(0);
            worked = true;
        } else if (flag == 0) {
            if (!resource->IsAtStart() && !resource->IsAtEnd()) resource->Stop(0);
        } else {
            resource->Stop(0);
        }
    }
    if (worked) Product().EndBusy();
    // Every path after the guard is set must reach this line; otherwise later calls would do
    // nothing.
    g_Servicing = 0;
    return worked ? 1 : 0;
}

// Unlike ServiceResources, this neither calls Stop nor changes the busy level.
i16 StopFinishedResources() {
    FlushScheduler(0);
    bool any = false;
    for (QVCResource* resource : CachedResources()) {
        if (!StillCached(resource) || !resource->IsPlaying()) continue;
        resource->FinishPlaying();
        any = true;
    }
    return any ? 1 : 0;
}

i16 AnyResourcePlaying() {
    QVCTypedList<QVCResource>& cache = ResourceCache();
    for (QVCListNode* n = cache.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCTypedList<QVCResource>::ItemOf(n)->IsPlaying()) return 1;
    return 0;
}

i16 FlushActionScheduler() {
    FlushScheduler(0);
    return 0;
}

// Folder \pics\, name a and extension .x give the data path plus \pics\a.x, or when packed the
// GetMntFilePath result plus !pics!a.x. Nothing is put between folder and name, so one of them
// must bring the separator.
void BuildResourcePath(QVCString& out, const QVCString& name, const QVCString& ext, const QVCString& folder,
                       u16 packed) {
    const bool rooted = (!folder.IsEmpty() && folder.GetBuffer()[0] == '\\') ||
                        (!name.IsEmpty() && name.GetBuffer()[0] == '\\');
    QVCString path = rooted ? QVCString() : PathSeparator();
    path += folder;
    path += name;
    path += ext;
    QVCShellServices& shell = Shell();
    if (!packed) {
        out = shell.GetDataPath() + path;
        return;
    }
    // Converted before the base path is put in front, so the base path keeps its backslashes.
    for (i32 i = 0; i < path.GetLength(); ++i)
        if (path.GetBuffer()[i] == '\\') path.SetAt('!', i);
    out = shell.GetMntFilePath() + path;
}

namespace {

// A name in the owner's folder, or from the data root when there is no folder to use.
void ResolveInFolder(QVCString& out, const QVCString& name, const QVCString& ext, const QVCString* folder,
                     u16 useOwnerFolder) {
    // The application's word, as its pages' folders are built with it.
    const QVCProduct* app = GetApplication();
    const u16 packed = app != nullptr ? app->IsMungedData() : 0;
    const bool rooted = !name.IsEmpty() && name.GetBuffer()[0] == '\\';
    if (rooted || folder == nullptr || useOwnerFolder == 0) {
        BuildResourcePath(out, name, ext, rooted ? QVCString() : PathSeparator(), packed);
        return;
    }
    // Only the name is converted; the folder is used as it stands, with no base path in front.
    QVCString copy = name;
    if (packed)
        for (i32 i = 0; i < copy.GetLength(); ++i)
            if (copy.GetBuffer()[i] == '\\') copy.SetAt('!', i);
    out = *folder + copy + ext;
}

} // namespace

void ResolveResourcePathFor(QVCString& out, const QVCString& name, const QVCString& ext, QVCBaseObject* owner,
                            u16 useOwnerFolder) {
    QVCString folder;
    // Without an owner a null folder is passed on, which selects the data root.
    if (owner != nullptr && useOwnerFolder != 0) owner->GetResourceFolder(&folder);
    ResolveInFolder(out, name, ext, owner != nullptr ? &folder : nullptr, useOwnerFolder);
}

void ResolveResourcePath(QVCString& out, const QVCString& name, const QVCString& ext,
                         const QVCAction* requester) {
    if (requester == nullptr) {
        out = QVCString();
        return;
    }
    // A queued action whose owner went before it ran still finds its files where the owner kept them.
    if (requester->GetOwner() == nullptr && requester->GetKeptOwnerFolder() != nullptr) {
        ResolveInFolder(out, name, ext, requester->GetKeptOwnerFolder(), requester->UsesOwnerFolder());
        return;
    }
    // A requester with neither an owner nor a kept folder also comes here, and its null owner
    // leads to the data root.
    ResolveResourcePathFor(out, name, ext, requester->GetOwner(), requester->UsesOwnerFolder());
}
