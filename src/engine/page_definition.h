#pragma once

// The stored record of one page, loaded by page id when the page opens: its page type, template, position,
// resource folder, its own panels and event handlers. Once the page is built it also holds the page's live
// panels.

#include "engine/base_object.h"
#include "engine/panel_list.h"
#include "foundation/point.h"
#include "foundation/registry.h"
#include "foundation/string.h"

class QVCAction;

class QVCPageDefinition : public QVCBaseObject {
public:
    QVCPageDefinition();
    ~QVCPageDefinition() override;

    // The data folder joined with the page's resource folder.
    void GetResourceFolder(QVCString* out) override;
    // Reads the page's record from the data file. The template decides the page type; the visit is logged
    // either way. False (after a report) when the record is missing or cannot be read.
    virtual i16 LoadById(i32 pageId);

    void SetTransitions(i32 in, i32 out) {
        m_TransitionIn = in;
        m_TransitionOut = out;
    }
    void GetPageType(QVCPageTypeName* out) const {
        if (out) *out = m_PageType;
    }
    // Takes the panel out of the list without deleting it.
    i16 RemovePanel(QVCPanelObject* panel);
    void SetReady() { m_Ready = 1; }
    void ClearReady() { m_Ready = 0; }
    u16 IsReady() const { return m_Ready; }
    // The definition owns the action from here on (the previous one goes).
    void SetPendingAction(QVCAction* action);
    QVCAction* GetPendingAction() const { return m_PendingAction; }

    QVCString m_PageName;
    i32 m_PageId = 0;
    i32 m_TemplateId = 0;
    QVCPageTypeName m_PageType;
    QVCPoint m_Position;
    QVCNameString m_ResourceFolder;
    i32 m_TransitionIn = 0;
    i32 m_TransitionOut = 0;
    QVCPanelList m_Panels;

private:
    i16 ReadRecord(QVCStream& s);

    u16 m_Ready = 0;
    QVCAction* m_PendingAction = nullptr; // owned
};

// The readable name of a page id from "Pagename.str" beside the executable; empty when the id has none.
void GetPageName(QVCString* out, i32 index);
// Forgets the names read so far (they are read again on the next use).
void ResetPageNames();
