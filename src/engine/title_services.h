#pragma once

#include "engine/transition.h"
#include "foundation/colour.h"
#include "foundation/object.h"
#include "foundation/rect.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCSlate;
class QVCDisplayObject;

// What the engine asks of the title's code. The title implements these and registers them at start-up.

// The title object: made before the application initialises, deleted at shut-down.
class QVCTitle : public QVCObject {
public:
    ~QVCTitle() override = default;
    // The title's initialisation; false stops start-up without a message of the engine's own.
    virtual bool Init() = 0;
    // Reads the title's own data that follows the product definition; the result is not used.
    virtual bool ReadData(QVCStream& stream) = 0;
    // 1 when the processor reports MMX.
    u16 HasMmx() const;

    // Set while a followed link has not yet arrived: videos and animations then do not start by themselves.
    u16 m_AutoPlaySuppressed = 0;
};

using QVCTitleFactory = QVCTitle* (*)();
void SetTitleFactory(QVCTitleFactory factory);
// A new title object, or null when no title registered its factory.
QVCTitle* CreateTitle();

// The news screens' current link setting: what the text columns of a prepared panel highlight.
struct QVCLinkSetting {
    i32 m_TargetWindow = -1; // -1: every text column
    u16 m_LinksOn = 0;
    const void* const* m_Records = nullptr;      // null-terminated anchor texts, for "NSTextColumn" and "SBTextColumn"
    const void* const* m_StoryRecords = nullptr; // null-terminated hyperlink records of the same texts, for "STextColumn"
};
extern QVCLinkSetting* g_LinkSetting;

// How a story or news text column takes the link setting (show, records, then four range values).
using QVCSetLinksFn = void (*)(QVCDisplayObject* column, u16 show, const void* const* records, i32, i32, i32, i32);
struct QVCTextColumnLinks {
    QVCSetLinksFn m_STextColumn = nullptr;  // "STextColumn"
    QVCSetLinksFn m_NSTextColumn = nullptr; // "NSTextColumn" and "SBTextColumn"
};
QVCTextColumnLinks& TextColumnLinks();
