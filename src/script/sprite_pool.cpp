/*
 * Keeps a shared store of sprites and lends them to panels after random waits. QVCSpriteList owns
 * the sprites, a ClipRect pairs sprite ids with offsets, and QVCIdlerList treats the ids of its
 * areas as one numbered sequence to pick from. Reset has to run first, since it places the sprites
 * and sets the total the picks rely on. Poll then hands out the picked sprite once its wait is
 * over, and Finished ends that turn and picks again. Ids whose sprite is missing or cannot be
 * prepared are dropped on the way.
 */
#include "script/sprite_pool.h"

#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "script/script_function.h"
#include "script/sprite_object.h"

#include <new>

QVCSpriteList::QVCSpriteList() = default;

QVCSpriteList& SpritePool() {
    // Allocated once and not destroyed at exit, so a ClipRect that goes late can still call
    // ReleaseAll on it.
    static auto* pool = new QVCSpriteList;
    return *pool;
}

bool QVCSpriteList::Load(QVCStream& s) {
    QVCString name;
    if (const QVCTitleData* data = Product().GetTitleData()) {
        data->ReadTableString(s, name);
    } else {
        // Without title data the name index is still read, or the count below would be taken from
        // the wrong place.
        i16 unused = 0;
        ReadI16(s, unused);
    }
    // The pool outlives the data file's string table: it keeps a copy of its own.
    m_Name = name.GetBuffer();
    i32 count = 0;
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.HadShortRead()) return false;
        auto* sprite = new (std::nothrow) SpriteObject;
        if (sprite == nullptr) return false;
        QVCClassName className;
        ReadClassName(s, className);
        // No owner yet: Place ties the sprite to a panel later. A sprite that fails is deleted
        // here because the pool has not taken it; those appended before it stay.
        if (!sprite->Load(&s, nullptr, className) || s.HadShortRead()) {
            delete sprite;
            return false;
        }
        m_Sprites.Append(sprite);
    }
    return true;
}

SpriteObject* QVCSpriteList::FindSprite(i32 id, ClipRect* area) {
    SpriteObject* sprite = m_Sprites.m_Notifier.FindSprite(id);
    if (sprite == nullptr || area == nullptr) return sprite;
    QVCPanelObject* panel = area->GetPanel();
    QVCPageDefinition* definition = panel ? panel->GetPageDefinition() : nullptr;
    QVCNameString previous;
    if (definition) {
        // Prepare runs with the page's folder switched to the pool's name. The page's own folder
        // is put back whether or not Prepare succeeded.
        previous = definition->m_ResourceFolder;
        definition->m_ResourceFolder = m_Name;
    }
    const i16 prepared = sprite->Prepare();
    if (definition) definition->m_ResourceFolder = previous;
    return prepared ? sprite : nullptr;
}

bool QVCSpriteList::Place(i32 id, ClipRect* area, const QVCPoint& offset) {
    SpriteObject* s = FindSprite(id, nullptr);
    if (s == nullptr || area == nullptr) return false;
    s->InitObject(area->GetPanel(), SpriteObject::ClassName());
    const QVCRect a = area->GetRect();
    const QVCRect r = s->GetRect();
    QVCPoint start(SumI32(a.left, offset.x), SumI32(a.top, offset.y));
    // A sprite with an entry side starts just outside the area on that side and keeps the offset
    // on the other axis. With a.left at 100 and a width of 40, side 1 starts at x = 60. The values
    // are compared whole, so a combination such as 5 matches no side.
    if (s->m_EntrySide == 1)
        start.x = SumI32(a.left, -i64(WidthOf(r)));
    else if (s->m_EntrySide == 2) start.x = a.right;
    if (s->m_EntrySide == 4)
        start.y = SumI32(a.top, -i64(HeightOf(r)));
    else if (s->m_EntrySide == 8) start.y = a.bottom;
    s->SetStartPosition(start);
    s->SetClipTo(a);
    // The boundary is read back from the sprite's clip, so SetClipTo has to come first.
    s->SetBoundary(s->m_ClipTo);
    return true;
}

void QVCSpriteList::Clear() {
    m_Sprites.RemoveAll();
    m_Name = QVCString();
}

void QVCSpriteList::ReleaseAll() {
    for (SpriteObject* sprite : m_Sprites) sprite->InitObject(nullptr, SpriteObject::ClassName());
}

// ---------------------------------------------------------------------------------------------------------

QVCDisplayObject* ClipRect::Create() { return new (std::nothrow) ClipRect; }

QVCClassName& ClipRect::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

ClipRect::~ClipRect() {
    SpritePool().ReleaseAll();
    m_Ids.clear();
    m_Offsets.clear();
}

