#pragma once

#include "engine/display_object.h"

// Fires an event of a display object with the object's class as the value that subscriptions filter on.
inline void FireClassEvent(QVCDisplayObject* object, const QVCEventName& event) {
    object->FireEvent(event, static_cast<u16>(object->GetClassName().m_Id));
}
