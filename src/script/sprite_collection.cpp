/*
 * Keeps an ordered list of sprite pointers and passes redraw requests from the sprites to a panel.
 * The notifier searches the collection by handle number and turns redraw flags into invalidated
 * rectangles. The collection deletes its sprites only when it owns them, and it takes in no null
 * pointers.
 */
#include "script/sprite_collection.h"

#include "script/sprite_object.h"
#include "script/sprite_panel.h"

#include <algorithm>

void QVCSpriteNotifier::Notify(SpriteObject* /*sender*/, u32 flags, const QVCRect& oldRect, const QVCRect& newRect) {
    if (m_Panel == nullptr) return;
    // The both flag passes this test and the next one, so alone it redraws the same two rectangles
    // as the old and new flags together.
    if (flags & (kRedrawOld | kRedrawBoth)) m_Panel->Invalidate(&oldRect);
    if (flags & (kRedrawNew | kRedrawBoth)) m_Panel->Invalidate(&newRect);
}

SpriteObject* QVCSpriteNotifier::FindSprite(i32 id) const {
    if (m_Collection == nullptr) return nullptr;
    for (SpriteObject* sprite : *m_Collection)
        if (sprite && sprite->GetHwnd() == id) return sprite;
    return nullptr;
}

QVCSpriteCollection::~QVCSpriteCollection() { RemoveAll(); }

void QVCSpriteCollection::Append(SpriteObject* sprite) {
    if (sprite) m_Items.push_back(sprite);
}

bool QVCSpriteCollection::Remove(const SpriteObject* sprite) {
    auto it = std::find(m_Items.begin(), m_Items.end(), sprite);
    if (it == m_Items.end()) return false;
    // Only the first entry goes: a sprite appended twice is still in the list once.
    m_Items.erase(it);
    return true;
}

void QVCSpriteCollection::RemoveAll() {
    // The list is emptied before the deletes, so a sprite's destructor that reaches back into this
    // collection cannot disturb the loop.
    std::vector<SpriteObject*> items;
    items.swap(m_Items);
    if (m_Owns)
        for (SpriteObject* sprite : items) delete sprite;
}

bool QVCSpriteCollection::Contains(const SpriteObject* sprite) const {
    return std::find(m_Items.begin(), m_Items.end(), sprite) != m_Items.end();
}

SpriteObject* QVCSpriteCollection::GetAt(i32 index) const {
    return index >= 0 && index < GetCount() ? m_Items[static_cast<size_t>(index)] : nullptr;
}

SpriteObject* QVCSpriteCollection::GetNext(const SpriteObject* sprite) const {
    if (sprite == nullptr) return m_Items.empty() ? nullptr : m_Items.front();
    auto it = std::find(m_Items.begin(), m_Items.end(), sprite);
    if (it == m_Items.end() || ++it == m_Items.end()) return nullptr;
    return *it;
}
