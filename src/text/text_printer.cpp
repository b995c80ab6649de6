/*
 * Collects markup in one page text laid out for the printer and cuts pages off its top.
 * PrintMarkup parses into that text and calls PrintPage in mode 0 until less than a page is left;
 * the destructor prints the rest in mode 1. After each page DropPrinted deletes the finished
 * paragraphs, and m_LinesPrinted remembers how far a paragraph split between two pages has come.
 * The page number is one value for the whole program, read by the "folio" command while markup is
 * parsed.
 */
#include "text/text_printer.h"

#include "text/markup.h"
#include "text/paragraph.h"
#include "text/print_canvas.h"
#include "text/text.h"

#include <new>

namespace {

u16 g_PageNumber = 1;

// "folio": the number of the page being printed.
void FolioCommand(QVCTextBuilder& builder, const QVCMarkupArgList&) {
    char digits[8];
    int n = 0;
    // Digits come out lowest first, so 120 is stored as 0, 2, 1 and read backwards below. The test
    // of n gives a zero its one digit.
    for (u32 v = g_PageNumber; n == 0 || v != 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0)
        builder.AddChar(static_cast<u8>(digits[--n]));
}

QVCDimension Picas(double n) {
    return DimensionFromValue(n, kUnitPc);
}

// The first line of the text that no page printed yet.
QVCTextLine* FirstUnprinted(const QVCText& text, i32 printed) {
    QVCTextLine* line = nullptr;
    for (QVCParagraph* p = text.m_First; p != nullptr && line == nullptr; p = p->m_Next)
        line = p->m_FirstLine;
    // The count belongs to the text's first paragraph, so it is applied only when the first line
    // found is in that paragraph. With 3 lines printed the loop ends on the fourth.
    if (line != nullptr && line->m_Paragraph == text.m_First)
        for (i32 i = 0; line != nullptr && i < printed; ++i)
            line = NextLine(line);
    return line;
}

} // namespace

u16 GetPrintPageNumber() {
    return g_PageNumber;
}

QVCTextPrinter::QVCTextPrinter(const char* documentName, u16 options)
    : m_Options(options), m_Canvas(new (std::nothrow) QVCPrintCanvas(documentName, nullptr)), m_TopMargin(Picas(6)),
      m_BottomMargin(Picas(6)), m_LeftMargin(Picas(6)), m_RightMargin(Picas(6)), m_HeaderGap(Picas(2)),
      m_FooterGap(Picas(2)) {
    g_PageNumber = 1;
    // Without a ready canvas the builder stays null, IsPrinting is false and the printing methods
    // do nothing.
    if (m_Canvas && m_Canvas->IsReady() && !m_Canvas->IsCancelled()) {
        m_PageText.reset(new (std::nothrow) QVCText());
        if (m_PageText) {
            m_PageText->SetDevice(&GetPrintMetrics());
            m_Builder.reset(new (std::nothrow) QVCMarkupBuilder(m_PageText.get()));
        }
    }
    // The static makes the command register once, with the first printer; the comma expression
    // only gives the initialiser a value.
    static const bool registered = (MarkupCommands().AddCommand("folio", &FolioCommand), true);
    (void)registered;
}

QVCTextPrinter::~QVCTextPrinter() {
    if (IsPrinting()) {
        m_Builder->NewParagraph(0);
        while (PrintPage(1)) {
        }
    }
    // The builder was made on the page text, so it goes before it.
    m_Builder.reset();
    m_PageText.reset();
    m_Canvas.reset();
}

bool QVCTextPrinter::IsPrinting() const {
    return m_Canvas && m_Canvas->IsReady() && !m_Canvas->IsCancelled() && m_Builder;
}

void QVCTextPrinter::SetMargins(QVCDimension top, QVCDimension bottom, QVCDimension left, QVCDimension right) {
    m_TopMargin = top;
    m_BottomMargin = bottom;
    m_LeftMargin = left;
    m_RightMargin = right;
    m_FrameNeeded = 1;
}

u32 QVCTextPrinter::PrintMarkupOptions() const {
    // In QVCText::Write 0x2 also writes glyphs hidden in the line, and 0x20 leaves the colour
    // commands out.
    u32 options = 0x2;
    if (GetPrintMetrics().GetColourFlag()) options |= 0x20;
    if (!(m_Options & kTwips)) options |= 0x400;
    return options;
}

void QVCTextPrinter::Print(const QVCText* text) {
    if (!IsPrinting() || text == nullptr) return;
    QVCCharString markup;
    text->Write(markup, QVCText::kMarkup, PrintMarkupOptions());
    PrintMarkup(markup.Text());
}

void QVCTextPrinter::PrintMarkup(const char* markup) {
    if (!IsPrinting() || markup == nullptr) return;
    if (m_FrameNeeded) MakeFrame();
    m_Builder->Parse(markup);
    while (PrintPage(0)) {
    }
}

void QVCTextPrinter::NewParagraph(u16 makeEmpty) {
    if (IsPrinting()) m_Builder->NewParagraph(makeEmpty);
}

