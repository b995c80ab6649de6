#pragma once

#include "script/script_host.h"
#include "script/sprite_boundary.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"
#include "script/sprite_pool.h"

#include <gtest/gtest.h>

namespace spritetest {

// A pretended clock for the sprites.
inline u32& Clock() {
    static u32 now = 1000;
    return now;
}
inline u32 ClockTicks() { return Clock(); }

// A 640 x 480 sprite panel whose sprites are made at test time; the panel owns them.
class SpriteStage : public ::testing::Test {
protected:
    void SetUp() override {
        Clock() = 1000;
        SetScriptTickSource(&ClockTicks);
        m_Panel.SetRect(QVCRect(0, 0, 640, 480));
        m_Panel.Sprites().m_Notifier.m_Panel = &m_Panel;
    }
    void TearDown() override { SetScriptTickSource(nullptr); }

    // An enabled, running sprite of the given rect (no frame pictures) with the whole panel as boundary.
    SpriteObject* AddSprite(const QVCRect& r, u32 hwnd = 0, bool start = true) {
        auto* s = new SpriteObject;
        s->InitObject(&m_Panel, SpriteObject::ClassName());
        s->SetRect(r);
        s->SetHwnd(&hwnd);
        s->m_StartPosition = s->m_Position = QVCPoint(r.left, r.top);
        s->m_Boundary = s->m_ClipTo = QVCRect(0, 0, 640, 480);
        m_Panel.GetObjects().Insert(s);
        m_Panel.Sprites().Append(s);
        s->SetNotifier(&m_Panel.Sprites().m_Notifier);
        if (start) {
            s->m_StateFlags |= kSpriteEnabled;
            s->Start(Clock());
        }
        return s;
    }

    SpritePanel m_Panel;
};

} // namespace spritetest
