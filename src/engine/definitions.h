#pragma once

// The parts of the product, template, panel and page definitions that objects, panels and events use.
// The definitions' records and finders are read by the product-definition code, which fills these in.

#include "engine/base_object.h"
#include "engine/panel_list.h"
#include "foundation/colour.h"
#include "foundation/point.h"
#include "foundation/string.h"

// A panel of a template: its type, id, colour, position and size.
class QVCPanelDefinition : public QVCRootObject {
public:
    QVCPanelTypeName m_PanelType;
    u32 m_ObjectIndex = 0; // valid when stored
    u16 m_Stored = 0;
    i32 m_PanelId = 0;
    QVCColour m_Colour;
    u16 m_Deep = 0;
    QVCPoint m_Position;
    QVCSize m_Size;
};

// The stored record of one page: its template, resource folder and live panels.
class QVCPageDefinition : public QVCBaseObject {
public:
    QVCPageDefinition() { m_Panels.SetOwnsItems(1); }
    ~QVCPageDefinition() override { m_Panels.RemoveAll(); }

    void GetResourceFolder(QVCString* out) override {
        if (out) *out = m_ResourceFolder;
    }

    QVCString m_PageName;
    i32 m_PageId = 0;
    i32 m_TemplateId = 0;
    QVCNameString m_ResourceFolder;
    QVCPanelList m_Panels;
};
