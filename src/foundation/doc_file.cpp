/*
 * Presents a compound file as a tree of shared, counted objects: a QVCDocFile at the top, storages
 * below it and streams as leaves. OpenDocFile and OpenChild hand out an object that is already
 * open with its count raised, or build one from its directory entry and enter it in a table. A
 * newly built child also adds one to its parent's count, which keeps the parent alive until
 * ReleaseDocObject, working upwards, takes it back. Streams read through the root's single
 * compound-file reader.
 */
#include "foundation/doc_file.h"

#include <cstring>
#include <new>
#include <string>

namespace {

QVCPathSource g_MngFilePathSource = nullptr;

// The index path with its extension (if any, after the last '\') replaced by ".MNG".
QVCString DataFileBeside(const QVCWideName& index) {
    const char* path = index.GetNarrow();
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '\\');
    // A dot counts only after the last backslash: in C:\A.B\INDEX it belongs to the folder, so the
    // whole path is kept and the result is C:\A.B\INDEX.MNG.
    const size_t stem = dot && (!slash || dot > slash) ? static_cast<size_t>(dot - path) : std::strlen(path);
    return QVCString(std::string(path, stem).c_str()) + ".MNG";
}

} // namespace

void SetMngFilePathSource(QVCPathSource source) {
    g_MngFilePathSource = source;
}

u16 QVCDocObject::Open(const QVCWideName&, u32, u32, u32) {
    return kStreamUnsupported;
}

// Separates a known mode that a read-only object cannot grant (kStreamUnsupported) from a number
// that is none of the modes listed (kStreamRefused).
u16 ReadOnlyModeCode(u32 mode) {
    switch (mode) {
    case kModeRead:
        return kStreamOk;
    case kModeReadWrite:
    case kModeCreate:
    case kModeCreateNew:
        return kStreamUnsupported;
    default:
        return kStreamRefused;
    }
}

u16 QVCDocObject::SetMode(u32 mode) {
    return Result(ReadOnlyModeCode(mode));
}

// Every answer is kept as the last code, a success too, so that an earlier failure does not stay.
u16 QVCDocObject::GetMode(u32* mode) {
    if (m_State == nullptr) return kStreamNotOpen;
    if (mode) *mode = kModeRead;
    return Result(kStreamOk);
}

u16 QVCDocObject::GetWriteTime(plat::FileTime* time) {
    if (m_State == nullptr) return kStreamNotOpen;
    if (time == nullptr) return Result(kStreamRefused);
    *time = m_Entry.m_Modified;
    return Result(kStreamOk);
}

u16 QVCDocObject::GetCreationTime(plat::FileTime* time) {
    if (m_State == nullptr) return kStreamNotOpen;
    if (time == nullptr) return Result(kStreamRefused);
    *time = m_Entry.m_Created;
    return Result(kStreamOk);
}

u16 QVCDocObject::GetAccessTime(plat::FileTime*) {
    return m_State ? Result(kStreamUnsupported) : kStreamNotOpen;
}

QVCFileObjectState* QVCDocObject::CreateState() {
    return new (std::nothrow) QVCFileObjectState;
}

QVCStorage* QVCDocObject::GetParent() const {
    // Begin stores a QVCStorage here, or null for the root; the cast relies on that.
    return static_cast<QVCStorage*>(m_Container);
}

bool QVCDocObject::Begin(QVCStorage* parent, QVCDocFile* root, u32 index, const QVCStorageEntry& entry,
                         const QVCWideName& path) {
    if (!MakeState()) return false;
    m_State->m_Path = path;
    // This first count belongs to the caller who asked for the object; later callers add theirs
    // with AddOpen.
    m_State->m_OpenCount = 1;
    m_Closed = 0;
    m_Container = parent;
    m_Root = root;
    m_Index = index;
    m_Entry = entry;
    return true;
}

// Each table creates the one class it holds, which is what lets OpenChild cast the results of Find
// and CreateEntry to Child.
QVCFileObject* QVCStorageTable::CreateEntry() {
    return new (std::nothrow) QVCDocFileStorage;
}

QVCFileObject* QVCStreamTable::CreateEntry() {
    return new (std::nothrow) QVCDocFileStream;
}

QVCFileObject* QVCStorageManager::CreateEntry() {
    return new (std::nothrow) QVCDocFile;
}

QVCStorageManager& StorageManager() {
    // Created on first use and never deleted, so it is still there for documents released while
    // static objects are being destroyed.
    static auto* manager = new QVCStorageManager;
    return *manager;
}

namespace {

// The open child of that name in a table, shared, or a new one for the entry of that name and type.
template <class Child>
u16 OpenChild(QVCStorage* parent, QVCDocFile* root, QVCSortedTable& table, const QVCWideName& name, u8 type,
              Child** out, i32& parentOpens) {
    if (out == nullptr) return kStreamRefused;
    *out = nullptr;
    QVCWideName upper(name);
    upper.MakeUpper();
    if (upper.IsEmpty()) return kStreamRefused;
    // Only the child's own count rises here; the parent's was raised once, when the child was
    // built.
    if (auto* open = static_cast<Child*>(table.Find(upper))) {
        open->AddOpen();
        *out = open;
        return kStreamOk;
    }
    QVCCompoundFile* reader = root->Reader();
    u32 index = 0;
    QVCStorageEntry entry;
    u32 result = reader->FindChild(parent->GetEntryIndex(), upper, type, &index);
    if (result == 0) result = reader->ReadEntry(index, entry);
    if (result != 0) return StorageErrorCode(result);
    auto* child = static_cast<Child*>(table.CreateEntry());
    // The parent's count has not been touched yet, so deleting the child undoes everything when a
    // step fails.
    if (child == nullptr || !child->Begin(parent, root, index, entry, upper) ||
        table.InsertSorted(child) != kStreamOk) {
        delete child;
        return kStreamOutOfMemory;
    }
    // A storage opened once with two different children open stands at 3; its own release leaves
    // 2, and it goes with the last child.
    ++parentOpens;
    *out = child;
    return kStreamOk;
}

} // namespace

