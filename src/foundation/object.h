#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCSubscription;
class QVCTimerSlot;

// An object that takes part in the engine's traffic: it hears the events and actions it subscribed to,
// and it can own timer slots, run in the idle pass and receive messages.
class QVCObject : public QVCRootObject {
public:
    // A subscription of this object heard the start (pre) or end (post) of an action or event.
    virtual void OnPreNotify(QVCSubscription* /*subscription*/, void* /*sender*/) {}
    virtual void OnPostNotify(QVCSubscription* /*subscription*/, void* /*sender*/) {}
    virtual void OnTimer(QVCTimerSlot* /*slot*/) {}
    // Answers whether it did work.
    virtual i16 OnIdle(u32 /*count*/) { return 0; }
    // The "sendmessage" action delivers its message number here.
    virtual i16 ReceiveMessage(i32 /*message*/) { return 1; }
};
