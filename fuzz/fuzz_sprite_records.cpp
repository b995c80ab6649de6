/*
 * Loads one script record from the input and, if it loads, drives the object through its usual
 * calls. A local panel of 640 by 480 is the owner passed to the loaders, and its sprite list
 * carries the notifier that sprites report to. Time comes from a counter installed as the script
 * tick source, so stepping never waits on a real clock. Error reports are quieted and script steps
 * capped once, before the first record.
 */
#include <cstdint>

#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "script/script_function.h"
#include "script/script_host.h"
#include "script/sprite_boundary.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"
#include "script/sprite_pool.h"

namespace {

// Never reset between inputs: each sprite that is exercised moves it on by 40 steps of 25, from
// 1000 to 2000 the first time.
u32 g_Now = 1000;
u32 FuzzTicks() { return g_Now; }

// Moves, steps and drags the sprite a little, on a pretended clock.
void Exercise(SpritePanel& panel, SpriteObject& sprite) {
    sprite.SetNotifier(&panel.Sprites().m_Notifier);
    panel.Sprites().Append(&sprite);
    // Every entry is marked as loaded while the count from the record is kept.
    sprite.m_Loaded.assign(sprite.m_Loaded.size(), 1); // no pictures are read
    sprite.m_StateFlags |= kSpriteEnabled;
    sprite.Start(g_Now);
    for (int i = 0; i < 40; ++i) {
        g_Now += 25;
        panel.StepSprites();
    }
    // The points are copies, so the moves below do not change the later targets, although the
    // first two start from the sprite's own fields.
    const QVCPoint points[] = {sprite.m_Position, sprite.m_HotPoint, QVCPoint(700, -20), QVCPoint(-5, 300)};
    for (const QVCPoint& p : points) sprite.MoveTo(p.x, p.y, 1);
    sprite.m_Flags |= kSpriteDraggable;
    sprite.OnMouseDown(&points[0]);
    for (const QVCPoint& p : points) sprite.OnMouseMove(&p);
    sprite.OnClick(&points[3], 0);
    // The sprite is a local of the caller and is destroyed before the panel, so it must leave the
    // list first or the list would keep a dangling pointer.
    panel.Sprites().Remove(&sprite);
}

} // namespace

// The first byte picks the record: a sprite, an idler area, a boundary region or the sprite pool; the rest is
// the record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        SetLanguageFromCountry(1033, "");
        auto* presenter = new QVCScriptedPresenter;
        presenter->SetQuiet(true);
        SetErrorPresenter(presenter);
        SetScriptTickSource(&FuzzTicks);
        SetScriptStepLimit(2000);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    QVCStream s(data + 1, static_cast<u32>(size - 1));
    SpritePanel panel;
    panel.SetRect(QVCRect(0, 0, 640, 480));
    // Set before any sprite is given this notifier, which needs the panel to reach.
    panel.Sprites().m_Notifier.m_Panel = &panel;
    switch (data[0] % 4) {
    case 0: {
        SpriteObject sprite;
        if (sprite.Load(&s, &panel, SpriteObject::ClassName())) {
            sprite.ShowCurrentFrame();
            Exercise(panel, sprite);
        }
        break;
    }
    case 1: {
        ClipRect area;
        if (area.Load(&s, &panel, ClipRect::ClassName())) {
            area.ResolveSprites();
            area.NextDelay();
        }
        break;
    }
    case 3: {
        QVCSpriteList pool;
        pool.Load(s);
        pool.Clear();
        break;
    }
    default: {
        QVCSpriteBoundary boundary;
        if (QVCSpriteBoundary::Read(s, boundary)) {
            // The two end points of the move follow the boundary in the same stream, so the input
            // chooses the path as well as the region.
            QVCPoint from, to, out;
            ReadPoint(s, from);
            ReadPoint(s, to);
            boundary.ClampMove(&out, from, to);
            QVCBoundaryCrossingList list;
            boundary.CollectCrossings(from, to, list);
        }
        break;
    }
    }
    return 0;
}