void QVCTextPrinter::MakeFrame() {
    QVCDeviceMetrics* device = &GetPrintMetrics();
    const QVCRect page = m_Canvas->GetLogicalRect();
    m_Body = QVCRect(page.left + DimensionToPixels(m_LeftMargin, kUnitXp, device),
                     page.top + DimensionToPixels(m_TopMargin, kUnitYp, device),
                     page.right - DimensionToPixels(m_RightMargin, kUnitXp, device),
                     page.bottom - DimensionToPixels(m_BottomMargin, kUnitYp, device));
    if (m_Body.Width() <= 0 || m_Body.Height() <= 0) m_Body = page;
    // The column is practically endless: the layout never breaks at a page, PrintPage alone
    // decides where one ends.
    m_PageText->SetFrame(new (std::nothrow) QVCColumnFrame(m_Body.Width(), 0x7fffffff, 1, 16), 1);
    m_FrameNeeded = 0;
}

std::unique_ptr<QVCText> QVCTextPrinter::LayoutMargin(const QVCCharString& markup, i32 width, i32 height) const {
    // The first text parses the markup, which turns "folio" into the digits of the current page;
    // written again with the print options, it is then laid out on the printer's metrics. This has
    // to happen before PrintPage counts the page number up.
    QVCText scratch(markup.Text(), QVCText::kMarkup, 0, 0x7fffffff, 1, 16);
    QVCCharString printed;
    scratch.Write(printed, QVCText::kMarkup, PrintMarkupOptions());
    return std::unique_ptr<QVCText>(
        new (std::nothrow) QVCText(printed.Text(), QVCText::kMarkup, width, height, 1, 0, &GetPrintMetrics()));
}

void QVCTextPrinter::DropPrinted(QVCParagraph* keep) {
    QVCText& text = *m_PageText;
    if (keep == nullptr) {
        text.Clear();
    } else {
        i32 kept = 0;
        for (QVCParagraph* p = text.m_First; p != nullptr && p != keep; p = p->m_Next)
            ++kept;
        if (kept > 0) {
            QVCRect damage;
            // The range ends at the start of the kept paragraph: to keep the third, kept is 2 and
            // everything before position (2, 0) goes.
            const QVCTextPos from{0, 0}, to{kept, 0};
            text.DeleteRange(damage, &from, &to, nullptr, nullptr, nullptr);
        }
    }
    m_Builder->SetRunningY(text.m_ContentHeight);
}

u16 QVCTextPrinter::PrintPage(u16 mode) {
    if (!IsPrinting()) return 0;
    if (m_FrameNeeded) MakeFrame();
    QVCTextLine* first = FirstUnprinted(*m_PageText, m_LinesPrinted);
    if (first == nullptr && mode < 2) return 0;

    QVCRect body = m_Body;
    const bool firstPage = g_PageNumber == 1;
    std::unique_ptr<QVCText> header, footer;
    QVCDeviceMetrics* device = &GetPrintMetrics();
    if (m_Header.m_Length > 0 && (!firstPage || (m_Options & kHeaderOnFirstPage))) {
        header = LayoutMargin(m_Header, body.Width(), body.Height());
        if (header) body.top += header->m_ContentHeight + DimensionToPixels(m_HeaderGap, kUnitYp, device);
    }
    if (m_Footer.m_Length > 0 && (!firstPage || (m_Options & kFooterOnFirstPage))) {
        footer = LayoutMargin(m_Footer, body.Width(), body.Height());
        if (footer) body.bottom -= footer->m_ContentHeight + DimensionToPixels(m_FooterGap, kUnitYp, device);
    }

    const i32 origin = first != nullptr ? first->m_Rect[1] : 0;
    // With 900 of content, an origin of 200 and a body 800 high, only 700 is left, so mode 0 waits
    // for more text. Nothing has been drawn or changed by then.
    if (mode == 0 && m_PageText->m_ContentHeight - origin < body.Height()) return 0;
    // The page change waits until there is another page to print, so the document does not end in
    // a blank one.
    if (m_PagePending && !m_Canvas->NewPage()) return 0;

    QVCSlate* slate = m_Canvas.get();
    if (header) header->Draw(slate, m_Body.left, m_Body.top);
    if (footer) footer->Draw(slate, m_Body.left, m_Body.bottom - footer->m_ContentHeight);
    // The lines that fit, the first one always, moved so that the first lands at the body's top.
    const i32 dy = body.top - origin;
    QVCTextLine* last = nullptr;
    for (QVCTextLine* line = first; line != nullptr; line = NextLine(line)) {
        if (last != nullptr && line->m_Rect[3] + dy > body.bottom) break;
        last = line;
    }
    if (last != nullptr) {
        const QVCRect lines(body.left, body.top, body.right, last->m_Rect[3] + dy);
        m_PageText->Draw(slate, body.left, dy, &lines, 1);
        QVCParagraph* split = last->m_Paragraph;
        if (last == split->m_LastLine) {
            DropPrinted(split->m_Next);
            m_LinesPrinted = 0;
        } else {
            // Only whole paragraphs are dropped, so a split one stays and its printed lines are
            // counted from its start, those of earlier pages included: 4 after one page, perhaps 9
            // after the next.
            i32 printed = 1;
            for (QVCTextLine* line = split->m_FirstLine; line != last; line = line->m_Next)
                ++printed;
            DropPrinted(split);
            m_LinesPrinted = printed;
        }
    }
    m_PagePending = 1;
    ++g_PageNumber;
    return 1;
}