i16 ClipRect::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (stream == nullptr || !QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadI16(s, m_MinDelay);
    ReadI16(s, m_DelayRange);
    i32 count = 0;
    ReadI16(s, count);
    m_Ids.clear();
    for (i32 i = 0; i < count && !s.HadShortRead(); ++i) {
        i32 id = 0;
        ReadI16(s, id);
        m_Ids.push_back(id);
    }
    ReadI16(s, count);
    m_Offsets.clear();
    for (i32 i = 0; i < count && !s.HadShortRead(); ++i) {
        QVCPoint p;
        ReadPoint(s, p);
        m_Offsets.push_back(p);
    }
    if (s.HadShortRead()) return 0;
    // Every id has an offset; ids without one start at the area's corner.
    if (m_Offsets.size() < m_Ids.size()) m_Offsets.resize(m_Ids.size());
    return 1;
}

void ClipRect::DropId(i32 index) {
    if (index < 0 || index >= GetIdCount()) return;
    m_Ids.erase(m_Ids.begin() + index);
    if (index < static_cast<i32>(m_Offsets.size())) m_Offsets.erase(m_Offsets.begin() + index);
}

void ClipRect::ResolveSprites() {
    // The index advances only after a successful Place: DropId moves the next id into slot i, and
    // stepping on would skip it.
    for (i32 i = 0; i < GetIdCount();) {
        const QVCPoint offset = i < static_cast<i32>(m_Offsets.size()) ? m_Offsets[i] : QVCPoint();
        if (SpritePool().Place(m_Ids[i], this, offset)) ++i;
        else DropId(i);
    }
}

SpriteObject* ClipRect::GetSprite(i32 index) {
    if (index < 0 || index >= GetIdCount()) return nullptr;
    SpriteObject* sprite = SpritePool().FindSprite(m_Ids[index], this);
    // Dropping the id shrinks GetIdCount, so a caller that keeps a total, as Poll does, must lower
    // it too.
    if (sprite == nullptr) DropId(index);
    return sprite;
}

u32 ClipRect::NextDelay() const {
    // A range below 2 counts as 1. With a minimum of 5 and a range of 10 the result lies between
    // 6000 and 15000; a sum of zero or less means no wait.
    const i64 range = m_DelayRange < 2 ? 1 : m_DelayRange;
    const i64 seconds = i64(m_MinDelay) + RandomInRange(static_cast<u32>(range));
    return seconds <= 0 ? 0 : static_cast<u32>(seconds * 1000);
}

// ---------------------------------------------------------------------------------------------------------

void QVCIdlerList::Reset() {
    m_Total = 0;
    for (ClipRect* area : m_Areas) {
        area->ResolveSprites();
        m_Total += area->GetIdCount();
    }
    PickNext();
    // Replaces the delay PickNext has just drawn, so the first idler after a reset is due at 500
    // ms.
    m_NextDelay = 500;
}

ClipRect* QVCIdlerList::AreaOfPick(i32* index) const {
    i32 before = 0;
    for (ClipRect* area : m_Areas) {
        // With areas of 2 and 3 ids, pick 3 is past the first area and becomes index 1 of the
        // second.
        if (m_Pick - before < area->GetIdCount()) {
            *index = m_Pick - before;
            return area;
        }
        before += area->GetIdCount();
    }
    return nullptr;
}

void QVCIdlerList::PickNext() {
    // Without sprites there is nothing to pick and nothing to wait for.
    if (m_Total <= 0) {
        m_Pick = -1;
        return;
    }
    if (m_Total < 2) {
        m_Pick = 0;
    } else {
        const i32 previous = m_Pick;
        // Draws until the pick differs from the last one, so a sprite does not follow itself.
        // After 64 equal draws the next number is taken, wrapping at the total: 4 of 5 becomes 0.
        for (int tries = 0; tries < 64 && m_Pick == previous; ++tries)
            m_Pick = static_cast<i32>(RandomInRange(static_cast<u32>(m_Total))) - 1;
        if (m_Pick == previous) m_Pick = (previous + 1) % m_Total;
    }
    i32 index = 0;
    if (ClipRect* area = AreaOfPick(&index)) m_NextDelay = area->NextDelay();
}

SpriteObject* QVCIdlerList::Poll(u32 elapsed) {
    if (m_Total <= 0 || m_Pick < 0 || elapsed < m_NextDelay) return m_Current;
    i32 index = 0;
    ClipRect* area = AreaOfPick(&index);
    m_Current = area ? area->GetSprite(index) : nullptr;
    if (m_Current == nullptr) {
        // GetSprite has dropped the failed id, so the total follows before a new pick is drawn
        // from it.
        --m_Total;
        PickNext();
    }
    return m_Current;
}

void QVCIdlerList::Finished() {
    if (m_Current) m_Current->ReleaseBitmapNames();
    // With no current sprite, Poll returns null until the newly drawn delay has passed.
    m_Current = nullptr;
    PickNext();
}
