#pragma once

#include "foundation/list.h"

class QVCPanelObject;

// The live panels of a page definition (normally owning).
class QVCPanelList : public QVCTypedList<QVCPanelObject> {
public:
    QVCPanelList();
    // Stops the panel drawing, releases the mouse when one of its objects holds it, then takes it out
    // (deleting it when the list owns its panels).
    i16 Remove(QVCPanelObject* panel);
    void RemoveAll();
};
