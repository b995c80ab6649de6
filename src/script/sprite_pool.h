#pragma once

#include "engine/display_object.h"
#include "foundation/point.h"
#include "foundation/string.h"
#include "script/sprite_collection.h"

#include <vector>

class ClipRect;
class SpriteObject;

// The shared pool of idler sprites, lent to sprite panels by their ClipRect areas. It owns its sprites.
class QVCSpriteList {
public:
    QVCSpriteList();
    // Name (a string-table index), a count, then class name and sprite record each; false when one fails.
    bool Load(QVCStream& s);
    // The pool sprite with the handle number; with an area, prepared with its frames from the pool's folder
    // (null when that fails).
    SpriteObject* FindSprite(i32 id, ClipRect* area);
    // Puts the sprite at its start in the area; false when the pool has no such sprite.
    bool Place(i32 id, ClipRect* area, const QVCPoint& offset);
    // Every pool sprite forgets the panel it was lent to.
    void ReleaseAll();
    void Add(SpriteObject* sprite) { m_Sprites.Append(sprite); }
    // Deletes every sprite and forgets the name.
    void Clear();

    QVCString m_Name;
    QVCSpriteCollection m_Sprites{true};
};

// The one pool of the run.
QVCSpriteList& SpritePool();

// An invisible area of a sprite panel where idler sprites of the pool may appear.
class ClipRect : public QVCDisplayObject {
public:
    ClipRect() = default;
    ~ClipRect() override;

    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* /*slate*/, const QVCRect* /*area*/) override { return 1; }

    void ResolveSprites();
    SpriteObject* GetSprite(i32 index);
    // Milliseconds until this area's sprite appears: (minimum + 1..range) seconds.
    u32 NextDelay() const;
    i32 GetIdCount() const { return static_cast<i32>(m_Ids.size()); }
    void DropId(i32 index);

    std::vector<i32> m_Ids;
    std::vector<QVCPoint> m_Offsets;
    i32 m_MinDelay = -1;
    i32 m_DelayRange = 0;
};

// A sprite panel's scheduler of idlers: after a random delay of idleness it lends a random pool sprite of
// its areas to the panel.
class QVCIdlerList {
public:
    void Add(ClipRect* area) { m_Areas.push_back(area); }
    bool IsEmpty() const { return m_Areas.empty(); }
    void Reset();
    // The idler to show once the panel has been idle for elapsed ms; null when none is due.
    SpriteObject* Poll(u32 elapsed);
    void Finished();
    void PickNext();

    std::vector<ClipRect*> m_Areas;
    i32 m_Total = 0;
    i32 m_Pick = -1;
    u32 m_NextDelay = 0;
    SpriteObject* m_Current = nullptr;

private:
    // The area holding the pick and the pick's index in it; null when no area holds it.
    ClipRect* AreaOfPick(i32* index) const;
};
