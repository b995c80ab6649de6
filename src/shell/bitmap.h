#pragma once

// "Bitmap": the display object that shows one picture. Pictures are shared through one cache by name
// (letter case ignored); the object's rectangle takes the picture's size when it is prepared.

#include "engine/display_object.h"
#include "foundation/list.h"
#include "foundation/root_object.h"
#include "graphics/dib_handle.h"

class QVCBitmapCacheEntry : public QVCRootObject {
public:
    QVCString m_Name;
    QVCDibHandle m_Bitmap;
    std::uintptr_t m_Palette = 0;
    i32 m_Width = 0;
    i32 m_Height = 0;
    u32 m_References = 0;
};

class QVCBitmapCache : public QVCTypedList<QVCBitmapCacheEntry> {
public:
    QVCBitmapCache() { SetOwnsItems(0); }
    // The entry of the name, its count raised; null when none.
    QVCBitmapCacheEntry* FindAndAddRef(const QVCString& name);
    // One reference less; at none the bitmap and the entry go.
    void Release(QVCBitmapCacheEntry* entry);
    // Releases every entry until the cache is empty.
    void ReleaseAll();
};
QVCBitmapCache& GetBitmapCache();

class QVCBitmap : public QVCDisplayObject {
public:
    QVCBitmap();
    ~QVCBitmap() override;

    i16 GetBoolProperty(u32 id, u16* out) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;
    i16 Prepare() override { return Prepare(nullptr); }
    i16 ReleaseBitmapNames() override;
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 HitTest(const QVCPoint* point) override;
    i16 Draw(QVCSlate* slate, const QVCRect* area) override;
    const QVCDibHandle* GetPicture() override { return m_Entry ? &m_Entry->m_Bitmap : nullptr; }
    virtual i16 SetPicture(const QVCString& name, u16 redraw);

    // Takes the picture from the cache or loads it; with a palette asked for, the entry's palette.
    i16 Prepare(std::uintptr_t* palette);
    QVCDibHandle GetDIB();
    const QVCString& GetFileName() const { return m_FileName; }
    const QVCBitmapCacheEntry* GetEntry() const { return m_Entry; }

protected:
    // The picture's name, without loading it.
    void SetFileName(const QVCString& name) { m_FileName = name; }

private:
    QVCString m_FileName;
    QVCBitmapCacheEntry* m_Entry = nullptr;
};

// The registrations of this file come with it; the shell calls this so that it is linked in.
void RegisterBitmapClass();
