#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

#include <cstdint>

class QVCSubscription;

// A timer's message as the main window received it: wParam is the timer slot.
struct QVCTimerMessage {
    std::uintptr_t m_WParam = 0;
    std::intptr_t m_LParam = 0;
};

// An object that takes part in the engine's traffic: it hears the events and actions it subscribed to,
// and it can own timer slots, run in the idle pass and receive messages.
class QVCObject : public QVCRootObject {
public:
    // A subscription of this object heard the start (pre) or end (post) of an action or event.
    virtual void OnPreNotify(QVCSubscription* /*subscription*/, void* /*sender*/) {}
    virtual void OnPostNotify(QVCSubscription* /*subscription*/, void* /*sender*/) {}
    // One of the object's timer slots came due; answers whether it handled it.
    virtual i16 OnTimer(const QVCTimerMessage* /*message*/) { return 1; }
    // Answers whether it did work.
    virtual i16 OnIdle(u32 /*count*/) { return 0; }
    // The "sendmessage" action delivers its message number here.
    virtual i16 ReceiveMessage(i32 /*message*/) { return 1; }
};
