#pragma once

// The title's master record: the page size, the start pages, the templates that pages are built from and
// the title-wide event handlers.

#include "engine/base_object.h"
#include "foundation/array.h"
#include "foundation/colour.h"
#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/registry.h"
#include "foundation/string.h"

class QVCProductExtension;
class QVCStream;
class QVCTitleData;

// A panel of a template: its type, id, colour, position and size, and where its record lies when it is
// stored in the data file.
class QVCPanelDefinition : public QVCRootObject {
public:
    // The record: type, id, stored word (and object index), colour, size, position, deep word.
    i16 Load(QVCStream& s);
    // Type, object index, panel id, colour, position and size are all equal.
    bool IsEqual(const QVCPanelDefinition& other) const;

    QVCPanelTypeName m_PanelType;
    u32 m_ObjectIndex = 0; // valid when stored
    u16 m_Stored = 0;
    i32 m_PanelId = 0;
    QVCColour m_Colour;
    u16 m_Deep = 0; // the page composes its painting in 24 bits
    QVCPoint m_Position;
    QVCSize m_Size;
};

class QVCPanelDefinitionList : public QVCTypedList<QVCPanelDefinition> {};

// What pages of one kind are built from: the page type, size and placement rules, the page words and the
// panel definitions.
class QVCTemplate : public QVCRootObject {
public:
    // The page words, in record order.
    enum PageWord {
        kNoActivate,
        kIndependent,
        kSurvivesOwner,
        kFloating,
        kTemplateFlag,
        kLast,
        kPageWordCount
    };

    QVCTemplate();
    QVCTemplate(const QVCTemplate&) = delete;
    QVCTemplate& operator=(const QVCTemplate&) = delete;

    i16 Load(QVCStream& s, QVCBaseObject* owner);
    QVCPanelDefinition* FindPanelDefinition(i32 panelId);

    QVCPageTypeName m_PageType;
    i32 m_TemplateId = 0;
    QVCSize m_Size;
    i32 m_AnchorTemplateId = 0;
    i32 m_AnchorPanelId = 0;
    u16 m_PanelAnchor = 0;
    u16 m_AnchorMode = 0;
    u16 m_Stored = 0;
    u16 m_Caption = 0;
    i32 m_CaptionHeight = 0;
    i32 m_BorderWidth = 0;
    u16 m_PageWords[kPageWordCount] = {};
    u16 m_TitleWords[2] = {};
    u16 m_Centre = 0;
    u16 m_UseRect = 0;
    QVCRect m_Rect;
    u16 m_FixedPosition = 0;
    QVCPoint m_Position;         // the fixed position
    QVCValueList<i16> m_Values1; // read by the title
    QVCValueList<i16> m_Values2;
    QVCPanelDefinitionList m_Panels;
    QVCEventHandlerList m_Handlers;
    u16 m_OnePagePerTemplate = 0;
};

class QVCTemplateList : public QVCTypedList<QVCTemplate> {};

class QVCProductDefinition : public QVCRootObject {
public:
    QVCProductDefinition();
    QVCProductDefinition(const QVCProductDefinition&) = delete;
    QVCProductDefinition& operator=(const QVCProductDefinition&) = delete;
    ~QVCProductDefinition() override;

    // Reads the record from the product-definition section; the strings come from the data file's table
    // and the handlers' actions belong to owner. False when a template or handler fails to load or the
    // record ends early; the stream is then where reading stopped.
    bool Load(QVCStream& s, const QVCTitleData& strings, QVCBaseObject* owner);

    // Reports 1013 when the template is missing.
    QVCTemplate* FindTemplate(i32 templateId);
    // The same without a report.
    QVCTemplate* LookUpTemplate(i32 templateId);
    // The template's page type; the empty page-type name when the template is missing.
    void GetTemplatePageType(QVCPageTypeName* out, i32 templateId);
    // With report, a missing panel definition gives 1012 (a missing template 1013).
    QVCPanelDefinition* FindPanelDefinition(i32 templateId, i32 panelId, u16 report);
    QVCEventHandlerList* GetTemplateHandlers(i32 templateId);
    QVCEventHandlerList* GetHandlers() { return &m_Handlers; }
    // Entry n (1-based) of the start pages; 0 means the start entry; outside 1..count the first entry.
    u32 GetStartPageId(i32 n) const;
    void GetPageFolder(QVCString* out) const;
    QVCProductExtension* GetExtension() const { return m_Extension; }

    QVCNameString m_Product;
    QVCSize m_PageSize;
    QVCNameString m_String1;
    QVCNameString m_String2;
    QVCColour m_Colour;
    u16 m_CloseWithoutEffect = 0;
    QVCTemplateList m_Templates;
    QVCEventHandlerList m_Handlers;
    QVCString m_PageFolder;
    QVCString m_MungeFilePath;
    u16 m_WindowAlignment = 1;
    u32 m_TransparentIndex = 255;
    QVCArray<u32> m_StartPages;
    i32 m_StartEntry = 1;

private:
    QVCProductExtension* m_Extension = nullptr; // the product-level script context, owned
};
