#pragma once

#include "foundation/types.h"

// A key or character message as pages and panels receive it.
class QVCKeyMessage {
public:
    u32 m_Message = 0;
    u16 m_KeyCode = 0;
    u32 m_KeyData = 0;       // the high word of lParam for keys, the low word for characters
    u16 m_FunctionKey = 0;   // 1-24 for F1-F24
    u16 m_CharacterKind = 0; // character messages: the kind of the one before
    u16 m_KeyDown = 0;       // 1 for WM_KEYDOWN, WM_SYSKEYDOWN and 0x10C
};
