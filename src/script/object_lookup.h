#pragma once

#include "foundation/types.h"

class QVCBaseObject;
class QVCDisplayObject;
class QVCPage;
class QVCPanelObject;

// How scripts find pages, panels and display objects from the object they run for.
QVCPage* FindOpenPageById(u32 pageId);
// The context itself when it is a page, a panel's page, else the page of the owner panel.
QVCPage* ContextPage(QVCBaseObject* context);
// The context's owner when that is a panel.
QVCPanelObject* ContextPanel(QVCBaseObject* context);
// The panel's first display object with the id.
QVCDisplayObject* FindObjectInPanel(QVCPanelObject* panel, i32 objectId);