u16 QVCStorage::OpenStorage(const QVCWideName& name, QVCDocFileStorage** out) {
    if (m_State == nullptr) return kStreamNotOpen;
    return OpenChild(this, m_Root, m_Storages, name, kEntryStorage, out, m_State->m_OpenCount);
}

u16 QVCStorage::OpenStream(const QVCWideName& name, QVCDocFileStream** out) {
    if (m_State == nullptr) return kStreamNotOpen;
    return OpenChild(this, m_Root, m_Streams, name, kEntryStream, out, m_State->m_OpenCount);
}

u64 QVCStorage::GetInfo(u16 id, u64* out) {
    u64 value = 0;
    switch (id) {
    case 1:
        value = m_Entry.m_ClassId[0];
        break;
    case 13:
        value = GetWindowStart();
        break;
    case 12:
        value = GetWindowLength();
        break;
    case 10:
        // Answered with 0 here instead of being passed to QVCFileObject.
        break;
    case 11:
        // The memory block is the data file's, shared by every storage of the document.
        if (m_Root) value = m_Root->DataFile().GetInfo(11, nullptr);
        break;
    default:
        return QVCFileObject::GetInfo(id, out);
    }
    if (out) *out = value;
    return value;
}

QVCDocFileStorage::~QVCDocFileStorage() {
    m_Streams.CloseAll();
    m_Storages.CloseAll();
}

QVCDocFile::~QVCDocFile() {
    // The order matters: children use the reader, and the reader holds a pointer to m_IndexFile,
    // so the file is closed after both are gone.
    m_Streams.CloseAll();
    m_Storages.CloseAll();
    delete m_Reader;
    m_Data.Close(0);
    m_IndexFile.Close(0);
}

u16 QVCDocFile::OpenIndex(const QVCWideName& path) {
    if (const u16 code = m_IndexFile.OpenPath(path, kModeRead, 0)) return code;
    if (const u32 result = QVCCompoundFile::Open(&m_IndexFile, &m_Reader)) {
        m_IndexFile.Close(0);
        return StorageErrorCode(result);
    }
    // The root has no parent, is its own root and uses directory entry 0. If Begin fails, the
    // reader and the open file are left to the destructor, which OpenDocFile runs by deleting the
    // object.
    return Begin(nullptr, this, 0, m_Reader->Root(), path) ? kStreamOk : kStreamOutOfMemory;
}

u16 QVCDocFile::OpenDataFile() {
    // The data file is opened on first demand, and later calls return at once while its handle is
    // held. A path source, if set, takes precedence over the name beside the index.
    if (m_Data.GetHandle() != nullptr) return kStreamOk;
    QVCWideName path;
    if (g_MngFilePathSource)
        path.SetFromNarrow(g_MngFilePathSource().GetBuffer());
    else if (m_State)
        path.SetFromNarrow(DataFileBeside(m_State->m_Path).GetBuffer());
    return m_Data.OpenPath(path, kModeRead, 0);
}

QVCDocFileStream::~QVCDocFileStream() = default;

// No position is kept: each call starts at the beginning of the stream and gives at most 512
// bytes, so done can be less than n on success.
u16 QVCDocFileStream::Read(void* buffer, u32 n, u32* done) {
    if (done) *done = 0;
    if (m_State == nullptr || m_Root == nullptr) return kStreamNotOpen;
    u32 got = 0;
    if (const u32 result = m_Root->Reader()->ReadHead(m_Entry, buffer, n, &got))
        return Result(StorageErrorCode(result));
    if (done) *done = got;
    return Result(kStreamOk);
}

u16 OpenDocFile(const QVCWideName& path, QVCDocFile** out) {
    if (out == nullptr) return kStreamRefused;
    *out = nullptr;
    if (path.IsEmpty()) return kStreamRefused;
    QVCStorageManager& manager = StorageManager();
    if (auto* open = static_cast<QVCDocFile*>(manager.Find(path))) {
        open->AddOpen();
        *out = open;
        return kStreamOk;
    }
    auto* root = static_cast<QVCDocFile*>(manager.CreateEntry());
    if (root == nullptr) return kStreamOutOfMemory;
    u16 code = root->OpenIndex(path);
    // Entered in the manager only once fully open, so Find cannot return a half-built document.
    if (code == kStreamOk) code = manager.InsertSorted(root);
    if (code != kStreamOk) {
        delete root;
        return code;
    }
    *out = root;
    return kStreamOk;
}

void ReleaseDocObject(QVCDocObject* object) {
    // Each pass drops one count, and an object that reaches 0 passes the release on to its parent.
    // A stream at 1 in a storage at 1 under a root at 2 removes the stream and the storage and
    // leaves the root at 1.
    while (object != nullptr && object->m_State != nullptr) {
        if (--object->m_State->m_OpenCount > 0) return;
        // Fetched before the delete, which would take the pointer with it. The object also leaves
        // its table first, so no later Find meets freed memory; its kind is not known here, so the
        // storages are tried before the streams.
        QVCStorage* parent = object->GetParent();
        if (parent == nullptr)
            StorageManager().Remove(object);
        else if (parent->m_Storages.Remove(object) != kStreamOk)
            parent->m_Streams.Remove(object);
        delete object;
        object = parent;
    }
}
