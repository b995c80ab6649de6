#pragma once

#include "foundation/object.h"
#include "foundation/rect.h"
#include "foundation/types.h"

#include <vector>

class SpriteObject;
class SpritePanel;
class QVCSpriteCollection;

// Tells the panel of a sprite collection which rectangles a sprite's change needs redrawn, and finds the
// collection's sprites by handle number.
class QVCSpriteNotifier : public QVCObject {
public:
    explicit QVCSpriteNotifier(QVCSpriteCollection* collection) : m_Collection(collection) {}

    // Flag 1 the old rectangle, 2 both, 4 the new one.
    void Notify(SpriteObject* sender, u32 flags, const QVCRect& oldRect, const QVCRect& newRect);
    SpriteObject* FindSprite(i32 id) const;

    QVCSpriteCollection* m_Collection;
    SpritePanel* m_Panel = nullptr;
};

// Sprites in order, with the notifier their changes go to. Owns its sprites only when told so.
class QVCSpriteCollection {
public:
    explicit QVCSpriteCollection(bool owns = false) : m_Notifier(this), m_Owns(owns) {}
    QVCSpriteCollection(const QVCSpriteCollection&) = delete;
    QVCSpriteCollection& operator=(const QVCSpriteCollection&) = delete;
    ~QVCSpriteCollection();

    void SetOwnsItems(bool owns) { m_Owns = owns; }
    void Append(SpriteObject* sprite);
    // Takes the sprite out without deleting it; false when it was not there.
    bool Remove(const SpriteObject* sprite);
    void RemoveAll();
    bool Contains(const SpriteObject* sprite) const;
    i32 GetCount() const { return static_cast<i32>(m_Items.size()); }
    bool IsEmpty() const { return m_Items.empty(); }
    SpriteObject* GetAt(i32 index) const;
    // The sprite after the given one; the first for null; null past the end or when it is not in the list.
    SpriteObject* GetNext(const SpriteObject* sprite) const;
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

    QVCSpriteNotifier m_Notifier;

private:
    std::vector<SpriteObject*> m_Items;
    bool m_Owns;
};
