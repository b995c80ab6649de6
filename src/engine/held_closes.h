#pragma once

// Requests to close a window that arrive while messages are handled inside a call that goes on with the
// pages afterwards (an effect, an event handler that starts actions): a close handled there could delete
// what the call still uses. They are set aside and posted again, in their order, once the call is over.

#include "platform/window/types.h"

#include <vector>

class QVCHeldCloses {
public:
    // Keeps the message when it asks a window to close (Alt+F4 included); true when it was kept.
    bool Hold(const plat::Message& m);
    // Posts the kept requests again.
    void Release();

private:
    std::vector<plat::Message> m_Held;
};
