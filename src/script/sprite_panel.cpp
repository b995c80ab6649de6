#include "script/sprite_panel.h"

#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/product.h"
#include "engine/shown_part.h"
#include "foundation/memory_reserve.h"
#include "script/script_host.h"
#include "script/sprite_object.h"
#include "script/sprite_pool.h"
#include "script/variable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

QVCRect UnionOf(const QVCRect& a, const QVCRect& b) {
    if (a.IsEmpty()) return b;
    return QVCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

bool IsBitmapClass(QVCDisplayObject* object) {
    QVCString name = object->GetClassName().GetName();
    name.MakeLower();
    return std::strcmp(name.GetBuffer(), "bitmap") == 0;
}

} // namespace

void MergeSpriteRects(std::vector<QVCRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (rects[i].Intersects(rects[j])) {
                    rects[i] = UnionOf(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

namespace {

// An idler of the pool, lent to the panel; a sprite of the panel's own record is the panel's, whatever its
// flags say.
bool IsLent(const SpriteObject* sprite) {
    return sprite->TestFlag(kSpriteIdler) && SpritePool().m_Sprites.Contains(sprite);
}

} // namespace

SpritePanel::SpritePanel() = default;

QVCPanelObject* SpritePanel::Create() { return new (std::nothrow) SpritePanel; }

QVCPanelTypeName& SpritePanel::TypeName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}

SpritePanel::~SpritePanel() {
    // Idlers belong to the pool: they leave the display list without being deleted.
    for (SpriteObject* sprite : m_Sprites) LendBack(sprite);
    Deactivate();
    for (SpriteObject* sprite : m_Sprites) sprite->SetNotifier(nullptr);
    m_Sprites.RemoveAll();
    m_IdleLoaders.RemoveAll();
    if (m_Offscreen) Drawing().DeleteOffscreen(m_Offscreen);
}

i16 SpritePanel::Load(QVCStream* stream, QVCPageDefinition* definition) {
    const i16 result = QVCPanelObject::Load(stream, definition);
    if (!result) return result;
    m_Sprites.SetOwnsItems(false);
    m_IdleLoaders.SetOwnsItems(false);
    QVCDisplayObject* backdrop = nullptr;
    for (QVCListNode* n = GetObjects().GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* object = QVCDisplayList::ItemOf(n);
        if (auto* sprite = dynamic_cast<SpriteObject*>(object)) {
            m_Sprites.Append(sprite);
            sprite->SetNotifier(&m_Sprites.m_Notifier);
        } else if (auto* area = dynamic_cast<ClipRect*>(object)) {
            m_Idlers.Add(area);
        } else if (backdrop == nullptr && IsBitmapClass(object)) {
            backdrop = object;
        }
    }
    // A new Z order moves the object in the list, so the backdrop goes behind everything after the walk.
    if (backdrop) backdrop->SetIntProperty(kPropZOrder, -30000);
    if (!m_Sprites.IsEmpty() || !m_Idlers.IsEmpty()) m_Sprites.m_Notifier.m_Panel = this;
    return result;
}

i16 SpritePanel::Prepare() {
    if (!QVCPanelObject::Prepare()) return 0;
    bool started = false;
    for (SpriteObject* sprite : m_Sprites) {
        if (!sprite->TestStyle(kStyleAutoPlay)) continue;
        sprite->m_StateFlags |= kSpriteEnabled;
        sprite->Start(ScriptTickCount());
        started = true;
    }
    if (started) m_Activity = kPending;
    return 1;
}

void SpritePanel::Activate() {
    m_Pending.clear();
    QVCProduct* product = GetApplication();
    if ((!m_Sprites.IsEmpty() || !m_Idlers.IsEmpty()) && !m_IdleHandler && product) {
        product->AddIdleHandler(this);
        m_IdleHandler = true;
    }
    m_Stage = QVCRect(0, 0, WidthOf(GetRect()), HeightOf(GetRect()));
    m_IdleStart = ScriptTickCount();
    if (!m_Idlers.IsEmpty()) m_Idlers.Reset();
}

void SpritePanel::Deactivate() {
    if (m_IdleHandler && GetApplication()) GetApplication()->RemoveIdleHandler(this);
    m_IdleHandler = false;
    m_Activity = 0;
}

i16 SpritePanel::Open() {
    Activate();
    return QVCDisplayPanel::Open();
}

void SpritePanel::Invalidate(const QVCRect* rect) {
    if (rect == nullptr || rect->IsEmpty()) return;
    m_Pending.push_back(*rect);
    m_Activity |= kPending;
}

void SpritePanel::AddIdleLoader(SpriteObject* sprite) {
    if (sprite && !m_IdleLoaders.Contains(sprite)) m_IdleLoaders.Append(sprite);
}

void SpritePanel::RemoveIdleLoader(SpriteObject* sprite) {
    if (m_IdleCursor == sprite) m_IdleCursor = nullptr;
    m_IdleLoaders.Remove(sprite);
}

void SpritePanel::ForgetSprite(SpriteObject* sprite) {
    RemoveIdleLoader(sprite);
    m_Sprites.Remove(sprite);
}

void SpritePanel::LendBack(SpriteObject* sprite) {
    // Whether the pool owns the sprite decides, not its Idler flag, which scripts can change: the panel
    // keeps (and deletes) its own sprites.
    if (!SpritePool().m_Sprites.Contains(sprite)) return;
    QVCListNode* node = GetObjects().FindNode(sprite);
    if (node == nullptr || !GetObjects().UnlinkNode(node)) return;
    delete node;
    // An idler cut short keeps no frames, as one that finishes: it is prepared again when next lent. One
    // lent to another panel since keeps them for that panel.
    if (sprite->GetPanel() == this) sprite->ReleaseBitmapNames();
}

i16 SpritePanel::OnIdle(u32 count) {
    if (!m_IdleLoaders.IsEmpty()) {
        SpriteObject* next = m_IdleLoaders.GetNext(m_IdleCursor);
        m_IdleCursor = next ? next : m_IdleLoaders.GetAt(0);
        if (m_IdleCursor) m_IdleCursor->IdleLoadFrame();
    }
    if (m_Sprites.IsEmpty() && m_Idlers.IsEmpty()) return 0;
    if (!m_Idlers.IsEmpty() && !(m_Activity & kIdlerRunning)) {
        const u32 now = ScriptTickCount();
        if (count == 0) {
            m_IdleStart = now;
        } else if (SpriteObject* idler = m_Idlers.Poll(now - m_IdleStart)) {
            idler->SetNotifier(&m_Sprites.m_Notifier);
            if (!m_Sprites.Contains(idler)) m_Sprites.Append(idler);
            if (!GetObjects().FindNode(idler)) GetObjects().Insert(idler);
            idler->m_StateFlags |= kSpriteEnabled;
            if (idler->Start(now)) m_Activity |= kIdlerRunning;
        }
    }
    if (m_Activity & (kPending | kIdlerRunning)) return StepSprites() ? 1 : 0;
    return 0;
}

u16 SpritePanel::StepSprites() {
    const u32 now = ScriptTickCount();
    u32 wake = 0;
    bool moved = false, anyEnabled = false;
    // The walk is by index: a script run by a sprite's event may change the list.
    for (i32 i = 0; i < m_Sprites.GetCount(); ++i) {
        SpriteObject* s = m_Sprites.GetAt(i);
        if (!s->TestStateFlag(kSpriteEnabled)) continue;
        anyEnabled = true;
        u32 w = 0;
        // Only a run that ends in this step is stopped: a sprite that was not running (stopped before, or
        // enabled and never started) is left as it is, so that it is told of its stop once.
        const bool wasRunning = s->TestStateFlag(kSpriteRunning) != 0;
        const u16 changed = s->Step(now, &w);
        if (w != 0 && (wake == 0 || w < wake)) wake = w;
        if (!changed && wasRunning && !s->TestStateFlag(kSpriteRunning)) {
            s->Stop();
            if (IsLent(s)) {
                m_IdleStart = now;
                m_Sprites.Remove(s);
                LendBack(s);
                if (GetCaptureObject() == s) ClearCaptureObject();
                s->SetNotifier(nullptr);
                m_Idlers.Finished();
                m_Activity &= ~kIdlerRunning;
                break;
            }
        }
        if (changed) {
            moved = true;
            for (i32 j = i + 1; j < m_Sprites.GetCount(); ++j) {
                SpriteObject* t = m_Sprites.GetAt(j);
                if (t->TestStateFlag(kSpriteEnabled) && s->CanCollideWith(t)) s->OnCollision(t);
            }
        }
    }
    DrawPending();
    if (moved && GetPage()) {
        QVCPoint mouse;
        GetCursorPos(&mouse);
        const QVCPoint client(
            SumI32(i64(mouse.x) + GetRect().left, -i64(GetScrollOrigin().cx)),
            SumI32(i64(mouse.y) + GetRect().top - GetScrollOrigin().cy, GetPage()->GetCaptionHeight()));
        GetPage()->OnMouseMove(&client);
    }
    if (!anyEnabled) m_Activity = 0;
    return wake != 0 ? 1 : 0;
}

u16 SpritePanel::DrawPending() {
    if (m_Pending.empty()) return 1;
    // Merged first, so that rectangles kept for a later pass stay few.
    MergeSpriteRects(m_Pending);
    QVCDrawingServices& drawing = Drawing();
    // The slate is of the part of the panel that shows.
    const QVCRect area = ShownPart(this, QVCRect(0, 0, WidthOf(GetRect()), HeightOf(GetRect())));
    if (area.IsEmpty()) {
        m_Pending.clear();
        return 1;
    }
    if (m_Offscreen && !(m_OffscreenArea == area)) {
        drawing.DeleteOffscreen(m_Offscreen);
        m_Offscreen = nullptr;
    }
    if (m_Offscreen == nullptr) {
        m_Offscreen = drawing.CreateOffscreen(area, 1);
        m_OffscreenArea = area;
    }
    if (m_Offscreen == nullptr) {
        bool released = false;
        for (SpriteObject* sprite : m_Sprites) released = sprite->UnloadHiddenFrames() || released;
        if (!released && !m_LowMemoryReported) {
            ReportLowMemory();
            m_LowMemoryReported = 1;
        }
        return 0;
    }
    // The slate holds a device context of the shared pool only while it composes.
    if (!drawing.ResumeOffscreen(m_Offscreen)) return 0;
    QVCSlate* window = CreateSlate();
    if (window == nullptr) {
        drawing.SuspendOffscreen(m_Offscreen);
        return 0;
    }
    const std::uintptr_t windowPalette = drawing.SelectCurrentPalette(window);
    const std::uintptr_t offscreenPalette = drawing.SelectCurrentPalette(m_Offscreen);
    drawing.SetClipRect(m_Offscreen, m_Stage.IsEmpty() ? area : m_Stage);
    for (const QVCRect& r : m_Pending) {
        const QVCRect part(std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
                           std::min(r.bottom, area.bottom));
        if (!part.IsEmpty()) {
            EraseBackground(m_Offscreen, &part, 0);
            DrawObjects(m_Offscreen, &part);
        }
    }
    for (const QVCRect& r : m_Pending) drawing.CopyArea(m_Offscreen, window, r);
    m_Pending.clear();
    drawing.RestorePalette(m_Offscreen, offscreenPalette);
    drawing.RestorePalette(window, windowPalette);
    ReleaseSlate(window);
    drawing.SuspendOffscreen(m_Offscreen);
    return 1;
}

void SpritePanel::StoreMousePoint(const QVCPoint* point) {
    if (point == nullptr) return;
    QVCScopeStack* context = ScriptContext();
    QVCScope* scope = context ? context->GetGlobalScope(0) : nullptr;
    QVCVariable* variable = scope ? scope->m_Variables.GetFirst() : nullptr;
    // A title without a point variable there has nowhere to keep the mouse.
    if (variable == nullptr) return;
    const i32 caption = GetPage() ? GetPage()->GetCaptionHeight() : 0;
    const QVCPoint p(SumI32(i64(point->x) + GetScrollOrigin().cx, -i64(GetRect().left)),
                     SumI32(i64(point->y) + GetScrollOrigin().cy - GetRect().top, -i64(caption)));
    variable->SetPointAt(p, {});
}

i16 SpritePanel::OnLButtonDown(const QVCPoint* point) {
    StoreMousePoint(point);
    return QVCPanelObject::OnLButtonDown(point);
}

i16 SpritePanel::OnLButtonUp(const QVCPoint* point) {
    StoreMousePoint(point);
    return QVCDisplayPanel::OnLButtonUp(point);
}

i16 SpritePanel::OnMouseMove(const QVCPoint* point) {
    StoreMousePoint(point);
    return QVCPanelObject::OnMouseMove(point);
}
