#pragma once

#include "text/char_string.h"
#include "foundation/rect.h"
#include "text/formats.h"

#include <memory>

class QVCMarkupBuilder;
class QVCParagraph;
class QVCPrintCanvas;
class QVCText;

// Prints texts as one document: they are laid out again on the printer, one after another, into pages
// within the margins, each page printed as soon as it is full; the printer's end prints what is left. A
// header and a footer (markup) go on every page, the first one only with options 1 and 2; the markup
// command "folio" in them (or in the texts) gives the page's number.
class QVCTextPrinter {
public:
    enum : u16 { kHeaderOnFirstPage = 1, kFooterOnFirstPage = 2, kTwips = 4 };

    QVCTextPrinter(const char* documentName, u16 options);
    QVCTextPrinter(const QVCTextPrinter&) = delete;
    QVCTextPrinter& operator=(const QVCTextPrinter&) = delete;
    ~QVCTextPrinter();

    void Print(const QVCText* text);
    // Markup read straight into the page text.
    void PrintMarkup(const char* markup);
    void NewParagraph(u16 makeEmpty);
    void SetHeader(const char* markup) { m_Header.Assign(markup, 0); }
    void SetFooter(const char* markup) { m_Footer.Assign(markup, 0); }
    void SetMargins(QVCDimension top, QVCDimension bottom, QVCDimension left, QVCDimension right);
    // Modes: 0 only a full page, 1 also the last part page, 2 even an empty page. 1 when a page was printed.
    u16 PrintPage(u16 mode);

    QVCPrintCanvas* GetCanvas() const { return m_Canvas.get(); }
    // Ready and not cancelled.
    bool IsPrinting() const;

private:
    u32 PrintMarkupOptions() const;
    // Header or footer markup laid out for this page, or null.
    std::unique_ptr<QVCText> LayoutMargin(const QVCCharString& markup, i32 width, i32 height) const;
    void MakeFrame();
    // Deletes the paragraphs before one (all of them without one) from the page text; the rest moves up to
    // the top.
    void DropPrinted(QVCParagraph* keep);

    u16 m_Options;
    std::unique_ptr<QVCPrintCanvas> m_Canvas;
    QVCDimension m_TopMargin, m_BottomMargin, m_LeftMargin, m_RightMargin;
    QVCDimension m_HeaderGap, m_FooterGap;
    QVCCharString m_Header;
    QVCCharString m_Footer;
    std::unique_ptr<QVCText> m_PageText;
    std::unique_ptr<QVCMarkupBuilder> m_Builder;
    u16 m_FrameNeeded = 1;
    QVCRect m_Body;
    i32 m_LinesPrinted = 0; // of the first paragraph, printed on earlier pages
    u16 m_PagePending = 0;
};

// The number of the page being printed (1 for a new printer).
u16 GetPrintPageNumber();
