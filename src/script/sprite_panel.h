#pragma once

#include "engine/panel_object.h"
#include "foundation/rect.h"
#include "script/sprite_collection.h"
#include "script/sprite_pool.h"

#include <vector>

class QVCSlate;

// The panel type that animates sprites: it steps them on the product's idle pass, tests their
// collisions, and redraws only the rectangles that changed, composed off screen.
class SpritePanel : public QVCDisplayPanel {
public:
    SpritePanel();
    ~SpritePanel() override;

    static QVCPanelObject* Create();
    // The handle the name table binds to "SpritePanel".
    static QVCPanelTypeName& TypeName();

    enum : u32 { kPending = 0x2, kIdlerRunning = 0x4 };

    i16 OnIdle(u32 count) override;
    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPageDefinition* definition) override;
    i16 OnLButtonDown(const QVCPoint* point) override;
    i16 OnLButtonUp(const QVCPoint* point) override;
    i16 OnMouseMove(const QVCPoint* point) override;
    i16 Open() override;
    virtual u16 DrawPending();

    // Queues a copy of a non-empty rectangle (panel coordinates) for the next redraw.
    void Invalidate(const QVCRect* rect);
    void AddIdleLoader(SpriteObject* sprite);
    void RemoveIdleLoader(SpriteObject* sprite);
    // A sprite of the panel that goes (dropped when it cannot be prepared, or deleted): the panel's lists
    // let it go.
    void ForgetSprite(SpriteObject* sprite);
    u16 StepSprites();

    QVCSpriteCollection& Sprites() { return m_Sprites; }
    const std::vector<QVCRect>& PendingRects() const { return m_Pending; }
    QVCIdlerList& Idlers() { return m_Idlers; }
    u32 m_Activity = 0;
    u32 m_IdleStart = 0;

private:
    void Activate();
    void Deactivate();
    void StoreMousePoint(const QVCPoint* point);
    // Takes a sprite of the pool out of the display-object list without deleting it; other sprites stay.
    void LendBack(SpriteObject* sprite);

    QVCRect m_Stage;
    QVCSpriteCollection m_Sprites;
    QVCSpriteCollection m_IdleLoaders;
    SpriteObject* m_IdleCursor = nullptr;
    u16 m_LowMemoryReported = 0;
    QVCIdlerList m_Idlers;
    std::vector<QVCRect> m_Pending;
    bool m_IdleHandler = false;
    // The composing slate, kept from pass to pass while the panel keeps its size.
    QVCSlate* m_Offscreen = nullptr;
    QVCRect m_OffscreenArea;
};

// Merges the rectangles that meet (edges count) until none do: the first meeting pair in list order
// becomes its union at the first one's place.
void MergeSpriteRects(std::vector<QVCRect>& rects);
